// The vehicle page: the vehicle class and training index of each choice, the training and free-play
// forms with the sedan offered once a player passed mission 10, and the way back to the jobsites.

#include "gui/widgets/guiCheckBox.h"
#include "tests/game/freeplay/FreePlayFixture.h"
#include "world/level/qwLevel.h"

using game::User;

namespace freeplaytest {
namespace {

// Fixture for the vehicle page. SetUp finds the page and its "vehicles group" and stops the test
// if either is missing, so every test below can use both pointers without checking them.
class VehiclePage : public FreePlayTest
{
protected:
    void SetUp() override
    {
        FreePlayTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(page = Vehicles(), nullptr);
        ASSERT_NE(vehicles = Group(*page, "vehicles group"), nullptr);
    }
    // Selects a choice by name in one of the page's option groups, then asserts that the group
    // reports it. A misspelt group name fails here rather than silently doing nothing.
    void Choose(const char* group, const char* choice)
    {
        guiOptionGroup* options = Group(*page, group);
        ASSERT_NE(options, nullptr) << group;
        options->SetSelection(choice, true);
        ASSERT_EQ(options->GetSelection(), choice);
    }

    game::SelectVehicleWindow* page = nullptr;
    guiOptionGroup* vehicles = nullptr;
};

// One row of the vehicle table: the box to choose, the loader and crane sub-options set
// beforehand, and the class, training index and free-play index expected.
struct Choice
{
    const char* vehicle;
    const char* loader;
    const char* crane;
    const char* vehicleClass;
    // A kept index is 1, left by the excavator choice that VehicleChoice makes just before.
    int training; // -1: the index chosen before stays
    int freePlayIndex;
};

class VehicleChoice : public VehiclePage, public ::testing::WithParamInterface<Choice>
{
};

// Bulldozer then excavator means the final choice always changes the class. The sub-options are
// set while the excavator is chosen, so only the final vehicle choice can apply them. For example,
// the row "crane, fork, ball" ignores the loader's fork and gives CraneWreckingBall, training 4,
// free-play index 6.
TEST_P(VehicleChoice, GivesTheClassAndTrainingIndex)
{
    const Choice& c = GetParam();
    // A choice before, so that every case changes the class and a kept index shows.
    Choose("vehicles group", "bulldozer");
    Choose("vehicles group", "excavator");
    Choose("loader options", c.loader);
    Choose("crane options", c.crane);
    Choose("vehicles group", c.vehicle);
    EXPECT_EQ(page->GetVehicleClass(), c.vehicleClass);
    EXPECT_EQ(page->GetTrainingIndex(), c.training < 0 ? 1 : c.training);
    // The free-play index comes from the class name alone, through the static lookup.
    EXPECT_EQ(game::SelectVehicleWindow::FreePlayVehicleIndex(c.vehicleClass), c.freePlayIndex);
}

INSTANTIATE_TEST_SUITE_P(Table, VehicleChoice,
                         ::testing::Values(Choice{"dump truck", "scoop", "hook", "DumpTruck", 0, 0},
                                           Choice{"bulldozer", "scoop", "hook", "Bulldozer", 2, 2},
                                           Choice{"loader", "scoop", "ball", "FrontEndLoaderScoop", 3, 3},
                                           Choice{"loader", "fork", "hook", "FrontEndLoaderFork", 3, 4},
                                           Choice{"crane", "scoop", "hook", "CraneHook", 4, 5},
                                           Choice{"crane", "fork", "ball", "CraneWreckingBall", 4, 6},
                                           Choice{"sedan", "scoop", "hook", "Sedan", -1, 7}),
                         [](const ::testing::TestParamInfo<Choice>& info) {
                             std::string name = info.param.vehicleClass;
                             return name;
                         });

TEST_F(VehiclePage, ASubChoiceChangesTheVehicleAtOnceAndAnUnknownChoiceNothing)
{
    Choose("vehicles group", "loader");
    Choose("loader options", "scoop");
    EXPECT_EQ(page->GetVehicleClass(), "FrontEndLoaderScoop");
    Choose("loader options", "fork");
    EXPECT_EQ(page->GetVehicleClass(), "FrontEndLoaderFork");
    // The crane's options while the loader is chosen keep the loader.
    Choose("crane options", "ball");
    EXPECT_EQ(page->GetVehicleClass(), "FrontEndLoaderFork");
    EXPECT_EQ(page->GetTrainingIndex(), 3);

    // A box of the layout that the table does not know.
    auto* extra = new guiCheckBox(guiCoord(0, 300), guiCoord(50, 20));
    extra->SetName("tractor");
    vehicles->AddChild(extra, page);
    Choose("vehicles group", "tractor");
    EXPECT_EQ(page->GetVehicleClass(), "FrontEndLoaderFork");
    EXPECT_EQ(page->GetTrainingIndex(), 3);
    EXPECT_EQ(game::SelectVehicleWindow::FreePlayVehicleIndex("Cow"), -1);
}

TEST_F(VehiclePage, TheExcavatorAsksTheCurrentLevelForItsDepthGauge)
{
    // No level in the menus: nothing to ask.
    Choose("vehicles group", "excavator");
    EXPECT_EQ(page->GetVehicleClass(), "Excavator");
    // The script sets a current level, so the page now has one to ask.
    ASSERT_TRUE(scripts->Run("lvl = plus.Level()\nplus.setLevel(lvl, 1)\n")) << scripts->AllErrors();
    qwLevel* level = levels.GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    // Choosing the bulldozer first checks that the gauge is absent before the excavator is chosen
    // again with a level present.
    Choose("vehicles group", "bulldozer");
    EXPECT_EQ(level->Sky().DepthGuage(), nullptr);
    Choose("vehicles group", "excavator");
    EXPECT_NE(level->Sky().DepthGuage(), nullptr);
}

TEST_F(VehiclePage, TheTrainingFormHidesTheWayBackTheOptionsAndTheSedan)
{
    // Free play first, with the sedan offered and chosen.
    AddUser(0, "Ace")->RecordScore(User::MissionScore{10, true});
    levels.SetGameMode(game::GameWindow::kFreePlay);
    Switch(page);
    ASSERT_TRUE(Shown(*page, "sedan"));
    Choose("vehicles group", "sedan");
    ASSERT_EQ(page->GetVehicleClass(), "Sedan");

    // The main menu's training button re-shows the page in its other form.
    levels.SetGameMode(game::GameWindow::kTraining);
    // The mode changes first, then the page is shown again with true, the form the main menu's
    // training button asks for.
    main->ShowPage(page, true);
    Run(1.5f);
    // With the sedan hidden, the selection falls back to the dump truck.
    EXPECT_EQ(vehicles->GetSelection(), "dump truck");
    EXPECT_EQ(page->GetVehicleClass(), "DumpTruck") << "the fallback notifies";
    EXPECT_EQ(page->GetTrainingIndex(), 0);
    for (const char* hidden : {"back button", "loader options", "crane options", "sedan"})
        EXPECT_FALSE(Shown(*page, hidden)) << hidden;
    EXPECT_TRUE(Shown(*page, "vehicles group"));
    EXPECT_TRUE(Shown(*page, "begin button"));

    // Back in free play everything returns.
    levels.SetGameMode(game::GameWindow::kFreePlay);
    main->ShowPage(page, true);
    Run(1.5f);
    for (const char* shown : {"back button", "loader options", "crane options", "sedan"})
        EXPECT_TRUE(Shown(*page, shown)) << shown;
}

// One sedan case: its name becomes the test name, and each score goes to a separate player.
struct SedanCase
{
    const char* name;
    std::vector<User::MissionScore> scores; // of one player each
    bool offered;
};

class SedanOffer : public VehiclePage, public ::testing::WithParamInterface<SedanCase>
{
};

// Players get ids from 0 upward, and the sedan is checked only after the free-play switch. In
// SecondPlayerPassedTen, player 0 failed mission 10 but player 1 passed it, so the sedan is
// offered.
TEST_P(SedanOffer, OnlyOnceAPlayerPassedMissionTen)
{
    EXPECT_FALSE(Shown(*page, "sedan")) << "hidden from the start";
    int id = 0;
    for (const User::MissionScore& score : GetParam().scores) {
        AddUser(id, "Player " + std::to_string(id))->RecordScore(score);
        ++id;
    }
    levels.SetGameMode(game::GameWindow::kFreePlay);
    Switch(page);
    EXPECT_EQ(Shown(*page, "sedan"), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Players, SedanOffer,
                         ::testing::Values(SedanCase{"NoPlayers", {}, false},
                                           SedanCase{"PassedNine", {{9, true}}, false},
                                           SedanCase{"FailedTen", {{10, false}}, false},
                                           SedanCase{"SecondPlayerPassedTen", {{10, false}, {10, true}}, true}),
                         [](const ::testing::TestParamInfo<SedanCase>& info) { return std::string(info.param.name); });

// The back button exists only in the free-play form, so the mode is set before the page is shown.
TEST_F(VehiclePage, BackShowsTheJobsitePage)
{
    levels.SetGameMode(game::GameWindow::kFreePlay);
    Switch(page);
    ClickButton(page, "back button");
    Run(1.5f);
    game::SelectJobsiteWindow* jobsites = Jobsites();
    ASSERT_NE(jobsites, nullptr);
    EXPECT_EQ(main->GetPage(), jobsites);
    EXPECT_TRUE(jobsites->IsVisible());
    EXPECT_FALSE(page->IsVisible());
}

} // namespace
} // namespace freeplaytest
