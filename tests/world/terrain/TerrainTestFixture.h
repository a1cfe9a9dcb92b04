#pragma once
// The terrain tests' world: a recording null graphics device, a physics world, a scratch folder as
// the working folder, and small writers of the maps a terrain is built from.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics/Physics.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/support/TempDir.h"
#include "render/mesh/qwScene.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainQuad.h"
#include "world/terrain/qwTerrainRender.h"

namespace terrain_test {

using PixelFn = std::function<std::uint8_t(int column, int row)>;

// An 8-bit BMP of grey palette entries; pixel(column, row) with row 0 the image's first row.
std::vector<std::uint8_t> HeightMapBmp(int columns, int rows, const PixelFn& pixel);
// A 24-bit BMP of one colour per pixel (red, green, blue packed as 0xRRGGBB).
std::vector<std::uint8_t> ColourBmp(int width, int height, const std::function<std::uint32_t(int, int)>& colour,
                                    int bits = 24);

struct BuildArgs
{
    float sizeX = 64.0f;
    float relief = 10.0f;
    float sizeZ = 64.0f;
    std::string colourMap;
    std::string detail = "detail.bmp";
    bool lit = true;
    int lodFlag = 3;
    std::string overlay = "overlay.bmp";
};

class TerrainTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the height map and builds a terrain of it; the fixture keeps it.
    qwTerrain* Make(int columns, int rows, const PixelFn& pixel, const BuildArgs& args = {});
    // Builds from a file already written (or missing).
    qwTerrain* MakeFrom(const std::string& heightMap, const BuildArgs& args = {});
    // Steps the world n times.
    void Frames(int n);
    // Puts the view at the eye looking at the point and works the frustum out.
    void Look(const qwVector3& eye, const qwVector3& at, float farDistance = 2000.0f);
    // One draw of the terrain's render object.
    void RenderTerrain(qwTerrain& terrain);
    // The height field the ground body collides with, its one primitive; null when the body has
    // any other number of primitives or a primitive of another kind.
    static const kit::HeightFieldInteger* HeightField(const qwTerrain& terrain);

    bftest::TempDir dir;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::vector<qwTerrain*> terrains; // one reference each
};

} // namespace terrain_test
