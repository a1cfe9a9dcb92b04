// The real game in free play on the Quarry: the scoop loader with its arm raised all the way, driven
// square into each edge of the jobsite and pushed against the world's barrier at full throttle for
// 6 s. It stays under 15 degrees of pitch and roll in every frame of the push, and backs away from
// the barrier afterwards.

#include "tests/app/EndToEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

struct Edge
{
    const char* name;
    const char* approach; // steps that bring the loader clear of the pit and the hopper first
    float x0, z0, x, z;   // the line it drives along into the edge
};

const Edge kEdges[] = {
    {"south", "", 128.0f, 30.0f, 128.0f, 0.0f},
    {"west", "drive_to 30 60 4 180\n", 30.0f, 128.0f, 0.0f, 128.0f},
    {"north", "drive_to 40 200 4 180\n", 128.0f, 226.0f, 128.0f, 256.0f},
    {"east", "drive_to 226 210 4 180\n", 226.0f, 128.0f, 256.0f, 128.0f},
};

struct State
{
    double x = 0, z = 0, mostRoll = 0, mostPitch = 0;
};

std::vector<State> States(const std::string& part)
{
    std::vector<State> states;
    std::istringstream in(part);
    for (std::string line; std::getline(in, line);) {
        State s;
        double y = 0, bearing = 0, speed = 0, roll = 0, pitch = 0;
        if (std::sscanf(line.c_str(),
                        "Autopilot: state: x %lf y %lf z %lf bearing %lf speed %lf roll %lf pitch %lf most_roll %lf "
                        "most_pitch %lf",
                        &s.x, &y, &s.z, &bearing, &speed, &roll, &pitch, &s.mostRoll, &s.mostPitch) == 9)
            states.push_back(s);
    }
    return states;
}

TEST(EndToEnd, TheScoopLoaderWithItsArmUpPushesIntoEveryEdgeAndBacksAway)
{
    std::string steps = "key 1\n"
                        "fast 0.0333 100\n"
                        "wait_window \"Main Window\" 120\n"
                        "click \"Main Window\" \"free play button\"\n"
                        "wait_window \"Select Jobsite Window\"\n"
                        "click \"Select Jobsite Window\" \"next button\"\n"
                        "click \"Select Jobsite Window\" \"continue button\"\n"
                        "wait_window \"Select Vehicle Window\"\n"
                        "click \"Select Vehicle Window\" loader\n"
                        "click \"Select Vehicle Window\" \"begin button\"\n"
                        "wait_window \"Game Window\" 300\n"
                        "wait_until time > 1.7 10\n"
                        "hold_control FrontEndLoaderScoop \"Raise Arm\" until arm = 1 or time > 10 20\n";
    for (const Edge& e : kEdges) {
        char line[160];
        std::snprintf(line, sizeof line, "drive_along %.1f %.1f %.1f %.1f 8 240\n", double(e.x0), double(e.z0),
                      double(e.x), double(e.z));
        steps += std::string(e.approach) + line + "mark " + e.name +
                 "\n"
                 "log_state\n"
                 "hold_control Common \"Throttle Up\" until time > 6 20\n"
                 "log_state\n"
                 "hold_control Common \"Throttle Down\" until moved 4 or time > 10 20\n"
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

    EndToEndRun run("Barrier");
    ASSERT_TRUE(run.Run(steps, 1500.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("the loader against the barrier");

    const std::string& log = run.Log();
    for (const Edge& e : kEdges) {
        const std::size_t begin = log.find(std::string("Autopilot: mark ") + e.name + "\n");
        ASSERT_NE(begin, std::string::npos) << e.name << " never reached\n" << log;
        const std::size_t end = log.find("Autopilot: mark after_", begin);
        const std::vector<State> s = States(log.substr(begin, end == std::string::npos ? end : end - begin));
        ASSERT_EQ(s.size(), 3u) << e.name;
        EXPECT_LT(s[1].mostPitch, 15.0) << e.name;
        EXPECT_LT(s[1].mostRoll, 15.0) << e.name;
        // It reached the barrier (the edge lies 8 m ahead of where the push began) and backed away.
        const double toEdge = std::hypot(double(e.x) - s[1].x, double(e.z) - s[1].z);
        EXPECT_LT(toEdge, 7.0) << e.name << ": it stopped short of the edge";
        EXPECT_GE(std::hypot(s[2].x - s[1].x, s[2].z - s[1].z), 4.0) << e.name << ": it did not back away";
        std::printf("%-6s most pitch %5.1f deg, most roll %5.1f deg pushing, %4.1f m from the edge, backed %4.1f m\n",
                    e.name, s[1].mostPitch, s[1].mostRoll, toEdge, std::hypot(s[2].x - s[1].x, s[2].z - s[1].z));
    }
}

} // namespace
} // namespace bftest
