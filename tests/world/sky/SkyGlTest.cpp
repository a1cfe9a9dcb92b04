// The sky drawn on the headless OpenGL device: each face of the sky box shows where the camera
// looks wherever the camera stands, a face whose texture is missing still draws, the box has no
// bottom, a cloud layer covers the top, and the sun and a lens flare draw on the flare line.

#include <gtest/gtest.h>

#include <memory>

#include "physics/Physics.h"
#include "platform/gfx/Device.h"
#include "render/billboard/qwRotationOnlyBillboard.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/GraphicsGlTest.h"
#include "tools/content/WorldFixtures.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"
#include "world/sky/qwSun.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

class SkyGl : public bftest::GraphicsGlTest
{
protected:
    void SetUp() override
    {
        GraphicsGlTest::SetUp();
        if (SetUpStopped())
            return;
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        WorldEnvironment::Get().SetApp(&app);
        qwGraphicsManager::SetClearColor(0xFF000000u);
        manager->SetCamera(nullptr, false);
        manager->GetDevice()->SetTransform(gfx::ts::Projection,
                                           math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
        level = std::make_shared<qwLevel>();
        level->SetShown(true);
    }
    void TearDown() override
    {
        level.reset();
        WorldEnvironment::Get().Reset();
        manager.reset();
        physics.reset();
        cwd.reset();
        GraphicsGlTest::TearDown();
    }

    std::string Write(const std::string& name, content::Rgba colour)
    {
        EXPECT_TRUE(content::Texture((dir.Path() / name).string(), 8, 8, [colour](int, int) { return colour; }));
        return name;
    }

    // One frame seen from the eye along the direction.
    std::vector<std::uint8_t> Frame(const qwVector3& eye, const qwVector3& direction)
    {
        const qwVector3 up = std::fabs(direction.y) > 0.9f ? qwVector3(0, 0, 1) : qwVector3(0, 1, 0);
        manager->GetDevice()->SetTransform(gfx::ts::View, math::LookAtLH(eye, eye + direction, up));
        return RenderFrame();
    }

    static void ExpectColour(const std::array<int, 3>& rgb, content::Rgba expected)
    {
        EXPECT_NEAR(rgb[0], expected.r, 6);
        EXPECT_NEAR(rgb[1], expected.g, 6);
        EXPECT_NEAR(rgb[2], expected.b, 6);
    }

    std::unique_ptr<Physics> physics;
    std::shared_ptr<qwLevel> level;
    // The highest detail: clouds, flares and octagons are built too.
    class HighDetail final : public IWorldApp
    {
    public:
        int GetGraphicDetail() const override { return 2; }
    } app;
};

TEST_F(SkyGl, EachFaceShowsWhereTheCameraLooksWhereverItStands)
{
    const content::Rgba west{200, 40, 40, 255}, north{40, 200, 40, 255}, east{40, 40, 200, 255},
        south{200, 200, 40, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
    level->AddSkybox(Write("west.tga", west), Write("north.tga", north), Write("east.tga", east),
                     Write("south.tga", south), "missing_top.tga");
    const struct
    {
        qwVector3 direction;
        content::Rgba colour;
    } views[] = {{{-1, 0, 0}, west},
                 {{0, 0, 1}, north},
                 {{1, 0, 0}, east},
                 {{0, 0, -1}, south},
                 // The missing top texture leaves the face untextured, not undrawn; there is no bottom.
                 {{0, 1, 0}, white},
                 {{0, -1, 0}, black}};
    for (const qwVector3& eye : {qwVector3(0, 0, 0), qwVector3(700, 40, -450)})
        for (const auto& view : views) {
            SCOPED_TRACE(testing::Message() << "eye " << eye.x << " looking " << view.direction.x << ","
                                            << view.direction.y << "," << view.direction.z);
            const auto frame = Frame(eye, view.direction);
            ExpectColour(PixelRgb(frame, kWidth / 2, kHeight / 2), view.colour);
        }
}

TEST_F(SkyGl, ACloudLayerCoversTheTop)
{
    const content::Rgba top{70, 120, 205, 255}, cloud{150, 150, 150, 255};
    level->AddSkybox("w.tga", "n.tga", "e.tga", "s.tga", Write("top.tga", top));
    ExpectColour(PixelRgb(Frame({10, 5, 10}, {0, 1, 0}), kWidth / 2, kHeight / 2), top);
    level->AddCloudPlane(Write("clouds.tga", cloud), 300, 0.0f);
    ExpectColour(PixelRgb(Frame({10, 5, 10}, {0, 1, 0}), kWidth / 2, kHeight / 2), cloud);
}

TEST_F(SkyGl, TheSunAndAFlareDrawOnTheFlareLine)
{
    const content::Rgba yellow{255, 255, 0, 255}, red{255, 0, 0, 255};
    level->AddSun(0.5f, Write("sun.tga", yellow), 5.0f, 0.2f, 0.2f, 0.2f);
    // Mirrored through the screen centre, additive over the black sky.
    level->AddLensFlareLayer(Write("flare.tga", red), -1.0f, 15.0f);
    const qwVector3 eye(100, 20, 50), direction = math::Normalize(qwVector3(0.3f, 1.0f, 0.2f));
    const auto frame = Frame(eye, direction);
    qwVector3 sun;
    ASSERT_TRUE(manager->ProjectPoint(sun, level->FindObject("Sun")->GetModel()->GetPosition(), true));
    ASSERT_TRUE(sun.x > 40 && sun.x < kWidth - 40 && sun.y > 40 && sun.y < kHeight - 40) << sun.x << "," << sun.y;
    ExpectColour(PixelRgb(frame, int(sun.x), int(sun.y)), yellow);
    ExpectColour(PixelRgb(frame, int(kWidth - sun.x), int(kHeight - sun.y)), red);
    ExpectColour(PixelRgb(frame, kWidth / 2, kHeight / 2), {0, 0, 0, 255});
}

} // namespace
