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
    buttonsChanged = true;
}

void MouseData::Reset()
{
    const Point keep = position;
    *this = MouseData{};
    position = keep;
}

} // namespace gui
