#pragma once
// What a new player meets on one shown window, judged from the replay's widget lines
// ("log_widgets", app/autopilot/AutopilotWidgets.h): every button, check box, slider, drop-down and list
// carries a caption or a text of its own and lies inside the window, and no text is cut at its box.

#include <string>
#include <vector>

namespace bftest {

struct ScreenRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Inside(const ScreenRect& outer) const
    {
        return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
    }
    bool operator==(const ScreenRect&) const = default;
};

struct ShownGlyph
{
    int number = 0;
    int owner = 0; // the nearest widget above it, 0 the window
    std::string kind;
    std::string name;
    ScreenRect box;
    ScreenRect hit; // a widget's: the part a player reaches; the box for other glyphs
    bool hasText = false;
    std::string text;
    int cut = 0;       // a text's characters not wholly shown
    ScreenRect extent; // a text's characters before clipping
    bool checked = false;
    bool disabled = false;
    int rows = -1;
    std::vector<std::vector<std::string>> cells; // a list's rows
    int arrowWidth = -1, arrowHeight = -1;
    int content = -1;      // a display box's laid-out content height in pixels
    int contentWidth = -1; // and the width of its widest piece
};

struct ShownWindow
{
    std::string label;
    std::string name;
    ScreenRect box;
    std::vector<ShownGlyph> glyphs;

    const ShownGlyph* Find(int number) const;
    // The first glyph of that Name, or null.
    const ShownGlyph* Named(const std::string& name) const;
    // Every text (kind Text) whose owner chain reaches the glyph.
    std::vector<const ShownGlyph*> TextsIn(const ShownGlyph& glyph) const;
};

// The window the replay logged under the label (the last time, when it logged several); false
// when the log holds none or its lines do not read.
bool ReadShownWindow(const std::string& log, const std::string& label, ShownWindow& out);

// One line for each fault a player would meet; empty when the window reads well. The texts under a
// glyph named in scrolling (a credits roll) pass by on purpose and are not held to their box.
std::vector<std::string> ScreenFaults(const ShownWindow& window, const std::vector<std::string>& scrolling = {});

// A size of the game's window; its text ("800x600") names a test case and an xvfb screen.
struct WindowSize
{
    int width, height;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The window sizes the game takes in its settings file and the options offer, smallest first.
inline const std::vector<WindowSize>& GameWindowSizes()
{
    static const std::vector<WindowSize> sizes = {{640, 480},   {800, 600},   {1024, 768},
                                                  {1280, 1024}, {1600, 1024}, {1600, 1200}};
    return sizes;
}

} // namespace bftest
