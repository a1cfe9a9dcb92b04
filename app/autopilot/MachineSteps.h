#pragma once
// The replay's machine steps: the machine in use driven to a point or along a line, its cab
// turned onto a point and a crane's boom run out or in, each poll reading where the machine stands
// (GameView::ReadMachine) and pressing or letting up the player's bound keys as a player watching
// it would; and the machine's state and a point ahead of it written to the log. The replay owns
// the part and hands it each machine step; what the steps leave between polls (the last turn
// read, the turning keys' sense) lives here.
//
// A poll of a machine step allocates nothing: the reason it is not there yet is formatted into
// the step's one buffer (StepState.h).

#include "app/autopilot/GameView.h"

namespace autopilot {

class ReplayKeys;
class StepState;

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

class MachineSteps
{
public:
    MachineSteps(GameView& view, ReplayKeys& keys, StepState& state) : view_(view), keys_(keys), state_(state) {}

    // Steers and throttles towards the point or along the line; once there, brakes to a stop.
    bool DriveTo(Step& step, bool reverse);
    bool AimCab(Step& step);
    bool Reach(Step& step);
    bool LogState();
    // Each poll: notes how far the machine in use leans and pitches, for the next log_state.
    void Watch();
    // log_point's "ahead" point pinned where the machine looks, its "pinned" point, and its
    // "machine" point on the machine as it stands: the step's x and z. False (the step failed)
    // without a machine to look at or a point pinned.
    bool LogPointAhead(Step& step);
    // A new step: no target held yet, no way asked of the turning keys.
    void Forget();

private:
    struct DrivePoll;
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

    GameView& view_;
    ReplayKeys& keys_;
    StepState& state_;
    double lastTurn_ = 0.0; // the heading, cab angle or reach read last poll
    int settled_ = 0;       // polls the step has found its target held
    TurnSense steering_[2]; // driving forwards, backwards
    TurnSense cab_;
    TurnSense fold_{false}; // whether the steering keys fold a folding machine the way they say
    double lastFold_ = 0.0;
    int cabWay_ = 0;           // the way aim_cab turns the cab: 1 left, -1 right
    bool aheadPinned_ = false; // log_point's "ahead" point, once pinned
    double aheadX_ = 0.0, aheadZ_ = 0.0;
    double mostRoll_ = 0.0, mostPitch_ = 0.0; // degrees either way, since the last log_state or no machine was in use
};

} // namespace autopilot
