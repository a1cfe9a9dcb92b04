// The real game in free play on the Training Yard, at the replay's fixed frame step: the dump
// truck, both loaders and the hook crane, each after 1.5 s and after 3 s of "Throttle Up", hold a
// steering key with the throttle for 2 s, let it go and drive on for 3 s; and the dump truck, the
// scoop loader and the hook crane once more at half the frame step, as on a display of 60 frames a
// second. Each stays on its wheels (its roll never past 30 degrees in any frame) and covers at
// least 4 m after the turn. The driving check, run on the game's own data and on the Training
// Yard's ground where each machine stood, at the game's frame, drives the same held turns of the
// dump truck, the scoop loader and the hook crane, left and right, and at both frames, as the game
// does: the heading each turns, the way it covers while turning and the speed it ends the turn at
// agree within 10 %.

#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"
#include "tests/app/SharedPlay.h"

#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

struct Machine
{
    const char* label; // for the log's marks
    int downs;         // "vehicle down" presses from the machine before it
    const char* kind;  // as the driving check takes it
};

// In the order "vehicle down" brings them, from the dump truck the vehicle page begins with.
const Machine kTruck{"dump_truck", 0, "DumpTruck"}, kScoop{"scoop_loader", 3, "FrontEndLoaderScoop"},
    kFork{"fork_loader", 1, "FrontEndLoaderFork"}, kHook{"hook_crane", 1, "CraneHook"},
    kHookAfterScoop{"hook_crane", 2, "CraneHook"};

struct Round
{
    float throttle;    // seconds of throttle before the turn
    const char* steer; // the steering control held
    std::vector<Machine> machines;
    // The game's frame time: the replay's, or half of it as on a display of 60 frames a second,
    // where the game updates its machines twice for each step of the world.
    const char* frame = kReplayFrame;
};

constexpr const char* kSixtyAFrame = "0.0167";

const Round kRounds[] = {
    {1.5f, "Steer Left", {kTruck, kScoop, kFork, kHook}},
    {3.0f, "Steer Left", {kTruck, kScoop, kFork, kHook}},
    {1.5f, "Steer Right", {kTruck, kScoop, kHookAfterScoop}},
    {3.0f, "Steer Right", {kTruck, kScoop, kHookAfterScoop}},
    {1.5f, "Steer Left", {kTruck, kScoop, kHookAfterScoop}, kSixtyAFrame},
};

double FrameOf(const Round& r)
{
    return std::atof(r.frame);
}

std::string CaseName(const Round& r, const Machine& m)
{
    char name[96];
    std::snprintf(name, sizeof name, "%s_%.1f_%s%s", m.label, double(r.throttle), r.steer[6] == 'L' ? "left" : "right",
                  r.frame == kReplayFrame ? "" : "_60fps");
    return name;
}

class HeldTurnInGame : public SharedPlay<HeldTurnInGame>
{
protected:
    static void SetUpTestSuite()
    {
        std::string steps = StartSteps() + "click \"Main Window\" \"free play button\"\n"
                                           "wait_window \"Select Jobsite Window\"\n"
                                           "click \"Select Jobsite Window\" \"continue button\"\n";
        for (const Round& r : kRounds) {
            steps += "fast " + std::string(r.frame) +
                     " 100\n"
                     "wait_window \"Select Vehicle Window\" 60\n"
                     "click \"Select Vehicle Window\" \"dump truck\"\n"
                     "click \"Select Vehicle Window\" \"begin button\"\n"
                     "wait_window \"Game Window\" 300\n"
                     "wait_until time > 1.7 10\n";
            for (const Machine& m : r.machines) {
                for (int i = 0; i < m.downs; ++i)
                    steps += "click \"Game Window\" \"vehicle down\"\n";
                // Each step takes a frame of its own: the wait ends two frames before the steering
                // key goes down, so the throttle is held alone for exactly its seconds, and the
                // state is read after exactly 2 s of steering, its key let go a frame later.
                char timing[64], steering[64];
                std::snprintf(timing, sizeof timing, "wait_until time > %.3f 20\n",
                              double(r.throttle) - 2.4 * FrameOf(r));
                std::snprintf(steering, sizeof steering, "wait_until time > %.3f 20\n", 2.0 - 1.5 * FrameOf(r));
                steps += "wait_until time > 1 10\n"
                         "mark " +
                         CaseName(r, m) +
                         "\n"
                         "log_state\n"
                         "press Common \"Throttle Up\"\n" +
                         timing +
                         "log_state\n"
                         "press Common \"" +
                         r.steer + "\"\n" + steering +
                         "log_state\n"
                         "release Common \"" +
                         r.steer +
                         "\"\n"
                         "wait_until time > 3 20\n"
                         "log_state\n"
                         "release Common \"Throttle Up\"\n"
                         "hold_control Common Brake until speed < 0.3 or time > 8 20\n";
            }
            steps += "mark round_end\n"
                     "key 1\n"
                     "wait_window \"Quit Popup\"\n"
                     "click \"Quit Popup\" yes\n";
        }
        steps += "wait_window \"Select Vehicle Window\" 60\n"
                 "click \"Main Window\" \"quit button\"\n";
        Play("HeldTurn", steps, 1500.0, "held turns");
    }
    // The part of the log from the case's mark to the next mark.
    static std::string Part(const std::string& mark) { return bftest::Part(*run, mark); }
};

TEST_F(HeldTurnInGame, EveryMachineStaysOnItsWheelsAndDrivesOn)
{
    ASSERT_TRUE(exited) << "still running, killed\n" << run->Log();
    for (const Round& r : kRounds)
        for (const Machine& m : r.machines) {
            const std::string name = CaseName(r, m);
            const std::vector<LoggedState> s = LoggedStates(Part(name));
            ASSERT_EQ(s.size(), 4u) << name << "\n" << run->Log();
            double mostRoll = 0.0;
            for (const LoggedState& state : s)
                mostRoll = std::max(mostRoll, state.mostRoll);
            EXPECT_LT(mostRoll, 30.0) << name;
            const double after = std::hypot(s[3].x - s[2].x, s[3].z - s[2].z);
            EXPECT_GE(after, 4.0) << name;
            std::printf("%-28s speed at the turn %5.2f m/s, turned %6.1f deg, most roll %5.1f deg, %5.1f m after\n",
                        name.c_str(), s[1].speed, std::remainder(s[2].bearing - s[1].bearing, 360.0), mostRoll, after);
        }
}

// The driving check's rows: time, x, y, z, heading, speed (km/h).
struct Row
{
    float time, x, y, z, heading, speed;
};

struct Agreement
{
    const Round* round;
    Machine machine;
};

// Each machine of the short-throttle rounds, both ways, and at the shorter frame.
const Agreement kAgreements[] = {
    {&kRounds[0], kTruck}, {&kRounds[0], kScoop}, {&kRounds[0], kHook},
    {&kRounds[2], kTruck}, {&kRounds[2], kScoop}, {&kRounds[2], kHookAfterScoop},
    {&kRounds[4], kTruck}, {&kRounds[4], kScoop}, {&kRounds[4], kHookAfterScoop},
};

// The driving check's held turn of the machine beside the game's, from the game's log part.
void ExpectTheSameTurn(const Round& round, const Machine& machine, const std::string& part)
{
    SCOPED_TRACE(CaseName(round, machine));
    const std::vector<LoggedState> s = LoggedStates(part);
    ASSERT_EQ(s.size(), 4u);
    const char* game = std::getenv("BF_GAME_DIR");
    ASSERT_NE(game, nullptr);
    // The same keys, held for the same frames as the replay holds them, where the machine stood.
    char at[2][32], steer[64], throttle[64];
    std::snprintf(at[0], sizeof at[0], "%.3f", s[0].x);
    std::snprintf(at[1], sizeof at[1], "%.3f", s[0].z);
    std::snprintf(throttle, sizeof throttle, "Throttle Up@0-%.2f", double(round.throttle) + 2.0);
    std::snprintf(steer, sizeof steer, "%s@%.2f-%.2f", round.steer, double(round.throttle) - 0.01,
                  double(round.throttle) + 2.02);
    // The driving check draws nothing and runs as on a machine without a display: the display
    // server's client library keeps a block to the end of the process that would count as a leak.
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display ? display : "";
    unsetenv("DISPLAY");
    const ToolRun check = RunTool("BF_DRIVE_CHECK",
                                  {"--kind", machine.kind, "--root", game, "--jobsite", "TrainingYard", "--at", at[0],
                                   at[1], "--frame", round.frame, "--seconds", "3.5", throttle, steer},
                                  ToolErrors::Merge);
    if (display)
        setenv("DISPLAY", kept.c_str(), 1);
    ASSERT_EQ(check.status, 0) << check.out;
    std::vector<Row> rows;
    std::istringstream lines(check.out);
    for (std::string line; std::getline(lines, line);) {
        Row r{};
        if (std::sscanf(line.c_str(), "%f,%f,%f,%f,%f,%f", &r.time, &r.x, &r.y, &r.z, &r.heading, &r.speed) == 6)
            rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 8u) << check.out;
    const Row& start = rows[3]; // 1.5 s
    const Row& end = rows[7];   // 3.5 s
    ASSERT_NEAR(start.time, 1.5f, 1e-3f);
    const double checkTurned = std::remainder(double(end.heading - start.heading), 360.0);
    const double checkWay = std::hypot(end.x - start.x, end.z - start.z);
    const double checkSpeed = end.speed / 3.6;

    const double gameTurned = std::remainder(s[2].bearing - s[1].bearing, 360.0);
    const double gameWay = std::hypot(s[2].x - s[1].x, s[2].z - s[1].z);
    const double gameSpeed = s[2].speed;
    EXPECT_NEAR(checkTurned, gameTurned, 0.1 * std::fabs(gameTurned));
    EXPECT_NEAR(checkWay, gameWay, 0.1 * gameWay);
    EXPECT_NEAR(checkSpeed, gameSpeed, 0.1 * std::fabs(gameSpeed));
    std::printf("%-28s game %6.1f deg over %5.2f m ending at %5.2f m/s, driving check %6.1f deg over %5.2f m "
                "ending at %5.2f m/s\n",
                CaseName(round, machine).c_str(), gameTurned, gameWay, gameSpeed, checkTurned, checkWay, checkSpeed);
}

TEST_F(HeldTurnInGame, TheDrivingCheckTurnsEachMachineAsTheGameDoes)
{
    ASSERT_TRUE(exited) << "still running, killed";
    for (const Agreement& a : kAgreements)
        ExpectTheSameTurn(*a.round, a.machine, Part(CaseName(*a.round, a.machine)));
}

} // namespace
} // namespace bftest
