/*
 * Tests how font pages are planned, packed and rendered. PlanFontPage picks a page side from the
 * pixel size and the device's texture width limit, and returns a glyph scale below 1 when the
 * limit cuts the side. PackGlyphs lays glyph bitmaps out in rows with a one-texel gap and turns
 * their coverage into 16-bit texels. RenderFontPage runs the same steps over a real face, found
 * here through MatchFontPattern.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/fonts/qwFontBuilder.h"

namespace {

// One planning case: the pixel size and width limit given, and the side and glyph scale expected
// back.
struct PlanCase
{
    std::uint32_t size, maxWidth, side;
    float scale;
};

class FontPagePlan : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(FontPagePlan, SideAndScale)
{
    std::uint32_t side = 0;
    float scale = 0;
    PlanFontPage(GetParam().size, GetParam().maxWidth, side, scale);
    EXPECT_EQ(side, GetParam().side);
    EXPECT_FLOAT_EQ(scale, GetParam().scale);
}

// Sizes up to 20 take 256, sizes 21 to 40 take 512, and size 41 takes 1024. A smaller limit caps
// the side, and the scale becomes limit over full side: 512 / 1024 = 0.5 for size 41.
INSTANTIATE_TEST_SUITE_P(Cases, FontPagePlan,
                         ::testing::Values(PlanCase{16, 2048, 256, 1}, PlanCase{20, 2048, 256, 1},
                                           PlanCase{21, 2048, 512, 1}, PlanCase{40, 2048, 512, 1},
                                           PlanCase{41, 2048, 1024, 1}, PlanCase{41, 512, 512, 0.5f},
                                           PlanCase{60, 256, 256, 0.25f}));

// A w by h glyph bitmap with every coverage byte set to v.
qwGlyphBitmap Box(std::uint32_t w, std::uint32_t h, std::uint8_t v)
{
    qwGlyphBitmap b;
    b.width = w;
    b.rows = h;
    b.coverage.assign(std::size_t{w} * h, v);
    return b;
}

TEST(PackGlyphs, RowsGapsAndTexels)
{
    std::array<qwGlyphBitmap, qwFontData::GlyphCount> bitmaps;
    for (auto& b : bitmaps)
        b = Box(10, 5, 0xAB);
    bitmaps[1] = Box(10, 9, 0xFF); // the tallest of the first row
    qwFontPage page;
    page.data.pageWidth = page.data.pageHeight = 64;
    // 64 wide: five glyphs of 10 with a gap each fit (5 x 11 = 55), the sixth opens a new row.
    const int unplaced = PackGlyphs(bitmaps, page);
    const auto& g = page.data.glyphs;
    // Glyph 0 sits at u 0 and is 10 wide, so the one-texel gap puts glyph 1 at 11.
    EXPECT_FLOAT_EQ(g[1].uMin * 64, 11);
    EXPECT_FLOAT_EQ(g[2].uMin * 64 - g[1].uMax * 64, 1);
    EXPECT_FLOAT_EQ(g[5].uMin, 0);
    // The second row starts at 9, the height of the first row's tallest glyph, with no gap between
    // rows.
    EXPECT_FLOAT_EQ(g[5].vMin * 64, 9);
    // Coverage 0xAB becomes 0xAFFF: its high four bits become the alpha over white.
    EXPECT_EQ(page.texels[0], 0xAFFF);
    EXPECT_EQ(page.texels[10], 0); // the gap
    // Row 8, column 11 is the bottom-left texel of glyph 1, which is 9 rows tall.
    EXPECT_EQ(page.texels[8 * 64 + 11], 0xFFFF);
    // The page holds 5 per row, rows of 9 then 5: 12 rows, 60 glyphs; the rest do not fit.
    EXPECT_EQ(unplaced, 95 - 5 - 11 * 5);
    EXPECT_TRUE(page.placed[59]);
    EXPECT_FALSE(page.placed[60]);
    // A glyph left off the page keeps an empty rectangle.
    EXPECT_FLOAT_EQ(g[60].uMax, 0);
    EXPECT_EQ(page.texels.size(), 64u * 64u);
}

TEST(PackGlyphs, AGlyphWiderThanThePageIsLeftOut)
{
    std::array<qwGlyphBitmap, qwFontData::GlyphCount> bitmaps;
    // This glyph is wider than the 256 page, so it is skipped and takes no room, and glyph 1 lands
    // at the origin.
    bitmaps[0] = Box(300, 2, 1);
    bitmaps[1] = Box(3, 2, 0xFF);
    qwFontPage page;
    page.data.pageWidth = page.data.pageHeight = 256;
    PackGlyphs(bitmaps, page);
    EXPECT_FALSE(page.placed[0]);
    EXPECT_TRUE(page.placed[1]);
    EXPECT_EQ(page.texels[0], 0xFFFF);
}

std::string SansFile()
{
    std::string path;
    // EXPECT rather than ASSERT: a failed match is reported, and the empty path is still returned.
    EXPECT_TRUE(MatchFontPattern("DejaVu Sans", path));
    return path;
}

TEST(RenderFontPage, ShrunkPageKeepsGlyphSizesWithinTenPercent)
{
    const std::string file = SansFile();
    qwFontPage full, shrunk;
    // A limit of 0 leaves the page at its full side of 1024. A limit of 512 halves it and sets
    // scale 0.5.
    ASSERT_TRUE(RenderFontPage(file, 41, 0, 0, full));
    ASSERT_TRUE(RenderFontPage(file, 41, 0, 512, shrunk));
    EXPECT_EQ(full.data.pageWidth, 1024u);
    EXPECT_EQ(shrunk.data.pageWidth, 512u);
    EXPECT_FLOAT_EQ(shrunk.data.glyphScale, 0.5f);
    EXPECT_EQ(shrunk.data.lineHeight, full.data.lineHeight);
    for (int i = 1; i < qwFontData::GlyphCount; ++i) {
        ASSERT_TRUE(full.placed[i] && shrunk.placed[i]) << i;
        const float a = (full.data.glyphs[i].uMax - full.data.glyphs[i].uMin) * 1024;
        // The shrunk width is scaled back up by 1 / 0.5. It may differ from the full width by 10
        // percent or 2 texels, whichever is larger.
        const float b = (shrunk.data.glyphs[i].uMax - shrunk.data.glyphs[i].uMin) * 512 / 0.5f;
        EXPECT_LE(std::fabs(a - b), std::max(2.0f, a * 0.1f)) << char(32 + i);
        // Advances, like the line height, keep their unscaled values.
        EXPECT_EQ(shrunk.data.glyphs[i].advance, full.data.glyphs[i].advance);
    }
}

TEST(RenderFontPage, SixtyPixelsOnASmallDeviceAllFit)
{
    qwFontPage page;
    ASSERT_TRUE(RenderFontPage(SansFile(), 60, 0, 256, page));
    EXPECT_FLOAT_EQ(page.data.glyphScale, 0.25f);
    // Every glyph, the space at index 0 included, must find room on the 256 page at scale 0.25.
    for (int i = 0; i < qwFontData::GlyphCount; ++i)
        EXPECT_TRUE(page.placed[i]) << i;
}

TEST(RenderFontPage, MissingFileFails)
{
    qwFontPage page;
    EXPECT_FALSE(RenderFontPage("/nonexistent/face.ttf", 16, 0, 0, page));
}

} // namespace
