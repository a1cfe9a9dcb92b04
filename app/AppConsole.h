#pragma once
// The debug console as the application uses it: script output and errors, the line the application
// prints, the size cycling of its key, and the frames-per-second readout. Brickfall holds one and
// forwards the named operations to it. The console window itself belongs to the GUI manager.

#include "app/ServicesFwd.h"

#include <string>

class AppConsole
{
public:
    // Adds the console to the GUI, over every other window while it is open.
    void Create(guiManager& gui);
    DebugWindow* GetWindow() const { return window_; }

    void Clear();
    // Replaces the console's text with the line.
    void PrintLine(const std::string& text);
    // Script output in white, errors in red, only while the console is switched on; an error also
    // reaches the debugger output, so the game's log names the broken script either way.
    bool PrintScriptOutput(const std::string& text, bool consoleOn);
    bool PrintScriptError(const std::string& text, bool consoleOn);
    // The console's key: the next size, and the console to the front.
    void CycleSize();

    void SetShowFPS(bool show) { showFps_ = show; }
    float GetFPS() const { return fps_; }
    // Counts a frame of the main loop; once a second, with the readout on, the console shows the
    // rate and the triangles drawn.
    void CountMainFrame(float dt);
    void CountModalFrame(float dt) { Count(modalRate_, dt); }

private:
    // Frames per second over the last second or so, counted apart for the main and the modal
    // loop so a modal window's frames do not mix into the game's.
    struct FrameRate
    {
        int frames = 0;
        float seconds = 0.0f;
    };
    void Count(FrameRate& rate, float dt);

    DebugWindow* window_ = nullptr; // owned by the GUI manager
    bool showFps_ = false;
    float fps_ = 0.0f;
    FrameRate mainRate_;
    FrameRate modalRate_;
};
