#pragma once
// The developer console: a free-standing window that shows output lines (script output in white,
// script errors in red, the frame-rate lines) and runs each line typed into it as Python. The
// application keeps it and toggles its size with the console key.
//
// Its output keeps only the last kScrollbackItems printed texts, kScrollbackUnits laid-out words and
// kScrollbackChars characters: a script printing every frame would otherwise grow the game's memory
// for as long as it runs (each word shown is a glyph of its own, the costliest part). It
// stands at (464, 450) unless the screen is too small to hold it there; then it moves left and up
// just enough to be seen whole.

#include "gui/windows/guiWindow.h"

#include <cstddef>
#include <deque>
#include <string>

class guiDisplayBox;
class guiTextBox;

namespace game {

class DebugWindow : public guiWindow
{
public:
    static constexpr const char* kLayout = "DebugWindow.qwb";
    // The oldest texts go in batches once the output holds a quarter more than this, so a long run
    // of prints lays the output out again only now and then.
    static constexpr std::size_t kScrollbackItems = 2000;
    static constexpr std::size_t kScrollbackUnits = 6000;
    static constexpr std::size_t kScrollbackChars = 128 * 1024;
    // One printed text longer than this keeps its end (a traceback's last lines say what went wrong).
    static constexpr std::size_t kMaxPrintChars = 16 * 1024;
    // The console's own place, where the screen holds it.
    static constexpr int kLeft = 464, kTop = 450;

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
    // The console's place for its size on the current screen.
    void PlaceOnScreen();
    // Drops the oldest texts once the output holds too many or too long ones.
    void TrimScrollback();
    // Notes the output's place before a size change.
    void KeepOutputPlace();

    guiDisplayBox* m_Output = nullptr;
    guiTextBox* m_Input = nullptr;
    int m_SizeState = 2;
    // The length and the laid-out words of every text the output holds, oldest first, and their sums.
    struct Held
    {
        std::size_t chars;
        std::size_t units;
    };
    std::deque<Held> m_Held;
    std::size_t m_Chars = 0;
    std::size_t m_Units = 0;
    bool m_RestorePlace = false;
    bool m_PlaceAtEnd = true;
    float m_PlaceFraction = 0.0f;
};

} // namespace game
