// The builder's shapes written to a model file, compiled and drawn on the headless OpenGL device
// with their materials' back-face culling on: seen from outside, from every side, a solid shows its
// own outer faces (a red shell hides the green core inside it), and a quad shows from above only.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "tests/support/gl/GraphicsGlTest.h"
#include "tools/content/ModelBuilder.h"

namespace {

using content::ModelBuilder;
using content::Vec3;
using Rgb = std::array<int, 3>;

constexpr std::uint32_t kRed = 0xFF2020E0u, kGreen = 0xFF20E020u; // red in the lowest byte
constexpr std::uint32_t kClear = 0xFF204080u;

bool Reddish(const Rgb& c)
{
    return c[0] > c[1] + 60 && c[0] > c[2] + 60;
}

bool Greenish(const Rgb& c)
{
    return c[1] > c[0] + 60 && c[1] > c[2] + 60;
}

class ModelBuilderGl : public bftest::GraphicsGlTest
{
protected:
    void SetUp() override
    {
        GraphicsGlTest::SetUp();
        if (SetUpStopped())
            return;
        qwGraphicsManager::SetClearColor(kClear);
        manager->SetAmbientLight(1, 1, 1, 1);
        manager->SetCamera(nullptr, false);
    }

    // Saves the model, checks that every mesh asks for back-face culling, and shows it.
    void Show(ModelBuilder& m)
    {
        const std::string path = (dir.Path() / "shape.qmf").string();
        ASSERT_TRUE(m.Save(path));
        QM_File file(path.c_str());
        ASSERT_TRUE(file.Load(path.c_str()));
        for (const QM_GeoObject* geo : file.GeoObjects())
            ASSERT_EQ(geo->mesh.backfaceCull, 1) << geo->GetName();
        manager->AddObject(new qwScene("shape.qmf"));
    }

    // The middle pixel of a frame looking at the origin from 6 m along the direction.
    Rgb MiddleFrom(const qwVector3& direction)
    {
        gfx::Device* device = manager->GetDevice();
        const qwVector3 up = direction.y != 0.0f ? qwVector3(0, 0, 1) : qwVector3(0, 1, 0);
        device->SetTransform(gfx::ts::View, math::LookAtLH(direction * 6.0f, {0, 0, 0}, up));
        device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.1f, 100.0f));
        return PixelRgb(RenderFrame(), kFrameWidth / 2, kFrameHeight / 2);
    }
};

struct ShellCase
{
    const char* name;
    // Adds a red solid of about 2 m round the origin, wholly around a 0.5 m core.
    std::function<void(ModelBuilder&)> shell;
};

class ModelBuilderShellGl : public ModelBuilderGl, public ::testing::WithParamInterface<ShellCase>
{
};

TEST_P(ModelBuilderShellGl, ShowsItsOutsideFromEverySide)
{
    ModelBuilder m;
    GetParam().shell(m);
    m.SetOwnMaterial(m.AddFacetedBox("core", {0.5f, 0.5f, 0.5f}), kGreen);
    Show(m);
    const qwVector3 sides[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const qwVector3& side : sides) {
        const Rgb seen = MiddleFrom(side);
        EXPECT_TRUE(Reddish(seen)) << "from " << side.x << "," << side.y << "," << side.z << ": " << seen[0] << " "
                                   << seen[1] << " " << seen[2] << (Greenish(seen) ? " (the core: inside out)" : "");
    }
}

const ShellCase kShells[] = {
    {"Box",
     [](ModelBuilder& m) {
         m.SetOwnMaterial(m.AddBox("shell", {2, 2, 2}), kRed);
     }},
    {"FacetedBox",
     [](ModelBuilder& m) {
         m.SetOwnMaterial(m.AddFacetedBox("shell", {2, 2, 2}), kRed);
     }},
    {"Cylinder", [](ModelBuilder& m) { m.SetOwnMaterial(m.AddCylinder("shell", 1.0f, 2.0f, 1), kRed); }},
    {"Wedge",
     [](ModelBuilder& m) {
         m.SetOwnMaterial(m.AddWedge("shell", {2, 2, 2}, 0.5f), kRed);
     }},
    {"ConvexBody",
     [](ModelBuilder& m) {
         // An octahedron, its faces turned outwards as the builder takes them.
         const float r = 1.4f;
         ModelBuilder::BodyParams params;
         params.colour = kRed;
         m.AddConvexBody("shell", {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}},
                         {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}},
                         params);
     }},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ModelBuilderShellGl, ::testing::ValuesIn(kShells),
                         [](const ::testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.name); });

TEST_F(ModelBuilderGl, AQuadShowsFromAboveOnly)
{
    ModelBuilder m;
    m.SetOwnMaterial(m.AddQuad("deck", 3.0f, 3.0f), kRed);
    Show(m);
    const Rgb above = MiddleFrom({0, 1, 0});
    EXPECT_TRUE(Reddish(above)) << above[0] << " " << above[1] << " " << above[2];
    const Rgb below = MiddleFrom({0, -1, 0});
    EXPECT_EQ(below, (Rgb{0x20, 0x40, 0x80})) << "the clear colour: culled from below";
}

} // namespace
