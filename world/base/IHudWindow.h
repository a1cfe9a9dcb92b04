#pragma once
// The in-game display as the world uses it: the vehicle the player drives and the text boxes the
// world writes (the depth gauge's readout). The game's display fills it; the level manager holds it
// without owning it, and the world finds it through the jobsite (IWorldJobsite::Hud). Unfilled, it
// answers no vehicle and no box.

#include <string>

// A text box of the in-game display.
class IHudTextBox
{
public:
    // Makes the box visible.
    virtual void Show() {}
    // Hides the box.
    virtual void Hide() {}
    // Moves the box's top-left corner to (x, y) in screen pixels.
    virtual void SetPosition(int x, int y) {}
    // Draws the box over the display's other windows.
    virtual void BringToFront() {}
    // Replaces the box's text.
    virtual void SetText(const std::string& text) {}

protected:
    ~IHudTextBox() = default;
};

class IHudWindow
{
public:
    // The index of the vehicle the player drives; 0 without a display.
    virtual int GetCurrentVehicle() { return 0; }
    // The display's text box of that name, or null.
    virtual IHudTextBox* FindTextBox(const std::string& name) { return nullptr; }

protected:
    ~IHudWindow() = default;
};
