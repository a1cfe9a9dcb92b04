#include "game/display/GameWindow.h"

#include "game/base/GameEnvironment.h"
#include "game/base/WidgetSteps.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "gui/core/guiMessages.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/input/VirtualKeys.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/sky/qwArrow.h"

namespace game {
namespace {

using keys::kEsc;
using keys::kF1;
using keys::kF2;
using keys::kF3;
using keys::kF4;
using keys::kF5;
using keys::kF6;
using keys::kF7;
using keys::kF8;
constexpr int kCloseBracket = 93;
constexpr int kOpenBracket = 91;
constexpr int kUpperC = 67;

guiManager* Gui()
{
    return guiManager::GetInstance();
}

Mission* RunningMission()
{
    MissionManager* missions = MissionManager::GetInstance();
    return missions ? missions->GetMission() : nullptr;
}

void OpenQuitPopup(GameWindow& window)
{
    guiManager* gui = Gui();
    if (!gui)
        return;
    guiWindow* popup = FindOrCreateScreen(QuitPopup::kName, [] { return new QuitPopup(); });
    if (!popup)
        return;
    if (auto* quit = dynamic_cast<QuitPopup*>(popup))
        quit->AskFor(CurrentGameMode() == GameWindow::kCareer);
    MissionManager* missions = MissionManager::GetInstance();
    if (missions)
        missions->SetPaused(true);
    // A long tip on a small screen reaches down to the "Paused" label: the question is what the
    // player reads now. A tip put away for it comes back with its full time once the player stays.
    const bool tipShown = window.IsTipBoxShown();
    window.ShowTipBox(false);
    const int result = gui->RunModal(popup, true);
    if (missions)
        missions->SetPaused(false);
    if (result != QuitPopup::kYes) {
        if (tipShown)
            window.ShowTipBox(true);
        return;
    }
    if (CurrentGameMode() == GameWindow::kCareer) {
        if (missions)
            missions->MissionComplete(false, JobEnd::Left);
    } else {
        window.Show(false);
    }
}

void OpenHelp()
{
    guiManager* gui = Gui();
    if (!gui)
        return;
    if (guiWindow* help = FindOrCreateScreen("Help Window"))
        gui->RunModal(help, true);
}

} // namespace

int CurrentGameMode()
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->GetGameMode() : 0;
}

GameWindow::GameWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    GetChild("press esc", m_PressEsc);
    GetChild("paused", m_PausedLabel);
    SetShown(m_PressEsc, false);
    SetShown(m_PausedLabel, false);
    GetChild("camera group", m_CameraGroup);
    if (GetChild("tips group", m_TipsGroup))
        m_TipsAt = m_TipsGroup->GetPosition();
}

GameWindow::~GameWindow()
{
    ForgetGameDisplay(this);
}

GameWindow* GameWindow::Find()
{
    guiManager* gui = Gui();
    return gui ? dynamic_cast<GameWindow*>(gui->FindWindow(kName)) : nullptr;
}

std::array<guiCoord, 4> GameWindow::PanelPositions(float width, float height)
{
    return {guiCoord(-2.0f, height + 19.0f), guiCoord(width + 4.0f, -16.0f), guiCoord(width - 1.0f, height - 146.0f),
            guiCoord(width - 1.0f, height - 73.0f)};
}

// ---- Opening and closing ----

bool GameWindow::Show(bool show)
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (qwLevel* level = levels ? levels->GetCurrentLevel() : nullptr)
        level->SetShown(show);
    if (show)
        PrepareForJob();
    else
        Close();
    return true;
}

void GameWindow::PrepareForJob()
{
    if (CurrentGameMode() == kFreePlay) {
        if (guiManager* gui = Gui())
            gui->FadeFromBlack(0.25f, 0.0f);
        EnableSwitchVehicle(true);
    } else {
        SetVehicleIndex(0);
        // Every machine of a job is made ready to drive; until the first switch only the
        // first may take the player's keys, or the others drive along with it.
        GameWindowPanels::HandControlsTo(m_Panels.VehicleInUse());
        // The others stand on their parking brakes from the start, as the vehicle switch leaves a
        // machine: with only the automatic hold, which lets go of a machine whose controls are off,
        // they would roll down the jobsite's grades.
        qwLevelMgr* levels = qwLevelMgr::GetInstance();
        if (qwLevel* level = levels ? levels->GetCurrentLevel() : nullptr)
            level->Vehicles().ParkAllBut(m_Panels.VehicleInUse());
        EnableSwitchVehicle(false);
    }
    m_Timing.Restart(CurrentGameMode() != kFreePlay);
    m_Messages.StartJob(CurrentGameMode() == kFreePlay);
    m_Messages.ShowDepth(false);
    EnableSwitchTool(false);
    m_Camera.ForgetFreeCamera();
    if (!Environment::Get().App().IsInterfaceMusicMuted())
        Environment::Get().Sound().StopMusic();
    RefreshRadio(false);
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    const float w = graphics ? static_cast<float>(graphics->GetScreenWidth()) : 800.0f;
    const float h = graphics ? static_cast<float>(graphics->GetScreenHeight()) : 600.0f;
    const std::array<guiCoord, 4> at = PanelPositions(w, h);
    m_Panels.PlaceVehiclePanel(at[0]);
    m_Camera.PlacePanel(at[1]);
    m_Timing.PlacePanels(at[2], at[3]);
    guiGroup* radio = nullptr;
    if (GetChild("radio group", radio)) {
        radio->SetVisible(false);
        radio->SetPosition(guiCoord(w, h));
    }
    KeepArrowClear();
}

void GameWindow::KeepArrowClear()
{
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (!graphics)
        return;
    const float w = static_cast<float>(graphics->GetScreenWidth());
    const float h = static_cast<float>(graphics->GetScreenHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float reach = qwArrow::kHudScreenReach * h + kArrowMargin;
    // The camera panel hangs from the top right corner at its pixel width: on a narrow screen it
    // reaches past the middle, and the arrow stands left of it.
    float clearRight = w;
    if (m_CameraGroup && IsShown(m_CameraGroup)) {
        const gui::Rect& panel = m_CameraGroup->GetHitRect();
        if (panel.right > panel.left && panel.bottom > panel.top)
            clearRight = static_cast<float>(panel.left);
    }
    const float x = std::max(reach, std::min(w * qwArrow::kHudPointX, clearRight - reach));
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (const qwLevel* level = levels ? levels->GetCurrentLevel() : nullptr)
        if (qwArrow* arrow = level->Sky().Arrow())
            arrow->SetHudPointX(x / w);
    // The tip box stands where the layout puts it, or lower, below the arrow's reach.
    if (m_TipsGroup) {
        const float layoutTop = m_TipsAt.yRelative ? m_TipsAt.y * h : m_TipsAt.y;
        guiCoord at = m_TipsAt;
        at.y = std::max(layoutTop, h * qwArrow::kHudPointY + reach);
        at.yRelative = 0;
        // Only a change lays the box out again: this runs every frame.
        if (m_TipsGroup->GetPosition() != at)
            m_TipsGroup->SetPosition(at);
    }
}

void GameWindow::Close()
{
    MenuSound& sound = Environment::Get().Sound();
    sound.StopMusic();
    if (!Environment::Get().App().IsInterfaceMusicMuted())
        sound.PlayMusic(kInterfaceMusic);
    LeaveCamera();
    if (guiManager* gui = Gui()) {
        if (m_ReturnWindow && CurrentGameMode() != kCareer)
            gui->SwitchWindows(m_ReturnWindow, nullptr, 1, true);
        gui->SwitchToWindow("Main Window", this, 1, true);
        gui->CloseWindow(this, 1);
    }
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
        levels->Reset();
}

// ---- The frame ----

bool GameWindow::Update(gui::UpdateContext& context)
{
    m_Timing.Update(context.elapsed, m_Paused);
    m_Messages.Update(context.elapsed);
    // A level's arrow is made after the display is shown, and the screen may change size.
    KeepArrowClear();
    return guiWindow::Update(context);
}

// ---- What the missions reach ----

int GameWindow::GetCurrentVehicle()
{
    return m_Panels.CurrentVehicle();
}

void GameWindow::SetHudMode(int mode)
{
    if (mode == m_HudMode)
        return;
    const int gameMode = CurrentGameMode();
    if (mode == 3) {
        if (gameMode == kFreePlay)
            mode = m_HudMode == 0 ? 2 : m_HudMode == 2 ? 0 : m_HudMode;
        else
            mode = (m_HudMode + 1) % 3;
    }
    m_HudMode = mode;
    guiGroup* radio = nullptr;
    if ((gameMode == kCareer || gameMode == kTraining) && GetChild("radio group", radio))
        radio->SetVisible(mode == 0);
    if (gameMode == kCareer)
        m_Timing.ShowClock(mode == 0 || mode == 1);
    m_Panels.ShowPanels(mode == 0);
    m_Camera.ShowPanel(mode == 0);
}

void GameWindow::SetIntroPlaying(bool playing)
{
    m_IntroPlaying = playing;
    m_Messages.SetIntroPlaying(playing);
    SetHudMode(playing ? 2 : 0);
    SetShown(m_PressEsc, playing);
}

void GameWindow::SetPaused(bool paused, bool refresh)
{
    m_Paused = paused;
    if (!paused || refresh)
        SetShown(m_PausedLabel, paused);
    m_Panels.PauseMusic(paused);
}

// ---- Keys and mouse ----

bool GameWindow::OnKey(const guiMsgKey& key)
{
    // Esc always leaves an intro, whatever its script does: one that never ends it, or turns Esc
    // off, would keep the player there with no way out.
    if (key.special && key.code == kEsc && (m_IntroPlaying || !m_Timing.IsEscapeDisabled())) {
        if (m_IntroPlaying) {
            if (Mission* mission = RunningMission()) {
                mission->DoIntro(0);
                if (m_IntroPlaying)
                    MissionManager::GetInstance()->EndIntroNow();
            }
        } else {
            OpenQuitPopup(*this);
        }
        return true;
    }
    if (m_IntroPlaying)
        return guiWindow::OnKey(key);
    if (key.special) {
        switch (key.code) {
        case kF1:
            OpenHelp();
            return true;
        case kF2:
            SetHudMode(3);
            return true;
        case kF3:
            OnOrbitButton();
            return true;
        case kF4:
            OnStaticButton();
            return true;
        case kF5:
            OnWatchButton();
            return true;
        case kF6:
            OnInteriorButton();
            return guiWindow::OnKey(key);
        case kF8:
            OnFreeButton();
            return true;
        case kF7:
            m_Messages.ShowCurrentObjective();
            return true;
        default:
            break;
        }
    }
    if (key.code == kCloseBracket || key.code == kOpenBracket) {
        if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
            graphics->MoveCamera(0.0f, 0.0f, key.code == kCloseBracket ? 12.0f : -12.0f, false, true);
        return true;
    }
    if (key.code == kUpperC && key.shift && key.alt && CurrentGameMode() == kFreePlay) {
        m_Panels.SpecialVehicle();
        return true;
    }
    return guiWindow::OnKey(key);
}

bool GameWindow::OnMouseMove(const gui::MouseData& data)
{
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        // A move reaches the windows with the buttons the GUI manager polls: left first, right third.
        graphics->MoveCamera(data.motion[0], data.motion[1], data.motion[2], data.GetButton(0), data.GetButton(2));
    return guiWindow::OnMouseMove(data);
}

// ---- Quit popup ----

QuitPopup::QuitPopup(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    if (GetChild("question", m_Question))
        m_LayoutQuestion = m_Question->GetText();
    guiButton* button = nullptr;
    if (GetChild("yes", button))
        button->SetClickHandler([this](int) {
            if (guiManager* gui = Gui())
                gui->CloseWindow(this, kYes);
        });
    if (GetChild("no", button))
        button->SetClickHandler([this](int) {
            if (guiManager* gui = Gui())
                gui->CloseWindow(this, kNo);
        });
}

QuitPopup::~QuitPopup() = default;

void QuitPopup::AskFor(bool career)
{
    SetText(m_Question, career ? std::string(kCareerQuestion) : m_LayoutQuestion);
}

} // namespace game
