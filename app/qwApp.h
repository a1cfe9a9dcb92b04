#pragma once
// The base of the application object: the one window, whether it is active, the activation
// callback and the per-message handlers that lower layers add (the audio device's end-of-track
// message). The entry point drives it through RunApplication: Init once, then Frame whenever no
// window message waits, and the window's messages through WindowProc.

#include "app/ServicesFwd.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace window {
class Window;
}

struct qwRect
{
    qwRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : left(l), top(t), right(r), bottom(b) {}
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// One window message as the window layer hands it to the application.
struct qwAppMessage
{
    enum class Kind
    {
        Destroy,  // the window was closed, or the process was asked to end
        Activate, // active/minimised say the new state
        Paint,    // the window must be redrawn
        User,     // one of the program's own messages: id, wParam, lParam
        Input,    // keyboard, mouse, joystick: read by the input manager, not here
    };
    Kind kind = Kind::Input;
    bool active = true;
    bool minimised = false;
    std::uint32_t id = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
};

class qwMessagePump;

class qwApp : public qwSingleton<qwApp>
{
public:
    using ActivationCallback = std::function<bool(bool inactive)>;
    using MessageHandler = std::function<void(std::uint32_t wParam, std::int32_t lParam)>;
    // Where messages go that no handler takes.
    using DefaultHandler = std::function<long(std::uint32_t id, std::uint32_t wParam, std::int32_t lParam)>;

    qwApp(std::string title, std::string className);
    virtual ~qwApp();

    virtual bool Init(const char* commandLine);
    virtual bool Frame();
    virtual bool Render();
    virtual bool OnKey(int code, bool special, bool shift, bool alt, bool ctrl);
    virtual bool OnMouse(int actionId, bool pressed, int value, int userIndex);
    // Posts the quit message with code 0. An override ends by calling it.
    virtual bool Shutdown();
    // Whether the shut-down has run (the base's Shutdown was reached).
    bool HasShutDown() const { return shutDown_; }
    virtual void PrintLine(const std::string& text);

    static qwApp* GetInstance() { return qwSingleton<qwApp>::GetInstance(); }

    const std::string& GetTitle() const { return title_; }
    const std::string& GetClassName() const { return className_; }
    window::Window* GetWindow() const { return window_; }
    void SetWindow(window::Window* window) { window_ = window; }

    bool IsInactive() const { return inactive_; }
    void SetActivationCallback(ActivationCallback callback) { activation_ = std::move(callback); }
    void AddMessageHandler(std::uint32_t messageId, MessageHandler handler);
    // Every handler of the message, in the order they were added; 0 when one ran, otherwise (also
    // when the message's only entries are empty) the default road's result.
    long HandleMessage(std::uint32_t messageId, std::uint32_t wParam, std::int32_t lParam);
    void SetDefaultHandler(DefaultHandler handler) { defaultHandler_ = std::move(handler); }

    // Where the system cursor is, in client coordinates of the window (the window layer installs
    // the reader); false when unknown.
    using CursorReader = std::function<bool(int& x, int& y)>;
    void SetCursorReader(CursorReader reader) { cursorReader_ = std::move(reader); }
    bool ReadCursorPosition(int& x, int& y) const { return cursorReader_ && cursorReader_(x, y); }

    // The window procedure: turns one window message into calls on the application. Inside a
    // nested loop (PumpMessages) a closed window only asks for the shut-down.
    long WindowProc(const qwAppMessage& message);

    // The road out of a nested loop (a modal window, the loading frame, the splash wait): handles
    // every waiting window message as the main loop would, except that a closed window or a request
    // to end the process only asks for the shut-down, which the main loop then runs in order once
    // the nested loops have returned. False once a shut-down has been asked for: the caller leaves.
    bool PumpMessages();
    // The same for a caller that draws a whole frame right after (the loading frame): a request to
    // redraw the window is met by that frame, not by one more of its own before it. A frame drawn
    // twice costs the start-up its second frame's driver work before the splash is up.
    bool PumpMessagesBeforeFrame();
    // Whether the window was closed, or the process asked to end, while a nested loop ran.
    bool IsShutdownRequested() const { return shutdownRequested_; }
    // Told once when a nested loop notes the request (the application stops a running script).
    virtual void OnShutdownRequested() {}
    // The main loop's message source, while RunApplication runs (not owned).
    void SetMessagePump(qwMessagePump* pump) { pump_ = pump; }

    // The quit message: the loop ends once no other message waits. The first code posted stands.
    void PostQuit(int exitCode);
    bool IsQuitPosted() const { return quitPosted_; }
    int GetExitCode() const { return exitCode_; }

private:
    struct HandlerEntry
    {
        MessageHandler handler;
        std::uint32_t messageId;
    };

    std::string title_;
    std::string className_;
    window::Window* window_ = nullptr; // owned by the entry point
    bool inactive_ = false;
    ActivationCallback activation_;
    std::vector<HandlerEntry> handlers_;
    DefaultHandler defaultHandler_;
    CursorReader cursorReader_;
    bool quitPosted_ = false;
    int exitCode_ = 0;
    qwMessagePump* pump_ = nullptr;
    int nestedPumps_ = 0;
    int framePump_ = 0; // the depth of the nested loop whose caller draws a frame next, or 0
    bool shutdownRequested_ = false;
    bool shutDown_ = false;
};

// Where the entry point's loop takes its window messages from.
class qwMessagePump
{
public:
    virtual ~qwMessagePump() = default;
    // Takes the next waiting message; false when none waits.
    virtual bool Peek(qwAppMessage& message) = 0;
    // Sleeps until a message arrives or the time is up.
    virtual void Wait(int milliseconds) = 0;
    // Shows or hides the system's cursor over the window (the GUI draws its own).
    virtual void ShowCursor(bool show) {}
};

// Runs Init and the message loop; returns the quit message's code (0 after a normal shut-down,
// 1 after a failed Init).
int RunApplication(qwApp& app, qwMessagePump& pump, const char* commandLine);
