// Every depth the encoder writes reads back through the program's BMP reader with the pixels that
// went in: the index depths keep their raw bytes (so a height written as a grey level is the level
// read back), the direct depths their bytes in top-down rows.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "render/images/qwBmpImage.h"
#include "render/images/qwBmpWriter.h"

namespace {

// Hands the encoder's bytes to the program's BMP stream reader through an in-memory copy and
// returns the reader's success flag.
bool Read(qwBmpImage& image, const std::vector<std::uint8_t>& bytes)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    return image.ReadStream(in);
}

// Fills n bytes with i*37+11 modulo 256. Because 37 is odd, any 256 consecutive bytes all differ
// (0 gives 11, 1 gives 48, 7 gives 14), so a byte in the wrong place changes the comparison.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return v;
}

// One encoder run. bits picks the encoder, and paletteEntries is both the palette size handed to
// the indexed encoder and the palette count expected back.
struct DepthCase
{
    const char* name;
    std::uint32_t bits;
    std::uint32_t width, height;
    std::size_t paletteEntries;
};

// Depths 8, 24 and 32 have their own encoders. Any other depth goes to the indexed encoder with
// paletteEntries zeroed entries, whose colours the test never reads.
std::vector<std::uint8_t> EncodeCase(const DepthCase& c, const std::vector<std::uint8_t>& pixels)
{
    switch (c.bits) {
    case 8:
        return qw::EncodeBmp8(c.width, c.height, pixels);
    case 24:
        return qw::EncodeBmp24(c.width, c.height, pixels);
    case 32:
        return qw::EncodeBmp32(c.width, c.height, pixels);
    default:
        return qw::EncodeBmpIndexed(c.width, c.height, c.bits,
                                    std::vector<std::array<std::uint8_t, 4>>(c.paletteEntries), pixels);
    }
}

class BmpWriterDepth : public ::testing::TestWithParam<DepthCase>
{
};

// Widths whose rows need padding at every depth, so a wrong stride shows as shifted rows.
const DepthCase kDepths[] = {
    {"Grey8", 8, 5, 3, 256}, {"Bgr24", 24, 3, 4, 0},  {"Bgra32", 32, 3, 2, 0},
    {"Index4", 4, 7, 3, 16}, {"Index1", 1, 13, 2, 2},
};

TEST_P(BmpWriterDepth, ReadsBackTheSameRowsWithItsHeader)
{
    const DepthCase& c = GetParam();
    // Bytes per row without padding, rounded up to whole bytes: Index1 at width 13 needs 13 bits,
    // so 2 bytes.
    const std::size_t packedRow = (std::size_t{c.width} * c.bits + 7) / 8;
    const std::vector<std::uint8_t> pixels = Pattern(packedRow * c.height);
    const std::vector<std::uint8_t> file = EncodeCase(c, pixels);
    ASSERT_FALSE(file.empty());
    // BMP rows are padded to a multiple of 4 bytes. The file size is the 54 bytes of file and info
    // header, 4 bytes per palette entry and the padded rows; for Grey8 that is 54 + 1024 + 8*3 =
    // 1102.
    const std::size_t row = (packedRow + 3) / 4 * 4;
    EXPECT_EQ(file.size(), 54 + c.paletteEntries * 4 + row * c.height);

    qwBmpImage image;
    ASSERT_TRUE(Read(image, file));
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.GetBitsPerPixel(), c.bits);
    EXPECT_EQ(image.GetInfoHeader().planes, 1);
    // A positive height is the BMP mark of bottom-up rows, so the pixel check below shows that
    // writing and reading together give back the caller's row order.
    EXPECT_GT(image.GetInfoHeader().height, 0);
    EXPECT_EQ(image.GetPaletteCount(), c.paletteEntries);
    // Only packedRow*height bytes are compared, so the reader must hold rows without the file's
    // padding; otherwise every row after the first would be shifted.
    EXPECT_EQ(std::vector<std::uint8_t>(image.GetPixels(), image.GetPixels() + pixels.size()), pixels);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpWriterDepth, ::testing::ValuesIn(kDepths),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST(BmpWriter, TheEightBitPaletteIsGreyWithEntryIAtLevelI)
{
    qwBmpImage image;
    // One row of two pixels at levels 0 and 200.
    ASSERT_TRUE(Read(image, qw::EncodeBmp8(2, 1, {0, 200})));
    ASSERT_EQ(image.GetPaletteCount(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        EXPECT_EQ(image.GetPalette()[i], (std::array<std::uint8_t, 4>{level, level, level, 0})) << i;
    }
    // The colours the indices stand for are the levels themselves.
    const std::vector<std::uint8_t> expanded = image.ExpandPalette();
    EXPECT_EQ(expanded, (std::vector<std::uint8_t>{0, 0, 0, 200, 200, 200}));
}

// encode is a plain function pointer, so each case is a capture-less lambda making one call that
// must fail.
struct RefusedCase
{
    const char* name;
    std::vector<std::uint8_t> (*encode)();
};

// Zero sizes, buffers one byte short of width*height*bytes (4*4 at 8 bits and 2*2 at 32 bits both
// need 16), an index depth the encoder does not take, and three palette entries for 1-bit indices,
// which can address only two.
const RefusedCase kRefused[] = {
    {"ZeroWidth", [] { return qw::EncodeBmp8(0, 4, std::vector<std::uint8_t>(16)); }},
    {"ZeroHeight", [] { return qw::EncodeBmp32(4, 0, std::vector<std::uint8_t>(16)); }},
    {"ShortBuffer", [] { return qw::EncodeBmp8(4, 4, std::vector<std::uint8_t>(15)); }},
    {"ShortBuffer32", [] { return qw::EncodeBmp32(2, 2, std::vector<std::uint8_t>(15)); }},
    {"TwoBitIndices", [] { return qw::EncodeBmpIndexed(4, 1, 2, {}, std::vector<std::uint8_t>(1)); }},
    {"PaletteTooLong",
     [] { return qw::EncodeBmpIndexed(2, 1, 1, std::vector<std::array<std::uint8_t, 4>>(3), {0xC0}); }},
};

class BmpWriterRefuses : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(BmpWriterRefuses, WithNoBytes)
{
    // Refusal is signalled by an empty byte vector rather than a partial file.
    EXPECT_TRUE(GetParam().encode().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpWriterRefuses, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
