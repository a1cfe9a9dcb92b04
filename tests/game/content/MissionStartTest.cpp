// Every shipped mission starts on its jobsite as the menus start it: the script builds the level
// and the mission with its objectives, the intro's camera flight brings the picture back from
// black and ends by itself, or at once on Esc; and the career offers a choice of machines and
// tools on several jobs and a countdown on one.

#include "tests/game/content/MissionPlayFixture.h"

#include "world/level/qwLevel.h"

#include <set>

namespace contenttest {
namespace {

const int kAllMissions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

class MissionStart : public MissionPlay, public ::testing::WithParamInterface<int>
{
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
    EXPECT_GT(levels.GetCurrentLevel()->GetVehicleCount(), 0);
    EXPECT_TRUE(hud->IsIntroPlaying());
    EXPECT_FALSE(FadedIn());

    int frames = 0;
    while (hud->IsIntroPlaying() && frames < 30 * FramesPerSecond()) {
        Frame();
        ++frames;
    }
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
            severalMachines += hud->GetVehicleLabels().size() > 1;
            severalTools += hud->GetToolLabels().size() > 1;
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

} // namespace
} // namespace contenttest
