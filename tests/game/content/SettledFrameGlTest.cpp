// A frame that settles after the work: a minute of a bulldozer's digging in the Quarry leaves
// clumps, dust and dug ground behind, and once the machine stands and nothing moves, a drawn
// frame sends the GL no more vertex and index bytes than twice what the same view sent before the
// work, within 5 s of the last movement, and either frame sends no more than a standing view's own
// few moving things need (the help arrow turning, the HUD): a frame that placed every still piece
// again sends tens of kilobytes both times. Drawn on the headless OpenGL device with the shipped
// content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <string>

#include "tests/game/content/DigScenario.h"
#include "tests/game/content/SharedStage.h"
#include "tests/support/gl/HeadlessGlTest.h"

namespace {

using bfjobsite::DigScenario;

class SettledFrame : public bftest::HeadlessGlTest
{
};

// What a standing frame may send at most: the arrow and the HUD's quads, with room to spare.
constexpr double kStandingBytes = 16.0 * 1024.0;

TEST_F(SettledFrame, SendsNoMoreThanBeforeTheWorkOnceNothingMoves)
{
    ASSERT_NE(std::getenv("BF_GAME_DIR"), nullptr) << "run through CTest, which names the game folder";
    bfjobsite::JobsiteStage& stage =
        bfjobsite::StageEnvironment::Stage({true, DigScenario::kWidth, DigScenario::kHeight});
    DigScenario scenario(stage);
    std::string problem;
    ASSERT_TRUE(scenario.Prepare(problem)) << problem;

    const double before = scenario.BytesPerFrame(30);
    const float dugBefore = scenario.Dug();
    // A minute's work, drawn every fourth frame as a slow machine would.
    ASSERT_TRUE(scenario.Dig(60, 4)) << "the bulldozer's blade or throttle is not on the keyboard";
    EXPECT_GT(scenario.Dug(), dugBefore) << "the work dug nothing";
    // 5 s for the last clumps to settle and their dust to die down, the machine standing.
    scenario.Run(5 * DigScenario::kFramesPerSecond, 1);
    const double after = scenario.BytesPerFrame(30);
    std::printf("standing frame: %.0f bytes before the work, %.0f after it\n", before, after);
    ASSERT_GT(before, 0.0) << "the view before the work sent nothing: the help arrow should turn in it";
    EXPECT_LE(before, kStandingBytes) << "a standing frame before the work sends what is still again";
    EXPECT_LE(after, kStandingBytes) << "a standing frame after the work sends what is still again";
    EXPECT_LE(after, 2.0 * before) << "a standing frame after the work sends " << after << " bytes against " << before
                                   << " before it";
}

} // namespace
