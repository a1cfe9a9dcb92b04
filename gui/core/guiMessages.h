#pragma once
// The input messages that travel from the GUI manager through the windows to widgets, and the
// events widgets report to the handlers screens register.

#include "gui/core/guiCoord.h"

#include <any>
#include <cstdint>
#include <functional>
#include <string>

class guiWidget;

// Base of every GUI message.
class guiMessage
{
public:
    virtual ~guiMessage() = default;
};

namespace gui {

// One frame of mouse input. Buttons are the GUI's: 0 left, 1 middle, 2 right.
struct MouseData
{
    // Adds x, y and wheel motion and marks the data as moved.
    void AddMotion(float x, float y, float wheel);
    void AddMotion(const float (&motion)[3]) { AddMotion(motion[0], motion[1], motion[2]); }
    // Sets the button's state and changed flag for 0 to 2; marks buttonsChanged for any index.
    void SetButton(int index, bool state);
    // Clears motion, buttons and flags; keeps the position.
    void Reset();
    bool GetButton(int index) const { return index >= 0 && index < 3 && buttons[index]; }
    bool ButtonChanged(int index) const { return index >= 0 && index < 3 && changed[index]; }

    Point position;
    float motion[3] = {0.0f, 0.0f, 0.0f};
    bool buttons[3] = {false, false, false};
    bool changed[3] = {false, false, false};
    bool moved = false;
    bool buttonsChanged = false;
};

} // namespace gui

class guiMsgMouse : public guiMessage
{
public:
    gui::MouseData data;
};

// A key press or repeat (there is no key-up message). special is set for the keys the input
// manager translates to virtual-key codes (Esc 27, F1 112, arrows) and clear for typed characters,
// so 'p' and F1 share 112 and differ only by it. A code outside 0..255 is no key the GUI knows: it
// becomes 0, which nothing takes, rather than another key's code.
class guiMsgKey : public guiMessage
{
public:
    guiMsgKey(int code, bool special, bool shift, bool alt, bool ctrl)
        : code(code >= 0 && code <= 255 ? static_cast<std::uint8_t>(code) : std::uint8_t{0}), special(special),
          shift(shift), alt(alt), ctrl(ctrl)
    {
    }
    std::uint8_t code;
    bool special;
    bool shift;
    bool alt;
    bool ctrl;
};

// What a widget reports to its handlers.
class guiWidgetEvent : public guiMessage
{
public:
    enum : std::int32_t
    {
        EVENT_CELL_SELECTED = 1,
        EVENT_SELECTION_CLEARED = 2,
        EVENT_VALUE_CHANGED = 3,
        EVENT_DOUBLE_CLICK = 4,
        EVENT_BUTTON3_CLICK = 5,
        EVENT_SLIDER_MOVED = 6,
        EVENT_FOCUS_CHANGED = 7,
    };

    guiWidgetEvent() = default;
    guiWidgetEvent(std::int32_t code, guiWidget* sender, std::string text = {}, std::any value = {})
        : code(code), sender(sender), text(std::move(text)), value(std::move(value))
    {
    }

    std::int32_t code = 0;
    guiWidget* sender = nullptr; // not owned
    std::string text;
    std::any value; // empty when the event has no value
};

// A handler a screen registers for one event code; true means it handled the event.
struct guiEventHandler
{
    std::int32_t code = 0;
    std::function<bool(guiWidgetEvent)> callback;
};

namespace gui {

// The message of one of the input manager's six cursor actions (1 to 6): a motion across, down or
// of the wheel by value, or the first, second or third button going down or up.
guiMsgMouse MouseActionMessage(int actionId, bool pressed, int value);

} // namespace gui
