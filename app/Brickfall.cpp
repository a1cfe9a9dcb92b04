#include "app/Brickfall.h"

#include "app/AppEnvironments.h"
#include "app/Services.h"
#include "game/display/DisplayScreens.h"
#include "game/display/GameWindow.h"
#include "game/base/GameEnvironment.h"
#include "game/freeplay/FreePlayScreens.h"
#include "render/scene/qwCamera.h"
#include "services/base/FileIterator.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwFrameTime.h"
#include "services/base/qwTimer.h"
#include "services/input/VirtualKeys.h"
#include "vehicles/base/qwVehicle.h"

#include <filesystem>

using game::MissionManager;
using game::qwScriptingEngine;
using game::UserManager;

namespace {

// The simulation never advances by more than this in one frame, however long the frame took:
// a stall (loading, a dragged window) must not throw bodies through each other.
constexpr float kMaxSimulationStep = 1.0f / 30.0f;

// The console's key types a grave accent: it comes as that character.
constexpr int kConsoleKey = '`';

// Compiles every script of the folder into the package. Names beginning with "__" are the
// packages' own files, not scripts to compile.
void CompileScripts(const char* folder, const char* package)
{
    qwScriptingEngine* scripts = qwScriptingEngine::GetInstance();
    if (!scripts)
        return;
    for (FileIterator it(std::string(folder) + "\\*.py"), end; it != end; ++it) {
        std::string name = *it;
        if (name.rfind("__", 0) != 0)
            scripts->CompileScript(std::string(folder) + "\\" + name, package);
    }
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

bool Brickfall::Frame()
{
    float dt = qw::SafeFrameTime(static_cast<float>(Timer(6)));
    if (splash_.GetStage() != 3)
        splash_.Advance(dt);
    if (!singletons_.graphics)
        return true;
    // A lost device or an inactive window skips the frame; its time is not caught up later.
    const gfx::Result device = singletons_.graphics->CheckDevice();
    if (IsInactive() || gfx::Failed(device))
        return true;
    if (!singletons_.input || !singletons_.input->Update(dt) || quit_) {
        Shutdown();
        return true;
    }

    float clamped = dt > kMaxSimulationStep ? kMaxSimulationStep : dt;
    if (singletons_.physics)
        qwCamera::SetPhysicsStepped(singletons_.physics->Step(clamped));
    With<qwLevelMgr>([clamped](qwLevelMgr& levels) { levels.Update(clamped); });
    With<MissionManager>([clamped](MissionManager& missions) { missions.Update(clamped); });

    With<PottyManager>([dt](PottyManager& potty) { potty.Update(dt); });
    if (singletons_.audio)
        singletons_.audio->Update();
    With<SoundWizard>([dt](SoundWizard& sound) { sound.Update(dt); });
    float particleDt = dt;
    With<ParticleManager>([&](ParticleManager& particles) { particles.Update(particleDt); });
    With<guiManager>([dt](guiManager& gui) { gui.Update(dt); });
    singletons_.graphics->UpdateScene(dt);

    With<qwScriptingEngine>([](qwScriptingEngine& scripts) { scripts.EndOutputFrame(); });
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
    if (!singletons_.graphics)
        return true;
    const gfx::Result device = singletons_.graphics->CheckDevice();
    if (IsInactive() || gfx::Failed(device))
        return true;
    if (!singletons_.input || !singletons_.input->Update(dt))
        return false;

    float clamped = dt > kMaxSimulationStep ? kMaxSimulationStep : dt;
    if (singletons_.physics)
        qwCamera::SetPhysicsStepped(singletons_.physics->Step(clamped));

    if (singletons_.audio)
        singletons_.audio->Update();
    With<SoundWizard>([dt](SoundWizard& sound) { sound.Update(dt); });
    With<guiManager>([dt](guiManager& gui) { gui.Update(dt); });
    singletons_.graphics->UpdateScene(dt);

    console_.CountModalFrame(dt);
    Render();
    return true;
}

bool Brickfall::Render()
{
    if (drawGate_ && !drawGate_())
        return true;
    // An expose can arrive before Init has made the renderer, and after Shutdown deleted it.
    if (singletons_.graphics)
        singletons_.graphics->Render();
    return true;
}

bool Brickfall::RenderLoadingFrame()
{
    // Loading and the splash waits draw through here: the window answers its messages meanwhile,
    // and a script that shows the loading tire is making progress. A redraw the window asks for
    // meanwhile is the frame drawn below.
    PumpMessagesBeforeFrame();
    With<qwScriptingEngine>([](qwScriptingEngine& scripts) { scripts.NoteProgress(); });
    With<guiManager>([](guiManager& gui) { gui.Update(0.0f); });
    if (singletons_.graphics)
        singletons_.graphics->UpdateScene(0.0f);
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
    if (code == keys::kPause && special) {
        With<MissionManager>([this](MissionManager& missions) { SetMissionPaused(!missions.IsPaused()); });
    } else if (code == keys::kEsc && (splash_.GetStage() == 1 || splash_.GetStage() == 2)) {
        ShowIntro();
    } else if (code == kConsoleKey && GetConsole()) {
        console_.CycleSize();
        passOn = false;
    } else if (code == keys::kF11 && special) {
        std::error_code ignored;
        std::filesystem::create_directory("ScreenShots", ignored);
        const bool saved =
            singletons_.graphics && singletons_.graphics->SaveScreenshot(graphicsWindow_, kScreenshotBase);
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
    {
        std::lock_guard lock(saveLock_);
        filesSaved_ = true;
    }

    if (settings_.WereRead())
        SaveSettings();
    settings_.Controls().Clear();

    With<SoundWizard>([](SoundWizard& sound) { sound.Shutdown(); });
    if (singletons_.audio)
        singletons_.audio->Shutdown();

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

void Brickfall::OnShutdownRequested()
{
    With<qwScriptingEngine>([](qwScriptingEngine& scripts) { scripts.StopRunningCall(); });
}

void Brickfall::SaveBeforeForcedEnd()
{
    std::lock_guard lock(saveLock_);
    if (filesSaved_)
        return;
    filesSaved_ = true;
    qw::DebugOutput("Brickfall: the settings, controls and players are saved before the game ends\n");
    if (settings_.WereRead())
        SaveSettings();
    // Written as the shut-down writes them, and kept: the process ends next.
    With<UserManager>([](UserManager& users) {
        if (users.IsLoaded())
            users.WriteFile(UserManager::kUsersFile);
    });
}

void Brickfall::ReleaseSingletons()
{
    // The graphics manager's render list releases them.
    splash_.Forget();
    singletons_.Release();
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
        singletons_.files->MountArchive(*it);
}

void Brickfall::CompileLevelScripts()
{
    CompileScripts("Levels", "Levels");
}

void Brickfall::CompileMissionScripts()
{
    CompileScripts("Missions", "Missions");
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
