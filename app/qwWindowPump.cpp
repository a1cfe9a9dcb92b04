/*
 * Turns window-layer events into application messages one at a time. Peek takes at most one event
 * from window::PollEvent and returns false when there is none. Otherwise it maps the event's kind
 * onto a message kind: activation changes read the window's minimised state, and a quit passes its
 * exit code to the application. Wait and ShowCursor pass straight through to the window layer.
 */
#include "app/qwWindowPump.h"

#include "platform/window/AppEvents.h"
#include "platform/window/Window.h"
#include "platform/window/WindowPump.h"

bool qwWindowPump::Peek(qwAppMessage& message)
{
    window::Event event;
    if (!window::PollEvent(event))
        return false;
    // Resetting first keeps fields such as id, wParam and lParam from an earlier message out of
    // the new one.
    message = qwAppMessage{};
    switch (event.kind) {
    case window::EventKind::Close:
        message.kind = qwAppMessage::Kind::Destroy;
        break;
    case window::EventKind::Activate:
        // Focus can come back to a window that is still minimised; it stays inactive then.
        message.kind = qwAppMessage::Kind::Activate;
        message.active = true;
        message.minimised = window_.IsMinimized();
        break;
    case window::EventKind::Deactivate:
        message.kind = qwAppMessage::Kind::Activate;
        message.active = false;
        message.minimised = window_.IsMinimized();
        break;
    case window::EventKind::Paint:
        message.kind = qwAppMessage::Kind::Paint;
        break;
    case window::EventKind::AppMessage:
        message.kind = qwAppMessage::Kind::User;
        message.id = event.message;
        message.wParam = static_cast<std::uint32_t>(event.wParam);
        message.lParam = static_cast<std::int32_t>(event.lParam);
        break;
    case window::EventKind::Quit:
        // The quit goes to the application through PostQuit, and the event comes back as an Input
        // message, so the caller only treats it as drained.
        app_.PostQuit(event.exitCode);
        message.kind = qwAppMessage::Kind::Input;
        break;
    default:
        // Keyboard, mouse and joystick events are the input manager's; here they are only drained.
        message.kind = qwAppMessage::Kind::Input;
        break;
    }
    return true;
}

void qwWindowPump::Wait(int milliseconds)
{
    window::WaitForEvent(milliseconds);
}

void qwWindowPump::ShowCursor(bool show)
{
    window::ShowSystemCursor(show);
}
