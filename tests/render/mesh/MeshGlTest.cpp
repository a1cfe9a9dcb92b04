// Model files drawn through a scene on the headless OpenGL device, checked on the screenshot and
// the read-back: the default light and a file light, texture orientation and back-face culling.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/QM_File.h"
#include "model/QM_Records.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwScene.h"
#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "tests/support/render/ImageWriters.h"

namespace fs = std::filesystem;
using namespace bftest;

namespace {

using Colour = std::array<int, 3>;
constexpr Colour kClear{51, 51, 51};
constexpr int kWidth = 800, kHeight = 600;

// An 8 x 8 24-bit BMP whose pixel at image row y (from the top), column x is colour(x, y).
template <class F> std::vector<std::uint8_t> Bmp8(F colour)
{
    BmpSpec spec;
    spec.width = spec.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Colour c = colour(x, y);
            spec.pixels.insert(spec.pixels.end(), {static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[1]),
                                                   static_cast<std::uint8_t>(c[0])});
        }
    return MakeBmp(spec);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

class MeshGl : public HeadlessGlTest
{
protected:
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        cwd = std::make_unique<ScopedCurrentDir>(dir.Path());
        dir.Write("Graphics/panel.bmp", Bmp8([](int, int) { return Colour{255, 255, 0}; }));
        manager = std::make_unique<qwGraphicsManager>();
        ASSERT_TRUE(manager->Initialize(&host, nullptr, nullptr, false));
    }
    void TearDown() override
    {
        manager.reset();
        cwd.reset();
        HeadlessGlTest::TearDown();
    }

    // Writes "panel.qmf" of the quad, its material and the extra objects, and adds a scene of it
    // to the render list.
    void AddPanelScene(const QuadOptions& quad, const MaterialOptions& material = {},
                       std::unique_ptr<QM_Object> extra = nullptr)
    {
        std::vector<std::unique_ptr<QM_Object>> objects;
        objects.push_back(MakeQuad(quad));
        if (extra)
            objects.push_back(std::move(extra));
        std::vector<std::unique_ptr<QM_Material>> materials;
        materials.push_back(MakeQuadMaterial(material));
        ASSERT_TRUE(SaveAndLoad(dir.Path() / "panel.qmf", std::move(objects), std::move(materials)));
        manager->AddObject(new qwScene("panel.qmf"));
    }
    // One frame, read back as B, G, R rows from the top.
    void Frame()
    {
        manager->UpdateScene(0.01f);
        ASSERT_EQ(manager->Render(), gfx::Ok);
        ASSERT_EQ(manager->GetDevice()->ReadBackBuffer({0, 0, kWidth, kHeight}, frame), gfx::Ok);
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    }
    // The pixel a point of the world lands on in the last frame.
    Colour AtWorld(float x, float y, float z) const
    {
        qwVector3 screen;
        EXPECT_TRUE(manager->ProjectToScreen(screen, {x, y, z}, false));
        return PixelRgb(frame, static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    static void ExpectNear(const Colour& got, const Colour& want, int tolerance, const char* what)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], tolerance) << what << " channel " << k;
    }

    TempDir dir;
    std::unique_ptr<ScopedCurrentDir> cwd;
    std::unique_ptr<qwGraphicsManager> manager;
    std::vector<std::uint8_t> frame;
};

TEST_F(MeshGl, PanelUnderTheDefaultLightInTheScreenshot)
{
    AddPanelScene({}, {.edit = [](QM_Material& m) {
                          m.ambient = 0;
                          m.shine = 0;
                      }});
    Frame();
    qwVector3 centre;
    ASSERT_TRUE(manager->ProjectToScreen(centre, {0, 60, 0}, false));
    EXPECT_NEAR(centre.x, 400.0f, 1.0f);
    EXPECT_NEAR(centre.y, 300.0f, 1.0f);

    dir.MakeDir("ScreenShots");
    ASSERT_TRUE(manager->SaveScreenshot(&host, "ScreenShots\\screenshot"));
    std::ifstream in(dir.Path() / "ScreenShots" / "screenshot.bmp", std::ios::binary);
    const std::vector<std::uint8_t> bmp{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bmp.size(), 1440054u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), 1440054u);  // file size
    EXPECT_EQ(Le32(bmp, 10), 54u);      // pixel offset
    EXPECT_EQ(Le32(bmp, 18), 800u);     // width
    EXPECT_EQ(Le32(bmp, 22), 600u);     // height, rows bottom-up
    EXPECT_EQ(Le32(bmp, 34), 1440000u); // image size: 600 rows of 2,400 bytes
    auto pixel = [&](int x, int y) {
        const std::size_t at = 54 + static_cast<std::size_t>(kHeight - 1 - y) * 2400 + static_cast<std::size_t>(x) * 3;
        return Colour{bmp[at + 2], bmp[at + 1], bmp[at]};
    };
    // The texel times the cosine between the normal and the light, 0.8 / |(-0.5, -1, 0.8)|.
    ExpectNear(pixel(static_cast<int>(centre.x), static_cast<int>(centre.y)), {148, 148, 0}, 3, "centre");
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_EQ(pixel(x, y), kClear) << x << "," << y;
}

TEST_F(MeshGl, FileLightReplacesTheDefaultLightAsDeviceLightZero)
{
    auto lamp = std::make_unique<QM_Light>();
    lamp->name = "lamp";
    lamp->nodeTM.name = "lamp";
    for (int i = 0; i < 3; ++i)
        lamp->nodeTM.rows[i][i] = 1.0f;
    lamp->nodeTM.rows[3][1] = 60.0f;
    lamp->nodeTM.rows[3][2] = -2000.0f;
    lamp->lightType = 0; // omni
    lamp->color = 0x808080;
    lamp->intensity = 1.0f;
    lamp->farAttenuation = 0;
    AddPanelScene({}, {.edit = [](QM_Material& m) { m.ambient = 0; }}, std::move(lamp));
    Frame();
    ExpectNear(AtWorld(0, 60, 0), {128, 128, 0}, 3, "centre");
    gfx::Light light;
    ASSERT_EQ(manager->GetDevice()->GetLight(0, &light), gfx::Ok);
    EXPECT_EQ(light.type, gfx::LightType::Point);
    EXPECT_FLOAT_EQ(light.position.z, -2000.0f);
    bool enabled = false;
    manager->GetDevice()->GetLightEnable(1, &enabled);
    EXPECT_FALSE(enabled);
}

TEST_F(MeshGl, TextureQuartersLandOnTheMatchingQuartersOfTheQuad)
{
    // Red top left, green top right, blue bottom left, white bottom right, as a viewer shows it.
    dir.Write("Graphics/quarters.bmp", Bmp8([](int x, int y) {
                  if (y < 4)
                      return x < 4 ? Colour{255, 0, 0} : Colour{0, 255, 0};
                  return x < 4 ? Colour{0, 0, 255} : Colour{255, 255, 255};
              }));
    QuadOptions quad;
    quad.colors = true;
    quad.shadeVerts = 0;
    AddPanelScene(quad, {.diffuseMap = "quarters.bmp"});
    Frame();
    const float q = quad.half / 2;
    EXPECT_EQ(AtWorld(-q, 60 + q, 0), (Colour{255, 0, 0})) << "top left";
    EXPECT_EQ(AtWorld(q, 60 + q, 0), (Colour{0, 255, 0})) << "top right";
    EXPECT_EQ(AtWorld(-q, 60 - q, 0), (Colour{0, 0, 255})) << "bottom left";
    EXPECT_EQ(AtWorld(q, 60 - q, 0), (Colour{255, 255, 255})) << "bottom right";
}

class MeshGlCull : public MeshGl, public ::testing::WithParamInterface<int>
{
};

TEST_P(MeshGlCull, ReversedCornersShowOnlyWithoutCulling)
{
    QuadOptions quad;
    quad.reversed = true;
    quad.backfaceCull = GetParam();
    quad.colors = true;
    quad.shadeVerts = 0;
    AddPanelScene(quad);
    Frame();
    EXPECT_EQ(AtWorld(0, 60, 0), (GetParam() == 1 ? kClear : Colour{255, 255, 0}));
}

INSTANTIATE_TEST_SUITE_P(BackfaceCull, MeshGlCull, ::testing::Values(1, 0));

TEST_F(MeshGl, MissingTextureStillDrawsTheSubset)
{
    QuadOptions quad;
    quad.colors = true;
    quad.shadeVerts = 0;
    AddPanelScene(quad, {.diffuseMap = "absent.bmp"});
    Frame();
    // The stage has no texture: the white vertex colour shows.
    EXPECT_EQ(AtWorld(0, 60, 0), (Colour{255, 255, 255}));
}

} // namespace
