// Rich text and decorators on the headless OpenGL device, checked on read-back pixels over a black
// frame: runs show in their colours inside the display box only, scrolled content moves, and a
// border's frame lies along the inside of its rectangle.

#include "gui/decorators/guiBorder.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/gui/GuiScene.h"

#include <array>

namespace {

class RichTextGl : public bftest::GuiGlWindowTest
{
protected:
    // Pixels of the rectangle (inclusive) that are of the colour.
    int Count(const std::vector<std::uint8_t>& bgr, int x0, int y0, int x1, int y1, std::array<int, 3> rgb)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += PixelRgb(bgr, x, y) == rgb ? 1 : 0;
        return n;
    }
    int Lit(const std::vector<std::uint8_t>& bgr, int x0, int y0, int x1, int y1)
    {
        return (x1 - x0 + 1) * (y1 - y0 + 1) - Count(bgr, x0, y0, x1, y1, {0, 0, 0});
    }
};

TEST_F(RichTextGl, RunsShowInTheirColoursOnlyInsideTheBox)
{
    auto* box = new guiDisplayBox(guiCoord(100, 100), guiCoord(120, 40));
    window->AddChild(box);
    box->SetDisplay("<text color 1 0 0 1>MMMM MMMM MMMM MMMM</text><text color 0 1 0 1>HHHH</text>");
    const auto bgr = Frame();
    EXPECT_GT(Count(bgr, 100, 100, 219, 139, {255, 0, 0}), 20);
    // Wrapped to the box's width: every lit pixel lies inside it, the green run included.
    EXPECT_EQ(Lit(bgr, 0, 0, 799, 99), 0);
    EXPECT_EQ(Lit(bgr, 220, 100, 799, 599), 0);
    // A text cut at a clip edge keeps the half-pixel offset of its quads, so the row just past the
    // box's bottom edge can take a sliver of the last visible line: the check starts one row on.
    EXPECT_EQ(Lit(bgr, 0, 141, 219, 599), 0);

    // Scrolled to its end, the first line leaves the box and nothing is drawn above it.
    box->ApplyVerticalPosition(1.0f);
    const auto scrolled = Frame();
    EXPECT_EQ(Lit(scrolled, 0, 0, 799, 99), 0);
    EXPECT_GT(Count(scrolled, 100, 100, 219, 139, {0, 255, 0}), 5);
}

// Lines appended to a live box between two frames, each append scrolling it to its end, are all
// drawn from the box's last place: the frame shows what a frame with every glyph rewritten shows.
TEST_F(RichTextGl, ManyAppendsBetweenFramesShowTheEndAsAFullRewriteDoes)
{
    auto* box = new guiDisplayBox(guiCoord(100, 100), guiCoord(120, 40));
    window->AddChild(box);
    Frame();
    guiTextParams line;
    line._ForeColor = qwColor(1.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 40; ++i) {
        line._Text = "MMMM " + std::to_string(i) + "\n";
        box->Append(line, 0);
    }
    Frame();
    for (int i = 40; i < 400; ++i) {
        line._Text = "MMMM " + std::to_string(i) + "\n";
        if (i == 399)
            line._ForeColor = qwColor(0.0f, 1.0f, 0.0f, 1.0f);
        box->Append(line, 0);
    }
    const auto appended = Frame();
    EXPECT_GT(Count(appended, 100, 100, 219, 139, {0, 255, 0}), 5);
    EXPECT_GT(Count(appended, 100, 100, 219, 139, {255, 0, 0}), 5);
    EXPECT_EQ(Lit(appended, 0, 0, 799, 99), 0);
    EXPECT_EQ(Lit(appended, 220, 100, 799, 599), 0);
    box->SetDirty(true);
    const auto rewritten = Frame();
    EXPECT_TRUE(appended == rewritten);
}

TEST_F(RichTextGl, ABordersFrameLiesAlongTheInsideOfItsRectangle)
{
    auto* border = new guiBorder();
    border->SetWidget(new guiPlaceholder(guiCoord(304, 204), guiCoord(92, 42)));
    border->SetWidth(4);
    border->SetColor(qwColor(0, 0, 1, 1));
    window->AddChild(border);
    const auto bgr = Frame();
    const std::array<int, 3> blue{0, 0, 255};
    // The border is 100 x 50 at (300, 200); its bands are 4 pixels wide inside that rectangle.
    for (const int x : {301, 302, 397, 398})
        EXPECT_EQ(PixelRgb(bgr, x, 225), blue) << x;
    for (const int y : {201, 202, 247, 248})
        EXPECT_EQ(PixelRgb(bgr, 350, y), blue) << y;
    EXPECT_EQ(Lit(bgr, 305, 205, 394, 244), 0);
    EXPECT_EQ(Lit(bgr, 0, 0, 799, 198), 0);
    EXPECT_EQ(Lit(bgr, 0, 252, 799, 599), 0);
}

} // namespace
