#pragma once
// The game's world for the shipped jobsites, without the application: the null graphics device (or
// the headless OpenGL one, for pictures), the world's managers on it (WorldManagers: the mesh cache, sound on
// OpenAL's null backend, the physics world, particles, trees and potties, the default control bindings and the
// machines' kinds, a level manager), and the scripting engine with "plus" as the game defines it, started in the
// generated game folder with the jobsite scripts compiled as the game compiles them. The jobsite tests and the jobsite
// benchmark build the jobsites through it, one standing at a time (a test program shares one: SharedStage.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/qwScriptingEngine.h"
#include "physics/Physics.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/MeshManager.h"
#include "render/scene/qwCamera.h"
#include "services/base/qwDiagnostics.h"
#include "services/control/ControlBindings.h"
#include "services/control/qwWiring.h"
#include "services/control/qwOutput.h"
#include "services/files/qwFileManager.h"
#include "services/input/qwInputManager.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "tests/support/TempDir.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/WorldManagers.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"

using game::qwScriptingEngine;

namespace bfjobsite {

inline constexpr float kFrame = 1.0f / 30.0f;
inline const char* const kScripts[] = {"TrainingYard.py", "Quarry.py", "OldTown.py", "LumberYard.py"};

// The camera standing at the point and looking along yaw (0 is +z, turning towards +x) and pitch
// (positive looks down), held there as a level script places its static views.
inline void PlaceCamera(qwGraphicsManager& g, const qwVector3& eye, float pitch, float yaw)
{
    g.HoldCamera(0.0f);
    g.SetCameraMode(qwCamera::Placed);
    g.SetCameraMoveSpeed(0.0f, 0.0f, 0.0f);
    g.SetCameraTurnSpeed(0.0f, 0.0f, 0.0f);
    g.SetCameraTargetSmoothing(false);
    g.SetCameraPositionSmoothing(false);
    g.SetCameraPosition(eye.x, eye.y, eye.z);
    g.SetCameraRotation(pitch, yaw, 0.0f);
    g.SnapCamera();
}

// Presses or releases the key the vehicle's control of that name is wired to, as the keyboard
// would through the level; false when the vehicle has no such control on the keyboard.
inline bool HoldControl(qwLevel& level, qwVehicle& vehicle, const std::string& control, bool down)
{
    for (const auto& wiring : vehicle.GetWirings())
        if (wiring->GetOutput().GetName() == control) {
            const qw::Input input = wiring->GetInput();
            if (input.control_type != 0)
                return false;
            level.OnKey(input.code, down);
            return true;
        }
    return false;
}

// The game's orbit camera on the target as the in-game display sets it up for a machine, without
// its delays: distance behind it and height above, turned about it by the yaw the player gives it
// with the mouse; snapped into place.
inline void OrbitCamera(qwGraphicsManager& g, qw3DObject* target, float distance, float height, float turn = 0.0f)
{
    g.HoldCamera(0.0f);
    g.SetCameraTarget(target, -1);
    if (qwCamera* camera = g.GetCamera()) {
        camera->SetMaxOffset(0.0f, 0.0f, 30.0f);
        camera->SetTargetForward(-1.0f, 0.0f, 0.0f);
    }
    g.SetCameraMode(qwCamera::Orbit);
    g.SetCameraTargetSmoothing(false);
    g.SetCameraPositionSmoothing(false);
    g.SetCameraOffset(0.0f, height, distance);
    g.SetCameraRotation(-0.2f, -1.55f + turn, 0.0f);
    g.SetCameraMoveSpeed(0.0f, 0.0f, 0.01f);
    g.SetCameraTurnSpeed(1.0f, -1.0f, 1.0f);
    g.SnapCamera();
}

// Where the stage draws: nowhere (the null device), or a headless OpenGL frame of that size in
// eight bits a channel, so pictures read back as the player would see them.
struct StageScreen
{
    bool gl = false;
    int width = 800, height = 600;
};

class JobsiteStage
{
public:
    explicit JobsiteStage(const std::string& gameFolder, StageScreen screen = {}) : window_(screen.width, screen.height)
    {
        cwd_ = std::make_unique<bftest::ScopedCurrentDir>(gameFolder);
        qwGraphicsManager::Settings settings;
        if (screen.gl) {
            gfx::gl::InstallHeadless();
            settings.BitsPerPixel = 32;
        } else {
            gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
        }
        graphics = std::make_unique<qwGraphicsManager>();
        graphics->SetFontHost(&fonts_);
        graphicsOk = graphics->Initialize(&window_, nullptr, &settings, false);
        qwGraphicsManager::SetGraphicsFolder("");
        world_ = std::make_unique<WorldManagers>();
        physics = &world_->GetPhysics();
        levels = &world_->GetLevels();
        WorldEnvironment::Get().SetApp(&app_);
        scripts = std::make_unique<qwScriptingEngine>("Scripts");
        scripts->RegisterModule("plus", &RegisterPlusModule);
        scriptsOk = scripts->ImportMain();
        scripts->SetOutputHandler([](const std::string&) { return true; });
        scripts->SetErrorHandler([this](const std::string& text) {
            errors += text;
            return true;
        });
        for (const char* file : kScripts)
            scriptsOk = scripts->CompileScript(std::string("Levels\\") + file, "Levels") && scriptsOk;
    }
    ~JobsiteStage()
    {
        levels->DeleteLevel();
        scripts->RunString("import Levels\nLevels.clearLevels()\n");
        scripts.reset();
        world_.reset();
        delete qwSingleton<qwInputManager>::GetInstance();
        graphics.reset();
        gfx::InstallBackend({});
        delete qwSingleton<qwFileManager>::GetInstance();
        cwd_.reset();
    }
    JobsiteStage(const JobsiteStage&) = delete;
    JobsiteStage& operator=(const JobsiteStage&) = delete;

    // Builds the jobsite of that name through the level manager, as free play does, unless it is
    // the one standing and again is false; false with the reason when it cannot.
    bool Build(const std::string& name, std::string& problem, bool again = false)
    {
        if (name == built && !again)
            return true;
        built.clear();
        problem.clear();
        const std::vector<qwLevelMgr::LevelDetail> offered = levels->EnumAvailable();
        const qwLevelMgr::LevelDetail* detail = nullptr;
        for (const qwLevelMgr::LevelDetail& d : offered)
            if (d.name == name)
                detail = &d;
        if (!detail) {
            problem = "no jobsite " + name + " is offered";
            return false;
        }
        errors.clear();
        {
            qw::DiagnosticsCapture capture;
            if (!levels->CreateLevel(*detail) || !levels->GetCurrentLevel())
                problem = "the script did not build it";
            buildLog = capture.output;
        }
        problem += errors;
        if (!problem.empty())
            return false;
        built = name;
        return true;
    }

    qwLevel& Level() const { return *levels->GetCurrentLevel(); }

    // The game's frames: the world steps, then the level and its vehicles update.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            physics->Step(kFrame);
            levels->Update(kFrame);
        }
    }

    std::unique_ptr<qwGraphicsManager> graphics;
    Physics* physics = nullptr;   // the world's
    qwLevelMgr* levels = nullptr; // the world's
    std::unique_ptr<qwScriptingEngine> scripts;
    bool graphicsOk = false, scriptsOk = false;
    // The most the options offer by default: clouds, flares and octagons are built too.
    int graphicDetail = 2;
    std::string errors;   // what the scripts reported since the last build began
    std::string built;    // the jobsite standing
    std::string buildLog; // what its build wrote to the debugger

private:
    class Window final : public gfx::WindowHost
    {
    public:
        Window(int width, int height) : width_(width), height_(height) {}
        void SetStyle(std::uint32_t) override {}
        void SetPos(int, int, int, int) override {}
        gfx::Rect GetClientRect() override { return {0, 0, width_, height_}; }
        gfx::Rect GetDesktopRect() override { return {0, 0, width_, height_}; }

    private:
        int width_, height_;
    };
    // The application as the jobsite asks it: the stage's detail setting.
    class StageApp final : public IWorldApp
    {
    public:
        explicit StageApp(const int& detail) : detail_(detail) {}
        int GetGraphicDetail() const override { return detail_; }

    private:
        const int& detail_;
    };
    class NoFonts final : public qwFontHost
    {
    public:
        bool LoadFont(const std::string&, const std::string&, int) override { return true; }
        bool MakeFont(const std::string&, int, const std::string&) override { return true; }
    };

    std::unique_ptr<bftest::ScopedCurrentDir> cwd_;
    Window window_;
    NoFonts fonts_;
    std::unique_ptr<WorldManagers> world_;
    StageApp app_{graphicDetail};
};

// One frame of the game's work on the stage: the world's step, the level's update, the particle
// effects' (the short ones end and go back to their pool), the scene's update and, when drawn, the
// draw and a read-back of the middle pixel of a width x height frame that waits for the GL.
inline void GameFrame(JobsiteStage& stage, bool drawn, int width, int height)
{
    qwCamera::SetPhysicsStepped(true);
    stage.Frames(1);
    if (ParticleManager* particles = ParticleManager::GetInstance()) {
        float dt = kFrame;
        particles->Update(dt);
    }
    stage.graphics->UpdateScene(kFrame);
    if (!drawn)
        return;
    stage.graphics->Render();
    std::vector<std::uint8_t> pixel;
    stage.graphics->GetDevice()->ReadBackBuffer({width / 2, height / 2, 1, 1}, pixel);
}

// Frames of the game's work, each drawn or every nth (none for 0).
inline void GameFrames(JobsiteStage& stage, int frames, int drawEvery, int width, int height)
{
    for (int i = 0; i < frames; ++i)
        GameFrame(stage, drawEvery > 0 && (i + 1) % drawEvery == 0, width, height);
}

// Bytes of vertex and index data sent to the GL over one drawn frame, the mean of n frames made
// by frames.
template <class Frames> double UploadedBytesPerFrame(int n, Frames&& frames)
{
    const std::uint64_t before = gfx::gl::UploadedBufferBytes();
    frames(n);
    return double(gfx::gl::UploadedBufferBytes() - before) / double(n);
}

} // namespace bfjobsite
