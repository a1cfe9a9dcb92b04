// The real game driven by the replay through the dump truck's shipped training: over 300 frames of
// steady driving (the machine steered and throttled by its bound keys, the replay's drive_to
// closing the loop each frame) the replay's own work allocates in a handful of frames at most,
// those a container of its grows in, so a count of the running game's allocations counts the game
// and not the replay that drives it; and the engine's own work (the game thread outside its calls
// into the mission's script and outside the display server's library reading the pointer's place)
// allocates in a handful of frames at most as well. Every share's figures are printed.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <string>

namespace bftest {
namespace {

constexpr int kFrames = 300;
// Frames a container may grow in (a queue's block, a list reaching a new size) over the count.
constexpr int kGrowthFrames = 5;

TEST(EndToEndReplayHeap, SteadyDrivingAllocatesInAHandfulOfFramesAtMost)
{
    EndToEndRun run("ReplayHeap");
    // Up to speed before the count; the count's frames all fall inside the long drive north up the
    // yard's lane that follows it.
    const std::string steps = StartSteps() + TruckTrainingSteps() +
                              "wait_window \"Game Window\" 300\n"
                              "wait_until time > 1.7 10\n"
                              "key 1\n"
                              "drive_to 128 62 3 60\n"
                              "mark counting\n"
                              "count_heap " +
                              std::to_string(kFrames) +
                              "\n"
                              "drive_to 128 160 3 120\n"
                              "mark driven\n" +
                              RadioInAndQuitSteps();
    const bool exited = run.Run(steps, 900.0);
    if (run.Log().find("cannot count the heap") != std::string::npos)
        GTEST_SKIP() << "this build cannot count the heap";
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("steady driving's heap");

    // Each share of the count: its allocations, the frames that allocated, the most in one frame.
    const std::string& log = run.Log();
    HeapSums sums;
    const bool read = ReadHeapSums(log, kFrames, "driving", sums);
    ASSERT_NE(sums.at, std::string::npos) << log;
    ASSERT_TRUE(read) << log.substr(sums.at, 600);
    // The count ended while the machine was still driving.
    EXPECT_LT(log.find("Autopilot: mark counting"), sums.at);
    EXPECT_LT(sums.at, log.find("Autopilot: mark driven")) << "the drive ended before the count";
    EXPECT_EQ(sums.all.total,
              sums.replay.total + sums.scripts.total + sums.display.total + sums.engine.total + sums.driver.total);
    EXPECT_LE(sums.replay.frames, kGrowthFrames) << Part(run, "counting");
    // The game's own work outside the scripts: a steady frame allocates nothing; a frame the
    // terrain's detail changes in (the driver takes in the new lists) or a list first reaches a
    // size may.
    EXPECT_LE(sums.engine.frames, kGrowthFrames) << Part(run, "counting");
}

} // namespace
} // namespace bftest
