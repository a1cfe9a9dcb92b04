#pragma once
// What the game flow asks of the application object, which lies above it: the application
// implements this interface and installs itself while it lives. With nothing installed every call
// does nothing and answers its empty value, so the game code runs the same without an application
// (tests, tools).

namespace game {

class AppHooks
{
public:
    virtual ~AppHooks() = default;

    // The frames-per-second readout on the debug console.
    virtual void SetShowFPS(bool show) {}
    // Frames per second, as last counted.
    virtual float GetFPS() const { return 0.0f; }
    // Empties the debug console's output.
    virtual void ClearConsole() {}
};

// The installed hooks (not owned), or null to go back to the do-nothing default.
void SetAppHooks(AppHooks* hooks);
// The installed hooks, or the do-nothing default; never null.
AppHooks& GetAppHooks();

} // namespace game
