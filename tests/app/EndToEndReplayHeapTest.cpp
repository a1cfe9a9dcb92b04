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

#include <cstdio>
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
    const std::string steps = StartSteps() +
                              "click \"Main Window\" \"training button\"\n"
                              "wait_window \"Select Vehicle Window\" 60\n"
                              "click \"Select Vehicle Window\" \"dump truck\"\n"
                              "click \"Select Vehicle Window\" \"begin button\"\n"
                              "wait_window \"Game Window\" 300\n"
                              "wait_until time > 1.7 10\n"
                              "key 1\n"
                              "drive_to 128 62 3 60\n"
                              "mark counting\n"
                              "count_heap " +
                              std::to_string(kFrames) +
                              "\n"
                              "drive_to 128 160 3 120\n"
                              "mark driven\n"
                              "click \"Game Window\" \"radio button\"\n"
                              "wait_hidden \"Game Window\" 60\n"
                              "wait_window \"Select Vehicle Window\" 60\n"
                              "click \"Main Window\" \"quit button\"\n";
    const bool exited = run.Run(steps, 900.0);
    if (run.Log().find("cannot count the heap") != std::string::npos)
        GTEST_SKIP() << "this build cannot count the heap";
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("steady driving's heap");

    // The count ended while the machine was still driving.
    const std::string& log = run.Log();
    const std::string sums = "Autopilot: heap " + std::to_string(kFrames) + " frames: ";
    const std::size_t summary = log.find(sums);
    ASSERT_NE(summary, std::string::npos) << log;
    EXPECT_LT(log.find("Autopilot: mark counting"), summary);
    EXPECT_LT(summary, log.find("Autopilot: mark driven")) << "the drive ended before the count";

    // Each share of the count: its allocations, the frames that allocated, the most in one frame.
    struct Share
    {
        unsigned long long total = 0, most = 0;
        int frames = -1;
    };
    Share all, replay, scripts, display, engine;
    ASSERT_EQ(std::sscanf(log.c_str() + summary + sums.size(),
                          "game thread %llu allocations in %d frames, at most %llu in one; replay %llu allocations in "
                          "%d frames, at most %llu in one; scripts %llu allocations in %d frames, at most %llu in one; "
                          "display %llu allocations in %d frames, at most %llu in one; engine %llu allocations in %d "
                          "frames, at most %llu in one",
                          &all.total, &all.frames, &all.most, &replay.total, &replay.frames, &replay.most,
                          &scripts.total, &scripts.frames, &scripts.most, &display.total, &display.frames,
                          &display.most, &engine.total, &engine.frames, &engine.most),
              15)
        << log.substr(summary, 400);
    EXPECT_EQ(all.total, replay.total + scripts.total + display.total + engine.total);
    for (const auto& [name, share] :
         {std::pair{"the game thread", all}, std::pair{"the replay", replay}, std::pair{"the scripts' calls", scripts},
          std::pair{"the display server's answers", display}, std::pair{"the engine", engine}})
        std::printf("[ heap ] %d frames of driving: %s %.2f allocations a frame in %d frames (at most %llu in one)\n",
                    kFrames, name, static_cast<double>(share.total) / kFrames, share.frames, share.most);
    EXPECT_LE(replay.frames, kGrowthFrames) << Part(run, "counting");
    // The game's own work outside the scripts: a steady frame allocates nothing; a frame the
    // terrain's detail changes in (the driver takes in the new lists) or a list first reaches a
    // size may.
    EXPECT_LE(engine.frames, kGrowthFrames) << Part(run, "counting");
}

} // namespace
} // namespace bftest
