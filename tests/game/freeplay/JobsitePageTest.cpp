// The free-play jobsite page over the level scripts' jobsites A, B and C: paging with wrap-around,
// the name and preview following, the scripts asked again at every click, a current jobsite that
// vanished from the list, and no jobsite offered at all.

#include "gui/drawing/guiImage.h"
#include "tests/game/freeplay/FreePlayFixture.h"

namespace freeplaytest {
namespace {

class JobsitePage : public FreePlayTest
{
protected:
    std::string Preview(game::SelectJobsiteWindow& page)
    {
        guiImage* image = nullptr;
        return page.GetChild("jobsite preview", image) ? image->GetFilename() : std::string("<none>");
    }
    // The name text, the preview and the page's own record, as one line.
    std::string Shows(game::SelectJobsiteWindow& page)
    {
        const auto& jobsite = page.GetJobsite();
        return Text(page, "jobsite name") + " | " + Preview(page) + " | " +
               (jobsite ? std::to_string(jobsite->id) : std::string("unset"));
    }
};

TEST_F(JobsitePage, PagesThroughTheOfferedJobsitesWithWrapAround)
{
    game::SelectJobsiteWindow* page = Jobsites();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shows(*page), "Jobsite A | preview_A.tga | 1");
    guiImage* preview = nullptr;
    ASSERT_TRUE(page->GetChild("jobsite preview", preview));
    EXPECT_TRUE(preview->GetAlpha());
    Switch(page);

    // The buttons as the player clicks them.
    ClickButton(page, "next button");
    EXPECT_EQ(Shows(*page), "Jobsite B | preview_B.tga | 2");
    ClickButton(page, "next button");
    EXPECT_EQ(Shows(*page), "Jobsite C | preview_C.tga | 3");
    ClickButton(page, "next button");
    EXPECT_EQ(Shows(*page), "Jobsite A | preview_A.tga | 1");
    ClickButton(page, "previous button");
    EXPECT_EQ(Shows(*page), "Jobsite C | preview_C.tga | 3");
    ClickButton(page, "previous button");
    EXPECT_EQ(Shows(*page), "Jobsite B | preview_B.tga | 2");
    EXPECT_EQ(Built(), std::vector<std::string>{}) << "paging builds nothing";
}

TEST_F(JobsitePage, EveryClickAsksTheScriptsAgain)
{
    game::SelectJobsiteWindow* page = Jobsites();
    ASSERT_NE(page, nullptr);
    page->NextJobsite();
    page->NextJobsite();
    // A jobsite offered after the page was built follows C at the next click.
    ASSERT_TRUE(AddScript("Levels", "D", LevelScript("D", 4, 0.0f, 0.0f, 0.0f)));
    page->NextJobsite();
    EXPECT_EQ(Shows(*page), "Jobsite D | preview_D.tga | 4");
    page->NextJobsite();
    EXPECT_EQ(Shows(*page), "Jobsite A | preview_A.tga | 1");
    page->PreviousJobsite();
    EXPECT_EQ(Shows(*page), "Jobsite D | preview_D.tga | 4");
}

TEST_F(JobsitePage, ACurrentJobsiteNoLongerOfferedOnlyPutsTheFirstNameUp)
{
    game::SelectJobsiteWindow* page = Jobsites();
    ASSERT_NE(page, nullptr);
    page->NextJobsite();
    ASSERT_TRUE(scripts->Run("import Levels\ndel Levels._available[2]\n"));
    page->NextJobsite();
    EXPECT_EQ(Shows(*page), "Jobsite A | preview_B.tga | 2");
    page->PreviousJobsite();
    EXPECT_EQ(Shows(*page), "Jobsite A | preview_B.tga | 2");

    // A record whose text changed is another jobsite too.
    ASSERT_TRUE(scripts->Run("Levels._available[1][0].description = 'changed'\n"));
    page->FirstJobsite();
    EXPECT_EQ(Shows(*page), "Jobsite A | preview_A.tga | 1");
    ASSERT_TRUE(scripts->Run("Levels._available[1][0].description = 'changed again'\n"));
    page->NextJobsite();
    EXPECT_EQ(Shows(*page), "Jobsite A | preview_A.tga | 1");
    EXPECT_EQ(page->GetJobsite()->description, "changed");
}

TEST_F(JobsitePage, ContinueHandsTheJobsiteToTheVehiclePage)
{
    game::SelectJobsiteWindow* page = Jobsites();
    ASSERT_NE(page, nullptr);
    Switch(page);
    ClickButton(page, "next button");
    ClickButton(page, "continue button");
    Run(1.5f);
    game::SelectVehicleWindow* vehicles = Vehicles();
    ASSERT_NE(vehicles, nullptr);
    EXPECT_EQ(main->GetPage(), vehicles);
    EXPECT_TRUE(vehicles->IsVisible());
    EXPECT_FALSE(page->IsVisible());
    ASSERT_TRUE(vehicles->GetJobsite());
    EXPECT_EQ(*vehicles->GetJobsite(), *page->GetJobsite());
    EXPECT_EQ(vehicles->GetJobsite()->name, "Jobsite B");

    // And back: the page keeps its jobsite between visits.
    ClickButton(vehicles, "back button");
    Run(1.5f);
    EXPECT_EQ(main->GetPage(), page);
    EXPECT_EQ(Shows(*page), "Jobsite B | preview_B.tga | 2");
}

TEST_F(JobsitePage, WithNoJobsiteOfferedNothingGoesOn)
{
    ASSERT_TRUE(scripts->Run("import Levels\nLevels._available.clear()\n"));
    game::SelectJobsiteWindow* page = Jobsites();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shows(*page), " |  | unset");
    Switch(page);
    ClickButton(page, "next button");
    ClickButton(page, "previous button");
    EXPECT_EQ(Shows(*page), " |  | unset");

    // Continue stays on the page, and the vehicle page has no jobsite to build.
    ClickButton(page, "continue button");
    Run(1.5f);
    EXPECT_EQ(main->GetPage(), page);
    game::SelectVehicleWindow* vehicles = Vehicles();
    ASSERT_NE(vehicles, nullptr);
    EXPECT_FALSE(vehicles->GetJobsite());
    levels.SetGameMode(game::GameWindow::kFreePlay);
    EXPECT_FALSE(vehicles->Begin());
    EXPECT_TRUE(tireApp.calls.empty());
    EXPECT_TRUE(main->IsVisible());
    EXPECT_EQ(Gui().FindWindow(game::GameWindow::kName), nullptr);
    EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
}

} // namespace
} // namespace freeplaytest
