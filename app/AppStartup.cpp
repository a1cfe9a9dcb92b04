#include "app/AppStartup.h"

#include "app/AppEnvironments.h"
#include "app/Brickfall.h"
#include "app/Services.h"
#include "game/base/GameEnvironment.h"
#include "game/scripting/bindings/Bindings.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/fonts/qwFont.h"
#include "services/base/SafeFile.h"
#include "services/base/qwConfigFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwRandom.h"
#include "services/base/qwTimer.h"
#include "vehicles/base/qwVehicleFactory.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using game::qwScriptingEngine;
using game::UserManager;

namespace {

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

void AppSingletons::Release()
{
    delete files;
    files = nullptr;
    delete audio;
    audio = nullptr;
    delete input;
    input = nullptr;
    graphics.reset();
    physics.reset();
}

AppStartup::AppStartup(Brickfall& app, AppSingletons& singletons, AppSplash& splash, AppConsole& console)
    : app_(app), singletons_(singletons), splash_(splash), console_(console)
{
}

bool AppStartup::Run()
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

void AppStartup::EndPhase(const char* phase) const
{
    splash_.EndPhase(phase);
}

// Files, archives, the offered resolutions, and the renderer: without it there is no game.
bool AppStartup::InitRenderer()
{
    singletons_.files = qwFileManager::GetInstance();
    qwFileManager::Configure("SOFTWARE\\Quillon Works\\Brickfall", "INSTALLTYPE", "FULLINSTALLPATH",
                             "MINIMALINSTALLPATH", "", 0);
    app_.MountArchives();
    app_.ListResolutions();

    singletons_.graphics = std::make_unique<qwGraphicsManager>();
    qwGraphicsManager& graphics = *singletons_.graphics;
    // Its fonts wait for the first splash frame (InitSplashAndFonts): without a font host it reads none.
    graphics.SetFontHost(nullptr);
    // A first start on a desktop too small for the default window opens at an offered size that fits.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (const game::Resolution& r : app_.GetAllowedModes())
        sizes.emplace_back(static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height));
    graphics.SetStartSizes(std::move(sizes));
    if (!graphics.Initialize(app_.GetGraphicsWindow(), kConfigFile, nullptr, false)) {
        qw::ShowMessageBox("Unable to Initialize Graphics Engine", app_.GetTitle());
        return false;
    }
    if (gfx::Device* device = graphics.GetDevice(); device && device->GetTestControl())
        device->GetTestControl()->Log().SetEnabled(deviceCallLog_);
    EndPhase("files, archives and renderer");
    return true;
}

// Folders, camera range and clear colour, the publisher splash (its time counts from here), then
// the fonts.
void AppStartup::InitSplashAndFonts()
{
    qwGraphicsManager& graphics = *singletons_.graphics;
    qwGraphicsManager::SetGraphicsFolder("");
    graphics.SetNearFar(0.25f, 2000.0f);
    qwGraphicsManager::SetClearColor(0xFF000000u);

    splash_.Start();
    Timer(0);
    Timer(6);
    // The fonts: nothing on the splash uses them, so the player sees it before they are read. The
    // renderer gets its font host only now, so its own start-up fonts come here too.
    graphics.SetFontHost(GetFontRegistryHost());
    graphics.LoadStartupFonts();
    for (const char* font :
         {"fg_mcn12", "fg_mcn14", "fg_mcn16", "fg_dcn14", "fg_dcn16", "fg_d18", "fg_d20", "fg_d24", "fg_d26"})
        graphics.LoadFont(std::string(font) + ".qwff", font, 0);
    EndPhase("splash and fonts");
}

// Sound is optional.
void AppStartup::InitSoundDevice()
{
    // The device's end-of-track message goes through this window's handler list.
    app::FillServicesMessages(app_);
    singletons_.audio = qwAudioDevice::GetInstance();
    if (!singletons_.audio->Initialize(app_.GetWindow()))
        qw::ShowMessageBox("Unable to Initialize Sound Engine - Continuing Application", app_.GetTitle());
    splash_.Step();
    EndPhase("sound device");
}

// Input, the six mouse actions, the action map and the joysticks.
void AppStartup::InitInput()
{
    qwInputManager& input = *(singletons_.input = qwInputManager::GetInstance());
    input.Initialize(kConfigFile);
    Brickfall* app = &app_;
    input.SetActionCallback([app](int actionId, bool pressed, int value, int userIndex) {
        return app->OnMouse(actionId, pressed, value, userIndex);
    });
    input.SetKeyEventCallback([app](std::uint8_t code, bool special, bool shift, bool alt, bool ctrl) {
        app->OnKey(code, special, shift, alt, ctrl);
    });
    // The secondary action takes button 2 and the tertiary action button 1.
    input.AddCursorActions();
    input.CreateActionMap(app_.GetTitle(), app_.GetWindow(), 1, kActionMapGuid, kActionMapGenre);
    input.SetupJoysticks(app_.GetWindow());
    splash_.Step();
    input.SetMouseWindow(app_.GetWindow());
    EndPhase("input");
}

// The sound manager, players and radio stations.
void AppStartup::InitManagers()
{
    qwAudioDevice* audio = singletons_.audio;
    With<SoundWizard>([audio](SoundWizard& s) { s.Initialize(audio, true); });
    With<UserManager>([](UserManager& u) { u.Load(); });
    With<StationManager>([](StationManager& s) { s.Load("Data/Stations.xml"); });
    splash_.Step();
    EndPhase("sound manager, players and stations files");
}

// The player's settings and bindings (after the sound manager, so the mute flags reach it, and
// after the GUI's click-sound switch is in place, so "SoundMuted" reaches the GUI too).
void AppStartup::InitSettings()
{
    app::FillServicesGuiSound();
    app_.ReadConfig(kConfigFile);
    app_.Settings().MarkRead();
    app_.LoadControls(kControlsFile);
    app_.AddDefaultControls();
    app_.ApplyVolumes();
    EndPhase("settings and controls");
}

void AppStartup::InitGui()
{
    Brickfall* app = &app_;
    With<guiManager>([app](guiManager& gui) {
        gui.Initialize();
        gui.SetModalFrame([app] { return app->ModalFrame(); });
        gui.SetCursorVisible(false);
    });
    splash_.Step();
    EndPhase("GUI");
}

void AppStartup::InitInterpreter()
{
    Brickfall* app = &app_;
    With<qwScriptingEngine>([app](qwScriptingEngine& scripts) {
        scripts.RegisterModule("plus", &RegisterPlusModule);
        scripts.ImportMain();
        scripts.SetOutputCallback([app](const std::string& text) { return app->PrintScriptOutput(text); });
        scripts.SetErrorCallback([app](const std::string& text) { return app->PrintScriptError(text); });
    });
    With<guiManager>([](guiManager& gui) { gui.UpdateScreenBounds(); });
    splash_.Step();
    EndPhase("interpreter and Main");
}

// The shipped scripts, the cursor where the system cursor is, the layouts' search path.
void AppStartup::InitScripts()
{
    app_.CompileLevelScripts();
    app_.CompileMissionScripts();
    EndPhase("compiling the shipped scripts");
    int cursorX = 0;
    int cursorY = 0;
    if (app_.ReadCursorPosition(cursorX, cursorY))
        With<guiManager>([&](guiManager& gui) { gui.SetCursorPos(cursorX, cursorY); });
    singletons_.files->AddSearchPath("UI");
}

// The physics world; the particles need it. The vehicle kinds are known from here on.
void AppStartup::InitPhysics()
{
    singletons_.physics = std::make_unique<Physics>();
    RegisterVehicleKinds();
    // The world asks the application from here on.
    game::Environment::Get().World().SetApp(&app_);
    app::FillPhysicsDebugLines();
    With<ParticleManager>([](ParticleManager& p) { p.Initialize(); });
    EndPhase("physics and particles");
}

// Message box, main menu, debug console.
void AppStartup::InitWindows()
{
    AppConsole& console = console_;
    With<guiManager>([&console](guiManager& gui) {
        gui.CreateMessageBox("common\\messagebox.qwb");
        auto* main = new MainWindow();
        gui.AddWindow(main, true);
        gui.CloseWindow(main, 1);
        console.Create(gui);
    });
    splash_.Step();
    EndPhase("message box, Main Window and console");
}

void AppStartup::InitPreload()
{
    Brickfall* app = &app_;
    // From now on leaving the window pauses the mission.
    app_.SetActivationCallback([app](bool inactive) { return app->SetMissionPaused(inactive); });
    With<guiManager>([](guiManager& gui) { gui.SetCursorVisible(true); });

    // The generator is seeded twice from the tick count.
    Timer(0);
    SeedRandom(TickCount());
    SeedRandom(TickCount());
    splash_.Step();
    app_.PreloadWindows();
    EndPhase("the six preloaded screens");
}

// A close during the wait ends it: the main loop then shuts down in order.
void AppStartup::WaitForSplash()
{
    while (splash_.GetStage() < 1 && !app_.IsShutdownRequested())
        splash_.Step();
}

void AppStartup::RemoveSaveTemporaries()
{
    // Every file the game saves through a safe replacement: a kill during one of those saves left
    // its temporary beside it. A screenshot's temporary sits beside the name the next one takes.
    const std::string saved[] = {kConfigFile, kControlsFile, UserManager::kUsersFile,
                                 qwGraphicsManager::NextScreenshotName(Brickfall::kScreenshotBase)};
    for (const std::string& file : saved)
        qw::RemoveStaleTemporaries(file);
}
