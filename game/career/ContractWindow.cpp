/*
 * The contract page fills its widgets from its own copy of the job, m_Job. OnShow sets the title,
 * description and preview, and ShowMoney sets the money lines. LayoutBars then sizes each group's
 * fail, default and bonus bars in pixels of the speed group's width. When that width is still
 * zero, LayoutBars sets m_RefreshPending, and Update runs OnShow again on the next frame.
 * BonusChanged runs from the slider and from LayoutBars: it turns a slider position into a bonus
 * threshold written into m_Job, a contract bonus passed to MissionManager, and the three value
 * texts. Begin closes this page and the main window, builds the game display and creates the
 * mission; if that fails it goes back to the contract.
 */
#include "game/career/ContractWindow.h"

#include "game/base/GameEnvironment.h"
#include "game/career/CareerScreens.h"
#include "game/career/CareerStatusWindow.h"
#include "game/base/WidgetSteps.h"
#include "game/menu/MainWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"
#include "game/players/User.h"
#include "game/players/UserManager.h"
#include "gui/drawing/guiImage.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "world/base/IHudWindow.h"
#include "world/level/qwLevelMgr.h"

#include <cmath>

namespace game {
namespace {

// The record's figures are whole numbers and its percentages are taken with the single-precision
// hundredth; the products are formed in double from those float values, so a threshold or a time
// that lies a hair below a whole number stays below it (94 and 3:35, not 95 and 3:36).
constexpr double kHundredth = static_cast<double>(0.01f);
// The slider's full range pays a fifth of the pay, and that fifth is taken through float like the
// hundredth. For example, pay 1000 gives 1000 × 0.2f = 200.000003, which still truncates to 200.
constexpr double kFifth = static_cast<double>(0.2f);

// The colours of the three value boxes with the bonus widgets shown and hidden.
const qwColor kValueShown(0.925f, 0.6666f, 0.1333f, 1.0f);
const qwColor kValueHidden(0.8f, 0.8f, 0.8f, 1.0f);

// Indexed by the Group and Bar enums, so the order must match them. The bars are looked up inside
// each group, so all three groups can reuse the same bar names.
const char* const kGroupNames[] = {"speed group", "safety group", "accuracy group"};
const char* const kBarNames[] = {"fail bar", "default bar", "bonus bar"};
const char* const kValueNames[] = {"speed value", "safety value", "accuracy value"};

// The thresholds of one difficulty: a fail score for each group, plus one default and one bonus
// shared by all three groups.
struct Thresholds
{
    int fail[ContractWindow::kGroups];
    int defaultScore;
    int bonus;
};

// Easy has no bonus field, so it gets 0. Any value other than easy or medium takes the hard
// figures.
Thresholds ThresholdsOf(const MissionDetail& job, int difficulty)
{
    switch (difficulty) {
    case User::kEasy:
        return {{job.easy_speedfail, job.easy_safetyfail, job.easy_accuracyfail}, job.easy_default, 0};
    case User::kMedium:
        return {{job.med_speedfail, job.med_safetyfail, job.med_accuracyfail}, job.med_default, job.med_bonus};
    default:
        return {{job.hard_speedfail, job.hard_safetyfail, job.hard_accuracyfail}, job.hard_default, job.hard_bonus};
    }
}

// Null when there is no UserManager; every caller checks for null before going on.
User* CurrentUser()
{
    UserManager* users = UserManager::GetInstance();
    return users ? users->GetCurrentUser() : nullptr;
}

// Widths are worked out in double, and this is the only place they narrow to the float coordinates
// of guiCoord.
guiCoord Pixels(double x, double y)
{
    return guiCoord(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

// A child missing from the layout leaves its pointer null, and every method skips a null widget. A
// missing group also leaves its three bars null.
ContractWindow::ContractWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    guiButton* button = nullptr;
    if (GetChild("back button", button))
        button->SetClickHandler([this](int) { Back(); });
    if (GetChild("begin button", button))
        button->SetClickHandler([this](int) { Begin(); });
    GetChild("preview", m_Preview);
    GetChild("lease cost", m_LeaseCost);
    GetChild("mission pay", m_MissionPay);
    GetChild("bonus pay", m_BonusPay);
    GetChild("reputation bonus", m_Reputation);
    for (int g = 0; g < kGroups; ++g) {
        if (!GetChild(kGroupNames[g], m_Groups[g]))
            continue;
        for (int b = 0; b < kBars; ++b)
            m_Bars[g][b] =
                static_cast<guiImage*>(gui::DynamicCast(m_Groups[g]->FindByName(kBarNames[b]), guiImage::TypeRecord()));
    }
    for (int g = 0; g < kGroups; ++g)
        GetChild(kValueNames[g], m_Values[g]);
    if (GetChild("bonus slider", m_Slider))
        m_Slider->SetOnChange([this](float v) { BonusChanged(v); });
    GetChild("title", m_Title);
    GetChild("description", m_Description);
}

ContractWindow::~ContractWindow() = default;

// The comparisons are strict: a total of 95.0 gives 500, while 95.1 gives 1000. A total of exactly
// 50 gives 0.
int ContractWindow::ReputationBonus(float averageTotal)
{
    if (averageTotal > 95.0f)
        return 1000;
    if (averageTotal > 85.0f)
        return 500;
    if (averageTotal > 75.0f)
        return 250;
    if (averageTotal > 50.0f)
        return 100;
    return 0;
}

// Truncates to whole seconds and pads the seconds to two digits: 65.9 becomes "1:05".
std::string ContractWindow::TimeText(double seconds)
{
    const long long whole = static_cast<long long>(seconds);
    const long long minutes = whole / 60;
    const long long rest = whole - minutes * 60;
    return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// ShowMoney runs before LayoutBars, which may defer the rest of the layout to the next Update.
void ContractWindow::OnShow()
{
    if (m_Preview) {
        m_Preview->SetFilename(m_Job.preview);
        m_Preview->SetFiltering(1);
        m_Preview->SetAlpha(true);
    }
    SetText(m_Title, m_Job.name);
    SetText(m_Description, m_Job.description);
    ShowMoney();
    LayoutBars();
}

bool ContractWindow::Update(gui::UpdateContext& context)
{
    // The flag is cleared before OnShow runs, so a width that is still zero sets it again and the
    // layout retries on every frame until the group has a size.
    if (m_RefreshPending) {
        m_RefreshPending = false;
        OnShow();
    }
    return guiWindow::Update(context);
}

// The reputation bonus comes from the user's average total. It is also handed to MissionManager,
// so the job pays the figure shown here. With no current user nothing is updated.
void ContractWindow::ShowMoney()
{
    User* user = CurrentUser();
    if (!user)
        return;
    const int bonus = ReputationBonus(user->GetSummary().total);
    SetText(m_Reputation, kReputationText + std::to_string(bonus));
    if (MissionManager* missions = MissionManager::GetInstance())
        missions->SetReputationBonus(bonus);
    SetText(m_MissionPay, "$ " + std::to_string(m_Job.pay));
    SetText(m_LeaseCost, "$ " + std::to_string(m_Job.equipcost));
}

// A worked example with w = 200, fail 60, default 80 and bonus 90. The fail bar is 121 px wide at
// 0, the default bar 41 px at 120, and the bonus bar 20 px at 160. The free span is then 200 − 120
// − 40 = 40, so the slider starts at 20 / 40 = 0.5.
void ContractWindow::LayoutBars()
{
    const User* user = CurrentUser();
    if (!user || !m_Groups[kSpeed])
        return;
    const gui::Point size = m_Groups[kSpeed]->GetPixelSize();
    if (size.x == 0) {
        // Not laid out yet (its first showing): the next update shows the page again.
        m_RefreshPending = true;
        return;
    }
    const double w = size.x;
    const double h = size.y;
    const int difficulty = user->GetDifficulty();
    const Thresholds t = ThresholdsOf(m_Job, difficulty);
    // Only medium and hard size a bonus bar. On easy the bonus bar keeps its old size, and
    // ShowBonus hides it.
    const bool bonus = difficulty == User::kMedium || difficulty == User::kHard;
    float fail = 0.0f, range = 0.0f, above = 0.0f;
    for (int g = 0; g < kGroups; ++g) {
        fail = static_cast<float>(t.fail[g] * kHundredth * w);
        range = static_cast<float>((t.defaultScore - t.fail[g]) * kHundredth * w);
        above = static_cast<float>((t.bonus - t.defaultScore) * kHundredth * w);
        // One pixel more closes the gaps between the bars.
        if (guiImage* bar = m_Bars[g][kFailBar])
            bar->SetSize(Pixels(fail + 1.0, h));
        if (guiImage* bar = m_Bars[g][kDefaultBar]) {
            bar->SetSize(Pixels(range + 1.0, h));
            bar->SetPosition(Pixels(fail, 0));
        }
        if (guiImage* bar = m_Bars[g][kBonusBar]; bar && bonus) {
            bar->SetSize(Pixels(above, h));
            bar->SetPosition(Pixels(static_cast<double>(fail) + range, 0));
        }
    }
    if (difficulty == User::kEasy) {
        ShowBonus(false);
        // An easy job pays no contract bonus, whatever an earlier contract chose.
        if (MissionManager* missions = MissionManager::GetInstance())
            missions->SetContractBonus(0);
        return;
    }
    // Any difficulty outside the three values leaves the bonus widgets as they were.
    if (!bonus)
        return;
    // The accuracy group's bars; a group too narrow for its fail and default ranges starts at 0.
    const double free = w - fail - range;
    BonusChanged(free > 0.0 ? static_cast<float>(above / free) : 0.0f);
    ShowBonus(true);
}

// The bonus bars, the slider, its caption and the colour of the values always change together.
void ContractWindow::ShowBonus(bool show)
{
    for (int g = 0; g < kGroups; ++g)
        if (guiImage* bar = m_Bars[g][kBonusBar])
            bar->SetVisible(show);
    if (m_Slider)
        m_Slider->SetVisible(show);
    // A caption left without its slider names nothing.
    guiTextBox* caption = nullptr;
    if (GetChild("bonus caption", caption))
        caption->SetVisible(show);
    for (guiTextBox* value : m_Values)
        if (value)
            value->SetColor(show ? kValueShown : kValueHidden);
}

void ContractWindow::BonusChanged(float value)
{
    const UserManager* users = UserManager::GetInstance();
    const int difficulty = users ? users->GetDifficulty() : User::kEasy;
    // Medium uses med_default; any other difficulty, including easy when there is no UserManager,
    // uses hard_default.
    const int d = difficulty == User::kMedium ? m_Job.med_default : m_Job.hard_default;
    // A default of 100 leaves no range to trade: the slider stays at the left end.
    if (d >= 100)
        value = 0.0f;
    m_BonusValue = value;
    if (m_Slider)
        m_Slider->SetValue(value, true);
    const gui::Point size = m_Groups[kSpeed] ? m_Groups[kSpeed]->GetPixelSize() : gui::Point{};
    const double w = size.x;
    // The default width is rounded through float exactly as in LayoutBars, so at value 1 the bonus
    // bar fills the free span. With d = 80, w = 200 and value 0.5, the width is 0.5 × (200 − 160)
    // = 20.
    const double width = static_cast<double>(value) * (w - static_cast<double>(static_cast<float>(d * kHundredth * w)));
    for (int g = 0; g < kGroups; ++g)
        if (guiImage* bar = m_Bars[g][kBonusBar])
            bar->SetSize(Pixels(width, size.y));

    // Worked example: value 0.5 and d = 80 give 0.5 × 20 + 80 = 90, truncated toward zero.
    const int threshold = d >= 100 ? d : static_cast<int>(static_cast<double>(value) * (100 - d) + d);
    (difficulty == User::kMedium ? m_Job.med_bonus : m_Job.hard_bonus) = threshold;
    // Worked example: pay 1000, d = 80 and threshold 90 give 1000 × 0.2 × 10 / 20 = 100.
    const int money = d >= 100 ? 0 : static_cast<int>(m_Job.pay * kFifth * (threshold - d) / (100 - d));
    SetText(m_BonusPay, kBonusText + std::to_string(money));
    if (MissionManager* missions = MissionManager::GetInstance())
        missions->SetContractBonus(money);
    // Safety and accuracy show the threshold as a score, while speed shows it as a time.
    SetText(m_Values[kSafety], std::to_string(threshold));
    SetText(m_Values[kAccuracy], std::to_string(threshold));
    // The time at which the speed score equals the threshold.
    const double seconds =
        m_Job.perfectspeed + (100 - threshold) * kHundredth * (m_Job.worstspeed - m_Job.perfectspeed);
    // Worked example: perfect 180, worst 300 and threshold 90 give 180 + 10 × 0.01f × 120 =
    // 191.9999997, which is shown as "3:11".
    SetText(m_Values[kSpeed], TimeText(seconds));
}

// Only medium and hard charge the lease, so easy starts without any money check. The loading tire
// is shown before the display is built and spun between the slow steps.
bool ContractWindow::Begin()
{
    User* user = CurrentUser();
    guiManager* gui = guiManager::GetInstance();
    if (!user || !gui)
        return false;
    const int difficulty = user->GetDifficulty();
    if ((difficulty == User::kMedium || difficulty == User::kHard) && user->GetMoney() < m_Job.equipcost) {
        gui->MessageBox(kNoMoney, kCaption, kMessageOk);
        return false;
    }
    gui->CloseWindow(this, 1);
    gui->CloseWindowByName(MainWindow::kName);
    AppHooks& app = Environment::Get().App();
    app.ShowLoadingTire();
    guiWindow* display = FindOrCreateScreen(kGameWindowName);
    SetGameDisplay(qwLevelMgr::GetInstance(), dynamic_cast<IGameWindow*>(display));
    app.SpinLoadingTire();
    MissionManager* missions = MissionManager::GetInstance();
    // CreateMission is called only when both the manager and the display exist.
    const bool created = missions && display && missions->CreateMission(m_Job);
    app.SpinLoadingTire();
    if (!created) {
        // Back to the contract rather than a display over no jobsite.
        app.HideLoadingTire();
        gui->MessageBox(missions ? missions->DescribeStartFailure(kNotStarted) : std::string(kNotStarted), kCaption,
                        kMessageOk);
        MainWindow::ReturnTo(this);
        return false;
    }
    // When created is true, both missions and display are known to be non-null.
    ShowGameDisplay(*display, true);
    missions->StartIntro();
    gui->ShowWindow(display);
    gui->BringToFront(display);
    gui->BlackOut(true);
    app.RenderLoadingFrame();
    app.HideLoadingTire();
    return true;
}

// The career status page is created with its own layout on first use and shown through the main
// window.
void ContractWindow::Back()
{
    guiWindow* status =
        FindOrCreateScreen(kCareerStatusName, [] { return new CareerStatusWindow(CareerStatusWindow::kLayout); });
    if (MainWindow* main = MainWindow::Find())
        main->ShowPage(status, false);
}

} // namespace game
