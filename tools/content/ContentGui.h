#pragma once
// The pictures the GUI toolkit loads by fixed name: the mouse cursor at the data root, and under
// "UI" the scroll-bar arrows, thumbs and tracks and the tree view's expand and collapse icons.

#include <string>

namespace content {

// "Cursor.tga" (32 x 32 with alpha, the arrow's tip at the top-left pixel); "UI/UI_Scroll*.bmp"
// (16 x 16 arrows in three states, a 16 x 24 thumb and a 24 x 16 one, two 16 x 16 track tiles);
// "UI/Icon_Plus.tga" and "UI/Icon_Minus.tga" (9 x 9). False, with a line on stderr, when a file
// cannot be written.
bool WriteGuiAssets(const std::string& folder);

} // namespace content
