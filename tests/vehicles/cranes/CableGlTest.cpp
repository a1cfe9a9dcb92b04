// The crane's cable on the headless OpenGL device: the tube built once and placed by its node's
// matrix and its texture transform draws the same pixels as the same tube written vertex by vertex
// in world space, under a light that would show a stray normal.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/gfx/Device.h"
#include "render/frame/qwLight.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "services/base/IRefCountable.h"
#include "tests/support/gl/GlTestDrawing.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "vehicles/cranes/Cable.h"

namespace {

// The manager's back buffer.
constexpr int kWidth = 800, kHeight = 600;

class CableGl : public bftest::HeadlessGlTest
{
protected:
    void SetUp() override
    {
        bftest::HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(manager.Initialize(&small, nullptr, nullptr, false));
        bftest::DrawInClipSpace(manager);
        manager.SetAmbientLight(0.5f, 0.5f, 0.5f, 1.0f);
        // Straight at a face whose normal is +z, GL's starting normal.
        manager.AddObject(new qwLight(3, {0, 0, 0}, {0, 0, -1}));
    }
    std::vector<std::uint8_t> Frame() { return bftest::RenderAndReadBack(manager, kWidth, kHeight); }
    static std::array<int, 3> Rgb(const std::vector<std::uint8_t>& bgr, int x, int y)
    {
        return PixelRgb(bgr, x, y, kWidth);
    }

    gfx::gl::HeadlessWindowHost small{kWidth, kHeight};
    qwGraphicsManager manager;
};

// A crane at rest: the ball straight down the tip's -z, both bodies turned alike, here so that the
// cable runs across the view along x.
TEST_F(CableGl, TheNodePlacedTubeDrawsWhatTheTubeWrittenInWorldSpaceDraws)
{
    qwRefPtr<Cable> cable(new Cable(nullptr));
    cable->Build();
    qwMesh* mesh = cable->GetMesh();
    ASSERT_NE(mesh, nullptr);
    qwMaterial& material = mesh->GetSubset(0)->material;
    // Rows red, green, blue, white along v.
    material.ClearTextureStages();
    material.AddTextureStage(
        bftest::RowTexture(manager.GetDevice(), {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}), 0,
        qwTextureStage::Modulate, 0, false, false);
    // The tip's x up the view, its z back along the cable.
    math::Matrix a = math::Identity();
    const float rows[3][3] = {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a.m[r][c] = rows[r][c];
    math::Matrix b = a;
    math::SetTranslation(a, {-0.1f, 0.0f, 0.5f});
    math::SetTranslation(b, {0.1f, 0.0f, 0.5f});
    // A short spring: v runs from 58.8 to 60, a little over one turn of the texture's rows.
    const float springLength = 1.0f;
    cable->Place(a, b, springLength);

    // The same tube written as the vertices of each ring carried by its end's frame.
    const float nearV = (Cable::kFullLength - springLength) * Cable::kSqueeze * Cable::kTextureLength;
    std::vector<float> world;
    for (std::uint16_t index : cable->GetIndices()) {
        const float* p = &cable->GetLocalVertices()[std::size_t(index) * Cable::kFloatsPerVertex];
        const bool far = p[2] == 1.0f;
        const qwVector3 at = math::TransformCoord({p[0], p[1], 0.0f}, far ? b : a);
        world.insert(world.end(), {at.x, at.y, at.z, p[3], far ? Cable::kTextureLength : nearV});
    }
    auto* reference =
        new bftest::GeometryObject(Cable::kVertexFormat, Cable::kFloatsPerVertex * sizeof(float), std::move(world));
    reference->material = material;
    reference->material.textureScaleV = 1.0f;
    reference->material.textureShiftV = 0.0f;

    manager.AddObject(mesh);
    const std::vector<std::uint8_t> placed = Frame();
    manager.RemoveObject(mesh);
    manager.AddObject(reference);
    const std::vector<std::uint8_t> written = Frame();

    const std::array<int, 3> clear = Rgb(written, 0, 0);
    int drawn = 0, differing = 0;
    std::array<bool, 4> colours{};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::array<int, 3> p = Rgb(placed, x, y), w = Rgb(written, x, y);
            drawn += p != clear;
            differing += p != w;
            for (std::size_t c = 0; c < 3; ++c)
                colours[c] = colours[c] || (p[c] > 100 && p[(c + 1) % 3] < 30 && p[(c + 2) % 3] < 30);
            colours[3] = colours[3] || (p[0] > 100 && p[1] > 100 && p[2] > 100);
        }
    // About 80 x 22 pixels of cable, every row colour of the texture along it, lit by the ambient
    // half alone.
    EXPECT_GT(drawn, 1500);
    EXPECT_LT(drawn, 2200);
    EXPECT_EQ(differing, 0) << "of " << drawn;
    for (bool c : colours)
        EXPECT_TRUE(c);
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(Rgb(placed, 400, 300)[std::size_t(c)], 130);
}

} // namespace
