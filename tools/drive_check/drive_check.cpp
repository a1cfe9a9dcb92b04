// drive_check --kind NAME [--root DIR] [--ground flat|slope10|grade10 | --jobsite NAME] [--at X Z]
//             [--frame S] [--seconds S] SCRIPT...
// Spawns the named vehicle kind at the origin on generated ground, or with --jobsite at the start of
// a shipped jobsite on its own height map (TrainingYard, Quarry, OldTown, LumberYard), at X Z with
// --at; with the graphics manager on its null device and sound on OpenAL's null backend, in the data
// tree at DIR (the working folder by default); and drives it by the script's controls through the
// player's bindings in frames of S seconds (1/30 by default, as the game's longest), printing CSV
// every half second. Exit 0 when the run completes, 2 for an unknown kind or jobsite, a control the
// kind does not have, bad arguments or a run that cannot be set up, 1 when a value becomes NaN or
// the chassis falls below the ground, 3 when the game would refuse the machine (its model or
// parameter file) or the jobsite's height map, named on standard error with the file and cause.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "physics/Physics.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/mesh/MeshManager.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/control/ControlBindings.h"
#include "services/files/qwFileManager.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "tools/drive_check/DriveCheck.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

class NoWindow : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 800, 600}; }
};

class NoFonts : public qwFontHost
{
public:
    bool LoadFont(const std::string&, const std::string&, int) override { return true; }
    bool MakeFont(const std::string&, int, const std::string&) override { return true; }
};

void Usage()
{
    std::fprintf(stderr, "usage: drive_check --kind NAME [--root DIR] [--ground flat|slope10|grade10 | --jobsite NAME] "
                         "[--at X Z] [--frame S] [--seconds S] CONTROL@START-END...\n");
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    drive::DriveOptions options;
    std::string error;
    if (!drive::ParseDriveArguments(args, options, error)) {
        std::fprintf(stderr, "drive_check: %s\n", error.c_str());
        Usage();
        return drive::kExitUnknown;
    }
    if (!options.root.empty()) {
        std::error_code ec;
        std::filesystem::current_path(options.root, ec);
        if (ec) {
            std::fprintf(stderr, "drive_check: cannot enter %s\n", options.root.c_str());
            return drive::kExitUnknown;
        }
    }
    // Sound never reaches a device; the caller may still choose a backend.
    setenv("ALSOFT_DRIVERS", "null", 0);

    qwFileManager* files = qwFileManager::GetInstance();
    NoWindow window;
    NoFonts fonts;
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    auto graphics = std::make_unique<qwGraphicsManager>();
    graphics->SetFontHost(&fonts);
    qwGraphicsManager::Settings settings;
    if (!graphics->Initialize(&window, nullptr, &settings, false)) {
        std::fprintf(stderr, "drive_check: no graphics manager\n");
        return drive::kExitUnknown;
    }
    // As the game sets it at start-up: textures are found by the names the models give them.
    qwGraphicsManager::SetGraphicsFolder("");
    auto meshes = std::make_unique<MeshManager>();
    qwAudioDevice audio;
    SoundWizard sounds;
    const bool audioOk = audio.Initialize(nullptr);
    if (audioOk)
        sounds.Initialize(&audio, true);
    auto physics = std::make_unique<Physics>();

    qw::ControlBindings bindings;
    bindings.LoadControls("Data/controls.xml");
    bindings.AddDefaultControls();
    qwVehicle::SetControlBindings(&bindings);
    RegisterVehicleKinds();

    const int result = drive::Drive(options, bindings, stdout, stderr);

    qwVehicle::SetControlBindings(nullptr);
    if (audioOk) {
        sounds.Shutdown();
        audio.Shutdown();
    }
    meshes->Clear();
    meshes.reset();
    graphics.reset();
    physics.reset();
    delete files;
    return result;
}
