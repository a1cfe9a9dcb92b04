#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "render/qwTexture.h"
#include "tests/render/textures/TextureTestFixture.h"

namespace {

struct MipCase
{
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
    const std::uint8_t top[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};
    const auto chain = texture.BuildMipmaps(top, 32);
    ASSERT_EQ(chain.size(), 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(chain.begin() + 16, chain.end()), (std::vector<std::uint8_t>{6, 7, 8, 9}));
    EXPECT_TRUE(texture.BuildMipmaps(top, 16).empty());

    // A 5 x 4 24-bit image: the second level (2 x 2) averages blocks of the real 5-wide rows.
    qwTexture odd;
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
    ASSERT_TRUE(texture.Create(3, 2, Device(), gfx::Format::A4R4G4B4, 1, 0, gfx::Pool::Managed));
    gfx::LockedRect locked;
    ASSERT_TRUE(gfx::Succeeded(texture.LockRect(0, &locked, nullptr, 0)));
    auto* row1 = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.bits) + locked.pitch);
    row1[2] = 0xF0F0;
    texture.UnlockRect(0);
    const qwColor c = texture.GetPixel(1.0f, 1.0f);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 1.0f);
    qwTexture none;
    EXPECT_EQ(none.GetPixel(0.5f, 0.5f).r, 1.0f);
}

TEST_F(TexturePixels, AnImageLargerThanTheDeviceIsHalvedUntilItFits)
{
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
    EXPECT_EQ(qwImageList::Count(), 0u);
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::Texture, false);
}

} // namespace
