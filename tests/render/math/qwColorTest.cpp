/*
 * Checks qwColor and qwColorRGBA. qwColor clamps every channel to 0..1 when built or copied, and
 * again when packed, treating NaN as 0. It packs with truncation and has text and binary forms.
 * qwColorRGBA stores its values as given and clamps only in ToARGB, which rounds. Reads that fail
 * must leave the colour as it was.
 */
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "render/math/qwColor.h"
#include "services/base/qwArchive.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One input colour, the fields qwColor must store for it, and its packed value from each class,
// with alpha in the top byte.
struct ColorCase
{
    const char* name;
    float in[4];
    float stored[4];
    std::uint32_t argb;     // qwColor::GetARGB (truncates)
    std::uint32_t rgbaArgb; // qwColorRGBA::ToARGB of the same four inputs (rounds)
};

class ColorPackingTest : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(ColorPackingTest, ClampsOnStoreAndPacks)
{
    const ColorCase& c = GetParam();
    const qwColor col(c.in[0], c.in[1], c.in[2], c.in[3]);
    EXPECT_EQ(col.r, c.stored[0]);
    EXPECT_EQ(col.g, c.stored[1]);
    EXPECT_EQ(col.b, c.stored[2]);
    EXPECT_EQ(col.a, c.stored[3]);
    EXPECT_EQ(col.GetARGB(), c.argb) << std::hex << col.GetARGB();
    const qwColorRGBA raw{c.in[0], c.in[1], c.in[2], c.in[3]};
    EXPECT_EQ(raw.ToARGB(), c.rgbaArgb) << std::hex << raw.ToARGB();
}

INSTANTIATE_TEST_SUITE_P(
    Math, ColorPackingTest,
    ::testing::Values(
        ColorCase{"OutOfRange", {1.5f, -0.2f, 0.5f, 2.0f}, {1, 0, 0.5f, 1}, 0xFFFF007Fu, 0xFFFF0080u},
        // NaN is "not above 0"; 0.999 x 255 = 254.7 truncates to 254 but rounds to 255.
        ColorCase{
            "NaNNegativeZeroOneAndAlmostOne", {kNaN, -0.0f, 1.0f, 0.999f}, {0, 0, 1, 0.999f}, 0xFE0000FFu, 0xFF0000FFu},
        ColorCase{"Fractions", {0.25f, 0.75f, 0.1f, 0.0f}, {0.25f, 0.75f, 0.1f, 0}, 0x003FBF19u, 0x0040BF1Au},
        ColorCase{"InfinitiesClamp",
                  {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0, 1},
                  {1, 0, 0, 1},
                  0xFFFF0000u,
                  0xFFFF0000u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(qwColor, ConstructorsAndLerp)
{
    // A default colour is opaque white. The three-argument constructor sets alpha to 1 and still
    // clamps the rest.
    const qwColor white;
    EXPECT_EQ(white.GetARGB(), 0xFFFFFFFFu);
    const qwColor rgb(0.5f, 2.0f, -1.0f);
    EXPECT_EQ(rgb, qwColor(0.5f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(qwColor::Lerp(qwColor(0, 0, 0, 0), white, 0.25f), qwColor(0.25f, 0.25f, 0.25f, 0.25f));
    // Lerp with t = 2 reaches 2 in every channel, and the constructor brings each back to 1.
    EXPECT_EQ(qwColor::Lerp(qwColor(0, 0, 0, 0), white, 2.0f), white); // clamped by the constructor

    // Fields are public: a copy clamps again and packing never sees an out-of-range value.
    qwColor wild;
    // Writing fields directly bypasses the constructor. GetARGB still clamps the 7 to 0xFF and
    // packs the NaN as 0x00.
    wild.r = 7.0f;
    wild.g = kNaN;
    EXPECT_EQ(wild.GetARGB(), 0xFFFF00FFu);
    const qwColor copy(wild);
    EXPECT_EQ(copy.r, 1.0f);
    EXPECT_EQ(copy.g, 0.0f);

    const qwColorRGBA unclamped{2.0f, -3.0f, 0.5f, 1.0f};
    EXPECT_EQ(unclamped.r, 2.0f); // stored as given
    EXPECT_EQ(unclamped.ToARGB(), 0xFFFF0080u);
}

TEST(qwColor, TextForm)
{
    std::ostringstream out;
    qwColor().WriteText(out);
    EXPECT_EQ(out.str(), "1 1 1 1");
    std::ostringstream out2;
    qwColor(0.5f, 0.25f, 0, 0.125f).WriteText(out2);
    EXPECT_EQ(out2.str(), "0.5 0.25 0 0.125");

    const qwColor src(0.1f, 0.2f, 0.3f, 0.4f);
    std::stringstream round;
    // Nine significant digits are enough for any float to survive the text round trip exactly, so
    // the read-back compares equal.
    round.precision(9);
    src.WriteText(round);
    qwColor back(0, 0, 0, 0);
    EXPECT_TRUE(back.ReadText(round));
    EXPECT_EQ(back, src);

    // Any whitespace separates the four numbers, and values read from text are clamped like
    // constructor arguments.
    std::istringstream clamps("2 -1\n 0.5\t0.5");
    EXPECT_TRUE(back.ReadText(clamps));
    EXPECT_EQ(back, qwColor(1, 0, 0.5f, 0.5f));
}

TEST(qwColor, BinaryForm)
{
    std::stringbuf buf;
    qwOutArchive out(&buf);
    qwColor(0.25f, 0.5f, 0.75f, 1.0f).WriteBinary(out);
    ASSERT_FALSE(out.Failed());
    const std::string bytes = buf.str();
    // Four little-endian floats: 0.25 is 0x3E800000, 1.0 is 0x3F800000.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x80\x3E", 4));
    EXPECT_EQ(bytes.substr(12, 4), std::string("\x00\x00\x80\x3F", 4));

    // The 16 bytes written above are read straight back, which proves the two forms agree.
    std::stringbuf in(bytes);
    qwInArchive archive(&in);
    qwColor back(0, 0, 0, 0);
    EXPECT_TRUE(back.ReadBinary(archive));
    EXPECT_EQ(back, qwColor(0.25f, 0.5f, 0.75f, 1.0f));

    // Stored values outside 0..1 are clamped on the way in.
    std::stringbuf wild;
    qwOutArchive wout(&wild);
    // NaN in the alpha slot comes back as 0, matching the constructor's rule.
    wout.WriteFloat(2.0f).WriteFloat(-1.0f).WriteFloat(0.5f).WriteFloat(std::numeric_limits<float>::quiet_NaN());
    std::stringbuf wildIn(wild.str());
    qwInArchive win(&wildIn);
    EXPECT_TRUE(back.ReadBinary(win));
    EXPECT_EQ(back, qwColor(1, 0, 0.5f, 0));
}

TEST(qwColor, ShortBinaryLeavesColourUnchanged)
{
    // Every length here is short of the 16 bytes needed. Even 4 or 15 bytes, enough for some
    // channels, must leave all four fields unchanged and the archive marked failed.
    for (std::size_t n : {0u, 3u, 4u, 15u}) {
        std::stringbuf buf(std::string(n, '\x01'));
        qwInArchive in(&buf);
        qwColor c(0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_FALSE(c.ReadBinary(in)) << n;
        EXPECT_TRUE(in.Failed());
        EXPECT_EQ(c, qwColor(0.5f, 0.5f, 0.5f, 0.5f));
    }
}

// Each string is either missing a number or has a non-number among the first four tokens. ReadText
// must fail, leave the stream in a failed state and keep the colour.
class ColorBadTextTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ColorBadTextTest, LeavesColourUnchanged)
{
    std::istringstream in(GetParam());
    qwColor c(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(c.ReadText(in));
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(c, qwColor(0.5f, 0.5f, 0.5f, 0.5f));
}

INSTANTIATE_TEST_SUITE_P(Math, ColorBadTextTest, ::testing::Values("", "1 0 1", "a b c d", "0.5 0.5 x 1", "1 1 1 -"));

} // namespace
