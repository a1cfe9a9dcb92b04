/*
 * Runs the display's timed message box, the tip box with its objective text, the depth label the
 * missions move, and the radio-in. Update counts the message's time and the tip's countdown. A
 * message marked by ShowTimesUp ends the running mission as time-up when it expires. Tips pass
 * through WithBoundKeys, may get the help-key line put in front once after an intro, and are sized
 * by FitTipBox to their wrapped line count. ShowTip remembers its text together with the objective
 * current at that moment, so ShowCurrentObjective can append the text while that objective lasts.
 */
#include "game/display/GameWindowMessages.h"

#include "game/base/GameEnvironment.h"
#include "game/base/WidgetSteps.h"
#include "game/display/GameWindow.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "gui/drawing/guiText.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "render/fonts/qwFont.h"
#include "services/base/qwRandom.h"

#include <algorithm>

namespace game {
namespace {

const Mission* RunningMission()
{
    MissionManager* missions = MissionManager::GetInstance();
    return missions ? missions->GetMission() : nullptr;
}

} // namespace

// Replaces each "{vehicle/control}" with the text of the key bound to that control. For example,
// "Use {A/B} now" with key F bound becomes "Use F now". A name without a slash, or with no
// matching control, keeps its braces unchanged.
std::string WithBoundKeys(const std::string& text, const qw::ControlBindings::List& controls)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        // With no '{', or with a '{' that has no '}' after it, close is npos. The loop stops and
        // the rest of the text is copied unchanged.
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos)
            break;
        out.append(text, at, open - at);
        const std::string_view name(text.data() + open + 1, close - open - 1);
        const std::size_t slash = name.find('/');
        const qw::Control* bound = nullptr;
        if (slash != std::string_view::npos)
            for (const auto& control : controls)
                if (control && control->vehicle == name.substr(0, slash) && control->name == name.substr(slash + 1)) {
                    bound = control.get();
                    break;
                }
        // A control the player left without a key says how to give it one.
        const std::string key = bound ? bound->input.ToString() : std::string();
        if (!bound)
            out.append(text, open, close + 1 - open);
        else if (key.empty())
            out += "no key: set one in Options";
        else
            out += key;
        at = close + 1;
    }
    // At can equal the size after a closing brace at the end of the text, and min keeps the
    // append's start in range.
    out.append(text, std::min(at, text.size()), std::string::npos);
    return out;
}

// The "depth" text box as the depth gauge moves and fills it.
class GameWindowMessages::HudTextBox final : public IHudTextBox
{
public:
    // Holds references to the window and the box. It is built only when the layout has "depth", so
    // it never refers to a missing box.
    HudTextBox(GameWindow& window, guiTextBox& box) : m_Window(window), m_Box(box) {}
    void Show() override { m_Box.SetVisible(true); }
    void Hide() override { m_Box.SetVisible(false); }
    // Beside the pointer, but never over the clocks: a label that would cover one stands above it.
    void SetPosition(int x, int y) override
    {
        // The box's own size: its pixel size is known only once it has been laid out.
        const gui::Point size = m_Box.ToPixels(m_Box.GetSize());
        for (const char* name : {"time group", "time remaining group"}) {
            const guiGlyph* clock = m_Window.FindByName(name);
            if (!clock || !clock->IsVisible())
                continue;
            // A panel stands at its anchor and hangs its parts on a corner: what shows is theirs.
            for (std::size_t i = 0; i < clock->GetChildCount(); ++i) {
                const guiGlyph* part = clock->GetChild(i);
                if (!part)
                    continue;
                const gui::Point at = part->GetDrawOrigin() + part->GetPixelPosition();
                const gui::Point extent = part->GetPixelSize();
                const bool across = x < at.x + extent.x && x + size.x > at.x;
                const bool down = y < at.y + extent.y && y + size.y > at.y;
                if (across && down)
                    y = at.y - size.y - 2;
            }
        }
        m_Box.SetPosition(guiCoord(static_cast<float>(x), static_cast<float>(y)));
    }
    void BringToFront() override
    {
        // Raises the whole game window, not only the box.
        if (guiManager* gui = guiManager::GetInstance())
            gui->BringToFront(&m_Window);
    }
    void SetText(const std::string& text) override { m_Box.SetText(text); }

private:
    GameWindow& m_Window;
    guiTextBox& m_Box;
};

// The radio button triggers a radio-in. The voice file names are numbered 0 to 2 for the player
// and for the supervisor.
GameWindowMessages::GameWindowMessages(GameWindow& window) : m_Window(window)
{
    window.GetChild("get started group", m_GetStartedGroup);
    window.GetChild("get started text", m_GetStartedText);
    window.GetChild("tips", m_Tips);
    if (window.GetChild("depth", m_Depth))
        m_DepthBox = std::make_unique<HudTextBox>(window, *m_Depth);
    guiButton* radio = nullptr;
    if (window.GetChild("radio button", radio))
        radio->SetClickHandler([this](int) { RadioIn(); });
    for (int i = 0; i < 3; ++i) {
        m_PlayerRadioIn[i] = "Sounds\\Voiceovers\\RadioInPlayer\\RadioInPlayer" + std::to_string(i) + ".wav";
        m_SupervisorRadioIn[i] =
            "Sounds\\Voiceovers\\RadioInSupervisor\\RadioInSupervisor" + std::to_string(i) + ".wav";
    }
    SetShown(m_GetStartedGroup, false);
    ShowTipBox(false);
    // ShowTipBox(false) does not touch the countdown, so the countdown is zeroed here to keep
    // Update from counting down a tip that was never shown.
    m_TipTime = 0.0f;
}

GameWindowMessages::~GameWindowMessages() = default;

void GameWindowMessages::Update(float dt)
{
    // Message time counts only while the group is visible. The fail flag is cleared before the
    // mission completes, so the time-up failure fires once per ShowTimesUp.
    if (IsMessageShown()) {
        m_MessageTime += dt;
        if (m_MessageTime > kMessageSeconds) {
            ShowMessage(false, "");
            if (m_FailAtMessageEnd) {
                m_FailAtMessageEnd = false;
                if (MissionManager* missions = MissionManager::GetInstance())
                    missions->MissionComplete(false, JobEnd::TimeUp);
            }
        }
    }
    // The countdown runs only while positive, and reaching 0 hides the box. Hiding the box
    // elsewhere leaves the countdown running, and its end then hides an already hidden box.
    if (m_TipTime > 0.0f) {
        m_TipTime -= dt;
        if (m_TipTime <= 0.0f)
            ShowTipBox(false);
    }
}

// Showing a message also unpauses the window with a refresh. Showing or hiding restarts the
// message time, so a new message gets the full kMessageSeconds.
void GameWindowMessages::ShowMessage(bool show, const std::string& text)
{
    if (show) {
        SetText(m_GetStartedText, text);
        m_Window.SetPaused(false, true);
    }
    SetShown(m_GetStartedGroup, show);
    m_MessageTime = 0.0f;
}

bool GameWindowMessages::IsMessageShown() const
{
    return IsShown(m_GetStartedGroup);
}

void GameWindowMessages::ShowTimesUp()
{
    // A message already on screen is not replaced. The failure then waits for that message to time
    // out.
    if (!IsMessageShown())
        ShowMessage(true, kTimesUp);
    m_FailAtMessageEnd = true;
}

// The group is looked up by name on each call. Showing restarts the kTipSeconds countdown.
void GameWindowMessages::ShowTipBox(bool show)
{
    guiGroup* group = nullptr;
    if (m_Window.GetChild("tips group", group))
        group->SetVisible(show);
    if (show)
        m_TipTime = kTipSeconds;
}

bool GameWindowMessages::IsTipBoxShown() const
{
    const guiGlyph* group = m_Window.FindByName("tips group");
    return group && group->IsVisible();
}

void GameWindowMessages::ShowTip(const std::string& text)
{
    // The text is tied to the objective current now. ShowCurrentObjective uses it only while that
    // objective is still current.
    const Mission* mission = RunningMission();
    m_ObjectiveTip = text;
    m_ObjectiveTipFor = mission ? mission->GetCurrentObjective() : -1;
    Present(text);
}

void GameWindowMessages::Present(const std::string& text)
{
    std::string shown = WithBoundKeys(text, Environment::Get().App().GetControls());
    // The pending help-key line is used only once the intro has stopped, so it leads the first tip
    // shown after the intro.
    if (m_HelpKeyToTell && !m_IntroPlaying) {
        m_HelpKeyToTell = false;
        // The tip box wraps words and shows no line break, so the help key leads the tip's text.
        shown = std::string(kHelpKeyLine) + " " + shown;
    }
    SetText(m_Tips, shown);
    FitTipBox();
    ShowTipBox(true);
}

void GameWindowMessages::StartJob(bool freePlay)
{
    // A new job forgets the previous tip. Free play shows the help-key line alone and drops any
    // pending prefix.
    m_ObjectiveTip.clear();
    m_ObjectiveTipFor = -1;
    if (!freePlay)
        return;
    m_HelpKeyToTell = false;
    SetText(m_Tips, kHelpKeyLine);
    FitTipBox();
    ShowTipBox(true);
}

void GameWindowMessages::SetIntroPlaying(bool playing)
{
    m_IntroPlaying = playing;
    // Only true arms the help-key prefix. Passing false does not disarm one that is pending.
    if (playing)
        m_HelpKeyToTell = true;
}

// For example, a box 300 wide with a buffer of 5 gives an inner width of 290. Three lines at a
// line height of 16 give a height of 3*16+10+4, which is 62. A box at y 6 makes the group 74 high.
// The line count is clamped to 1 through kMaxTipLines.
void GameWindowMessages::FitTipBox()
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

void GameWindowMessages::ShowObjective(int index)
{
    // A missing mission, index or objective entry shows nothing. The remembered tip is left
    // unchanged.
    const Mission* mission = RunningMission();
    if (!mission)
        return;
    const auto found = mission->GetObjectives().find(index);
    if (found == mission->GetObjectives().end() || !found->second)
        return;
    Present(found->second->text);
}

void GameWindowMessages::ShowCurrentObjective()
{
    const Mission* mission = RunningMission();
    if (!mission)
        return;
    const int index = mission->GetCurrentObjective();
    const auto found = mission->GetObjectives().find(index);
    // The remembered tip is appended as "title: tip" only while it belongs to the current
    // objective and is not empty.
    const bool hasTip = index == m_ObjectiveTipFor && !m_ObjectiveTip.empty();
    if (found == mission->GetObjectives().end() || !found->second) {
        // Past the last objective the tip the mission gave last still says what to do.
        if (hasTip)
            Present(m_ObjectiveTip);
        return;
    }
    const std::string& title = found->second->text;
    Present(hasTip ? title + ": " + m_ObjectiveTip : title);
}

IHudTextBox* GameWindowMessages::FindTextBox(const std::string& name)
{
    // Only "depth" is served. It is null when the layout has no depth box.
    return name == "depth" ? m_DepthBox.get() : nullptr;
}

void GameWindowMessages::ShowDepth(bool show)
{
    SetShown(m_Depth, show);
}

// The player and supervisor voices are picked independently and played as one sequence. The end
// countdown is then armed for kRadioInSeconds through the window. Returns true as a handled click.
bool GameWindowMessages::RadioIn()
{
    const int player = RandomInt(3);
    const int supervisor = RandomInt(3);
    Environment::Get().Sound().PlaySequenceOnce(m_PlayerRadioIn[player], "", m_SupervisorRadioIn[supervisor]);
    m_Window.ArmEndCountdown(kRadioInSeconds);
    return true;
}

const std::string& GameWindowMessages::GetRadioInFile(bool supervisor, int index) const
{
    // At checks the index, so a voice number outside the stored ones throws rather than reading
    // past them.
    return supervisor ? m_SupervisorRadioIn.at(index) : m_PlayerRadioIn.at(index);
}

} // namespace game
