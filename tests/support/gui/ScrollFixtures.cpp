/*
 * Builds a canonical fixture of scrolling widgets, all in a 400 x 300 window, and serialises it
 * through gui::WriteLayout. One Write function yields either form; the binary form is the writer's
 * string copied into a byte vector.
 */
#include "tests/support/gui/ScrollFixtures.h"

#include "gui/decorators/guiScroller.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/windows/guiWindow.h"

namespace bftest {

namespace {

std::string Write(gui::LayoutForm form)
{
    guiWindow window("scrolling", guiCoord(0, 0), guiCoord(400, 300), 9);
    auto* bar = new guiScrollBar(guiCoord(10, 10), guiCoord(16, 120));
    bar->SetName("down");
    window.AddChild(bar);

    // This constructor takes an orientation and a size but no position, so the position is set
    // afterwards.
    auto* across = new guiScrollBar(guiScrollBar::kHorizontal, guiCoord(120, 16));
    across->SetPosition(guiCoord(40, 10));
    across->SetName("across");
    window.AddChild(across);

    guiScrollBarParams params;
    params.Orientations = 3;
    params._Position = guiCoord(40, 40);
    // The scroller is built around a new display box at the origin and placed at (40, 40) through
    // its params.
    auto* scroller = new guiScroller(new guiDisplayBox(guiCoord(0, 0), guiCoord(200, 100)), params);
    scroller->SetName("scroller");
    window.AddChild(scroller);

    auto* drop = new guiDropDown(guiCoord(40, 160), guiCoord(200, 24));
    drop->SetName("difficulty");
    window.AddChild(drop);
    return gui::WriteLayout(window, form);
}

} // namespace

std::string ScrollKindsText()
{
    return Write(gui::LayoutForm::Text);
}

std::vector<std::uint8_t> ScrollKindsBinary()
{
    const std::string bytes = Write(gui::LayoutForm::Binary);
    return {bytes.begin(), bytes.end()};
}

} // namespace bftest
