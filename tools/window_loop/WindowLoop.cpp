/*
 * Opens a GL window around a caller's body and drives the frame loop for the interactive tools.
 * RunInGlWindow owns the window and the video layer's shutdown. RunFrames, called from inside
 * body, polls window events, updates the input manager and calls frame with the elapsed seconds
 * until something asks to stop.
 */
#include "tools/window_loop/WindowLoop.h"

#include "platform/gfx/gl/GlBackend.h"
#include "platform/window/AppEvents.h"
#include "platform/window/Window.h"
#include "services/input/qwInputManager.h"

#include <chrono>
#include <memory>

namespace tools {

int RunInGlWindow(const char* title, int width, int height,
                  const std::function<int(window::Window& window, gfx::WindowHost& host)>& body)
{
    if (!window::StartVideo())
        return 1;
    int status = 1;
    {
        gfx::gl::SetWindowAttributes();
        window::Window win;
        window::WindowDesc desc;
        desc.title = title;
        desc.width = width;
        desc.height = height;
        desc.openGL = true;
        if (win.Create(desc)) {
            gfx::gl::InstallWindow(win.GetSdlWindow());
            std::unique_ptr<gfx::WindowHost> host = gfx::gl::MakeWindowHost(win.GetSdlWindow());
            status = body(win, *host);
        }
    }
    window::ShutdownSdl();
    return status;
}

void RunFrames(qwInputManager& input, const std::function<void(int index)>& beforeEvents,
               const std::function<bool(int index, float dt)>& frame)
{
    auto last = std::chrono::steady_clock::now();
    for (int index = 0;; ++index) {
        if (beforeEvents)
            beforeEvents(index);
        // running gathers every stop reason, so the frame still runs once after a close or quit is
        // seen.
        bool running = true;
        window::Event e;
        while (window::PollEvent(e))
            if (e.kind == window::EventKind::Close || e.kind == window::EventKind::Quit)
                running = false;
        const auto now = std::chrono::steady_clock::now();
        // The first frame's dt is measured from just before the loop began.
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (!input.Update(dt))
            running = false;
        if (!frame(index, dt))
            running = false;
        if (!running)
            return;
    }
}

} // namespace tools
