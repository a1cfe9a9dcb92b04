// The creator of every kind that can stand in a layout file, entered into the registries once, on
// their first use.

#include "gui/core/guiCreator.h"
#include "gui/decorators/guiBackground.h"
#include "gui/decorators/guiBorder.h"
#include "gui/decorators/guiCaption.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiCursor.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/widgets/guiProxy.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiSplitFrame.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/widgets/guiTreeView.h"
#include "gui/windows/guiWindow.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/decorators/guiScroller.h"
#include "gui/widgets/guiDropDown.h"

namespace gui {

// Builds one creator object per layout kind and hands each to RegisterCreator. The creators are
// function-local statics, so they are constructed on the first call only and live until program
// exit; a later call repeats all 25 registrations with the same objects rather than building new
// ones.
void RegisterKinds()
{
    // Function-local static initialisation runs once and is thread-safe in C++11, so two threads
    // entering together still get a single creator per kind.
    static const guiKindCreator<guiWindow> window;
    static const guiKindCreator<guiPlaceholder> placeholder;
    static const guiKindCreator<guiImage> image;
    static const guiKindCreator<guiText> text;
    static const guiKindCreator<guiLines> lines;
    static const guiKindCreator<guiRectangle> rectangle;
    static const guiKindCreator<guiTextBox> textBox;
    static const guiKindCreator<guiSlider> slider;
    static const guiKindCreator<guiGroup> group;
    static const guiKindCreator<guiSplitFrame> splitFrame;
    static const guiKindCreator<guiProxy> proxy;
    static const guiKindCreator<guiCursor> cursor;
    static const guiKindCreator<guiButton> button;
    static const guiKindCreator<guiCheckBox> checkBox;
    static const guiKindCreator<guiOptionGroup> optionGroup;
    // Each creator only has to be declared before its own registration; otherwise declarations and
    // registrations interleave freely, so a new kind can be added as a static declaration followed
    // by its RegisterCreator call.
    RegisterCreator(window);
    RegisterCreator(placeholder);
    RegisterCreator(image);
    RegisterCreator(text);
    RegisterCreator(lines);
    RegisterCreator(rectangle);
    RegisterCreator(textBox);
    RegisterCreator(slider);
    RegisterCreator(group);
    RegisterCreator(splitFrame);
    RegisterCreator(proxy);
    static const guiKindCreator<guiDisplayBox> displayBox;
    static const guiKindCreator<guiBorder> border;
    static const guiKindCreator<guiBackground> background;
    static const guiKindCreator<guiCaption> caption;
    RegisterCreator(displayBox);
    RegisterCreator(border);
    RegisterCreator(background);
    RegisterCreator(caption);
    // These four creators were declared with the first group but are registered only here, after
    // the decorators.
    RegisterCreator(cursor);
    RegisterCreator(button);
    RegisterCreator(checkBox);
    RegisterCreator(optionGroup);
    static const guiKindCreator<guiGrid> grid;
    RegisterCreator(grid);
    static const guiKindCreator<guiListBox> listBox;
    RegisterCreator(listBox);
    static const guiKindCreator<guiTreeView> treeView;
    RegisterCreator(treeView);
    static const guiKindCreator<guiScrollBar> scrollBar;
    RegisterCreator(scrollBar);
    static const guiKindCreator<guiScroller> scroller;
    RegisterCreator(scroller);
    static const guiKindCreator<guiDropDown> dropDown;
    RegisterCreator(dropDown);
}

} // namespace gui
