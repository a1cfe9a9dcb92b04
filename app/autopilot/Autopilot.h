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
#include "app/autopilot/HeapCount.h"
#include "gui/core/guiCoord.h"
#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"
#include "render/math/qwVector3.h"

#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class guiGlyph;
class qwApp;
class qwInputManager;

namespace autopilot {

// The name of the environment variable that names the step file.
inline constexpr const char* ENVIRONMENT_VARIABLE = "BRICKFALL_AUTOPILOT";
// The exit code of a refused step file and of a failed step.
inline constexpr int FAILURE_EXIT_CODE = 2;

// The machine in use as the machine steps read it, in the world's frame.
struct MachineState
{
    // Its kind ("DumpTruck"), for the lines the replay writes: a view of the kind's own name, so
    // reading the machine every poll copies no text.
    std::string_view name;
    qwVector3 position;      // the chassis
    qwVector3 forward;       // the way it drives
    float speed = 0.0f;      // m/s along forward, negative backwards
    bool tracked = false;    // it turns on its tracks, on the spot if need be
    bool folds = false;      // it steers by folding at a hinge, which holds where the keys leave it
    float fold = 0.0f;       // degrees folded; positive turns it to the left as it drives forwards
    bool cab = false;        // it has a turning cab
    qwVector3 cabPivot;      // where the cab turns
    qwVector3 cabForward;    // the way the cab faces
    bool tool = false;       // it has a tool whose point it knows
    qwVector3 toolPoint;     // a crane's hook or ball; the middle of a scoop's or blade's edge
    float toolHeight = 0.0f; // the tool's lowest point above the ground under it
};

// What the steps read of the game and what they do to it. The game's own answers come from the
// GUI, the mission and level managers and the application; tests may bind others.
class GameView
{
public:
    virtual ~GameView() = default;
    // The key number bound to a section's control, or 0.
    virtual int FindControlKey(const std::string& section, const std::string& name) = 0;
    // Where the vehicle in use stands; false without one.
    virtual bool VehiclePosition(qwVector3& position) = 0;
    virtual bool IsObjectiveComplete(int index) = 0;
    virtual bool SaveScreenshot(const std::string& name) = 0;
    // Ends the game with the exit code, through its shut-down.
    virtual void Quit(int exitCode) = 0;
    // The machine in use; false without one.
    virtual bool ReadMachine(MachineState& state) { return false; }
    // One of the machine's statuses (bed .. extender), its cab rotation or its load; false without
    // a machine in use, or when the machine has nothing to measure (tool_tilt without a scoop).
    virtual bool ReadStatus(Measure measure, double& value) { return false; }
    // The game's clock from now on (nanoseconds from any origin); an empty function gives it the
    // real clock back.
    virtual void SetGameClock(std::function<std::int64_t()> clock) {}
    // Asked before each frame is drawn: false leaves the frame undrawn. Empty: every frame is.
    virtual void SetDrawGate(std::function<bool()> gate) {}
    // From now on the game plays the same way in every run: what earlier frames leave behind for
    // the simulation (the physics' time not yet stepped, the random generators' states) is put in
    // one fixed state.
    virtual void StartSameGame() {}
    // Where the camera draws the point, that high above the ground at (x, z), in window pixels
    // from the top left; false when it is not in front of the camera.
    virtual bool ScreenPoint(double x, double z, double above, double& screenX, double& screenY) { return false; }
};

// The game's own view: the application object's bindings, screenshots and shut-down.
std::unique_ptr<GameView> MakeGameView(qwApp& app);

// Whether a pair of turning keys (steering, a fold or the cab's) turns the machine the way their
// names say, as the player sees it on screen: once one way has been asked for a few polls, a turn
// that keeps going the other way, and has grown that way, is a key that turns the machine against
// its name. The replay presses "Steer Left" to turn left and never learns a machine the other way
// round: such a machine fails the step.
struct TurnSense
{
    // slow: the machine answers the keys only after a while (a steering that swings over, wheels
    // that slip), so a turn the wrong way counts only once it has grown that way and held through a
    // second judgement; otherwise one judgement that finds it turning the wrong way is enough.
    explicit TurnSense(bool slow = true) : slow(slow) {}

    bool slow;
    int asked = 0;          // the way asked for: 1 left, -1 right, 0 none
    int key = 0;            // the key pressed for it: 1 the left key, -1 the right key
    double startRate = 0.0; // the turn rate (degrees a poll) when it was asked for
    double lateRate = 0.0;  // the sum of the rates over the second half of the polls since
    int polls = 0;
    int wrongJudgements = 0; // judgements running that found the machine turning the wrong way
    int against = 0;         // the key found turning the machine against its name (1 left, -1 right)

    // The machine turned by rate degrees in the last poll, to the left when positive.
    void Observe(double rate);
    // The way this poll asks for and the key pressed for it, the machine turning at rate.
    void Ask(int way, int pressed, double rate);
    // A new step: nothing asked yet.
    void Forget() { asked = 0; }
};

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
    bool DrawsThisFrame() const { return drawThisFrame_; }
    bool Failed() const { return failed_; }
    // Why the failed step failed, as its line says; empty until one has.
    const std::string& FailureReason() const { return failure_; }
    std::size_t CurrentStep() const { return current_; }

    // What the replay adds to the devices' reports.
    const input::KeyboardState& HeldKeys() const { return held_; }
    std::deque<input::KeyEvent>& KeyEvents() { return keyEvents_; }
    input::MouseRecords& MouseRecords() { return mouse_; }
    // After a failure every poll carries the action that stops the input loop, so a modal run
    // that waits on something the replay will never click ends too.
    bool StopRequested() const { return failed_; }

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
    bool Click(Step& step);
    // Picks the drop-down's item as a player does: a click on its arrow, then on the item's row.
    bool Choose(Step& step);
    // Moves the cursor toward the rectangle's middle; true once the cursor is inside it.
    bool Aim(const gui::Rect& target, const std::string& what);
    bool WaitCursorMoved(Step& step);
    bool HoldControl(Step& step);
    bool TypeText(Step& step);
    // Whether any of the step's conditions holds; why not, otherwise.
    bool Condition(const Step& step, std::string& why);
    bool Holds(const autopilot::Condition& condition, std::string& why);
    bool Measured(const autopilot::Condition& condition, double& value, std::string& why);
    bool Screenshot(Step& step);
    bool StartFast(const Step& step);
    bool PressControl(Step& step, bool down);
    bool LoopUntil(Step& step);
    // The machine steps (AutopilotMachine.cpp).
    struct DrivePoll;
    // Steers and throttles towards the point or along the line; once there, brakes to a stop.
    bool DriveTo(Step& step, bool reverse);
    // Judges how the steering turned the machine since the last poll; notes the turn.
    void ObserveSteering(DrivePoll& poll);
    // Fails the step when the sense found a key turning the machine against its name: the line
    // names the machine, what turned and the key.
    bool TurnsAgainstItsKey(const Step& step, const TurnSense& sense, const MachineState& m, const char* what,
                            const char* leftKey, const char* rightKey);
    // There: brakes to a stop, then lets every key up; true once stopped.
    bool StopDriving(const DrivePoll& poll);
    // The steering keys for a point angle degrees off the machine's way.
    void Steer(const DrivePoll& poll, double angle);
    // The throttle and brake for the wanted speed (m/s); speed is along the way driven.
    void Throttle(const DrivePoll& poll, double speed, double angle, double wanted);
    // The steering key (1 left, -1 right, 0 none) that folds a folding machine the way it should go:
    // perDegree degrees of fold for each degree the way lies off, let be within deadband degrees.
    // first: the step's first poll.
    int FoldKey(const MachineState& m, double angle, int turn, bool reverse, bool first, double perDegree,
                double deadband);
    bool AimCab(Step& step);
    bool Reach(Step& step);
    bool LogState();
    // The key bound to the section's control; 0 (and the step failed) when none is.
    int ControlKey(const Step& step, const std::string& section, const std::string& name);
    // Puts the key down or up, once: nothing when it already is.
    void SetKey(int key, bool down);
    // Lets up every key a machine step holds.
    void ReleaseMachineKeys();
    void Press(int key, bool down);
    void Fail(const Step& step, const std::string& why);
    // log_point's "ahead" point pinned where the machine looks, and "pinned" point: the step's x
    // and z. False (the step failed) without a machine to look ahead of or a point pinned.
    bool LogPointAhead(Step& step);
    void NoteShownWindows();
    void NoteObjectives();
    // Real seconds since the current step began, for the log.
    double Elapsed() const;
    void AdvanceClock();

    std::vector<Step> steps_;
    std::unique_ptr<GameView> view_;
    std::size_t current_ = 0;
    int phase_ = 0; // how far the current step is
    Clock::time_point started_;
    bool failed_ = false;
    std::string failure_;
    bool aheadPinned_ = false; // log_point's "ahead" point, once pinned
    double aheadX_ = 0.0, aheadZ_ = 0.0;
    bool polled_ = false;
    int heldKey_ = 0;
    qwVector3 holdStart_;
    gui::Point cursorStart_;
    std::string lastWhy_;        // the latest reason a waiting step is not done, for the failure line
    std::set<std::string> seen_; // windows shown so far
    // The objectives of the running job noted done so far (the first kNotedObjectives).
    static constexpr int kNotedObjectives = 16;
    std::bitset<kNotedObjectives> objectivesDone_;
    std::vector<int> machineKeys_;  // the keys the machine step now running holds down
    bool releasedThisPoll_ = false; // a machine step let a key up in this poll
    std::vector<int> rounds_;       // rounds done, by loop_until step
    double stepGameTime_ = 0.0;     // game seconds since the current step began; its timeout counts them
    double lastTurn_ = 0.0;         // the heading, cab angle or reach a machine step read last poll
    int settled_ = 0;               // polls a machine step has found its target held
    TurnSense steering_[2];         // driving forwards, backwards
    TurnSense cab_;
    TurnSense fold_{false}; // whether the steering keys fold a folding machine the way they say
    double lastFold_ = 0.0;
    int cabWay_ = 0; // the way aim_cab turns the cab: 1 left, -1 right

    // The game clock of "fast": nanoseconds, a fixed step a poll.
    std::int64_t frameNanos_ = 0;
    std::int64_t gameNanos_ = 0;
    int drawEvery_ = 1;
    std::uint64_t frames_ = 0;
    bool drawThisFrame_ = true;
    bool startSameGame_ = false; // the next poll asks the game to start the same in every run
    Clock::time_point lastPoll_;

    input::KeyboardState held_{};
    std::deque<input::KeyEvent> keyEvents_;
    input::MouseRecords mouse_;
    HeapCount heap_;
};

} // namespace autopilot
