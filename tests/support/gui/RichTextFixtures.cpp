/*
 * Builds a canonical fixture of rich-text and decorator widgets inside a 400 x 300 window and
 * serialises it with gui::WriteLayout, in text or binary form from one Write function. Each
 * decorator wraps a named placeholder built by the local helper. MarkupSamples is separate: plain
 * markup strings, not layouts.
 */
#include "tests/support/gui/RichTextFixtures.h"

#include "gui/decorators/guiBackground.h"
#include "gui/decorators/guiBorder.h"
#include "gui/decorators/guiCaption.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"

namespace bftest {

namespace {

// Every wrapped widget gets a name so that it can be found in the written layout.
guiPlaceholder* Placeholder(const char* name, float x, float y, float w, float h)
{
    auto* placeholder = new guiPlaceholder(guiCoord(x, y), guiCoord(w, h));
    placeholder->SetName(name);
    return placeholder;
}

std::string Write(gui::LayoutForm form)
{
    guiWindow window("richtext", guiCoord(0, 0), guiCoord(400, 300), 9);

    auto* story = new guiDisplayBox(guiCoord(10, 10), guiCoord(200, 100));
    story->SetName("story");
    story->GetCompositor()->SetParamLimit(50);
    // The story holds a real line feed in "two\nlines", whereas MarkupSamples carries a backslash
    // followed by 'n', as scripts write it.
    story->SetDisplay("title <text color 1 0 0 1>Red words</text> between <text align 2 font fg_dcn16>two\nlines</text>"
                      "<image filename \"UI\\icons\\gear.tga\" align 2 alpha 1 filter 1>");
    window.AddChild(story);

    auto* border = new guiBorder();
    border->SetName("frame");
    border->SetWidget(Placeholder("framed", 20, 150, 100, 40));
    border->SetWidth(3);
    border->SetColor(qwColor(1, 0, 0, 1));
    border->SetInner(qwColor(0, 0, 1, 1));
    // Already around its widget, as a loaded border makes itself.
    border->SetPosition(guiCoord(17, 147));
    border->SetSize(guiCoord(106, 46));
    window.AddChild(border);

    guiImageParams tile;
    tile._Filename = "UI\\tile.tga";
    tile._Tiling = true;
    auto* back = new guiBackground(Placeholder("behind", 150, 150, 80, 40), tile);
    back->SetName("back");
    window.AddChild(back);

    guiTextParams label;
    label._Text = "Ok";
    label._Position = guiCoord(4, 20);
    auto* caption = new guiCaption(Placeholder("ok button", 250, 150, 50, 30), label);
    caption->SetName("label");
    window.AddChild(caption);
    return gui::WriteLayout(window, form);
}

} // namespace

std::string RichTextKindsText()
{
    return Write(gui::LayoutForm::Text);
}

std::vector<std::uint8_t> RichTextKindsBinary()
{
    const std::string bytes = Write(gui::LayoutForm::Binary);
    return {bytes.begin(), bytes.end()};
}

// The first four samples are well formed. The rest carry a colour word where a number goes, a
// capitalised tag, an unknown attribute, a "name=value" attribute, an unclosed quote, a tag cut
// off before '>', and a run with no closing tag.
std::vector<std::string> MarkupSamples()
{
    return {
        "<text color .8 0 0 1>Warning:</text><text> the hopper is full.</text>",
        "<text color 1 0 0 1>Error</text><text>ok</text>",
        "<text align 2 font fg_dcn16>Mission Complete\\n</text><text>Speed: 80\\nSafety: 95</text>",
        "<image filename \"UI\\help\\controls.tga\" align 2><text>Use the left stick.</text>",
        "before <text color red 0 0 1>kept white</text> after <Text>ignored</Text>",
        "<text align 2 bogus 5>x</text><image filename=x><image filename \"open align 2>",
        "<text color 1 0 0 1",
        "<text>unterminated run \\n with a break",
    };
}

} // namespace bftest
