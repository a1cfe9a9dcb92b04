// The replay's machine steps: the machine in use driven, its cab turned and its boom run out by
// the player's bound keys, each poll reading where the machine stands and pressing or letting up
// keys as a player watching it would.

#include "app/Autopilot.h"

#include "services/base/qwDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
// Polls a target must hold before the step ends.
constexpr int kSettlePolls = 4;
// A turn of a poll is noticed from this many degrees; this many polls of turning the other way
// than asked make a machine step take its keys the other way round.
constexpr double kTurnNoticed = 0.05;
constexpr int kWrongTurns = 8;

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
    return std::atan2(-direction.x, direction.z) * kDegrees;
}

// Learns which way the keys turn: the poll before asked to turn one way (wanted: 1 left, -1
// right), and the machine turned by this many degrees, after turning by `before` the poll before
// that. Turning the other way without slowing down, enough polls in a row, turns the sense round: a
// machine still swinging the other way from before but slowing is doing as asked.
void Learn(int& sense, int wanted, double turned, double before, int& wrong)
{
    if (wanted == 0 || std::fabs(turned) < kTurnNoticed)
        return;
    if ((turned > 0.0) == (wanted > 0) || (turned - before) * wanted > 0.0) {
        wrong = 0;
        return;
    }
    if (++wrong >= kWrongTurns) {
        sense = -sense;
        wrong = 0;
    }
}

std::string Describe(const char* what, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f", what, value);
    return text;
}

} // namespace

bool Replay::DriveTo(Step& step, bool reverse)
{
    const int go = ControlKey(step, "Common", reverse ? "Throttle Down" : "Throttle Up");
    const int brake = ControlKey(step, "Common", "Brake");
    const int left = ControlKey(step, "Common", "Steer Left");
    const int right = ControlKey(step, "Common", "Steer Right");
    if (!go || !brake || !left || !right)
        return false;
    MachineState m;
    if (!view_->ReadMachine(m)) {
        ReleaseMachineKeys();
        lastWhy_ = "no vehicle in use";
        return false;
    }
    const double dx = step.x - m.position.x;
    const double dz = step.z - m.position.z;
    const double distance = std::hypot(dx, dz);
    const double way = reverse ? -1.0 : 1.0;
    const double speed = way * m.speed;
    lastWhy_ = Describe("at x", m.position.x) + Describe(" z", m.position.z) + Describe(", metres to go", distance) +
               Describe(", speed", m.speed);

    // Learn from how the last poll's steering turned the machine.
    const double heading = Bearing(m.forward);
    int& sense = steerSense_[reverse ? 1 : 0];
    const double turned = phase_ == 0 ? 0.0 : Wrapped(heading - lastTurn_);
    if (phase_ == 1 && (m.tracked || std::fabs(m.speed) > 0.5))
        Learn(sense, turnWanted_, turned, lastTurned_, wrongTurns_);
    lastTurn_ = heading;
    lastTurned_ = turned;
    turnWanted_ = 0;

    // Phase 2: there; brake to a stop and let every key up.
    if (phase_ < 2 && distance <= step.metres)
        phase_ = 2;
    if (phase_ == 2) {
        SetKey(go, false);
        SetKey(left, false);
        SetKey(right, false);
        SetKey(brake, true);
        if (std::fabs(m.speed) > kStopped)
            return false;
        ReleaseMachineKeys();
        return true;
    }
    phase_ = 1;

    // The way the machine moves, and how far the point lies off it.
    const double angle = TurnTo(way * m.forward.x, way * m.forward.z, dx, dz);
    lastWhy_ += Describe(", degrees off", angle);
    turnWanted_ = angle > kSteerDeadband ? 1 : angle < -kSteerDeadband ? -1 : 0;
    // Wheels steered one way turn a machine backing up the other way; tracks turn it alike.
    const int press = turnWanted_ * sense * (reverse && !m.tracked ? -1 : 1);
    SetKey(left, press > 0);
    SetKey(right, press < 0);

    if (m.tracked && std::fabs(angle) > kTurnOnTheSpot) {
        SetKey(go, false);
        SetKey(brake, speed > kLeastSpeed);
        return false;
    }
    double wanted = std::clamp(0.6 * (distance - step.metres) + kLeastSpeed, kLeastSpeed, kTopSpeed);
    if (std::fabs(angle) > 45.0)
        wanted = std::min(wanted, kTurningSpeed);
    if (speed < wanted) {
        SetKey(brake, false);
        SetKey(go, true);
    } else {
        SetKey(go, false);
        SetKey(brake, speed > wanted + 1.5);
    }
    return false;
}

bool Replay::AimCab(Step& step)
{
    const int left = ControlKey(step, step.window, "Cab Left");
    const int right = ControlKey(step, step.window, "Cab Right");
    if (!left || !right)
        return false;
    MachineState m;
    if (!view_->ReadMachine(m) || !m.cab) {
        ReleaseMachineKeys();
        lastWhy_ = "no vehicle with a cab in use";
        return false;
    }
    const double angle = TurnTo(m.cabForward.x, m.cabForward.z, step.x - m.cabPivot.x, step.z - m.cabPivot.z);
    const double bearing = Bearing(m.cabForward);
    const double turned = phase_ == 0 ? 0.0 : Wrapped(bearing - lastTurn_);
    if (phase_ == 1)
        Learn(cabSense_, turnWanted_, turned, lastTurned_, wrongTurns_);
    lastTurn_ = bearing;
    lastTurned_ = turned;
    phase_ = 1;
    turnWanted_ = 0;
    lastWhy_ = Describe("the cab is degrees off", angle) + Describe(", turned", turned) +
               Describe(", keys the other way round", cabSense_ < 0);
    if (std::fabs(angle) <= step.metres) {
        SetKey(left, false);
        SetKey(right, false);
        settled_ = std::fabs(turned) < kStillDegrees ? settled_ + 1 : 0;
        if (settled_ < kSettlePolls)
            return false;
        ReleaseMachineKeys();
        return true;
    }
    settled_ = 0;
    // Near the mark the cab is let coast while it still turns towards it fast enough to get there.
    const bool coasting =
        std::fabs(angle) < 4.0 * step.metres && turned * angle > 0.0 && std::fabs(turned) * 3.0 > std::fabs(angle);
    if (!coasting)
        turnWanted_ = angle > 0.0 ? 1 : -1;
    SetKey(left, turnWanted_ * cabSense_ > 0);
    SetKey(right, turnWanted_ * cabSense_ < 0);
    return false;
}

bool Replay::Reach(Step& step)
{
    const int extend = ControlKey(step, step.window, "Extend Arm");
    const int retract = ControlKey(step, step.window, "Retract Arm");
    const int raise = ControlKey(step, step.window, "Raise Arm");
    const int lower = ControlKey(step, step.window, "Lower Arm");
    if (!extend || !retract || !raise || !lower)
        return false;
    MachineState m;
    double extender = 0.0;
    if (!view_->ReadMachine(m) || !m.cab || !m.tool || !view_->ReadStatus(Measure::Extender, extender)) {
        ReleaseMachineKeys();
        lastWhy_ = "no crane in use";
        return false;
    }
    // How far out the tool hangs along the cab's way, against how far out the point lies.
    const double fx = m.cabForward.x, fz = m.cabForward.z;
    const double length = std::hypot(fx, fz);
    if (length < 1e-3) {
        lastWhy_ = "the cab faces straight up or down";
        return false;
    }
    const double out = ((m.toolPoint.x - m.cabPivot.x) * fx + (m.toolPoint.z - m.cabPivot.z) * fz) / length;
    const double wanted = std::hypot(step.x - m.cabPivot.x, step.z - m.cabPivot.z);
    const double error = wanted - out;
    const double moved = phase_ == 0 ? 0.0 : out - lastTurn_;
    lastTurn_ = out;
    phase_ = 1;
    lastWhy_ = Describe("the tool hangs", out) + Describe(" m out, the point lies", wanted) +
               Describe(" m out, extender", extender);
    if (std::fabs(error) <= step.metres) {
        ReleaseMachineKeys();
        settled_ = std::fabs(moved) < kStillMetres ? settled_ + 1 : 0;
        return settled_ >= kSettlePolls;
    }
    settled_ = 0;
    // The boom runs out first and leans over once it is all the way out; it comes back up before
    // it runs in.
    SetKey(extend, error > 0.0 && extender < 1.0);
    SetKey(lower, error > 0.0 && extender >= 1.0);
    SetKey(retract, error < 0.0 && extender > -1.0);
    SetKey(raise, error < 0.0 && extender <= -1.0);
    return false;
}

bool Replay::LogState()
{
    MachineState m;
    if (!view_->ReadMachine(m)) {
        qw::DebugOutput("Autopilot: state: no vehicle in use\n");
        return true;
    }
    std::string line = "Autopilot: state:" + Describe(" x", m.position.x) + Describe(" y", m.position.y) +
                       Describe(" z", m.position.z) + Describe(" bearing", Bearing(m.forward)) +
                       Describe(" speed", m.speed);
    if (m.cab)
        line += Describe(" cab_bearing", Bearing(m.cabForward));
    if (m.tool)
        line += Describe(" tool_x", m.toolPoint.x) + Describe(" tool_y", m.toolPoint.y) +
                Describe(" tool_z", m.toolPoint.z) + Describe(" tool_height", m.toolHeight);
    for (Measure measure : {Measure::Bed, Measure::Arm, Measure::Scoop, Measure::Blade, Measure::Cable, Measure::Hook,
                            Measure::Outrigger, Measure::Extender, Measure::Cab, Measure::Dirt, Measure::Dug}) {
        double value = 0.0;
        if (view_->ReadStatus(measure, value))
            line += Describe((std::string(" ") + MeasureName(measure)).c_str(), value);
    }
    qw::DebugOutput(line + "\n");
    return true;
}

} // namespace autopilot
