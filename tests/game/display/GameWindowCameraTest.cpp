// The in-game display's cameras on the real renderer camera (null device) over a jobsite with the
// generated machines: the orbit camera and its remembered views, the placed cameras of the level,
// the cab and free cameras, the return to the last choice, the bracket keys and the mouse.

#include "services/input/qwInputManager.h"
#include "tests/game/display/JobsiteFixture.h"
#include "tests/game/scripting/ScriptFixture.h"
#include "tests/support/input/FakeInputBackend.h"

namespace displaytest {
namespace {

using game::GameWindow;

// Function-key codes sent through Special(); in these tests F3 picks the orbit camera ('r'), F4
// the static one ('s'), F5 the watch one ('t'), F6 the cab ('u') and F8 the free camera ('w').
constexpr int kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF8 = 119;

// Each component must match within 1e-5, and the label travels with every failure, so several
// vectors checked in one test can be told apart.
void ExpectVector(const qwVector3& v, float x, float y, float z, const char* what = "")
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// Camera tests on the jobsite fixture; crane keeps the vehicle that StartWithCrane added, so tests
// can compare the camera's target with its body.
class CameraTest : public JobsiteTest
{
protected:
    // A display for a career job whose vehicle in use is a hook crane.
    GameWindow* StartWithCrane()
    {
        // The crane is added before Start, so the display is shown with a vehicle in use;
        // WithoutAVehicleTheCamerasOnlyRememberTheChoice starts without one.
        crane = AddVehicle("CraneHook");
        GameWindow* hud = Start(GameWindow::kCareer);
        // Cleared after Start so that cameraWrites holds only what the test's own keys and clicks
        // write to the application's default camera.
        app.cameraWrites.clear();
        return hud;
    }
    qwVehicle* crane = nullptr;
};

TEST_F(CameraTest, F3SetsTheOrbitCameraOnTheVehicleWithItsKindsView)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(BodySim(crane), nullptr);
    qwCamera& camera = Camera();
    // The hold at 0 s lets go of whatever the camera followed.
    qw3DObject other;
    // Slot 1 is filled first so the check below shows that F3 empties it rather than that it was
    // never set.
    camera.SetTarget(&other, 1);
    EXPECT_TRUE(hud->OnKey(Special(kF3)));

    EXPECT_EQ(camera.GetTarget(0), BodySim(crane));
    EXPECT_EQ(camera.GetTarget(1), nullptr);
    ExpectVector(camera.offsetMax, 0, 0, 30, "max offset");
    ExpectVector(camera.forwardReference, -1, 0, 0, "target forward");
    EXPECT_EQ(camera.GetMode(), qwCamera::Orbit);
    EXPECT_FALSE(camera.angleSpring);
    EXPECT_FALSE(camera.positionSpring);
    EXPECT_TRUE(camera.angleAveraging);
    EXPECT_TRUE(camera.positionAveraging);
    // The averaging frame counts are read through static getters, not from this camera object.
    EXPECT_EQ(qwCamera::GetAngleAverageFrames(), 30);
    EXPECT_EQ(qwCamera::GetPositionAverageFrames(), 15);
    // These offset and rotation values are the ones stored in orbit preset 4, the index F3 chose
    // for the crane (checked at the end); the z of 23 is what the bracket keys later step.
    ExpectVector(camera.offset, 0, 1.5f, 23, "offset");
    ExpectVector(camera.angles, -0.2f, -1.55f, 0, "rotation");
    ExpectVector(camera.moveSpeeds, 0, 0, 0.01f, "move speed");
    ExpectVector(camera.turnSpeeds, 1, -1, 1, "turn speed");
    EXPECT_TRUE(camera.snap);
    EXPECT_EQ(Text(*hud, "camera text"), "Orbit");
    // A single 'r': the F3 choice stored once as the application's default camera.
    EXPECT_EQ(app.cameraWrites, "r");
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 'r');
    EXPECT_EQ(hud->Camera().GetOrbitPresetIndex(), 4);
}

TEST_F(CameraTest, AtTheLowestDetailTheOrbitCameraFollowsWithoutDelays)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    app.graphicDetail = 0;
    // Averaging is switched off beforehand, so the checks show that F3 at detail 0 leaves it off,
    // not merely that it stays in some earlier state.
    Camera().SetAngleAveraging(false, 1);
    Camera().SetPositionAveraging(false, 1);
    hud->OnKey(Special(kF3));
    EXPECT_FALSE(Camera().angleAveraging);
    EXPECT_FALSE(Camera().positionAveraging);
    EXPECT_FALSE(Camera().angleSpring);
    EXPECT_FALSE(Camera().positionSpring);
    EXPECT_EQ(Camera().GetMode(), qwCamera::Orbit);
}

TEST_F(CameraTest, TheViewThePlayerTurnedComesBackAfterAnotherCamera)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    hud->OnKey(Special(kF3));
    // The player's turn and zoom, made through the graphics manager while the orbit camera is
    // active.
    scene.Graphics().SetCameraRotation(-0.5f, 0.3f, 0.0f);
    scene.Graphics().SetCameraOffset(0.0f, 1.5f, 26.0f);
    EXPECT_TRUE(hud->OnKey(Special(kF4)));
    EXPECT_EQ(Text(*hud, "camera text"), "Static 1");
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 's');
    EXPECT_EQ(app.cameraWrites, "rs");
    // Leaving the orbit camera for F4 stored the turned view (z 26) into preset 4.
    ExpectVector(hud->Camera().GetOrbitPreset(4).offset, 0, 1.5f, 26);

    hud->OnKey(Special(kF3));
    ExpectVector(Camera().offset, 0, 1.5f, 26, "offset");
    ExpectVector(Camera().angles, -0.5f, 0.3f, 0, "rotation");
    // The other kinds keep the views they were built with.
    ExpectVector(hud->Camera().GetOrbitPreset(2).offset, 0, 1, 17);
    // Presets 2 and 5 keep their own built offsets of 17 and 7.
    ExpectVector(hud->Camera().GetOrbitPreset(5).offset, 0, 1, 7);
}

TEST_F(CameraTest, F5WatchesTheVehicleFromTheLevelsWatchCamera)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->OnKey(Special(kF5)));
    EXPECT_EQ(Text(*hud, "camera text"), "Watch 1");
    EXPECT_EQ(Camera().GetTarget(0), BodySim(crane));
    EXPECT_EQ(app.cameraWrites, "t");
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 't');
}

TEST_F(CameraTest, TheCabViewIsRememberedAsTheOrbitCamera)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    qw3DObject* cab = crane->GetInterior();
    ASSERT_NE(cab, nullptr);
    // The cab interior is in the scene only while the cab view is chosen.
    EXPECT_FALSE(InScene(cab));
    hud->OnKey(Special(kF6));
    EXPECT_TRUE(InScene(cab));
    // A second F6 puts it in once.
    hud->OnKey(Special(kF6));
    // One removal empties the scene of it, which shows the second F6 did not add it twice; it is
    // then put back so the rest of the test starts from the same scene.
    ASSERT_TRUE(level->Scene().Root()->RemoveObject(cab));
    EXPECT_FALSE(InScene(cab));
    level->AddToScene(cab);
    EXPECT_EQ(Camera().GetMode(), qwCamera::Cab);
    EXPECT_EQ(Text(*hud, "camera text"), "Interior");
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 'u');
    ExpectVector(Camera().moveSpeeds, 0, 0, 0.01f, "move speed");
    ExpectVector(Camera().turnSpeeds, 1, -1, 1, "turn speed");
    // Two F6 presses, two 'r' writes: the application's setting records the cab view as the orbit
    // camera.
    EXPECT_EQ(app.cameraWrites, "rr");
    hud->OnKey(Special(kF3));
    EXPECT_FALSE(InScene(cab));
    EXPECT_EQ(Camera().GetMode(), qwCamera::Orbit);
    EXPECT_EQ(app.cameraWrites, "rrr");
    // Leaving the cab view kept no orbit view of it.
    ExpectVector(hud->Camera().GetOrbitPreset(4).offset, 0, 1.5f, 23);
}

TEST_F(CameraTest, TheFreeCameraStartsWhereItWasLeft)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    // Checks both the position and that the camera is in free mode, labelled with the step.
    auto expectFreeAt = [this](float x, float y, float z, const char* when) {
        ExpectVector(Camera().GetPosition(), x, y, z, when);
        EXPECT_EQ(Camera().GetMode(), qwCamera::Free) << when;
    };
    EXPECT_TRUE(hud->OnKey(Special(kF8)));
    // The first F8 starts at a fixed place and rotation, since no free position was saved yet.
    expectFreeAt(0, 50, 0, "first");
    ExpectVector(Camera().angles, 0.4f, 0.8f, 0, "first rotation");
    ExpectVector(Camera().moveSpeeds, -0.1f, 0.1f, 0.05f, "move speed");
    ExpectVector(Camera().turnSpeeds, 0.5f, 0.5f, 0.5f, "turn speed");
    EXPECT_TRUE(Camera().angleSpring);
    EXPECT_TRUE(Camera().positionSpring);
    EXPECT_EQ(Text(*hud, "camera text"), "Free");
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 'w');
    EXPECT_TRUE(hud->Camera().IsFreeCameraActive());

    // Moving while free, then a second F8: the current position is saved and the camera stays
    // there.
    scene.Graphics().SetCameraPosition(10, 20, 30);
    scene.Graphics().SetCameraRotation(0.1f, 0.2f, 0.3f);
    hud->OnKey(Special(kF8));
    ExpectVector(hud->Camera().GetFreeCameraPosition(), 10, 20, 30, "saved by the second F8");
    expectFreeAt(10, 20, 30, "second");
    ExpectVector(Camera().angles, 0.1f, 0.2f, 0.3f, "second rotation");

    scene.Graphics().SetCameraPosition(5, 6, 7);
    // Leaving the free camera by F3 also saves where it was, so the next F8 returns to (5, 6, 7).
    hud->OnKey(Special(kF3));
    EXPECT_FALSE(hud->Camera().IsFreeCameraActive());
    ExpectVector(hud->Camera().GetFreeCameraPosition(), 5, 6, 7, "saved by F3");
    hud->OnKey(Special(kF8));
    expectFreeAt(5, 6, 7, "after F3");
    // Only the orbit camera wrote the setting.
    EXPECT_EQ(app.cameraWrites, "r");
}

TEST_F(CameraTest, TheButtonsChooseTheCamerasAsTheKeysDo)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    // Each button, with the remembered key and the camera mode a click on it must give.
    struct Case
    {
        const char* button;
        char key;
        int mode;
    };
    const Case cases[] = {{"orbit button", 'r', qwCamera::Orbit},
                          {"interior button", 'u', qwCamera::Cab},
                          {"free button", 'w', qwCamera::Free},
                          {"watch button", 't', qwCamera::Placed},
                          {"static button", 's', qwCamera::Placed}};
    // The display pushes its panels to the screen edges; without this the clicks would miss the
    // buttons.
    PanelsInView(*hud);
    for (const Case& c : cases) {
        ClickButton(*hud, c.button);
        EXPECT_EQ(hud->Camera().GetLastCameraKey(), c.key) << c.button;
        EXPECT_EQ(Camera().GetMode(), c.mode) << c.button;
    }
    // The last click was the static button, so the label is that of the first static camera.
    EXPECT_EQ(Text(*hud, "camera text"), "Static 1");
}

// RestoreCamera goes back to the camera the display remembers, here the one it was built with.
struct RestoreCase
{
    // key is the application's default camera; mode -1 means the mode before the call must stay;
    // text is the expected label; levelCalls are the requests the level records.
    char key;
    int mode;
    const char* text;
    std::vector<std::string> levelCalls;
};
class RestoreCamera : public CameraTest, public ::testing::WithParamInterface<RestoreCase>
{
};
TEST_P(RestoreCamera, ReturnsToTheRememberedCamera)
{
    const RestoreCase& c = GetParam();
    app.defaultCamera = c.key;
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    // The label is set to "before" so a case can show whether RestoreCamera rewrote it; the placed
    // cameras and unknown keys leave it.
    Child<guiTextBox>(*hud, "camera text")->SetText("before");
    const int modeBefore = Camera().GetMode();
    const int mode = hud->RestoreCamera();
    // For mode -1 the returned mode must equal the one the camera already had.
    EXPECT_EQ(mode, c.mode < 0 ? modeBefore : c.mode);
    EXPECT_EQ(Camera().GetMode(), mode);
    EXPECT_EQ(Text(*hud, "camera text"), c.text);
    // Only the static and watch keys ask the level for its last camera of that kind.
    EXPECT_EQ(level->calls, c.levelCalls);
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), c.key);
    if (c.key == 't') {
        EXPECT_EQ(Camera().GetTarget(0), BodySim(crane));
    }
}
// 'q' and 'x' choose no camera, yet the key is still remembered; each instance is named by its key
// letter.
INSTANTIATE_TEST_SUITE_P(Display, RestoreCamera,
                         ::testing::Values(RestoreCase{'r', qwCamera::Orbit, "Orbit", {}},
                                           RestoreCase{'s', qwCamera::Placed, "before", {"last static"}},
                                           RestoreCase{'t', qwCamera::Placed, "before", {"last watch"}},
                                           RestoreCase{'u', qwCamera::Cab, "Interior", {}},
                                           RestoreCase{'w', qwCamera::Free, "Free", {}},
                                           RestoreCase{'q', -1, "before", {}}, RestoreCase{'x', -1, "before", {}}),
                         [](const auto& info) { return std::string(1, info.param.key); });

// After an animation the mission script asks for the camera the player chose.
TEST_F(CameraTest, TheScriptsReturnToTheLastChosenCamera)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    bftest::ScriptSession scripts;
    ASSERT_TRUE(scripts.StartLikeTheGame(dir)) << scripts.AllErrors();
    hud->OnKey(Special(kF3));
    // The camera is moved to a placed camera and held, as an animation would leave it; the script
    // call must then return the orbit choice and put the camera back on the crane.
    scene.Graphics().SetCameraMode(qwCamera::Placed);
    scene.Graphics().HoldCamera(0.0f);
    EXPECT_EQ(bftest::ScriptSession::Eval("plus.lastSelectedCamera()").cast<int>(), qwCamera::Orbit);
    EXPECT_EQ(Camera().GetMode(), qwCamera::Orbit);
    EXPECT_EQ(Camera().GetTarget(0), BodySim(crane));
    EXPECT_TRUE(scripts.errors.empty()) << scripts.AllErrors();
}

// Leaving a free-play job through the quit popup's "yes": the jobsite goes, and the menus with the
// vehicle page come back with their music.
TEST_F(CameraTest, YesInTheQuitPopupLeavesTheJobsiteForTheMenus)
{
    auto* main = static_cast<FixturePage*>(
        game::FindOrCreateScreen("Main Window", [] { return new FixturePage("Main Window"); }));
    auto* back = static_cast<FixturePage*>(
        game::FindOrCreateScreen("Select Vehicle Window", [] { return new FixturePage("Select Vehicle Window"); }));
    AddVehicle("CraneHook");
    GameWindow* hud = Start(GameWindow::kFreePlay);
    ASSERT_NE(hud, nullptr);
    hud->SetVehicleIndex(5);
    hud->SetReturnWindow(back);
    input.Frame(0.5f); // past the fade from black
    // The cab view is chosen here so the end of the test can show that leaving the job keeps it.
    hud->OnKey(Special(kF6));
    int frames = 0;
    // The quit popup runs modally; each of its frames clicks where the layout puts "yes" on the
    // 800 x 600 screen, and the callback stops after ten frames so a missed click cannot hang the
    // test.
    Gui().SetModalFrame([this, &frames] {
        input.Click(static_cast<int>(content::kQuitYesX * 800), static_cast<int>(content::kQuitButtonsY * 600));
        return ++frames < 10;
    });
    sound.calls.clear();
    // Special(27) opens the quit popup, which the modal callback above answers.
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
    // The job's music stops before the menus' interface music starts.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop music", "music Sounds\\Music\\Interface"}));
    // Two one-second frames let the display finish hiding and the menu pages show.
    input.Frame(1.0f);
    input.Frame(1.0f);
    EXPECT_FALSE(hud->IsVisible());
    EXPECT_GE(main->shows, 1);
    EXPECT_GE(back->shows, 1);
    // The cab view is still the player's choice for the next job.
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 'u');
}

TEST_F(CameraTest, WithoutAVehicleTheCamerasOnlyRememberTheChoice)
{
    GameWindow* hud = Start(GameWindow::kCareer);
    ASSERT_NE(hud, nullptr);
    app.cameraWrites.clear();
    Child<guiTextBox>(*hud, "camera text")->SetText("before");
    const int mode = Camera().GetMode();
    const qwVector3 offset = Camera().offset;
    // Each key records the choice, but with no vehicle the mode, offset and label stay as they
    // were and nothing is written to the application.
    for (auto [code, key] : {std::pair{kF3, 'r'}, {kF5, 't'}, {kF6, 'u'}}) {
        hud->OnKey(Special(code));
        EXPECT_EQ(hud->Camera().GetLastCameraKey(), key);
        EXPECT_EQ(Camera().GetMode(), mode) << key;
        ExpectVector(Camera().offset, offset.x, offset.y, offset.z, "offset");
        EXPECT_EQ(Text(*hud, "camera text"), "before") << key;
    }
    EXPECT_TRUE(app.cameraWrites.empty());
    EXPECT_TRUE(level->calls.empty());
    // RestoreCamera with the watch key still asks the level for its last watch camera.
    hud->OnKey(Special(kF5));
    hud->RestoreCamera();
    EXPECT_EQ(level->calls, std::vector<std::string>{"last watch"});
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 't');
}

TEST_F(CameraTest, TheBracketsStepTheOrbitDistanceWithinItsLimits)
{
    GameWindow* hud = StartWithCrane();
    ASSERT_NE(hud, nullptr);
    hud->OnKey(Special(kF3));
    // Each bracket steps the orbit distance by 0.12: ']' brings 23 to 22.88, two '[' take it to
    // 23.12, and a hundred more stop at the maximum offset of 30.
    EXPECT_TRUE(hud->OnKey(Typed(']')));
    EXPECT_NEAR(Camera().offset.z, 22.88f, 1e-4f);
    EXPECT_TRUE(hud->OnKey(Typed('[')));
    EXPECT_TRUE(hud->OnKey(Typed('[')));
    EXPECT_NEAR(Camera().offset.z, 23.12f, 1e-4f);
    for (int i = 0; i < 100; ++i)
        hud->OnKey(Typed('['));
    EXPECT_FLOAT_EQ(Camera().offset.z, 30.0f);
}

// The mouse reaches the camera the way the application hands it to the GUI: motion and wheel as
// cursor actions, the buttons as the GUI manager reads them from the mouse.
TEST_F(CameraTest, AMouseMessageSteersTheCameraWithItsMotionWheelAndButtons)
{
    // The input manager is given a fake backend, so the test can set which mouse buttons are held.
    auto* devices = qwSingleton<qwInputManager>::GetInstance();
    ASSERT_NE(devices, nullptr);
    auto backend = std::make_unique<bftest::FakeInputBackend>();
    bftest::FakeInputBackend* fake = backend.get();
    devices->SetBackend(std::move(backend));
    ASSERT_TRUE(devices->Initialize(""));
    GameWindow* hud = Start(GameWindow::kFreePlay);
    ASSERT_NE(hud, nullptr);
    input.MoveTo(400, 300);

    scene.Graphics().SetCameraMode(qwCamera::Free);
    scene.Graphics().SetCameraMoveSpeed(1, 1, 1);
    scene.Graphics().SetCameraTurnSpeed(1, 1, 1);
    // One frame's messages: x, y and wheel motion, then the update that dispatches them.
    auto move = [this](int dx, int dy, int wheel) {
        for (auto [action, value] : {std::pair{1, dx}, {2, dy}, {3, wheel}})
            Gui().OnMouse(gui::MouseActionMessage(action, false, value));
        Gui().Update(0.01f);
    };
    struct Case
    {
        bool left, right;
        int dx, dy, wheel;
        float turned; // change of the desired pitch
        float moved;  // distance the desired position moved
    };
    // With turn and move speeds of 1: the left button with dy 20 turns the desired pitch by 0.2;
    // the right button with (3, 4) moves the desired position by 5; a wheel of 12 moves it by 12;
    // with no button held, motion does nothing.
    const Case cases[] = {{true, false, 10, 20, 0, 0.2f, 0.0f},
                          {false, true, 3, 4, 0, 0.0f, 5.0f},
                          {false, false, 0, 0, 12, 0.0f, 12.0f},
                          {false, false, 7, 9, 0, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        fake->mouseState.buttons[0] = c.left;
        fake->mouseState.buttons[1] = c.right; // the device's second button is the right one
        const qwVector3 angles = Camera().desiredAngles;
        const qwVector3 position = Camera().desiredPosition;
        move(c.dx, c.dy, c.wheel);
        EXPECT_NEAR(Camera().desiredAngles.x - angles.x, c.turned, 1e-4f) << c.dx << " " << c.dy;
        EXPECT_NEAR((Camera().desiredPosition - position).Length(), c.moved, 1e-3f) << c.dx << " " << c.dy;
        // The reverse motion, with the same buttons held, brings the cursor back to the centre so
        // each case starts from the same place.
        move(-c.dx, -c.dy, 0); // back to the middle
    }
    // The backend is dropped so the input manager, which lives until the suite ends, does not keep
    // this test's fake.
    devices->SetBackend(nullptr);
}

} // namespace
} // namespace displaytest
