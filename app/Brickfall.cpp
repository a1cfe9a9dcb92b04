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

#include <filesystem>

using game::MissionManager;
using game::qwScriptingEngine;
using game::UserManager;

namespace {

// The simulation never advances by more than this in one frame, however long the frame took:
// a stall (loading, a dragged window) must not throw bodies through each other.
constexpr float kMaxSimulationStep = 1.0f / 30.0f;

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

} // namespace

Brickfall::Brickfall() : qwApp("Brickfall", "Brickfall")
{
    // Every vehicle wires its commands from the player's bindings.
    qwVehicle::SetControlBindings(&settings_.Controls());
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
    if (qwVehicle::GetControlBindings() == &settings_.Controls())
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
    splash_.SetStartupSeconds(waitStart - initStart);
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

    splash_.Start();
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
    splash_.Step();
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
    splash_.Step();
    inputManager_->SetMouseWindow(GetWindow());
    EndPhase("input");
}

// The sound manager, players and radio stations.
void Brickfall::InitManagers()
{
    With<SoundWizard>([&](SoundWizard& s) { s.Initialize(audioDevice_, true); });
    With<UserManager>([](UserManager& u) { u.Load(); });
    With<StationManager>([](StationManager& s) { s.Load("Data/Stations.xml"); });
    splash_.Step();
    EndPhase("sound manager, players and stations files");
}

// The player's settings and bindings (after the sound manager, so the mute flags reach it, and
// after the GUI's click-sound switch is in place, so "SoundMuted" reaches the GUI too).
void Brickfall::InitSettings()
{
    app::FillServicesGuiSound();
    ReadConfig(kConfigFile);
    settings_.MarkRead();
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
    splash_.Step();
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
    splash_.Step();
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
        console_.Create(gui);
    });
    splash_.Step();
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
    splash_.Step();
    PreloadWindows();
    EndPhase("the six preloaded screens");
}

// A close during the wait ends it: the main loop then shuts down in order.
void Brickfall::WaitForSplash()
{
    while (splash_.GetStage() < 1 && !IsShutdownRequested())
        splash_.Step();
}

bool Brickfall::Frame()
{
    float dt = qw::SafeFrameTime(static_cast<float>(Timer(6)));
    if (splash_.GetStage() != 3)
        splash_.Advance(dt);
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

    console_.CountMainFrame(dt);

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

    console_.CountModalFrame(dt);
    Render();
    return true;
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

WorldPoint Brickfall::MousePosition()
{
    const guiManager* gui = qwSingleton<guiManager>::GetInstance();
    const gui::Point cursor = gui ? gui->GetCursorPos() : gui::Point{};
    return WorldPoint{cursor.x, cursor.y};
}

bool Brickfall::OnKey(int code, bool special, bool shift, bool alt, bool ctrl)
{
    guiMsgKey message(code, special, shift, alt, ctrl);
    bool passOn = true;
    if (code == 19 && special) {
        With<MissionManager>([this](MissionManager& missions) { SetMissionPaused(!missions.IsPaused()); });
    } else if (code == 27 && (splash_.GetStage() == 1 || splash_.GetStage() == 2)) {
        ShowIntro();
    } else if (code == 96 && GetConsole()) {
        console_.CycleSize();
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

    if (settings_.WereRead())
        SaveSettings();
    settings_.Controls().Clear();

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
    splash_.Forget();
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
    console_.PrintLine(text);
}

bool Brickfall::SetMissionPaused(bool paused)
{
    With<MissionManager>([paused](MissionManager& missions) { missions.SetPaused(paused); });
    return true;
}

void Brickfall::MountArchives()
{
    for (FileIterator it("*.cfz"), end; it != end; ++it)
        fileManager_->MountArchive(*it);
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
