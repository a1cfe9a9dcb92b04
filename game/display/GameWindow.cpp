#include "game/display/GameWindow.h"

#include "game/AppHooks.h"
#include "game/menu/MenuSound.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "gui/core/guiMessages.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiTextBox.h"
#include "render/fonts/qwFont.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/base/qwRandom.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {
namespace {

constexpr int kEsc = 27;
constexpr int kF1 = 112;
constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF4 = 115;
constexpr int kF5 = 116;
constexpr int kF6 = 117;
constexpr int kF7 = 118;
constexpr int kF8 = 119;
constexpr int kCloseBracket = 93;
constexpr int kOpenBracket = 91;
constexpr int kUpperC = 67;

const qwColor kGold(0.925f, 0.6666f, 0.1333f, 1.0f);
const qwColor kGrey(0.7f, 0.7f, 0.7f, 1.0f);
const qwColor kRed(0.7f, 0.0f, 0.0f, 1.0f);

guiManager* Gui()
{
    return guiManager::GetInstance();
}

Mission* RunningMission()
{
    MissionManager* missions = MissionManager::GetInstance();
    return missions ? missions->GetMission() : nullptr;
}

} // namespace

// The "depth" text box as the depth gauge moves and fills it.
class GameWindow::HudTextBox final : public IHudTextBox
{
public:
    HudTextBox(GameWindow& window, guiTextBox& box) : window_(window), box_(box) {}
    void Show() override { box_.SetVisible(true); }
    void Hide() override { box_.SetVisible(false); }
    void SetPosition(int x, int y) override
    {
        box_.SetPosition(guiCoord(static_cast<float>(x), static_cast<float>(y)));
    }
    void BringToFront() override
    {
        if (guiManager* gui = Gui())
            gui->BringToFront(&window_);
    }
    void SetText(const std::string& text) override { box_.SetText(text); }

private:
    GameWindow& window_;
    guiTextBox& box_;
};

GameWindow::GameWindow(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    GetChild("switch vehicle group", m_SwitchVehicleGroup);
    GetChild("vehicle text", m_VehicleText);
    GetChild("vehicle up", m_VehicleUp);
    GetChild("vehicle down", m_VehicleDown);
    GetChild("tool text", m_ToolText);
    GetChild("tool down", m_ToolDown);
    GetChild("tool up", m_ToolUp);
    GetChild("music radio group", m_MusicRadioGroup);
    GetChild("music stations", m_MusicStations);
    GetChild("music on/off", m_MusicOnOff);
    GetChild("frequency", m_Frequency);
    GetChild("camera group", m_CameraGroup);
    GetChild("camera text", m_CameraText);
    GetChild("get started group", m_GetStartedGroup);
    GetChild("get started text", m_GetStartedText);
    GetChild("time group", m_TimeGroup);
    GetChild("time", m_Time);
    GetChild("time remaining group", m_TimeRemainingGroup);
    GetChild("time remaining", m_TimeRemainingText);
    guiButton* radio = nullptr;
    if (GetChild("radio button", radio))
        radio->SetClickHandler([this](int) { RadioIn(); });
    GetChild("tips", m_Tips);
    if (GetChild("depth", m_Depth))
        m_DepthBox = std::make_unique<HudTextBox>(*this, *m_Depth);
    GetChild("press esc", m_PressEsc);
    GetChild("paused", m_PausedLabel);
    BindPanels();

    SetShown(m_GetStartedGroup, false);
    SetShown(m_PressEsc, false);
    SetShown(m_PausedLabel, false);
    ShowTipBox(false);
    m_TipTime = 0.0f;
    m_LastCameraKey = GetAppHooks().GetDefaultCamera();
    SetFirstCameraPlaces();
    for (int i = 0; i < 3; ++i) {
        m_PlayerRadioIn[i] = "Sounds\\Voiceovers\\RadioInPlayer\\RadioInPlayer" + std::to_string(i) + ".wav";
        m_SupervisorRadioIn[i] =
            "Sounds\\Voiceovers\\RadioInSupervisor\\RadioInSupervisor" + std::to_string(i) + ".wav";
    }
    // The music panel takes up the layout's state of the switch.
    OnRadioSwitch();
}

GameWindow::~GameWindow()
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (levels && levels->GetGameWindow() == this)
        levels->SetGameWindow(nullptr);
}

GameWindow* GameWindow::Find()
{
    guiManager* gui = Gui();
    return gui ? dynamic_cast<GameWindow*>(gui->FindWindow(kName)) : nullptr;
}

float& GameWindow::RefreshAccumulator()
{
    static float accumulator = 0.0f;
    return accumulator;
}

int GameWindow::GameMode() const
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->GetGameMode() : 0;
}

bool GameWindow::IsShown(guiGlyph* glyph) const
{
    return glyph && glyph->IsVisible();
}

void GameWindow::SetShown(guiGlyph* glyph, bool visible)
{
    if (glyph)
        glyph->SetVisible(visible);
}

void GameWindow::SetShownByName(const char* name, bool visible)
{
    guiGroup* group = nullptr;
    if (GetChild(name, group))
        group->SetVisible(visible);
}

const std::string& GameWindow::GetRadioInFile(bool supervisor, int index) const
{
    return supervisor ? m_SupervisorRadioIn.at(index) : m_PlayerRadioIn.at(index);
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
    if (levels)
        if (qwLevel* level = levels->GetCurrentLevel())
            level->SetShown(show);
    guiManager* gui = Gui();
    MenuSound& sound = GetMenuSound();
    const bool musicMuted = GetAppHooks().IsInterfaceMusicMuted();
    if (show) {
        if (GameMode() == kFreePlay) {
            if (gui)
                gui->FadeFromBlack(0.25f, 0.0f);
            EnableSwitchVehicle(true);
        } else {
            m_VehicleIndex = 0;
            // Every machine of a job is made ready to drive; until the first switch only the
            // first may take the player's keys, or the others drive along with it.
            HandControlsTo(VehicleInUse());
            EnableSwitchVehicle(false);
            if (m_Time)
                m_Time->SetColor(kGold);
        }
        SetShown(m_TimeGroup, false);
        m_Clock = 0.0f;
        SetShown(m_TimeRemainingGroup, false);
        SetShown(m_Depth, false);
        EnableSwitchTool(false);
        m_FreeCameraActive = false;
        if (!musicMuted)
            sound.StopMusic();
        RefreshRadio(false);
        const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
        const float w = graphics ? static_cast<float>(graphics->GetScreenWidth()) : 800.0f;
        const float h = graphics ? static_cast<float>(graphics->GetScreenHeight()) : 600.0f;
        const std::array<guiCoord, 4> at = PanelPositions(w, h);
        guiGlyph* panels[] = {m_SwitchVehicleGroup, m_CameraGroup, m_TimeRemainingGroup, m_TimeGroup};
        for (int i = 0; i < 4; ++i)
            if (panels[i])
                panels[i]->SetPosition(at[i]);
        m_GreyShown = false;
        m_RedShown = false;
        guiGroup* radio = nullptr;
        if (GetChild("radio group", radio)) {
            radio->SetVisible(false);
            radio->SetPosition(guiCoord(w, h));
        }
        return true;
    }
    sound.StopMusic();
    if (!musicMuted)
        sound.PlayMusic(kInterfaceMusic);
    LeaveCamera();
    if (gui) {
        if (m_ReturnWindow && GameMode() != kCareer)
            gui->SwitchWindows(m_ReturnWindow, nullptr, 1, true);
        gui->SwitchToWindow("Main Window", this, 1, true);
        gui->CloseWindow(this, 1);
    }
    if (levels)
        levels->Reset();
    return true;
}

// ---- The frame ----

bool GameWindow::Update(gui::UpdateContext& context)
{
    const float dt = context.elapsed;
    float& accumulator = RefreshAccumulator();
    if (!m_Paused) {
        m_Clock += dt;
        accumulator += dt;
        if (IsShown(m_TimeRemainingGroup))
            m_TimeRemaining -= dt;
    }
    if (accumulator > 1.0f) {
        accumulator = 0.0f;
        UpdateClockText();
        if (IsShown(m_TimeRemainingGroup))
            UpdateTimerText();
    }
    if (m_EndArmed) {
        m_EndCountdown -= dt;
        if (m_EndCountdown <= 0.0f) {
            m_EndArmed = false;
            if (GameMode() == kTraining) {
                Show(false);
            } else if (Mission* mission = RunningMission()) {
                MissionManager::GetInstance()->MissionComplete(mission->AllObjectivesComplete());
            }
        }
    }
    if (IsShown(m_GetStartedGroup)) {
        m_MessageTime += dt;
        if (m_MessageTime > kMessageSeconds) {
            ShowMessage(false, "");
            if (m_FailAtMessageEnd) {
                m_FailAtMessageEnd = false;
                if (MissionManager* missions = MissionManager::GetInstance())
                    missions->MissionComplete(false);
            }
        }
    }
    if (m_TipTime > 0.0f) {
        m_TipTime -= dt;
        if (m_TipTime <= 0.0f)
            ShowTipBox(false);
    }
    if (m_EscapeDelay > 0.0f) {
        m_EscapeDelay -= dt;
        if (m_EscapeDelay <= 0.0f) {
            m_EscapeDelay = 0.0f;
            m_EscapeDisabled = m_EscapePending;
        }
    }
    return guiWindow::Update(context);
}

std::string GameWindow::ClockText(float seconds)
{
    const long long t = static_cast<long long>(seconds);
    const long long hours = t / 3600;
    const long long minutes = (t - 3600 * hours) / 60;
    const long long secs = t - 3600 * hours - 60 * minutes;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, secs);
    return text;
}

void GameWindow::UpdateClockText()
{
    if (m_Time)
        m_Time->SetText(ClockText(m_Clock));
    if (GameMode() != kCareer)
        return;
    if (!m_GreyShown && m_Clock > m_GreyTime) {
        if (m_Time)
            m_Time->SetColor(kGrey);
        m_GreyShown = true;
    } else if (!m_RedShown && m_Clock > m_RedTime) {
        if (m_Time)
            m_Time->SetColor(kRed);
        m_RedShown = true;
    } else if (m_Clock > m_TimesUpTime) {
        if (!IsShown(m_GetStartedGroup))
            ShowMessage(true, kTimesUp);
        m_FailAtMessageEnd = true;
    }
}

void GameWindow::UpdateTimerText()
{
    if (m_TimeRemaining < 0.0f)
        m_TimeRemaining = 0.0f;
    if (m_TimeRemainingText)
        m_TimeRemainingText->SetText(ClockText(m_TimeRemaining));
    if (m_TimeRemaining <= 0.0f)
        SetShown(m_TimeRemainingGroup, false);
}

// ---- What the missions reach ----

int GameWindow::GetCurrentVehicle()
{
    return GameMode() == kFreePlay ? 0 : m_VehicleIndex;
}

IHudTextBox* GameWindow::FindTextBox(const std::string& name)
{
    return name == "depth" ? m_DepthBox.get() : nullptr;
}

void GameWindow::SetMissionDetail(const MissionDetail& detail)
{
    const float p = detail.perfectspeed;
    const float w = detail.worstspeed;
    auto at = [p, w](float score) { return p + (100.0f - score) * 0.01f * (w - p); };
    const UserManager* users = UserManager::GetInstance();
    switch (users ? users->GetDifficulty() : 1) {
    case 0:
        m_GreyTime = 0.0f;
        m_RedTime = at(detail.easy_default);
        m_TimesUpTime = at(detail.easy_speedfail);
        break;
    case 1:
        m_GreyTime = at(detail.med_bonus);
        m_RedTime = at(detail.med_default);
        m_TimesUpTime = at(detail.med_speedfail);
        break;
    default:
        m_GreyTime = at(detail.hard_bonus);
        m_RedTime = at(detail.hard_default);
        m_TimesUpTime = at(detail.hard_speedfail);
        break;
    }
}

void GameWindow::SetHudMode(int mode)
{
    if (mode == m_HudMode)
        return;
    const int gameMode = GameMode();
    if (mode == 3) {
        if (gameMode == kFreePlay)
            mode = m_HudMode == 0 ? 2 : m_HudMode == 2 ? 0 : m_HudMode;
        else
            mode = (m_HudMode + 1) % 3;
    }
    m_HudMode = mode;
    if (gameMode == kCareer || gameMode == kTraining)
        SetShownByName("radio group", mode == 0);
    if (gameMode == kCareer)
        SetShown(m_TimeGroup, mode == 0 || mode == 1);
    SetShown(m_SwitchVehicleGroup, mode == 0);
    SetShown(m_MusicRadioGroup, mode == 0);
    SetShown(m_CameraGroup, mode == 0);
}

void GameWindow::SetIntroPlaying(bool playing)
{
    m_IntroPlaying = playing;
    SetHudMode(playing ? 2 : 0);
    SetShown(m_PressEsc, playing);
}

void GameWindow::SetPaused(bool paused, bool refresh)
{
    m_Paused = paused;
    if (!paused || refresh)
        SetShown(m_PausedLabel, paused);
    if (m_MusicOnOff && m_MusicOnOff->IsChecked()) {
        if (paused)
            GetMenuSound().StopMusic();
        else
            GetMenuSound().ResumeMusic();
    }
}

void GameWindow::ShowMessage(bool show, const std::string& text)
{
    if (show) {
        if (m_GetStartedText)
            m_GetStartedText->SetText(text);
        SetPaused(false, true);
    }
    SetShown(m_GetStartedGroup, show);
    m_MessageTime = 0.0f;
}

void GameWindow::ShowTipBox(bool show)
{
    SetShownByName("tips group", show);
    if (show)
        m_TipTime = kTipSeconds;
}

void GameWindow::ShowTip(const std::string& text)
{
    if (m_Tips)
        m_Tips->SetText(text);
    FitTipBox();
    ShowTipBox(true);
}

void GameWindow::FitTipBox()
{
    const guiText* text = m_Tips ? m_Tips->GetInnerText() : nullptr;
    guiGlyph* group = m_Tips ? m_Tips->GetParent() : nullptr;
    const qwFont* font = text ? qwFontRegistry::GetFont(text->GetFont()) : nullptr;
    if (!text || !group || !font)
        return;
    // The box keeps its width and its place in the group; the group grows below it by the margin
    // the layout gives above it.
    const gui::Point box = m_Tips->ToPixels(m_Tips->GetSize());
    const gui::Point at = m_Tips->ToPixels(m_Tips->GetPosition());
    const std::int32_t inner = box.x - 2 * m_Tips->GetBuffer();
    const std::int32_t lines = std::clamp(text->CountLines(inner), 1, kMaxTipLines);
    const std::int32_t height = lines * font->lineHeight + 2 * m_Tips->GetBuffer() + 4;
    m_Tips->SetSize(guiCoord(static_cast<float>(box.x), static_cast<float>(height)));
    const gui::Point outer = group->ToPixels(group->GetSize());
    group->SetSize(guiCoord(static_cast<float>(outer.x), static_cast<float>(height + 2 * at.y)));
}

void GameWindow::ShowObjective(int index)
{
    const Mission* mission = RunningMission();
    if (!mission)
        return;
    const auto found = mission->GetObjectives().find(index);
    if (found == mission->GetObjectives().end() || !found->second)
        return;
    ShowTip(found->second->text);
}

void GameWindow::ShowTimer(bool show)
{
    SetShown(m_TimeRemainingGroup, show);
    if (show)
        UpdateTimerText();
}

void GameWindow::DisableEscape(bool disabled, float delay)
{
    m_EscapePending = disabled;
    if (delay == 0.0f)
        m_EscapeDisabled = disabled;
    else
        m_EscapeDelay = delay;
}

void GameWindow::ArmEndCountdown(float seconds)
{
    m_EndArmed = true;
    m_EndCountdown = seconds;
}

bool GameWindow::RadioIn()
{
    const int player = RandomInt(3);
    const int supervisor = RandomInt(3);
    GetMenuSound().PlaySequenceOnce(m_PlayerRadioIn[player], "", m_SupervisorRadioIn[supervisor]);
    ArmEndCountdown(kRadioInSeconds);
    return true;
}

// ---- Keys and mouse ----

bool GameWindow::OnKey(const guiMsgKey& key)
{
    if (key.special && key.code == kEsc && !m_EscapeDisabled) {
        if (m_IntroPlaying) {
            if (Mission* mission = RunningMission())
                mission->DoIntro(0);
        } else {
            OpenQuitPopup();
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
            if (Mission* mission = RunningMission())
                ShowObjective(mission->GetCurrentObjective());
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
    if (key.code == kUpperC && key.shift && key.alt && GameMode() == kFreePlay) {
        SpecialVehicle();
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

void GameWindow::OpenQuitPopup()
{
    guiManager* gui = Gui();
    if (!gui)
        return;
    guiWindow* popup = FindOrCreateScreen(QuitPopup::kName, [] { return new QuitPopup(); });
    if (!popup)
        return;
    MissionManager* missions = MissionManager::GetInstance();
    if (missions)
        missions->SetPaused(true);
    const int result = gui->RunModal(popup, true);
    if (missions)
        missions->SetPaused(false);
    if (result != QuitPopup::kYes)
        return;
    if (GameMode() == kCareer) {
        if (missions)
            missions->MissionComplete(false);
    } else {
        Show(false);
    }
}

void GameWindow::OpenHelp()
{
    guiManager* gui = Gui();
    if (!gui)
        return;
    if (guiWindow* help = FindOrCreateScreen("Help Window"))
        gui->RunModal(help, true);
}

// ---- Quit popup ----

QuitPopup::QuitPopup(const std::string& layoutFile) : guiWindow(layoutFile)
{
    SetName(kName);
    GetChild("question", m_Question);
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

} // namespace game
