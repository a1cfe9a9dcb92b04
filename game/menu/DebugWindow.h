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

    // Page Up and Page Down scroll the output back and forth by a box less a line; other keys go
    // to the line being typed.
    bool OnKey(const guiMsgKey& key) override;
    // The wheel over the console scrolls its output, a quarter box a notch.
    bool OnMouseMove(const gui::MouseData& data) override;
    // After a size change, once the output has flowed to the new width, it stands where it stood:
    // at its end when it was there, else at the same share of its length.
    bool Update(gui::UpdateContext& context) override;
    // Scrolls the output by pixels, back when negative, within its length.
    void ScrollOutput(int pixels);
    // Whether the output's last line is in view.
    bool IsOutputAtEnd() const;

private:
    // The typed line, committed.
    bool RunInputLine();
    // Notes the output's place before a size change.
    void KeepOutputPlace();

    guiDisplayBox* m_Output = nullptr;
    guiTextBox* m_Input = nullptr;
    int m_SizeState = 2;
    bool m_RestorePlace = false;
    bool m_PlaceAtEnd = true;
    float m_PlaceFraction = 0.0f;
};

} // namespace game
