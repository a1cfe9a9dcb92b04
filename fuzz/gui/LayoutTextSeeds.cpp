// The text layouts of the tests, as the seed corpus of the text layout fuzz target.

#include "gui/layout/guiLayout.h"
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
    out.Add(bftest::CanonicalWindowText());
    out.Add(bftest::DrawingKindsText());
    out.Add(bftest::PanelKindsText());
    out.Add(bftest::RichTextKindsText());
    out.Add(bftest::ControlKindsText());
    out.Add(bftest::GridKindsText());
    out.Add(bftest::ScrollKindsText());
    {
        // The AddRef before the write and the Release after it bracket the gallery's use, so the
        // window is held while WriteLayout walks it and given up once its text is added.
        guiWindow* gallery = bftest::BuildGallery();
        gallery->AddRef();
        out.Add(gui::WriteLayout(*gallery, gui::LayoutForm::Text));
        gallery->Release();
    }
    out.Add(bftest::SampleWindowText());
    // A copy of the sample with CR put before every LF, so "a\nb\n" becomes "a\r\nb\r\n", seeds
    // the text reader with CR LF line ends.
    std::string crlf;
    for (char c : bftest::SampleWindowText()) {
        if (c == '\n')
            crlf.push_back('\r');
        crlf.push_back(c);
    }
    out.Add(crlf);
    out.Add(bftest::NestedText(6));
    // A version 1.03 window written without the glyph id and without the window's alpha hit
    // testing field.
    bftest::GlyphFields old;
    old.withId = false;
    old.name = "old";
    bftest::WindowFields window;
    window.withAlphaHitTesting = false;
    out.Add(bftest::LayoutText("1.03").Section("[Window]").Window(window).Widget(true, "").Glyph(old).Str());
    bftest::GlyphFields placeholder;
    placeholder.name = "alone";
    out.Add(bftest::LayoutText("1.11").Placeholder(placeholder, "root placeholder").Str());
    // Empty samples and those starting with 'B' go to the binary corpus; the rest come here, even
    // ones whose first letter is not 'T'.
    for (const auto& bad : bftest::MalformedLayouts())
        if (!bad.bytes.empty() && bad.bytes[0] != 'B')
            out.Add(bad.bytes);
    return out.Finish();
}
