// Drawing glyphs on the headless OpenGL device, checked on read-back pixels over a black frame.

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/gui/GuiScene.h"

#include <array>

namespace {

using DrawingGl = bftest::GuiGlWindowTest;

const std::array<int, 3> kBlack{0, 0, 0};
const std::array<int, 3> kWhite{255, 255, 255};

TEST_F(DrawingGl, AnUntexturedImageLightsExactlyItsPixels)
{
    guiImageParams params;
    params._Position = guiCoord(10, 10);
    params._Size = guiCoord(4, 4);
    window->AddChild(new guiImage(params));
    const auto bgr = Frame();
    ASSERT_EQ(bgr.size(), 800u * 600u * 3u);
    for (int y = 8; y <= 15; ++y)
        for (int x = 8; x <= 15; ++x) {
            const bool inside = x >= 10 && x <= 13 && y >= 10 && y <= 13;
            const std::array<int, 3> expected = inside ? kWhite : kBlack;
            EXPECT_EQ(PixelRgb(bgr, x, y), expected) << x << "," << y;
        }
}

TEST_F(DrawingGl, ARectangleShowsItsBorderBandsAndItsFill)
{
    auto* rect = new guiRectangle(guiCoord(100, 100), guiCoord(100, 50));
    rect->SetFillColor(qwColor(0, 1, 0, 1));
    rect->SetBorderColor(qwColor(1, 0, 0, 1));
    rect->SetBorderWidth(2);
    window->AddChild(rect);
    const auto bgr = Frame();
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0};
    // The bands' horizontal edges lie exactly on pixel centres (line corners are not shifted), so
    // the rows at the edges depend on the device's tie rule; the rows inside are red whatever it is.
    for (const int y : {101, 149})
        EXPECT_EQ(PixelRgb(bgr, 150, y), red) << y;
    for (const int x : {100, 101, 198, 199})
        EXPECT_EQ(PixelRgb(bgr, x, 125), red) << x;
    EXPECT_EQ(PixelRgb(bgr, 150, 125), green);
    EXPECT_EQ(PixelRgb(bgr, 150, 103), green);
    EXPECT_EQ(PixelRgb(bgr, 150, 147), green);
    EXPECT_EQ(PixelRgb(bgr, 150, 98), kBlack);
    EXPECT_EQ(PixelRgb(bgr, 150, 151), kBlack);
}

TEST_F(DrawingGl, TextLightsPixelsOnlyInsideItsMeasuredRectangle)
{
    guiTextParams params;
    params._Text = "Hg";
    params._Position = guiCoord(200, 300);
    auto* text = new guiText(params);
    window->AddChild(text);
    const auto bgr = Frame();
    const gui::Rect r = text->Measure("Hg");
    ASSERT_GT(r.right, 0);
    int lit = 0;
    for (int y = 250; y < 350; ++y)
        for (int x = 180; x < 260; ++x) {
            if (PixelRgb(bgr, x, y) == kBlack)
                continue;
            ++lit;
            EXPECT_TRUE(x >= 200 + r.left - 1 && x <= 200 + r.right + 1 && y >= 300 + r.top - 1 &&
                        y <= 300 + r.bottom + 1)
                << x << "," << y;
        }
    EXPECT_GT(lit, 10);
}

// Bands whose edges lie on whole pixels light exactly the rows and columns from their top-left
// edge up to, not including, their bottom-right one.
TEST_F(DrawingGl, BandsAtWholePixelsLightExactlyTheirRowsAndColumns)
{
    auto* rect = new guiRectangle(guiCoord(300, 370), guiCoord(200, 100));
    rect->SetBorderColor(qwColor(1, 0, 0, 1));
    rect->SetBorderWidth(4);
    rect->SetFilled(false);
    window->AddChild(rect);
    auto* lines = new guiLines(1, 2.0f);
    lines->SetColor(qwColor(1, 1, 1, 1));
    ASSERT_TRUE(lines->AddSegment(guiCoord(100, 20), guiCoord(200, 20)));
    window->AddChild(lines);
    const auto bgr = Frame();
    const std::array<int, 3> red{255, 0, 0};
    for (int y = 366; y <= 473; ++y) {
        const bool band = (y >= 370 && y <= 373) || (y >= 466 && y <= 469);
        EXPECT_EQ(PixelRgb(bgr, 400, y), band ? red : kBlack) << "row " << y;
    }
    for (int x = 296; x <= 503; ++x) {
        const bool band = (x >= 300 && x <= 303) || (x >= 496 && x <= 499);
        EXPECT_EQ(PixelRgb(bgr, x, 420), band ? red : kBlack) << "column " << x;
    }
    for (int y = 16; y <= 24; ++y)
        EXPECT_EQ(PixelRgb(bgr, 150, y), y == 19 || y == 20 ? kWhite : kBlack) << "line row " << y;
    for (const int x : {98, 99, 100, 199, 200, 201})
        EXPECT_EQ(PixelRgb(bgr, x, 20), x >= 100 && x <= 199 ? kWhite : kBlack) << "line column " << x;
}

} // namespace
