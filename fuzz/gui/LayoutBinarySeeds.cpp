// The binary layouts of the tests, as the seed corpus of the binary layout fuzz target.

#include "gui/decorators/guiBackground.h"
#include "gui/decorators/guiScroller.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/SeedWriter.h"
#include "tests/support/gui/PanelFixtures.h"
#include "tests/support/gui/ControlFixtures.h"
#include "tests/support/gui/DrawingFixtures.h"
#include "tests/support/gui/GridFixtures.h"
#include "tests/support/gui/Gallery.h"
#include "tests/support/gui/LayoutFixtures.h"
#include "tests/support/gui/RichTextFixtures.h"
#include "tests/support/gui/ScrollFixtures.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    out.Add(bftest::SampleWindowBinary());
    out.Add(bftest::DrawingKindsBinary());
    out.Add(bftest::PanelKindsBinary());
    out.Add(bftest::RichTextKindsBinary());
    out.Add(bftest::ControlKindsBinary());
    out.Add(bftest::GridKindsBinary());
    out.Add(bftest::ScrollKindsBinary());
    {
        guiWindow* gallery = bftest::BuildGallery();
        gallery->AddRef();
        out.Add(gui::WriteLayout(*gallery, gui::LayoutForm::Binary));
        gallery->Release();
    }
    for (const bool listShown : {true, false}) {
        // A scroller without bars and of no size around a background whose own size and
        // visibility are not its list's, as a file may hold: both settle on the first update.
        auto* list = new guiListBox(guiCoord(0, 0), guiCoord(200, 100));
        list->SetVisible(listShown);
        auto* background = new guiBackground(list, guiImageParams());
        background->guiWidget::SetSize(guiCoord(0, 0));
        guiScrollBarParams none;
        none.Orientations = 0;
        guiScroller scroller(background, none);
        out.Add(gui::WriteLayout(scroller, gui::LayoutForm::Binary));
    }
    out.Add(bftest::NestedBinary(6));
    bftest::GlyphFields old;
    old.withId = false;
    bftest::WindowFields window;
    window.withAlphaHitTesting = false;
    out.Add(bftest::LayoutBinary("1.03").Kind(10).Window(window).Widget(true, "").Glyph(old).Data());
    bftest::GlyphFields placeholder;
    placeholder.name = "alone";
    out.Add(bftest::LayoutBinary("1.11").Placeholder(placeholder, "root").Data());
    for (const auto& bad : bftest::MalformedLayouts())
        if (!bad.bytes.empty() && bad.bytes[0] == 'B')
            out.Add(bad.bytes);
    return out.Finish();
}
