#pragma once
// The test-only input replay. When BRICKFALL_AUTOPILOT names a step file, the game's input
// backend is wrapped by one that adds the replay's keys, key events, mouse motion and buttons to
// what the devices report, so the input manager, the key handling, the GUI and the vehicles see
// ordinary input. Each poll of the input manager (one per frame, modal frames included) names the
// windows shown for the first time and runs the current step a little further: it waits on the
// GUI, the mission or the vehicle in use, moves the cursor over a widget and clicks it, holds a
// bound key, types. A step that fails or runs out of time writes one line and ends the game
// through its shut-down with exit code 2.

#include "app/AutopilotSteps.h"
#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"
#include "render/math/qwVector3.h"

#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

class guiGlyph;
class qwApp;
class qwInputManager;

namespace autopilot {

// The name of the environment variable that names the step file.
inline constexpr const char* ENVIRONMENT_VARIABLE = "BRICKFALL_AUTOPILOT";
// The exit code of a refused step file and of a failed step.
inline constexpr int FAILURE_EXIT_CODE = 2;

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
};

// The game's own view: the application object's bindings, screenshots and shut-down.
std::unique_ptr<GameView> MakeGameView(qwApp& app);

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
    bool Failed() const { return failed_; }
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
    // True when the step is done; false to go on at the next poll. Fail ends the replay.
    bool Run(Step& step);
    bool Click(Step& step);
    bool HoldControl(Step& step);
    bool TypeText(Step& step);
    bool Condition(const Step& step, std::string& why);
    void Press(int key, bool down);
    void Fail(const Step& step, const std::string& why);
    void NoteShownWindows();
    double Elapsed() const;

    std::vector<Step> steps_;
    std::unique_ptr<GameView> view_;
    std::size_t current_ = 0;
    int phase_ = 0; // how far the current step is
    Clock::time_point started_;
    bool failed_ = false;
    bool polled_ = false;
    int heldKey_ = 0;
    qwVector3 holdStart_;
    std::string lastWhy_;        // the latest reason a waiting step is not done, for the failure line
    std::set<std::string> seen_; // windows shown so far

    input::KeyboardState held_{};
    std::deque<input::KeyEvent> keyEvents_;
    input::MouseRecords mouse_;
};

} // namespace autopilot
