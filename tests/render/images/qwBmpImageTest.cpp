/*
 * Checks qwBmpImage against BMP bytes built by MakeBmp and read through a stream. Pixels come out
 * top-down without row padding, whichever way the file stores its rows. Whether 8-bit data gets a
 * palette follows the planes field, and the colour masks follow the compression field. The
 * signature is checked only when reading from a file. Every refused input leaves GetPixels null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "render/images/qwBmpImage.h"
#include "services/base/ByteReader.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"

namespace {

using bftest::BmpSpec;
using bftest::MakeBmp;

// The trailing 1, 0, 0 are the same arguments the file reader is given below.
bool ReadBytes(qwBmpImage& image, const std::vector<std::uint8_t>& bytes)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    return image.ReadStream(in, 1, 0, 0);
}

// Bytes 1 to n, all distinct and non-zero: Seq(3) is {1, 2, 3}.
std::vector<std::uint8_t> Seq(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i + 1);
    return v;
}

TEST(qwBmpImage, Rows24BitAreUnpaddedTopDownInMemory)
{
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.pixels = Seq(18);
    const auto file = MakeBmp(spec);
    // Two rows of 9 bytes, each followed by 3 bytes of padding.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    // The first file row is the bottom row of the image.
    EXPECT_EQ(file[54], 10);

    qwBmpImage image;
    ASSERT_TRUE(ReadBytes(image, file));
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetBitsPerPixel(), 24u);
    // The reader puts the rows back in top-down order and drops the 3 padding bytes of each, so
    // memory equals spec.pixels byte for byte.
    EXPECT_EQ(std::vector<std::uint8_t>(image.GetPixels(), image.GetPixels() + 18), spec.pixels);
    EXPECT_EQ(image.GetPixelFormat().redMask, 0xFF0000u);
}

TEST(qwBmpImage, NegativeHeightReadsTopDownRows)
{
    BmpSpec spec;
    spec.width = 1;
    spec.height = -2;
    spec.bits = 32;
    spec.pixels = Seq(8);
    qwBmpImage image;
    ASSERT_TRUE(ReadBytes(image, MakeBmp(spec)));
    // A height of -2 reads as 2. The rows are 4 bytes, needing no padding, and are kept in file
    // order.
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.GetPixels(), image.GetPixels() + 8), spec.pixels);
}

TEST(qwBmpImage, EightBitWithOnePlaneKeepsRawIndices)
{
    BmpSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.bits = 8;
    spec.pixels = {7, 200};
    qwBmpImage image;
    // With planes left at MakeBmp's default, no palette is read and the bytes stay indices.
    ASSERT_TRUE(ReadBytes(image, MakeBmp(spec)));
    EXPECT_EQ(image.GetPaletteCount(), 0u);
    EXPECT_EQ(image.GetPixels()[0], 7);
    EXPECT_EQ(image.GetPixels()[1], 200);
}

TEST(qwBmpImage, EightBitWithOtherPlanesTakesSwappedPalette)
{
    BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.bits = 8;
    spec.planes = 2;
    for (int i = 0; i < 256; ++i) {
        spec.extra.push_back(static_cast<std::uint8_t>(i)); // blue
        spec.extra.push_back(0x40);                         // green
        spec.extra.push_back(0x80);                         // red
        spec.extra.push_back(0);
    }
    spec.pixels = {3};
    qwBmpImage image;
    ASSERT_TRUE(ReadBytes(image, MakeBmp(spec)));
    ASSERT_EQ(image.GetPaletteCount(), 256u);
    // The 256 blue, green, red, zero entries come out red first: entry 5 becomes 0x80, 0x40, 5.
    EXPECT_EQ(image.GetPalette()[5][0], 0x80); // red first
    EXPECT_EQ(image.GetPalette()[5][1], 0x40);
    EXPECT_EQ(image.GetPalette()[5][2], 5);
}

TEST(qwBmpImage, FourBitRowsRoundUpToWholeBytes)
{
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bits = 4;
    spec.planes = 2;
    spec.extra.assign(16 * 4, 0);
    // 3 pixels of 4 bits is 12 bits, rounded up to 2 bytes per row, so two rows give 4 bytes. The
    // 64 zero bytes of extra are a 16-entry palette.
    spec.pixels = {0x12, 0x30, 0x45, 0x60};
    qwBmpImage image;
    ASSERT_TRUE(ReadBytes(image, MakeBmp(spec)));
    EXPECT_EQ(std::vector<std::uint8_t>(image.GetPixels(), image.GetPixels() + 4), spec.pixels);
}

struct MaskCase
{
    std::uint16_t bits;
    std::uint32_t compression;
    bool withMasks;
    std::uint32_t red, green, blue;
};

class BmpMasks : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(BmpMasks, MasksFollowTheCompressionField)
{
    const MaskCase& c = GetParam();
    BmpSpec spec;
    spec.bits = c.bits;
    spec.compression = c.compression;
    if (c.withMasks)
        spec.extra = bftest::ByteBuilder().U32(c.red).U32(c.green).U32(c.blue).Data();
    // One pixel of bits / 8 bytes. Masks are read from extra only when the case supplies them.
    spec.pixels.assign(c.bits / 8, 0);
    qwBmpImage image;
    ASSERT_TRUE(ReadBytes(image, MakeBmp(spec)));
    const auto f = image.GetPixelFormat();
    EXPECT_EQ(f.redMask, c.red);
    EXPECT_EQ(f.greenMask, c.green);
    EXPECT_EQ(f.blueMask, c.blue);
}

// With compression 3 the given masks are used, even in reversed order at 32 bits. With compression
// 0, fixed masks follow the bit depth.
INSTANTIATE_TEST_SUITE_P(Cases, BmpMasks,
                         ::testing::Values(MaskCase{16, 3, true, 0xF800, 0x7E0, 0x1F},
                                           MaskCase{32, 3, true, 0xFF, 0xFF00, 0xFF0000},
                                           MaskCase{32, 0, false, 0xFF0000, 0xFF00, 0xFF},
                                           MaskCase{16, 0, false, 0x7C00, 0x3E0, 0x1F}));

TEST(qwBmpImage, SignatureIsRequiredOnlyByTheFileReader)
{
    BmpSpec spec;
    spec.signature = false;
    spec.pixels = {1, 2, 3};
    const auto bytes = MakeBmp(spec);
    qwBmpImage fromStream;
    EXPECT_TRUE(ReadBytes(fromStream, bytes));

    bftest::TempDir dir;
    const std::string path = (dir.Path() / "nosig.bmp").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    qwBmpImage fromFile;
    // A failed ReadFile leaves no pixels, and the same object still reads the signed file
    // afterwards.
    EXPECT_FALSE(fromFile.ReadFile(path, 1, 0, 0));
    EXPECT_EQ(fromFile.GetPixels(), nullptr);

    spec.signature = true;
    const auto good = MakeBmp(spec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(good.data(), 1, good.size(), f);
    std::fclose(f);
    EXPECT_TRUE(fromFile.ReadFile(path, 1, 0, 0));
}

struct BadBmp
{
    const char* what;
    std::vector<std::uint8_t> bytes;
};

std::vector<BadBmp> BadBmps()
{
    std::vector<BadBmp> cases;
    BmpSpec base;
    base.width = 2;
    base.height = 2;
    base.pixels = Seq(12);
    // A valid 2 by 2, 24-bit base: 6-byte rows padded to 8, 70 bytes in all. Truncating it to 30
    // bytes cuts into the 54-byte header, and dropping the last 8 bytes removes one padded row.
    const auto good = MakeBmp(base);
    cases.push_back({"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)});
    cases.push_back({"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 8)});
    BmpSpec s = base;
    s.pixelOffset = 20;
    cases.push_back({"pixel offset 20", MakeBmp(s)});
    s = base;
    s.pixelOffset = 100000;
    cases.push_back({"pixel offset past the end", MakeBmp(s)});
    s = base;
    s.width = -1;
    cases.push_back({"width -1", MakeBmp(s)});
    s = base;
    s.height = 0;
    cases.push_back({"height 0", MakeBmp(s)});
    s = base;
    s.width = 70000;
    s.height = 70000;
    s.pixels.clear();
    // A small default file whose header is patched at bytes 18 and 22 to claim 70000 by 70000, 4.9
    // billion pixels, without supplying them.
    auto huge = MakeBmp(BmpSpec{});
    std::memcpy(&huge[18], &s.width, 4);
    std::memcpy(&huge[22], &s.height, 4);
    cases.push_back({"70000 x 70000", huge});
    s = base;
    s.bits = 8;
    s.planes = 2;
    // 54 + 46 = 100 bytes before the pixels, where 256 four-byte palette entries need 1024.
    s.extra.assign(100 - 54, 0);
    s.pixels = {1, 2, 3, 4};
    cases.push_back({"palette of 256 in a short block", MakeBmp(s)});
    s = base;
    s.bits = 32;
    s.compression = 3;
    // Three 32-bit masks need 12 bytes, but only 4 are given.
    s.extra = {1, 2, 3, 4};
    cases.push_back({"masks without room", MakeBmp(s)});
    return cases;
}

class BmpRefused : public ::testing::TestWithParam<BadBmp>
{
};

TEST_P(BmpRefused, LeavesNoPixels)
{
    qwBmpImage image;
    EXPECT_FALSE(ReadBytes(image, GetParam().bytes)) << GetParam().what;
    EXPECT_EQ(image.GetPixels(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpRefused, ::testing::ValuesIn(BadBmps()));

} // namespace
