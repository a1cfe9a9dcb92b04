/*
 * Builds the terrain tests' world and the maps a terrain is read from. HeightMapBmp and ColourBmp
 * turn per-pixel callbacks into BMP bytes. SetUp writes the detail and overlay maps that BuildArgs
 * names by default into the scratch folder. Make writes a height map there and hands it to
 * MakeFrom, which builds the terrain and records it in terrains so TearDown can release it before
 * the physics world and working folder go.
 */
#include "tests/world/terrain/TerrainTestFixture.h"

#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "render/math/Matrix.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/support/render/ImageWriters.h"
#include "world/terrain/qwTerrainRender.h"

namespace terrain_test {

std::vector<std::uint8_t> HeightMapBmp(int columns, int rows, const PixelFn& pixel)
{
    bftest::BmpSpec spec;
    spec.width = columns;
    spec.height = rows;
    spec.bits = 8;
    // Palette entry g is grey level g, so each pixel byte doubles as its own grey value, 0 to 255.
    for (int g = 0; g < 256; ++g)
        spec.extra.insert(spec.extra.end(), {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g), 0});
    spec.pixels.reserve(std::size_t(columns) * std::size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            spec.pixels.push_back(pixel(c, r));
    return bftest::MakeBmp(spec);
}

std::vector<std::uint8_t> ColourBmp(int width, int height, const std::function<std::uint32_t(int, int)>& colour,
                                    int bits)
{
    bftest::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = std::uint16_t(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            // Splits 0xRRGGBB into blue, green, red byte order; 0x604020 becomes 20, 40, 60 hex.
            spec.pixels.insert(spec.pixels.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
            // A 32-bit image gets a fourth byte per pixel, always 0x80.
            if (bits == 32)
                spec.pixels.push_back(0x80);
        }
    return bftest::MakeBmp(spec);
}

void TerrainTest::SetUp()
{
    ASSERT_TRUE(Start());
    // Runs in the scratch folder so that relative names such as "detail.bmp" and "height.bmp"
    // resolve to files written there.
    cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
    Physics::SetAccumulatorForTest(0.0f);
    physics = std::make_unique<Physics>();
    // BuildArgs' defaults name these two files, so every terrain built with default arguments
    // finds them.
    dir.Write("detail.bmp", ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    dir.Write("overlay.bmp", ColourBmp(8, 8, [](int, int) { return 0x604020u; }));
}

void TerrainTest::TearDown()
{
    // Drops the one reference each terrain took in MakeFrom, before the physics world and the
    // working folder are reset.
    for (qwTerrain* t : terrains)
        t->Release();
    terrains.clear();
    physics.reset();
    cwd.reset();
    NullGraphicsTest::TearDown();
}

qwTerrain* TerrainTest::Make(int columns, int rows, const PixelFn& pixel, const BuildArgs& args)
{
    // Every call writes the same file name, replacing the previous height map.
    dir.Write("height.bmp", HeightMapBmp(columns, rows, pixel));
    return MakeFrom("height.bmp", args);
}

qwTerrain* TerrainTest::MakeFrom(const std::string& heightMap, const BuildArgs& args)
{
    auto* t = new qwTerrain();
    // This reference is the fixture's, released in TearDown.
    t->AddRef();
    terrains.push_back(t);
    t->Build(heightMap, args.sizeX, args.relief, args.sizeZ, args.colourMap, args.detail, args.lit, args.lodFlag,
             args.overlay);
    return t;
}

void TerrainTest::Frames(int n)
{
    for (int i = 0; i < n; ++i)
        physics->StepOnce(physics->GetFixedStep(), physics->GetSubsteps());
}

void TerrainTest::Look(const qwVector3& eye, const qwVector3& at, float farDistance)
{
    Device()->SetTransform(gfx::ts::View, math::LookAtLH(eye, at, {0, 1, 0}));
    Device()->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, farDistance));
    manager->ComputeFrustumPlanes();
}

void TerrainTest::RenderTerrain(qwTerrain& terrain)
{
    qwRenderContext ctx;
    ctx.device = Device();
    ctx.manager = manager.get();
    terrain.Drawing().GetRender()->Render(ctx);
}

const kit::HeightFieldInteger* TerrainTest::HeightField(const qwTerrain& terrain)
{
    std::vector<kit::Primitive*> primitives;
    terrain.GetPrimitives(primitives);
    // A count other than one gives null; the dynamic_cast gives null too when the geometry is of
    // another kind.
    if (primitives.size() != 1)
        return nullptr;
    return dynamic_cast<const kit::HeightFieldInteger*>(primitives[0]->GetGeometry());
}

} // namespace terrain_test
