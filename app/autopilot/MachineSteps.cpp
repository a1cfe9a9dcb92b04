// The replay's machine steps: the machine in use driven, its cab turned and its boom run out by
// the player's bound keys, each poll reading where the machine stands and pressing or letting up
// keys as a player watching it would.

#include "app/autopilot/MachineSteps.h"

#include "app/autopilot/ReplayKeys.h"
#include "app/autopilot/StepState.h"
#include "render/math/WorldFrame.h"
#include "services/base/qwDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace autopilot {

namespace {

constexpr double kDegrees = 57.29577951308232;
// Steering lets the machine wander this far off its line before it corrects.
constexpr double kSteerDeadband = 3.0;
// A tracked machine turns on the spot while the point lies further than this off its nose.
constexpr double kTurnOnTheSpot = 35.0;
// Driving speeds (m/s): the most, the least near the point, and the most while turning hard.
constexpr double kTopSpeed = 7.0;
constexpr double kLeastSpeed = 1.5;
constexpr double kTurningSpeed = 3.0;
// A machine this slow has stopped; a cab or boom that moves less than this a poll has settled.
constexpr double kStopped = 0.3;
constexpr double kStillDegrees = 0.05;
constexpr double kStillMetres = 0.02;
// The cab is let turn at most this share of the way left in a poll, at least and at most these
// degrees a poll.
constexpr double kCabGain = 0.08;
constexpr double kCabLeastTurn = 0.05;
constexpr double kCabMostTurn = 3.0;
// Polls a target must hold before the step ends.
constexpr int kSettlePolls = 4;
// A way asked for is judged over this many polls: a turn rate over their second half of this many
// degrees a poll the other way finds the keys turning the machine the wrong way (see TurnSense).
constexpr int kSensePolls = 20;
constexpr double kSenseRate = 0.15;
// A folding machine is folded this many degrees for each degree the point lies off its way, at
// most this far, and let be within this many degrees of that.
constexpr double kFoldPerDegree = 0.5;
constexpr double kMostFold = 30.0;
constexpr double kFoldDeadband = 2.0;
// Held on a line, the machine steers a point this far ahead of its middle (towards its tool) for
// the point kLookAhead further on along the line, and turns (or folds) by finer steps: the line is
// there to be met within centimetres, not metres.
constexpr double kLineReference = 4.0;
constexpr double kLookAhead = 8.0;
constexpr double kLineSteerDeadband = 0.5;
constexpr double kLineFoldPerDegree = 0.7;
constexpr double kLineFoldDeadband = 0.5;
// Faster than this, a folding machine swings past the line before its fold has come round.
constexpr double kLineTopSpeed = 2.0;

// The signed angle (degrees) from the direction (fx, fz) to (dx, dz) across the ground: positive
// when the second lies to the left.
double TurnTo(double fx, double fz, double dx, double dz)
{
    return std::atan2(fx * dz - fz * dx, fx * dx + fz * dz) * kDegrees;
}

// An angle (degrees) brought into -180 .. 180.
double Wrapped(double degrees)
{
    return std::remainder(degrees, 360.0);
}

// The way a direction across the ground points, in degrees growing as it turns to the left.
double Bearing(const qwVector3& direction)
{
    return math::Heading(direction) * kDegrees;
}

} // namespace

void TurnSense::Observe(double rate)
{
    if (asked == 0)
        return;
    ++polls;
    if (polls > kSensePolls / 2)
        lateRate += rate;
    if (polls < kSensePolls)
        return;
    const double late = lateRate / (kSensePolls - kSensePolls / 2);
    const bool wrongWay = late * asked < -kSenseRate;
    const bool grown = (late - startRate) * asked < -kSenseRate;
    wrongJudgements = wrongWay && (!slow || wrongJudgements > 0 || grown) ? wrongJudgements + 1 : 0;
    if (wrongJudgements >= (slow ? 2 : 1))
        against = key;
    startRate = rate;
    lateRate = 0.0;
    polls = 0;
}

void TurnSense::Ask(int way, int pressed, double rate)
{
    if (way == asked)
        return;
    asked = way;
    key = pressed;
    wrongJudgements = 0;
    startRate = rate;
    lateRate = 0.0;
    polls = 0;
}

// What a drive step knows in one poll: the keys it presses and the machine as it stands.
struct MachineSteps::DrivePoll
{
    int go = 0;
    int brake = 0;
    int left = 0;
    int right = 0;
    MachineState machine;
    bool reverse = false;
    bool line = false;   // held on a line (drive_along, reverse_along)
    bool first = false;  // the step's first poll
    double turned = 0.0; // degrees the machine turned since the last poll, to the left when positive
};

namespace {

// Where a drive step steers for, and how far the machine has to go: the point itself, or a point
// on the line and what is left of the line.
struct DriveTarget
{
    double dx = 0.0, dz = 0.0;
    double distance = 0.0;
};

DriveTarget FindTarget(const Step& step, const MachineState& m, bool line, double way)
{
    DriveTarget target;
    target.dx = step.x - m.position.x;
    target.dz = step.z - m.position.z;
    target.distance = std::hypot(target.dx, target.dz);
    if (!line)
        return target;
    const double length = std::hypot(step.x - step.x0, step.z - step.z0);
    const double ax = (step.x - step.x0) / length, az = (step.z - step.z0) / length;
    const double along = (m.position.x - step.x0) * ax + (m.position.z - step.z0) * az;
    target.distance = length - along;
    // Steered from a point ahead of the machine, where its tool works, so that point comes onto the
    // line and not only the machine's middle.
    const double px = m.position.x + way * m.forward.x * kLineReference;
    const double pz = m.position.z + way * m.forward.z * kLineReference;
    const double ahead = (px - step.x0) * ax + (pz - step.z0) * az;
    target.dx = step.x0 + ax * (ahead + kLookAhead) - px;
    target.dz = step.z0 + az * (ahead + kLookAhead) - pz;
    return target;
}

// The speed (m/s) to drive at with distance metres to go to within metres of the point, the point
// lying angle degrees off the machine's way.
double WantedSpeed(double distance, double metres, double angle, bool line)
{
    double wanted = std::clamp(0.6 * (distance - metres) + kLeastSpeed, kLeastSpeed, kTopSpeed);
    if (std::fabs(angle) > 45.0)
        wanted = std::min(wanted, kTurningSpeed);
    if (line)
        wanted = std::min(wanted, kLineTopSpeed);
    return wanted;
}

} // namespace

bool MachineSteps::DriveTo(Step& step, bool reverse)
{
    DrivePoll poll;
    poll.go = state_.ControlKey(step, "Common", reverse ? "Throttle Down" : "Throttle Up");
    poll.brake = state_.ControlKey(step, "Common", "Brake");
    poll.left = state_.ControlKey(step, "Common", "Steer Left");
    poll.right = state_.ControlKey(step, "Common", "Steer Right");
    if (!poll.go || !poll.brake || !poll.left || !poll.right)
        return false;
    MachineState& m = poll.machine;
    if (!view_.ReadMachine(m)) {
        keys_.ReleaseMachineKeys();
        state_.why = "no vehicle in use";
        return false;
    }
    poll.reverse = reverse;
    poll.line = step.kind == StepKind::DriveAlong || step.kind == StepKind::ReverseAlong;
    poll.first = state_.phase == 0;
    const double way = reverse ? -1.0 : 1.0;
    const DriveTarget target = FindTarget(step, m, poll.line, way);
    const double speed = way * m.speed;
    FormatInto(state_.why, "at x %.2f z %.2f, metres to go %.2f, speed %.2f", m.position.x, m.position.z,
               target.distance, m.speed);
    ObserveSteering(poll);
    if (TurnsAgainstItsKey(step, steering_[reverse ? 1 : 0], m, "turns", "Steer Left", "Steer Right") ||
        TurnsAgainstItsKey(step, fold_, m, "folds", "Steer Left", "Steer Right")) {
        keys_.ReleaseMachineKeys();
        return false;
    }

    if (state_.phase < 2 && target.distance <= step.metres)
        state_.phase = 2;
    if (state_.phase == 2)
        return StopDriving(poll);
    state_.phase = 1;

    const double angle = TurnTo(way * m.forward.x, way * m.forward.z, target.dx, target.dz);
    AppendTo(state_.why, ", degrees off %.2f", angle);
    Steer(poll, angle);
    Throttle(poll, speed, angle, WantedSpeed(target.distance, step.metres, angle, poll.line));
    return false;
}

bool MachineSteps::TurnsAgainstItsKey(const Step& step, const TurnSense& sense, const MachineState& m, const char* what,
                                      const char* leftKey, const char* rightKey)
{
    if (sense.against == 0)
        return false;
    // The key turned it the other way from the way it was pressed for.
    state_.Fail(
        step, "the " + (m.name.empty() ? std::string("machine") : std::string(m.name)) + " " + what + " " +
                  (sense.asked > 0 ? "right" : "left") + " under \"" + (sense.against > 0 ? leftKey : rightKey) + "\"" +
                  (step.kind == StepKind::ReverseTo || step.kind == StepKind::ReverseAlong ? " backing up" : "") +
                  ", against the key's name");
    return true;
}

void MachineSteps::ObserveSteering(DrivePoll& poll)
{
    const MachineState& m = poll.machine;
    const double heading = Bearing(m.forward);
    poll.turned = poll.first ? 0.0 : Wrapped(heading - lastTurn_);
    lastTurn_ = heading;
    // A folding machine's turn answers its fold, not its keys.
    if (!m.folds && (m.tracked || std::fabs(m.speed) > 0.5))
        steering_[poll.reverse ? 1 : 0].Observe(poll.turned);
}

bool MachineSteps::StopDriving(const DrivePoll& poll)
{
    keys_.SetKey(poll.go, false);
    keys_.SetKey(poll.left, false);
    keys_.SetKey(poll.right, false);
    keys_.SetKey(poll.brake, true);
    if (std::fabs(poll.machine.speed) > kStopped)
        return false;
    keys_.ReleaseMachineKeys();
    return true;
}

void MachineSteps::Steer(const DrivePoll& poll, double angle)
{
    const MachineState& m = poll.machine;
    TurnSense& steering = steering_[poll.reverse ? 1 : 0];
    // A point nearly behind keeps the way the machine already turns, rather than asking left and
    // right by turns.
    const double deadband = poll.line ? kLineSteerDeadband : kSteerDeadband;
    int turn = angle > deadband ? 1 : angle < -deadband ? -1 : 0;
    if (std::fabs(angle) > 150.0 && steering.asked != 0)
        turn = steering.asked;
    // Wheels steered one way turn a machine backing up the other way; tracks turn it alike.
    int press = turn * (poll.reverse && !m.tracked ? -1 : 1);
    steering.Ask(turn, press, poll.turned);
    if (m.folds)
        press = poll.line ? FoldKey(m, angle, turn, poll.reverse, poll.first, kLineFoldPerDegree, kLineFoldDeadband)
                          : FoldKey(m, angle, turn, poll.reverse, poll.first, kFoldPerDegree, kFoldDeadband);
    keys_.SetKey(poll.left, press > 0);
    keys_.SetKey(poll.right, press < 0);
}

void MachineSteps::Throttle(const DrivePoll& poll, double speed, double angle, double wanted)
{
    // A tracked machine turns on the spot towards a point well off its nose.
    if (poll.machine.tracked && std::fabs(angle) > kTurnOnTheSpot) {
        keys_.SetKey(poll.go, false);
        keys_.SetKey(poll.brake, speed > kLeastSpeed);
        return;
    }
    if (speed < wanted) {
        keys_.SetKey(poll.brake, false);
        keys_.SetKey(poll.go, true);
    } else {
        keys_.SetKey(poll.go, false);
        keys_.SetKey(poll.brake, speed > wanted + 1.5);
    }
}

int MachineSteps::FoldKey(const MachineState& m, double angle, int turn, bool reverse, bool first, double perDegree,
                          double deadband)
{
    // The fold stays where the keys leave it and the machine turns as long as it is folded, so the
    // keys fold it towards a fold that grows with how far the point lies off the machine's way
    // (folded the other way to turn a machine backing up), and let it be once it is there.
    const double folded = first ? 0.0 : m.fold - lastFold_;
    lastFold_ = m.fold;
    fold_.Observe(folded);
    const double aim = std::fabs(angle) > 150.0 && turn != 0 ? turn * 180.0 : angle;
    const double wanted = std::clamp(aim * perDegree, -kMostFold, kMostFold) * (reverse ? -1.0 : 1.0);
    const double off = wanted - m.fold;
    const int way = off > deadband ? 1 : off < -deadband ? -1 : 0;
    fold_.Ask(way, way, folded);
    AppendTo(state_.why, ", folded %.2f", m.fold);
    return way;
}

bool MachineSteps::AimCab(Step& step)
{
    const int left = state_.ControlKey(step, step.window, "Cab Left");
    const int right = state_.ControlKey(step, step.window, "Cab Right");
    if (!left || !right)
        return false;
    MachineState m;
    if (!view_.ReadMachine(m) || !m.cab) {
        keys_.ReleaseMachineKeys();
        state_.why = "no vehicle with a cab in use";
        return false;
    }
    const double angle = TurnTo(m.cabForward.x, m.cabForward.z, step.x - m.cabPivot.x, step.z - m.cabPivot.z);
    const double bearing = Bearing(m.cabForward);
    if (state_.phase == 0)
        cabWay_ = 0;
    const double turned = state_.phase == 0 ? 0.0 : Wrapped(bearing - lastTurn_);
    cab_.Observe(turned);
    if (TurnsAgainstItsKey(step, cab_, m, "cab turns", "Cab Left", "Cab Right")) {
        keys_.ReleaseMachineKeys();
        return false;
    }
    lastTurn_ = bearing;
    state_.phase = 1;
    FormatInto(state_.why, "the cab is degrees off %.2f, turned %.2f", angle, turned);
    if (std::fabs(angle) <= step.metres) {
        cab_.Ask(0, 0, turned);
        keys_.SetKey(left, false);
        keys_.SetKey(right, false);
        settled_ = std::fabs(turned) < kStillDegrees ? settled_ + 1 : 0;
        if (settled_ < kSettlePolls)
            return false;
        keys_.ReleaseMachineKeys();
        return true;
    }
    settled_ = 0;
    // The cab turns towards the mark no faster than the way left allows, so it comes to rest on
    // the mark instead of swinging past it: a key is held only while the cab is slower than that.
    // A mark nearly behind keeps the way the cab already turns, rather than left and right by turns.
    int way = angle > 0.0 ? 1 : -1;
    if (std::fabs(angle) > 150.0 && cabWay_ != 0)
        way = cabWay_;
    cabWay_ = way;
    const double wantedTurn = std::clamp(std::fabs(angle) * kCabGain, kCabLeastTurn, kCabMostTurn);
    const bool push = turned * way < wantedTurn || std::fabs(angle) > 150.0;
    // The sense is judged over the polls a key is held, not while the cab coasts.
    cab_.Ask(push ? way : 0, way, turned);
    keys_.SetKey(left, push && way > 0);
    keys_.SetKey(right, push && way < 0);
    return false;
}

bool MachineSteps::Reach(Step& step)
{
    const int extend = state_.ControlKey(step, step.window, "Extend Arm");
    const int retract = state_.ControlKey(step, step.window, "Retract Arm");
    const int raise = state_.ControlKey(step, step.window, "Raise Arm");
    const int lower = state_.ControlKey(step, step.window, "Lower Arm");
    if (!extend || !retract || !raise || !lower)
        return false;
    MachineState m;
    double extender = 0.0;
    if (!view_.ReadMachine(m) || !m.cab || !m.tool || !view_.ReadStatus(Measure::Extender, extender)) {
        keys_.ReleaseMachineKeys();
        state_.why = "no crane in use";
        return false;
    }
    // How far out the tool hangs along the cab's way, against how far out the point lies.
    const double fx = m.cabForward.x, fz = m.cabForward.z;
    const double length = std::hypot(fx, fz);
    if (length < 1e-3) {
        state_.why = "the cab faces straight up or down";
        return false;
    }
    const double out = ((m.toolPoint.x - m.cabPivot.x) * fx + (m.toolPoint.z - m.cabPivot.z) * fz) / length;
    const double wanted = std::hypot(step.x - m.cabPivot.x, step.z - m.cabPivot.z);
    const double error = wanted - out;
    const double moved = state_.phase == 0 ? 0.0 : out - lastTurn_;
    lastTurn_ = out;
    state_.phase = 1;
    FormatInto(state_.why, "the tool hangs %.2f m out, the point lies %.2f m out, extender %.2f", out, wanted,
               extender);
    if (std::fabs(error) <= step.metres) {
        keys_.ReleaseMachineKeys();
        settled_ = std::fabs(moved) < kStillMetres ? settled_ + 1 : 0;
        return settled_ >= kSettlePolls;
    }
    settled_ = 0;
    // The boom runs out first and leans over once it is all the way out; it comes back up before
    // it runs in.
    keys_.SetKey(extend, error > 0.0 && extender < 1.0);
    keys_.SetKey(lower, error > 0.0 && extender >= 1.0);
    keys_.SetKey(retract, error < 0.0 && extender > -1.0);
    keys_.SetKey(raise, error < 0.0 && extender <= -1.0);
    return false;
}

void MachineSteps::Watch()
{
    MachineState m;
    if (!view_.ReadMachine(m)) {
        // Between jobs: the next job's first state owes nothing to how the last one ended.
        mostRoll_ = mostPitch_ = 0.0;
        return;
    }
    mostRoll_ = std::max(mostRoll_, std::fabs(double(m.roll)));
    mostPitch_ = std::max(mostPitch_, std::fabs(double(m.pitch)));
}

bool MachineSteps::LogState()
{
    MachineState m;
    if (!view_.ReadMachine(m)) {
        qw::DebugOutput("Autopilot: state: no vehicle in use\n");
        return true;
    }
    std::string line;
    FormatInto(line, "Autopilot: state: x %.2f y %.2f z %.2f bearing %.2f speed %.2f", m.position.x, m.position.y,
               m.position.z, Bearing(m.forward), m.speed);
    // Its lean now and the most it leaned in any frame since the last state written.
    mostRoll_ = std::max(mostRoll_, std::fabs(double(m.roll)));
    mostPitch_ = std::max(mostPitch_, std::fabs(double(m.pitch)));
    AppendTo(line, " roll %.2f pitch %.2f most_roll %.2f most_pitch %.2f", m.roll, m.pitch, mostRoll_, mostPitch_);
    mostRoll_ = std::fabs(double(m.roll));
    mostPitch_ = std::fabs(double(m.pitch));
    if (m.folds)
        AppendTo(line, " fold %.2f", m.fold);
    if (m.cab)
        AppendTo(line, " cab_bearing %.2f", Bearing(m.cabForward));
    if (m.tool)
        AppendTo(line, " tool_x %.2f tool_y %.2f tool_z %.2f tool_height %.2f", m.toolPoint.x, m.toolPoint.y,
                 m.toolPoint.z, m.toolHeight);
    for (Measure measure :
         {Measure::Bed, Measure::Arm, Measure::Scoop, Measure::Blade, Measure::Cable, Measure::Hook, Measure::Outrigger,
          Measure::Extender, Measure::Cab, Measure::Dirt, Measure::ToolTilt, Measure::Dug}) {
        double value = 0.0;
        if (view_.ReadStatus(measure, value))
            AppendTo(line, " %s %.2f", MeasureName(measure), value);
    }
    qw::DebugOutput(line + "\n");
    return true;
}

bool MachineSteps::LogPointAhead(Step& step)
{
    if (step.text == "ahead") {
        MachineState m;
        if (!view_.ReadMachine(m)) {
            state_.Fail(step, "no vehicle in use to look ahead of");
            return false;
        }
        aheadPinned_ = true;
        aheadX_ = m.position.x + m.forward.x * step.value;
        aheadZ_ = m.position.z + m.forward.z * step.value;
    } else if (step.text == "machine") {
        MachineState m;
        if (!view_.ReadMachine(m)) {
            state_.Fail(step, "no vehicle in use to find a point on");
            return false;
        }
        // Along the ground: the way it faces levelled, and its left turned from that about the
        // world's up. A machine standing on its nose or tail has no way it faces to measure from.
        const double flat = std::hypot(double(m.forward.x), double(m.forward.z));
        if (!(flat > 1e-3)) {
            state_.Fail(step, "the machine in use faces straight up or down");
            return false;
        }
        const double fx = m.forward.x / flat, fz = m.forward.z / flat;
        step.x = m.position.x + fx * step.value - fz * step.left;
        step.z = m.position.z + fz * step.value + fx * step.left;
        return true;
    } else if (step.text == "pinned" && !aheadPinned_) {
        state_.Fail(step, "no point pinned ahead yet");
        return false;
    }
    if (!step.text.empty()) {
        step.x = aheadX_;
        step.z = aheadZ_;
    }
    return true;
}

void MachineSteps::Forget()
{
    settled_ = 0;
    steering_[0].Forget();
    steering_[1].Forget();
    cab_.Forget();
    fold_.Forget();
}

} // namespace autopilot
