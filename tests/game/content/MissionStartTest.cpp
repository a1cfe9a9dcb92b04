// Every shipped mission starts on its jobsite as the menus start it: the script builds the level
// and the mission with its objectives, the intro's camera flight brings the picture back from
// black, showing the jobsite from its first frame to its last, and ends by itself, or at once on
// Esc; and the career offers a choice of machines and tools on several jobs and a countdown on some,
// each running out with the career's clock.

#include "tests/game/content/MissionPlayFixture.h"

#include "render/scene/qwCamera.h"
#include "world/level/qwLevel.h"

#include <cmath>
#include <set>
#include <sstream>

using game::MissionDetail;

namespace contenttest {
namespace {

const int kAllMissions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

class MissionStart : public MissionPlay, public ::testing::WithParamInterface<int>
{
protected:
    // Empty when the camera shows the jobsite: it stands clear above the ground and the middle of
    // the picture falls on the terrain some way ahead, so neither the inside of a hill nor a face
    // full of close ground or of empty sky fills the screen; else what it sees instead.
    std::string JobsiteInView()
    {
        qwLevel* level = levels.GetCurrentLevel();
        float width = 0.0f, depth = 0.0f;
        if (!level || !level->Terrain().Size(width, depth))
            return "no terrain";
        qwVector3 forward, up;
        Camera().GetViewAxes(forward, up);
        const qwVector3 eye = Camera().GetPosition();
        const auto onSite = [&](float x, float z) { return x >= 0.0f && z >= 0.0f && x <= width && z <= depth; };
        std::ostringstream seen;
        seen << "eye (" << eye.x << ", " << eye.y << ", " << eye.z << ") looking (" << forward.x << ", " << forward.y
             << ", " << forward.z << "): ";
        if (onSite(eye.x, eye.z) && eye.y < level->GetHeight(eye.x, eye.z) + kClear)
            return seen.str() + "inside or against the ground";
        for (float along = 0.0f; along < kFarthest; along += 0.5f) {
            const float x = eye.x + forward.x * along, y = eye.y + forward.y * along, z = eye.z + forward.z * along;
            if (onSite(x, z) && y <= level->GetHeight(x, z)) {
                if (along < kNearest)
                    return seen.str() + "ground " + std::to_string(along) + " m ahead";
                return "";
            }
        }
        return seen.str() + "no jobsite ahead";
    }

    static constexpr float kClear = 1.5f, kNearest = 8.0f, kFarthest = 800.0f;
};

TEST_P(MissionStart, BuildsItsJobsiteAndItsIntroEndsByItself)
{
    const MissionDetail detail = Detail(GetParam());
    std::set<std::string> jobsites;
    for (const qwLevelMgr::LevelDetail& site : levels.EnumAvailable())
        jobsites.insert(site.name);
    EXPECT_EQ(jobsites.count(detail.level_name), 1u) << detail.level_name;

    game::GameWindow* hud = Begin(detail);
    ASSERT_NE(hud, nullptr) << scripts->AllErrors();
    ASSERT_NE(missions.GetMission(), nullptr);
    EXPECT_FALSE(missions.GetMission()->GetObjectives().empty());
    EXPECT_EQ(missions.GetMission()->missionID, detail.id);
    ASSERT_NE(levels.GetCurrentLevel(), nullptr);
    EXPECT_GT(levels.GetCurrentLevel()->Vehicles().Count(), 0);
    EXPECT_TRUE(hud->IsIntroPlaying());
    EXPECT_FALSE(FadedIn());

    int frames = 0, blind = 0;
    std::string firstBlind;
    while (hud->IsIntroPlaying() && frames < 30 * FramesPerSecond()) {
        Frame();
        ++frames;
        if (!hud->IsIntroPlaying())
            break;
        const std::string view = JobsiteInView();
        if (!view.empty() && blind++ == 0)
            firstBlind = "frame " + std::to_string(frames) + ": " + view;
    }
    // From its first frame to its last, the flight shows the jobsite.
    EXPECT_EQ(blind, 0) << firstBlind;
    EXPECT_FALSE(hud->IsIntroPlaying()) << "after " << frames << " frames";
    EXPECT_TRUE(FadedIn());
    EXPECT_EQ(scripts->AllErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Shipped, MissionStart, ::testing::ValuesIn(kAllMissions));

TEST_F(MissionPlay, EscEndsEveryIntroAtOnceAndTheCareerOffersChoices)
{
    int severalMachines = 0, severalTools = 0, countdowns = 0;
    for (int id : kAllMissions) {
        SCOPED_TRACE("mission " + std::to_string(id));
        const MissionDetail detail = Detail(id);
        game::GameWindow* hud = Begin(detail);
        ASSERT_NE(hud, nullptr) << scripts->AllErrors();
        Frame();
        ASSERT_TRUE(hud->IsIntroPlaying());
        hud->OnKey(Special(kEsc));
        EXPECT_FALSE(hud->IsIntroPlaying());
        Frames(2);
        if (detail.training < 0) {
            severalMachines += hud->Panels().GetVehicleLabels().size() > 1;
            severalTools += hud->Panels().GetToolLabels().size() > 1;
            countdowns += Visible(*hud, "time remaining group") && hud->GetTimeRemaining() > 0.0f;
        }
        hud->Show(false);
        missions.ClearMission();
        levels.Reset();
    }
    EXPECT_GE(severalMachines, 2);
    EXPECT_GE(severalTools, 2);
    EXPECT_GE(countdowns, 1);
    EXPECT_EQ(scripts->AllErrors(), "");
}

// A career job that shows a countdown shows one that runs out as the display's job clock shows
// "Times up!" for the player's difficulty, on each difficulty: the player reads one clock.
TEST_F(MissionPlay, EveryCareerCountdownRunsOutWithTheCareersClock)
{
    ASSERT_NE(users.GetCurrentUser(), nullptr);
    for (int difficulty : {game::User::kEasy, game::User::kMedium, game::User::kHard}) {
        users.GetCurrentUser()->SetDifficulty(difficulty);
        int countdowns = 0;
        for (int id : kAllMissions) {
            const MissionDetail detail = Detail(id);
            if (detail.training >= 0)
                continue;
            SCOPED_TRACE("mission " + std::to_string(id) + " on difficulty " + std::to_string(difficulty));
            game::GameWindow* hud = Begin(detail);
            ASSERT_NE(hud, nullptr) << scripts->AllErrors();
            Frame();
            hud->OnKey(Special(kEsc));
            Frames(2);
            if (Visible(*hud, "time remaining group")) {
                ++countdowns;
                EXPECT_NEAR(hud->GetTimeRemaining() + hud->GetClock(), hud->Timing().GetClockThresholds()[2], 0.1f);
            }
            hud->Show(false);
            missions.ClearMission();
            levels.Reset();
        }
        EXPECT_GE(countdowns, 1);
    }
    EXPECT_EQ(scripts->AllErrors(), "");
}

// The first tip of every job and training tells the help key, and a training's tip names the key
// bound to its control now: the throttle, rebound before the job, reads rebound.
TEST_F(MissionPlay, TheFirstTipTellsTheHelpKeyAndTheBoundKeys)
{
    constexpr int kDumpTruckTraining = 11;
    app.bindings.SetControl("Common", "Throttle Up", qw::Input(0, 0, 18, 0)); // the E key
    for (int id : kAllMissions) {
        SCOPED_TRACE("mission " + std::to_string(id));
        game::GameWindow* hud = Begin(Detail(id));
        ASSERT_NE(hud, nullptr) << scripts->AllErrors();
        Frame();
        hud->OnKey(Special(kEsc));
        Frames(2);
        const std::string tip = Text(*hud, "tips");
        EXPECT_TRUE(Visible(*hud, "tips group"));
        EXPECT_EQ(tip.rfind("F1: help and keys", 0), 0u) << tip;
        EXPECT_EQ(tip.find('{'), std::string::npos) << tip;
        if (id == kDumpTruckTraining) {
            EXPECT_NE(tip.find("Throttle Up [E]"), std::string::npos) << tip;
            EXPECT_EQ(tip.find("[W]"), std::string::npos) << tip;
        }
        hud->Show(false);
        missions.ClearMission();
        levels.Reset();
    }
    EXPECT_EQ(scripts->AllErrors(), "");
}

} // namespace
} // namespace contenttest
