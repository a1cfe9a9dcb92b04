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
