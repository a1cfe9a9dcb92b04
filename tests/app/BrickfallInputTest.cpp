// Keys and mouse actions as the input manager hands them to the application object.

#include "tests/app/AppHarness.h"

#include "app/Services.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwDiagnostics.h"
#include "vehicles/base/qwVehicle.h"

#include <filesystem>

namespace bftest {
namespace {

using standin::CallLog;

// One row of the key table: the code and special flag handed to OnKey, the "Console" switch set
// before it, and what should follow: whether the GUI gets the key, whether missions pause, whether
// a screenshot is written, and the console's size state afterwards.
struct KeyCase
{
    const char* what;
    int code;
    bool special;
    bool console;
    bool passedToGui;
    bool pauses;
    bool screenshot;
    int consoleSize; // 0 small, 1 large, 2 hidden
};

class AppKeys : public AppHarness, public ::testing::WithParamInterface<KeyCase>
{
};

// Each row runs after the splash with a recorder window added on top, so any key the application
// passes on shows up in recorder->keys.
TEST_P(AppKeys, ActsAndPassesOn)
{
    const KeyCase& c = GetParam();
    InitApp();
    FinishSplash();
    app->Settings().SetConsole(c.console);
    Recorder* recorder = AddRecorder();
    guiWindow* recorderWindow = recorder->GetWindow();
    CallLog::Start();

    // OnKey answers true in every row, whether it kept the key or passed it on.
    EXPECT_TRUE(app->OnKey(c.code, c.special, false, false, false));

    ASSERT_EQ(recorder->keys.size(), c.passedToGui ? 1u : 0u);
    if (c.passedToGui) {
        EXPECT_EQ(recorder->keys[0].code, c.code);
        EXPECT_EQ(recorder->keys[0].special, c.special);
    }
    EXPECT_EQ(managers->missions.IsPaused(), c.pauses);
    // The screenshot file and its folder appear together: a row without a screenshot leaves no
    // ScreenShots folder.
    EXPECT_EQ(std::filesystem::exists(dir.Path() / "ScreenShots/screenshot.bmp"), c.screenshot);
    EXPECT_EQ(std::filesystem::is_directory(dir.Path() / "ScreenShots"), c.screenshot);
    EXPECT_EQ(app->Console().GetWindow()->GetSizeState(), c.consoleSize);
    // A hidden console (2) has no order to compare; a shown one (0 or 1) must be drawn over the
    // recorder's window.
    if (c.consoleSize != 2) {
        EXPECT_GT(app->Console().GetWindow()->GetRenderObject()->GetSortKey(),
                  recorderWindow->GetRenderObject()->GetSortKey());
    }
}

// The same code can mean two keys: 122 is F11 when special (screenshot, kept) and a plain 'z'
// otherwise (passed on); 19 pauses only when special. Grave (96) opens the small console only with
// the switch on, else it reaches the GUI.
INSTANTIATE_TEST_SUITE_P(Table, AppKeys,
                         ::testing::Values(KeyCase{"PauseSpecial", 19, true, true, true, true, false, 2},
                                           KeyCase{"PausePlain", 19, false, true, true, false, false, 2},
                                           KeyCase{"GraveWithConsole", 96, false, true, false, false, false, 0},
                                           KeyCase{"GraveWithoutConsole", 96, false, false, true, false, false, 2},
                                           KeyCase{"F11", 122, true, true, false, false, true, 2},
                                           KeyCase{"LetterZ", 122, false, true, true, false, false, 2},
                                           KeyCase{"EscAfterSplash", 27, false, true, true, false, false, 2},
                                           KeyCase{"Other", 30, false, true, true, false, false, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

// Each press flips the pause, and physics is disabled while paused and enabled again on the next
// press.
TEST_F(AppHarness, PauseKeyTogglesOnEveryPress)
{
    InitApp();
    app->OnKey(19, true, false, false, false);
    EXPECT_TRUE(managers->missions.IsPaused());
    EXPECT_FALSE(qwSingleton<Physics>::GetInstance()->IsEnabled());
    app->OnKey(19, true, false, false, false);
    EXPECT_FALSE(managers->missions.IsPaused());
    EXPECT_TRUE(qwSingleton<Physics>::GetInstance()->IsEnabled());
}

// Starting hidden, each grave press steps small (0), large (1), hidden (2), then back to small.
TEST_F(AppHarness, GraveCyclesTheConsoleSizes)
{
    InitApp();
    for (int expected : {0, 1, 2, 0}) {
        app->OnKey(96, false, false, false, false);
        EXPECT_EQ(app->Console().GetWindow()->GetSizeState(), expected);
    }
}

// The splash stage Esc is pressed at, and whether that press shows the intro page, which adds one
// window and moves the splash to stage 3.
struct EscCase
{
    int stage;
    bool showsIntro;
};

class AppEsc : public AppHarness, public ::testing::WithParamInterface<EscCase>
{
};

TEST_P(AppEsc, SkipsOnlyTheLogoAndTitleSplash)
{
    const EscCase& c = GetParam();
    // Stage 0 is taken without InitApp; later stages are reached by frames of 3.5 seconds until
    // the splash gets there.
    if (c.stage > 0) {
        InitApp();
        while (app->Splash().GetStage() < c.stage)
            FrameAfter(3.5);
    }
    ASSERT_EQ(app->Splash().GetStage(), c.stage);
    Recorder* recorder = AddRecorder();
    const std::size_t windows = managers->gui.GetWindows().size();
    app->OnKey(27, false, false, false, false);
    EXPECT_EQ(managers->gui.GetWindows().size(), windows + (c.showsIntro ? 1 : 0)) << "the intro page";
    EXPECT_EQ(app->Splash().GetStage(), c.showsIntro ? 3 : c.stage);
    // Showing the main menu makes it the active window; before that the recorder is.
    if (!c.showsIntro) {
        // When the main menu was not shown, the recorder is still the active window and gets the
        // Esc.
        ASSERT_EQ(recorder->keys.size(), 1u) << "Esc always reaches the GUI";
        EXPECT_EQ(recorder->keys[0].code, 27);
    }
}

// Only stages 1 and 2 jump to 3 with the intro; at 0 and 3 the stage stays where it was.
INSTANTIATE_TEST_SUITE_P(Stages, AppEsc,
                         ::testing::Values(EscCase{0, false}, EscCase{1, true}, EscCase{2, true}, EscCase{3, false}));

// One mouse action as OnMouse takes it, OnMouse's expected answer, whether the GUI's mouse data
// records it, the expected motion on x, y and wheel, and the button it changes.
struct MouseCase
{
    int action;
    bool pressed;
    int value;
    bool result;
    bool reachesGui;
    float dx, dy, wheel;
    int button; // -1 none
};

class AppMouse : public AppHarness, public ::testing::WithParamInterface<MouseCase>
{
};

// No InitApp here: OnMouse is called on the harness's application as it stands.
TEST_P(AppMouse, BuildsTheGuiMessage)
{
    const MouseCase& c = GetParam();
    EXPECT_EQ(app->OnMouse(c.action, c.pressed, c.value, 0), c.result);
    // What the GUI gathered for its next update.
    const gui::MouseData& d = managers->gui.GetMouseData();
    EXPECT_EQ(d.moved || d.buttonsChanged, c.reachesGui);
    if (!c.reachesGui)
        return;
    EXPECT_EQ(d.motion[0], c.dx);
    EXPECT_EQ(d.motion[1], c.dy);
    EXPECT_EQ(d.motion[2], c.wheel);
    // A motion action sets moved and changes no button; a button action marks only its own button
    // changed, and down only when pressed.
    EXPECT_EQ(d.moved, c.button < 0);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(d.changed[b], b == c.button) << b;
        EXPECT_EQ(d.buttons[b], b == c.button && c.pressed) << b;
    }
}

// Actions 1 to 3 carry their value as motion on x, y and wheel (7, -3, 120); 4 to 6 are buttons 0
// to 2, with 6 a release; 0 answers false, while 7 and -1 answer true and leave the GUI's data
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Actions, AppMouse,
    ::testing::Values(MouseCase{0, true, 0, false, false, 0, 0, 0, -1}, MouseCase{1, false, 7, true, true, 7, 0, 0, -1},
                      MouseCase{2, false, -3, true, true, 0, -3, 0, -1},
                      MouseCase{3, false, 120, true, true, 0, 0, 120, -1},
                      MouseCase{4, true, 0, true, true, 0, 0, 0, 0}, MouseCase{5, true, 0, true, true, 0, 0, 0, 1},
                      MouseCase{6, false, 0, true, true, 0, 0, 0, 2}, MouseCase{7, true, 5, true, false, 0, 0, 0, -1},
                      MouseCase{-1, true, 5, true, false, 0, 0, 0, -1}));

// Raw keyboard presses go through the input manager and reach OnKey in the next frame's poll: 87
// as F11, which writes a screenshot, and 44 as a plain 'z', which reaches the GUI.
TEST_F(AppHarness, KeysFromTheKeyboardReachTheApplicationInTheFramesPoll)
{
    InitApp();
    FinishSplash();
    Recorder* recorder = AddRecorder();
    input->Press(87); // F11
    input->Press(44); // Z
    FrameAfter(0.02);
    // An 800x600 picture at 24 bits: the 54-byte header and 2400-byte rows.
    std::error_code error;
    // 54 + 600 * 2400 = 1,440,054 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "ScreenShots/screenshot.bmp", error), 54u + 600u * 2400u);
    ASSERT_EQ(recorder->keys.size(), 1u) << "F11 stays with the application";
    EXPECT_EQ(recorder->keys[0].code, 'z');
    EXPECT_FALSE(recorder->keys[0].special);
}

// Screenshots a previous run left keep their pictures: the numbering goes on after them.
TEST_F(AppHarness, ScreenshotsOfAnEarlierRunAreNotOverwritten)
{
    // With screenshot.bmp and screenshot_1.bmp already there, two F11 presses must write
    // screenshot_2 and screenshot_3 and nothing beyond.
    dir.Write("ScreenShots/screenshot.bmp", "first run");
    dir.Write("ScreenShots/screenshot_1.bmp", "first run, second picture");
    InitApp();
    EXPECT_TRUE(app->OnKey(122, true, false, false, false));
    EXPECT_TRUE(app->OnKey(122, true, false, false, false));

    EXPECT_EQ(ReadFileText(dir.Path() / "ScreenShots/screenshot.bmp"), "first run");
    EXPECT_EQ(ReadFileText(dir.Path() / "ScreenShots/screenshot_1.bmp"), "first run, second picture");
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "ScreenShots/screenshot_2.bmp", error), 54u + 600u * 2400u);
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "ScreenShots/screenshot_3.bmp", error), 54u + 600u * 2400u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "ScreenShots/screenshot_4.bmp"));
}

// A screenshot that cannot be written says so; one that is written says that too.
TEST_F(AppHarness, AScreenshotSaysWhetherItWasSaved)
{
    InitApp();
    {
        qw::DiagnosticsCapture capture;
        EXPECT_TRUE(app->OnKey(122, true, false, false, false));
        EXPECT_EQ(Count(capture.output, "Brickfall: screenshot saved\n"), 1u) << capture.output;
    }
    // A file where the folder should be: nothing can be written under it.
    std::filesystem::remove_all(dir.Path() / "ScreenShots");
    // A plain file named ScreenShots blocks creating the folder of that name.
    dir.Write("ScreenShots", "not a folder");
    qw::DiagnosticsCapture capture;
    EXPECT_TRUE(app->OnKey(122, true, false, false, false));
    EXPECT_EQ(Count(capture.output, "Brickfall: the screenshot could not be saved\n"), 1u) << capture.output;
    EXPECT_EQ(capture.output.find("Brickfall: screenshot saved"), std::string::npos) << capture.output;
    // The failed save leaves the blocking file as it was.
    EXPECT_EQ(ReadFileText(dir.Path() / "ScreenShots"), "not a folder");
}

TEST_F(AppHarness, MouseActionsFromTheMouseReachTheGui)
{
    InitApp();
    FinishSplash();
    Recorder* recorder = AddRecorder();
    FrameAfter(0.02);
    const gui::Point start = managers->gui.GetCursorPos();
    // Motion on axis 0 by 25 moves the cursor 25 pixels right and leaves y alone.
    input->mouseRecords.PushMotion(0, 25);
    FrameAfter(0.02);
    EXPECT_EQ(managers->gui.GetCursorPos(), (gui::Point{start.x + 25, start.y}));
    input->mouseRecords.PushButton(0, true);
    FrameAfter(0.02);
    EXPECT_EQ(recorder->presses, std::vector<int>{0});
    // The input manager's own callback answers false for action 0, as OnMouse does in the table.
    EXPECT_FALSE(qwInputManager::GetInstance()->GetActionCallback()(0, true, 0, 0));
}

// Vehicles wire their commands from the application's bindings, defaults included, for as long as
// the application lives.
TEST_F(AppHarness, VehiclesWireFromTheApplicationsBindings)
{
    InitApp();
    const qw::ControlBindings* bindings = qwVehicle::GetControlBindings();
    ASSERT_NE(bindings, nullptr);
    // 17 is the default binding, there before any SetControl; a change is seen through the same
    // pointer.
    EXPECT_EQ(bindings->GetControl("Common", "Throttle Up").code, 17);
    app->SetControl("Common", "Throttle Up", qw::Input(0, 0, 200, 0));
    EXPECT_EQ(bindings->GetControl("Common", "Throttle Up").code, 200);
    // Destroying the application clears the bindings vehicles read, so no vehicle keeps a pointer
    // into it.
    app.reset();
    EXPECT_EQ(qwVehicle::GetControlBindings(), nullptr);
}

} // namespace
} // namespace bftest
