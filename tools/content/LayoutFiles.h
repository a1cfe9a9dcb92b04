#pragma once
// What the layout generators share: coordinates relative to the parent, and writing a layout as a
// text file with its folders made.

#include "gui/core/guiCoord.h"
#include "render/math/qwColor.h"

#include <filesystem>

#include <string>

class guiGlyph;
class guiImage;

namespace content {

// A position or size as a fraction of the parent's.
inline guiCoord Rel(float x, float y)
{
    return guiCoord(x, y, 1);
}

// The screens are designed at 800 x 600; the menu pages fill the page area, 601 x 410 pixels there.
inline constexpr float kDesignWidth = 800.0f, kDesignHeight = 600.0f;
inline constexpr float kPageWidth = 601.0f, kPageHeight = 410.0f;

// A place or size given in pixels of the 800 x 600 design, inside an owner that measures
// ownerWidth x ownerHeight pixels there, as fractions of the owner: the same pixels at 800 x 600,
// in proportion at every other mode. A quarter pixel away from zero keeps the GUI's truncation to
// whole pixels from losing one at the design size.
guiCoord Scaled(float x, float y, float ownerWidth, float ownerHeight);
// Scaled inside a menu page, and on the screen.
inline guiCoord OnPage(float x, float y)
{
    return Scaled(x, y, kPageWidth, kPageHeight);
}
inline guiCoord OnScreen(float x, float y)
{
    return Scaled(x, y, kDesignWidth, kDesignHeight);
}

// A page's background: a plain quad of the colour over the whole owner. Unlike a filled rectangle,
// whose fill lies a layer above it, it stays beneath the pictures hung after it.
guiImage* Backdrop(const qwColor& colour);

// A button's caption from its lookup name: "free play button" reads "Free Play", "dump truck"
// "Dump Truck".
std::string CaptionFor(const std::string& name);

// A dark line of text on a button's face: 8 pixels in from the left, its baseline at two thirds of
// the button's height, whatever the button's size.
void AddLabel(guiGlyph& button, const std::string& text);

// Writes the glyph tree as a text layout; false, with a line on stderr naming the file, when it
// could not be written.
bool SaveLayoutFile(const guiGlyph& root, const std::filesystem::path& path);

} // namespace content
