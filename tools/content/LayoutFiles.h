#pragma once
// What the layout generators share: coordinates relative to the parent, and writing a layout as a
// text file with its folders made.

#include "gui/core/guiCoord.h"
#include "render/math/qwColor.h"

#include <cstdint>
#include <filesystem>

#include <string>

class guiButton;
class guiDropDown;
class guiGlyph;
class guiImage;
class guiSlider;
class guiTextBox;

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

// The drop-downs' field height and their open list's height (every choice in view), in pixels
// at 800 x 600.
inline constexpr float kDropHeight = 22.0f, kDropPopupHeight = 170.0f;

// The tick box pictures the generator draws (ContentGui), in the order of the button's states.
inline constexpr const char* kTickBoxPictures[] = {"UI/UI_CheckBox_N.bmp", "UI/UI_CheckBox_R.bmp",
                                                   "UI/UI_CheckBox_C.bmp", "UI/UI_CheckBox_D.bmp"};

// A button's face: a picture of the colour for each state, lighter under the pointer, darker
// pressed, dim disabled. Called before the caption goes on.
void FaceButton(guiButton& button, const qwColor& face);
// A choice (a check box of an option group: a tab, a menu entry, a machine, a job): as a button,
// but its chosen state (a checked box shows its Clicked picture) in the colour of the choice.
void FaceChoice(guiButton& box, const qwColor& face, const qwColor& chosen);
// A tick box: an empty box, the box lit under the pointer, the box with a tick, a greyed box.
void FaceTickBox(guiButton& box);

// A line of text a player reads beside a control: a box that cannot be edited, the text left
// and middle aligned (align 2 | 16 centres it), in the default face's light colour.
guiTextBox* Caption(guiGlyph& parent, const std::string& text, const guiCoord& at, const guiCoord& size,
                    int align = 1 | 16);

// A slider's track: a dark groove along its middle from one end of the thumb's run to the other,
// beneath the thumb (the slider's first child). from and to are the run's ends in the slider's
// pixels at 800 x 600, width x height its size there.
void AddTrack(guiSlider& slider, float from, float to, float width, float height);

// A list's rows are this high, so a line of the default face with its descenders fits inside the
// cell's frame.
inline constexpr std::int32_t kListRowHeight = 22;

// Lays a drop-down's parts out as the drop-down would at its first update, in fractions of the
// drop-down so they follow it at every mode: the field the drop-down's height, a square arrow at
// its right end, and below it the list, popupHeight pixels high at every mode. width x height is
// the drop-down's size there. The field gets a light box behind it and dark text.
void LayOutDropDown(guiDropDown& drop, float width, float height, float popupHeight);

// The Name of the captions AddLabel makes; SaveLayoutFile centres each on its button.
inline constexpr const char* kLabelName = "label";

// A dark line of text on a button's face, its baseline at two thirds of the button's height,
// whatever the button's size; SaveLayoutFile centres it across the face.
void AddLabel(guiGlyph& button, const std::string& text, const qwColor& colour = qwColor(0.08f, 0.08f, 0.12f, 1.0f));

// The pixels a line takes in the GUI's default face ("System", which the game builds from "Arial"
// at 16 pixels with the same code), as the game measures a text; 0 when no such face is installed.
int SystemTextWidth(const std::string& text);

// Writes the glyph tree as a text layout, its button captions first centred for the 800 x 600
// design, where the root's owner measures ownerWidth x ownerHeight pixels (the screen for a
// window, the group a page is hung into); false, with a line on stderr naming the file, when it
// could not be written.
bool SaveLayoutFile(guiGlyph& root, const std::filesystem::path& path, float ownerWidth = kDesignWidth,
                    float ownerHeight = kDesignHeight);

} // namespace content
