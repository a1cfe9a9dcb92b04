/*
 * Tests for qwTexture. They cover mip counting and box-filtered mip chains, and GetPixel across
 * formats, masks and edge coordinates. They check that oversize images are halved and that each
 * BMP and TGA depth reads back its colour. Images with no pixel conversion are refused. Pixels
 * converted into a blank texture take its own format, and halved images on pages read back
 * correctly. MipCount and ImageUpload are parameterised. The rest start the null-device manager
 * and write image files into the fixture's temporary directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/gfx/Device.h"
#include "render/textures/qwTexture.h"
#include "services/base/qwDiagnostics.h"
#include "tests/render/textures/TextureTestFixture.h"

namespace {

struct MipCase
{
    // The input size, then the expected level count and the pixel total over all levels.
    std::uint32_t width, height, levels, pixels;
};

class MipCount : public ::testing::TestWithParam<MipCase>
{
};

TEST_P(MipCount, LevelsAndPixels)
{
    std::uint32_t levels = 0;
    EXPECT_EQ(qwTexture::CountMipPixels(GetParam().width, GetParam().height, levels), GetParam().pixels);
    EXPECT_EQ(levels, GetParam().levels);
}

// For 256 x 64, the levels run 256x64, 128x32 and so on down to 4x1: 7 levels and
// 16384+4096+1024+256+64+16+4 = 21844 pixels. The chain stops when the smaller side reaches 1; a
// zero side gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, MipCount,
                         ::testing::Values(MipCase{256, 64, 7, 21844}, MipCase{256, 256, 9, 87381},
                                           MipCase{64, 256, 7, 21844}, MipCase{1, 1, 1, 1}, MipCase{0, 5, 0, 0}));

class TexturePixels : public bftest::TextureTest
{
};

TEST_F(TexturePixels, MipChainsAverageTheirBlocks)
{
    ASSERT_TRUE(Start());
    qwTexture texture;
    ASSERT_TRUE(texture.Create(2, 2, Device(), gfx::Format::A8R8G8B8, 0, 0, gfx::Pool::Managed));
    // This is a 2 x 2 top level of four 4-byte texels. The 1 x 1 level adds 4 bytes, for 20. Each
    // byte averages the same channel of the four texels, so the last is (3+7+11+16)/4 = 37/4,
    // giving 9.
    const std::uint8_t top[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};
    const auto chain = texture.BuildMipmaps(top, 32);
    ASSERT_EQ(chain.size(), 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(chain.begin() + 16, chain.end()), (std::vector<std::uint8_t>{6, 7, 8, 9}));
    // Only 24- and 32-bit sources are shown producing a chain; 16 bits gives none.
    EXPECT_TRUE(texture.BuildMipmaps(top, 16).empty());

    // A 5 x 4 24-bit image: the second level (2 x 2) averages blocks of the real 5-wide rows.
    qwTexture odd;
    // Halving 5 x 4 gives a 2 x 2 second level, which starts after the 60 top bytes. Its texel
    // (1,1) averages source x 2..3, y 2..3 with the 5-wide stride, and column 4 is not used.
    ASSERT_TRUE(odd.Create(5, 4, Device(), gfx::Format::A8R8G8B8, 0, 0, gfx::Pool::Managed));
    std::vector<std::uint8_t> pixels(5 * 4 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 5);
    const auto oddChain = odd.BuildMipmaps(pixels.data(), 24);
    const std::size_t level1 = 5 * 4 * 3;
    auto at = [&](int x, int y, int c) { return pixels[(y * 5 + x) * 3 + c]; };
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(oddChain[level1 + (1 * 2 + 1) * 3 + c], (at(2, 2, c) + at(3, 2, c) + at(2, 3, c) + at(3, 3, c)) / 4);
}

TEST_F(TexturePixels, BlankTexturesReadWhiteInEveryFormat)
{
    ASSERT_TRUE(Start());
    // Each format is created with one level and must read as white.
    for (gfx::Format f : {gfx::Format::A8R8G8B8, gfx::Format::X8R8G8B8, gfx::Format::R5G6B5, gfx::Format::A4R4G4B4}) {
        qwTexture texture;
        ASSERT_TRUE(texture.Create(4, 4, Device(), f, 1, 0, gfx::Pool::Managed)) << gfx::FormatName(f);
        const qwColor c = texture.GetPixel(0.3f, 0.6f);
        EXPECT_EQ(c.r, 1.0f);
        EXPECT_EQ(c.g, 1.0f);
        EXPECT_EQ(c.b, 1.0f);
        EXPECT_EQ(c.a, 1.0f) << gfx::FormatName(f);
    }
}

TEST_F(TexturePixels, ChannelsScaleByTheirMasksAndTheLastTexelIsInside)
{
    ASSERT_TRUE(Start());
    qwTexture texture;
    // 0xF0F0 in A4R4G4B4 is alpha 0xF, red 0, green 0xF, blue 0. Each 4-bit field divided by its
    // mask gives 1 or 0. It is written at texel (2,1), the last one, which u = v = 1.0 must reach.
    ASSERT_TRUE(texture.Create(3, 2, Device(), gfx::Format::A4R4G4B4, 1, 0, gfx::Pool::Managed));
    gfx::LockedRect locked;
    ASSERT_TRUE(gfx::Succeeded(texture.LockRect(0, &locked, nullptr, 0)));
    // Rows advance by the lock's pitch, which may be more than 3 x 2 bytes.
    auto* row1 = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.bits) + locked.pitch);
    row1[2] = 0xF0F0;
    texture.UnlockRect(0);
    const qwColor c = texture.GetPixel(1.0f, 1.0f);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 1.0f);
    qwTexture none;
    // A texture never created also reads as white.
    EXPECT_EQ(none.GetPixel(0.5f, 0.5f).r, 1.0f);
}

TEST_F(TexturePixels, AnImageLargerThanTheDeviceIsHalvedUntilItFits)
{
    // No power-of-two cap and a limit of 512. The 1024 image is halved once, while GetWidth still
    // reports the file's size.
    ASSERT_TRUE(StartWithCaps(0, 512));
    const std::string path = WriteBmp("big.bmp", 1024, 1024, 0x40);
    qwTexture* texture = qwTextureCache::GetTexture(path, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 1024u);
    gfx::SurfaceDesc desc;
    texture->GetD3DTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.width, 512u);
    const qwColor c = texture->GetPixel(1.0f, 1.0f);
    EXPECT_NEAR(c.r, 0x40 / 255.0f, 0.01f);
    qwTextureCache::ReleaseTexture(texture);
}

TEST_F(TexturePixels, SixteenBitImagesGetOneLevel)
{
    ASSERT_TRUE(Start());
    bftest::BmpSpec spec;
    spec.width = 8;
    spec.height = 8;
    // Two bytes per pixel; the test expects a single device level even with the second argument
    // true.
    spec.bits = 16;
    spec.pixels.assign(8 * 8 * 2, 0xFF);
    const auto bytes = bftest::MakeBmp(spec);
    const std::string path = (dir.Path() / "sixteen.bmp").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    qwTexture* texture = qwTextureCache::GetTexture(path, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetD3DTexture()->GetLevelCount(), 1u);
    qwTextureCache::ReleaseTexture(texture);
}

TEST_F(TexturePixels, AFailedCreationLeavesNoCachedTextureAndUsesNoNumber)
{
    ASSERT_TRUE(Start());
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::Texture);
    const std::string path = WriteBmp("a.bmp", 4, 4);
    EXPECT_EQ(qwTextureCache::GetTexture(path, true), nullptr);
    EXPECT_EQ(qwTextureCache::Count(), 0u);
    // A failed device texture leaves neither a cache entry nor a kept image.
    EXPECT_EQ(qwImageList::Count(), 0u);
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::Texture, false);
}

// Little-endian bytes: 0x7C00 becomes 00 7C 00 00.
std::vector<std::uint8_t> Le32(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

// A palette of the given size, black but for one red entry (stored blue, green, red, reserved).
std::vector<std::uint8_t> PaletteWithRedAt(std::uint32_t entries, std::uint32_t red)
{
    std::vector<std::uint8_t> out(std::size_t{entries} * 4, 0);
    // For red = 3, the byte set is 14.
    out[std::size_t{red} * 4 + 2] = 0xFF;
    return out;
}

struct ImageCase
{
    // The name becomes the test name suffix. file is the name written in the temporary directory,
    // and tolerance is the allowed difference per channel.
    const char* name;
    const char* file;
    std::function<std::vector<std::uint8_t>()> bytes;
    float r, g, b, a;
    float tolerance = 0.02f;
};

class ImageUpload : public bftest::TextureTest, public ::testing::WithParamInterface<ImageCase>
{
};

// 2 x 2 images of one colour go through their depth's whole upload and read back as that colour.
TEST_P(ImageUpload, ReadsItsColourBack)
{
    const ImageCase& c = GetParam();
    ASSERT_TRUE(Start());
    const auto bytes = c.bytes();
    const std::string path = (dir.Path() / c.file).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    qwTexture* texture = qwTextureCache::GetTexture(path, false);
    ASSERT_NE(texture, nullptr);
    // The three points fall on different texels of the 2 x 2 image.
    for (const auto& [u, v] : {std::pair{0.1f, 0.1f}, {0.9f, 0.1f}, {0.4f, 0.9f}}) {
        const qwColor got = texture->GetPixel(u, v);
        EXPECT_NEAR(got.r, c.r, c.tolerance) << u << ", " << v;
        EXPECT_NEAR(got.g, c.g, c.tolerance) << u << ", " << v;
        EXPECT_NEAR(got.b, c.b, c.tolerance) << u << ", " << v;
        EXPECT_NEAR(got.a, c.a, c.tolerance) << u << ", " << v;
    }
    qwTextureCache::ReleaseTexture(texture);
}

std::vector<std::uint8_t> Repeat(std::initializer_list<std::uint8_t> pixel, int count)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), pixel);
    return out;
}

// Two by two pixels of 16 bits in bit fields of the given masks.
std::vector<std::uint8_t> BitFieldBmp(std::uint32_t red, std::uint32_t green, std::uint32_t pixel)
{
    bftest::BmpSpec s;
    s.width = s.height = 2;
    s.bits = 16;
    // Compression 3 is the BMP bit-field form. extra holds the red, green and blue masks in that
    // order.
    s.compression = 3;
    s.extra = Le32({red, green, 0x001F});
    // Four little-endian 16-bit pixels make two 4-byte rows.
    s.pixels = Repeat({std::uint8_t(pixel), std::uint8_t(pixel >> 8)}, 4);
    return bftest::MakeBmp(s);
}

// Two by two pixels of one index into a palette whose entry red is red.
std::vector<std::uint8_t> PaletteBmp(std::uint16_t bits, std::uint32_t red, std::uint8_t rowByte)
{
    bftest::BmpSpec s;
    s.width = s.height = 2;
    s.bits = bits;
    // The palette has 1 << bits entries: 256 or 16.
    s.extra = PaletteWithRedAt(1u << bits, red);
    // At 8 bits, four bytes are one index per pixel. At 4 bits, one byte holds two pixels per row,
    // and 0x55 puts index 5 in both nibbles.
    s.pixels.assign(bits == 8 ? 4 : 2, rowByte);
    return bftest::MakeBmp(s);
}

std::vector<std::uint8_t> OpaqueWhite1555Tga()
{
    bftest::TgaSpec s;
    s.width = s.height = 2;
    s.bits = 16;
    s.descriptor = 0x21; // top row first, one alpha bit
    // 0xFFFF sets every channel and the alpha bit.
    s.pixels = Repeat({0xFF, 0xFF}, 4);
    return bftest::MakeTga(s);
}

// Each case's name field names its test instance.
INSTANTIATE_TEST_SUITE_P(
    Depths, ImageUpload,
    ::testing::Values(ImageCase{"White555Bmp", "a.bmp", [] { return BitFieldBmp(0x7C00, 0x03E0, 0x7FFF); }, 1, 1, 1, 1},
                      ImageCase{"White565Bmp", "b.bmp", [] { return BitFieldBmp(0xF800, 0x07E0, 0xFFFF); }, 1, 1, 1, 1},
                      // A 32-bit desktop takes it as A4R4G4B4, whose white is 0xFEEE.
                      ImageCase{"WhiteOpaque1555Tga", "c.tga", OpaqueWhite1555Tga, 1, 1, 1, 1, 1.0f / 15.0f + 0.001f},
                      ImageCase{"EightBitPaletteBmp", "d.bmp", [] { return PaletteBmp(8, 3, 3); }, 1, 0, 0, 1},
                      ImageCase{"FourBitPaletteBmp", "e.bmp", [] { return PaletteBmp(4, 5, 0x55); }, 1, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// An 8-bit image without a palette (a height map) has no colours to upload: the texture is
// refused with one diagnostic line and nothing is cached.
TEST_F(TexturePixels, AnImageWithoutAConversionIsRefusedWithOneLine)
{
    ASSERT_TRUE(Start());
    bftest::BmpSpec spec;
    spec.width = spec.height = 2;
    spec.bits = 8;
    spec.pixels = {1, 2, 3, 4};
    const auto bytes = bftest::MakeBmp(spec);
    const std::string path = (dir.Path() / "heights.bmp").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(qwTextureCache::GetTexture(path, true), nullptr);
    EXPECT_EQ(qwTextureCache::Count(), 0u);
    EXPECT_EQ(qwImageList::Count(), 0u);
    // Exactly one diagnostic line, naming the file and the missing conversion.
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
    EXPECT_NE(capture.output.find("heights.bmp"), std::string::npos);
    EXPECT_NE(capture.output.find("no conversion of 8-bit pixels"), std::string::npos);
}

// A blank texture written the terrain's way (mip count, blank texture, box-filtered chain, lock,
// convert, unlock) holds its pixels in its own format, whatever format was uploaded before it.
TEST_F(TexturePixels, PixelsWrittenIntoABlankTextureTakeItsOwnFormat)
{
    qwGraphicsManager::Settings settings;
    // On a 32-bit desktop, the blank texture below is expected in A8R8G8B8.
    settings.BitsPerPixel = 32;
    ASSERT_TRUE(Start(gfx::null::NamedProfile::Default, settings));
    bftest::BmpSpec sixteen;
    sixteen.width = sixteen.height = 2;
    sixteen.bits = 16;
    sixteen.pixels.assign(8, 0xFF);
    const auto bytes = bftest::MakeBmp(sixteen);
    const std::string path = (dir.Path() / "sixteen.bmp").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A 16-bit upload comes first, so a format left from it would show in the terrain texture.
    qwTexture* before = qwTextureCache::GetTexture(path, false);
    ASSERT_NE(before, nullptr);

    constexpr std::uint32_t kSide = 8;
    std::uint32_t levels = 0;
    // 8 x 8 gives 4 levels: 8, 4, 2, 1.
    qwTexture::CountMipPixels(kSide, kSide, levels);
    qwTexture* terrain = qwTextureCache::CreateTexture(kSide, kSide, levels);
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->GetFormat(), gfx::Format::A8R8G8B8);
    std::vector<std::uint8_t> red(kSide * kSide * 3, 0);
    // Byte 2 of each blue, green, red triple is red.
    for (std::size_t i = 2; i < red.size(); i += 3)
        red[i] = 0xFF;
    const std::vector<std::uint8_t> chain = terrain->BuildMipmaps(red.data(), 24);
    ASSERT_FALSE(chain.empty());
    // 24 bits with masks 0xFF0000, 0xFF00 and 0xFF, other fields zero, describing the chain's
    // 3-byte pixels.
    const qwPixelFormat bgr{24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0};
    const std::uint8_t* source = chain.data();
    std::uint32_t side = kSide;
    // Each level is locked and converted at its own side. The source then advances past that
    // level: 192, 48, 12, then 3 bytes.
    for (std::uint32_t level = 0; level < levels; ++level, side /= 2) {
        gfx::LockedRect locked;
        ASSERT_TRUE(gfx::Succeeded(terrain->LockRect(level, &locked, nullptr, 0)));
        EXPECT_TRUE(terrain->ConvertPixels(source, locked.bits, side, side, 0, static_cast<std::uint32_t>(locked.pitch),
                                           bgr, false));
        terrain->UnlockRect(level);
        source += std::size_t{side} * side * 3;
    }
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            // Every level-0 texel is sampled at its centre.
            const qwColor c = terrain->GetPixel((x + 0.5f) / kSide, (y + 0.5f) / kSide);
            ASSERT_EQ(c.r, 1.0f) << x << ", " << y;
            ASSERT_EQ(c.g, 0.0f) << x << ", " << y;
            ASSERT_EQ(c.b, 0.0f) << x << ", " << y;
            ASSERT_EQ(c.a, 1.0f) << x << ", " << y;
        }
    qwTextureCache::ReleaseTexture(terrain);
    qwTextureCache::ReleaseTexture(before);
}

// A power-of-two device places an image it had to halve on a texture page; its texels read back
// from the halved rectangle.
TEST_F(TexturePixels, AHalvedImageOnAPageReadsItsTexels)
{
    ASSERT_TRUE(Start(gfx::null::NamedProfile::Pow2SquareOnlyMax512));
    bftest::BmpSpec spec;
    spec.width = 1024;
    spec.height = 600;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            // In blue, green, red order, the left half is red and the right half blue.
            const bool left = x < spec.width / 2;
            spec.pixels.insert(spec.pixels.end(), {std::uint8_t(left ? 0 : 0xFF), 0, std::uint8_t(left ? 0xFF : 0)});
        }
    const auto bytes = bftest::MakeBmp(spec);
    const std::string path = (dir.Path() / "wide.bmp").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    qwTexture* texture = qwTextureCache::GetTexture(path, false);
    ASSERT_NE(texture, nullptr);
    // 1024 x 600 is halved to 512 x 300 on this device and placed on a page rather than given its
    // own texture.
    ASSERT_TRUE(texture->IsOnPage());
    // Quarter points sit in the middle of each half, away from the boundary.
    const qwColor left = texture->GetPixel(0.25f, 0.5f);
    const qwColor right = texture->GetPixel(0.75f, 0.5f);
    EXPECT_NEAR(left.r, 1.0f, 0.02f);
    EXPECT_NEAR(left.b, 0.0f, 0.02f);
    EXPECT_NEAR(right.r, 0.0f, 0.02f);
    EXPECT_NEAR(right.b, 1.0f, 0.02f);
    qwTextureCache::ReleaseTexture(texture);
}

} // namespace
