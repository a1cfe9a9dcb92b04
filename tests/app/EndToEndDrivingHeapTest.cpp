// The real game driven by the replay through the dump truck's shipped training on the Training
// Yard, by its bound keys, every frame drawn at the game's frame step: over 200 frames of driving
// up the yard's lane, stopping and backing down it (the reversing beep looping), the game thread's
// own work allocates nothing. What is not the game's own is told apart by where it is called from:
// the replay's poll, the display server's library answering where the pointer is, and the GL
// driver (which builds its programs for states it has not drawn with on the game thread as it
// draws). The mission script's calls are the game's own and allocate nothing either. Other threads
// (the sound mixer's, the driver's rasterisers) allocate on their own clocks and are not counted.
// The count starts as the truck first moves off: the beep's first reverse is among its frames.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bftest {
namespace {

constexpr int kFrames = 200;

TEST(EndToEndDrivingHeap, DrivingAndReversingAllocateNothingOutsideTheDriver)
{
    EndToEndRun run("DrivingHeap");
    // The count starts two seconds after the yard is built, its frames drawn since; the drive up
    // the lane brings new props and ground into view, then the truck stops and backs down it.
    const std::string steps = StartSteps() + TruckTrainingSteps() +
                              "fast 0.0333 1\n"
                              "wait_window \"Game Window\" 300\n"
                              "wait_until time > 1.7 10\n"
                              "key 1\n"
                              "mark counting\n"
                              "count_heap " +
                              std::to_string(kFrames) +
                              "\n"
                              "drive_to 128 70 3 120\n"
                              "mark reversing\n"
                              "log_state\n"
                              "reverse_to 128 40 3 120\n"
                              "mark driven\n"
                              "log_state\n" +
                              RadioInAndQuitSteps();
    const bool exited = run.Run(steps, 900.0);
    if (run.Log().find("cannot count the heap") != std::string::npos)
        GTEST_SKIP() << "this build cannot count the heap";
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("driving's heap");

    const std::string& log = run.Log();
    HeapSums sums;
    const bool read = ReadHeapSums(log, kFrames, "driving and reversing", sums);
    ASSERT_NE(sums.at, std::string::npos) << log;
    ASSERT_TRUE(read) << log.substr(sums.at, 600);
    // The count ended while the truck was backing down the lane.
    const std::size_t reversing = log.find("Autopilot: mark reversing");
    ASSERT_LT(log.find("Autopilot: mark counting"), reversing);
    EXPECT_LT(reversing, sums.at) << "the count ended before the truck reversed";
    EXPECT_LT(sums.at, log.find("Autopilot: mark driven")) << "the reverse ended before the count";
    const std::vector<LoggedState> states = LoggedStates(Part(run, "reversing") + Part(run, "driven"));
    ASSERT_EQ(states.size(), 2u) << Part(run, "reversing");
    EXPECT_LT(states[1].z, states[0].z - 20.0) << "the truck did not back down the lane";

    // The game's own work, the mission's script included (its calls allocate nothing here either).
    EXPECT_EQ(sums.engine.total, 0u) << Part(run, "counting");
    EXPECT_EQ(sums.scripts.total, 0u) << Part(run, "counting");
}

} // namespace
} // namespace bftest
