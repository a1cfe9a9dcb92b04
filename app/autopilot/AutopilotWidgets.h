#pragma once
// What the input replay reads back of a shown window for the screen checks: one debugger line per
// glyph a player reads or clicks (every widget, every line of text), with its kind, Name, place on
// the screen, its text and, for a text, how many of its characters the screen cuts and where all
// of them lie before clipping. A test reads the lines back and judges the screen from them, so
// the game writes what it shows and decides nothing.
//
//   Autopilot: widgets <label> window "<name>" box <left> <top> <right> <bottom>
//   Autopilot: glyph <label> #<n> in #<owner> <kind> "<name>" box <l> <t> <r> <b> [hit <l> <t> <r> <b>] [details]
//   Autopilot: widgets <label> end
//
// The owner is the number of the nearest widget above the glyph (0: the window); a widget's hit
// rectangle is the part of it the player can reach, inside everything that clips it. Details: text
// "<text>" (a text, a text box, a drop-down's chosen item), cut <n> extent <l> <t> <r> <b> (a
// text), state <checked|unchecked> <enabled|disabled> (a button), rows <n> and then row "<cell>"... for
// each row (a list), arrow <w> <h> (a drop-down's button). Quotes and backslashes in a text are escaped, line ends
// written \n.

#include <string>

class guiWindow;

namespace autopilot {

void LogWidgets(guiWindow& window, const std::string& label);

} // namespace autopilot
