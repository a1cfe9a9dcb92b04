#pragma once
// The type records of every GUI kind: the section word of layout files (brackets included,
// compared exactly), the kind number of binary layout files and the parent kind. Each record is
// built on first use and lives until exit, so a kind's class, its creator and any static that
// needs a record first all find it built. Number 11 is not used.

#include "services/base/qwTypeRecord.h"

#include <span>

namespace gui::kinds {

const qwTypeRecord& Glyph();       // 0, no parent
const qwTypeRecord& Image();       // 1, Glyph
const qwTypeRecord& Background();  // 2, Decorator
const qwTypeRecord& Border();      // 3, Decorator
const qwTypeRecord& Cursor();      // 4, Widget
const qwTypeRecord& DisplayBox();  // 5, Scrollable
const qwTypeRecord& TextBox();     // 6, Widget
const qwTypeRecord& Grid();        // 7, Scrollable
const qwTypeRecord& ScrollBar();   // 8, Widget
const qwTypeRecord& Button();      // 9, Widget
const qwTypeRecord& Window();      // 10, Widget
const qwTypeRecord& Slider();      // 12, Widget
const qwTypeRecord& DropDown();    // 13, Widget
const qwTypeRecord& Lines();       // 14, Glyph
const qwTypeRecord& ListBox();     // 15, Grid
const qwTypeRecord& Widget();      // 16, Glyph
const qwTypeRecord& Decorator();   // 17, Widget
const qwTypeRecord& Scrollable();  // 18, Widget
const qwTypeRecord& Caption();     // 19, Decorator
const qwTypeRecord& Text();        // 20, Glyph
const qwTypeRecord& Group();       // 21, Widget
const qwTypeRecord& SplitFrame();  // 22, Widget
const qwTypeRecord& CheckBox();    // 23, Button
const qwTypeRecord& TreeView();    // 24, Grid
const qwTypeRecord& Proxy();       // 25, Glyph
const qwTypeRecord& Placeholder(); // 26, Widget
const qwTypeRecord& OptionGroup(); // 27, Widget
const qwTypeRecord& Scroller();    // 28, Decorator
const qwTypeRecord& Rectangle();   // 29, Glyph

// All 29 records in kind-number order.
std::span<const qwTypeRecord* const> All();

} // namespace gui::kinds

namespace gui {

// True when record is other or derives from it (a walk up the parents comparing addresses).
bool IsA(const qwTypeRecord* record, const qwTypeRecord* other);

} // namespace gui
