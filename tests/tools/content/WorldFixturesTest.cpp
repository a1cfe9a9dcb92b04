// The fixture writers of the jobsite tests: maps read back through the program's BMP reader with
// the levels and dots that were meant, textures and tones through their loaders, and a failed
// write that leaves nothing behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/audio/SoundFile.h"
#include "render/images/qwBmpImage.h"
#include "render/images/qwTgaImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailure.h"
#include "tools/content/SoundWriter.h"
#include "tools/content/WorldFixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace content;

// One sample of a height shape: the cell read back and the level the writer is expected to store
// there, after clamping into 0..255 and rounding.
struct ShapeCase
{
    const char* name;
    Shape shape;
    int column, row;
    std::uint8_t level; // as written
};

// A function-local static, built on first call, so the case list is ready when the INSTANTIATE
// line below asks for its size and names during registration. Worked from the cases: Ramp(10, 2.0)
// at column 5 gives 10 + 2 * 5 = 20; Ramp(10, 0.0, 1.5) at row 3 gives 14.5, written as 15. The
// bump falls from 70 at its centre to 60 two cells out and 50 at its radius of 4. The pit keeps 80
// out to its rim at distance 3, while (10, 11) lies about 3.6 away and keeps the flat 120. On
// Ramp(100, 1.0), column 9 is 109 and the pit takes it to 69.
const std::vector<ShapeCase>& ShapeCases()
{
    static const std::vector<ShapeCase> cases = {
        {"Flat", Flat(100), 3, 4, 100},
        {"FlatClampsHigh", Flat(300), 0, 0, 255},
        {"FlatClampsLow", Flat(-5), 0, 0, 0},
        {"RampAlongColumns", Ramp(10, 2.0), 5, 9, 20},
        {"RampAlongRows", Ramp(10, 0.0, 1.5), 5, 3, 15}, // 14.5 rounds away from zero
        {"BumpCentre", Bump(Flat(50), 8, 8, 4, 20), 8, 8, 70},
        {"BumpHalfway", Bump(Flat(50), 8, 8, 4, 20), 10, 8, 60},
        {"BumpRim", Bump(Flat(50), 8, 8, 4, 20), 12, 8, 50},
        {"PitCentre", Pit(Flat(120), 8, 8, 3, 40), 8, 8, 80},
        {"PitOnItsRim", Pit(Flat(120), 8, 8, 3, 40), 8, 11, 80},
        {"PitJustOutside", Pit(Flat(120), 8, 8, 3, 40), 10, 11, 120},
        {"PitOnARamp", Pit(Ramp(100, 1.0), 8, 8, 3, 40), 9, 8, 69},
    };
    return cases;
}

class ShapeLevel : public ::testing::TestWithParam<std::size_t>
{
};

// Writes a 17 x 13 map and checks each case's cell twice: in the bytes the BMP reader returns and
// in Levels, the array the writer works from.
TEST_P(ShapeLevel, IsWrittenAsTheLevelReadBack)
{
    const ShapeCase& c = ShapeCases()[GetParam()];
    bftest::TempDir dir;
    const std::string path = dir.Str() + "/maps/height.bmp";
    ASSERT_TRUE(HeightMap(path, 17, 13, c.shape));
    qwBmpImage image;
    ASSERT_TRUE(image.ReadFile(path));
    ASSERT_EQ(image.GetBitsPerPixel(), 8u);
    ASSERT_EQ(image.GetWidth(), 17u);
    ASSERT_EQ(image.GetHeight(), 13u);
    // Row 0 of the shape is the reader's first row.
    EXPECT_EQ(image.GetPixels()[c.row * 17 + c.column], c.level);
    // Levels is laid out like the image, row by row: cell (column, row) sits at row * 17 + column.
    EXPECT_EQ(Levels(17, 13, c.shape)[std::size_t(c.row * 17 + c.column)], c.level);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeLevel, ::testing::Range<std::size_t>(0, ShapeCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(ShapeCases()[info.param].name);
                         });

// Passing the same seed must give identical levels, and changing only the seed must change them.
// The bounds checked below come from 128 ± 24.
TEST(WorldFixtureNoise, IsSmoothBoundedAndFollowsItsSeed)
{
    const std::vector<std::uint8_t> a = Levels(64, 48, Noise(7, 128, 24, 16));
    EXPECT_EQ(a, Levels(64, 48, Noise(7, 128, 24, 16)));
    EXPECT_NE(a, Levels(64, 48, Noise(8, 128, 24, 16)));
    // These start at the opposite ends of the byte range, so the first sample sets both of them.
    int lowest = 255, highest = 0;
    for (int row = 0; row < 48; ++row)
        for (int column = 0; column < 64; ++column) {
            const int level = a[std::size_t(row * 64 + column)];
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
            // Neighbours differ by little: no cliffs in the ground.
            if (column + 1 < 64) {
                EXPECT_LE(std::abs(level - a[std::size_t(row * 64 + column + 1)]), 5) << column << "," << row;
            }
            if (row + 1 < 48) {
                EXPECT_LE(std::abs(level - a[std::size_t((row + 1) * 64 + column)]), 5) << column << "," << row;
            }
        }
    EXPECT_GE(lowest, 128 - 24);
    EXPECT_LE(highest, 128 + 24);
    EXPECT_GT(highest - lowest, 12); // it does vary
}

// Each depth holds the dots and black elsewhere; dots off the map are left out.
TEST(WorldFixturePlacement, DotsOnBlackAtEveryDepth)
{
    // The dot at column 10 lies outside the 10-wide map, so it must leave no trace at any depth.
    const std::vector<PlacementDot> dots = {
        {0, 0, {255, 0, 0}}, {4, 2, {0, 200, 10}}, {9, 5, {30, 40, 50}}, {10, 1, {1, 1, 1}}};
    for (const auto& [bits, depth] : {std::pair{PlacementBits::Bgr24, 24u}, std::pair{PlacementBits::Grey8, 8u},
                                      std::pair{PlacementBits::Bgra32, 32u}}) {
        SCOPED_TRACE(depth);
        bftest::TempDir dir;
        const std::string path = dir.Str() + "/props.bmp";
        ASSERT_TRUE(PlacementMap(path, 10, 6, dots, bits));
        qwBmpImage image;
        ASSERT_TRUE(image.ReadFile(path));
        ASSERT_EQ(image.GetBitsPerPixel(), depth);
        ASSERT_EQ(image.GetWidth(), 10u);
        ASSERT_EQ(image.GetHeight(), 6u);
        // Bytes per pixel. The reader's buffer is indexed as tightly packed rows of 10 pixels,
        // starting with row 0.
        const std::size_t bytes = depth / 8;
        std::map<std::tuple<int, int>, std::vector<std::uint8_t>> lit;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 10; ++column) {
                const std::uint8_t* p = image.GetPixels() + (std::size_t(row) * 10 + column) * bytes;
                std::vector<std::uint8_t> pixel(p, p + bytes);
                // Only pixels that are not black are recorded, so a dot whose channels all come
                // out zero would be missed. That happens at 8 bits, where the dot at (4, 2) is
                // absent from the expected map.
                if (pixel != std::vector<std::uint8_t>(bytes, 0))
                    lit[{column, row}] = pixel;
            }
        using Bytes = std::vector<std::uint8_t>;
        std::map<std::tuple<int, int>, Bytes> expected;
        // The grey map keeps each dot's first component: 255 and 30. 24-bit pixels store the
        // components in reverse order, and 32-bit pixels add an alpha of 255.
        if (depth == 8)
            expected = {{{0, 0}, Bytes{255}}, {{9, 5}, Bytes{30}}};
        else if (depth == 24)
            expected = {{{0, 0}, Bytes{0, 0, 255}}, {{4, 2}, Bytes{10, 200, 0}}, {{9, 5}, Bytes{50, 40, 30}}};
        else
            expected = {
                {{0, 0}, Bytes{0, 0, 255, 255}}, {{4, 2}, Bytes{10, 200, 0, 255}}, {{9, 5}, Bytes{50, 40, 30, 255}}};
        EXPECT_EQ(lit, expected);
    }
}

TEST(WorldFixtureTexture, TgaKeepsAlphaAndBmpDropsIt)
{
    bftest::TempDir dir;
    // Red is x * 10 and green is y * 10. Blue is always 7, and alpha is 255 only on the diagonal x
    // == y.
    const TexelFn texel = [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), 7,
                    static_cast<std::uint8_t>(x == y ? 255 : 0)};
    };
    const std::string tga = dir.Str() + "/fx/puff.tga";
    ASSERT_TRUE(Texture(tga, 8, 4, texel));
    qwTgaImage image;
    ASSERT_TRUE(image.ReadFile(tga));
    ASSERT_EQ(image.GetBitsPerPixel(), 32u);
    EXPECT_EQ(image.GetAlphaBits(), 8u);
    // For texel (3, 2), red is 30, green 20, blue 7 and alpha 0. The TGA stores these as blue,
    // green, red, alpha, which gives 7, 20, 30, 0.
    const std::uint8_t* p = image.GetPixels() + (2 * 8 + 3) * 4; // x 3, y 2
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 0);
    // Texel (2, 2) lies on the diagonal, so its alpha is 255.
    EXPECT_EQ(image.GetPixels()[(2 * 8 + 2) * 4 + 3], 255);

    // The upper-case extension must still pick the BMP writer, which writes 24 bits and drops
    // alpha.
    const std::string bmp = dir.Str() + "/colour.BMP";
    ASSERT_TRUE(Texture(bmp, 8, 4, texel));
    qwBmpImage colour;
    ASSERT_TRUE(colour.ReadFile(bmp));
    ASSERT_EQ(colour.GetBitsPerPixel(), 24u);
    const std::uint8_t* q = colour.GetPixels() + (2 * 8 + 3) * 3;
    EXPECT_EQ(q[0], 7);
    EXPECT_EQ(q[1], 20);
    EXPECT_EQ(q[2], 30);
}

TEST(WorldFixtureWav, IsAMonoToneOfItsLengthStartingFromSilence)
{
    bftest::TempDir dir;
    const std::string path = dir.Str() + "/Sounds/tone.wav";
    // A tone of a quarter second at 440 Hz, so the expected frame count is kSoundRate / 4.
    ASSERT_TRUE(Wav(path, 0.25, 440.0));
    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeWavFile(path, pcm, error)) << error;
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.rate, kSoundRate);
    EXPECT_EQ(pcm.Frames(), std::size_t(kSoundRate / 4));
    EXPECT_EQ(pcm.samples.front(), 0);
    int loudest = 0, crossings = 0;
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        loudest = std::max(loudest, std::abs(int(pcm.samples[i])));
        // Counts the changes of sign between neighbouring samples. A 440 Hz tone over 0.25 s makes
        // 110 periods, which gives 220 crossings, with 4 either way allowed.
        crossings += i > 0 && (pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0);
    }
    EXPECT_GT(loudest, 10000);
    EXPECT_NEAR(crossings, 2 * 440 / 4, 4); // two per period
}

// Nothing is left behind when a write fails: no file, no temporary beside it.
TEST(WorldFixtureFailure, AFailedWriteLeavesNoFile)
{
    bftest::TempDir dir;
    // A plain file is used as the folder of the next path, so that write cannot succeed.
    const std::string notAFolder = dir.Write("file", "x").string();
    EXPECT_FALSE(HeightMap(notAFolder + "/height.bmp", 4, 4, Flat(1)));
    // A map of zero width must also be refused.
    EXPECT_FALSE(HeightMap(dir.Str() + "/empty.bmp", 0, 4, Flat(1)));
    {
        // While each of these scopes lasts, writing is made to fail, and each writer must then
        // return false.
        bftest::ScopedWriteFailure failure(1);
        EXPECT_FALSE(PlacementMap(dir.Str() + "/props.bmp", 4, 4, {}));
    }
    {
        bftest::ScopedWriteFailure failure(1);
        EXPECT_FALSE(Wav(dir.Str() + "/tone.wav", 0.2, 300.0));
    }
    {
        bftest::ScopedWriteFailure failure(1);
        EXPECT_FALSE(Texture(dir.Str() + "/t.tga", 2, 2, [](int, int) { return Rgba{}; }));
    }
    // Walks the directory recursively. Only the plain file may remain: no map, sound, texture or
    // temporary file left beside it.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"file"});
}

} // namespace
