/*
 * Checks reading and writing TGA images. Files built from a spec by a helper are read through a
 * stream, a byte reader, an archive, a path and a file handle. The pixels held afterwards are
 * compared with the spec's, top row first whatever the stored order. Plain and run-length files
 * must decode alike, and type 23 is accepted only by the archive reader. Writing goes both to
 * files, which end in the footer, and to archives with or without compression. Malformed inputs
 * must fail on both the stream and archive paths and leave no pixels or header behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "render/images/qwTgaImage.h"
#include "services/base/ByteReader.h"
#include "services/base/qwArchive.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"

namespace {

using bftest::MakeTga;
using bftest::TgaSpec;

// Bytes follow (i/7)*3 + i%2. The first three 16-bit pixels are bytes 0,1 and the fourth is 0,4,
// so the data holds both repeats and changes for run-length packets.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>((i / 7) * 3 + (i % 2)); // runs and changes both
    return v;
}

// Copies width*height*bytes-per-pixel held bytes with no row padding. An image without a pixel
// buffer gives an empty vector, so reads that hold nothing still compare.
std::vector<std::uint8_t> Held(const qwImage& image)
{
    const std::size_t n = std::size_t{image.GetWidth()} * image.GetHeight() * image.GetBitsPerPixel() / 8;
    return image.GetPixels() ? std::vector<std::uint8_t>(image.GetPixels(), image.GetPixels() + n)
                             : std::vector<std::uint8_t>{};
}

bool ReadStream(qwTgaImage& image, const std::vector<std::uint8_t>& bytes)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    return image.ReadStream(in, 1, 0, 0);
}

bool ReadArchive(qwTgaImage& image, const std::vector<std::uint8_t>& bytes)
{
    std::stringbuf buffer(std::string(bytes.begin(), bytes.end()));
    qwInArchive archive(&buffer);
    return image.ReadArchive(archive);
}

TEST(qwTgaImage, DescriptorBitFiveDecidesRowOrder)
{
    // 0x28 sets bit 5 (rows stored top first) with 8 alpha bits in the low nibble; 0x08 keeps the
    // 8 alpha bits with rows stored bottom first.
    for (std::uint8_t descriptor : {std::uint8_t{0x28}, std::uint8_t{0x08}}) {
        TgaSpec spec;
        spec.width = 2;
        spec.height = 3;
        spec.descriptor = descriptor;
        // 2*3 pixels of 4 bytes each.
        spec.pixels = Pattern(2 * 3 * 4);
        auto bytes = MakeTga(spec);
        qwTgaImage image;
        ASSERT_TRUE(ReadStream(image, bytes));
        EXPECT_EQ(Held(image), spec.pixels) << int(descriptor);
        EXPECT_EQ(image.GetAlphaBits(), 8u);
        // The stored first row is the top row only when the bit is set.
        EXPECT_EQ(std::memcmp(bytes.data() + 18, spec.pixels.data(), 8) == 0, (descriptor & 0x20) != 0);
    }
}

TEST(qwTgaImage, CompressedTypeOnlyThroughArchives)
{
    TgaSpec spec;
    // Type 23 is the type byte WriteArchive writes when asked to compress.
    spec.imageType = 23;
    spec.width = 4;
    spec.height = 4;
    spec.bits = 16;
    spec.pixels = Pattern(32);
    const auto bytes = MakeTga(spec);

    qwTgaImage fromStream;
    // The stream, byte-reader and file readers all refuse type 23; only ReadArchive decodes it.
    EXPECT_FALSE(ReadStream(fromStream, bytes));
    qw::ByteReader reader(bytes.data(), bytes.size());
    qwTgaImage parsed;
    EXPECT_FALSE(parsed.Parse(reader));
    qwTgaImage fromArchive;
    ASSERT_TRUE(ReadArchive(fromArchive, bytes));
    EXPECT_EQ(Held(fromArchive), spec.pixels);

    bftest::TempDir dir;
    const std::string path = (dir.Path() / "packed.tga").string();
    // Writes the same bytes to disk so the path-based reader is tried too.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    qwTgaImage fromFile;
    EXPECT_FALSE(fromFile.ReadFile(path));
}

TEST(qwTgaImage, RunLengthDecodesToTheTrueColourPixels)
{
    for (std::uint8_t bits : {std::uint8_t{16}, std::uint8_t{24}, std::uint8_t{32}}) {
        TgaSpec plain;
        // Width 37 and three pixel sizes, with rows stored bottom first. The type-10 copy of the
        // same spec must decode to the same held bytes as the plain one, and to the spec's pixels.
        plain.width = 37;
        plain.height = 5;
        plain.bits = bits;
        plain.descriptor = 0x00; // bottom-up too
        plain.pixels = Pattern(std::size_t{37} * 5 * bits / 8);
        TgaSpec runs = plain;
        runs.imageType = 10;
        qwTgaImage a, b;
        ASSERT_TRUE(ReadStream(a, MakeTga(plain)));
        ASSERT_TRUE(ReadStream(b, MakeTga(runs)));
        EXPECT_EQ(Held(a), Held(b));
        EXPECT_EQ(Held(b), plain.pixels);
    }
}

TEST(qwTgaImage, FileRoundTripEndsWithFooter)
{
    qwTgaImage image;
    // 3*2 pixels of 3 bytes is 18 bytes; descriptor 0x20 stores the top row first.
    ASSERT_TRUE(image.SetImage(3, 2, 24, 0x20, Pattern(18)));
    bftest::TempDir dir;
    const std::string path = (dir.Path() / "Round.TGA").string();
    ASSERT_TRUE(image.WriteFile(path));
    std::string bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[256];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
    }
    // An 18-byte header, 18 bytes of pixels and the 26-byte TGA footer, so no image ID or colour
    // map is written.
    ASSERT_EQ(bytes.size(), 18u + 18u + 26u);
    EXPECT_EQ(bytes.substr(bytes.size() - 18), std::string("TRUEVISION-XFILE.\0", 18));
    qwTgaImage back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(Held(back), Held(image));
    EXPECT_EQ(back.GetWidth(), 3u);

    std::FILE* f = std::fopen(path.c_str(), "rb");
    qwTgaImage fromHandle;
    EXPECT_TRUE(fromHandle.ReadFileHandle(f));
    // The handle reader stops after the header and pixels (18 + 18 = 36) and leaves the footer
    // unread.
    EXPECT_EQ(std::ftell(f), 36); // after the pixels, before the footer
    std::fclose(f);
    EXPECT_EQ(Held(fromHandle), Held(image));
}

TEST(qwTgaImage, ArchiveRoundTripWithAndWithoutCompression)
{
    qwTgaImage image;
    // 16*8 pixels of 2 bytes. 0x24 stores rows top first with 4 alpha bits, which GetAlphaBits
    // must report after each round trip.
    ASSERT_TRUE(image.SetImage(16, 8, 16, 0x24, Pattern(16 * 8 * 2)));
    for (bool compress : {false, true}) {
        std::stringbuf buffer;
        qwOutArchive out(&buffer);
        ASSERT_TRUE(image.WriteArchive(out, compress));
        const std::string bytes = buffer.str();
        // Byte 2 of a TGA header is the image type: 2 for plain true colour, 23 when compressed.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[2]), compress ? 23 : 2);
        qwTgaImage back;
        ASSERT_TRUE(ReadArchive(back, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
        EXPECT_EQ(Held(back), Held(image));
        EXPECT_EQ(back.GetAlphaBits(), 4u);
    }
}

struct BadTga
{
    const char* what;
    std::vector<std::uint8_t> bytes;
};

// Each case starts from a good 4*4, 32-bit plain file with 64 bytes of pixels and breaks one
// thing.
std::vector<BadTga> BadTgas()
{
    std::vector<BadTga> cases;
    TgaSpec base;
    base.width = 4;
    base.height = 4;
    base.pixels = Pattern(64);
    auto good = MakeTga(base);
    // Ten of the 18 header bytes.
    cases.push_back({"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)});
    cases.push_back({"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    TgaSpec s = base;
    s.colorMapType = 1;
    cases.push_back({"colour map type 1", MakeTga(s)});
    s = base;
    s.bits = 8;
    s.pixels = Pattern(16);
    cases.push_back({"8 bits", MakeTga(s)});
    s = base;
    s.imageType = 3;
    cases.push_back({"image type 3", MakeTga(s)});
    s = base;
    s.width = 0;
    s.pixels.clear();
    cases.push_back({"width 0", MakeTga(s)});
    s = base;
    s.imageType = 23;
    auto longer = MakeTga(s);
    // Overwrites the two bytes after the header with 0xFF so that the type-23 length read there
    // exceeds what the stream holds.
    longer[18] = 0xFF;
    longer[19] = 0xFF;
    cases.push_back({"type-23 length beyond the stream", longer});
    s = base;
    s.imageType = 23;
    // 60 and 68 bytes decode to fewer and more than the 64 bytes a 4*4, 32-bit image needs.
    s.pixels = Pattern(60);
    cases.push_back({"type 23 inflating short", MakeTga(s)});
    s.pixels = Pattern(68);
    cases.push_back({"type 23 inflating long", MakeTga(s)});
    s = base;
    s.imageType = 10;
    auto runs = MakeTga(s);
    // Keeps only the header and appends one run packet. The high bit marks a run and the low seven
    // bits plus one give 17 pixels, one more than the image's 16, followed by its single 4-byte
    // pixel.
    runs.resize(18);
    runs.push_back(0x80 | 16); // 17 pixels of a 16-pixel image
    runs.insert(runs.end(), {1, 2, 3, 4});
    cases.push_back({"run past the image", runs});
    s = base;
    s.imageType = 10;
    auto cut = MakeTga(s);
    // Cuts off the last three bytes of the run-length data.
    cut.resize(cut.size() - 3);
    cases.push_back({"truncated runs", cut});
    return cases;
}

class TgaRefused : public ::testing::TestWithParam<BadTga>
{
};

TEST_P(TgaRefused, ByStreamAndArchive)
{
    qwTgaImage a, b;
    EXPECT_FALSE(ReadStream(a, GetParam().bytes)) << GetParam().what;
    EXPECT_FALSE(ReadArchive(b, GetParam().bytes)) << GetParam().what;
    // A failed read leaves no pixel buffer on the stream path and no header on the archive path.
    EXPECT_EQ(a.GetPixels(), nullptr);
    EXPECT_EQ(b.GetHeader(), nullptr);
}

// Without a name generator the cases are numbered; the what text identifies them in failure
// messages.
INSTANTIATE_TEST_SUITE_P(Cases, TgaRefused, ::testing::ValuesIn(BadTgas()));

} // namespace
