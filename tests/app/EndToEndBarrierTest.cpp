// The real game in free play on the Quarry, the shipped machines at the game's own frame step: a
// machine brought square to each edge of the jobsite, at 12 m (or from 40 m, to hit it near its top
// speed), and pushed into the world's barrier at full throttle for 6 s and more, with its tool raised
// all the way, half or three quarters of the way, or lowered, nose first or backing; and the loader
// with its arm up pushed into the hopper's funnel between its legs. In every frame of the push and
// of driving away again it leans less than 15 degrees over to a side and pitches less than 15
// degrees, it faces within 30 degrees of where it faced as it set off (it neither swings round nor
// runs along the wall), and it drives at least 4 m away from what it pushed afterwards.

#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace bftest {
namespace {

struct Edge
{
    const char* name;
    const char* approach; // a way point that brings the machine clear of the pit and the hopper
    float x0, z0;         // where the line to the edge starts, 40 m inside
    float x, z;           // the point of the edge the line runs square into
    float reach = 8.0f;   // the push ends nearer than this to (x, z)
};

const Edge kEdges[] = {
    {"south", "", 128.0f, 40.0f, 128.0f, 0.0f},
    {"west", "drive_to 40 60 4 180\n", 40.0f, 128.0f, 0.0f, 128.0f},
    {"north", "drive_to 40 200 4 180\n", 128.0f, 216.0f, 128.0f, 256.0f},
    // Back inside the ring and down past the hopper to the east line well short of its start, so
    // that the machine has turned onto the line and runs along it straight before it sets off.
    {"east", "drive_to 160 200 4 180\ndrive_to 160 128 4 180\n", 216.0f, 128.0f, 256.0f, 128.0f},
    // Up the line between the hopper's legs to its middle: the raised tool meets the funnel's side,
    // 3 m out from the middle and 4.5 to 7.5 m up, with the machine's middle some 8 m short of it.
    {"hopper", "drive_to 181 100 4 180\n", 181.0f, 110.0f, 181.0f, 150.0f, 11.0f},
};

constexpr unsigned kSouth = 1, kWest = 2, kNorth = 4, kEast = 8, kAll = 15, kHopper = 16;

struct Push
{
    const char* name;
    const char* choose;  // the clicks on the machine list that pick it
    const char* tool;    // the steps that raise or lower its tool, before it sets off
    bool backing;        // pushed into the barrier backing up rather than nose first
    unsigned edges;      // which of kEdges, a bit each
    float runUp = 12.0f; // metres from the edge where the push starts
};

void PrintTo(const Push& p, std::ostream* os)
{
    *os << p.name;
}

// Metres from the machine to the edge's line, across the jobsite.
double ToEdge(const Edge& e, const LoggedState& s)
{
    return e.x0 == e.x ? std::fabs(double(e.z) - s.z) : std::fabs(double(e.x) - s.x);
}

std::string Line(const char* step, double x0, double z0, double x, double z, double metres)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s %.1f %.1f %.1f %.1f %.1f 240\n", step, x0, z0, x, z, metres);
    return line;
}

class BarrierPush : public ::testing::TestWithParam<Push>
{
};

TEST_P(BarrierPush, StaysLevelAgainstEveryEdgeAndDrivesAway)
{
    const Push& p = GetParam();
    const char* push = p.backing ? "Throttle Down" : "Throttle Up";
    const char* away = p.backing ? "Throttle Up" : "Throttle Down";
    std::string steps = StartSteps() +
                        std::string("click \"Main Window\" \"free play button\"\n"
                                    "wait_window \"Select Jobsite Window\"\n"
                                    "click \"Select Jobsite Window\" \"next button\"\n"
                                    "click \"Select Jobsite Window\" \"continue button\"\n"
                                    "wait_window \"Select Vehicle Window\"\n") +
                        p.choose +
                        "click \"Select Vehicle Window\" \"begin button\"\n"
                        "wait_window \"Game Window\" 300\n"
                        "wait_until time > 1.7 10\n" +
                        p.tool;
    for (std::size_t i = 0; i < std::size(kEdges); ++i) {
        const Edge& e = kEdges[i];
        if (!(p.edges & (1u << i)))
            continue;
        steps += e.approach;
        if (p.backing) {
            // Turned round near the edge, it backs square into it along the line.
            const double ix = 2.0 * e.x0 - e.x, iz = 2.0 * e.z0 - e.z; // 80 m inside
            steps += Line("drive_along", e.x0, e.z0, e.x, e.z, 20.0);
            steps += Line("drive_along", e.x0, e.z0, ix, iz, 40.0);
            steps += Line("reverse_along", ix, iz, e.x, e.z, 12.0);
        } else {
            // From afar: first to the line's start, 40 m further in than the push starts.
            const double in = (p.runUp + 40.0) / 40.0;
            const double ix = e.x + (e.x0 - e.x) * in, iz = e.z + (e.z0 - e.z) * in;
            if (p.runUp > 12.0f)
                steps += "drive_to " + std::to_string(int(ix)) + " " + std::to_string(int(iz)) + " 4 180\n";
            steps += Line("drive_along", ix, iz, e.x, e.z, p.runUp);
        }
        steps += std::string("mark ") + e.name +
                 "\n"
                 "log_state\n"
                 "hold_control Common \"" +
                 push + "\" until time > " + std::to_string(int(6.0f + (p.runUp - 12.0f) / 4.0f)) +
                 " 30\n"
                 "log_state\n"
                 "hold_control Common \"" +
                 away +
                 "\" until moved 6 or time > 10 20\n"
                 "log_state\n"
                 "hold_control Common Brake until speed < 0.3 or time > 5 20\n"
                 "mark after_" +
                 e.name + "\n";
    }
    steps += "key 1\n"
             "wait_window \"Quit Popup\"\n"
             "click \"Quit Popup\" yes\n"
             "wait_window \"Select Vehicle Window\" 60\n"
             "click \"Main Window\" \"quit button\"\n";

    EndToEndRun run(std::string("Barrier_") + p.name);
    ASSERT_TRUE(run.Run(steps, 1500.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit(std::string("the ") + p.name + " against the barrier");

    for (std::size_t i = 0; i < std::size(kEdges); ++i) {
        const Edge& e = kEdges[i];
        if (!(p.edges & (1u << i)))
            continue;
        const std::string part = Part(run, e.name);
        ASSERT_FALSE(part.empty()) << e.name << " never reached\n" << run.Log();
        const std::vector<LoggedState> s = LoggedStates(part);
        ASSERT_EQ(s.size(), 3u) << e.name;
        // s[1] holds the most it leaned while pushing, s[2] while driving away.
        const double swing = std::fabs(std::remainder(s[1].bearing - s[0].bearing, 360.0));
        EXPECT_LT(swing, 30.0) << e.name << ": it swung round while pushing";
        EXPECT_LT(s[1].mostPitch, 15.0) << e.name << " pushing";
        EXPECT_LT(s[1].mostRoll, 15.0) << e.name << " pushing";
        EXPECT_LT(s[2].mostPitch, 15.0) << e.name << " driving away";
        EXPECT_LT(s[2].mostRoll, 15.0) << e.name << " driving away";
        // It set off 12 m from the edge, reached the barrier and came away from it.
        EXPECT_LT(ToEdge(e, s[1]), e.reach) << e.name << ": it stopped short of the edge";
        const double moved = std::hypot(s[2].x - s[1].x, s[2].z - s[1].z);
        EXPECT_GE(moved, 4.0) << e.name << ": it did not drive away";
        EXPECT_GT(ToEdge(e, s[2]), ToEdge(e, s[1]) + 2.0) << e.name << ": it did not come away from the edge";
        std::printf("%-32s %-6s most pitch %5.1f / %5.1f deg, most roll %5.1f / %5.1f deg (pushing / away), "
                    "swung %4.1f deg, %4.1f m from the edge, moved %4.1f m\n",
                    p.name, e.name, s[1].mostPitch, s[2].mostPitch, s[1].mostRoll, s[2].mostRoll, swing,
                    ToEdge(e, s[1]), moved);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, BarrierPush,
    ::testing::Values(
        Push{"LoaderArmUp", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until arm = 1 or time > 10 20\n", false, kAll},
        Push{"LoaderArmDown", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Lower Arm\" until time > 3 20\n", false, kAll},
        Push{"LoaderArmUpBacking", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until arm = 1 or time > 10 20\n", true, kAll},
        Push{"TruckBedUpBacking", "click \"Select Vehicle Window\" \"dump truck\"\n",
             "hold_control DumpTruck \"Raise Bed\" until bed = 1 or time > 15 20\n", true, kSouth | kEast},
        Push{"LoaderArmUpFromAfar", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until arm = 1 or time > 10 20\n", false, kNorth, 40.0f},
        Push{"BulldozerBladeUp", "click \"Select Vehicle Window\" bulldozer\n",
             "hold_control Bulldozer \"Raise Scoop\" until time > 3 20\n", false, kAll},
        // From its rest, the arm rises a quarter radian a second over its 1.65 radians: half way up
        // in 2.1 s from the rest's 0.3 radians over its lowest, three quarters in 3.75 s.
        Push{"LoaderArmHalfUp", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until time > 2.1 20\n", false, kAll},
        Push{"LoaderArmThreeQuartersUp", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until time > 3.75 20\n", false, kAll},
        // Near its top speed. The line to the east edge from afar runs over the corner of the ring of
        // markers, which throws the machine off it before it reaches the edge.
        Push{"LoaderArmHalfUpFromAfar", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until time > 2.1 20\n", false, kSouth | kWest | kNorth,
             40.0f},
        Push{"LoaderArmThreeQuartersUpFromAfar", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until time > 3.75 20\n", false, kSouth | kWest | kNorth,
             40.0f},
        // The bed tips half a radian a second over its 0.9 radians. Half raised, it would catch the
        // hopper's funnel on the way east: it goes west instead.
        Push{"TruckBedHalfUpBacking", "click \"Select Vehicle Window\" \"dump truck\"\n",
             "hold_control DumpTruck \"Raise Bed\" until time > 0.9 20\n", true, kSouth | kWest},
        Push{"LoaderArmUpIntoHopper", "click \"Select Vehicle Window\" loader\n",
             "hold_control FrontEndLoaderScoop \"Raise Arm\" until arm = 1 or time > 10 20\n", false, kHopper, 16.0f}),
    [](const ::testing::TestParamInfo<Push>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
