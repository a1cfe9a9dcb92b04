#pragma once
// The program's window messages carried by one registered SDL user-event type, and the translated
// events of the message pump. The music end-of-track message is one of them.

#include <cstdint>

namespace window {

// Message numbers as the program knows them.
inline constexpr std::uint32_t MSG_APP = 0x8000;
inline constexpr std::uint32_t MSG_MUSIC_END = MSG_APP + 1; // a music track ended
inline constexpr std::uint32_t MSG_QUIT = 0x0012;           // PostQuitMessage

enum class EventKind
{
    None,
    Quit,       // PostQuit was called: exitCode
    Close,      // the window was closed by the user or the window manager
    Activate,   // the window got the focus back or was restored
    Deactivate, // the window lost the focus or was minimised
    Paint,      // the window needs drawing
    Resize,     // width, height (client area)
    AppMessage, // a posted program message: message, wParam, lParam
    Other       // anything else (input goes to the input layer through its hook)
};

struct Event
{
    EventKind kind = EventKind::None;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    int exitCode = 0;
    int width = 0;
    int height = 0;
};

// Registers the SDL event type of the program's messages, once per process. Called on the main
// thread when the event subsystem starts (StartVideo, and the audio device's start for runs without
// a window), so the type exists before the music thread can post its first message.
void RegisterAppMessages();
// The registered type; 0 before RegisterAppMessages, or when SDL had no user types left.
std::uint32_t AppMessageEventType();

// Posts a program message to the pump (safe from any thread, as SDL_PushEvent is); false before
// the type is registered.
bool PostAppMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
// Ends the message pump with an exit code.
bool PostQuit(int exitCode);

// Takes the next event from SDL's queue; false when none waits. Every SDL event is also handed to
// the platform layers' hooks (SdlEvents.h) first.
bool PollEvent(Event& out);

} // namespace window
