#pragma once
// What the layout generators share: coordinates relative to the parent, and writing a layout as a
// text file with its folders made.

#include "gui/core/guiCoord.h"

#include <filesystem>

class guiGlyph;

namespace content {

// A position or size as a fraction of the parent's.
inline guiCoord Rel(float x, float y)
{
    return guiCoord(x, y, 1);
}

// Writes the glyph tree as a text layout; false, with a line on stderr naming the file, when it
// could not be written.
bool SaveLayoutFile(const guiGlyph& root, const std::filesystem::path& path);

} // namespace content
