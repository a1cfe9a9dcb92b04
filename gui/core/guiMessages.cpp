/*
 * Collects one frame of mouse input in MouseData and builds mouse messages from the input
 * manager's numbered cursor actions.
 */
#include "gui/core/guiMessages.h"

namespace gui {

void MouseData::AddMotion(float x, float y, float wheel)
{
    motion[0] += x;
    motion[1] += y;
    motion[2] += wheel;
    moved = true;
}

void MouseData::SetButton(int index, bool state)
{
    if (index >= 0 && index < 3) {
        buttons[index] = state;
        changed[index] = true;
    }
    // Set even for an index outside 0 to 2, which changes no button.
    buttonsChanged = true;
}

void MouseData::Reset()
{
    // The position is saved across the reset because a fresh MouseData would lose it.
    const Point keep = position;
    *this = MouseData{};
    position = keep;
}

} // namespace gui

namespace gui {

guiMsgMouse MouseActionMessage(int actionId, bool pressed, int value)
{
    guiMsgMouse message;
    message.data.Reset();
    switch (actionId) {
    case 1:
        message.data.AddMotion(static_cast<float>(value), 0.0f, 0.0f);
        break;
    case 2:
        message.data.AddMotion(0.0f, static_cast<float>(value), 0.0f);
        break;
    case 3:
        message.data.AddMotion(0.0f, 0.0f, static_cast<float>(value));
        break;
    default:
        // Actions 4, 5 and 6 become buttons 0, 1 and 2. Any other id, such as 0, gives an index
        // like -4 that SetButton ignores, apart from marking buttonsChanged.
        message.data.SetButton(actionId - 4, pressed);
        break;
    }
    return message;
}

} // namespace gui
