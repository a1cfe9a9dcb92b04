#pragma once
// The application as the world asks it: the loading tire, the detail setting and the cursor. The
// application fills it at start-up; unfilled, the tire does not turn, the detail is the player's
// default (high) and the cursor sits at the top-left corner. The game's own application interface
// (game/base/AppHooks.h) builds on this one, so each of these has one declaration and one default.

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
    // One step of the loading tire's turn, with a frame drawn.
    virtual void SpinLoadingTire() {}
    // The player's graphic detail setting: 0 low, 1 medium, 2 high (the default).
    virtual int GetGraphicDetail() const { return 2; }
    // Where the GUI's cursor is (the depth gauge follows it).
    virtual WorldPoint MousePosition() { return {}; }
};
