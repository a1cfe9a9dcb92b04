// input-probe [seconds]: opens a window and prints every raw key change, key event, mouse action
// and joystick object change the input manager reports, until the window is closed or the time
// is up. For checking real keyboards, mice and sticks by hand.

#include "platform/window/AppEvents.h"
#include "platform/window/Window.h"
#include "services/base/qwDiagnostics.h"
#include "services/control/InputNames.h"
#include "services/input/qwInputManager.h"

#include <chrono>
#include <cstdlib>
#include <thread>

// Exits with 1 before any input is set up when video or the window fails to start; otherwise
// `exitCode` is never changed from 0, so every run that gets past setup exits with 0.
int main(int argc, char** argv)
{
    // `atof` gives 0.0 for a missing or non-numeric argument, and because the time limit below is
    // checked only when `seconds > 0`, zero or a negative value means the probe runs until the
    // window closes.
    double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
    if (!window::StartVideo())
        return 1;
    int exitCode = 0;
    {
        // The window lives in this block, so it is destroyed before `ShutdownSdl` runs at the end
        // of `main`.
        window::Window win;
        window::WindowDesc desc;
        desc.title = "Brickfall input probe";
        desc.openGL = false;
        // Video was started above, so it is shut down on this failure path too before returning.
        if (!win.Create(desc)) {
            window::ShutdownSdl();
            return 1;
        }
        qwInputManager* input = qwInputManager::GetInstance();
        input->Initialize("Brickfall.cfg");
        // The key, action and device callbacks only print and return true; the key event callback
        // returns nothing.
        input->SetKeyCallback([](int code, bool down) {
            qw::DebugPrintf("raw key %3d %-16s %s\n", code, GetKeyName(code).c_str(), down ? "down" : "up");
            return true;
        });
        input->SetKeyEventCallback([](std::uint8_t code, bool special, bool shift, bool alt, bool ctrl) {
            qw::DebugPrintf("key event %3d%s%s%s%s\n", code, special ? " special" : "", shift ? " shift" : "",
                            alt ? " alt" : "", ctrl ? " ctrl" : "");
        });
        input->SetActionCallback([](int action, bool pressed, int value, int user) {
            qw::DebugPrintf("action %d %s %d user %d\n", action, pressed ? "on" : "off", value, user);
            return true;
        });
        input->SetDeviceCallback([](int device, int object, int value, bool analog) {
            qw::DebugPrintf("joystick %d object %2d %-10s %3d%s\n", device, object,
                            GetJoystickObjectName(object).c_str(), value, analog ? " analog" : "");
            return true;
        });
        // Cursor actions are added before the action map is created, and joysticks are set up on
        // the window before their devices are listed below.
        input->AddCursorActions();
        const unsigned char guid[16] = {};
        input->CreateActionMap("input-probe", &win, 1, guid, 0x03000000);
        input->SetupJoysticks(&win);
        input->SetMouseWindow(&win);
        // Each joystick's dead zone is printed once, before the first event is polled.
        for (const auto& [handle, device] : input->GetJoystickDevices())
            qw::DebugPrintf("joystick %d: dead zone %d\n", device.deviceNumber, device.deadZone);

        // `last` holds the previous pass's time, so the first `dt` is measured from `start`.
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        bool running = true;
        while (running) {
            window::Event e;
            // All pending events are drained on every pass; a Close or Quit still lets this pass's
            // input update run before the loop ends.
            while (window::PollEvent(e))
                if (e.kind == window::EventKind::Close || e.kind == window::EventKind::Quit)
                    running = false;
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (!input->Update(dt))
                running = false;
            // The limit is measured from `start`, not by summing `dt`, so sleep and rounding
            // cannot drift it.
            if (seconds > 0 && std::chrono::duration<double>(now - start).count() > seconds)
                running = false;
            // The 15 ms sleep stops the loop from spinning, so each `dt` is about 15 ms plus the
            // pass's own work.
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        // The input manager from `GetInstance` is deleted here, while the window it was attached
        // to still exists.
        delete input;
    }
    window::ShutdownSdl();
    return exitCode;
}
