// The root functions of the script module "plus", reaching the real renderer camera, physics world
// and sound manager (OpenAL's null backend), and the application through the game's environment.

#include "tests/game/scripting/ScriptFixture.h"

#include "game/base/GameEnvironment.h"
#include "game/missions/IntroCameras.h"
#include "physics/Physics.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwCamera.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "tests/support/audio/AudioWriter.h"

#include <tuple>

namespace bftest {
namespace {

// The application's side of the hooks, as a test keeps it.
class RecordingApp : public game::AppHooks
{
public:
    // Records every showFPS value in call order, so a test can compare the whole history; GetFPS
    // returns a fixed 42.5 so the script's getFPS result can be checked exactly.
    void SetShowFPS(bool on) override { shows.push_back(on); }
    float GetFPS() const override { return 42.5f; }
    void ClearConsole() override { ++clears; }
    // shows is part of State(), so a refused showFPS call that still reached the application would
    // show up as a change.
    std::vector<bool> shows;
    int clears = 0;
};

class RootApi : public ScriptFixture
{
protected:
    // The base fixture comes first and StartLikeTheGame comes last, after the device, the sound
    // manager and the application hooks the script functions reach are in place; a failed device
    // start is fatal, so the test body does not run.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_TRUE(device.Initialize(nullptr));
        sound.Initialize(&device, false);
        game::Environment::Get().SetApp(&app);
        StartLikeTheGame();
    }
    // The environment's application pointer is cleared because app is a member that dies with the
    // fixture; the sound manager is shut down before the device it was initialized on.
    void TearDown() override
    {
        ScriptFixture::TearDown();
        game::Environment::Get().SetApp(nullptr);
        sound.Shutdown();
        device.Shutdown();
    }

    // What a script call may change.
    auto State() const
    {
        // Gathers into one tuple every value a plus call could change, so one == compares them
        // all: step, substeps, camera mode, field of view and range, position, angles, clear
        // color, FPS history, sound count, body count and camera animations.
        const qwCamera& camera = *graphics.GetCamera();
        std::vector<kit::RigidBody*> bodies;
        physics.CollectAllBodies(bodies);
        return std::make_tuple(physics.GetFixedStep(), physics.GetSubsteps(), camera.mode, camera.fieldOfView,
                               camera.fovRange, *graphics.GetCameraPosition(), *graphics.GetCameraAngles(),
                               qwGraphicsManager::GetClearColor(), app.shows, sound.GetSoundCount(), bodies.size(),
                               game::GetCameraAnimations().size());
    }

    // The tone is written into the fixture's directory and only the bare name is returned, so
    // scripts refer to it by that relative name; a failed write is not fatal, and the script call
    // that needs the file then fails.
    std::string Tone(const std::string& name)
    {
        EXPECT_TRUE(WriteTone(dir.Path() / name, ToneSpec{}));
        return name;
    }

    // device is declared before sound, so members are destroyed in reverse order and sound goes
    // first.
    qwAudioDevice device;
    SoundWizard sound;
    Physics physics;
    qwGraphicsManager graphics;
    RecordingApp app;
};

// call is the text placed after "plus.", and exception is the Python exception name the call must
// raise.
struct ErrorCase
{
    const char* call;
    const char* exception;
};

class ArgumentErrors : public RootApi, public ::testing::WithParamInterface<ErrorCase>
{
};

// A tone file exists beforehand, so sound calls are refused for their arguments and not for a
// missing file; afterwards nothing may have changed, no error may be reported and no Python error
// indicator may be left set.
TEST_P(ArgumentErrors, RaiseAndChangeNothing)
{
    Tone("a.wav");
    const auto before = State();
    EXPECT_TRUE(Raises(std::string("plus.") + GetParam().call, GetParam().exception)) << AllErrors();
    EXPECT_TRUE(State() == before) << "a refused call changes nothing";
    EXPECT_TRUE(errors().empty()) << AllErrors();
    EXPECT_FALSE(PyErr_Occurred());
}

// The timestep range accepted in SettingsReachTheirServices is 0.005 to 0.1 and substeps 1 to 16,
// so 0.2, 1e30, 0, -0.02 and 1e-9 or 0, 17 and -1 give ValueError, while a wrong type or argument
// count gives TypeError.
INSTANTIATE_TEST_SUITE_P(
    Calls, ArgumentErrors,
    ::testing::Values(
        ErrorCase{"setTimestep()", "TypeError"}, ErrorCase{"setTimestep('0.1')", "TypeError"},
        ErrorCase{"setTimestep(float('inf'))", "ValueError"}, ErrorCase{"setTimestep(float('nan'))", "ValueError"},
        ErrorCase{"setSubsteps(2.0)", "TypeError"}, ErrorCase{"setActiveSubspace(1.5)", "TypeError"},
        // Steps and substeps the world cannot keep up with, or that leave it standing still.
        ErrorCase{"setTimestep(1e30)", "ValueError"}, ErrorCase{"setTimestep(0.2)", "ValueError"},
        ErrorCase{"setTimestep(0)", "ValueError"}, ErrorCase{"setTimestep(-0.02)", "ValueError"},
        ErrorCase{"setTimestep(1e-9)", "ValueError"}, ErrorCase{"setSubsteps(0)", "ValueError"},
        ErrorCase{"setSubsteps(17)", "ValueError"}, ErrorCase{"setSubsteps(-1)", "ValueError"},
        ErrorCase{"setBackColor(1, 1)", "TypeError"}, ErrorCase{"showFPS(1.0)", "TypeError"},
        ErrorCase{"showFPS(None)", "TypeError"}, ErrorCase{"showFPS('1')", "TypeError"},
        ErrorCase{"caughtError('m', 1)", "TypeError"}, ErrorCase{"caughtError(b'm', 1, 2)", "TypeError"},
        ErrorCase{"isDebugMode(1)", "TypeError"}, ErrorCase{"setCameraPosition(1, 2)", "TypeError"},
        ErrorCase{"setCameraPosition(1, 2, float('nan'))", "ValueError"},
        ErrorCase{"setCameraRotation(float('-inf'), 0)", "ValueError"},
        ErrorCase{"setCameraFOV(float('inf'))", "ValueError"},
        ErrorCase{"setCameraFOVRange(1, 2, 3, float('nan'))", "ValueError"},
        ErrorCase{"addPlane(1.0, (0.0, 1.0))", "IndexError"}, ErrorCase{"addPlane(1.0, 5)", "TypeError"},
        ErrorCase{"addPlane(1.0, ('a', 1, 2))", "TypeError"}, ErrorCase{"setGravity(0, -9.8)", "TypeError"},
        ErrorCase{"createSound(b'a.wav')", "TypeError"}, ErrorCase{"createSequence('a.wav', 'a.wav')", "TypeError"},
        ErrorCase{"playSound(3)", "TypeError"}, ErrorCase{"removeSound(None)", "TypeError"},
        ErrorCase{"playSoundOnce('a.wav\\udc80')", "TypeError"},
        ErrorCase{"animateCamera((0,0,0), (0,0), 1, (0,0,0), (0,0), 1, 0, 1)", "TypeError"},
        ErrorCase{"animateCamera((0,0,0), (0,), 1, (0,0,0), (0,0), 1, 0, 1, 1)", "IndexError"},
        ErrorCase{"animateCamera((0,0,float('nan')), (0,0), 1, (0,0,0), (0,0), 1, 0, 1, 1)", "ValueError"},
        ErrorCase{"animateCamera((0,0,0), (0,0), 1, (0,0,0), (0,0), 1, 0, float('inf'), 0)", "ValueError"},
        ErrorCase{"animateCamera((0,0,0), (0,0), 1, (0,0,0), (0,0), 1, 0, 1, 1.0)", "TypeError"}));

TEST_F(RootApi, SettingsReachTheirServices)
{
    // 0xFFFF7F00 reads as alpha FF, red FF, green 7F, blue 00: green 0.5 gives 0.5 × 255 = 127.5,
    // which ends as 127.
    EXPECT_TRUE(Run("plus.setBackColor(1, 0.5, 0)\n"));
    EXPECT_EQ(qwGraphicsManager::GetClearColor(), 0xFFFF7F00u);

    // Ints as well as bools are taken, 1 and True both give true and 0 gives false; 1.0, None and
    // '1' are refused in the error cases.
    EXPECT_TRUE(Run("plus.showFPS(1)\nplus.showFPS(True)\nplus.showFPS(0)\nfps = plus.getFPS()\n"));
    EXPECT_EQ(app.shows, (std::vector<bool>{true, true, false}));
    EXPECT_FLOAT_EQ(Eval("fps").cast<float>(), 42.5f);
    EXPECT_TRUE(Eval("plus.isDebugMode() is False").cast<bool>());

    // A str message with None and an int is printed to the captured output, followed by a newline;
    // a bytes message is refused.
    EXPECT_TRUE(Run("plus.caughtError('went wrong', None, 3)\n"));
    EXPECT_NE(capture->output.find("went wrong\n"), std::string::npos);

    // Values in range go to the physics world; the ends of the ranges are taken.
    EXPECT_TRUE(Run("plus.setTimestep(0.02)\nplus.setSubsteps(3)\nplus.setGravity(0, -1, 0)\n"));
    EXPECT_FLOAT_EQ(physics.GetFixedStep(), 0.02f);
    EXPECT_EQ(physics.GetSubsteps(), 3);
    // 0.1 and 16 are the upper ends of the ranges and 0.005 and 1 the lower ends, all accepted.
    EXPECT_TRUE(Run("plus.setTimestep(0.1)\nplus.setSubsteps(16)\n"));
    EXPECT_FLOAT_EQ(physics.GetFixedStep(), 0.1f);
    EXPECT_EQ(physics.GetSubsteps(), 16);
    EXPECT_TRUE(Run("plus.setTimestep(0.005)\nplus.setSubsteps(1)\n"));
    EXPECT_FLOAT_EQ(physics.GetFixedStep(), 0.005f);
    EXPECT_EQ(physics.GetSubsteps(), 1);
    kit::Subspace* active = physics.GetActiveSubspace();
    // -1 is accepted without error and leaves the active subspace as it was.
    EXPECT_TRUE(Run("plus.setActiveSubspace(-1)\n"));
    EXPECT_EQ(physics.GetActiveSubspace(), active);
    std::vector<kit::RigidBody*> bodies;
    physics.CollectAllBodies(bodies);
    const std::size_t count = bodies.size();
    // The normal may be a list; exactly one body is added to the world.
    EXPECT_TRUE(Run("plus.addPlane(2.0, [0, 1, 0])\n"));
    bodies.clear();
    physics.CollectAllBodies(bodies);
    EXPECT_EQ(bodies.size(), count + 1);
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(RootApi, CameraFunctionsSetAndReadTheRenderersCamera)
{
    // setCameraRotation takes two angles, so the third angle stays 0.
    EXPECT_TRUE(Run("plus.setCameraPosition(1, 2.5, -3)\n"
                    "plus.setCameraFOV(1.0)\n"
                    "plus.setCameraRotation(0.25, 0.5)\n"
                    "plus.setCameraFOVRange(10, 100, 0.5, 1.5)\n"
                    "pos = plus.getCameraPos()\n"
                    "fov = plus.getCameraFOV()\n"));
    // getCameraPos returns a tuple of floats, matching the ints and floats passed in.
    EXPECT_TRUE(Eval("pos == (1.0, 2.5, -3.0)").cast<bool>());
    EXPECT_FLOAT_EQ(Eval("fov").cast<float>(), 1.0f);
    const qwCamera& camera = *graphics.GetCamera();
    // setCameraFOVRange turns the range on, and its last argument becomes fovFar.
    EXPECT_TRUE(camera.fovRange);
    EXPECT_FLOAT_EQ(camera.fovFar, 1.5f);
    EXPECT_FLOAT_EQ(graphics.GetCameraAngles()->z, 0.0f);
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(RootApi, AnimateCameraWithoutASceneDoesNothing)
{
    const auto before = State();
    // With no scene loaded the call succeeds but leaves the camera and the animation list
    // unchanged.
    EXPECT_TRUE(Run("plus.animateCamera((0,0,0), (0,0), 1, (1,1,1), (0,1), 0.5, 0, 2, 1)\n"));
    EXPECT_TRUE(State() == before);
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(RootApi, SoundHandlesCarryTheSoundManagersHandles)
{
    Tone("a.wav");
    Tone("b.wav");
    // A fresh SWHandle holds -1 for both members; a sequence of three names yields a single
    // handle.
    EXPECT_TRUE(Run("none = plus.SWHandle()\n"
                    "h = plus.createSound('a.wav')\n"
                    "s = plus.createSequence('a.wav', 'b.wav', 'a.wav')\n"));
    EXPECT_EQ((Eval("(none.iHandle, none.iState_ID)").cast<std::pair<int, int>>()), std::make_pair(-1, -1));
    const int handle = Eval("h.iHandle").cast<int>();
    EXPECT_GE(handle, 0);
    EXPECT_GE(Eval("s.iHandle").cast<int>(), 0);
    // Rebuilding the handle on the C++ side lets the test ask the sound manager directly whether
    // the script's sound plays.
    const SoundWizard::SWHandle made{handle, Eval("h.iState_ID").cast<int>()};

    EXPECT_TRUE(Run("plus.playSound(h)\n"));
    EXPECT_TRUE(sound.IsPlaying(made));
    EXPECT_TRUE(Run("plus.stopSound(h)\n"));
    EXPECT_FALSE(sound.IsPlaying(made));
    EXPECT_TRUE(Run("plus.loopSound(h)\n"));
    EXPECT_TRUE(sound.IsPlaying(made));
    EXPECT_TRUE(Run("plus.playSequence(s)\n"));
    const std::size_t sounds = sound.GetSoundCount();
    // Removing drops the sound count by one and resets the script's handle in place.
    EXPECT_TRUE(Run("plus.removeSound(h)\n"));
    EXPECT_EQ(sound.GetSoundCount(), sounds - 1);
    EXPECT_EQ(Eval("h.iHandle").cast<int>(), -1) << "the script's handle says none";
    // playSoundOnce adds one sound again, bringing the count back to its value before the removal.
    EXPECT_TRUE(Run("plus.playSoundOnce('b.wav')\n"));
    EXPECT_EQ(sound.GetSoundCount(), sounds);

    // Members are plain read-write ints.
    EXPECT_TRUE(Run("h.iHandle = 9\nh.iState_ID = 4\n"));
    EXPECT_EQ((Eval("(h.iHandle, h.iState_ID)").cast<std::pair<int, int>>()), std::make_pair(9, 4));
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

} // namespace
} // namespace bftest
