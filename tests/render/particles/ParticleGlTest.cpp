// An additive emitter on the headless OpenGL device brightens the frame where its particles are.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/particles/qwParticleEmitter.h"
#include "render/pools/qwVertexBuffer.h"
#include "render/textures/qwTextureCache.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "tests/support/render/ImageWriters.h"

namespace {

class ParticleGl : public bftest::HeadlessGlTest
{
protected:
    std::vector<std::uint8_t> Frame(qwGraphicsManager& m)
    {
        m.UpdateScene(0.0f);
        EXPECT_EQ(m.Render(), gfx::Ok);
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(m.GetDevice()->ReadBackBuffer({0, 0, 800, 600}, bgr), gfx::Ok);
        return bgr;
    }
};

// A point 60 units ahead of the camera of a manager that has drawn a frame.
qwVector3 AheadOfTheCamera(qwGraphicsManager& m)
{
    math::Matrix view = math::Identity();
    m.GetDevice()->GetTransform(gfx::ts::View, &view);
    math::Matrix eye;
    EXPECT_TRUE(math::Inverse(view, eye));
    const qwVector3 forward{eye.m[2][0], eye.m[2][1], eye.m[2][2]};
    return math::GetTranslation(eye) + forward.Normalized() * 60.0f;
}

// Still particles of one colour, 8 units across, that live for the whole test.
qwParticleEmitterParams StillCloud(const qwColorRGBA& color, std::int32_t count)
{
    qwParticleEmitterParams p;
    p.emissionRate = 0.0f;
    p.burst = count;
    p.velocity = p.velocitySpread = p.acceleration = {0.0f, 0.0f, 0.0f};
    p.life = 100.0f;
    p.startColor = color;
    p.startColorSpread = {0.0f, 0.0f, 0.0f, 0.0f};
    p.startSize = 4.0f;
    p.startSizeSpread = 0.0f;
    return p;
}

TEST_F(ParticleGl, AnAdditiveEmitterRaisesThePixelsAtItsPosition)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    const std::vector<std::uint8_t> without = Frame(m);
    ASSERT_EQ(without.size(), 800u * 600u * 3u);

    const qwVector3 at = AheadOfTheCamera(m);
    const qwParticleEmitterParams p = StillCloud({0.5f, 0.25f, 0.0f, 1.0f}, 20);
    auto* e = new qwParticleEmitter(std::string(), &p);
    e->SetPosition(at);
    m.AddObject(e);
    const std::vector<std::uint8_t> with = Frame(m);
    EXPECT_EQ(e->GetParticleCount(), 20);

    qwVector3 screen;
    ASSERT_TRUE(m.ProjectToScreen(screen, at, false));
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    ASSERT_TRUE(x > 0 && x < 800 && y > 0 && y < 600) << x << " " << y;
    const auto before = PixelRgb(without, x, y), after = PixelRgb(with, x, y);
    // One / one blending adds the vertex colour twenty times over: red and green saturate, blue
    // (0 in the colour) stays.
    EXPECT_EQ(after[0], 255);
    EXPECT_EQ(after[1], 255);
    EXPECT_NEAR(after[2], before[2], 2);
    EXPECT_GT(after[0], before[0]);
    // Far from the quads the frame is unchanged.
    EXPECT_EQ(PixelRgb(with, 5, 5), PixelRgb(without, 5, 5));
}

// Each frame sends the emitter's quads alone, written behind the last frame's until the buffer is
// full and then at its front again, and the picture stays the same all the while.
TEST_F(ParticleGl, SteadyFramesSendOnlyTheQuadsAndShowTheSameCloud)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    Frame(m);
    qwParticleEmitterParams p = StillCloud({0.5f, 0.25f, 0.0f, 1.0f}, 20);
    p.maxParticles = 400; // a buffer twenty frames long
    auto* e = new qwParticleEmitter(std::string(), &p);
    e->SetPosition(AheadOfTheCamera(m));
    m.AddObject(e);
    const std::vector<std::uint8_t> first = Frame(m);
    const std::uint64_t quadBytes = 20u * 4u * qwParticleEmitter::VertexSize;
    const std::uint64_t bufferBytes =
        std::uint64_t{e->GetVertexBuffer()->GetCapacity()} * qwParticleEmitter::VertexSize;
    for (int frame = 1; frame <= 45; ++frame) { // past the buffer's end twice
        const std::uint64_t before = gfx::gl::UploadedBufferBytes();
        const std::vector<std::uint8_t> now = Frame(m);
        const std::uint64_t sent = gfx::gl::UploadedBufferBytes() - before;
        EXPECT_GE(sent, quadBytes) << frame;
        EXPECT_LT(sent, 2 * quadBytes) << frame << ": the buffer holds " << bufferBytes;
        ASSERT_EQ(now.size(), first.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            differing += now[i] != first[i];
        EXPECT_EQ(differing, 0u) << frame;
    }
    EXPECT_EQ(e->GetParticleCount(), 20);
}

TEST_F(ParticleGl, ATextureOfTheListTintsTheParticles)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    const std::vector<std::uint8_t> without = Frame(m);
    bftest::TempDir dir;
    bftest::TgaSpec spec;
    spec.width = spec.height = 4;
    for (int i = 0; i < 16; ++i) // blue, green, red, alpha: pure green
        spec.pixels.insert(spec.pixels.end(), {0x00, 0xFF, 0x00, 0xFF});
    const std::string green = dir.Write("green.tga", bftest::MakeTga(spec)).string();

    qwParticleEmitterParams p = StillCloud({1.0f, 1.0f, 1.0f, 1.0f}, 1);
    p.textureMode = 1;
    p.textureList = {green};
    const qwVector3 at = AheadOfTheCamera(m);
    auto* e = new qwParticleEmitter(std::string(), &p);
    e->SetPosition(at);
    m.AddObject(e);
    ASSERT_NE(e->GetMaterial().GetTexture(0), nullptr);
    const std::vector<std::uint8_t> with = Frame(m);
    qwVector3 screen;
    ASSERT_TRUE(m.ProjectToScreen(screen, at, false));
    const auto before = PixelRgb(without, int(screen.x), int(screen.y));
    const auto after = PixelRgb(with, int(screen.x), int(screen.y));
    EXPECT_NEAR(after[0], before[0], 2);
    EXPECT_EQ(after[1], 255);
    EXPECT_NEAR(after[2], before[2], 2);
    m.RemoveObject(e);
    qwTextureCache::ReleaseAll();
    qwImageList::ReleaseAll();
}

} // namespace
