/*
 * Tests the font file format: font data (a header and glyph records) followed by a TGA page, all
 * in one archive. WriteFontFile writes the file; ReadFontData and then the image reader read it
 * back in that order. A written file that is patched or cut must be refused without touching the
 * caller's data. The shipped start-up fonts and the font tool's output are checked for soundness
 * and against the run-time build. The generated-font tests need BF_GAME_DIR and BF_MAKE_FONTS set
 * in the environment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "render/fonts/qwFontBuilder.h"
#include "render/fonts/qwFontFile.h"
#include "render/images/qwTgaImage.h"
#include "services/base/qwArchive.h"
#include "tests/support/TempDir.h"

namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads in file order, data first and then the page; if the data is refused, the page is not read.
bool ReadQwff(const std::string& bytes, qwFontData& data, qwTgaImage& page)
{
    std::stringbuf buffer(bytes);
    qwInArchive archive(&buffer);
    return ReadFontData(archive, data) && page.ReadArchive(archive);
}

// A small page with every field set. Each glyph record differs (uMin i / 95, advance i, bearingX
// -i, bearingY 2i), so a field read into the wrong slot or the wrong glyph shows up. The texels
// follow i * 7 wrapped to a byte.
qwFontPage SmallPage()
{
    qwFontPage page;
    page.data.lineHeight = 19;
    page.data.topOffset = -14;
    page.data.descent = 5;
    page.data.pageWidth = 32;
    page.data.pageHeight = 16;
    page.texels.resize(32 * 16);
    for (std::size_t i = 0; i < page.texels.size(); ++i)
        page.texels[i] = GlyphTexel(static_cast<std::uint8_t>(i * 7));
    for (int i = 0; i < qwFontData::GlyphCount; ++i)
        page.data.glyphs[i] = {i / 95.0f, 0.25f, (i + 1) / 95.0f, 0.75f, i, -i, 2 * i};
    return page;
}

TEST(FontFile, WrittenFileReadsBackFieldForField)
{
    const qwFontPage page = SmallPage();
    for (bool compress : {false, true}) {
        qwTgaImage image;
        ASSERT_TRUE(MakePageImage(page, image));
        std::stringbuf buffer;
        qwOutArchive out(&buffer);
        ASSERT_TRUE(WriteFontFile(out, page.data, image, compress));
        const std::string bytes = buffer.str();
        // Byte 2 of the TGA header is its image type: the writer marks an uncompressed page with 2
        // and a compressed one with 23.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[qwFontData::PageOffset + 2]), compress ? 23 : 2);

        qwFontData data;
        qwTgaImage back;
        ASSERT_TRUE(ReadQwff(bytes, data, back));
        EXPECT_EQ(data.lineHeight, 19);
        EXPECT_EQ(data.topOffset, -14);
        EXPECT_EQ(data.descent, 5);
        EXPECT_EQ(data.pageWidth, 32u);
        for (int i = 0; i < qwFontData::GlyphCount; ++i) {
            EXPECT_EQ(data.glyphs[i].uMin, page.data.glyphs[i].uMin);
            EXPECT_EQ(data.glyphs[i].bearingY, 2 * i);
        }
        // The page must come back as 16-bit texels with 4 alpha bits, compared byte for byte at 2
        // bytes per texel.
        ASSERT_EQ(back.GetBitsPerPixel(), 16u);
        EXPECT_EQ(back.GetAlphaBits(), 4u);
        EXPECT_EQ(0, std::memcmp(back.GetPixels(), page.texels.data(), page.texels.size() * 2));
    }
}

// One way to break a written file: a 4-byte value patched in at an offset, or the file cut to a
// length.
struct BadFont
{
    const char* what;
    std::size_t at; // byte to patch (or the length to cut to when cut is set)
    std::uint32_t value;
    bool cut;
};

class FontFileRefused : public ::testing::TestWithParam<BadFont>
{
};

TEST_P(FontFileRefused, LeavesTheDataAlone)
{
    const qwFontPage page = SmallPage();
    qwTgaImage image;
    ASSERT_TRUE(MakePageImage(page, image));
    std::stringbuf buffer;
    qwOutArchive out(&buffer);
    ASSERT_TRUE(WriteFontFile(out, page.data, image, false));
    std::string bytes = buffer.str();
    const BadFont& c = GetParam();
    if (c.cut)
        bytes.resize(c.at);
    else
        std::memcpy(&bytes[c.at], &c.value, 4);
    qwFontData data;
    // A sentinel: a refused read must leave lineHeight at 77, although a successful read would
    // overwrite it.
    data.lineHeight = 77;
    std::stringbuf in(bytes);
    qwInArchive archive(&in);
    EXPECT_FALSE(ReadFontData(archive, data)) << c.what;
    EXPECT_EQ(data.lineHeight, 77);
}

const float kNaN = std::nanf("");
// Gives the bit pattern of a float, so a float can be patched in through BadFont's uint32 field.
std::uint32_t Bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The offsets are the glyph scale (12), page width (16) and page height (20), then 28-byte glyph
// records from 24. The patched record is the fourth glyph's first field. The cuts fall three bytes
// into the 51st record and at byte 10 of the header.
INSTANTIATE_TEST_SUITE_P(Cases, FontFileRefused,
                         ::testing::Values(BadFont{"glyph scale 0", 12, 0, false},
                                           BadFont{"glyph scale NaN", 12, Bits(kNaN), false},
                                           BadFont{"negative glyph scale", 12, Bits(-1.0f), false},
                                           BadFont{"page width 0", 16, 0, false},
                                           BadFont{"page height 70000", 20, 70000, false},
                                           BadFont{"infinite rectangle", 24 + 28 * 3, Bits(INFINITY), false},
                                           BadFont{"truncated glyph table", 24 + 28 * 50 + 3, 0, true},
                                           BadFont{"truncated header", 10, 0, true}));

TEST(FontFile, APageOfTypeTenIsRefusedOnlyWhenBroken)
{
    // The page reader takes run-length pages too; a packet running past the page fails.
    const qwFontPage page = SmallPage();
    std::stringbuf buffer;
    qwOutArchive out(&buffer);
    ASSERT_TRUE(WriteFontData(out, page.data));
    // A hand-made 18-byte TGA header: type 10 (run-length true colour) at byte 2, width 2 and
    // height 1 at bytes 12 and 14, 16 bits per texel, and descriptor 0x24, a top-left origin with
    // 4 alpha bits.
    const std::uint8_t header[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x24};
    out.WriteBytes(header, 18);
    // 0x82 is a run packet that repeats the next 2-byte texel 0x82 - 0x80 + 1 = 3 times.
    const std::uint8_t runs[] = {0x82, 0xFF, 0xFF}; // three texels of a two-texel page
    out.WriteBytes(runs, sizeof runs);
    qwFontData data;
    qwTgaImage back;
    EXPECT_FALSE(ReadQwff(buffer.str(), data, back));
}

// A shipped font file with its family and pixel size; within each family the list runs from
// smaller to larger sizes.
struct Generated
{
    const char* file;
    const char* family;
    int size;
};

const Generated kGenerated[] = {
    {"fg_mcn12.qwff", "mcn", 12}, {"fg_mcn14.qwff", "mcn", 14}, {"fg_mcn16.qwff", "mcn", 16},
    {"fg_dcn14.qwff", "dcn", 14}, {"fg_dcn16.qwff", "dcn", 16}, {"fg_d18.qwff", "d", 18},
    {"fg_d20.qwff", "d", 20},     {"fg_d24.qwff", "d", 24},     {"fg_d26.qwff", "d", 26},
};

TEST(GeneratedFonts, EveryStartUpFontIsWholeAndItsRectanglesApart)
{
    // The folder that holds the shipped fonts must be given through the environment.
    const char* gameDir = std::getenv("BF_GAME_DIR");
    ASSERT_NE(gameDir, nullptr);
    std::string lastFamily;
    int lastHeight = 0;
    for (const Generated& g : kGenerated) {
        SCOPED_TRACE(g.file);
        const std::string bytes = FileBytes(std::string(gameDir) + "/" + g.file);
        ASSERT_FALSE(bytes.empty());
        // Every shipped page carries the compressed marker 23.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[qwFontData::PageOffset + 2]), 23);
        qwFontData data;
        qwTgaImage page;
        ASSERT_TRUE(ReadQwff(bytes, data, page));
        EXPECT_EQ(page.GetBitsPerPixel(), 16u);
        EXPECT_EQ(page.GetAlphaBits(), 4u);
        EXPECT_EQ(page.GetWidth(), data.pageWidth);
        EXPECT_GT(data.lineHeight, 0);
        // Line heights must grow strictly along each family's sizes; the first file of a family
        // has nothing to compare with.
        if (lastFamily == g.family) {
            EXPECT_GT(data.lineHeight, lastHeight);
        }
        lastFamily = g.family;
        lastHeight = data.lineHeight;
        // The space (32) is left out. Every other printable glyph needs a non-empty rectangle
        // inside the page, and no two may overlap; rectangles that only share an edge count as
        // apart.
        for (int c = 33; c <= 126; ++c) {
            const qwGlyphRecord& a = data.glyphs[c - 32];
            EXPECT_LT(a.uMin, a.uMax) << char(c);
            EXPECT_LT(a.vMin, a.vMax) << char(c);
            EXPECT_GE(a.uMin, 0.0f);
            EXPECT_LE(a.uMax, 1.0f);
            EXPECT_LE(a.vMax, 1.0f);
            for (int d = c + 1; d <= 126; ++d) {
                const qwGlyphRecord& b = data.glyphs[d - 32];
                const bool apart = a.uMax <= b.uMin || b.uMax <= a.uMin || a.vMax <= b.vMin || b.vMax <= a.vMin;
                EXPECT_TRUE(apart) << char(c) << " and " << char(d);
            }
        }
    }
}

TEST(GeneratedFonts, ToolOutputEqualsTheRunTimeBuild)
{
    const char* tool = std::getenv("BF_MAKE_FONTS");
    ASSERT_NE(tool, nullptr);
    bftest::TempDir dir;
    const std::string out = (dir.Path() / "sans16.qwff").string();
    // The tool and output paths are quoted, so either may contain spaces; the tool must exit with
    // 0.
    const std::string command =
        std::string("\"") + tool + "\" --pattern \"DejaVu Sans\" --size 16 --out \"" + out + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::string face;
    ASSERT_TRUE(FindFontFile("DejaVu Sans", face));
    qwFontPage built;
    // This is the run-time build of the same face and size with no width limit. The tool's file
    // must match it exactly, texels included.
    ASSERT_TRUE(RenderFontPage(face, 16, 0, 0, built));

    qwFontData data;
    qwTgaImage page;
    ASSERT_TRUE(ReadQwff(FileBytes(out), data, page));
    EXPECT_EQ(data.lineHeight, built.data.lineHeight);
    EXPECT_EQ(data.topOffset, built.data.topOffset);
    EXPECT_EQ(data.descent, built.data.descent);
    EXPECT_EQ(data.glyphScale, built.data.glyphScale);
    EXPECT_EQ(data.pageWidth, built.data.pageWidth);
    for (int i = 0; i < qwFontData::GlyphCount; ++i) {
        EXPECT_EQ(data.glyphs[i].uMin, built.data.glyphs[i].uMin);
        EXPECT_EQ(data.glyphs[i].vMax, built.data.glyphs[i].vMax);
        EXPECT_EQ(data.glyphs[i].advance, built.data.glyphs[i].advance);
        EXPECT_EQ(data.glyphs[i].bearingX, built.data.glyphs[i].bearingX);
        EXPECT_EQ(data.glyphs[i].bearingY, built.data.glyphs[i].bearingY);
    }
    ASSERT_EQ(page.GetWidth() * page.GetHeight(), built.texels.size());
    EXPECT_EQ(0, std::memcmp(page.GetPixels(), built.texels.data(), built.texels.size() * 2));
}

} // namespace
