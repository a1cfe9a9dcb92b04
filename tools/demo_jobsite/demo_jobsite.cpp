// demo_jobsite --content DIR [--frames N] [--gl] [--screenshot BASE]
// demo_jobsite --play --content DIR [--frames N] [--keys SCRIPT]
// Builds the demo jobsite from the generated data tree at DIR and runs its fixed timeline headless
// (on the null device, or with --gl on a headless OpenGL context), printing the level's measures
// and the run's counters, one "name value" line each; --frames stops after that many frames and
// --screenshot writes one picture of the last frame. With --play the site opens in a window and
// the player drives the machines with the game's own controls. Exit 0 when the run completes, 1
// when the site could not be built or run, 2 for arguments that do not parse.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/files/qwFileManager.h"
#include "tools/demo_jobsite/DemoJobsite.h"
#include "tools/demo_jobsite/DemoPlay.h"

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: demo_jobsite --content DIR [--frames N] [--gl] [--screenshot BASE]\n"
                         "       demo_jobsite --play --content DIR [--frames N] [--keys KEY@FIRST[-LAST],...]\n");
}

int RunHeadless(const demo::DemoOptions& options)
{
    std::unique_ptr<gfx::gl::HeadlessWindowHost> glWindow;
    if (options.gl) {
        gfx::gl::InstallHeadless();
        glWindow = std::make_unique<gfx::gl::HeadlessWindowHost>(800, 600);
    } else {
        gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    }
    int result = 0;
    {
        demo::DemoSite site(glWindow.get());
        if (!site.IsReady() || !site.Build()) {
            std::fprintf(stderr, "demo_jobsite: the site could not be built\n");
            return 1;
        }
        const bool whole = site.RunTimeline(options.frames);
        if (!options.screenshot.empty() && !site.GetGraphics()->SaveScreenshot(glWindow.get(), options.screenshot)) {
            std::fprintf(stderr, "demo_jobsite: no screenshot written to %s\n", options.screenshot.c_str());
            result = 1;
        }
        if (whole || options.frames >= 0)
            site.PrintMeasures(stdout);
        else
            result = 1;
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    demo::DemoOptions options;
    std::string error;
    if (!demo::ParseDemoArguments(args, options, error)) {
        std::fprintf(stderr, "demo_jobsite: %s\n", error.c_str());
        Usage();
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(options.content, ec);
    if (ec) {
        std::fprintf(stderr, "demo_jobsite: cannot enter %s\n", options.content.c_str());
        return 2;
    }
    // Sound never reaches a device in a headless run; the caller may still choose a backend.
    if (!options.play)
        setenv("ALSOFT_DRIVERS", "null", 0);

    qwFileManager* files = qwFileManager::GetInstance();
    const int result = options.play ? demo::RunPlay(options) : RunHeadless(options);
    std::fflush(stdout);
    delete files;
    return result;
}
