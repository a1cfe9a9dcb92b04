// The real game on a career job of two machines in the Quarry: the job's second machine stands
// where its script set it down, on a 4 % grade or on the steepest ramp of the jobsite, facing down
// the slope, while the player drives the first back and forth for a minute. The player then switches
// to the second: it stands within half a metre of where it was set down.
//
// The job is written into the game folder's first career place for the run; its script finds the
// spot on the shipped Quarry's ground and prints it, so the test reads where it was set down.

#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"
#include "tests/app/WalkThrough.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace bftest {
namespace {

struct Spot
{
    const char* name;
    const char* kind;  // the second machine's class
    const char* label; // its name in the machine list
    // The grade the spot is chosen for along the machine's length: the one nearest this, or the
    // steepest on which it stands square (no more than 3 % across) when negative.
    double grade;
};

void PrintTo(const Spot& s, std::ostream* os)
{
    *os << s.name;
}

// A career job of two machines: a dump truck at the Quarry's start and the second machine on the
// spot, clear of where the truck drives (x 100-156, z up to 170) and away from the jobsite's
// edges. The objective can never be done: the player leaves the job.
std::string ParkedJob(const Spot& s)
{
    char grade[32];
    std::snprintf(grade, sizeof grade, "%.3f", s.grade);
    return std::string("import math\n"
                       "import os\n"
                       "import Levels\n"
                       "import Missions\n"
                       "from Missions import Common\n"
                       "\n"
                       "detail = Common.careerDetail(1, 'Parked', 'Two machines.', 'Quarry', accuracyType=4,\n"
                       "                             safetyType=0, perfect=240, worst=600)\n"
                       "WANT = ") +
           grade +
           "\n"
           "\n"
           "\n"
           "def rise(level, x, z, dx, dz, half):\n"
           "    return (level.GetHeight(x + dx * half, z + dz * half) -\n"
           "            level.GetHeight(x - dx * half, z - dz * half)) / (2.0 * half)\n"
           "\n"
           "\n"
           "def spot(level):\n"
           "    best = None\n"
           "    for x in range(40, 218, 2):\n"
           "        for z in range(40, 218, 2):\n"
           "            if 100 < x < 156 and z < 170:\n"
           "                continue\n"
           "            for yaw in (0.0, Common.FACE_NORTH, Common.FACE_SOUTH, Common.FACE_WEST):\n"
           "                dx, dz = math.cos(yaw), -math.sin(yaw)\n"
           "                down = -rise(level, x, z, dx, dz, 4.0)\n"
           "                across = abs(rise(level, x, z, -dz, dx, 1.5))\n"
           "                if down <= 0.0 or across > 0.03:\n"
           "                    continue\n"
           "                score = -down if WANT < 0 else abs(down - WANT) + across\n"
           "                if best is None or score < best[0]:\n"
           "                    best = (score, x, z, yaw, down)\n"
           "    return best\n"
           "\n"
           "\n"
           "def build():\n"
           "    level = Levels.createLevel(Common.QUARRY)\n"
           "    job = Common.Job(detail, 0)\n"
           "    job.addVehicle(Common.DUMP_TRUCK, 128.0, 48.0)\n"
           "    score, x, z, yaw, down = spot(level)\n"
           "    job.addVehicle('" +
           s.kind +
           "', float(x), float(z), yaw)\n"
           "    with open(os.path.join(os.path.dirname(__file__), 'spot.txt'), 'w') as f:\n"
           "        f.write('set down at x %.2f z %.2f grade %.4f\\n' % (x, z, down))\n"
           "    job.objective('Drive', lambda: False, 'Drive the truck.', (128.0, 80.0))\n"
           "    Common.startJob(job, level)\n"
           "    job.offerVehicles([0, 'Dump Truck', 1, '" +
           s.label +
           "'])\n"
           "    return job\n"
           "\n"
           "\n"
           "Missions.register(detail, build)\n";
}

class ParkedMachine : public ::testing::TestWithParam<Spot>
{
};

TEST_P(ParkedMachine, StaysWhereItWasSetDownWhileThePlayerDrivesTheOther)
{
    const Spot& s = GetParam();
    EndToEndRun run(std::string("Parked_") + s.name);
    std::ofstream(run.Game() / "Missions" / "Job01.py", std::ios::binary | std::ios::trunc) << ParkedJob(s);

    // Four rounds of 4 s ahead and 8 s back at full throttle, braking to a stop between: a minute
    // and more of driving.
    std::string drive;
    for (int i = 0; i < 4; ++i)
        drive += "hold_control Common \"Throttle Up\" until time > 4 20\n"
                 "hold_control Common Brake until speed < 0.3 or time > 4 20\n"
                 "hold_control Common \"Throttle Down\" until time > 8 20\n"
                 "hold_control Common Brake until speed < 0.3 or time > 4 20\n";
    const std::string steps = StartSteps() + NewCareerPlayerSteps("Parker") + BeginJob(1, false) +
                              "wait_until time > 1.7 10\n"
                              "key 1\n"
                              "mark driving\n"
                              "log_state\n" +
                              drive +
                              "log_state\n"
                              "mark switched\n"
                              "click \"Game Window\" \"vehicle down\"\n"
                              "wait_until time > 0.5 10\n"
                              "log_state\n"
                              "mark left\n"
                              "key 1\n"
                              "wait_window \"Quit Popup\"\n"
                              "click \"Quit Popup\" yes\n" +
                              LeaveResultPage() +
                              "wait_window \"Career Status Window\" 60\n"
                              "click \"Main Window\" \"quit button\"\n";
    ASSERT_TRUE(run.Run(steps, 900.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit(std::string("the parked ") + s.name);

    double x = 0, z = 0, grade = 0;
    const std::string spot = ReadFileText(run.Game() / "Missions" / "spot.txt");
    ASSERT_EQ(std::sscanf(spot.c_str(), "set down at x %lf z %lf grade %lf", &x, &z, &grade), 3) << spot;
    if (s.grade > 0) {
        EXPECT_NEAR(grade, s.grade, 0.005) << "no spot of that grade";
    } else {
        EXPECT_GT(grade, 0.06) << "the steepest spot is not steep";
    }

    const std::vector<LoggedState> driving = LoggedStates(Part(run, "driving"));
    ASSERT_EQ(driving.size(), 2u) << run.Log();
    const double driven = std::hypot(driving[1].x - driving[0].x, driving[1].z - driving[0].z);
    const std::vector<LoggedState> second = LoggedStates(Part(run, "switched"));
    ASSERT_EQ(second.size(), 1u) << run.Log();
    const double moved = std::hypot(second[0].x - x, second[0].z - z);
    EXPECT_LT(moved, 0.5) << "the " << s.kind << " set down at (" << x << ", " << z << ") on a grade of "
                          << 100.0 * grade << " % stands at (" << second[0].x << ", " << second[0].z << ")";
    std::printf("%-10s %-20s grade %4.1f %% at (%5.1f, %5.1f): moved %.2f m; the truck ended %.1f m from its start\n",
                s.name, s.kind, 100.0 * grade, x, z, moved, driven);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, ParkedMachine,
                         ::testing::Values(Spot{"Grade4Truck", "DumpTruck", "Second Truck", 0.04},
                                           Spot{"Grade4Loader", "FrontEndLoaderScoop", "Loader", 0.04},
                                           Spot{"SteepestLoader", "FrontEndLoaderScoop", "Loader", -1.0}),
                         [](const ::testing::TestParamInfo<Spot>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
