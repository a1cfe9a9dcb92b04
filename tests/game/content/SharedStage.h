#pragma once
// One jobsite stage for a whole test program, made on first use (on the screen that use asks for)
// and taken down when the tests end (before the program's statics go), so the tests of one jobsite
// share one build.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "tests/game/content/JobsiteStage.h"

namespace bfjobsite {

class StageEnvironment : public ::testing::Environment
{
public:
    static JobsiteStage& Stage(StageScreen screen = {})
    {
        if (!stage_)
            stage_ = new JobsiteStage(std::getenv("BF_GAME_DIR"), screen);
        return *stage_;
    }
    void TearDown() override
    {
        delete stage_;
        stage_ = nullptr;
    }

private:
    static inline JobsiteStage* stage_ = nullptr;
};
inline ::testing::Environment* const g_stageEnvironment = ::testing::AddGlobalTestEnvironment(new StageEnvironment);

// Builds the jobsite of that name on the shared stage unless it stands already.
inline void BuildShared(const std::string& name)
{
    ASSERT_NE(std::getenv("BF_GAME_DIR"), nullptr) << "run through CTest, which names the game folder";
    JobsiteStage& stage = StageEnvironment::Stage();
    ASSERT_TRUE(stage.graphicsOk);
    ASSERT_TRUE(stage.scriptsOk) << stage.errors;
    std::string problem;
    ASSERT_TRUE(stage.Build(name, problem)) << name << ": " << problem;
}

// The player's hands on one vehicle of the shared stage's jobsite: its controls pressed through the
// keyboard for so many of the stage's frames.
struct Hands
{
    qwVehicle* vehicle = nullptr;

    static qwLevel& Level() { return StageEnvironment::Stage().Level(); }
    static void Frames(int n) { StageEnvironment::Stage().Frames(n); }

    // Presses or releases the control; the test fails when it is not on the keyboard.
    void Hold(const char* control, bool down) const
    {
        ASSERT_TRUE(HoldControl(Level(), *vehicle, control, down)) << control;
    }
    // Holds the control for that many frames.
    void Press(const char* control, int frames) const
    {
        Hold(control, true);
        Frames(frames);
        Hold(control, false);
    }
    // Holds the control until done() or the frames run out; true when done.
    template <class Done> bool HoldUntil(const char* control, int frames, Done done) const
    {
        Hold(control, true);
        int f = 0;
        for (; f < frames && !done(); ++f)
            Frames(1);
        Hold(control, false);
        return f < frames;
    }
};

} // namespace bfjobsite
