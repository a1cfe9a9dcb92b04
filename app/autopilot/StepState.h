#pragma once
// How far the replay's running step has got and why it is not done yet, and its failure: shared by
// the replay and the parts that run steps for it (MachineSteps.h). The replay owns it.
//
// A waiting step rewrites its reason every poll; the reason is formatted into the one buffer,
// which keeps its size, so a poll that only waits allocates nothing.

#include "app/autopilot/AutopilotSteps.h"
#include "platform/input/InputBackend.h"

#include <bitset>
#include <string>

namespace autopilot {

class GameView;

// The exit code of a refused step file and of a failed step.
inline constexpr int FAILURE_EXIT_CODE = 2;

// Writes the formatted text over out, or after it, in out's own buffer.
void FormatInto(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendTo(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

class StepState
{
public:
    explicit StepState(GameView& view) : view_(view) {}

    // A new step: nothing of it done, no reason kept.
    void Begin();
    // Ends the replay: one line naming the step and why, and the game ends with FAILURE_EXIT_CODE.
    void Fail(const Step& step, const std::string& why);
    bool Failed() const { return failed_; }
    // Why the failed step failed, as its line says; empty until one has.
    const std::string& Failure() const { return failure_; }
    // The key bound to the section's control; 0 (and the step failed) when none is.
    int ControlKey(const Step& step, const std::string& section, const std::string& name);

    int phase = 0; // how far the step has got; 0 at its first poll
    // The keys ControlKey has handed out: the machine controls' keys, which tip_keys watches.
    std::bitset<input::KEY_COUNT> controlKeys;
    std::string why; // the latest reason a waiting step is not done, for its failure line

private:
    GameView& view_;
    bool failed_ = false;
    std::string failure_;
};

} // namespace autopilot
