// The replay's machine steps against a small simulated machine that answers the keys the replay
// holds: driving to a point ahead, beside and behind, forwards and backwards, on wheels, on tracks
// and folding in the middle, with steering keys that turn the way their names say; the cab turned
// onto a point with inertia; a machine whose key turns it against its name failing the step with
// a line that names the machine and the key;
// conditions on what the machine reports, its fold among them; a loop run until its condition
// holds; the game clock of "fast", which times the steps out too; and the polls of a machine step
// under way, which allocate nothing.

#include "app/autopilot/Autopilot.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <thread>

namespace bftest {
namespace {

using autopilot::MachineState;
using autopilot::Measure;

constexpr double kPi = 3.14159265358979;
constexpr double kFrame = 1.0 / 30.0;

// A machine on flat ground: its keys change its speed and turn rate; it answers the replay's reads.
class SimulatedMachine final : public autopilot::GameView
{
public:
    enum Key
    {
        Throttle = 10,
        Reverse,
        Brake,
        SteerLeft,
        SteerRight,
        CabLeft,
        CabRight,
    };

    bool tracked = false;
    bool folds = false; // it steers by folding: the keys move the fold, which stays where they leave it
    int steerSense = 1; // -1: the steering keys turn the other way
    int cabSense = 1;   // -1: the cab's keys turn it the other way
    double x = 0.0, z = 0.0;
    double bearing = 0.0;    // radians, growing to the left; 0 faces +z
    double speed = 0.0;      // m/s along the bearing
    double fold = 0.0;       // degrees, turning it to the left as it drives forwards
    double cabBearing = 0.0; // radians, in the world
    double cabRate = 0.0;    // radians a second
    double dirt = 0.0;
    bool scoop = false; // whether it has a scoop whose tilt can be read

    int FindControlKey(const std::string& section, const std::string& name) override
    {
        static const std::map<std::string, int> keys = {
            {"Throttle Up", Throttle},   {"Throttle Down", Reverse}, {"Brake", Brake},       {"Steer Left", SteerLeft},
            {"Steer Right", SteerRight}, {"Cab Left", CabLeft},      {"Cab Right", CabRight}};
        const auto found = keys.find(name);
        return section == "Missing" || found == keys.end() ? 0 : found->second;
    }
    bool VehiclePosition(qwVector3& position) override
    {
        position = {float(x), 0.0f, float(z)};
        return true;
    }
    bool IsObjectiveComplete(int) override { return false; }
    bool SaveScreenshot(const std::string& name) override
    {
        saved.push_back({name, drawnFrames});
        return true;
    }
    void Quit(int) override { quit = true; }
    void SetGameClock(std::function<std::int64_t()> c) override
    {
        clock = std::move(c);
        ++clocksSet;
    }
    void StartSameGame() override { ++sameGames; }
    bool ScreenPoint(double px, double pz, double above, double& screenX, double& screenY) override
    {
        asked.push_back({px, pz, above});
        screenX = screenY = 0.0;
        return true;
    }

    bool ReadMachine(MachineState& state) override
    {
        state = MachineState{};
        state.name = "TestMachine";
        state.position = {float(x), 1.0f, float(z)};
        state.forward = {float(-std::sin(bearing)), 0.0f, float(std::cos(bearing))};
        state.speed = float(speed);
        state.tracked = tracked;
        state.folds = folds;
        state.fold = float(fold);
        state.cab = true;
        state.cabPivot = state.position;
        state.cabForward = {float(-std::sin(cabBearing)), 0.0f, float(std::cos(cabBearing))};
        return true;
    }
    bool ReadStatus(Measure measure, double& value) override
    {
        if (measure == Measure::ToolTilt && !scoop)
            return false;
        value = measure == Measure::Dirt ? dirt : 0.0;
        return true;
    }

    // One frame of the keys held.
    void Step(const input::KeyboardState& keys)
    {
        const auto down = [&](int key) { return keys[static_cast<std::size_t>(key)] != 0; };
        if (down(Throttle))
            speed = std::min(speed + 4.0 * kFrame, 8.0);
        if (down(Reverse))
            speed = std::max(speed - 4.0 * kFrame, -4.0);
        if (down(Brake))
            speed = speed > 0.0 ? std::max(0.0, speed - 10.0 * kFrame) : std::min(0.0, speed + 10.0 * kFrame);
        if (!down(Throttle) && !down(Reverse))
            speed *= 0.98;
        const double steer = steerSense * ((down(SteerLeft) ? 1.0 : 0.0) - (down(SteerRight) ? 1.0 : 0.0));
        // Wheels turn the machine as it rolls (backwards the other way); tracks turn it on the spot;
        // a fold turns it as it rolls as far as it is folded, and the keys fold it 24 degrees a
        // second up to 34 degrees.
        if (folds) {
            fold = std::clamp(fold + steer * 24.0 * kFrame, -34.0, 34.0);
            bearing += fold / 34.0 * 0.12 * speed * kFrame;
        } else {
            bearing += tracked ? steer * 0.8 * kFrame : steer * 0.12 * speed * kFrame;
        }
        x += -std::sin(bearing) * speed * kFrame;
        z += std::cos(bearing) * speed * kFrame;
        // The cab has inertia: it takes a while to come up to speed and to stop.
        const double wanted = cabSense * ((down(CabLeft) ? 0.6 : 0.0) - (down(CabRight) ? 0.6 : 0.0));
        cabRate += (wanted - cabRate) * 0.15;
        cabBearing += cabRate * kFrame;
    }

    bool quit = false;
    std::function<std::int64_t()> clock; // the game clock "fast" gave the game
    int clocksSet = 0;
    int sameGames = 0;   // times the game's carried-over state was made the same as in every run
    int drawnFrames = 0; // frames the drive drew so far
    std::vector<std::pair<std::string, int>> saved; // each picture, and the frames drawn before it
    struct Asked
    {
        double x, z, above;
    };
    std::vector<Asked> asked; // the points the replay asked the camera to draw
};

// The replay of the text driving the simulated machine, frame by frame, until it is through its
// steps or has failed (at most frames).
struct Drive
{
    explicit Drive(const std::string& text, SimulatedMachine*& out)
    {
        std::vector<autopilot::Step> steps;
        autopilot::ParseError error;
        EXPECT_TRUE(autopilot::ParseSteps(text, steps, error)) << error.line << ": " << error.message;
        auto view = std::make_unique<SimulatedMachine>();
        out = machine = view.get();
        replay = std::make_unique<autopilot::Replay>(std::move(steps), std::move(view));
    }
    int Run(int frames = 30 * 240)
    {
        int f = 0;
        for (; f < frames && !replay->Finished() && !replay->Failed(); ++f) {
            // A frame: its poll, its step, then its drawing when the replay lets it draw.
            replay->Poll();
            machine->Step(replay->HeldKeys());
            machine->drawnFrames += replay->DrawsThisFrame();
        }
        return f;
    }
    SimulatedMachine* machine = nullptr;
    std::unique_ptr<autopilot::Replay> replay;
};

struct DriveCase
{
    const char* name;
    bool tracked;
    const char* step; // drive_to or reverse_to
    double x, z;      // the point, from a machine at the origin facing +z
    bool folds = false;
};

class MachineDrive : public ::testing::TestWithParam<DriveCase>
{
};

TEST_P(MachineDrive, StopsAtThePoint)
{
    const DriveCase& c = GetParam();
    SimulatedMachine* m = nullptr;
    char text[128];
    std::snprintf(text, sizeof text, "%s %.1f %.1f 2 60\n", c.step, c.x, c.z);
    Drive drive(text, m);
    m->tracked = c.tracked;
    m->folds = c.folds;
    drive.Run();
    EXPECT_TRUE(drive.replay->Finished()) << "stopped at " << m->x << ", " << m->z;
    EXPECT_FALSE(drive.replay->Failed());
    EXPECT_LE(std::hypot(m->x - c.x, m->z - c.z), 3.0) << m->x << ", " << m->z;
    EXPECT_LT(std::fabs(m->speed), 0.35);
    // Every key is up again.
    for (int key = SimulatedMachine::Throttle; key <= SimulatedMachine::CabRight; ++key)
        EXPECT_EQ(drive.replay->HeldKeys()[static_cast<std::size_t>(key)], 0) << key;
}

INSTANTIATE_TEST_SUITE_P(Machines, MachineDrive,
                         ::testing::Values(DriveCase{"Ahead", false, "drive_to", 0.0, 40.0},
                                           DriveCase{"Left", false, "drive_to", -30.0, 30.0},
                                           DriveCase{"Right", false, "drive_to", 30.0, 30.0},
                                           DriveCase{"BehindOnTracks", true, "drive_to", 5.0, -30.0},
                                           DriveCase{"LeftOnTracks", true, "drive_to", -25.0, 10.0},
                                           DriveCase{"BackingUp", false, "reverse_to", 3.0, -20.0},
                                           DriveCase{"BackingUpRight", false, "reverse_to", -4.0, -20.0},
                                           DriveCase{"FoldingLeft", false, "drive_to", -30.0, 30.0, true},
                                           DriveCase{"FoldingBehind", false, "drive_to", 20.0, -30.0, true},
                                           DriveCase{"FoldingBackingUp", false, "reverse_to", 4.0, -25.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Held on a line from off it and turned away from it, a machine meets the line and arrives at its
// end on it and facing along it, forwards or backing up: what a forklift needs to put its tines
// into a skid's openings.
struct LineCase
{
    const char* name;
    const char* step;  // drive_along or reverse_along
    double x, bearing; // where the machine starts across the line (which runs up x = 0 from z = 0
                       // to z = 45, or back down it), and the way it faces (degrees, left of +z)
};

class MachineLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(MachineLine, ArrivesOnTheLineFacingAlongIt)
{
    const LineCase& c = GetParam();
    const bool reverse = std::string(c.step) == "reverse_along";
    SimulatedMachine* m = nullptr;
    Drive drive(std::string(c.step) + (reverse ? " 0 0 0 -45 0.3 60\n" : " 0 0 0 45 0.3 60\n"), m);
    m->folds = true;
    m->x = c.x;
    m->bearing = c.bearing * kPi / 180.0;
    drive.Run();
    EXPECT_TRUE(drive.replay->Finished()) << "stopped at " << m->x << ", " << m->z;
    EXPECT_NEAR(m->z, reverse ? -45.0 : 45.0, 1.0);
    EXPECT_NEAR(m->x, 0.0, 0.1) << "off the line";
    EXPECT_NEAR(std::remainder(m->bearing, kPi) * 180.0 / kPi, 0.0, 1.5) << "across the line";
    EXPECT_LT(std::fabs(m->speed), 0.35);
}

INSTANTIATE_TEST_SUITE_P(Machines, MachineLine,
                         ::testing::Values(LineCase{"FromTheLeft", "drive_along", -2.0, 0.0},
                                           LineCase{"TurnedAway", "drive_along", 1.0, -10.0},
                                           LineCase{"BackingUp", "reverse_along", 1.5, 10.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CabCase
{
    const char* name;
    double x, z;
};

class MachineCab : public ::testing::TestWithParam<CabCase>
{
};

TEST_P(MachineCab, FacesThePointAndHoldsStill)
{
    const CabCase& c = GetParam();
    SimulatedMachine* m = nullptr;
    Drive drive("aim_cab Excavator " + std::to_string(c.x) + " " + std::to_string(c.z) + " 2 60\n", m);
    drive.Run();
    EXPECT_TRUE(drive.replay->Finished());
    const double wanted = std::atan2(-c.x, c.z);
    EXPECT_LE(std::fabs(std::remainder(m->cabBearing - wanted, 2.0 * kPi)) * 180.0 / kPi, 2.5);
    // Turning no faster than a degree and a half a second, and slowing down.
    EXPECT_LT(std::fabs(m->cabRate), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Cabs, MachineCab,
                         ::testing::Values(CabCase{"Left", -10.0, 2.0}, CabCase{"Right", 10.0, 3.0},
                                           CabCase{"Behind", 1.0, -10.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A machine whose key turns it against the key's name (mirrored on purpose) is not learnt the
// other way round: the step fails, and its line names the machine, what turned and the key.
struct MirroredCase
{
    const char* name;
    const char* text;
    bool tracked, folds, mirroredCab;
    const char* expected; // within the failure's line
};

void PrintTo(const MirroredCase& c, std::ostream* os)
{
    *os << c.name;
}

class MachineMirrored : public ::testing::TestWithParam<MirroredCase>
{
};

TEST_P(MachineMirrored, FailsTheStepNamingTheMachineAndTheKey)
{
    const MirroredCase& c = GetParam();
    SimulatedMachine* m = nullptr;
    Drive drive(c.text, m);
    m->tracked = c.tracked;
    m->folds = c.folds;
    (c.mirroredCab ? m->cabSense : m->steerSense) = -1;
    drive.Run();
    EXPECT_FALSE(drive.replay->Finished());
    ASSERT_TRUE(drive.replay->Failed());
    EXPECT_NE(drive.replay->FailureReason().find(std::string("the TestMachine ") + c.expected), std::string::npos)
        << drive.replay->FailureReason();
    for (int key = SimulatedMachine::Throttle; key <= SimulatedMachine::CabRight; ++key)
        EXPECT_EQ(drive.replay->HeldKeys()[static_cast<std::size_t>(key)], 0) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MachineMirrored,
    ::testing::Values(
        MirroredCase{"Wheels", "drive_to 30 30 2 60\n", false, false, false, "turns left under \"Steer Right\""},
        MirroredCase{"Tracks", "drive_to -25 10 2 60\n", true, false, false, "turns right under \"Steer Left\""},
        MirroredCase{"BackingUp", "reverse_to -4 -20 2 60\n", false, false, false,
                     "turns left under \"Steer Left\" backing up"},
        MirroredCase{"Folding", "drive_to -30 30 2 60\n", false, true, false, "folds right under \"Steer Left\""},
        MirroredCase{"Cab", "aim_cab Excavator 10 3 2 60\n", false, false, true, "cab turns left under \"Cab Right\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MachineSteps, AConditionOnTheMachineEndsAHold)
{
    SimulatedMachine* m = nullptr;
    Drive drive("hold_control Common \"Throttle Up\" until z >= 10 60\n"
                "wait_until speed < 0.5 60\n",
                m);
    drive.Run();
    EXPECT_TRUE(drive.replay->Finished());
    EXPECT_GE(m->z, 10.0);
    EXPECT_LT(m->speed, 0.5);
}

// A folding machine standing folded either way is straightened by the steering key that folds
// it back, held until its fold says it is nearly straight.
struct StraightenCase
{
    const char* name;
    double fold;     // degrees at the start
    const char* key; // the key that folds it back
    const char* until;
};

class MachineStraighten : public ::testing::TestWithParam<StraightenCase>
{
};

TEST_P(MachineStraighten, TheFoldEndsTheHold)
{
    const StraightenCase& c = GetParam();
    SimulatedMachine* m = nullptr;
    Drive drive(std::string("hold_control Common \"") + c.key + "\" until " + c.until + " 20\n", m);
    m->folds = true;
    m->fold = c.fold;
    drive.Run();
    EXPECT_TRUE(drive.replay->Finished());
    EXPECT_LT(std::fabs(m->fold), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Folds, MachineStraighten,
                         ::testing::Values(StraightenCase{"Left", 20.0, "Steer Right", "fold <= 1"},
                                           StraightenCase{"Right", -20.0, "Steer Left", "fold >= -1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MachineSteps, ALoopRunsUntilItsConditionHolds)
{
    SimulatedMachine* m = nullptr;
    // Each round pushes the machine 5 m on; three rounds bring it past 12 m.
    Drive drive("loop\n"
                "hold_control Common \"Throttle Up\" until moved 5 60\n"
                "hold_control Common Brake until speed < 0.1 60\n"
                "loop_until z > 12 10\n"
                "mark after\n",
                m);
    drive.Run();
    EXPECT_TRUE(drive.replay->Finished());
    EXPECT_GT(m->z, 12.0);
    EXPECT_LT(m->z, 22.0);
}

TEST(MachineSteps, ABreakLeavesTheLoopHalfWayThroughARound)
{
    SimulatedMachine* m = nullptr;
    // Each round pushes the machine 5 m on twice, but the loop is left as soon as it is past 12 m.
    Drive drive("loop\n"
                "hold_control Common \"Throttle Up\" until moved 5 60\n"
                "hold_control Common Brake until speed < 0.1 60\n"
                "break_if z > 12\n"
                "hold_control Common \"Throttle Up\" until moved 5 60\n"
                "hold_control Common Brake until speed < 0.1 60\n"
                "break_if z > 12\n"
                "loop_until z > 100 10\n",
                m);
    drive.Run();
    EXPECT_TRUE(drive.replay->Finished());
    EXPECT_FALSE(drive.replay->Failed());
    EXPECT_GT(m->z, 12.0);
    EXPECT_LT(m->z, 22.0);
}

TEST(MachineSteps, ALoopThatNeverGetsThereFailsAfterItsRounds)
{
    SimulatedMachine* m = nullptr;
    Drive drive("fast 0.05 1\nloop\nwait_until time > 0.1\nloop_until dirt > 1 3\n", m);
    drive.Run();
    EXPECT_TRUE(drive.replay->Failed());
    EXPECT_TRUE(m->quit);
}

// A condition on the scoop's tilt never holds on a machine without a scoop (it would hold at once on
// a level reading made up for it), yet another condition of the same step still ends it.
TEST(MachineSteps, AMeasureTheMachineLacksNeverHolds)
{
    const std::string rounds = "fast 0.05 1\nloop\nwait_until time > 0.1\nloop_until tool_tilt > -0.5 3\n";
    SimulatedMachine* m = nullptr;
    Drive lacking(rounds, m);
    lacking.Run();
    EXPECT_TRUE(lacking.replay->Failed());

    Drive scooping(rounds, m);
    m->scoop = true;
    scooping.Run();
    EXPECT_TRUE(scooping.replay->Finished());
    EXPECT_FALSE(scooping.replay->Failed());

    Drive other("fast 0.05 1\nwait_until tool_tilt > -0.5 or time > 0.3 2\n", m);
    other.Run();
    EXPECT_TRUE(other.replay->Finished());
    EXPECT_FALSE(other.replay->Failed());
}

// A point on the machine is found from where it stands and the way it faces along the ground,
// whichever way that is: ahead, to its left, behind and to its right; the point's height is the
// step's. Without a machine in use the step fails.
struct MachinePointCase
{
    const char* name;
    double bearing;            // degrees, left of +z
    double ahead, left, above; // the step's point on the machine
    double x, z;               // where that is, for a machine at (10, 20)
};

class MachinePoint : public ::testing::TestWithParam<MachinePointCase>
{
};

TEST_P(MachinePoint, LiesWhereTheMachineStandsAndFaces)
{
    const MachinePointCase& c = GetParam();
    SimulatedMachine* m = nullptr;
    char text[96];
    std::snprintf(text, sizeof text, "log_point machine %.2f %.2f %.2f\n", c.ahead, c.left, c.above);
    Drive drive(text, m);
    m->x = 10.0;
    m->z = 20.0;
    m->bearing = c.bearing * kPi / 180.0;
    drive.Run(10);
    EXPECT_TRUE(drive.replay->Finished());
    ASSERT_EQ(m->asked.size(), 1u);
    EXPECT_NEAR(m->asked[0].x, c.x, 1e-4);
    EXPECT_NEAR(m->asked[0].z, c.z, 1e-4);
    EXPECT_DOUBLE_EQ(m->asked[0].above, c.above);
}

INSTANTIATE_TEST_SUITE_P(Points, MachinePoint,
                         ::testing::Values(MachinePointCase{"AheadFacingNorth", 0.0, 3.0, 0.0, 1.0, 10.0, 23.0},
                                           MachinePointCase{"LeftFacingNorth", 0.0, 0.0, 2.0, 0.5, 8.0, 20.0},
                                           MachinePointCase{"BehindRightFacingWest", 90.0, -2.0, -1.0, 0.0, 12.0, 21.0},
                                           MachinePointCase{"LeftFacingSouth", 180.0, 0.0, 1.5, 2.0, 11.5, 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MachineSteps, APointOnTheMachineNeedsAMachine)
{
    std::vector<autopilot::Step> steps;
    autopilot::ParseError error;
    ASSERT_TRUE(autopilot::ParseSteps("log_point machine 1 1 1\n", steps, error));
    // A view without a machine in use: the base view's answer.
    class NoMachine final : public autopilot::GameView
    {
    public:
        int FindControlKey(const std::string&, const std::string&) override { return 0; }
        bool VehiclePosition(qwVector3&) override { return false; }
        bool IsObjectiveComplete(int) override { return false; }
        bool SaveScreenshot(const std::string&) override { return true; }
        void Quit(int) override {}
    };
    autopilot::Replay replay(std::move(steps), std::make_unique<NoMachine>());
    for (int f = 0; f < 10 && !replay.Finished() && !replay.Failed(); ++f)
        replay.Poll();
    EXPECT_TRUE(replay.Failed());
    EXPECT_NE(replay.FailureReason().find("no vehicle in use"), std::string::npos) << replay.FailureReason();
}

TEST(MachineSteps, AControlWithoutAKeyFailsTheStep)
{
    SimulatedMachine* m = nullptr;
    Drive drive("aim_cab Missing 1 1 2\n", m);
    drive.Run(10);
    EXPECT_TRUE(drive.replay->Failed());
}

TEST(MachineSteps, FastGameTimeIsAFixedStepAFrameWithEveryNthFrameDrawn)
{
    SimulatedMachine* m = nullptr;
    Drive drive("fast 0.05 4\nwait_until time > 0.975\n", m);
    drive.replay->Poll();
    int drawn = 0;
    int frames = 0;
    for (; frames < 100 && !drive.replay->Finished(); ++frames) {
        drive.replay->Poll();
        drawn += drive.replay->DrawsThisFrame();
    }
    // After the poll that takes the fast step, twenty run a second of game time, whatever the
    // clock; every fourth of them is drawn.
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(drawn, 5);
}

// Drawing one frame in a thousand, a screenshot has the frame of the poll that came to it drawn,
// and is read in the next poll: the picture is of that frame, never of one drawn long before.
TEST(MachineSteps, AScreenshotWhileDrawingIsThinnedOutIsOfTheFrameItCameTo)
{
    SimulatedMachine* m = nullptr;
    Drive drive("fast 0.05 1000\nwait_until time > 0.5\nscreenshot a\nscreenshot b\n", m);
    drive.Run(200);
    ASSERT_TRUE(drive.replay->Finished());
    ASSERT_EQ(m->saved.size(), 2u);
    // The frame of the poll that took the fast step is drawn (drawing was not thinned out yet);
    // then one frame for each picture, before the picture is read.
    EXPECT_EQ(m->saved[0].second, 2);
    EXPECT_EQ(m->saved[1].second, 3);
}

// A second "fast" changes the step and the drawing, and the game's clock runs on from where it stood.
TEST(MachineSteps, FastGivenAgainKeepsTheGameClockRunning)
{
    SimulatedMachine* m = nullptr;
    Drive drive("fast 0.05 1\nwait_until time > 0.475\nfast 0.05 100\nwait_until time > 0.475\n", m);
    std::int64_t last = -1;
    bool wentBack = false;
    for (int f = 0; f < 100 && !drive.replay->Finished(); ++f) {
        drive.replay->Poll();
        ASSERT_TRUE(m->clock);
        const std::int64_t now = m->clock();
        wentBack = wentBack || now < last;
        last = now;
    }
    ASSERT_TRUE(drive.replay->Finished());
    EXPECT_FALSE(wentBack);
    EXPECT_GE(last, 950000000);
    EXPECT_EQ(m->clocksSet, 1);
    // The game starts from the same state with the game's clock, and only then.
    EXPECT_EQ(m->sameGames, 1);
}

// Under "fast" a step's timeout counts the game's clock: frames that take long in real time (a
// loaded machine) do not time it out, and frames that take no time at all do.
TEST(MachineSteps, UnderFastAStepTimesOutOnTheGameClock)
{
    SimulatedMachine* m = nullptr;
    Drive slow("fast 0.01 1\nwait_until time > 0.5 1\n", m);
    slow.replay->Poll();
    int polls = 0;
    for (; polls < 100 && !slow.replay->Finished() && !slow.replay->Failed(); ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        slow.replay->Poll();
    }
    // Over a second of real time for half a second of game time, within the first step's timeout.
    EXPECT_FALSE(slow.replay->Failed());
    EXPECT_TRUE(slow.replay->Finished());
    EXPECT_FALSE(m->quit);

    Drive quick("fast 1 1\nwait_until time > 100 5\n", m);
    EXPECT_LT(quick.Run(), 10);
    EXPECT_TRUE(quick.replay->Failed());
    EXPECT_TRUE(m->quit);
}

struct SteadyCase
{
    const char* name;
    const char* steps; // long enough to be under way over every counted frame
    bool tracked = false;
    bool folds = false;
};

class MachineSteady : public ::testing::TestWithParam<SteadyCase>
{
};

// The counted frames are a machine step's ordinary polls: the machine read, the reason it is not
// there yet written, keys pressed and let up and their events read by the input, as in the game,
// where a count of the running game's allocations must not count the replay driving it.
TEST_P(MachineSteady, PollsUnderWayAllocateNothing)
{
    const SteadyCase& c = GetParam();
    SimulatedMachine* m = nullptr;
    Drive drive(c.steps, m);
    m->tracked = c.tracked;
    m->folds = c.folds;
    const auto frame = [&] {
        drive.replay->Poll();
        input::KeyEvent event;
        while (drive.replay->Keys().NextEvent(event)) {
        }
        m->Step(drive.replay->HeldKeys());
    };
    // Up to speed and turning: the queues and the reason reach their size.
    for (int f = 0; f < 90; ++f)
        frame();
    bftest::HeapCounter::Start();
    for (int f = 0; f < 300; ++f)
        frame();
    const std::size_t allocations = bftest::HeapCounter::Stop();
    ASSERT_FALSE(drive.replay->Failed()) << drive.replay->FailureReason();
    ASSERT_FALSE(drive.replay->Finished()) << "the step ended before the count did";
    EXPECT_EQ(allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MachineSteady,
    ::testing::Values(SteadyCase{"DriveToOnWheels", "drive_to -200 300 2 600\n"},
                      SteadyCase{"DriveToOnTracks", "drive_to 250 -100 2 600\n", true},
                      SteadyCase{"DriveToFolding", "drive_to -150 250 2 600\n", false, true},
                      SteadyCase{"ReverseTo", "reverse_to 40 -300 2 600\n"},
                      SteadyCase{"DriveAlong", "drive_along 10 0 10 400 0.5 600\n"},
                      SteadyCase{"AimCab", "aim_cab Excavator 0 -100 0.01 600\n"},
                      SteadyCase{"HoldUntilEither",
                                 "hold_control Common \"Throttle Up\" until x > 1000 or speed > 1000 600\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
