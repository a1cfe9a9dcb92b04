/*
 * Builds one window of drawing glyphs in code and writes it with the GUI's layout writer, in text
 * or in binary form. The two public functions both go through Write and differ only in the form
 * they ask for and, for binary, in copying the writer's string into a byte vector. Each glyph is
 * named, and that name is how a test finds it again after reading the fixture back.
 */
#include "tests/support/gui/DrawingFixtures.h"

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "gui/windows/guiWindow.h"

namespace bftest {

namespace {

std::string Write(gui::LayoutForm form)
{
    // At the origin, top-left aligned: a file's ReportedPos is replaced by its Position on reading.
    guiWindow window("drawing", guiCoord(0, 0), guiCoord(300, 200), 9);
    // The image is described through its parameter block before construction; the other glyphs are
    // set through their setters after it.
    guiImageParams image;
    image._Name = "icon";
    image._Filename = "UI\\icons\\gear.tga";
    image._Size = guiCoord(32, 32);
    image._BufferWidth = guiCoord(2, 2);
    image._ForeColor = qwColor(1, 1, 1, 0.5f);
    image._AlphaHitTesting = true;
    image._Filtering = 1;
    auto* icon = new guiImage(image);
    icon->SetName("icon");
    window.AddChild(icon);

    guiTextParams text;
    // The embedded newline is what makes this one text run two lines.
    text._Text = "Two\nlines";
    text._Position = guiCoord(10, 60);
    text._ForeColor = qwColor(1, 0.7f, 0.26f, 1);
    auto* label = new guiText(text);
    label->SetName("label");
    window.AddChild(label);

    auto* lines = new guiLines(2, 3.0f);
    // The second point uses guiCoord's four-value form, while the first uses two values.
    lines->AddSegment(guiCoord(0, 100), guiCoord(0.5f, 0, 100, 0));
    lines->SetName("rule");
    window.AddChild(lines);

    auto* box = new guiRectangle(guiCoord(20, 120), guiCoord(100, 50));
    box->SetName("box");
    box->SetBorderWidth(2);
    box->SetBorderColor(qwColor(1, 0, 0, 1));
    // BuildBorder runs only after the width and the colour are set.
    box->BuildBorder();
    window.AddChild(box);
    return gui::WriteLayout(window, form);
}

} // namespace

std::string DrawingKindsText()
{
    return Write(gui::LayoutForm::Text);
}

std::vector<std::uint8_t> DrawingKindsBinary()
{
    const std::string bytes = Write(gui::LayoutForm::Binary);
    // The string carries its own length, so every byte, zero bytes included, reaches the vector.
    return {bytes.begin(), bytes.end()};
}

} // namespace bftest
