#include "app/autopilot/Autopilot.h"

#include "app/autopilot/AutopilotWidgets.h"
#include "app/Brickfall.h"
#include "app/Services.h"
#include "gui/core/guiCreateParams.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "services/base/qwDiagnostics.h"
#include "services/control/InputNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace autopilot {

namespace {

constexpr int KEY_LSHIFT = 42;
const std::string kGameWindow = "Game Window";
// Expectations settle within a few frames; a wrong text should not cost a whole default wait.
constexpr double EXPECT_TIMEOUT = 10.0;
// The largest cursor move of one poll: the GUI clamps the cursor to the screen anyway.
constexpr int MAX_MOTION = 4000;

// The listed window of that name when it is visible.
guiWindow* VisibleWindow(const std::string& name)
{
    guiManager* gui = qwSingleton<guiManager>::GetInstance();
    guiWindow* window = gui ? gui->FindWindow(name) : nullptr;
    return window && window->IsVisible() ? window : nullptr;
}

// Whether the named window's showing is as a step waits for it; why not, otherwise (added to why).
bool WindowIs(const std::string& name, bool shown, std::string& why)
{
    if ((VisibleWindow(name) != nullptr) == shown)
        return true;
    AppendTo(why, "\"%s\" %s", name.c_str(), shown ? "is not shown" : "is still shown");
    return false;
}

// The main menu takes no choice while its door runs, and the GUI drops every click while a fade
// covers the screen (a page switch, the display closing); a player waits for them, and so do the
// steps.
bool MenuBusy()
{
    guiManager* gui = qwSingleton<guiManager>::GetInstance();
    const guiImage* fade = gui ? gui->GetFadeImage() : nullptr;
    return MainWindow::IsSwitchingPage() || (fade && fade->IsVisible());
}

// A child that the player can see: it and every glyph above it visible.
bool IsShownGlyph(const guiGlyph* glyph)
{
    for (; glyph; glyph = glyph->GetParent())
        if (!glyph->IsVisible())
            return false;
    return true;
}

guiGlyph* FindChild(const std::string& window, const std::string& child, std::string& why)
{
    guiManager* gui = qwSingleton<guiManager>::GetInstance();
    guiWindow* found = gui ? gui->FindWindow(window) : nullptr;
    if (!found) {
        why = "no window \"" + window + "\"";
        return nullptr;
    }
    guiGlyph* glyph = found->FindByName(child);
    if (!glyph)
        why = "window \"" + window + "\" has no child \"" + child + "\"";
    return glyph;
}

// The key that types c, and whether Shift goes with it; false when no key types it.
bool KeyForCharacter(char c, int& key, bool& shift)
{
    for (int k = 1; k < input::KEY_COUNT; ++k) {
        for (bool withShift : {false, true}) {
            std::uint8_t code = 0;
            bool special = false;
            if (qwInputManager::TranslateKey(k, withShift, false, false, code, special) && !special &&
                code == static_cast<std::uint8_t>(c)) {
                key = k;
                shift = withShift;
                return true;
            }
        }
    }
    return false;
}

bool ObjectiveDone(GameView& view, const Step& step, std::string& why)
{
    FormatInto(why, "objective %d is not done", step.number);
    return view.IsObjectiveComplete(step.number);
}

bool ExpectText(const Step& step, std::string& why)
{
    guiGlyph* glyph = FindChild(step.window, step.child, why);
    if (!glyph)
        return false;
    const std::string text = Replay::TextOf(glyph);
    why = "expected \"" + step.text + "\", found \"" + text + "\"";
    return text == step.text;
}

bool LogText(const Step& step, std::string& why)
{
    guiGlyph* glyph = FindChild(step.window, step.child, why);
    if (!glyph)
        return false;
    qw::DebugPrintf("Autopilot: text \"%s\" \"%s\"%s: \"%s\"\n", step.window.c_str(), step.child.c_str(),
                    IsShownGlyph(glyph) ? "" : " hidden", Replay::TextOf(glyph).c_str());
    return true;
}

bool LogWidgetsOf(const Step& step, std::string& why)
{
    guiWindow* window = VisibleWindow(step.window);
    why = "\"" + step.window + "\" is not shown";
    if (!window)
        return false;
    LogWidgets(*window, step.text);
    return true;
}

bool LogCursor()
{
    guiManager* gui = qwSingleton<guiManager>::GetInstance();
    const gui::Point cursor = gui ? gui->GetCursorPos() : gui::Point{};
    qw::DebugPrintf("Autopilot: cursor %d %d\n", cursor.x, cursor.y);
    return true;
}

bool LogMark(const Step& step)
{
    qw::DebugPrintf("Autopilot: mark %s\n", step.text.c_str());
    return true;
}

bool LogPoint(GameView& view, const Step& step)
{
    double screenX = 0.0, screenY = 0.0;
    if (view.ScreenPoint(step.x, step.z, step.metres, screenX, screenY))
        qw::DebugPrintf("Autopilot: point %.2f %.2f at %.1f %.1f\n", step.x, step.z, screenX, screenY);
    else
        qw::DebugPrintf("Autopilot: point %.2f %.2f not in front of the camera\n", step.x, step.z);
    return true;
}

bool LogArrow(GameView& view)
{
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    if (view.HudArrowBox(left, top, right, bottom))
        qw::DebugPrintf("Autopilot: arrow box %.1f %.1f %.1f %.1f\n", left, top, right, bottom);
    else
        qw::DebugOutput("Autopilot: arrow not shown\n");
    return true;
}

// Adds the replay's input to what the devices report, and runs the replay at every poll.
class ReplayBackend final : public input::ForwardingBackend
{
public:
    ReplayBackend(std::unique_ptr<input::Backend> inner, Replay& replay)
        : ForwardingBackend(std::move(inner)), replay_(replay)
    {
    }

    bool Initialize() override
    {
        // Without a keyboard or mouse of its own the replay still drives the game.
        if (!inner_->Initialize())
            qw::DebugOutput("Autopilot: the input devices could not be opened; only the replay's input counts\n");
        return true;
    }
    void BeginPoll() override
    {
        inner_->BeginPoll();
        replay_.Poll();
    }

    bool ReadKeyboardState(input::KeyboardState& state) override
    {
        if (!inner_->ReadKeyboardState(state))
            state.fill(0);
        const input::KeyboardState& held = replay_.Keys().Held();
        for (int k = 0; k < input::KEY_COUNT; ++k)
            state[k] |= held[k];
        return true;
    }
    int ReadKeyEvents(std::span<input::KeyEvent> out) override
    {
        int n = std::max(0, inner_->ReadKeyEvents(out));
        while (static_cast<std::size_t>(n) < out.size() && replay_.Keys().NextEvent(out[static_cast<std::size_t>(n)]))
            ++n;
        return n;
    }
    void GetLockStates(bool& capsLock, bool& numLock) override
    {
        // Typed text must not depend on the lock keys of the machine that runs the test.
        capsLock = false;
        numLock = false;
    }

    bool ReadMouseState(input::MouseState& state) override
    {
        if (!inner_->ReadMouseState(state))
            state = input::MouseState{};
        return true;
    }

    std::int32_t EnumDevicesBySemantics(const input::ActionFormat& format,
                                        std::vector<input::SemanticDevice>& out) override
    {
        const std::int32_t result = inner_->EnumDevicesBySemantics(format, out);
        if (result != input::RESULT_OK)
            out.clear();
        const bool hasMouse = std::any_of(out.begin(), out.end(),
                                          [](const input::SemanticDevice& d) { return d.id == input::MOUSE_DEVICE; });
        if (!hasMouse && replay_.Keys().Mouse().CountMappable(format) > 0)
            out.push_back({input::MOUSE_DEVICE, input::DEVICE_TYPE_MOUSE});
        return input::RESULT_OK;
    }
    int BuildActionMap(input::DeviceId device, const input::ActionFormat& format) override
    {
        const int inner = inner_->BuildActionMap(device, format);
        return device == input::MOUSE_DEVICE ? std::max(inner, replay_.Keys().Mouse().CountMappable(format)) : inner;
    }
    bool SetActionMap(input::DeviceId device, const input::ActionFormat& format) override
    {
        const bool inner = inner_->SetActionMap(device, format);
        if (device != input::MOUSE_DEVICE)
            return inner;
        return replay_.Keys().Mouse().Map(format) > 0 || inner;
    }
    void UnassignDevice(input::DeviceId device) override
    {
        inner_->UnassignDevice(device);
        if (device == input::MOUSE_DEVICE)
            replay_.Keys().Mouse().Unmap();
    }
    void SetDeviceDeadZone(input::DeviceId device, int deadZone) override
    {
        inner_->SetDeviceDeadZone(device, deadZone);
    }
    // The replay's mouse is there whether or not the window has the input focus (a test's X
    // server may have no window manager to give it).
    bool PollDevice(input::DeviceId device) override
    {
        const bool inner = inner_->PollDevice(device);
        return device == input::MOUSE_DEVICE || inner;
    }
    input::AcquireResult AcquireDevice(input::DeviceId device) override
    {
        const input::AcquireResult inner = inner_->AcquireDevice(device);
        return device == input::MOUSE_DEVICE ? input::AcquireResult::Ok : inner;
    }
    int ReadActions(input::DeviceId device, std::span<input::ActionRecord> out) override
    {
        int n = std::max(0, inner_->ReadActions(device, out));
        if (device != input::MOUSE_DEVICE)
            return n;
        if (replay_.StopRequested() && static_cast<std::size_t>(n) < out.size()) {
            // Action 0 makes the poll fail: the frame shuts the game down, a modal run ends.
            out[n++] = input::ActionRecord{0, 0};
            return n;
        }
        n += replay_.Keys().Mouse().Read(out.subspan(static_cast<std::size_t>(n)));
        return n;
    }

private:
    Replay& replay_;
};

} // namespace

Replay::Replay(std::vector<Step> steps, std::unique_ptr<GameView> view)
    : steps_(std::move(steps)), view_(std::move(view)), state_(*view_), machine_(*view_, keys_, state_),
      started_(Clock::now())
{
    rounds_.assign(steps_.size(), 0);
    // The allocator's hook goes in now, before the game starts its other threads.
    if (std::any_of(steps_.begin(), steps_.end(), [](const Step& s) { return s.kind == StepKind::CountHeap; }))
        HeapCount::Install();
}

Replay::~Replay()
{
    // The clock and the gate read this replay.
    clock_.Release(*view_);
}

std::unique_ptr<Replay> Replay::FromEnvironment(qwApp& app, std::string& message)
{
    message.clear();
    const char* path = std::getenv(ENVIRONMENT_VARIABLE);
    if (!path || !*path)
        return nullptr;
    std::vector<Step> steps;
    if (!LoadStepFile(path, steps, message))
        return nullptr;
    return std::make_unique<Replay>(std::move(steps), MakeGameView(app));
}

void Replay::Install(qwInputManager& manager, std::unique_ptr<input::Backend> inner)
{
    manager.SetBackend(MakeBackend(std::move(inner)));
}

std::unique_ptr<input::Backend> Replay::MakeBackend(std::unique_ptr<input::Backend> inner)
{
    return std::make_unique<ReplayBackend>(std::move(inner), *this);
}

double Replay::Elapsed() const
{
    return std::chrono::duration<double>(Clock::now() - started_).count();
}

void Replay::NoteShownWindows()
{
    guiManager* gui = qwSingleton<guiManager>::GetInstance();
    if (!gui)
        return;
    for (const guiWindow* window : gui->GetWindows()) {
        if (window && window->IsVisible() && !window->GetName().empty() && seen_.insert(window->GetName()).second)
            qw::DebugPrintf("Autopilot: shown \"%s\"\n", window->GetName().c_str());
    }
}

void Replay::NoteObjectives()
{
    // A job's objectives are counted afresh once its display has closed.
    if (!VisibleWindow(kGameWindow)) {
        objectivesDone_.reset();
        return;
    }
    for (int i = 0; i < kNotedObjectives; ++i)
        if (!objectivesDone_[static_cast<std::size_t>(i)] && view_->IsObjectiveComplete(i)) {
            objectivesDone_.set(static_cast<std::size_t>(i));
            qw::DebugPrintf("Autopilot: objective %d done\n", i);
        }
}

void Replay::Poll()
{
    heap_.EndFrame();
    heap_.EnterReplay();
    RunStep();
    heap_.LeaveReplay();
}

void Replay::RunStep()
{
    clock_.Advance();
    // The first poll on the game's clock: its frame measured no time, so nothing of the real
    // clock reaches the world after this.
    if (clock_.TakeStartSameGame())
        view_->StartSameGame();
    keys_.BeginPoll();
    // Every window the run showed is named once, so a test can tell one was never shown; every
    // objective of a job once it is done.
    NoteShownWindows();
    NoteObjectives();
    machine_.Watch();
    if (state_.Failed() || Finished())
        return;
    // The first step's time counts from the first frame, not from the start-up before it.
    if (!polled_) {
        polled_ = true;
        started_ = Clock::now();
        clock_.StartStep();
    }
    Step& step = steps_[current_];
    const std::size_t running = current_;
    if (tipKeys_)
        NoteTip();
    const bool done = Run(step);
    if (tipKeys_ && !state_.Failed())
        CheckTipKeys(step);
    if (done && !state_.Failed()) {
        qw::DebugPrintf("Autopilot: line %d %s done after %.1f s\n", step.line, StepName(step.kind), Elapsed());
        // A loop_until whose condition is not met has sent the replay back into its loop.
        if (current_ == running)
            ++current_;
        state_.Begin();
        machine_.Forget();
        started_ = Clock::now();
        clock_.StartStep();
        return;
    }
    if (state_.Failed())
        return;
    const double timeout =
        step.kind == StepKind::ExpectText && step.timeout == DEFAULT_TIMEOUT ? EXPECT_TIMEOUT : step.timeout;
    // On the game's clock: a loaded machine that draws its frames slowly must not time out a step
    // that the same frames finish in another run.
    if (clock_.StepTime() > timeout) {
        // Held keys go up before the game ends.
        if (keys_.HeldControl() != 0)
            keys_.Press(keys_.HeldControl(), false);
        keys_.ReleaseMachineKeys();
        state_.Fail(step, "timed out after " + std::to_string(static_cast<int>(timeout)) + " s" +
                              (state_.why.empty() ? std::string() : " (" + state_.why + ")"));
    }
}

bool Replay::StartFast(const Step& step)
{
    clock_.StartFast(step, *view_);
    return true;
}

bool Replay::Run(Step& step)
{
    using Handler = bool (*)(Replay&, Step&);
    struct Entry
    {
        StepKind kind;
        Handler run;
    };
    static constexpr Entry kHandlers[] = {
        {StepKind::WaitWindow,
         [](Replay& r, Step& s) {
             r.state_.why.clear();
             return WindowIs(s.window, true, r.state_.why);
         }},
        {StepKind::WaitHidden,
         [](Replay& r, Step& s) {
             r.state_.why.clear();
             return WindowIs(s.window, false, r.state_.why);
         }},
        {StepKind::Click, [](Replay& r, Step& s) { return r.Click(s); }},
        {StepKind::Key, [](Replay& r, Step& s) { return r.TapKey(s); }},
        {StepKind::HoldControl, [](Replay& r, Step& s) { return r.HoldControl(s); }},
        {StepKind::Type, [](Replay& r, Step& s) { return r.TypeText(s); }},
        {StepKind::WaitObjective, [](Replay& r, Step& s) { return ObjectiveDone(*r.view_, s, r.state_.why); }},
        {StepKind::ExpectText, [](Replay& r, Step& s) { return ExpectText(s, r.state_.why); }},
        {StepKind::LogText, [](Replay& r, Step& s) { return LogText(s, r.state_.why); }},
        {StepKind::LogWidgets, [](Replay& r, Step& s) { return LogWidgetsOf(s, r.state_.why); }},
        {StepKind::Choose, [](Replay& r, Step& s) { return r.Choose(s); }},
        {StepKind::LogCursor, [](Replay&, Step&) { return LogCursor(); }},
        {StepKind::WaitCursorMoved, [](Replay& r, Step& s) { return r.WaitCursorMoved(s); }},
        {StepKind::Screenshot, [](Replay& r, Step& s) { return r.Screenshot(s); }},
        {StepKind::Fast, [](Replay& r, Step& s) { return r.StartFast(s); }},
        {StepKind::Press, [](Replay& r, Step& s) { return r.PressControl(s, true); }},
        {StepKind::Release, [](Replay& r, Step& s) { return r.PressControl(s, false); }},
        {StepKind::WaitUntil, [](Replay& r, Step& s) { return r.Condition(s, r.state_.why); }},
        {StepKind::DriveTo, [](Replay& r, Step& s) { return r.machine_.DriveTo(s, false); }},
        {StepKind::DriveAlong, [](Replay& r, Step& s) { return r.machine_.DriveTo(s, false); }},
        {StepKind::ReverseTo, [](Replay& r, Step& s) { return r.machine_.DriveTo(s, true); }},
        {StepKind::ReverseAlong, [](Replay& r, Step& s) { return r.machine_.DriveTo(s, true); }},
        {StepKind::AimCab, [](Replay& r, Step& s) { return r.machine_.AimCab(s); }},
        {StepKind::Reach, [](Replay& r, Step& s) { return r.machine_.Reach(s); }},
        {StepKind::Loop, [](Replay&, Step&) { return true; }},
        {StepKind::LoopUntil, [](Replay& r, Step& s) { return r.LoopUntil(s); }},
        {StepKind::BreakIf, [](Replay& r, Step& s) { return r.BreakIf(s); }},
        {StepKind::LogState, [](Replay& r, Step&) { return r.machine_.LogState(); }},
        {StepKind::Mark, [](Replay&, Step& s) { return LogMark(s); }},
        {StepKind::CountHeap, [](Replay& r, Step& s) { return r.CountHeap(s); }},
        {StepKind::TipKeys, [](Replay& r, Step&) { return r.StartTipKeys(); }},
        {StepKind::ClickRow, [](Replay& r, Step& s) { return r.ClickRow(s); }},
        {StepKind::Wheel, [](Replay& r, Step& s) { return r.Wheel(s); }},
        {StepKind::ClickAt,
         [](Replay& r, Step& s) {
             if (r.state_.phase > 0)
                 return r.ClickOn(s, {}, {});
             guiWidget* widget = r.ShownWidget(s);
             if (!widget)
                 return false;
             const gui::Rect& hit = widget->GetHitRect();
             const int x = hit.left + static_cast<int>(s.x * (hit.right - hit.left - 1));
             const int y = hit.top + static_cast<int>(s.z * (hit.bottom - hit.top - 1));
             return r.ClickOn(s, {x, y, x + 1, y + 1}, "\"" + s.child + "\"");
         }},
        {StepKind::DragThumb, [](Replay& r, Step& s) { return r.DragThumb(s); }},
        {StepKind::LogArrow, [](Replay& r, Step&) { return LogArrow(*r.view_); }},
        {StepKind::LogPoint, [](Replay& r, Step& s) { return r.machine_.LogPointAhead(s) && LogPoint(*r.view_, s); }},
    };
    // A kind added without a handler would only wait out its timeout in a play: refuse to build.
    static_assert(
        [] {
            for (int kind = 0; kind <= static_cast<int>(StepKind::LogPoint); ++kind) {
                bool found = false;
                for (const Entry& entry : kHandlers)
                    found = found || static_cast<int>(entry.kind) == kind;
                if (!found)
                    return false;
            }
            return true;
        }(),
        "every step kind has a handler");
    for (const Entry& entry : kHandlers)
        if (entry.kind == step.kind)
            return entry.run(*this, step);
    return false;
}

bool Replay::CountHeap(const Step& step)
{
    if (!heap_.Start(step.number))
        state_.Fail(step, "this build cannot count the heap (only a build with the sanitizers can)");
    return !state_.Failed();
}

bool Replay::TapKey(const Step& step)
{
    // Down in one poll, up in the next: the game sees the key held over a frame.
    keys_.Press(step.number, state_.phase == 0);
    return ++state_.phase == 2;
}

bool Replay::BreakIf(const Step& step)
{
    // The step ends in this poll either way, so its reason is free to use.
    if (Condition(step, state_.why)) {
        // On past the loop's end; its rounds start afresh if it comes round again.
        rounds_[step.partner] = 0;
        current_ = step.partner + 1;
    }
    return true;
}

bool Replay::Screenshot(Step& step)
{
    // A picture of the menu shows its page, not the garage door or a fade halfway.
    if (MenuBusy()) {
        state_.why = "a fade or the menu's door is running";
        return false;
    }
    // While drawing is thinned out, this poll's frame is drawn (a poll comes before its frame's
    // drawing) and the picture is read in the next poll: it shows the world as the step found it,
    // not the last frame drawn, which may be many frames older.
    if (clock_.Fast() && state_.phase == 0) {
        clock_.DrawThisFrame();
        state_.phase = 1;
        return false;
    }
    if (!view_->SaveScreenshot(step.text))
        state_.Fail(step, "the screenshot \"" + step.text + "\" could not be saved");
    return !state_.Failed();
}

bool Replay::PressControl(Step& step, bool down)
{
    const int key = state_.ControlKey(step, step.window, step.child);
    if (key == 0)
        return false;
    keys_.Press(key, down);
    return true;
}

bool Replay::StartTipKeys()
{
    tipKeys_ = true;
    tipsSeen_.clear();
    lastTip_.clear();
    keysNamed_.reset();
    NoteTip();
    return true;
}

void Replay::NoteTip()
{
    std::string why;
    guiGlyph* tips = VisibleWindow(kGameWindow) ? FindChild(kGameWindow, "tips", why) : nullptr;
    if (!tips || !IsShownGlyph(tips))
        return;
    std::string text = TextOf(tips);
    if (text.empty() || text == lastTip_)
        return;
    qw::DebugPrintf("Autopilot: tip \"%s\"\n", text.c_str());
    tipsSeen_ += text + "\n";
    lastTip_ = std::move(text);
}

void Replay::CheckTipKeys(const Step& step)
{
    const input::KeyboardState& held = keys_.Held();
    for (std::size_t key = 1; key < held.size(); ++key) {
        if (held[key] == 0 || !state_.controlKeys.test(key) || keysNamed_.test(key))
            continue;
        // As the tip box shows a bound key: its name in brackets.
        const std::string name = GetKeyName(static_cast<int>(key));
        if (tipsSeen_.find("[" + name + "]") != std::string::npos) {
            keysNamed_.set(key);
            continue;
        }
        if (keys_.HeldControl() != 0)
            keys_.Press(keys_.HeldControl(), false);
        keys_.ReleaseMachineKeys();
        state_.Fail(step, "the key " + name + " went down before a tip named it");
        return;
    }
}

bool Replay::LoopUntil(Step& step)
{
    // The step ends in this poll either way, so its reason is free to use.
    std::string& why = state_.why;
    const std::size_t index = static_cast<std::size_t>(&step - steps_.data());
    if (Condition(step, why)) {
        rounds_[index] = 0;
        return true;
    }
    if (++rounds_[index] >= step.number) {
        state_.Fail(step, "still not done after " + std::to_string(step.number) + " rounds (" + why + ")");
        return false;
    }
    qw::DebugPrintf("Autopilot: line %d loop_until: round %d (%s)\n", step.line, rounds_[index], why.c_str());
    // Back to the first step inside the loop.
    current_ = step.partner + 1;
    return true;
}

bool Replay::Aim(const gui::Rect& target, const std::string& what)
{
    guiManager* gui = qwSingleton<guiManager>::GetInstance();
    if (!gui)
        return false;
    const gui::Point cursor = gui->GetCursorPos();
    if (target.Contains(cursor))
        return true;
    const int dx = std::clamp((target.left + target.right) / 2 - cursor.x, -MAX_MOTION, MAX_MOTION);
    const int dy = std::clamp((target.top + target.bottom) / 2 - cursor.y, -MAX_MOTION, MAX_MOTION);
    if (dx != 0)
        keys_.Mouse().PushMotion(input::MOUSE_X, dx);
    if (dy != 0)
        keys_.Mouse().PushMotion(input::MOUSE_Y, dy);
    state_.why = "the cursor at " + std::to_string(cursor.x) + "," + std::to_string(cursor.y) + " does not reach " +
                 what + " at " + std::to_string(target.left) + "," + std::to_string(target.top) + " - " +
                 std::to_string(target.right) + "," + std::to_string(target.bottom);
    return false;
}

guiWidget* Replay::ShownWidget(Step& step)
{
    guiGlyph* glyph = FindChild(step.window, step.child, state_.why);
    if (!glyph)
        return nullptr;
    auto* widget = dynamic_cast<guiWidget*>(glyph);
    if (!widget) {
        // Waiting would not make it one.
        state_.Fail(step, "\"" + step.child + "\" is not a widget that takes clicks");
        return nullptr;
    }
    if (!IsShownGlyph(widget) || widget->GetHitRect().IsEmpty()) {
        state_.why = "\"" + step.window + "\" \"" + step.child + "\" is not shown";
        return nullptr;
    }
    return widget;
}

bool Replay::Click(Step& step)
{
    if (state_.phase > 0)
        return ClickOn(step, {}, {});
    guiWidget* widget = ShownWidget(step);
    return widget && ClickOn(step, widget->GetHitRect(), "\"" + step.child + "\"");
}

bool Replay::Choose(Step& step)
{
    // Phases: 0 aiming at the arrow, 1 pressed there, 2 aiming at the item, 3 pressed there,
    // 4 waiting for the field to show the item.
    if (state_.phase == 1 || state_.phase == 3) {
        keys_.Mouse().PushButton(0, false);
        ++state_.phase;
        return false;
    }
    guiGlyph* glyph = FindChild(step.window, step.child, state_.why);
    if (!glyph)
        return false;
    auto* drop = dynamic_cast<guiDropDown*>(glyph);
    if (!drop || !drop->GetList()) {
        state_.Fail(step, "\"" + step.child + "\" is not a drop-down");
        return false;
    }
    if (state_.phase == 4) {
        state_.why = "the field shows \"" + drop->GetText() + "\", not \"" + step.text + "\"";
        return drop->GetText() == step.text && !drop->IsOpen();
    }
    if (state_.phase == 0) {
        if (drop->IsOpen()) {
            state_.phase = 2;
            return false;
        }
        guiWidget* arrow = drop->GetDownButton();
        const gui::Rect target = arrow && !arrow->GetHitRect().IsEmpty() ? arrow->GetHitRect() : drop->GetHitRect();
        if (!IsShownGlyph(drop) || target.IsEmpty()) {
            state_.why = "\"" + step.window + "\" \"" + step.child + "\" is not shown";
            return false;
        }
        if (Aim(target, "the arrow of \"" + step.child + "\"")) {
            keys_.Mouse().PushButton(0, true);
            state_.phase = 1;
        }
        return false;
    }
    // Phase 2: the item's row, once the open list has laid it out.
    guiListBox* list = drop->GetList();
    std::int32_t row = 0;
    while (row < list->GetItemCount() && list->GetItemText(row, 0) != step.text)
        ++row;
    if (row == list->GetItemCount()) {
        state_.Fail(step, "\"" + step.child + "\" has no item \"" + step.text + "\"");
        return false;
    }
    const auto* text = dynamic_cast<const guiText*>(list->GetCell(row, 0));
    if (!drop->IsOpen() || !text || !IsShownGlyph(text) || text->GetLaidOutExtent().IsEmpty()) {
        state_.why = "the item \"" + step.text + "\" is not shown";
        return false;
    }
    if (Aim(text->GetLaidOutExtent(), "the item \"" + step.text + "\"")) {
        keys_.Mouse().PushButton(0, true);
        state_.phase = 3;
    }
    return false;
}

bool Replay::ClickOn(Step& step, const gui::Rect& target, const std::string& what)
{
    if (state_.phase == 1) {
        keys_.Mouse().PushButton(step.button, false);
        state_.phase = 2;
        return false;
    }
    if (state_.phase == 2)
        return true;
    if (!Aim(target, what))
        return false;
    if (MenuBusy()) {
        state_.why = "a fade or the menu's door is running";
        return false;
    }
    keys_.Mouse().PushButton(step.button, true);
    state_.phase = 1;
    return false;
}

bool Replay::DragThumb(Step& step)
{
    // Phases: 0 aiming at the thumb, 1 let go (the poll after it ends the step), and while the
    // button is down kMoving + the pixels moved so far.
    constexpr int kPixelsAFrame = 6, kMoving = 1 << 20;
    if (state_.phase == 1)
        return true;
    guiWidget* widget = ShownWidget(step);
    if (!widget)
        return false;
    auto* slider = dynamic_cast<guiSlider*>(widget);
    const guiImage* thumb = slider ? slider->GetThumb() : nullptr;
    if (!thumb) {
        state_.Fail(step, "\"" + step.child + "\" is not a slider with a thumb");
        return false;
    }
    const gui::Rect& frame = slider->GetHitRect();
    const int length = slider->IsHorizontal() ? frame.right - frame.left : frame.bottom - frame.top;
    const int total = static_cast<int>(std::lround(step.x * length));
    if (state_.phase == 0) {
        const gui::Point at = thumb->GetDrawOrigin() + thumb->GetPixelPosition();
        const gui::Point size = thumb->GetPixelSize();
        if (!Aim({at.x, at.y, at.x + size.x, at.y + size.y}, "the thumb of \"" + step.child + "\"") || MenuBusy())
            return false;
        keys_.Mouse().PushButton(0, true);
        state_.phase = kMoving;
        return false;
    }
    const int moved = state_.phase - kMoving;
    if (moved == total) {
        keys_.Mouse().PushButton(0, false);
        state_.phase = 1;
        return false;
    }
    const int motion = std::clamp(total - moved, -kPixelsAFrame, kPixelsAFrame);
    keys_.Mouse().PushMotion(slider->IsHorizontal() ? input::MOUSE_X : input::MOUSE_Y, motion);
    state_.phase += motion;
    return false;
}

bool Replay::ClickRow(Step& step)
{
    if (state_.phase > 0)
        return ClickOn(step, {}, {});
    guiWidget* widget = ShownWidget(step);
    if (!widget)
        return false;
    auto* list = dynamic_cast<guiListBox*>(widget);
    if (!list) {
        state_.Fail(step, "\"" + step.child + "\" is not a list");
        return false;
    }
    std::int32_t row = 0;
    while (row < list->GetItemCount() && list->GetItemText(row, 0) != step.text)
        ++row;
    if (row == list->GetItemCount()) {
        state_.Fail(step, "\"" + step.child + "\" has no row \"" + step.text + "\"");
        return false;
    }
    // The row's height from its first cell's text; across, the last column (an unbound control's
    // cell has no text of its own to aim at).
    const auto* name = dynamic_cast<const guiText*>(list->GetCell(row, 0));
    const gui::Rect& frame = list->GetHitRect();
    if (!name || name->GetLaidOutExtent().IsEmpty()) {
        state_.why = "the row \"" + step.text + "\" is not in view";
        return false;
    }
    int lastLeft = list->GetDrawOrigin().x + list->ToPixels(list->GetPosition()).x;
    const auto& columns = list->GetColumns();
    for (std::size_t c = 0; c + 1 < columns.size(); ++c)
        lastLeft += columns[c].Width;
    const gui::Rect extent = name->GetLaidOutExtent();
    // Only the part of the row inside the list's frame is there to click.
    const gui::Rect target{std::max(lastLeft + 4, frame.left), std::max(extent.top, frame.top),
                           std::min(frame.right - 4, lastLeft + 60), std::min(extent.bottom, frame.bottom)};
    if (target.IsEmpty()) {
        state_.why = "the row \"" + step.text + "\" is not in view";
        return false;
    }
    return ClickOn(step, target, "the row \"" + step.text + "\"");
}

bool Replay::Wheel(Step& step)
{
    // Phases: 0 moving over the child, 1 rolled, then a poll for the GUI to take the roll.
    if (state_.phase == 1) {
        state_.phase = 2;
        return false;
    }
    if (state_.phase == 2)
        return true;
    guiWidget* widget = ShownWidget(step);
    if (!widget)
        return false;
    if (!Aim(widget->GetHitRect(), "\"" + step.child + "\""))
        return false;
    // A notch is 120 of the wheel's motion; rolling towards the player is negative.
    keys_.Mouse().PushMotion(input::MOUSE_WHEEL, -120 * step.number);
    state_.phase = 1;
    return false;
}

bool Replay::WaitCursorMoved(Step& step)
{
    guiManager* gui = qwSingleton<guiManager>::GetInstance();
    if (!gui)
        return false;
    const gui::Point cursor = gui->GetCursorPos();
    if (state_.phase == 0) {
        cursorStart_ = cursor;
        state_.phase = 1;
    }
    const int moved = std::max(std::abs(cursor.x - cursorStart_.x), std::abs(cursor.y - cursorStart_.y));
    state_.why = "the cursor moved " + std::to_string(moved) + " pixels from " + std::to_string(cursorStart_.x) + "," +
                 std::to_string(cursorStart_.y);
    return moved >= step.number;
}

bool Replay::HoldControl(Step& step)
{
    if (state_.phase == 0) {
        const int key = state_.ControlKey(step, step.window, step.child);
        if (key == 0)
            return false;
        const bool moved = std::any_of(step.conditions.begin(), step.conditions.end(),
                                       [](const autopilot::Condition& c) { return c.kind == ConditionKind::Moved; });
        if (moved && !view_->VehiclePosition(holdStart_)) {
            state_.why = "no vehicle in use";
            return false;
        }
        keys_.Hold(key);
        state_.phase = 1;
        return false;
    }
    if (state_.phase == 2)
        return true;
    if (!Condition(step, state_.why))
        return false;
    keys_.Press(keys_.HeldControl(), false);
    state_.phase = 2;
    return false;
}

bool Replay::Condition(const Step& step, std::string& why)
{
    // Each reason goes straight into why: a step that waits every poll allocates nothing.
    why.clear();
    for (const autopilot::Condition& condition : step.conditions) {
        if (!why.empty())
            why += ", ";
        if (Holds(condition, why))
            return true;
    }
    return false;
}

bool Replay::Holds(const autopilot::Condition& c, std::string& why)
{
    switch (c.kind) {
    case ConditionKind::Objective:
        if (view_->IsObjectiveComplete(c.objective))
            return true;
        AppendTo(why, "objective %d is not done", c.objective);
        return false;
    case ConditionKind::Shown:
        return WindowIs(c.window, true, why);
    case ConditionKind::Hidden:
        return WindowIs(c.window, false, why);
    case ConditionKind::Moved: {
        qwVector3 now;
        if (!view_->VehiclePosition(now)) {
            why += "no vehicle in use";
            return false;
        }
        const double dx = now.x - holdStart_.x;
        const double dz = now.z - holdStart_.z;
        const double moved = std::sqrt(dx * dx + dz * dz);
        AppendTo(why, "moved %f m", moved);
        return moved >= c.metres;
    }
    case ConditionKind::Measure: {
        double value = 0.0;
        if (!Measured(c, value, why))
            return false;
        AppendTo(why, "%s is %f", MeasureName(c.measure), value);
        return Compares(value, c.compare, c.value);
    }
    }
    return false;
}

bool Replay::Measured(const autopilot::Condition& c, double& value, std::string& why)
{
    if (c.measure == Measure::Time) {
        value = clock_.StepTime();
        return true;
    }
    MachineState machine;
    if (!view_->ReadMachine(machine)) {
        why += "no vehicle in use";
        return false;
    }
    const auto across = [](const qwVector3& a, double x, double z) {
        return std::hypot(static_cast<double>(a.x) - x, static_cast<double>(a.z) - z);
    };
    switch (c.measure) {
    case Measure::Speed:
        value = std::fabs(machine.speed);
        return true;
    case Measure::X:
        value = machine.position.x;
        return true;
    case Measure::Z:
        value = machine.position.z;
        return true;
    case Measure::Distance:
        value = across(machine.position, c.x, c.z);
        return true;
    case Measure::Roll:
        value = std::fabs(machine.roll);
        return true;
    case Measure::Pitch:
        value = std::fabs(machine.pitch);
        return true;
    case Measure::Fold:
        if (!machine.folds) {
            why += "the vehicle in use does not fold";
            return false;
        }
        value = machine.fold;
        return true;
    case Measure::ToolHeight:
    case Measure::ToolDistance:
        if (!machine.tool) {
            why += "the vehicle in use has no tool";
            return false;
        }
        value = c.measure == Measure::ToolHeight ? machine.toolHeight : across(machine.toolPoint, c.x, c.z);
        return true;
    default:
        if (!view_->ReadStatus(c.measure, value)) {
            AppendTo(why, "the vehicle in use gives no %s", MeasureName(c.measure));
            return false;
        }
        return true;
    }
}

bool Replay::TypeText(Step& step)
{
    // One character a poll, its whole stroke in the one batch of key events, as a fast typist's
    // keyboard delivers it: the state read at the poll no longer holds Shift. A letter beyond
    // ASCII comes as a keyboard layout's typed character.
    const std::u32string characters = input::DecodeUtf8(step.text);
    if (state_.phase >= static_cast<int>(characters.size()))
        return true;
    const char32_t character = characters[static_cast<std::size_t>(state_.phase)];
    if (character > 126) {
        keys_.QueueCharacter(character);
        ++state_.phase;
        return false;
    }
    int key = 0;
    bool shift = false;
    if (!KeyForCharacter(static_cast<char>(character), key, shift)) {
        state_.Fail(step, std::string("no key types '") + static_cast<char>(character) + "'");
        return false;
    }
    if (shift)
        keys_.Queue(KEY_LSHIFT, true);
    keys_.Queue(key, true);
    keys_.Queue(key, false);
    if (shift)
        keys_.Queue(KEY_LSHIFT, false);
    ++state_.phase;
    return false;
}

std::string Replay::TextOf(guiGlyph* glyph)
{
    if (auto* button = dynamic_cast<guiButton*>(glyph)) {
        // A button has no text to read: its state is what a step looks at.
        const qwColor tint = button->GetStateImage(guiButton::kNormal)._ForeColor;
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>(std::lround(tint.r * 255.0f)),
                      static_cast<int>(std::lround(tint.g * 255.0f)), static_cast<int>(std::lround(tint.b * 255.0f)));
        std::string state;
        if (auto* box = dynamic_cast<guiCheckBox*>(button))
            state = box->IsChecked() ? "checked " : "unchecked ";
        return state + (button->GetState() == guiButton::kDisabled ? "disabled " : "enabled ") + colour;
    }
    if (auto* box = dynamic_cast<guiTextBox*>(glyph))
        return box->GetText();
    if (auto* display = dynamic_cast<guiDisplayBox*>(glyph))
        return display->GetDisplay();
    if (auto* image = dynamic_cast<guiImage*>(glyph))
        return image->GetFilename();
    if (auto* list = dynamic_cast<guiListBox*>(glyph)) {
        std::string rows;
        for (std::int32_t row = 0; row < list->GetItemCount(); ++row)
            rows += (row > 0 ? "|" : "") + list->GetItemText(row, 0);
        return rows;
    }
    return {};
}

} // namespace autopilot
