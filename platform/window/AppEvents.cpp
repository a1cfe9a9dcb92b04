/*
 * Carries the program's own messages as SDL user events of a single registered type and translates
 * SDL events into the pump's Event. RegisterAppMessages must run before PostAppMessage can
 * succeed, and until it does every post returns false. PollEvent first checks for a pending quit
 * signal, then takes one SDL event and passes it to every registered hook before translating it.
 * Hooks live in a map keyed by the handle AddSdlEventHook returns.
 */
#include "platform/window/AppEvents.h"

#include "platform/window/QuitRequests.h"
#include "platform/window/SdlEvents.h"

#include <SDL.h>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace window {

namespace {

std::map<int, SdlEventHook>& Hooks()
{
    // The map is constructed on the first call.
    static std::map<int, SdlEventHook> hooks;
    return hooks;
}

// Handles start at 1 and only grow, so a removed handle is never handed out again.
int g_nextHook = 1;

// Read by the music thread when it posts, written once by the main thread before any music plays.
std::atomic<Uint32> g_appMessageType{0};
std::once_flag g_appMessageTypeOnce;

} // namespace

void RegisterAppMessages()
{
    // call_once makes the video start and the audio start share one registered type.
    std::call_once(g_appMessageTypeOnce, [] {
        const Uint32 type = SDL_RegisterEvents(1);
        // SDL_RegisterEvents returns (Uint32)-1 when no user types are left; the stored type then
        // stays 0.
        if (type != static_cast<Uint32>(-1))
            g_appMessageType.store(type);
    });
}

std::uint32_t AppMessageEventType()
{
    return g_appMessageType.load();
}

bool PostAppMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    Uint32 type = AppMessageEventType();
    if (type == 0)
        return false;
    SDL_Event e{};
    e.type = type;
    // The message rides in code, while wParam and lParam travel as pointer values and are cast
    // back in TranslateSdlEvent.
    e.user.code = static_cast<Sint32>(message);
    e.user.data1 = reinterpret_cast<void*>(wParam);
    e.user.data2 = reinterpret_cast<void*>(lParam);
    // SDL_PushEvent returns 1 only when the event was queued.
    return SDL_PushEvent(&e) == 1;
}

bool PostQuit(int exitCode)
{
    // The exit code rides in wParam, and TranslateSdlEvent reads it back out.
    return PostAppMessage(MSG_QUIT, static_cast<std::uintptr_t>(exitCode), 0);
}

void TranslateSdlEvent(const SDL_Event& e, Event& out)
{
    // Resetting out keeps fields of an earlier event from leaking; unmatched SDL events stay
    // Other.
    out = Event{};
    out.kind = EventKind::Other;
    Uint32 appType = AppMessageEventType();
    // The zero test stops any event from matching while no type is registered.
    if (appType != 0 && e.type == appType) {
        out.message = static_cast<std::uint32_t>(e.user.code);
        out.wParam = reinterpret_cast<std::uintptr_t>(e.user.data1);
        out.lParam = reinterpret_cast<std::intptr_t>(e.user.data2);
        if (out.message == MSG_QUIT) {
            out.kind = EventKind::Quit;
            out.exitCode = static_cast<int>(out.wParam);
        } else {
            out.kind = EventKind::AppMessage;
        }
        return;
    }
    switch (e.type) {
    // SDL's own quit is a Close; only PostQuit yields Quit.
    case SDL_QUIT:
        out.kind = EventKind::Close;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = EventKind::Close;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            out.kind = EventKind::Activate;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            out.kind = EventKind::Deactivate;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.kind = EventKind::Paint;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = EventKind::Resize;
            // data1 and data2 carry the new width and height.
            out.width = e.window.data1;
            out.height = e.window.data2;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool PollEvent(Event& out)
{
    // SIGTERM, SIGINT or SIGHUP: the process is asked to end, as by the window's close.
    if (TakeQuitSignal()) {
        out = Event{};
        // A signal reports Close without reading SDL's queue that call.
        out.kind = EventKind::Close;
        return true;
    }
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    // Copied first: a hook may add or remove hooks.
    std::vector<SdlEventHook> hooks;
    for (auto& [handle, hook] : Hooks())
        if (hook)
            hooks.push_back(hook);
    for (auto& hook : hooks)
        hook(e);
    // Hooks run on every SDL event, program messages included, before translation.
    TranslateSdlEvent(e, out);
    return true;
}

int AddSdlEventHook(SdlEventHook hook)
{
    int handle = g_nextHook++;
    Hooks().emplace(handle, std::move(hook));
    return handle;
}

void RemoveSdlEventHook(int handle)
{
    // Erasing an unknown handle does nothing.
    Hooks().erase(handle);
}

} // namespace window
