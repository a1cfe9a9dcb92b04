// Whole ways through the menus into a job and back, as a player takes them, with GUI messages only:
// mouse clicks on the main menu and the pages, keys to the in-game display, the quit popup
// answered with the mouse. Each frame runs the physics, the level, the missions and the GUI in the
// application's order. The jobsites and the training missions are the fixture scripts; the
// machines are the generated ones.

#include "physics/PhysicsBody.h"
#include "render/scene/qwCamera.h"
#include "tests/game/freeplay/FreePlayFixture.h"
#include "tests/support/vehicles/MachineContent.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/level/qwLevel.h"

namespace freeplaytest {
namespace {

constexpr int kEsc = 27, kF3 = 114, kF8 = 119;

class WalkThrough : public FreePlayTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bftest::CopyGeneratedContent(dir.Path()));
        FreePlayTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterVehicleKinds();
        Physics::SetAccumulatorForTest(0.0f);
    }

    // A click on one of the main menu's buttons.
    void MenuClick(const char* button)
    {
        for (const content::MenuButtonBox& box : content::kMenuButtons)
            if (std::string(box.name) == button) {
                input.Frame();
                input.Click(static_cast<int>((box.x + box.width / 2) * 800),
                            static_cast<int>((box.y + box.height / 2) * 600));
                return;
            }
        ADD_FAILURE() << "no menu button " << button;
    }
    // Game frames of dt seconds in the application's order.
    void Play(float seconds, float dt = 0.05f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            physics->Step(dt);
            levels.Update(dt);
            missions->Update(dt);
            input.Frame(dt);
        }
    }
    // A key as the application hands it to the GUI.
    bool Key(int code) { return Gui().OnKey(guiMsgKey(code, true, false, false, false)); }
    // The quit popup, once it is up, answered with a click on its "yes" button.
    void AnswerQuitWithYes()
    {
        steps.emplace_back([this] {
            guiWindow* popup = Gui().GetModalWindow();
            ASSERT_NE(popup, nullptr);
            quitAsked = popup->GetName();
            input.Click(static_cast<int>(content::kQuitYesX * 800), static_cast<int>(content::kQuitButtonsY * 600));
        });
    }
    // Back in the menus on the page, with no job left behind.
    void ExpectBackOn(guiWindow* page, game::GameWindow* display)
    {
        EXPECT_TRUE(main->IsVisible());
        EXPECT_EQ(main->GetPage(), page);
        EXPECT_TRUE(page->IsVisible());
        EXPECT_FALSE(display->IsVisible());
        EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
        EXPECT_EQ(missions->GetMission(), nullptr);
        EXPECT_EQ(sound.calls.back(), "music Sounds\\Music\\Interface");
    }

    std::string quitAsked;
};

TEST_F(WalkThrough, FreePlayFromTheMainMenuToAForkLoaderOnTheSecondJobsiteAndBack)
{
    MenuClick("free play button");
    Play(1.5f);
    game::SelectJobsiteWindow* jobsites = Jobsites();
    ASSERT_NE(jobsites, nullptr);
    ASSERT_EQ(main->GetPage(), jobsites);
    EXPECT_EQ(levels.GetGameMode(), game::GameWindow::kFreePlay);
    EXPECT_EQ(Text(*jobsites, "jobsite name"), "Jobsite A");

    ClickButton(jobsites, "next button");
    EXPECT_EQ(Text(*jobsites, "jobsite name"), "Jobsite B");
    ClickButton(jobsites, "continue button");
    Play(1.5f);
    game::SelectVehicleWindow* vehicles = Vehicles();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(main->GetPage(), vehicles);
    EXPECT_TRUE(Shown(*vehicles, "back button")) << "the free-play form";

    ClickButton(vehicles, "loader");
    ClickButton(vehicles, "fork");
    EXPECT_EQ(vehicles->GetVehicleClass(), "FrontEndLoaderFork");
    ClickButton(vehicles, "begin button");
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(Built(), std::vector<std::string>{"B"});
    game::GameWindow* display = game::GameWindow::Find();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(levels.GetCurrentLevel(), nullptr) << scripts->AllErrors();
    qwVehicle* loader = levels.GetVehicle(0);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetName(), "FrontEndLoaderFork");
    EXPECT_EQ(display->Panels().GetVehicleIndex(), 4);
    EXPECT_TRUE(display->IsVisible());
    EXPECT_FALSE(main->IsVisible());
    Play(0.5f);

    // The cameras by key: the orbit camera on the loader, then the free camera from its first place.
    qwCamera& camera = *scene.Graphics().GetCamera();
    EXPECT_TRUE(Key(kF3));
    EXPECT_EQ(camera.GetMode(), qwCamera::Orbit);
    EXPECT_EQ(camera.GetTarget(0), loader->FindBody("body_sim")->GetRenderObject());
    EXPECT_EQ(Text(*display, "camera text"), "Orbit");
    Play(0.25f);
    EXPECT_TRUE(Key(kF8));
    EXPECT_EQ(camera.GetMode(), qwCamera::Free);
    const qwVector3* position = scene.Graphics().GetCameraPosition();
    ASSERT_NE(position, nullptr);
    EXPECT_NEAR(position->y, 50.0f, 1e-4f) << "high over the jobsite's origin";
    EXPECT_NEAR(camera.angles.x, 0.4f, 1e-5f);
    EXPECT_NEAR(camera.angles.y, 0.8f, 1e-5f);
    EXPECT_EQ(Text(*display, "camera text"), "Free");
    EXPECT_EQ(display->Camera().GetLastCameraKey(), 'w');
    Play(0.25f);

    // Esc, and "yes" in the popup: the job is over and the vehicle page is back.
    AnswerQuitWithYes();
    EXPECT_TRUE(Key(kEsc));
    EXPECT_EQ(quitAsked, game::QuitPopup::kName);
    EXPECT_EQ(Gui().GetModalResult(), game::QuitPopup::kYes);
    Play(1.5f);
    ExpectBackOn(vehicles, display);
    EXPECT_TRUE(messages.empty());

    // The menu goes on from there: the same page starts the same job again.
    ClickButton(vehicles, "begin button");
    ASSERT_NE(levels.GetCurrentLevel(), nullptr);
    EXPECT_EQ(Built(), (std::vector<std::string>{"B", "B"}));
    EXPECT_TRUE(display->IsVisible());
}

TEST_F(WalkThrough, TrainingFromTheMainMenuEndsWithoutAResultPageOnTheVehiclePage)
{
    MenuClick("training button");
    Play(1.5f);
    game::SelectVehicleWindow* vehicles = Vehicles();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(main->GetPage(), vehicles);
    EXPECT_EQ(levels.GetGameMode(), game::GameWindow::kTraining);
    EXPECT_FALSE(Shown(*vehicles, "back button")) << "the training form";

    ClickButton(vehicles, "dump truck");
    EXPECT_EQ(vehicles->GetTrainingIndex(), 0);
    ClickButton(vehicles, "begin button");
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_NE(missions->GetMission(), nullptr) << scripts->AllErrors();
    EXPECT_EQ(missions->GetCurrentDetail().id, 100);
    game::GameWindow* display = game::GameWindow::Find();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->IsVisible());
    EXPECT_TRUE(display->IsIntroPlaying());

    // The intro holds the job until Esc skips it: the fixture mission's DoIntro(0) ends it.
    Play(1.0f);
    EXPECT_TRUE(display->IsIntroPlaying());
    EXPECT_FALSE(bftest::ScriptSession::Eval("plus.isObjectiveComplete(0)").cast<bool>());
    EXPECT_TRUE(Key(kEsc));
    EXPECT_FALSE(display->IsIntroPlaying());
    EXPECT_EQ(Gui().GetModalWindow(), nullptr) << "Esc in the intro asks nothing";

    // The mission's next tick completes its objective and ends the job; training shows no result.
    Play(1.5f);
    EXPECT_TRUE(result.shown.empty());
    ExpectBackOn(vehicles, display);
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace freeplaytest
