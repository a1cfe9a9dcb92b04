// Start-up, the frame and the shut-down of the application object, run in-process on stand-in
// services with a hand-moved clock.

#include "tests/app/AppHarness.h"
#include "tests/app/RecordingScripts.h"

#include "app/Services.h"
#include "game/missions/Mission.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwManagedStream.h"
#include "tests/support/files/CFLWriter.h"
#include "tests/support/heap/HeapCounter.h"
#include "tests/support/menu/ConsoleLines.h"
#include "tests/support/render/ImageWriters.h"
#include "world/base/WorldEnvironment.h"
#include "gui/widgets/guiCursor.h"
#include "render/billboard/qwBillboard.h"
#include "render/fonts/qwFont.h"
#include "render/particles/qwParticleEmitter.h"
#include "render/textures/qwTexture.h"
#include "tools/content/ContentMenus.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <utility>

using game::Mission;

// A mode as "width x height x bits" in failure messages.
namespace game {
// Sits in namespace game so that googletest finds it by argument-dependent lookup whenever an
// EXPECT_EQ on game::Resolution values fails, and prints each mode as readable numbers instead of
// raw bytes.
void PrintTo(const Resolution& mode, std::ostream* out)
{
    *out << mode.width << " x " << mode.height << " x " << mode.bitsPerPixel;
}
} // namespace game

namespace bftest {
namespace {

using standin::CallLog;

// The calls from the input poll on, with their frame times.
std::vector<std::pair<std::string, float>> CallsFrom(const std::string& first)
{
    std::vector<std::pair<std::string, float>> calls;
    // A negative index means the name was never recorded; the list then stays empty, so a
    // comparison with a non-empty expected list fails instead of reading from a negative position.
    int start = CallLog::Find(first);
    if (start < 0)
        return calls;
    const auto& all = CallLog::Calls();
    // Copies every call from the first match to the end in recording order, narrowing each value
    // to float so it compares exactly with float literals such as 0.033333335f.
    for (std::size_t i = static_cast<std::size_t>(start); i < all.size(); ++i)
        calls.emplace_back(all[i].name, static_cast<float>(all[i].value));
    return calls;
}

using AppFrame = AppHarness;

// A mission whose ticks go into the call log with the time its clock had gathered.
class LoggingMission : public Mission
{
public:
    bool Tick() override
    {
        // Records the time the mission's clock had gathered when it ticked, which shows whether
        // the mission saw the clamped or the raw frame time.
        CallLog::Record("Mission::Tick", GetAccumulator());
        return true;
    }
};

TEST_F(AppFrame, LongFrameIsClampedForTheSimulationOnly)
{
    InitApp();
    FinishSplash();
    // Starts the world with an empty accumulator, so what it holds after the frame comes from this
    // frame's time alone.
    Physics::SetAccumulatorForTest(0.0f);
    auto mission = std::make_shared<LoggingMission>();
    // With a 0.03 s interval, one clamped frame of about 0.0333 s is enough for exactly one
    // mission tick, which the expected log below holds.
    mission->tickInterval = 0.03f;
    managers->missions.SetMission(mission);
    // The poll count before the frame, so the test can check that the frame polls input exactly
    // once.
    int polls = input->beginPolls;
    CallLog::Start();
    // Empties the device record so Presents() counts only the frames that follow.
    ClearDeviceLog();
    const float guiTime = guiManager::GetGuiTime();
    managers->particles.SpawnSmoke(1, {0, 1, 0}, {}, {}, {});
    // Makes sure the smoke particle exists before the frame, so the later timeLeft check measures
    // this frame's time.
    ASSERT_EQ(managers->particles.GetRecords().size(), 1u);
    const float pottyTime = managers->potty.GetTimer();
    // Half a second is well above the clamp, so each system shows which of the two times it was
    // given.
    FrameAfter(0.5);

    EXPECT_EQ(input->beginPolls, polls + 1);
    EXPECT_FLOAT_EQ(guiManager::GetGuiTime() - guiTime, 0.5f) << "the GUI runs on the unclamped time";
    EXPECT_EQ(Presents(), 1u);
    // One clamped step's worth went into the world (an accumulator of exactly one step runs none).
    EXPECT_EQ(Physics::GetAccumulatorForTest(), 0.033333335f);
    // 0.033333335f is the float nearest to 1/30 s, the clamped frame time that the world and the
    // mission both see.
    const float clamped = 0.033333335f;
    // The physics step comes first; the voice-overs, the audio device and the sound manager (not
    // recorded) come before the particles.
    std::vector<std::pair<std::string, float>> expected = {
        {"qwLevelMgr::Update", clamped},
        {"Mission::Tick", clamped},
    };
    // Comparing from the level update onward ignores calls earlier in the frame; the two expected
    // entries also rule out a second physics update or mission tick.
    EXPECT_EQ(CallsFrom("qwLevelMgr::Update"), expected);
    ASSERT_EQ(managers->particles.GetRecords().size(), 1u);
    // The particle had 0.1 s left, and the raw 0.5 s took it to -0.4; with the clamped time it
    // would still have about 0.0667 s.
    EXPECT_FLOAT_EQ(managers->particles.GetRecords()[0].timeLeft, 0.1f - 0.5f)
        << "the particles run on the unclamped time";
    EXPECT_FLOAT_EQ(managers->potty.GetTimer() - pottyTime, 0.5f) << "the voice-overs run on the unclamped time";
}

TEST_F(AppFrame, ShortFrameTimeReachesEveryoneUnchanged)
{
    InitApp();
    FinishSplash();
    CallLog::Start();
    FrameAfter(0.02);
    // 0.02 s is under the clamp, so the world gets the frame time exactly as measured.
    EXPECT_FLOAT_EQ(static_cast<float>(CallLog::FirstValue("qwLevelMgr::Update")), 0.02f);
}

TEST_F(AppFrame, ClockGoingBackwardsCountsAsNoTime)
{
    InitApp();
    FinishSplash();
    CallLog::Start();
    const float guiTime = guiManager::GetGuiTime();
    FrameAfter(-2.0);
    // An exact comparison works here because a backward clock produces a literal zero, not the
    // result of any arithmetic.
    EXPECT_EQ(CallLog::FirstValue("qwLevelMgr::Update"), 0.0);
    EXPECT_EQ(guiManager::GetGuiTime(), guiTime);
}

TEST_F(AppFrame, TheWorldReachesTheApplicationThroughItsEnvironment)
{
    InitApp();
    // The world reads the detail through its environment's application slot, so a setter on the
    // application must show up there at once.
    app->SetGraphicDetail(1);
    EXPECT_EQ(WorldEnvironment::Get().App().GetGraphicDetail(), 1);
    managers->particles.SpawnSmoke(1, {0, 1, 0}, {}, {}, {});
    ASSERT_FALSE(managers->particles.GetRecords().empty());
    auto felled = std::make_shared<qwLevel>();
    managers->trees.AddTree(*felled, {1, 0, 1}, 1.0f, false, "tree.tga", nullptr, nullptr, 1.0f);
    CallLog::Start();
    // Resetting the levels also clears the particle records and the trees, as the two checks below
    // expect.
    managers->levels.Reset();
    EXPECT_TRUE(managers->particles.GetRecords().empty());
    EXPECT_TRUE(managers->trees.GetTrees().empty());
    // No tire exists until someone asks for one, so the world's request below must be what creates
    // it.
    EXPECT_EQ(app->Splash().GetLoadingTire(), nullptr);
    WorldEnvironment::Get().App().SpinLoadingTire();
    EXPECT_NE(app->Splash().GetLoadingTire(), nullptr);
    // Removes the tire again so that it does not stay in the render list for the rest of the test.
    app->HideLoadingTire();
}

TEST_F(AppFrame, ModalFrameRunsTheReducedFrame)
{
    InitApp();
    FinishSplash();
    int polls = input->beginPolls;
    Physics::SetAccumulatorForTest(0.0f);
    CallLog::Start();
    ClearDeviceLog();
    clock.Advance(0.5);
    // The callback the GUI manager calls on each pass of a modal loop, taken as Init installed it.
    const guiManager::FrameCallback& modalFrame = managers->gui.GetFrameCallback();
    ASSERT_TRUE(modalFrame);
    const float guiTime = guiManager::GetGuiTime();
    EXPECT_TRUE(modalFrame());
    // The reduced frame touches none of the recorded simulation updates, although the accumulator
    // below still gathers one clamped step.
    EXPECT_TRUE(CallLog::Names().empty()) << "no level, mission, voice-over or particle update";
    EXPECT_FLOAT_EQ(guiManager::GetGuiTime() - guiTime, 0.5f);
    EXPECT_EQ(Presents(), 1u);
    EXPECT_EQ(input->beginPolls, polls + 1);
    EXPECT_EQ(Physics::GetAccumulatorForTest(), 0.033333335f);

    // A failed poll ends the modal loop's pass, not the program.
    FailNextPoll();
    // A failed poll makes the pass return false, which ends that modal pass but posts no quit and
    // leaves the renderer running.
    EXPECT_FALSE(modalFrame());
    EXPECT_FALSE(app->IsQuitPosted());
    EXPECT_NE(managers->gui.GetForegroundHost(), nullptr) << "the renderer is still up";

    // A modal window runs these frames until it is closed.
    auto* box = new guiWindow("box", guiCoord(0, 0), guiCoord(10, 10), 9);
    managers->gui.AddWindow(box);
    int frames = 0;
    // Replaces the frame callback so the test can count passes; the second pass closes the box
    // with result 4, and RunModal must stop right after that pass and return the result.
    managers->gui.SetFrameCallback([&] {
        if (++frames == 2)
            managers->gui.CloseWindow(box, 4);
        return app->ModalFrame();
    });
    EXPECT_EQ(managers->gui.RunModal(box, true), 4);
    EXPECT_EQ(frames, 2);
}

TEST_F(AppFrame, NoSettingsFileLeavesTheDefaults)
{
    InitApp();
    // These are the values the application keeps when no settings file exists: high detail, zero
    // volumes, console on and camera 'q'.
    EXPECT_EQ(app->GetGraphicDetail(), 2);
    EXPECT_EQ(app->GetSoundVolume(), 0);
    EXPECT_EQ(app->GetMusicVolume(), 0);
    EXPECT_TRUE(app->GetConsole());
    EXPECT_EQ(app->GetDefaultCamera(), 'q');
}

TEST_F(AppFrame, BrokenSettingsFilesLeaveTheDefaults)
{
    using namespace std::string_literals;
    // A settings file with bytes that are not text, an embedded NUL and a key split across two
    // lines; none of it may change a setting.
    dir.Write("Brickfall.cfg", "\xff\0[Begin Brickfall Config]\nGraphicDetail\n=5\nDefaultCam=\n"s);
    dir.Write("Data/controls.xml", "<Control><vehicle>");
    dir.Write("Data/Stations.xml", "\x01\x02");
    InitApp();
    EXPECT_EQ(app->GetGraphicDetail(), 2);
    EXPECT_EQ(app->GetDefaultCamera(), 'q');
    // Start-up still reaches the first splash stage even though all three files are unreadable.
    EXPECT_EQ(app->Splash().GetStage(), 1);
}

TEST_F(AppFrame, SettingsFileReachesTheApplicationAndTheSoundManager)
{
    dir.Write("Brickfall.cfg", "[Begin Graphics Config]\nWidth=800\n[End Graphics Config]\n"
                               "[Begin Brickfall Config]\nGraphicDetail=0\nSoundVolume=-300\nMusicVolume=-900\n"
                               "MusicMuted=1\nSoundMuted=1\nDefaultCam=r\nConsole=0\n[End Brickfall Config]\n");
    InitApp();
    EXPECT_EQ(app->GetGraphicDetail(), 0);
    // The detail read from the file reaches only the application's own value; only the setter
    // moves the renderer's low-detail flag.
    EXPECT_FALSE(qwGraphicsManager::GetInstance()->IsLowDetail())
        << "the detail read from the file leaves the renderer's flag alone";
    EXPECT_EQ(app->GetDefaultCamera(), 'r');
    EXPECT_FALSE(app->GetConsole());
    EXPECT_TRUE(managers->sound.IsMusicMuted());
    EXPECT_TRUE(managers->sound.IsSoundMuted());
    EXPECT_FALSE(managers->gui.IsSoundOn()) << "the GUI's click sounds follow SoundMuted from the file";
    EXPECT_EQ(app->GetSoundVolume(), -300);
    EXPECT_EQ(managers->sound.GetMusicVolume(), -900);
}

TEST_F(AppFrame, BindingsFromTheControlsFileWinOverTheDefaults)
{
    dir.Write("Data/controls.xml", "<Control><vehicle>Common</vehicle><name>Brake</name><Input>"
                                   "<control_type>1</control_type><control_number>2</control_number>"
                                   "<code>17</code><value>0</value></Input></Control>");
    InitApp();
    // Still 58 bindings: the file's Brake entry replaces the default one instead of being added
    // next to it.
    EXPECT_EQ(app->GetControls().size(), 58u);
    EXPECT_EQ(app->GetControl("Common", "Brake"), qw::Input(1, 2, 17, 0));
    // A binding the file does not name keeps its default.
    EXPECT_EQ(app->GetControl("Common", "Steer Left"), qw::Input(0, 0, 30, 0));
    app->SetControl("Common", "Brake", qw::Input(0, 0, 57, 0));
    EXPECT_EQ(app->GetControl("Common", "Brake").code, 57);
}

TEST_F(AppFrame, GuiCursorStartsWhereTheSystemCursorIs)
{
    // The reader is set before Init so that start-up takes the system cursor's position (12, 34)
    // from it.
    app->SetCursorReader([](int& x, int& y) {
        x = 12;
        y = 34;
        return true;
    });
    InitApp();
    EXPECT_EQ(managers->gui.GetCursorPos(), (gui::Point{12, 34}));
}

// The first splash frame waits for nothing it does not show: the nine fonts are read after it.
TEST_F(AppFrame, TheFontsAreReadAfterTheFirstSplashFrame)
{
    // Collects the debugger output for as long as it exists; the order of the first matches shows
    // the order of start-up.
    qw::DiagnosticsCapture capture;
    InitApp();
    const std::size_t splash = capture.output.find("Brickfall: splash stage 0\n");
    const std::size_t font = capture.output.find("Font file fg_mcn12.qwff");
    ASSERT_NE(splash, std::string::npos) << capture.output;
    ASSERT_NE(font, std::string::npos) << capture.output;
    EXPECT_LT(splash, font) << capture.output;
}

// The renderer's own fonts wait for that frame too: the "System" font and the settings file's font
// lines are made after it, and are there once Init returns.
TEST_F(AppFrame, TheRenderersFontsAreMadeAfterTheFirstSplashFrame)
{
    dir.Write("Brickfall.cfg", "[Begin Font Config]\nLoadFont=Extra,extra.qwff\n[End Font Config]\n");
    // Starts at 1 so that the test fails if the hook never sees the renderer phase.
    std::size_t fontsWithTheRenderer = 1;
    app->SetPhaseHook([&](const char* phase) {
        if (std::string(phase) == "files, archives and renderer")
            fontsWithTheRenderer = qwFontRegistry::Count();
    });
    qw::DiagnosticsCapture capture;
    InitApp();
    // Clears the hook because it refers to a local variable by reference and must not run after
    // this test returns.
    app->SetPhaseHook({});
    EXPECT_EQ(fontsWithTheRenderer, 0u) << "no font is made before the splash shows";
    EXPECT_NE(qwFontRegistry::GetFont("System"), nullptr);
    const std::size_t splash = capture.output.find("Brickfall: splash stage 0\n");
    const std::size_t extra = capture.output.find("Font file extra.qwff");
    ASSERT_NE(splash, std::string::npos) << capture.output;
    ASSERT_NE(extra, std::string::npos) << "the settings file's font line is read" << capture.output;
    EXPECT_LT(splash, extra) << capture.output;
    // The font named by the settings file is read before the nine built-in fonts.
    EXPECT_LT(extra, capture.output.find("Font file fg_mcn12.qwff")) << "the file's fonts come before the nine";
}

TEST_F(AppFrame, InitWaitsForThePublisherSplashHoweverFastStartUpIs)
{
    double start = clock.Seconds();
    // The clock moves by itself in 1 ms steps, so start-up uses almost no time and Init must wait
    // for the splash on its own.
    clock.SetStep(0.001);
    ASSERT_TRUE(app->Init(""));
    clock.SetStep(0.0);
    // Init returned only after more than 3 s had passed on the clock, with the first stage already
    // showing.
    EXPECT_GT(clock.Seconds() - start, 3.0);
    EXPECT_EQ(app->Splash().GetStage(), 1);

    // The logo and the title splash each stay for more than 3.0 s, then the intro page follows.
    FrameAfter(3.0);
    EXPECT_EQ(app->Splash().GetStage(), 1);
    FrameAfter(0.1);
    EXPECT_EQ(app->Splash().GetStage(), 2);
    FrameAfter(3.0);
    EXPECT_EQ(app->Splash().GetStage(), 2);
    FrameAfter(0.1);
    EXPECT_EQ(app->Splash().GetStage(), 3);
    // The intro page is the main window, which must be shown and active and have its page added to
    // the GUI's window list.
    auto* main = dynamic_cast<MainWindow*>(managers->gui.FindWindow("Main Window"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsVisible());
    EXPECT_EQ(managers->gui.GetActiveWindow(), main);
    ASSERT_NE(main->GetPage(), nullptr);
    const auto& windows = managers->gui.GetWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), main->GetPage()), windows.end());
}

// The name of a billboard's texture, when it has one.
std::string TextureName(qwBillboard* billboard)
{
    // A missing billboard or texture gives an empty name, so the checks fail with a message
    // instead of crashing.
    const qwTexture* texture = billboard ? billboard->GetMaterial().GetTexture(0) : nullptr;
    return texture ? texture->GetName() : std::string();
}

TEST_F(AppFrame, SplashImagesFollowEachOtherInTheRenderList)
{
    const std::vector<std::uint8_t> pixel{1, 2, 3};
    for (const char* name : {"UI/Penmark_splash.bmp", "UI/BFlogo.bmp", "UI/splash.bmp"})
        dir.Write(name, MakeBmp({.width = 1, .height = 1, .pixels = pixel}));
    auto shown = [&] {
        const auto& list = qwGraphicsManager::GetInstance()->GetRenderList();
        return std::count_if(list.begin(), list.end(), [&](const auto& entry) {
            // Counts the render-list entries that hold the current splash billboard; exactly one
            // means it was added once.
            return entry.second == static_cast<qw3DObject*>(app->Splash().GetSplashBillboard());
        });
    };
    clock.SetStep(0.01);
    ASSERT_TRUE(app->Init(""));
    clock.SetStep(0.0);
    EXPECT_EQ(TextureName(app->Splash().GetSplashBillboard()), "UI\\BFlogo.bmp");
    // The billboard's size comes from the splash code, not from the image: the image here is one
    // pixel wide.
    EXPECT_EQ(app->Splash().GetSplashBillboard()->GetPixelWidth(), 512);
    EXPECT_EQ(shown(), 1);
    const std::size_t listed = qwGraphicsManager::GetInstance()->GetRenderList().size();
    FrameAfter(3.5);
    EXPECT_EQ(TextureName(app->Splash().GetSplashBillboard()), "UI\\splash.bmp");
    EXPECT_EQ(app->Splash().GetSplashBillboard()->GetPixelHeight(), 256);
    EXPECT_EQ(shown(), 1);
    // The list keeps its size because the title splash takes the logo's place instead of being
    // added beside it.
    EXPECT_EQ(qwGraphicsManager::GetInstance()->GetRenderList().size(), listed) << "the logo left the list";
    FrameAfter(3.5);
    // After the title stage the splash billboard is gone, and the intro page's window takes its
    // place in the list.
    EXPECT_EQ(app->Splash().GetSplashBillboard(), nullptr);
    EXPECT_EQ(qwGraphicsManager::GetInstance()->GetRenderList().size(), listed)
        << "the title splash left the list and the intro page's window came";
}

// The stage numbers of the splash lines in the debugger output, in order ("0\n1\n...").
std::string SplashStageLines(const std::string& output)
{
    const std::string prefix = "Brickfall: splash stage ";
    std::string lines;
    for (std::size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
        lines += output.substr(at + prefix.size(), 2);
    return lines;
}

// Each stage writes one line of debugger output as it starts.
TEST_F(AppFrame, SplashStagesEachWriteOneLine)
{
    qw::DiagnosticsCapture capture;
    InitApp();
    // Init alone writes the lines for stages 0 and 1.
    EXPECT_EQ(SplashStageLines(capture.output), "0\n1\n");
    FrameAfter(3.5);
    FrameAfter(1.0);
    // 3.5 s starts stage 2; 4.0 s more is past its 3 s, so stage 3 starts.
    FrameAfter(3.0);
    EXPECT_EQ(SplashStageLines(capture.output), "0\n1\n2\n3\n");
    FrameAfter(3.5);
    // Stage 3 is the last one, so later frames add no line.
    EXPECT_EQ(SplashStageLines(capture.output), "0\n1\n2\n3\n");
}

TEST_F(AppFrame, EscInTheLogoStageWritesTheIntroLineAtOnce)
{
    qw::DiagnosticsCapture capture;
    InitApp();
    // Key 27 is the ASCII escape code; pressing it in the logo stage goes straight to stage 3 and
    // skips the line for stage 2.
    app->OnKey(27, false, false, false, false);
    EXPECT_EQ(SplashStageLines(capture.output), "0\n1\n3\n");
}

TEST_F(AppFrame, SplashFramesDrawTwice)
{
    InitApp();
    ClearDeviceLog();
    FrameAfter(0.1);
    // A splash frame presents twice, while a frame after the splash presents once.
    EXPECT_EQ(Presents(), 2u);
    FinishSplash();
    ClearDeviceLog();
    FrameAfter(0.1);
    EXPECT_EQ(Presents(), 1u);
}

// The game switches the device's call record off: it would grow with every frame.
TEST_F(AppFrame, DeviceCallLogCanBeSwitchedOff)
{
    // Switched off before Init so that no frame from start-up on adds a record.
    app->SetDeviceCallLog(false);
    InitApp();
    ClearDeviceLog();
    FrameAfter(0.1);
    FinishSplash();
    EXPECT_TRUE(Device()->Log().Records().empty());
}

// Once the splash image is up, its frames take nothing from the heap (the game keeps no device
// call record, and the stand-ins record nothing here).
TEST_F(AppFrame, SplashFramesAllocateNothing)
{
    dir.Write("UI/BFlogo.bmp", MakeBmp({.width = 1, .height = 1, .pixels = {1, 2, 3}}));
    app->SetDeviceCallLog(false);
    InitApp();
    CallLog::Stop();
    // An unmeasured first frame lets one-time allocations happen before counting starts.
    FrameAfter(0.1);
    HeapCounter::Start();
    FrameAfter(0.1);
    FrameAfter(0.1);
    EXPECT_EQ(HeapCounter::Stop(), 0u);
    // The measured frames were still splash frames: 0.3 s is well inside the logo stage.
    EXPECT_EQ(app->Splash().GetStage(), 1);
}

TEST_F(AppFrame, InitOrderOfTheServices)
{
    InstallRecordingScripts(dir, managers->scripting);
    dir.Write("Levels/site.py", "import applog\napplog.record('compiled ' + __name__)\n");
    // A collision test that always hits: the particle manager's own, installed by Init, never does.
    qwParticleEmitter::SetDefaultCollisionCallback(
        [](qwVector3&, qwVector3&, const qwVector3&, const qwVector3&, void*&) { return true; });
    dir.Write("Data/Users.xml", "<User><id>4</id><name>Pat</name></User>");
    InitApp();
    ASSERT_NE(managers->users.GetUser(4), nullptr) << "the players are loaded";
    {
        qwParticleEmitter emitter;
        qwVector3 hit;
        qwVector3 normal;
        void* object = nullptr;
        // The particle manager's own test reports no hit and leaves the point at the end of the
        // segment, (1, 2, 3).
        EXPECT_FALSE(emitter.CorrectPosition(hit, normal, {0, 0, 0}, {1, 2, 3}, object));
        EXPECT_EQ(hit, qwVector3(1, 2, 3));
    }
    // "plus" with its script bindings exists when Main is imported; the scripts compile after.
    std::vector<std::string> order = {"Main imports Levels; plus.test() = 3; plus.createSound: True",
                                      "compiled Levels.site"};
    int at = -1;
    for (const std::string& name : order) {
        // Each name must come after the one before it; a missing name gives a negative index and
        // fails the check.
        int next = CallLog::Find(name, at + 1);
        EXPECT_GT(next, at) << name << " missing or out of order";
        if (next > at)
            at = next;
    }
    EXPECT_NE(Device(), nullptr);
    const auto& searchPaths = qwFileManager::GetInstance()->GetSearchPaths();
    EXPECT_NE(std::find(searchPaths.begin(), searchPaths.end(), "UI\\"), searchPaths.end());
    EXPECT_EQ(qwGraphicsManager::GetClearColor(), 0xFF000000u);
    EXPECT_TRUE(qwAudioDevice::GetInstance()->IsInitialized());
    EXPECT_TRUE(input->initialized);
    EXPECT_NE(Physics::GetInstance(), nullptr);
    EXPECT_TRUE(managers->sound.Is3DSoundEnabled());
    EXPECT_EQ(app->GetControls().size(), 58u) << "the default bindings fill an empty list";
    // The GUI: its foreground and cursor, then the message box and the console (nameless without
    // their layout files), the main menu and the preloaded pages of the menu, the career and free play, listed in
    // the order they were added, all hidden. The credits page is made only from its layout.
    ASSERT_NE(managers->gui.GetForegroundHost(), nullptr);
    EXPECT_TRUE(managers->gui.GetCursor()->IsVisible());
    // The cursor is bounded to an 800 by 600 area from the origin.
    EXPECT_EQ(managers->gui.GetCursorBounds(), (gui::Rect{0, 0, 800, 600}));
    std::vector<std::string> names;
    for (const guiWindow* window : managers->gui.GetWindows())
        names.push_back(window->GetName() + (window->IsVisible() ? "+" : "-"));
    EXPECT_EQ(names, (std::vector<std::string>{"-", "Main Window-", "-", "Options Window-", "Select Vehicle Window-",
                                               "Choose Player Window-", "Contract Window-", "Select Jobsite Window-"}));
    EXPECT_EQ(app->Console().GetWindow()->GetRenderObject()->GetSortKey(), 75);
}

TEST_F(AppFrame, MouseActionsAndTheirSemantics)
{
    InitApp();
    const auto& actions = qwInputManager::GetInstance()->GetActions();
    ASSERT_EQ(actions.size(), 6u);
    const unsigned semantics[] = {0x82000300u, 0x82000304u, 0x82000308u, 0x8200040Cu, 0x8200040Eu, 0x8200040Du};
    for (std::size_t i = 0; i < 6; ++i) {
        // Action ids run from 1 to 6 in the order the actions were registered.
        EXPECT_EQ(actions[i].actionId, static_cast<int>(i + 1));
        EXPECT_EQ(actions[i].semantic, semantics[i]);
        EXPECT_EQ(actions[i].flags, 0x10u);
    }
    EXPECT_EQ(actions[4].name, "Cursor Sec Button");
    EXPECT_EQ(qwInputManager::GetInstance()->GetActionFormat().genre, 0x03000000u);
}

TEST_F(AppFrame, ArchivesMountInNameOrderSoLaterNamesWin)
{
    // Both archives hold x.txt; in name order A comes before b, so b is mounted later and its copy
    // wins.
    CFLWriter().Add("x.txt", "from b").WriteFile((dir.Path() / "b.cfz").string());
    CFLWriter().Add("x.txt", "from A").WriteFile((dir.Path() / "A.cfz").string());
    // A name that only contains ".cfz" is not an archive; Init must skip it instead of failing to
    // mount it.
    dir.Write("notes.cfz.txt", "");
    InitApp();
    qwManagedStream stream = qwFileManager::GetInstance()->Open("x.txt", true);
    std::string text;
    std::getline(stream.GetStream(), text);
    EXPECT_EQ(text, "from b");
}

TEST_F(AppFrame, ScriptsCompileInNameOrderSkippingPackageFiles)
{
    InstallRecordingScripts(dir, managers->scripting);
    const char* recordName = "import applog\napplog.record('compiled ' + __name__)\n";
    // "Beach" sorts before "quarry" both by byte and ignoring case, so the expected order holds
    // either way.
    dir.Write("Levels/quarry.py", recordName);
    dir.Write("Levels/Beach.py", recordName);
    dir.Write("Missions/m1.py", recordName);
    // A module whose name starts with a double underscore is skipped, so it must not appear in the
    // compiled list.
    dir.Write("Missions/__helpers.py", recordName);
    InitApp();
    std::vector<std::string> seen;
    for (const std::string& name : CallLog::Names())
        if (name.rfind("compiled ", 0) == 0)
            seen.push_back(name);
    std::vector<std::string> expected = {"compiled Levels.Beach", "compiled Levels.quarry", "compiled Missions.m1"};
    EXPECT_EQ(seen, expected);
}

TEST_F(AppFrame, AllowedModesAreEachSizeAtThreeDepthsInOfferedOrder)
{
    InitApp();
    std::vector<Brickfall::Resolution> expected;
    for (auto [width, height] :
         {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1024}, {1600, 1200}})
        for (int bits : {16, 24, 32})
            expected.push_back({.height = height, .width = width, .bitsPerPixel = bits});
    EXPECT_EQ(app->GetAllowedModes(), expected);
}

TEST_F(AppFrame, DefaultCameraIsSavedAsDefaultCam)
{
    InitApp();
    EXPECT_EQ(app->GetDefaultCamera(), 'q');
    app->SetDefaultCamera('t');
    EXPECT_EQ(app->GetDefaultCamera(), 't');
    // Shutdown writes the settings file, so the new camera must be there on disk afterwards.
    ASSERT_TRUE(app->Shutdown());
    std::ifstream in(dir.Path() / "Brickfall.cfg");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The newlines on both sides make sure the whole value is exactly "t".
    EXPECT_NE(text.find("\nDefaultCam=t\n"), std::string::npos) << text;
}

TEST_F(AppFrame, ScriptModulePlus)
{
    // The menu layouts give the console a window to print into.
    ASSERT_TRUE(content::WriteMenuLayouts((dir.Path() / "UI").string()));
    InstallRecordingScripts(dir, managers->scripting);
    std::string importOutput;
    {
        qw::DiagnosticsCapture capture;
        InitApp();
        importOutput = capture.output;
    }
    // Main's import-time output went to the debugger output: the handlers came after the import.
    EXPECT_NE(importOutput.find("printed while Main is imported\n"), std::string::npos) << importOutput;
    ASSERT_NE(app->Console().GetWindow(), nullptr);
    // The import-time print went to the debugger output, so the console starts empty.
    EXPECT_TRUE(ConsoleLines(*app->Console().GetWindow()).empty());

    namespace py = pybind11;
    py::module_ plus = py::module_::import("plus");
    EXPECT_EQ(plus.attr("test")().cast<int>(), 3);

    // A script's print after Init reaches the console in white, an uncaught error in red.
    managers->scripting.RunString("print('hello')\n");
    managers->scripting.RunString("raise RuntimeError('oops')\n");
    std::vector<ConsoleLine> lines = ConsoleLines(*app->Console().GetWindow());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "hello\n");
    EXPECT_EQ(lines[0].argb, 0xFFFFFFFFu);
    EXPECT_NE(lines[1].text.find("RuntimeError: oops"), std::string::npos);
    EXPECT_EQ(lines[1].argb, 0xFFFF0000u);
    // cls empties the console that the two lines above filled.
    plus.attr("cls")();
    EXPECT_TRUE(ConsoleLines(*app->Console().GetWindow()).empty());

    // Without Console nothing is printed.
    app->Settings().SetConsole(false);
    managers->scripting.RunString("print('quiet')\n");
    EXPECT_TRUE(ConsoleLines(*app->Console().GetWindow()).empty());
}

TEST_F(AppFrame, LoadingTireSpinsATwentiethOfATurnPerStep)
{
    dir.Write("UI/common/Loading_Tire.tga", MakeTga({.pixels = {0, 0, 0, 255}}));
    InitApp();
    FinishSplash();
    // Two spins at a twentieth of a turn each should give 2 × 2π × 0.05, about 0.628 rad.
    app->SpinLoadingTire();
    app->SpinLoadingTire();
    qwBillboard* tire = app->Splash().GetLoadingTire();
    ASSERT_NE(tire, nullptr);
    EXPECT_EQ(TextureName(tire), "UI/common/Loading_Tire.tga");
    EXPECT_FALSE(tire->IsFacingCamera());
    // The roll turns the quad's right axis in the screen plane.
    const math::Matrix& m = tire->GetOrientationMatrix();
    const float roll = 2.0f * (2.0f * 3.14159265f * 0.05f);
    // The atan2 of the right axis's first row gives the quad's roll in the screen plane.
    EXPECT_NEAR(std::atan2(m.m[0][1], m.m[0][0]), roll, 1e-5f);
    const qwVector3* camera = qwGraphicsManager::GetInstance()->GetCameraPosition();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->z, -900.0f);
    const std::size_t listed = qwGraphicsManager::GetInstance()->GetRenderList().size();
    app->HideLoadingTire();
    EXPECT_EQ(app->Splash().GetLoadingTire(), nullptr);
    // Hiding the tire removes exactly its one entry from the render list.
    EXPECT_EQ(qwGraphicsManager::GetInstance()->GetRenderList().size(), listed - 1);
}

TEST_F(AppFrame, DisplayModeBecomesAResolutionRecord)
{
    InitApp();
    // X8R8G8B8 has four 8-bit channels, so 32 bits per pixel; R5G6B5 adds up to 16.
    Brickfall::Resolution r = app->DescribeDisplayMode({1024, 768, static_cast<int>(gfx::Format::X8R8G8B8)});
    EXPECT_EQ(r.height, 768);
    EXPECT_EQ(r.width, 1024);
    EXPECT_EQ(r.bitsPerPixel, 32);
    EXPECT_EQ(app->DescribeDisplayMode({800, 600, static_cast<int>(gfx::Format::R5G6B5)}).bitsPerPixel, 16);
}

TEST_F(AppFrame, GraphicDetailSetterMovesTheRenderersFlag)
{
    InitApp();
    app->SetGraphicDetail(0);
    // Detail 0 sets the renderer's low-detail flag, and any higher detail clears it.
    EXPECT_TRUE(qwGraphicsManager::GetInstance()->IsLowDetail());
    app->SetGraphicDetail(1);
    EXPECT_FALSE(qwGraphicsManager::GetInstance()->IsLowDetail());
    EXPECT_EQ(app->GetGraphicDetail(), 1);
}

TEST_F(AppFrame, VolumeSettersReachTheSoundManager)
{
    // No Init here: the setters also work before start-up and still reach the sound manager.
    app->SetSoundVolume(-500);
    app->SetMusicVolume(-700);
    EXPECT_EQ(app->GetSoundVolume(), -500);
    EXPECT_EQ(managers->sound.GetMusicVolume(), -700);
}

TEST_F(AppFrame, SoundManagerSwitchesTheGuiClicksAndTheMusicMessageIsHandled)
{
    InitApp();
    managers->sound.SetSoundMuted(true);
    EXPECT_FALSE(managers->gui.IsSoundOn());
    managers->sound.SetSoundMuted(false);
    EXPECT_TRUE(managers->gui.IsSoundOn());

    bool defaultRoad = false;
    // Catches any message the application does not handle itself, so the test can see whether the
    // music message fell through to it.
    app->SetDefaultHandler([&](std::uint32_t, std::uint32_t, std::int32_t) {
        defaultRoad = true;
        return 0L;
    });
    // The audio device handles the music message through the handler it registered during Init, so
    // the default handler is never reached.
    EXPECT_EQ(app->HandleMessage(qwAudioDevice::kMusicMessage, 0, 0), 0);
    EXPECT_FALSE(defaultRoad) << "the audio device registered its handler during Init";
}

TEST_F(AppFrame, FramesPerSecondPrintOnceASecondWhenAsked)
{
    ASSERT_TRUE(content::WriteMenuLayouts((dir.Path() / "UI").string()));
    InitApp();
    FinishSplash();
    app->SetShowFPS(true);
    app->Console().GetWindow()->Print("old", 1, 1, 1, 1);
    // Thirty frames of 0.05 s each make 1.5 s, so exactly one once-a-second print falls inside
    // them.
    for (int i = 0; i < 30; ++i)
        FrameAfter(0.05);
    EXPECT_FLOAT_EQ(app->GetFPS(), 20.0f);
    const std::vector<ConsoleLine> lines = ConsoleLines(*app->Console().GetWindow());
    // Only the rate's print remains: the "old" line written before it is gone.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "20\n0\n");
}

} // namespace
} // namespace bftest
