// The demo jobsite's playable mode in a real window under Xvfb, driven by a scripted key list:
// Tab at frame 10 hands the player the second machine, the up arrow drives it forward, the first
// machine stays where it stood, and the program ends after its last frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunTool.h"

namespace {

TEST(DemoWindow, TabPicksTheNextMachineAndTheUpArrowDrivesIt)
{
    // Mesa's GL driver leaves allocations behind when SDL unloads it, belonging to no module a
    // suppression could name; the headless demo run checks the program's own leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0").c_str(), 1);
    const bftest::ToolRun run = bftest::RunTool("BF_DEMO_JOBSITE", {"--play", "--content", std::getenv("BF_GAME_DIR"),
                                                                    "--frames", "90", "--keys", "Tab@10,Up@20-80"});
    ASSERT_EQ(run.status, 0) << run.out;

    std::istringstream in(run.out);
    std::string word;
    std::vector<std::pair<int, int>> changes; // frame, machine
    std::vector<double> moved;
    while (in >> word) {
        if (word == "current") {
            int frame = 0, index = 0;
            in >> frame >> index;
            changes.emplace_back(frame, index);
        } else if (word == "moved") {
            std::size_t index = 0;
            double metres = 0.0;
            in >> index >> metres;
            if (index == moved.size())
                moved.push_back(metres);
        }
    }
    ASSERT_EQ(changes.size(), 2u) << run.out;
    EXPECT_EQ(changes[0], std::make_pair(0, 0));
    EXPECT_EQ(changes[1].second, 1);
    EXPECT_GE(changes[1].first, 10);
    EXPECT_LE(changes[1].first, 12);
    ASSERT_EQ(moved.size(), 10u) << run.out;
    EXPECT_GT(moved[1], 1.0);
    EXPECT_LT(moved[0], 0.05);
}

} // namespace
