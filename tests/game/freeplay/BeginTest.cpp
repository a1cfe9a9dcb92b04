// The vehicle page's Begin: a free-play job on the jobsite the scripts built with the chosen machine
// on its start point, a training job with the chosen vehicle's training mission, and the starts
// that fail (no training for the vehicle, scripts that raise or build nothing), which bring the menu
// back with the vehicle page and leave no display open.

#include "gui/drawing/guiImage.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/scene/qwCamera.h"
#include "tests/game/freeplay/FreePlayFixture.h"
#include "tests/support/vehicles/MachineContent.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/level/qwLevel.h"

#include <algorithm>
#include <cmath>

namespace freeplaytest {
namespace {

class Begin : public FreePlayTest
{
protected:
    // The page shown in the game mode with the vehicle (and its sub-option) chosen.
    game::SelectVehicleWindow* ShowVehiclePage(int gameMode, const char* vehicle, const char* group = nullptr,
                                               const char* option = nullptr)
    {
        // The game mode is set before the page is fetched.
        levels.SetGameMode(gameMode);
        game::SelectVehicleWindow* page = Vehicles();
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        // The sub-option is selected before the vehicle.
        if (group)
            Group(*page, group)->SetSelection(option, true);
        Group(*page, "vehicles group")->SetSelection(vehicle, true);
        Switch(page);
        // Cleared after the switch, so only the calls Begin makes are counted.
        tireApp.calls.clear();
        return page;
    }
    // The message box that comes up is noted among the application's calls, then answered.
    void ExpectMessage()
    {
        // The step is queued before the box is answered, so "message" lands in tireApp.calls at
        // the point the box comes up, after any earlier calls.
        steps.emplace_back([this] { tireApp.calls.push_back("message"); });
        AnswerMessage();
    }
    // True when no other visible window sits on the same or a higher layer.
    bool InFront(guiWindow* window)
    {
        for (const guiWindow* other : Gui().GetWindows())
            if (other != window && other->IsVisible() && other->GetLayer() >= window->GetLayer())
                return false;
        return true;
    }
};

// The same with the generated machines in the game folder.
class MachineBegin : public Begin
{
protected:
    void SetUp() override
    {
        // The generated content is copied before the base fixture sets up, and the vehicle kinds
        // are registered after it.
        ASSERT_TRUE(bftest::CopyGeneratedContent(dir.Path()));
        Begin::SetUp();
        RegisterVehicleKinds();
    }
};

TEST_F(MachineBegin, FreePlayBuildsTheJobsiteWithTheChosenMachineOnItsStartPoint)
{
    levels.SetGameMode(game::GameWindow::kFreePlay);
    game::SelectJobsiteWindow* jobsites = Jobsites();
    ASSERT_NE(jobsites, nullptr);
    // One step from the first jobsite chooses Jobsite B, which the page must carry after the 1.5 s
    // run that switches to it.
    jobsites->NextJobsite();
    Switch(jobsites);
    ClickButton(jobsites, "continue button");
    Run(1.5f);
    game::SelectVehicleWindow* page = ShowVehiclePage(game::GameWindow::kFreePlay, "loader", "loader options", "scoop");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetJobsite()->name, "Jobsite B");

    ClickButton(page, "begin button");
    EXPECT_FALSE(main->IsVisible());
    EXPECT_FALSE(page->IsVisible());
    // The tire screen brackets the whole start: first shown, last hidden, once each.
    ASSERT_FALSE(tireApp.calls.empty());
    EXPECT_EQ(tireApp.calls.front(), "show tire");
    EXPECT_EQ(tireApp.calls.back(), "hide tire");
    EXPECT_EQ(tireApp.Count("show tire"), 1);
    EXPECT_EQ(tireApp.Count("hide tire"), 1);
    EXPECT_TRUE(messages.empty());

    // B's script built B, and the one machine stands on its start point, turned by its heading.
    EXPECT_EQ(Built(), std::vector<std::string>{"B"});
    qwLevel* level = levels.GetCurrentLevel();
    ASSERT_NE(level, nullptr) << scripts->AllErrors();
    ASSERT_EQ(level->Vehicles().Count(), 1);
    qwVehicle* machine = levels.GetVehicle(0);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetName(), "FrontEndLoaderScoop");
    // The level manager's own placement of the same class at the same place is the reference.
    qwVehicle* reference = levels.AddVehicle("FrontEndLoaderScoop", 4.0f, -6.0f, levels.GetStartRotation(), -1);
    ASSERT_NE(reference, nullptr);
    for (const char* body : {"body_sim", "base_body"}) {
        const PhysicsBody* placed = machine->FindBody(body);
        const PhysicsBody* expected = reference->FindBody(body);
        ASSERT_EQ(placed == nullptr, expected == nullptr) << body;
        if (!placed)
            continue;
        const qwVector3 at = placed->GetRigidBody()->GetPosition();
        const qwVector3 want = expected->GetRigidBody()->GetPosition();
        EXPECT_NEAR(at.x, want.x, 1e-4f) << body;
        EXPECT_NEAR(at.y, want.y, 1e-4f) << body;
        EXPECT_NEAR(at.z, want.z, 1e-4f) << body;
        const qwQuaternion q = placed->GetRigidBody()->GetRotation();
        const qwQuaternion r = expected->GetRigidBody()->GetRotation();
        // Rotations match when the absolute dot product of the quaternions is 1, which also
        // accepts q and -q, the same rotation.
        EXPECT_NEAR(std::fabs(q.v.x * r.v.x + q.v.y * r.v.y + q.v.z * r.v.z + q.w * r.w), 1.0f, 1e-4f) << body;
    }
    // The heading is B's quarter turn, not none.
    EXPECT_GT(std::fabs(levels.GetStartRotation().v.y), 0.5f);
    // The base body stands at B's start point (4, -6), dropped by kVehicleDropHeight above the
    // terrain height there.
    if (const PhysicsBody* base = machine->FindBody("base_body")) {
        const qwVector3 at = base->GetRigidBody()->GetPosition();
        EXPECT_NEAR(at.x, 4.0f, 1e-4f);
        EXPECT_NEAR(at.y, level->GetHeight(4.0f, -6.0f) + qwLevelMgr::kVehicleDropHeight, 1e-4f);
        EXPECT_NEAR(at.z, -6.0f, 1e-4f);
    }
    level->RemoveVehicle(reference);
    // The loader gets no depth gauge, unlike the excavator below.
    EXPECT_EQ(level->Sky().DepthGuage(), nullptr);

    // The display: the scoop loader's place in the vehicle list, the page to return to, shown in
    // front, fading in from black over a quarter second.
    auto* display = game::GameWindow::Find();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(levels.GetGameWindow(), static_cast<IHudWindow*>(display));
    EXPECT_EQ(display->Panels().GetVehicleIndex(), 3);
    EXPECT_TRUE(display->IsVisible());
    EXPECT_TRUE(InFront(display));
    guiImage* fade = Gui().GetFadeImage();
    ASSERT_NE(fade, nullptr);
    // The click's own frame has begun it.
    EXPECT_TRUE(fade->IsVisible());
    EXPECT_GT(fade->GetColor().a, 0.9f);
    // After 0.2 s the fade is partly gone, and after 0.35 s in all it is hidden, which brackets a
    // quarter second.
    Run(0.2f, 0.05f);
    EXPECT_TRUE(fade->IsVisible());
    EXPECT_LT(fade->GetColor().a, 1.0f);
    Run(0.15f, 0.05f);
    EXPECT_FALSE(fade->IsVisible());
    EXPECT_EQ(missions->GetMission(), nullptr) << "free play runs no mission";

    // Leaving the job comes back to this page in the menu.
    display->Show(false);
    // One second of frames carries the display's close back to the menu, with the level deleted.
    Run(1.0f, 0.05f);
    EXPECT_FALSE(display->IsVisible());
    EXPECT_TRUE(page->IsVisible());
    EXPECT_TRUE(main->IsVisible());
    EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
}

TEST_F(MachineBegin, FreePlayWithTheExcavatorShowsTheDepthGauge)
{
    game::SelectVehicleWindow* page = ShowVehiclePage(game::GameWindow::kFreePlay, "excavator");
    ASSERT_NE(page, nullptr);
    // The first jobsite is A, and Begin is called directly rather than through a click so its
    // result can be asserted.
    page->SetJobsite(*Jobsites()->GetJobsite());
    ASSERT_TRUE(page->Begin()) << scripts->AllErrors();
    EXPECT_EQ(Built(), std::vector<std::string>{"A"});
    qwLevel* level = levels.GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(levels.GetVehicle(0), nullptr);
    EXPECT_EQ(levels.GetVehicle(0)->GetName(), "Excavator");
    EXPECT_NE(level->Sky().DepthGuage(), nullptr);
    // The excavator's place in the vehicle list is 1, against 3 for the scoop loader.
    EXPECT_EQ(game::GameWindow::Find()->Panels().GetVehicleIndex(), 1);
}

TEST_F(MachineBegin, FreePlaySetsTheOrbitCameraOnTheMachineWithItsKindsView)
{
    game::SelectVehicleWindow* page = ShowVehiclePage(game::GameWindow::kFreePlay, "loader", "loader options", "scoop");
    ASSERT_NE(page, nullptr);
    page->SetJobsite(*Jobsites()->GetJobsite());
    qwCamera& camera = *scene.Graphics().GetCamera();
    // Whatever the camera did before the job is let go of.
    qw3DObject menuScene;
    // A second target and free mode are set up so the test can show Begin clears them: target 1
    // must end null and the mode Orbit.
    camera.SetTarget(&menuScene, 1);
    camera.SetMode(qwCamera::Free);
    // Cleared so that the 'r' checked at the end is the one Begin writes.
    tireApp.cameraWrites.clear();
    ASSERT_TRUE(page->Begin()) << scripts->AllErrors();

    qwVehicle* loader = levels.GetVehicle(0);
    ASSERT_NE(loader, nullptr);
    const PhysicsBody* body = loader->FindBody("body_sim");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(camera.GetTarget(0), body->GetRenderObject());
    EXPECT_EQ(camera.GetTarget(1), nullptr);
    EXPECT_EQ(camera.GetMode(), qwCamera::Orbit);
    const auto expect = [](const qwVector3& v, float x, float y, float z, const char* what) {
        EXPECT_NEAR(v.x, x, 1e-5f) << what;
        EXPECT_NEAR(v.y, y, 1e-5f) << what;
        EXPECT_NEAR(v.z, z, 1e-5f) << what;
    };
    // The loaders' view of a new display.
    expect(camera.offset, 0.0f, 1.0f, 12.2f, "offset");
    expect(camera.angles, -0.2f, -1.55f, 0.0f, "rotation");
    expect(camera.offsetMax, 0.0f, 0.0f, 30.0f, "max offset");
    expect(camera.forwardReference, -1.0f, 0.0f, 0.0f, "target forward");
    expect(camera.moveSpeeds, 0.0f, 0.0f, 0.01f, "move speed");
    expect(camera.turnSpeeds, 1.0f, -1.0f, 1.0f, "turn speed");
    EXPECT_FALSE(camera.angleSpring);
    EXPECT_FALSE(camera.positionSpring);
    EXPECT_TRUE(camera.angleAveraging);
    EXPECT_TRUE(camera.positionAveraging);
    auto* display = game::GameWindow::Find();
    ASSERT_NE(display, nullptr);
    // The display's camera state agrees with the camera: orbit preset 1, key 'r', and "Orbit" in
    // its text box.
    EXPECT_EQ(display->Camera().GetOrbitPresetIndex(), 1);
    EXPECT_EQ(display->Camera().GetLastCameraKey(), 'r');
    EXPECT_EQ(Text(*display, "camera text"), "Orbit");
    EXPECT_EQ(tireApp.cameraWrites, "r");
}

TEST_F(MachineBegin, ThePlacedCamerasOfAFreePlayJobAreTheLevelScripts)
{
    game::SelectVehicleWindow* page = ShowVehiclePage(game::GameWindow::kFreePlay, "bulldozer");
    ASSERT_NE(page, nullptr);
    qwLevelMgr::LevelDetail b;
    // Only the id is set; it alone chooses B's level script.
    b.id = 2;
    page->SetJobsite(b);
    ASSERT_TRUE(page->Begin()) << scripts->AllErrors();
    auto* display = game::GameWindow::Find();
    ASSERT_NE(display, nullptr);
    // F4 and F5, as the application hands keys to the display in front.
    EXPECT_TRUE(Gui().OnKey(guiMsgKey(115, true, false, false, false)));
    // The static and watch camera names come from B's level script, and the watch key is the last
    // one written.
    EXPECT_EQ(Text(*display, "camera text"), "B static");
    EXPECT_TRUE(Gui().OnKey(guiMsgKey(116, true, false, false, false)));
    EXPECT_EQ(Text(*display, "camera text"), "B watch");
    EXPECT_EQ(tireApp.cameraWrites.back(), 't');
    // The script's camera functions ran without raising.
    EXPECT_TRUE(scripts->errors.empty()) << scripts->AllErrors();
}

class CraneTraining : public Begin, public ::testing::WithParamInterface<const char*>
{
};

// Both crane options start the same training mission, id 104 with training 4.
TEST_P(CraneTraining, StartsTheCranesTrainingWhateverTheCraneOption)
{
    game::SelectVehicleWindow* page =
        ShowVehiclePage(game::GameWindow::kTraining, "crane", "crane options", GetParam());
    ASSERT_NE(page, nullptr);
    ClickButton(page, "begin button");
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(missions->GetMission(), nullptr) << scripts->AllErrors();
    EXPECT_EQ(missions->GetCurrentDetail().training, 4);
    EXPECT_EQ(missions->GetCurrentDetail().id, 104);
    EXPECT_EQ(page->GetTrainingMission().id, 104);
    EXPECT_NE(levels.GetCurrentLevel(), nullptr);

    auto* display = game::GameWindow::Find();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->IsVisible());
    EXPECT_TRUE(InFront(display));
    // The intro holds the display paused.
    EXPECT_TRUE(display->IsIntroPlaying());
    EXPECT_TRUE(display->IsPaused());
    // Blacked out: the mission's intro fades in when it wants to.
    guiImage* fade = Gui().GetFadeImage();
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->IsVisible());
    EXPECT_NEAR(fade->GetColor().a, 1.0f, 1e-4f);
    // Exactly one frame runs between showing and hiding the tire screen.
    EXPECT_EQ(tireApp.calls, (std::vector<std::string>{"show tire", "frame", "hide tire"}));
    EXPECT_FALSE(main->IsVisible());
    EXPECT_FALSE(page->IsVisible());

    // Leaving the job comes back to this page in the menu.
    display->Show(false);
    Run(1.0f, 0.05f);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_TRUE(main->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Options, CraneTraining, ::testing::Values("hook", "ball"));

struct FailedStart
{
    // The test's name, used by the suite's naming lambda below.
    const char* name;
    int gameMode;
    const char* vehicle;
    const char* script;  // run before Begin
    const char* message; // a script that raised: its error's first line and where, under the message
};

// On the generated machines: the start that follows a failed one builds its machine and goes.
class FailedStarts : public MachineBegin, public ::testing::WithParamInterface<FailedStart>
{
};

TEST_P(FailedStarts, SayWhyAndBringTheVehiclePageBack)
{
    const FailedStart& c = GetParam();
    ASSERT_TRUE(scripts->Run(std::string("import Levels, Missions\n"
                                         "def raises():\n"
                                         "    raise RuntimeError('broken script')\n"
                                         "def halfway():\n"
                                         "    global half\n"
                                         "    half = plus.Level()\n"
                                         "    plus.setLevel(half, 1)\n"
                                         "    raise RuntimeError('broken halfway')\n"
                                         "def halfJob():\n"
                                         "    global halfSite, halfMission\n"
                                         "    halfSite = plus.Level()\n"
                                         "    plus.setLevel(halfSite, 1)\n"
                                         "    halfMission = plus.Mission()\n"
                                         "    plus.setMission(halfMission)\n"
                                         "    raise RuntimeError('broken after its mission')\n"
                                         "def nothing():\n"
                                         "    return None\n"
                                         "def noGround():\n"
                                         "    global bare\n"
                                         "    bare = plus.Level()\n"
                                         "    plus.setLevel(bare, 1)\n"
                                         "    bare.AddTerrain('missing.bmp', 64.0, 10.0, 64.0, '', '', 1, 0, '')\n"
                                         "    return bare\n"
                                         "def noGroundJob():\n"
                                         "    global job\n"
                                         "    noGround()\n"
                                         "    job = plus.Mission()\n"
                                         "    plus.setMission(job)\n"
                                         "    return job\n") +
                             c.script))
        << scripts->AllErrors();
    game::SelectVehicleWindow* page = ShowVehiclePage(c.gameMode, c.vehicle);
    ASSERT_NE(page, nullptr);
    // Only the id is set; 2 selects the entry that the Levels cases rebind.
    qwLevelMgr::LevelDetail b;
    b.id = 2;
    page->SetJobsite(b);
    // Noted so the test can show a failed start records no result.
    const int missionsBefore = static_cast<int>(result.shown.size());

    // Queued before Begin, because the box comes up and must be answered inside it.
    ExpectMessage();
    EXPECT_FALSE(page->Begin());
    EXPECT_EQ(messages, std::vector<std::string>{std::string("Brickfall: <text>") + c.message + "</text>"});
    // The tire screen is shown and hidden before the message comes up.
    EXPECT_EQ(tireApp.calls, (std::vector<std::string>{"show tire", "hide tire", "message"}));
    EXPECT_TRUE(main->IsVisible());
    EXPECT_EQ(main->GetPage(), page);
    EXPECT_TRUE(page->IsVisible());
    // A failed start may not have made a display at all; if it did, the display must be hidden.
    if (guiWindow* display = Gui().FindWindow(game::GameWindow::kName)) {
        EXPECT_FALSE(display->IsVisible());
    }
    // Half-built levels and missions from the scripts that raised late must be gone.
    EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
    EXPECT_EQ(missions->GetMission(), nullptr);
    EXPECT_EQ(static_cast<int>(result.shown.size()), missionsBefore);

    // The menu works on: a start that can succeed still does.
    messages.clear();
    // The retry uses a start left untouched: the crane's training mission, or jobsite 1, whose
    // script no case rebinds.
    if (c.gameMode == game::GameWindow::kTraining) {
        Group(*page, "vehicles group")->SetSelection("crane", true);
    } else {
        qwLevelMgr::LevelDetail a;
        a.id = 1;
        page->SetJobsite(a);
    }
    EXPECT_TRUE(page->Begin()) << scripts->AllErrors();
    EXPECT_NE(levels.GetCurrentLevel(), nullptr);
    EXPECT_TRUE(game::GameWindow::Find()->IsVisible());
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStarts,
    ::testing::Values(FailedStart{"NoTrainingForTheVehicle", game::GameWindow::kTraining, "bulldozer",
                                  "del Missions._available[102]\n", game::SelectVehicleWindow::kNoTraining},
                      FailedStart{"TrainingScriptRaises", game::GameWindow::kTraining, "excavator",
                                  "Missions._available[101] = (Missions._available[101][0], raises)\n",
                                  "The job could not be started.\n\nRuntimeError: broken script\n<string>, line 3"},
                      FailedStart{"TrainingScriptRaisesAfterItsMission", game::GameWindow::kTraining, "excavator",
                                  "Missions._available[101] = (Missions._available[101][0], halfJob)\n",
                                  "The job could not be started.\n\nRuntimeError: broken after its mission\n<string>, "
                                  "line 15"},
                      FailedStart{"TrainingScriptBuildsNothing", game::GameWindow::kTraining, "dump truck",
                                  "Missions._available[100] = (Missions._available[100][0], nothing)\n",
                                  game::SelectVehicleWindow::kNotStarted},
                      FailedStart{"LevelScriptRaises", game::GameWindow::kFreePlay, "dump truck",
                                  "Levels._available[2] = (Levels._available[2][0], raises)\n",
                                  "The job could not be started.\n\nRuntimeError: broken script\n<string>, line 3"},
                      FailedStart{"LevelScriptRaisesAfterItsLevel", game::GameWindow::kFreePlay, "dump truck",
                                  "Levels._available[2] = (Levels._available[2][0], halfway)\n",
                                  "The job could not be started.\n\nRuntimeError: broken halfway\n<string>, line 8"},
                      FailedStart{"LevelScriptBuildsNothing", game::GameWindow::kFreePlay, "dump truck",
                                  "Levels._available[2] = (Levels._available[2][0], nothing)\n",
                                  game::SelectVehicleWindow::kNotStarted},
                      FailedStart{"JobsiteWithoutGround", game::GameWindow::kFreePlay, "dump truck",
                                  "Levels._available[2] = (Levels._available[2][0], noGround)\n",
                                  "The jobsite could not be built: missing.bmp: the file is missing."},
                      FailedStart{"TrainingWithoutGround", game::GameWindow::kTraining, "dump truck",
                                  "Missions._available[100] = (Missions._available[100][0], noGroundJob)\n",
                                  "The jobsite could not be built: missing.bmp: the file is missing."}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

} // namespace
} // namespace freeplaytest
