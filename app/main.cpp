// The entry point: starts SDL's video, opens the one window and runs the application object
// (built statically before this runs) until it quits. With BRICKFALL_AUTOPILOT set (tests only)
// the step file is read first, and its replay drives the input.

#include "app/autopilot/Autopilot.h"
#include "app/Brickfall.h"
#include "app/qwWindowPump.h"
#include "game/scripting/ScriptWatchdog.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/input/InputBackend.h"
#include "platform/window/MessageBox.h"
#include "platform/window/QuitRequests.h"
#include "platform/window/Window.h"
#include "platform/window/WindowPump.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"

#include <malloc.h>
#include <memory>
#include <string>

namespace {

// The exit code of a start that failed: the same as a failed Init's.
constexpr int kStartFailed = 1;

} // namespace

int main(int argc, char** argv)
{
    // Blocks below 4 MB come from the heap and go back to it when freed, instead of being mapped
    // and unmapped one by one: the start-up's passing buffers (an image file, its pixels, a mip
    // chain) are used again by the next ones without fresh pages to fault in, each of which costs
    // more than the copy into it.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    window::InstallMessageBoxPresenter();
    Brickfall* app = Brickfall::GetInstance();
    if (!app)
        return 0;
    // A step file that does not parse is refused before anything opens.
    std::string refused;
    std::unique_ptr<autopilot::Replay> replay = autopilot::Replay::FromEnvironment(*app, refused);
    if (!refused.empty()) {
        qw::DebugPrintf("Autopilot: %s\n", refused.c_str());
        return autopilot::FAILURE_EXIT_CODE;
    }
    // Without a display there is no game: the window layer has said why, and the exit code says
    // the start failed.
    if (!window::StartVideo())
        return kStartFailed;
    // SIGTERM and the window's close reach a script that holds the game thread at once: the
    // watchdog stops it, and the game thread then ends the game in order.
    window::WatchQuitSignals(&game::ScriptWatchdog::RequestClose);
    game::ScriptWatchdog::SetClosePoll(&window::CloseRequestWaiting);
    if (replay)
        replay->Install(*qwInputManager::GetInstance(), input::CreateSdlBackend());

    int exitCode = 0;
    {
        // The OpenGL device draws into this window: its context attributes go in before it exists.
        gfx::gl::SetWindowAttributes();
        window::Window mainWindow;
        window::WindowDesc desc;
        desc.title = app->GetTitle();
        desc.width = 800;
        desc.height = 600;
        desc.openGL = true;
        if (!mainWindow.Create(desc)) {
            window::ShutdownSdl();
            return kStartFailed;
        }
        // The renderer finds its device through the window; BRICKFALL_GFX=null still picks the
        // null device.
        gfx::gl::InstallWindow(mainWindow.GetSdlWindow());
        window::WatchCloseRequests(&mainWindow);
        auto graphicsWindow = gfx::gl::MakeWindowHost(mainWindow.GetSdlWindow());
        app->SetWindow(&mainWindow);
        app->SetGraphicsWindow(graphicsWindow.get());
        app->SetDeviceCallLog(false);
        app->SetCursorReader([&mainWindow](int& x, int& y) { return window::GetCursorPosition(mainWindow, x, y); });

        std::string commandLine;
        for (int i = 1; i < argc; ++i)
            commandLine += (i > 1 ? " " : "") + std::string(argv[i]);

        qwWindowPump pump(*app, mainWindow);
        exitCode = RunApplication(*app, pump, commandLine.c_str());
        app->ReleaseSingletons();
        app->SetCursorReader({});
        app->SetGraphicsWindow(nullptr);
        app->SetWindow(nullptr);
        window::WatchCloseRequests(nullptr);
    }
    window::ShutdownSdl();
    return exitCode;
}
