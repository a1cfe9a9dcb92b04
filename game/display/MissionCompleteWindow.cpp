/*
 * Fills and drives the result page shown when a scored job ends. ResultPage::ShowResult finds or
 * builds the window through the screen registry, then has Fill write the contract's money lines,
 * the record's scores and bars, the comments and the icon. It then closes the display and brings
 * the page forward. For a failed job Fill zeroes every money line but the bonus and blanks the
 * scores. Continue hands control back to the career status page and the main window, then writes
 * the players file.
 */
#include "game/display/MissionCompleteWindow.h"

#include "game/base/WidgetSteps.h"
#include "game/display/GameWindow.h"
#include "game/menu/MainWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "gui/drawing/guiImage.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiTextBox.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>

namespace game {
namespace {

const qwColor kGold(0.925f, 0.6666f, 0.1333f, 1.0f);
// A light red, which reads on the dark money panel where a dark one cannot.
const qwColor kLoss(1.0f, 0.45f, 0.4f, 1.0f);
const qwColor kNegativeBonus(1.0f, 0.0f, 0.0f, 1.0f);
constexpr int kOk = 1;

const char* const kScoreNames[4] = {"speed score", "accuracy score", "safety score", "total score"};
const char* const kBarNames[4] = {"speed bar", "accuracy bar", "safety bar", "total bar"};
// What a failed job's scores read: it earned none of them, whatever the measures gave.
constexpr const char* kNotEarned = "-";

// A sum taken from the player's money; nothing taken reads "$ 0", never "$ -0".
std::string Charge(long long amount)
{
    // Negates the amount for display, so 250 taken reads "$ -250".
    return amount == 0 ? std::string("$ 0") : "$ " + std::to_string(-amount);
}

} // namespace

MissionCompleteWindow::MissionCompleteWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    guiButton* button = nullptr;
    if (GetChild("continue button", button))
        button->SetClickHandler([this](int) { OnContinue(); });
    GetChild("pay", m_Pay);
    GetChild("equipment cost", m_EquipmentCost);
    GetChild("damages", m_Damages);
    GetChild("money", m_Money);
    GetChild("bonus", m_Bonus);
    for (int i = 0; i < 4; ++i) {
        GetChild(kScoreNames[i], m_Scores[i]);
        if (GetChild(kBarNames[i], m_Bars[i]))
            m_BarSize[i] = m_Bars[i]->GetSize();
    }
    GetChild("icon", m_Icon);
    GetChild("comments", m_Comments);
}

MissionCompleteWindow::~MissionCompleteWindow() = default;

void MissionCompleteWindow::SetBar(int index, float score)
{
    // A score above 100 (accuracy can pass it) would draw the bar past its frame.
    m_BarScale[index] = std::clamp(score * 0.01f, 0.0f, 1.0f);
    // Only the width is scaled, with the height and relativity flags kept: a score of 45 draws the
    // bar at 0.45 of its full width.
    if (guiImage* bar = m_Bars[index])
        bar->SetSize(guiCoord(m_BarSize[index].x * m_BarScale[index], m_BarSize[index].xRelative, m_BarSize[index].y,
                              m_BarSize[index].yRelative));
}

void MissionCompleteWindow::Fill(const MissionDetail& detail, const MissionScore& record, const std::string& comments,
                                 float damages)
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    // Without a current level the page is left as it was, including whatever an earlier job wrote.
    if (!levels || !levels->GetCurrentLevel())
        return;
    // A job that was not completed is not kept for the player, so it neither pays nor charges the
    // player's money: every money line says what the career status will show, and they add up.
    const bool passed = record.passed;
    SetText(m_Pay, "$ " + std::to_string(passed ? detail.pay : 0));
    SetText(m_EquipmentCost, Charge(passed ? detail.equipcost : 0));
    if (m_Money) {
        const int money = passed ? record.money : 0;
        m_Money->SetColor(money < 0 ? kLoss : kGold);
        m_Money->SetText("$ " + std::to_string(money));
    }
    if (m_Bonus) {
        // The bonus is shown as recorded even for a failed job, in red when negative.
        m_Bonus->SetColor(record.bonus < 0 ? kNegativeBonus : kGold);
        m_Bonus->SetText("$ " + std::to_string(record.bonus));
    }
    SetText(m_Damages, Charge(passed ? static_cast<long long>(damages) : 0));
    // The total is the mean of the three scores: 80, 70 and 90 give 240 × 0.33333334, about 80.
    const float total = (record.speed + record.safety + record.accuracy) * 0.33333334f;
    // The order matches kScoreNames and kBarNames: speed, accuracy, safety, total.
    const float scores[4] = {record.speed, record.accuracy, record.safety, total};
    for (int i = 0; i < 4; ++i) {
        // Scores are truncated, not rounded, so 79.9 shows as 79; a failed job's bars are emptied.
        SetText(m_Scores[i], passed ? std::to_string(static_cast<long long>(scores[i])) : kNotEarned);
        SetBar(i, passed ? scores[i] : 0.0f);
    }
    if (m_Icon)
        m_Icon->SetFilename(record.passed ? kThumbsUp : kThumbsDown);
    if (m_Comments)
        m_Comments->SetDisplay(comments);
}

bool MissionCompleteWindow::OnContinue()
{
    GameWindow* hud = GameWindow::Find();
    guiManager* gui = guiManager::GetInstance();
    // Without the display or the GUI manager nothing happens, though the press still counts as
    // handled.
    if (!hud || !gui)
        return true;
    guiWindow* career = gui->FindWindow(kCareerStatus);
    MainWindow* main = MainWindow::Find();
    // The career status page becomes the main window's page before either window is switched in,
    // and the display is hidden only after both switches.
    if (main && career)
        main->SetPage(career);
    if (career)
        gui->SwitchWindows(career, this, 1, true);
    if (main)
        gui->SwitchWindows(main, nullptr, 1, true);
    hud->Show(false);
    // The players file is written on every continue; only a failed write interrupts with a message
    // box.
    if (UserManager* users = UserManager::GetInstance())
        if (!users->WriteFile(UserManager::kUsersFile))
            gui->MessageBox(kSaveFailed, "Brickfall", kOk);
    return true;
}

void ResultPage::ShowResult(const MissionScore& record, const std::string& comments, float damages)
{
    guiManager* gui = guiManager::GetInstance();
    if (!gui)
        return;
    auto* page = dynamic_cast<MissionCompleteWindow*>(
        FindOrCreateScreen(MissionCompleteWindow::kName, [] { return new MissionCompleteWindow(); }));
    if (!page)
        return;
    // Without a mission manager the page is shown unfilled, holding whatever it had before.
    if (const MissionManager* missions = MissionManager::GetInstance())
        page->Fill(missions->GetCurrentDetail(), record, comments, damages);
    // The display is closed by name before the page is shown and raised above the other windows.
    gui->CloseWindowByName(GameWindow::kName);
    gui->ShowWindow(page);
    gui->BringToFront(page);
}

} // namespace game
