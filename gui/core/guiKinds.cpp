/*
 * Builds one record per GUI kind, each holding its bracketed section word, its kind number and its
 * parent's record. Each record is a function-local static built on its first call. Its initializer
 * calls the parent's function, so building a record also builds its ancestors first: Image builds
 * Glyph. Because of this, definition order does not matter, as Background shows by naming
 * Decorator, which is defined further down. All gathers every record into one array, and IsA adds
 * a null check in front of the record's own test.
 */
#include "gui/core/guiKinds.h"

#include <array>

namespace gui::kinds {

const qwTypeRecord& Glyph()
{
    // Glyph is the root: its null parent is where every walk up the parents ends.
    static const qwTypeRecord record("[Glyph]", 0, nullptr);
    return record;
}

const qwTypeRecord& Image()
{
    static const qwTypeRecord record("[Image]", 1, &Glyph());
    return record;
}

const qwTypeRecord& Background()
{
    // Decorator is defined below. Calling it here builds its record, and through it Widget's and
    // Glyph's, before this one is complete.
    static const qwTypeRecord record("[Background]", 2, &Decorator());
    return record;
}

const qwTypeRecord& Border()
{
    static const qwTypeRecord record("[Border]", 3, &Decorator());
    return record;
}

const qwTypeRecord& Cursor()
{
    static const qwTypeRecord record("[Cursor]", 4, &Widget());
    return record;
}

const qwTypeRecord& DisplayBox()
{
    // DisplayBox reaches Glyph through Scrollable and Widget, so it passes an IsA test against any
    // of the three.
    static const qwTypeRecord record("[DisplayBox]", 5, &Scrollable());
    return record;
}

const qwTypeRecord& TextBox()
{
    static const qwTypeRecord record("[TextBox]", 6, &Widget());
    return record;
}

const qwTypeRecord& Grid()
{
    static const qwTypeRecord record("[Grid]", 7, &Scrollable());
    return record;
}

const qwTypeRecord& ScrollBar()
{
    static const qwTypeRecord record("[ScrollBar]", 8, &Widget());
    return record;
}

const qwTypeRecord& Button()
{
    static const qwTypeRecord record("[Button]", 9, &Widget());
    return record;
}

const qwTypeRecord& Window()
{
    static const qwTypeRecord record("[Window]", 10, &Widget());
    return record;
}

const qwTypeRecord& Slider()
{
    // Kind number 11 is skipped, so from Slider on a kind's place in All is one less than its
    // number: Slider, number 12, sits at index 11.
    static const qwTypeRecord record("[Slider]", 12, &Widget());
    return record;
}

const qwTypeRecord& DropDown()
{
    static const qwTypeRecord record("[DropDown]", 13, &Widget());
    return record;
}

const qwTypeRecord& Lines()
{
    static const qwTypeRecord record("[Lines]", 14, &Glyph());
    return record;
}

const qwTypeRecord& ListBox()
{
    // ListBox derives from Grid, so IsA(ListBox, Scrollable) holds through Grid and then
    // Scrollable.
    static const qwTypeRecord record("[ListBox]", 15, &Grid());
    return record;
}

const qwTypeRecord& Widget()
{
    static const qwTypeRecord record("[Widget]", 16, &Glyph());
    return record;
}

const qwTypeRecord& Decorator()
{
    static const qwTypeRecord record("[Decorator]", 17, &Widget());
    return record;
}

const qwTypeRecord& Scrollable()
{
    static const qwTypeRecord record("[Scrollable]", 18, &Widget());
    return record;
}

const qwTypeRecord& Caption()
{
    static const qwTypeRecord record("[Caption]", 19, &Decorator());
    return record;
}

const qwTypeRecord& Text()
{
    static const qwTypeRecord record("[Text]", 20, &Glyph());
    return record;
}

const qwTypeRecord& Group()
{
    static const qwTypeRecord record("[Group]", 21, &Widget());
    return record;
}

const qwTypeRecord& SplitFrame()
{
    static const qwTypeRecord record("[SplitFrame]", 22, &Widget());
    return record;
}

const qwTypeRecord& CheckBox()
{
    // CheckBox derives from Button, so a check box passes any test for a button as well as for a
    // widget.
    static const qwTypeRecord record("[CheckBox]", 23, &Button());
    return record;
}

const qwTypeRecord& TreeView()
{
    static const qwTypeRecord record("[TreeView]", 24, &Grid());
    return record;
}

const qwTypeRecord& Proxy()
{
    static const qwTypeRecord record("[Proxy]", 25, &Glyph());
    return record;
}

const qwTypeRecord& Placeholder()
{
    static const qwTypeRecord record("[Placeholder]", 26, &Widget());
    return record;
}

const qwTypeRecord& OptionGroup()
{
    static const qwTypeRecord record("[OptionGroup]", 27, &Widget());
    return record;
}

const qwTypeRecord& Scroller()
{
    static const qwTypeRecord record("[Scroller]", 28, &Decorator());
    return record;
}

const qwTypeRecord& Rectangle()
{
    static const qwTypeRecord record("[Rectangle]", 29, &Glyph());
    return record;
}

std::span<const qwTypeRecord* const> All()
{
    // Built once, on the first call. Filling the array calls every kind function, so after the
    // first All every record exists. The size of 29 matches the initializer count exactly.
    static const std::array<const qwTypeRecord*, 29> records{
        &Glyph(),     &Image(),       &Background(),  &Border(),   &Cursor(),   &DisplayBox(), &TextBox(),  &Grid(),
        &ScrollBar(), &Button(),      &Window(),      &Slider(),   &DropDown(), &Lines(),      &ListBox(),  &Widget(),
        &Decorator(), &Scrollable(),  &Caption(),     &Text(),     &Group(),    &SplitFrame(), &CheckBox(), &TreeView(),
        &Proxy(),     &Placeholder(), &OptionGroup(), &Scroller(), &Rectangle()};
    // The span views the static array, so it stays valid until exit.
    return records;
}

} // namespace gui::kinds

namespace gui {

bool IsA(const qwTypeRecord* record, const qwTypeRecord* other)
{
    // A null record is no kind at all: the result is false and the record's IsA is never called.
    return record && record->IsA(other);
}

} // namespace gui
