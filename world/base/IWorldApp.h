#pragma once
// The application as the world asks it: the loading tire, the detail setting and the cursor. The
// application fills it at start-up; unfilled, the tire does not turn, the detail is the lowest and
// the cursor sits at the top-left corner.

// A point on the screen, in pixels from the top-left corner.
struct WorldPoint
{
    int x = 0;
    int y = 0;
};

class IWorldApp
{
public:
    virtual ~IWorldApp() = default;
    // One turn of the loading tire, with a frame drawn.
    virtual void Spin() {}
    // The player's graphic detail setting; 0 is the lowest.
    virtual int GraphicDetail() { return 0; }
    // Where the GUI's cursor is (the depth gauge follows it).
    virtual WorldPoint MousePosition() { return {}; }
};
