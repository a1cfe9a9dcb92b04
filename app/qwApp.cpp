#include "app/qwApp.h"

#include "services/base/qwDiagnostics.h"

qwApp::qwApp(std::string title, std::string className) : title_(std::move(title)), className_(std::move(className)) {}

qwApp::~qwApp() = default;

bool qwApp::Init(const char* commandLine)
{
    return true;
}
bool qwApp::Frame()
{
    return true;
}
bool qwApp::Render()
{
    return true;
}
bool qwApp::OnKey(int code, bool special, bool shift, bool alt, bool ctrl)
{
    return true;
}
bool qwApp::OnMouse(int actionId, bool pressed, int value, int userIndex)
{
    return true;
}

bool qwApp::Shutdown()
{
    shutDown_ = true;
    PostQuit(0);
    return true;
}

void qwApp::PrintLine(const std::string& text) {}

void qwApp::AddMessageHandler(std::uint32_t messageId, MessageHandler handler)
{
    handlers_.push_back({std::move(handler), messageId});
}

long qwApp::HandleMessage(std::uint32_t messageId, std::uint32_t wParam, std::int32_t lParam)
{
    bool handled = false;
    // By index: a handler may add another handler while it runs.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].messageId != messageId)
            continue;
        // A copy: the handler may replace the list's entries while it runs. An empty entry calls
        // nothing, so it does not count as handling the message.
        MessageHandler handler = handlers_[i].handler;
        if (!handler)
            continue;
        handler(wParam, lParam);
        handled = true;
    }
    if (handled)
        return 0;
    return defaultHandler_ ? defaultHandler_(messageId, wParam, lParam) : 0;
}

long qwApp::WindowProc(const qwAppMessage& message)
{
    switch (message.kind) {
    case qwAppMessage::Kind::Destroy:
        // A nested loop sits on the stack of whatever opened it: the shut-down waits until the
        // main loop is back in charge, so everything it tears down has returned first.
        if (nestedPumps_ > 0) {
            if (!shutdownRequested_) {
                shutdownRequested_ = true;
                OnShutdownRequested();
            }
        } else {
            Shutdown();
        }
        return 0;
    case qwAppMessage::Kind::Activate:
        // A minimised window counts as inactive even while it keeps the focus.
        inactive_ = !message.active || message.minimised;
        if (activation_)
            activation_(inactive_);
        return 0;
    case qwAppMessage::Kind::Paint:
        if (framePump_ == 0 || framePump_ != nestedPumps_)
            Render();
        return 0;
    case qwAppMessage::Kind::User:
        return HandleMessage(message.id, message.wParam, message.lParam);
    case qwAppMessage::Kind::Input:
        return 0;
    }
    return 0;
}

bool qwApp::PumpMessages()
{
    if (pump_ && !shutdownRequested_) {
        ++nestedPumps_;
        qwAppMessage message;
        while (!shutdownRequested_ && pump_->Peek(message))
            WindowProc(message);
        --nestedPumps_;
    }
    return !shutdownRequested_;
}

bool qwApp::PumpMessagesBeforeFrame()
{
    // Only this loop's own paints wait for the frame: a loop nested in one of its messages paints
    // as ever.
    const int outer = framePump_;
    framePump_ = nestedPumps_ + 1;
    const bool running = PumpMessages();
    framePump_ = outer;
    return running;
}

void qwApp::PostQuit(int exitCode)
{
    if (quitPosted_)
        return;
    quitPosted_ = true;
    exitCode_ = exitCode;
}

int RunApplication(qwApp& app, qwMessagePump& pump, const char* commandLine)
{
    app.SetMessagePump(&pump);
    struct PumpScope
    {
        qwApp& app;
        ~PumpScope() { app.SetMessagePump(nullptr); }
    } scope{app};
    const bool started = app.Init(commandLine);
    if (!started) {
        qw::ShowMessageBox("[qwStartup::WinMain] : Initialization Failure.\n\nPress OK to terminate application.",
                           "Application Error");
        app.PostQuit(1);
    }
    pump.ShowCursor(false);
    bool waited = false;
    for (;;) {
        // A close noted inside a nested loop is carried out here, where nothing is left on the
        // stack above the loop.
        if (app.IsShutdownRequested() && !app.IsQuitPosted())
            app.Shutdown();
        qwAppMessage message;
        if (pump.Peek(message)) {
            app.WindowProc(message);
            continue;
        }
        // The quit message comes out of the queue only once nothing else waits, and no frame
        // runs after it.
        if (app.IsQuitPosted()) {
            // Whoever posted the quit, and from whatever loop, the shut-down runs in order here,
            // while the window and the graphics still exist.
            if (started && !app.HasShutDown())
                app.Shutdown();
            pump.ShowCursor(true);
            return app.GetExitCode();
        }
        // An inactive window still runs frames (they return early), but not back to back.
        if (app.IsInactive() && !waited) {
            pump.Wait(10);
            waited = true;
            continue;
        }
        waited = false;
        app.Frame();
    }
}
