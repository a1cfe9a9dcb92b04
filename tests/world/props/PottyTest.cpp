// The porta-potties' voice-overs: at most one line every five seconds from the start of the
// program, never the same line twice in a row, whatever hits the porta-potty.

#include <gtest/gtest.h>

#include <regex>

#include "tests/world/props/PropsFixture.h"

namespace bftest {
namespace {

// Its helper sends an empty collision event, so these tests check timing and the choice of line,
// not what was hit.
class PottyTest : public PropsTest
{
protected:
    // Hits the porta-potty once; the lines played so far.
    std::size_t Hit()
    {
        potties->OnPottyHit(CollisionEvent{});
        // Counts every sound line the recorder has seen, so a hit that plays nothing leaves the
        // count unchanged.
        return recorder.Lines("sound ").size();
    }
};

TEST_F(PottyTest, EightLinesAndATimerFromTheStart)
{
    EXPECT_EQ(potties->GetTimer(), 0.0f);
    EXPECT_EQ(potties->GetLine(0), "Sounds/Voiceovers/Potty/Potty1.wav");
    EXPECT_EQ(potties->GetLine(7), "Sounds/Voiceovers/Potty/Potty8.wav");
    EXPECT_EQ(PottyManager::GetLastLine(), -1);
    // Hits every frame through the first five seconds play nothing.
    for (int frame = 0; frame < 150; ++frame) {
        // 150 frames of 1/30 s reach exactly five seconds, and five is not enough.
        potties->Update(1.0f / 30);
        EXPECT_EQ(Hit(), 0u) << frame;
    }
}

TEST_F(PottyTest, ALinePlaysOnlyMoreThanFiveSecondsAfterTheLast)
{
    // Six seconds puts the timer past five, so the first hit plays.
    potties->Update(6);
    EXPECT_EQ(Hit(), 1u);
    potties->Update(4);
    EXPECT_EQ(Hit(), 1u) << "4 s later";
    potties->Update(2);
    EXPECT_EQ(Hit(), 2u) << "6 s after the last line; the hit between did not restart the wait";
    const std::vector<std::string> lines = recorder.Lines("sound ");
    EXPECT_NE(lines[0], lines[1]);
}

TEST_F(PottyTest, FiveSecondsExactlyIsNotEnough)
{
    potties->Update(6);
    ASSERT_EQ(Hit(), 1u);
    // Ten half-second steps bring the timer to exactly 5.0, which is still not enough. The next
    // 0.01 s crosses it.
    for (int n = 0; n < 10; ++n)
        potties->Update(0.5f);
    EXPECT_EQ(potties->GetTimer(), 5.0f);
    EXPECT_EQ(Hit(), 1u);
    potties->Update(0.01f);
    EXPECT_EQ(Hit(), 2u);
    // Playing a line restarts the timer at 0.
    EXPECT_EQ(potties->GetTimer(), 0.0f);
    const std::vector<std::string> lines = recorder.Lines("sound ");
    EXPECT_NE(lines[0], lines[1]);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(sound Sounds/Voiceovers/Potty/Potty[1-8]\.wav 0)"))) << line;
}

TEST_F(PottyTest, AScrapeReportedEveryFramePlaysALineEveryFiveSeconds)
{
    potties->Update(6);
    int frames = 0;
    // A line plays at the first frame and then each time the timer passes five seconds, about
    // every 151 frames: at frames 151, 302 and 453, four lines in 600 frames.
    for (; frames < 600; ++frames) { // 20 s at 30 frames a second
        Hit();
        potties->Update(1.0f / 30);
    }
    const std::vector<std::string> lines = recorder.Lines("sound ");
    EXPECT_EQ(lines.size(), 4u);
    for (std::size_t n = 1; n < lines.size(); ++n)
        EXPECT_NE(lines[n], lines[n - 1]) << n;
}

TEST_F(PottyTest, APlacedPottyComplainsWhenSomethingLandsOnIt)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    // The level is made current before the potty is placed.
    levels->SetLevel(level.get(), false);
    const std::string potty = WriteBox("Resources/Levels/Models/porta_potty.qmf", {1, 2, 1}, 0.0f);
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{5, 5, {7, 7, 7}}}));
    ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
    level->AssignQMFToColor(potty, 7, 7, 7, 0, 0, 0, 0, 0, 0, -1, 0);
    level->PlaceQMFs();
    ASSERT_EQ(Named(*level, potty).size(), 1u);
    // Past the five-second wait, so the first impact may play.
    potties->Update(6);
    const qwVector3 at = Body(Named(*level, potty)[0])->GetPosition();
    // A box 2.5 m above the potty falling at 5 m/s. Up to 60 steps let it land, stopping at the
    // first voice-over.
    PhysicalObject* box = AddBox(*level, {at.x, at.y + 2.5f, at.z});
    Body(box)->SetLinearVelocity({0, -5, 0});
    for (int n = 0; n < 60 && recorder.Lines("sound Sounds/Voiceovers").empty(); ++n)
        Play(1);
    EXPECT_EQ(recorder.Lines("sound Sounds/Voiceovers").size(), 1u);
}

} // namespace
} // namespace bftest
