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
#include "services/base/FolderLock.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"

#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

// The exit code of a start that failed: the same as a failed Init's.
constexpr int kStartFailed = 1;

game::ScriptWatchdog::WindowState LookAtWindow()
{
    switch (window::LookForCloseRequest()) {
    case window::CloseRequest::Close:
        return game::ScriptWatchdog::WindowState::CloseAsked;
    case window::CloseRequest::Gone:
        return game::ScriptWatchdog::WindowState::Gone;
    case window::CloseRequest::Nothing:
        break;
    }
    return game::ScriptWatchdog::WindowState::Open;
}

void SaveBeforeForcedEnd()
{
    if (Brickfall* app = Brickfall::GetInstance())
        app->SaveBeforeForcedEnd();
}

// Takes the game folder for this process; false, having told the player, when another copy of the
// game runs there.
bool TakeGameFolder(qw::FolderLock& lock)
{
    std::string reason;
    switch (lock.Take(reason)) {
    case qw::FolderLock::Result::Taken:
        return true;
    case qw::FolderLock::Result::Unavailable:
        qw::DebugPrintf("The game folder could not be locked (%s); a second copy started here would not be "
                        "refused\n",
                        reason.c_str());
        return true;
    case qw::FolderLock::Result::HeldElsewhere:
        break;
    }
    const std::string folder = std::filesystem::current_path().string();
    const std::string text = "Brickfall is already running in the game folder \"" + folder +
                             "\". Only one copy of the game can run in a folder, so that neither writes over the "
                             "other's players. This copy ends.";
    qw::DebugOutput(text + "\n");
    qw::ShowMessageBox(text, "Brickfall", qw::BoxIcon::Warning);
    return false;
}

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
    // SIGTERM, SIGINT, SIGHUP and the window's close end the game in order wherever it is, and reach
    // a script that holds the game thread at once: the watchdog stops it, and the game thread then
    // ends the game. One stuck in C is left behind once the files are saved.
    window::WatchQuitSignals(&game::ScriptWatchdog::RequestClose);
    game::ScriptWatchdog::SetLastSave(&SaveBeforeForcedEnd);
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
    // Held until the process ends; a second copy on this folder ends here, before it opens its window
    // or touches the player's files.
    qw::FolderLock folderLock;
    if (!TakeGameFolder(folderLock))
        return kStartFailed;
    // Without a display there is no game: the window layer has said why, and the exit code says
    // the start failed.
    if (!window::StartVideo())
        return kStartFailed;
    game::ScriptWatchdog::SetClosePoll(&LookAtWindow);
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
