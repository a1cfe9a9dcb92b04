#pragma once
// The test-only input replay. When BRICKFALL_AUTOPILOT names a step file, the game's input
// backend is wrapped by one that adds the replay's keys, key events, mouse motion and buttons to
// what the devices report, so the input manager, the key handling, the GUI and the vehicles see
// ordinary input. Each poll of the input manager (one per frame, modal frames included) names the
// windows shown for the first time and runs the current step a little further: it waits on the
// GUI, the mission or the vehicle in use, moves the cursor over a widget and clicks it, holds a
// bound key, types, picks a drop-down's item, writes what a window shows (AutopilotWidgets.h), or
// drives the machine in use by its bound keys until what it reports says it is there. A step that
// fails or runs out of time writes one line and ends the game through its shut-down with exit
// code 2.
//
// Under "fast" the replay keeps the game's clock itself: every frame lasts the same game time
// however long it took, and only some frames are drawn, so a test plays as fast as the machine
// runs it. The game then plays the same way in every run of a step file, however loaded the
// machine: the frames, the physics' steps and the polls line up on the game's clock, the steps'
// timeouts count that clock too, and the physics' time not yet stepped and the random generators
// start from fixed states (the frames before, on the real clock, and the generator's seed from the
// start-up's tick count leave them different in every run).

#include "app/autopilot/AutopilotSteps.h"
#include "app/autopilot/GameView.h"
#include "app/autopilot/HeapCount.h"
#include "app/autopilot/MachineSteps.h"
#include "app/autopilot/ReplayClock.h"
#include "app/autopilot/ReplayKeys.h"
#include "app/autopilot/StepState.h"
#include "gui/core/guiCoord.h"
#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"
#include "render/math/qwVector3.h"

#include <bitset>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class guiGlyph;
class guiWidget;
class qwApp;
class qwInputManager;

namespace autopilot {

// The name of the environment variable that names the step file.
inline constexpr const char* ENVIRONMENT_VARIABLE = "BRICKFALL_AUTOPILOT";

// The replay of one step file. It holds its parts by topic: the input it adds (ReplayKeys.h), its
// clock (ReplayClock.h), the running step's state (StepState.h), the machine steps
// (MachineSteps.h) and the heap count (HeapCount.h); the GUI's steps and the conditions are its
// own.
class Replay
{
public:
    using Clock = std::chrono::steady_clock;

    Replay(std::vector<Step> steps, std::unique_ptr<GameView> view);
    ~Replay();

    // The replay of the file BRICKFALL_AUTOPILOT names; null without the variable. A file that
    // cannot be read or parsed gives null and the message to show.
    static std::unique_ptr<Replay> FromEnvironment(qwApp& app, std::string& message);

    // Wraps the input manager's devices (before its Initialize): inner is what the game would use
    // without the replay.
    void Install(qwInputManager& manager, std::unique_ptr<input::Backend> inner);
    // The backend that adds the replay's input to inner's; it runs the steps at each poll.
    std::unique_ptr<input::Backend> MakeBackend(std::unique_ptr<input::Backend> inner);

    // One poll: the current step goes on. Called by the backend at the start of every poll.
    void Poll();

    bool Finished() const { return current_ >= steps_.size(); }
    // Whether this frame is drawn: always, unless a "fast" step thins the drawing out.
    bool DrawsThisFrame() const { return clock_.DrawsThisFrame(); }
    bool Failed() const { return state_.Failed(); }
    // Why the failed step failed, as its line says; empty until one has.
    const std::string& FailureReason() const { return state_.Failure(); }
    std::size_t CurrentStep() const { return current_; }

    // What the replay adds to the devices' reports.
    const input::KeyboardState& HeldKeys() const { return keys_.Held(); }
    ReplayKeys& Keys() { return keys_; }
    // After a failure every poll carries the action that stops the input loop, so a modal run
    // that waits on something the replay will never click ends too.
    bool StopRequested() const { return state_.Failed(); }

    // The text a step compares or logs: a text box's text, a display box's markup, an image's
    // file, a list's rows joined by '|'; for a button its state ("enabled" or "disabled", a check
    // box "checked " or "unchecked " before it) and its Normal picture's tint ("#rrggbb").
    static std::string TextOf(guiGlyph* glyph);

private:
    // The poll's own work: the clock, the notes and the current step.
    void RunStep();
    // True when the step is done; false to go on at the next poll. Fail ends the replay.
    // Dispatches to the handler of the step's kind.
    bool Run(Step& step);
    bool TapKey(const Step& step);
    bool CountHeap(const Step& step);
    // Inside a loop: on past its loop_until when the condition holds.
    bool BreakIf(const Step& step);
    // The step's child as a widget the player can reach: shown, with a place to aim at. Null
    // otherwise, with why saying what is missing (a child that is no widget fails the step).
    guiWidget* ShownWidget(Step& step);
    bool Click(Step& step);
    // Picks the drop-down's item as a player does: a click on its arrow, then on the item's row.
    bool Choose(Step& step);
    bool ClickRow(Step& step);
    bool Wheel(Step& step);
    // A press on a slider's thumb, the mouse moved across a few pixels a frame, the release.
    bool DragThumb(Step& step);
    // A press and release once the cursor stands on the target (phases 0 aim, 1 pressed, 2 done).
    bool ClickOn(Step& step, const gui::Rect& target, const std::string& what);
    // Moves the cursor toward the rectangle's middle; true once the cursor is inside it.
    bool Aim(const gui::Rect& target, const std::string& what);
    bool WaitCursorMoved(Step& step);
    bool HoldControl(Step& step);
    bool TypeText(Step& step);
    // Whether any of the step's conditions holds; why not, otherwise (written over why).
    bool Condition(const Step& step, std::string& why);
    // Whether the condition holds; why not, otherwise (added to why).
    bool Holds(const autopilot::Condition& condition, std::string& why);
    bool Measured(const autopilot::Condition& condition, double& value, std::string& why);
    bool Screenshot(Step& step);
    bool StartFast(const Step& step);
    bool PressControl(Step& step, bool down);
    bool LoopUntil(Step& step);
    // tip_keys: from here on, the tips are noted and the controls' keys checked against them.
    bool StartTipKeys();
    // A new tip in the game window is noted and logged.
    void NoteTip();
    // Fails the step when a control's key is down that no tip noted so far names.
    void CheckTipKeys(const Step& step);
    void NoteShownWindows();
    void NoteObjectives();
    // Real seconds since the current step began, for the log.
    double Elapsed() const;

    std::vector<Step> steps_;
    std::unique_ptr<GameView> view_;
    StepState state_;
    ReplayKeys keys_;
    ReplayClock clock_;
    MachineSteps machine_;
    HeapCount heap_;
    std::size_t current_ = 0;
    Clock::time_point started_;
    bool polled_ = false;
    qwVector3 holdStart_;
    gui::Point cursorStart_;
    std::set<std::string> seen_; // windows shown so far
    // The objectives of the running job noted done so far (the first kNotedObjectives).
    static constexpr int kNotedObjectives = 16;
    std::bitset<kNotedObjectives> objectivesDone_;
    std::vector<int> rounds_; // rounds done, by loop_until step
    // tip_keys: whether it runs, the tips noted since (each on a line of its own), the last one,
    // and the keys found named in them.
    bool tipKeys_ = false;
    std::string tipsSeen_;
    std::string lastTip_;
    std::bitset<input::KEY_COUNT> keysNamed_;
};

} // namespace autopilot
