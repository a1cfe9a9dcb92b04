#pragma once
// The developer console: a free-standing window that shows output lines (script output in white,
// script errors in red, the frame-rate lines) and runs each line typed into it as Python. The
// application keeps it and toggles its size with the console key.

#include "gui/windows/guiWindow.h"

#include <string>

class guiDisplayBox;
class guiTextBox;

namespace game {

class DebugWindow : public guiWindow
{
public:
    static constexpr const char* kLayout = "DebugWindow.qwb";

    // Loads its own layout; starts hidden.
    DebugWindow();
    explicit DebugWindow(const std::string& layoutFile);
    ~DebugWindow() override;

    // One line of text in the colour.
    void Print(const std::string& text, float r, float g, float b, float a);
    // The output emptied, then the text in white.
    void ClearAndPrint(const std::string& text);
    void Clear();
    // Hidden, then 250 x 125 pixels shown, then 500 x 125, then hidden again.
    void CycleSize();
    // 0 small, 1 large, 2 hidden.
    int GetSizeState() const { return m_SizeState; }

    guiDisplayBox* GetOutputBox() const { return m_Output; }
    guiTextBox* GetInputBox() const { return m_Input; }

private:
    // The typed line, committed.
    bool RunInputLine();

    guiDisplayBox* m_Output = nullptr;
    guiTextBox* m_Input = nullptr;
    int m_SizeState = 2;
};

} // namespace game
