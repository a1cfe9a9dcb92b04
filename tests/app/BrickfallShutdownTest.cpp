// The two roads out of the program (the quit flag in a frame, the window closing), a failed
// start-up, window activation and the heap singletons' lifetimes, through the real message loop.

#include "tests/app/AppHarness.h"
#include "tests/app/RecordingScripts.h"

#include "app/Services.h"
#include "model/QM_File.h"
#include "render/mesh/qwModel.h"
#include "services/base/qwDiagnostics.h"

#include <filesystem>

namespace bftest {
namespace {

using standin::CallLog;

// Keeps each name that appears in wanted, in the order of names, and keeps repeats, so comparing
// the result with wanted checks both the order and that each call happened once. For example,
// names {cleanup, Draw, qwLevelMgr::DeleteLevel} and wanted {qwLevelMgr::DeleteLevel, cleanup}
// give {cleanup, qwLevelMgr::DeleteLevel}, which does not equal wanted.
std::vector<std::string> Matching(const std::vector<std::string>& names, const std::vector<std::string>& wanted)
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        for (const std::string& w : wanted)
            if (n == w)
                out.push_back(n);
    return out;
}

// Graphics and physics exist only between InitApp and Shutdown. The input manager exists before
// InitApp, and shut-down removes it along with the audio device and file manager.
TEST_F(AppHarness, HeapSingletonsLiveFromInitToShutdown)
{
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
    EXPECT_EQ(Physics::GetInstance(), nullptr);
    qwInputManager* madeByLevelManager = qwSingleton<qwInputManager>::GetInstance();
    ASSERT_NE(madeByLevelManager, nullptr);
    // Its callbacks forward to the level manager's level, whose no vehicle takes a device's input.
    ASSERT_NE(managers->levels.GetCurrentLevel(), nullptr);
    EXPECT_FALSE(madeByLevelManager->GetDeviceCallback()(0, 1, 2, false));

    InitApp();
    EXPECT_NE(qwGraphicsManager::GetInstance(), nullptr);
    EXPECT_NE(Physics::GetInstance(), nullptr);
    EXPECT_EQ(qwInputManager::GetInstance(), madeByLevelManager);
    QM_File modelFile("empty.qmf");
    auto* model = managers->meshes.GetMesh(&modelFile, 0);
    model->Retain();
    model->Release();
    EXPECT_EQ(managers->meshes.GetCachedCount(), 1u);

    app->Shutdown();
    EXPECT_EQ(managers->meshes.GetCachedCount(), 0u) << "shut-down empties the mesh cache";
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
    EXPECT_EQ(Physics::GetInstance(), nullptr);
    EXPECT_EQ(qwSingleton<qwInputManager>::GetInstance(), nullptr);
    EXPECT_EQ(qwSingleton<qwAudioDevice>::GetInstance(), nullptr);
    EXPECT_EQ(qwSingleton<qwFileManager>::GetInstance(), nullptr);
}

// Drives the real loop until the quit flag is set. Then it checks the release order of the
// singletons, what the saved files contain, the clean-up calls, and that a later Destroy repeats
// nothing.
TEST_F(AppHarness, QuitFlagShutsDownOnceInOrderAndExitsZero)
{
    dir.MakeDir("Data");
    InstallRecordingScripts(dir, managers->scripting);
    int frames = 0;
    clock.SetStep(0.01);

    class QuittingPump : public ScriptedPump
    {
    public:
        QuittingPump(Brickfall& app, int& frames) : app_(app), frames_(frames) {}
        // The main menu's quit action, some frames in.
        bool Peek(qwAppMessage& message) override
        {
            if (++frames_ == 200) {
                app_.SetQuit(true);
                ParticleManager::GetInstance()->SpawnSmoke(1, {0, 1, 0}, {}, {}, {});
                // The heap singletons go in the order file manager, audio device, input manager,
                // graphics manager, physics world: look at the others as the graphics device goes.
                if (gfx::TestControl* device = Device())
                    device->SetReleaseHook(&QuittingPump::OnDeviceReleased, this);
            }
            return ScriptedPump::Peek(message);
        }
        static void OnDeviceReleased(void* context)
        {
            auto* self = static_cast<QuittingPump*>(context);
            self->deviceReleased = true;
            self->deletedBeforeGraphics = !qwSingleton<qwFileManager>::GetInstance() &&
                                          !qwSingleton<qwAudioDevice>::GetInstance() &&
                                          !qwSingleton<qwInputManager>::GetInstance();
            self->physicsAfterGraphics = Physics::GetInstance() != nullptr;
        }

        bool deviceReleased = false;
        bool deletedBeforeGraphics = false;
        bool physicsAfterGraphics = false;

    private:
        Brickfall& app_;
        int& frames_;
    } quitting(*app, frames);

    auto felled = std::make_shared<qwLevel>();
    managers->trees.AddTree(*felled, {1, 0, 1}, 1.0f, false, "tree.tga", nullptr, nullptr, 1.0f);
    EXPECT_EQ(RunApplication(*app, quitting, ""), 0);
    EXPECT_TRUE(quitting.deviceReleased);
    EXPECT_TRUE(quitting.deletedBeforeGraphics);
    EXPECT_TRUE(quitting.physicsAfterGraphics);
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
    EXPECT_EQ(Physics::GetInstance(), nullptr);
    EXPECT_NE(ReadFileText(dir.Path() / "Data/controls.xml").find("<Control>"), std::string::npos);
    // A new file keeps its sections in the order they were first written.
    std::string cfg = ReadFileText(dir.Path() / "Brickfall.cfg");
    // The section is looked for together with its first line, so this also checks that
    // GraphicDetail=2 comes straight after the header.
    std::size_t appSection = cfg.find("[Begin Brickfall Config]\nGraphicDetail=2\n");
    ASSERT_NE(appSection, std::string::npos) << cfg;
    EXPECT_LT(appSection, cfg.find("[Begin Input Config]")) << cfg;
    std::size_t graphicsSection = cfg.find("[Begin Graphics Config]");
    ASSERT_NE(graphicsSection, std::string::npos) << cfg;
    EXPECT_LT(cfg.find("[Begin Input Config]"), graphicsSection) << "the renderer writes its section after input";

    // With Matching, this checks that the level is deleted before cleanup runs, and that each of
    // the two is logged exactly once.
    std::vector<std::string> order = {"qwLevelMgr::DeleteLevel", "cleanup"};
    EXPECT_TRUE(managers->particles.GetRecords().empty()) << "shut-down cleared the particle effects";
    // The players were loaded, so they are saved (an empty list is an empty file).
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "Data/Users.xml"));
    EXPECT_EQ(Matching(CallLog::Names(), order), order);
    EXPECT_TRUE(managers->trees.GetTrees().empty()) << "the trees are cleared";
    EXPECT_FALSE(managers->scripting.IsRunning()) << "the interpreter finalised";
    // The renderer's list deleted every window while the GUI manager lives on.
    EXPECT_TRUE(managers->gui.GetWindows().empty());
    EXPECT_EQ(managers->gui.GetForegroundHost(), nullptr);
    EXPECT_EQ(managers->gui.GetActiveWindow(), nullptr);
    // A mouse move, a button press and a GUI update are sent after shut-down. The surviving GUI
    // manager has no window to pass them to, so the app's control list stays empty.
    guiMsgMouse message;
    message.data.AddMotion(10.0f, 0.0f, 0.0f);
    message.data.SetButton(0, true);
    managers->gui.OnMouse(message);
    managers->gui.Update(0.1f);
    EXPECT_EQ(app->GetControls().size(), 0u);

    // The window closing afterwards takes the same road, which has been walked already.
    int calls = static_cast<int>(CallLog::Calls().size());
    app->WindowProc(Message(qwAppMessage::Kind::Destroy));
    EXPECT_EQ(static_cast<int>(CallLog::Calls().size()), calls);
    EXPECT_EQ(app->GetExitCode(), 0);
}

// All three queued messages are drained, including the Input after Destroy. Because a message is
// waiting on every pass, no frame ever updates the level. The settings file is still written by
// the shut-down that the close triggers.
TEST_F(AppHarness, ClosingTheWindowShutsDownAndEndsTheLoop)
{
    ScriptedPump pump;
    pump.messages.push_back(Message(qwAppMessage::Kind::Paint));
    pump.messages.push_back(Message(qwAppMessage::Kind::Destroy));
    pump.messages.push_back(Message(qwAppMessage::Kind::Input)); // still drained after the close
    clock.SetStep(0.01);
    EXPECT_EQ(RunApplication(*app, pump, ""), 0);
    EXPECT_TRUE(pump.messages.empty());
    EXPECT_TRUE(managers->gui.GetWindows().empty());
    EXPECT_EQ(CallLog::Count("qwLevelMgr::Update"), 0) << "no frame runs while messages wait";
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Brickfall.cfg"));
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
}

// CallLog starts after the splash, so only this frame's calls count. A failed poll posts a quit
// with exit code 0, skips the level update and removes the GUI windows.
TEST_F(AppHarness, FailedInputPollShutsDown)
{
    InitApp();
    FinishSplash();
    FailNextPoll();
    CallLog::Start();
    FrameAfter(0.1);
    EXPECT_TRUE(app->IsQuitPosted());
    EXPECT_EQ(app->GetExitCode(), 0);
    EXPECT_EQ(CallLog::Count("qwLevelMgr::Update"), 0);
    EXPECT_TRUE(managers->gui.GetWindows().empty());
}

// When the graphics start fails, two message boxes appear in order and the run exits with 1. The
// later subsystems are never reached: no audio device, no controls, input is not initialised, the
// players are not loaded, the plus module is not imported and no settings file is written.
TEST_F(AppHarness, FailedGraphicsStartsNothingElseAndExitsOne)
{
    UseNullDevice(false);
    qw::DiagnosticsCapture capture;
    ScriptedPump pump;
    EXPECT_EQ(RunApplication(*app, pump, ""), 1);

    ASSERT_EQ(capture.boxes.size(), 2u);
    EXPECT_EQ(capture.boxes[0].text, "Unable to Initialize Graphics Engine");
    EXPECT_EQ(capture.boxes[0].caption, "Brickfall");
    EXPECT_EQ(capture.boxes[1].text,
              "[qwStartup::WinMain] : Initialization Failure.\n\nPress OK to terminate application.");
    EXPECT_EQ(capture.boxes[1].caption, "Application Error");

    EXPECT_EQ(qwSingleton<qwAudioDevice>::GetInstance(), nullptr);
    EXPECT_FALSE(managers->sound.Is3DSoundEnabled());
    EXPECT_TRUE(app->GetControls().empty());
    EXPECT_FALSE(input->initialized);
    EXPECT_EQ(input->beginPolls, 0);
    EXPECT_EQ(CallLog::Count("qwLevelMgr::Update"), 0);
    EXPECT_FALSE(managers->users.IsLoaded());
    EXPECT_FALSE(pybind11::module_::import("sys").attr("modules").contains("plus"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Brickfall.cfg"));

    // A close after the failure releases but writes nothing.
    app->WindowProc(Message(qwAppMessage::Kind::Destroy));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Brickfall.cfg"));
    EXPECT_EQ(app->GetExitCode(), 1);
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
}

// The audio device is opened with an output name that does not exist. Start-up carries on with
// exactly one sound message box, the 3D sound manager still enabled and the splash at stage 1.
TEST_F(AppHarness, FailedSoundGoesOn)
{
    qwAudioDevice::OpenOptions noDevice;
    noDevice.deviceName = "no such output device";
    qwAudioDevice::GetInstance()->SetOpenOptions(noDevice);
    qw::DiagnosticsCapture capture;
    InitApp();
    // The test folder has no font files, so the font loader complains too; only the sound box counts.
    int soundBoxes = 0;
    for (const auto& box : capture.boxes) {
        if (box.text == "Unable to Initialize Sound Engine - Continuing Application") {
            ++soundBoxes;
            EXPECT_EQ(box.caption, "Brickfall");
        }
    }
    EXPECT_EQ(soundBoxes, 1);
    EXPECT_FALSE(qwAudioDevice::GetInstance()->IsInitialized());
    EXPECT_TRUE(managers->sound.Is3DSoundEnabled()) << "the sound manager starts all the same";
    EXPECT_EQ(app->Splash().GetStage(), 1);
}

// Builds an Activate message carrying the two window states that the activation tests combine.
qwAppMessage Activation(bool active, bool minimised)
{
    qwAppMessage m = Message(qwAppMessage::Kind::Activate);
    m.active = active;
    m.minimised = minimised;
    return m;
}

// While the window is inactive, a 0.5 s frame neither polls input nor updates the level. After
// reactivation, the next update receives 0.02 and not 0.52, so the time spent inactive is dropped.
TEST_F(AppHarness, LeavingTheWindowPausesTheMissionAndDropsTheTime)
{
    InitApp();
    FinishSplash();
    app->WindowProc(Activation(false, false));
    EXPECT_TRUE(app->IsInactive());
    EXPECT_TRUE(managers->missions.IsPaused());

    CallLog::Start();
    int polls = input->beginPolls;
    FrameAfter(0.5);
    EXPECT_EQ(input->beginPolls, polls);
    EXPECT_EQ(CallLog::Count("qwLevelMgr::Update"), 0);

    app->WindowProc(Activation(true, false));
    EXPECT_FALSE(app->IsInactive());
    EXPECT_FALSE(managers->missions.IsPaused());
    FrameAfter(0.02);
    EXPECT_FLOAT_EQ(static_cast<float>(CallLog::FirstValue("qwLevelMgr::Update")), 0.02f);
}

// Key 19 pauses the mission. An activation that is active but minimised still counts as inactive.
// Only the later non-minimised activation makes the app active again, and it also ends the pause
// the key started.
TEST_F(AppHarness, MinimisedCountsAsInactiveAndActivationResumesAKeyPause)
{
    InitApp();
    app->OnKey(19, true, false, false, false);
    ASSERT_TRUE(managers->missions.IsPaused());
    app->WindowProc(Activation(true, true));
    EXPECT_TRUE(app->IsInactive());
    app->WindowProc(Activation(true, false));
    EXPECT_FALSE(app->IsInactive());
    EXPECT_FALSE(managers->missions.IsPaused());
}

// Splash frames run even while the window is inactive: 3.5 s of frame time moves the splash from
// stage 1, seen after InitApp, to stage 2.
TEST_F(AppHarness, InactiveSplashStillAdvances)
{
    InitApp();
    app->WindowProc(Activation(false, false));
    FrameAfter(3.5);
    EXPECT_EQ(app->Splash().GetStage(), 2);
}

// A Paint before InitApp returns 0 and does not create the graphics manager.
TEST_F(AppHarness, RenderBeforeInitDrawsNothing)
{
    EXPECT_TRUE(app->WindowProc(Message(qwAppMessage::Kind::Paint)) == 0);
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
}

// The device log is cleared after the loss, so Presents() counts only the next frame. That frame
// neither polls input nor presents anything.
TEST_F(AppHarness, LostDeviceSkipsTheFrame)
{
    InitApp();
    FinishSplash();
    ASSERT_NE(Device(), nullptr);
    Device()->SimulateLoss();
    ClearDeviceLog();
    int polls = input->beginPolls;
    FrameAfter(0.1);
    EXPECT_EQ(input->beginPolls, polls);
    EXPECT_EQ(Presents(), 0u);
}

} // namespace
} // namespace bftest
