#include "app/Brickfall.h"

#include "app/AppEnvironments.h"
#include "app/Services.h"
#include "game/display/DisplayScreens.h"
#include "game/display/GameWindow.h"
#include "game/base/GameEnvironment.h"
#include "game/freeplay/FreePlayScreens.h"
#include "game/scripting/bindings/Bindings.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/fonts/qwFont.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwCamera.h"
#include "services/base/BrickfallConfig.h"
#include "services/base/FileIterator.h"
#include "services/base/SafeFile.h"
#include "services/base/qwConfigFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwFrameTime.h"
#include "services/base/qwRandom.h"
#include "services/base/qwTimer.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"

#include <cmath>
#include <filesystem>
#include <sstream>

using game::MissionManager;
using game::qwScriptingEngine;
using game::UserManager;

namespace {

// The simulation never advances by more than this in one frame, however long the frame took:
// a stall (loading, a dragged window) must not throw bodies through each other.
constexpr float kMaxSimulationStep = 1.0f / 30.0f;

// Each splash image stays this long before the next one.
constexpr float kSplashSeconds = 3.0f;

const char* const kConfigFile = "Brickfall.cfg";
const char* const kControlsFile = "Data/controls.xml";
const char* const kScreenshotBase = "ScreenShots\\screenshot";

// The action map's identity: the program's own fixed GUID and the tank-driving genre.
const unsigned char kActionMapGuid[16] = {0x5b, 0x2e, 0x61, 0x0c, 0x8d, 0x14, 0x4a, 0x3f,
                                          0x9e, 0x27, 0xb1, 0x6c, 0x40, 0xd3, 0x7a, 0x15};
constexpr unsigned kActionMapGenre = 0x03000000;

// Milliseconds of the program's clock, as the generator's seed.
std::uint32_t TickCount()
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(Timer(4) * 1000.0));
}

// Runs f on a static manager when it exists.
template <class T, class F> void With(F&& f)
{
    if (T* manager = qwSingleton<T>::GetInstance())
        f(*manager);
}

} // namespace

Brickfall::Brickfall() : qwApp("Brickfall", "Brickfall"), controls_(std::make_unique<ControlBindings>())
{
    // Every vehicle wires its commands from the player's bindings.
    qwVehicle::SetControlBindings(controls_.get());
    // The game flow reaches the application through its environment.
    game::Environment::Get().SetApp(this);
}

Brickfall::~Brickfall()
{
    // After a failed start-up nothing else releases what Init created.
    ReleaseSingletons();
    app::EmptyEnvironments();
    game::Environment& environment = game::Environment::Get();
    if (&environment.App() == this)
        environment.SetApp(nullptr);
    if (&environment.World().App() == this)
        environment.World().SetApp(nullptr);
    // The engine outlives the application object when Shutdown never ran; its text goes back to
    // the debugger output.
    With<qwScriptingEngine>([](qwScriptingEngine& scripts) {
        scripts.SetOutputCallback({});
        scripts.SetErrorCallback({});
    });
    if (qwVehicle::GetControlBindings() == controls_.get())
        qwVehicle::SetControlBindings(nullptr);
}

bool Brickfall::Init(const char* commandLine)
{
    const double initStart = Timer(4);
    RemoveSaveTemporaries();
    // The graphics, font, input and application sections come from one reading of the file.
    qw::ConfigFileSnapshot settingsFile(kConfigFile);
    if (!InitRenderer())
        return false;
    InitSplashAndFonts();
    InitSoundDevice();
    InitInput();
    InitManagers();
    InitSettings();
    InitGui();
    InitInterpreter();
    InitScripts();
    InitPhysics();
    InitWindows();
    InitPreload();
    // The publisher splash stays for its full time however fast the start-up was. That wait is
    // the splash's, not the start-up's: the start-up figure leaves it out.
    const double waitStart = Timer(4);
    WaitForSplash();
    startupSeconds_ = waitStart - initStart;
    return true;
}

// Files, archives, the offered resolutions, and the renderer: without it there is no game.
bool Brickfall::InitRenderer()
{
    fileManager_ = qwFileManager::GetInstance();
    qwFileManager::Configure("SOFTWARE\\Quillon Works\\Brickfall", "INSTALLTYPE", "FULLINSTALLPATH",
                             "MINIMALINSTALLPATH", "", 0);
    MountArchives();
    ListResolutions();

    graphicsManager_ = std::make_unique<qwGraphicsManager>();
    // Its fonts wait for the first splash frame (InitSplashAndFonts): without a font host it reads none.
    graphicsManager_->SetFontHost(nullptr);
    if (!graphicsManager_->Initialize(graphicsWindow_, kConfigFile, nullptr, false)) {
        qw::ShowMessageBox("Unable to Initialize Graphics Engine", GetTitle());
        return false;
    }
    if (gfx::Device* device = graphicsManager_->GetDevice(); device && device->GetTestControl())
        device->GetTestControl()->Log().SetEnabled(deviceCallLog_);
    EndPhase("files, archives and renderer");
    return true;
}

// Folders, camera range and clear colour, the publisher splash (its time counts from here), then
// the fonts.
void Brickfall::InitSplashAndFonts()
{
    qwGraphicsManager::SetGraphicsFolder("");
    graphicsManager_->SetNearFar(0.25f, 2000.0f);
    qwGraphicsManager::SetClearColor(0xFF000000u);

    ShowSplashImage("UI\\Penmark_splash.bmp", 512, 512);
    EnterSplashStage(0);
    Timer(0);
    Timer(6);
    // The fonts: nothing on the splash uses them, so the player sees it before they are read. The
    // renderer gets its font host only now, so its own start-up fonts come here too.
    graphicsManager_->SetFontHost(GetFontRegistryHost());
    graphicsManager_->LoadStartupFonts();
    for (const char* font :
         {"fg_mcn12", "fg_mcn14", "fg_mcn16", "fg_dcn14", "fg_dcn16", "fg_d18", "fg_d20", "fg_d24", "fg_d26"})
        graphicsManager_->LoadFont(std::string(font) + ".qwff", font, 0);
    EndPhase("splash and fonts");
}

// Sound is optional.
void Brickfall::InitSoundDevice()
{
    // The device's end-of-track message goes through this window's handler list.
    app::FillServicesMessages(*this);
    audioDevice_ = qwAudioDevice::GetInstance();
    if (!audioDevice_->Initialize(GetWindow()))
        qw::ShowMessageBox("Unable to Initialize Sound Engine - Continuing Application", GetTitle());
    SplashStep();
    EndPhase("sound device");
}

// Input, the six mouse actions, the action map and the joysticks.
void Brickfall::InitInput()
{
    inputManager_ = qwInputManager::GetInstance();
    inputManager_->Initialize(kConfigFile);
    inputManager_->SetActionCallback([this](int actionId, bool pressed, int value, int userIndex) {
        return OnMouse(actionId, pressed, value, userIndex);
    });
    inputManager_->SetKeyEventCallback([this](std::uint8_t code, bool special, bool shift, bool alt, bool ctrl) {
        OnKey(code, special, shift, alt, ctrl);
    });
    // The secondary action takes button 2 and the tertiary action button 1.
    inputManager_->AddCursorActions();
    inputManager_->CreateActionMap(GetTitle(), GetWindow(), 1, kActionMapGuid, kActionMapGenre);
    inputManager_->SetupJoysticks(GetWindow());
    SplashStep();
    inputManager_->SetMouseWindow(GetWindow());
    EndPhase("input");
}

// The sound manager, players and radio stations.
void Brickfall::InitManagers()
{
    With<SoundWizard>([&](SoundWizard& s) { s.Initialize(audioDevice_, true); });
    With<UserManager>([](UserManager& u) { u.Load(); });
    With<StationManager>([](StationManager& s) { s.Load("Data/Stations.xml"); });
    SplashStep();
    EndPhase("sound manager, players and stations files");
}

// The player's settings and bindings (after the sound manager, so the mute flags reach it, and
// after the GUI's click-sound switch is in place, so "SoundMuted" reaches the GUI too).
void Brickfall::InitSettings()
{
    app::FillServicesGuiSound();
    ReadConfig(kConfigFile);
    settingsRead_ = true;
    LoadControls(kControlsFile);
    AddDefaultControls();
    ApplyVolumes();
    EndPhase("settings and controls");
}

void Brickfall::InitGui()
{
    With<guiManager>([this](guiManager& gui) {
        gui.Initialize();
        gui.SetModalFrame([this] { return ModalFrame(); });
        gui.SetCursorVisible(false);
    });
    SplashStep();
    EndPhase("GUI");
}

void Brickfall::InitInterpreter()
{
    With<qwScriptingEngine>([this](qwScriptingEngine& scripts) {
        scripts.RegisterModule("plus", &RegisterPlusModule);
        scripts.ImportMain();
        scripts.SetOutputCallback([this](const std::string& text) { return PrintScriptOutput(text); });
        scripts.SetErrorCallback([this](const std::string& text) { return PrintScriptError(text); });
    });
    With<guiManager>([](guiManager& gui) { gui.UpdateScreenBounds(); });
    SplashStep();
    EndPhase("interpreter and Main");
}

// The shipped scripts, the cursor where the system cursor is, the layouts' search path.
void Brickfall::InitScripts()
{
    CompileLevelScripts();
    CompileMissionScripts();
    EndPhase("compiling the shipped scripts");
    int cursorX = 0;
    int cursorY = 0;
    if (ReadCursorPosition(cursorX, cursorY))
        With<guiManager>([&](guiManager& gui) { gui.SetCursorPos(cursorX, cursorY); });
    fileManager_->AddSearchPath("UI");
}

// The physics world; the particles need it. The vehicle kinds are known from here on.
void Brickfall::InitPhysics()
{
    physics_ = std::make_unique<Physics>();
    RegisterVehicleKinds();
    // The world asks the application from here on.
    game::Environment::Get().World().SetApp(this);
    app::FillPhysicsDebugLines();
    With<ParticleManager>([](ParticleManager& p) { p.Initialize(); });
    EndPhase("physics and particles");
}

// Message box, main menu, debug console.
void Brickfall::InitWindows()
{
    With<guiManager>([this](guiManager& gui) {
        gui.CreateMessageBox("common\\messagebox.qwb");
        auto* main = new MainWindow();
        gui.AddWindow(main, true);
        gui.CloseWindow(main, 1);
        debugConsole_ = new DebugWindow();
        gui.AddWindow(debugConsole_, true);
        // While open, the console stays over every window, the in-game display's panels too.
        gui.SetTopmostWindow(debugConsole_);
        if (qw3DObject* host = debugConsole_->GetRenderObject())
            host->SetSortKey(75);
    });
    SplashStep();
    EndPhase("message box, Main Window and console");
}

void Brickfall::InitPreload()
{
    // From now on leaving the window pauses the mission.
    SetActivationCallback([this](bool inactive) { return SetMissionPaused(inactive); });
    With<guiManager>([](guiManager& gui) { gui.SetCursorVisible(true); });

    // The generator is seeded twice from the tick count.
    Timer(0);
    SeedRandom(TickCount());
    SeedRandom(TickCount());
    SplashStep();
    PreloadWindows();
    EndPhase("the six preloaded screens");
}

// A close during the wait ends it: the main loop then shuts down in order.
void Brickfall::WaitForSplash()
{
    while (splashStage_ < 1 && !IsShutdownRequested())
        SplashStep();
}

void Brickfall::SplashStep()
{
    AdvanceSplash(qw::SafeFrameTime(static_cast<float>(Timer(6))));
}

bool Brickfall::Frame()
{
    float dt = qw::SafeFrameTime(static_cast<float>(Timer(6)));
    if (splashStage_ != 3)
        AdvanceSplash(dt);
    if (!graphicsManager_)
        return true;
    // A lost device or an inactive window skips the frame; its time is not caught up later.
    const gfx::Result device = graphicsManager_->CheckDevice();
    if (IsInactive() || gfx::Failed(device))
        return true;
    if (!inputManager_ || !inputManager_->Update(dt) || quit_) {
        Shutdown();
        return true;
    }

    float clamped = dt > kMaxSimulationStep ? kMaxSimulationStep : dt;
    if (physics_)
        qwCamera::SetPhysicsStepped(physics_->Step(clamped));
    With<qwLevelMgr>([clamped](qwLevelMgr& levels) { levels.Update(clamped); });
    With<MissionManager>([clamped](MissionManager& missions) { missions.Update(clamped); });

    With<PottyManager>([dt](PottyManager& potty) { potty.Update(dt); });
    if (audioDevice_)
        audioDevice_->Update();
    With<SoundWizard>([dt](SoundWizard& sound) { sound.Update(dt); });
    float particleDt = dt;
    With<ParticleManager>([&](ParticleManager& particles) { particles.Update(particleDt); });
    With<guiManager>([dt](guiManager& gui) { gui.Update(dt); });
    graphicsManager_->UpdateScene(dt);

    UpdateFps(mainRate_, dt);
    if (mainRate_.frames == 0 && showFps_ && debugConsole_) {
        ClearConsole();
        std::ostringstream text;
        text << fps_ << "\n" << graphicsManager_->GetTrianglesDrawn() << "\n";
        debugConsole_->Print(text.str(), 1.0f, 1.0f, 1.0f, 1.0f);
    }

    Render();
    return true;
}

bool Brickfall::ModalFrame()
{
    // The window's messages are read here too: a close or a request to end the process leaves
    // the modal loop, and the main loop shuts down in order.
    if (!PumpMessages() || IsQuitPosted())
        return false;
    // A modal window opened from a script waits on the player, not on the script.
    With<qwScriptingEngine>([](qwScriptingEngine& scripts) { scripts.NoteProgress(); });
    float dt = qw::SafeFrameTime(static_cast<float>(Timer(6)));
    if (!graphicsManager_)
        return true;
    const gfx::Result device = graphicsManager_->CheckDevice();
    if (IsInactive() || gfx::Failed(device))
        return true;
    if (!inputManager_ || !inputManager_->Update(dt))
        return false;

    float clamped = dt > kMaxSimulationStep ? kMaxSimulationStep : dt;
    if (physics_)
        qwCamera::SetPhysicsStepped(physics_->Step(clamped));

    if (audioDevice_)
        audioDevice_->Update();
    With<SoundWizard>([dt](SoundWizard& sound) { sound.Update(dt); });
    With<guiManager>([dt](guiManager& gui) { gui.Update(dt); });
    graphicsManager_->UpdateScene(dt);

    UpdateFps(modalRate_, dt);
    Render();
    return true;
}

void Brickfall::UpdateFps(FrameRate& rate, float dt)
{
    rate.seconds += dt;
    rate.frames += 1;
    if (rate.seconds > 1.0f) {
        fps_ = static_cast<float>(rate.frames) / rate.seconds;
        rate = FrameRate{};
    }
}

float Brickfall::GetFPS() const
{
    return fps_;
}

bool Brickfall::Render()
{
    if (drawGate_ && !drawGate_())
        return true;
    // An expose can arrive before Init has made the renderer, and after Shutdown deleted it.
    if (graphicsManager_)
        graphicsManager_->Render();
    return true;
}

bool Brickfall::RenderLoadingFrame()
{
    // Loading and the splash waits draw through here: the window answers its messages meanwhile,
    // and a script that shows the loading tire is making progress.
    PumpMessages();
    With<qwScriptingEngine>([](qwScriptingEngine& scripts) { scripts.NoteProgress(); });
    With<guiManager>([](guiManager& gui) { gui.Update(0.0f); });
    if (graphicsManager_)
        graphicsManager_->UpdateScene(0.0f);
    Render();
    return true;
}

void Brickfall::AdvanceSplash(float dt)
{
    splashClock_ += dt;
    if (splashClock_ > kSplashSeconds && splashStage_ < 3) {
        splashClock_ = 0.0f;
        switch (splashStage_) {
        case 0:
            ShowSplashImage("UI\\BFlogo.bmp", 512, 512);
            EnterSplashStage(1);
            break;
        case 1:
            ShowSplashImage("UI\\splash.bmp", 512, 256);
            EnterSplashStage(2);
            break;
        default:
            ShowIntro();
            break;
        }
        return;
    }
    RenderLoadingFrame();
}

void Brickfall::ShowSplashImage(const std::string& image, int width, int height)
{
    if (!graphicsManager_)
        return;
    RemoveFromScene(splashBillboard_);
    splashBillboard_ = new qwBillboard();
    splashBillboard_->SetTexture(image, true);
    splashBillboard_->SetPixelSize(width, height);
    splashBillboard_->SetPosition({0.0f, 0.0f, 0.0f});
    graphicsManager_->AddObject(splashBillboard_);
    graphicsManager_->SetCameraPosition(0.0f, 0.0f, -100.0f);
    RenderLoadingFrame();
}

void Brickfall::EnterSplashStage(int stage)
{
    splashStage_ = stage;
    // One line per stage, written once the stage's first frame is on the screen: whoever watches
    // the debugger output follows the start-up without guessing at the clock.
    qw::DebugPrintf("Brickfall: splash stage %d\n", stage);
}

void Brickfall::ShowIntro()
{
    const double introStart = Timer(4);
    EnterSplashStage(3);
    RemoveFromScene(splashBillboard_);
    With<guiManager>([](guiManager& gui) {
        auto* intro = new guiWindow("UI/common/intro.qwb");
        // The options' cancel finds the intro page by this name, whatever the layout calls it.
        intro->SetName("Intro Window");
        gui.AddWindow(intro, true);
        if (MainWindow* main = MainWindow::Find())
            main->SetPage(intro);
        gui.ShowWindowByName("Main Window");
    });
    // Once, when the main menu first shows: how long the player waited for it, splash waits aside.
    if (!startupReported_) {
        startupReported_ = true;
        const double ms = (startupSeconds_ + (Timer(4) - introStart)) * 1000.0;
        qw::DebugPrintf("Startup: %lld ms\n", static_cast<long long>(std::llround(ms)));
    }
    EndPhase("Main Window");
}

void Brickfall::ShowLoadingTire()
{
    if (!graphicsManager_)
        return;
    RemoveFromScene(loadingTire_);
    graphicsManager_->ResetCamera();
    tireAngles_ = qwVector3(0.0f, 0.0f, 0.0f);
    loadingTire_ = new qwBillboard();
    loadingTire_->SetTexture("UI/common/Loading_Tire.tga", true);
    loadingTire_->SetPosition({0.0f, 0.0f, 0.0f});
    loadingTire_->SetOrientation(tireAngles_);
    graphicsManager_->AddObject(loadingTire_);
    graphicsManager_->SetCameraPosition(0.0f, 0.0f, -900.0f);
    graphicsManager_->SetCameraRotation(0.0f, 0.0f, 0.0f);
    RenderLoadingFrame();
}

WorldPoint Brickfall::MousePosition()
{
    const guiManager* gui = qwSingleton<guiManager>::GetInstance();
    const gui::Point cursor = gui ? gui->GetCursorPos() : gui::Point{};
    return WorldPoint{cursor.x, cursor.y};
}

void Brickfall::SpinLoadingTire()
{
    if (!loadingTire_)
        ShowLoadingTire();
    if (!loadingTire_)
        return;
    // A twentieth of a turn per step.
    tireAngles_.z += 2.0f * 3.14159265f * 0.05f;
    loadingTire_->SetOrientation(tireAngles_);
    RenderLoadingFrame();
}

void Brickfall::HideLoadingTire()
{
    RemoveFromScene(loadingTire_);
}

void Brickfall::RemoveFromScene(qwBillboard*& billboard)
{
    // The render list holds the only reference: taking the object out releases it.
    if (billboard && graphicsManager_)
        graphicsManager_->RemoveObject(billboard);
    billboard = nullptr;
}

bool Brickfall::OnKey(int code, bool special, bool shift, bool alt, bool ctrl)
{
    guiMsgKey message(code, special, shift, alt, ctrl);
    bool passOn = true;
    if (code == 19 && special) {
        With<MissionManager>([this](MissionManager& missions) { SetMissionPaused(!missions.IsPaused()); });
    } else if (code == 27 && (splashStage_ == 1 || splashStage_ == 2)) {
        ShowIntro();
    } else if (code == 96 && console_) {
        if (debugConsole_) {
            debugConsole_->CycleSize();
            With<guiManager>([this](guiManager& gui) { gui.BringToFront(debugConsole_); });
        }
        passOn = false;
    } else if (code == 122 && special) {
        std::error_code ignored;
        std::filesystem::create_directory("ScreenShots", ignored);
        const bool saved = graphicsManager_ && graphicsManager_->SaveScreenshot(graphicsWindow_, kScreenshotBase);
        // Said either way: a player learns a picture was not kept, and whoever reads the output
        // knows which frame the picture caught.
        qw::DebugOutput(saved ? "Brickfall: screenshot saved\n" : "Brickfall: the screenshot could not be saved\n");
        passOn = false;
    }
    if (passOn)
        With<guiManager>([&](guiManager& gui) { gui.OnKey(message); });
    return true;
}

bool Brickfall::OnMouse(int actionId, bool pressed, int value, int userIndex)
{
    // Action 0 makes the input poll fail, and the frame then shuts the program down.
    if (actionId == 0)
        return false;
    if (actionId < 1 || actionId > 6)
        return true;
    const guiMsgMouse message = gui::MouseActionMessage(actionId, pressed, value);
    bool result = true;
    With<guiManager>([&](guiManager& gui) { result = gui.OnMouse(message); });
    return result;
}

bool Brickfall::Shutdown()
{
    // Either road (the window closing, or a frame) may ask; only the first does the work.
    if (shutDown_)
        return true;
    shutDown_ = true;
    // The shut-down's own calls into the scripts run to their end, a close asked for or not.
    With<qwScriptingEngine>([](qwScriptingEngine& scripts) { scripts.GetWatchdog().ShutdownBegins(); });

    if (settingsRead_)
        SaveSettings();
    controls_->Clear();

    With<SoundWizard>([](SoundWizard& sound) { sound.Shutdown(); });
    if (audioDevice_)
        audioDevice_->Shutdown();

    With<qwLevelMgr>([](qwLevelMgr& levels) { levels.DeleteLevel(); });
    With<UserManager>([](UserManager& users) { users.Save(); });
    With<ParticleManager>([](ParticleManager& particles) { particles.Clear(); });
    With<MeshManager>([](MeshManager& meshes) { meshes.Clear(); });
    With<TreeManager>([](TreeManager& trees) { trees.Clear(); });

    // A quit posted with its code (a failed replay) keeps it should the interpreter not finalise.
    const int exitStatus = IsQuitPosted() ? GetExitCode() : 0;
    With<qwScriptingEngine>([exitStatus](qwScriptingEngine& scripts) { scripts.Shutdown(exitStatus); });
    With<guiManager>([](guiManager& gui) { gui.Shutdown(); });

    ReleaseSingletons();
    return qwApp::Shutdown();
}

void Brickfall::RemoveSaveTemporaries()
{
    // Every file the game saves through a safe replacement: a kill during one of those saves left
    // its temporary beside it. A screenshot's temporary sits beside the name the next one takes.
    const std::string saved[] = {kConfigFile, kControlsFile, UserManager::kUsersFile,
                                 qwGraphicsManager::NextScreenshotName(kScreenshotBase)};
    for (const std::string& file : saved)
        qw::RemoveStaleTemporaries(file);
}

void Brickfall::OnShutdownRequested()
{
    With<qwScriptingEngine>([](qwScriptingEngine& scripts) { scripts.StopRunningCall(); });
}

void Brickfall::ReleaseSingletons()
{
    // The graphics manager's render list releases them.
    splashBillboard_ = nullptr;
    loadingTire_ = nullptr;
    delete fileManager_;
    fileManager_ = nullptr;
    delete audioDevice_;
    audioDevice_ = nullptr;
    delete inputManager_;
    inputManager_ = nullptr;
    graphicsManager_.reset();
    physics_.reset();
}

void Brickfall::PrintLine(const std::string& text)
{
    if (debugConsole_)
        debugConsole_->ClearAndPrint(text);
}

void Brickfall::SetSoundVolume(int volume)
{
    soundVolume_ = volume;
    With<SoundWizard>([volume](SoundWizard& sound) { sound.SetVolume(volume); });
}

void Brickfall::SetMusicVolume(int volume)
{
    musicVolume_ = volume;
    With<SoundWizard>([volume](SoundWizard& sound) { sound.SetMusicVolume(volume); });
}

void Brickfall::ApplyVolumes()
{
    With<SoundWizard>([this](SoundWizard& sound) {
        sound.SetVolume(soundVolume_);
        sound.SetMusicVolume(musicVolume_);
    });
}

void Brickfall::SetGraphicDetail(int detail)
{
    graphicDetail_ = detail;
    if (graphicsManager_)
        graphicsManager_->SetLowDetail(detail == 0);
}

Brickfall::Resolution Brickfall::DescribeDisplayMode(const DisplayMode& mode) const
{
    return game::DescribeDisplayMode(mode);
}

bool Brickfall::SetMissionPaused(bool paused)
{
    With<MissionManager>([paused](MissionManager& missions) { missions.SetPaused(paused); });
    return true;
}

void Brickfall::ClearConsole()
{
    if (debugConsole_)
        debugConsole_->Clear();
}

bool Brickfall::PrintScriptOutput(const std::string& text)
{
    if (console_ && debugConsole_)
        debugConsole_->Print(text, 1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}

bool Brickfall::PrintScriptError(const std::string& text)
{
    // A script error also reaches the debugger output, so the game's log names the broken script
    // whether or not the console is on.
    qw::DebugOutput(text);
    if (console_ && debugConsole_)
        debugConsole_->Print(text, 1.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

qw::BrickfallSettings Brickfall::CurrentSettings() const
{
    qw::BrickfallSettings settings;
    settings.graphicDetail = graphicDetail_;
    settings.soundVolume = soundVolume_;
    settings.musicVolume = musicVolume_;
    settings.interfaceMusicMuted = interfaceMusicMuted_;
    settings.defaultCam = defaultCam_;
    settings.console = console_;
    With<SoundWizard>([&](SoundWizard& sound) {
        settings.musicMuted = sound.IsMusicMuted();
        settings.soundMuted = sound.IsSoundMuted();
    });
    return settings;
}

bool Brickfall::ReadConfig(const std::string& path)
{
    qw::BrickfallSettings settings = CurrentSettings();
    if (!qw::ReadBrickfallConfig(path, settings))
        return false;
    // The detail is stored as read; the renderer's flag follows only SetGraphicDetail.
    graphicDetail_ = settings.graphicDetail;
    soundVolume_ = settings.soundVolume;
    musicVolume_ = settings.musicVolume;
    With<SoundWizard>([&](SoundWizard& sound) { sound.SetMusicMuted(settings.musicMuted); });
    SetInterfaceMusicMuted(settings.interfaceMusicMuted);
    defaultCam_ = settings.defaultCam;
    With<SoundWizard>([&](SoundWizard& sound) { sound.SetSoundMuted(settings.soundMuted); });
    console_ = settings.console;
    return true;
}

bool Brickfall::WriteConfig(const std::string& path)
{
    return qw::WriteBrickfallConfig(path, CurrentSettings());
}

void Brickfall::SaveSettings()
{
    // A writer that fails leaves its file as it was; the player hears of it once per file.
    bool settingsSaved = WriteConfig(kConfigFile);
    if (inputManager_)
        settingsSaved = inputManager_->WriteConfig(kConfigFile) && settingsSaved;
    if (graphicsManager_)
        settingsSaved = graphicsManager_->WriteConfig(kConfigFile) && settingsSaved;
    if (!settingsSaved)
        qw::DebugPrintf("Settings not saved to %s; the file there is unchanged\n", kConfigFile);
    std::string why;
    if (!controls_->SaveControls(kControlsFile, &why))
        qw::DebugPrintf("Controls not saved to %s (%s); the file there is unchanged\n", kControlsFile, why.c_str());
}

void Brickfall::LoadControls(const std::string& path)
{
    controls_->LoadControls(path);
}
bool Brickfall::SaveControls(const std::string& path)
{
    return controls_->SaveControls(path);
}
void Brickfall::AddDefaultControls()
{
    controls_->AddDefaultControls();
}

void Brickfall::AddDefaultControl(const std::string& vehicle, const std::string& name, const qw::Input& input)
{
    controls_->AddDefaultControl(vehicle, name, input);
}

void Brickfall::SetControl(const std::string& vehicle, const std::string& name, const qw::Input& input)
{
    controls_->SetControl(vehicle, name, input);
}

qw::Input Brickfall::GetControl(const std::string& vehicle, const std::string& name) const
{
    return controls_->GetControl(vehicle, name);
}

const qw::ControlBindings::List& Brickfall::GetControls() const
{
    return controls_->GetControls();
}

void Brickfall::MountArchives()
{
    for (FileIterator it("*.cfz"), end; it != end; ++it)
        fileManager_->MountArchive(*it);
}

void Brickfall::ListResolutions()
{
    resolutions_ = game::OfferedResolutions();
}

void Brickfall::CompileLevelScripts()
{
    CompileScripts("Levels", "Levels");
}
void Brickfall::CompileMissionScripts()
{
    CompileScripts("Missions", "Missions");
}

void Brickfall::CompileScripts(const char* folder, const char* package)
{
    qwScriptingEngine* scripts = qwScriptingEngine::GetInstance();
    if (!scripts)
        return;
    // Names beginning with "__" are the packages' own files, not scripts to compile.
    for (FileIterator it(std::string(folder) + "\\*.py"), end; it != end; ++it) {
        std::string name = *it;
        if (name.rfind("__", 0) != 0)
            scripts->CompileScript(std::string(folder) + "\\" + name, package);
    }
}

void Brickfall::PreloadWindows()
{
    // The screens registered by the game's parts; one not registered is left to its first use.
    game::RegisterMenuScreens();
    game::RegisterDisplayScreens();
    game::RegisterCareerScreens();
    game::RegisterFreePlayScreens();
    // A career job's start shows the in-game display through the career's hook; any other window
    // registered under its name is left as it is.
    game::SetShowGameDisplay([](guiWindow& window, bool show) {
        if (auto* display = dynamic_cast<game::GameWindow*>(&window))
            display->Show(show);
    });
    game::PreloadScreens();
}
