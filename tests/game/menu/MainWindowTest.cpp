// The main menu's frame on the shipped layout: the garage-door page switch driven by GUI updates of
// a fixed length, its guards, the page geometry, the menu buttons clicked with the mouse, the menu
// music and the quit button; and a frame whose layout lacks the door.

#include "game/menu/MainWindow.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiOptionGroup.h"
#include "tests/game/menu/MenuFixture.h"

#include <algorithm>

namespace menutest {
namespace {

// Fixture with the main menu frame shown and two counting pages, A and B, made through their own
// factories; its door must exist, since most tests below read its height.
class MainMenu : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The dynamic_cast makes the assertion fail if the screen listed under the frame's name is
        // of another type.
        ASSERT_TRUE(main = dynamic_cast<game::MainWindow*>(
                        game::FindOrCreateScreen(game::MainWindow::kName, [] { return new game::MainWindow(); })));
        ASSERT_NE(main->GetDoor(), nullptr);
        a = Page("Page A");
        b = Page("Page B");
        Gui().ShowWindow(main);
        // Showing the frame starts the menu music, so the record is cleared and each test counts
        // only its own sounds.
        sound.calls.clear();
    }
    FixturePage* Page(const std::string& name)
    {
        return static_cast<FixturePage*>(game::FindOrCreateScreen(name, [name] { return new FixturePage(name); }));
    }
    // The door's top edge in pixels: open -0.4 and closed 0.302 of the 600-pixel screen.
    float DoorY() const { return main->GetDoor()->GetPosition().y; }
    static constexpr float kOpen = -240.0f;
    static constexpr float kClosed = 181.2f;
    // A from the start, with its switch over.
    void StartOnA()
    {
        main->ShowPage(a);
        // Nine updates of 1/8 s reach 1.125 s, past the whole 1.05 s switch. The garage action is
        // then gone and the door is up.
        Run(1.125f);
        ASSERT_TRUE(a->IsVisible());
        ASSERT_FALSE(Gui().HasAction("garage"));
        sound.calls.clear();
        // Resetting the count lets later checks see only showings caused by the test itself.
        a->shows = 0;
    }
    void Click(const char* button)
    {
        // Presses the button's centre, with fractions of the layout scaled to 800 x 600. For
        // example, x 0.1 and width 0.2 give 160 pixels. A name missing from the table clicks
        // nothing.
        for (const content::MenuButtonBox& box : content::kMenuButtons)
            if (std::string(box.name) == button)
                input.Click(static_cast<int>((box.x + box.width / 2) * 800),
                            static_cast<int>((box.y + box.height / 2) * 600));
    }

    game::MainWindow* main = nullptr;
    FixturePage* a = nullptr;
    FixturePage* b = nullptr;
};

TEST_F(MainMenu, ASwitchRunsTheDoorDownExchangesThePagesBehindItAndRaisesItAgain)
{
    StartOnA();
    EXPECT_NEAR(DoorY(), kOpen, 1.0f);
    main->ShowPage(b);
    // The sound plays and the page becomes current as soon as the switch is asked for, before any
    // update has run.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"once Sounds\\garage.wav"}));
    EXPECT_EQ(main->GetPage(), b);

    // Updates of 1/8 s: the third ends at 0.375 s, the fourth crosses 0.4 s.
    float last = DoorY();
    for (int i = 1; i <= 3; ++i) {
        input.Frame(0.125f);
        EXPECT_GT(DoorY(), last) << "update " << i;
        last = DoorY();
        EXPECT_FALSE(b->IsVisible());
        EXPECT_TRUE(a->IsVisible());
    }
    // The door closes linearly over 0.4 s: -240 + 421.2 × 0.375 / 0.4 ≈ 154.9 pixels.
    EXPECT_NEAR(DoorY(), kOpen + (kClosed - kOpen) * 0.375f / 0.4f, 1.0f);
    input.Frame(0.125f);
    EXPECT_NEAR(DoorY(), kClosed, 1.0f);
    // The page exchange happens in the update that passes 0.4 s, while the door covers the page
    // area.
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(b->shows, 1);
    EXPECT_FALSE(a->IsVisible());

    // Up again from 0.65 s, open for good once 1.05 s have passed.
    Run(0.5f);
    // Four more updates reach 1.0 s, when the door is between its two heights. The next update, at
    // 1.125 s, passes 1.05 s.
    EXPECT_GT(DoorY(), kOpen + 1.0f);
    EXPECT_LT(DoorY(), kClosed - 1.0f);
    input.Frame(0.125f);
    EXPECT_NEAR(DoorY(), kOpen, 1.0f);
    EXPECT_FALSE(Gui().HasAction("garage"));
    EXPECT_EQ(sound.Count("once Sounds\\garage.wav"), 1);

    // The page area at 800 x 600.
    EXPECT_EQ(b->ToPixels(b->GetPosition()), (gui::Point{205, 181}));
    EXPECT_EQ(b->GetPixelSize(), (gui::Point{601, 410}));
}

// While the garage action runs, ShowPage is ignored rather than queued. After it ends, the same
// call switches.
TEST_F(MainMenu, ASecondSwitchDuringTheFirstIsIgnoredAndRunsAfterIt)
{
    StartOnA();
    main->ShowPage(b);
    Run(1.0f);
    main->ShowPage(a);
    EXPECT_EQ(main->GetPage(), b);
    EXPECT_EQ(sound.Count("once Sounds\\garage.wav"), 1);
    input.Frame(0.125f);
    // The 1.125 s update ends the first switch, so the following ShowPage is accepted.
    EXPECT_FALSE(Gui().HasAction("garage"));
    main->ShowPage(a);
    EXPECT_EQ(main->GetPage(), a);
    Run(0.5f);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
}

TEST_F(MainMenu, TheCurrentPageSwitchesOnlyWhenForcedAndIsNeverClosed)
{
    StartOnA();
    main->ShowPage(a);
    EXPECT_FALSE(Gui().HasAction("garage"));
    EXPECT_TRUE(sound.calls.empty());

    main->ShowPage(a, true);
    // Door down, door up, show; no close.
    EXPECT_EQ(Gui().GetActionCount(), 3u);
    // Three updates reach 0.375 s, short of the 0.4 s exchange, so OnShow has not run yet.
    Run(0.375f);
    EXPECT_EQ(a->shows, 0);
    input.Frame(0.125f);
    EXPECT_EQ(a->shows, 1);
    EXPECT_NEAR(DoorY(), kClosed, 1.0f);
    Run(1.0f);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_NEAR(DoorY(), kOpen, 1.0f);
}

TEST_F(MainMenu, SetPageMakesThePageCurrentWithoutASwitch)
{
    // SetPage queues no action, plays no sound and calls no OnShow. The ShowPage that follows
    // finds the page already current and does nothing.
    main->SetPage(a);
    main->ShowPage(a);
    EXPECT_FALSE(Gui().HasAction("garage"));
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(a->shows, 0);
    // A null page leaves the current page as it is.
    main->ShowPage(nullptr);
    EXPECT_EQ(main->GetPage(), a);
}

TEST_F(MainMenu, ShowingTheFrameStartsTheMenuMusicUnlessItIsMuted)
{
    Gui().CloseWindow(main, 1);
    Gui().ShowWindow(main);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"music Sounds\\Music\\Interface"}));
    // The door sits two layers below the frame.
    EXPECT_EQ(main->GetDoor()->GetLayer(), main->GetLayer() - 2);

    sound.calls.clear();
    app.interfaceMusicMuted = true;
    Gui().CloseWindow(main, 1);
    Gui().ShowWindow(main);
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(MainMenu, QuitButtonAsksTheApplicationToQuit)
{
    // One frame first places the buttons at their layout positions, so the click finds them.
    input.Frame();
    Click("quit button");
    EXPECT_TRUE(app.quit);
}

// One menu button, the lookup name of the screen it should show, and the game mode expected after
// the click.
struct DispatchCase
{
    const char* button;
    const char* screen;
    int gameMode;
};

class MenuDispatch : public MainMenu, public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(MenuDispatch, AMenuButtonSetsTheGameModeAndShowsItsScreen)
{
    // The mode starts at 0, so the options case also passes when its button leaves the mode
    // unchanged.
    levels.SetGameMode(0);
    input.Frame();
    Click(GetParam().button);
    EXPECT_EQ(levels.GetGameMode(), GetParam().gameMode);
    Run(0.5f);
    auto* page = static_cast<FixturePage*>(Gui().FindWindow(GetParam().screen));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(main->GetPage(), page);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_EQ(page->shows, 1);
}

// The generator removes spaces because gtest allows only letters, digits and underscores in
// parameter names.
INSTANTIATE_TEST_SUITE_P(Buttons, MenuDispatch,
                         ::testing::Values(DispatchCase{"training button", "Select Vehicle Window", 1},
                                           DispatchCase{"free play button", "Select Jobsite Window", 2},
                                           DispatchCase{"career button", "Choose Player Window", 3},
                                           DispatchCase{"options button", "Options Window", 0}),
                         [](const auto& info) {
                             std::string name = info.param.button;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST_F(MainMenu, TheSameButtonTwiceStartsOneSwitch)
{
    input.Frame();
    Click("options button");
    Run(1.25f);
    // The second click asks for the page that is already current, so it starts no second switch.
    Click("options button");
    Run(1.25f);
    EXPECT_EQ(sound.Count("once Sounds\\garage.wav"), 1);
    EXPECT_EQ(static_cast<FixturePage*>(Gui().FindWindow("Options Window"))->shows, 1);
}

TEST_F(MainMenu, TrainingAfterFreePlayShowsTheSharedVehiclePageAgain)
{
    auto* vehicles = static_cast<FixturePage*>(game::FindOrCreateScreen("Select Vehicle Window"));
    // The vehicle page is current in free-play mode (2). Training sets mode 1, and the mode change
    // brings the same page back through a full switch.
    levels.SetGameMode(2);
    main->ShowPage(vehicles);
    Run(1.125f);
    ASSERT_EQ(vehicles->shows, 1);
    sound.calls.clear();

    input.Frame();
    Click("training button");
    EXPECT_EQ(levels.GetGameMode(), 1);
    EXPECT_EQ(sound.Count("once Sounds\\garage.wav"), 1);
    // The three actions are door down, door up and show, with no close for the page being shown.
    EXPECT_EQ(Gui().GetActionCount(), 3u) << "no close for the page being shown";
    Run(1.25f);
    EXPECT_EQ(vehicles->shows, 2);
    EXPECT_TRUE(vehicles->IsVisible());

    // Training again: the mode is 1 already, so the current page is left alone.
    Click("training button");
    Run(1.25f);
    EXPECT_EQ(vehicles->shows, 2);
}

TEST_F(MainMenu, CreditsAreShownOnlyWhenTheyWerePreloaded)
{
    // Until a screen is listed as "Credits Window", the credits button does nothing: no switch and
    // no sound.
    input.Frame();
    Click("credits button");
    EXPECT_FALSE(Gui().HasAction("garage"));
    EXPECT_TRUE(sound.calls.empty());
    EXPECT_EQ(Gui().FindWindow("Credits Window"), nullptr);

    // The screen is made and listed here with its own factory; only after this can the credits
    // button find it.
    game::FindOrCreateScreen("Credits Window", [] { return new FixturePage("Credits Window"); });
    Click("training button");
    Run(1.25f);
    Click("credits button");
    Run(1.25f);
    EXPECT_EQ(main->GetPage(), Gui().FindWindow("Credits Window"));
}

// A frame without a door still exchanges its pages at 0.4 s, under the same action name.
TEST_F(MenuTest, AFrameWithoutADoorSwitchesWithoutIt)
{
    // No layout exists at this path. The frame still takes the main window's name and has no door.
    auto* main = new game::MainWindow("common\\no_such_frame.qwb");
    scene.AddWindow(main);
    EXPECT_EQ(main->GetName(), "Main Window");
    EXPECT_EQ(main->GetDoor(), nullptr);
    Gui().ShowWindow(main);
    auto* a = static_cast<FixturePage*>(game::FindOrCreateScreen("Select Vehicle Window"));
    auto* b = static_cast<FixturePage*>(game::FindOrCreateScreen("Options Window"));
    main->ShowPage(a);
    Run(0.5f);
    main->ShowPage(b);
    // Without a door the switch holds two actions, but still under the name "garage".
    EXPECT_EQ(Gui().GetActionCount(), 2u);
    EXPECT_TRUE(Gui().HasAction("garage"));
    Run(0.375f);
    EXPECT_TRUE(a->IsVisible());
    // The update that passes 0.4 s exchanges the pages and ends the switch, since there is no door
    // to raise.
    input.Frame(0.125f);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(Gui().HasAction("garage"));
}

// Screens by lookup name: found when listed, else built, named, listed and closed; nothing without
// a factory.
TEST_F(MenuTest, FindOrCreateScreenBuildsARegisteredScreenOnce)
{
    EXPECT_EQ(game::FindOrCreateScreen("Career Status Window"), nullptr);
    int built = 0;
    game::RegisterScreen("Career Status Window", [&] {
        ++built;
        // The name given by the factory is not kept: the screen is renamed to the lookup name.
        return new FixturePage("named otherwise");
    });
    guiWindow* screen = game::FindOrCreateScreen("Career Status Window");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetName(), "Career Status Window");
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(Gui().FindWindow("Career Status Window"), screen);
    // The second lookup finds the listed screen and does not run the factory again.
    EXPECT_EQ(game::FindOrCreateScreen("Career Status Window"), screen);
    EXPECT_EQ(built, 1);

    // A factory that returns null leaves the name with no screen.
    game::RegisterScreen("Contract Window", [] { return nullptr; });
    EXPECT_EQ(game::FindOrCreateScreen("Contract Window"), nullptr);
}

} // namespace
} // namespace menutest
