// Terrains built from fuzzed height, colour, force-detail and dig maps with fuzzed sizes and
// relief, on the null device with a physics world, then dug, settled, zoned and measured by a
// fuzzed sequence: the queries, the changes and one frame must stay inside the samples, vertices,
// quads and tiles whatever the maps and numbers hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/world/terrain/TerrainMapsInput.h"
#include "physics/Physics.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/render/NullGraphics.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

// Made on the first call only; the process id in the name keeps fuzzing processes that run at once
// from overwriting each other's map files.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("terrain_maps_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// Each input overwrites the file of the same name left by the previous input; the full path is
// returned for the build.
std::string Put(const char* name, const std::string& bytes)
{
    const std::filesystem::path path = Folder() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path.string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qwGraphicsManager* graphics = bftest::NullGraphicsManager();
    gfx::Device* device = graphics->GetDevice();
    // The device's call log is turned off, so the calls of many runs are not recorded.
    device->GetTestControl()->Log().SetEnabled(false);
    // One physics world serves every input for the life of the process.
    static Physics physics;
    qw::DiagnosticsCapture quiet;
    const terrain_fuzz::Input in = terrain_fuzz::Decode(data, size);
    const std::string height = Put("height.bmp", in.heightMap);
    // Only maps of more than two bytes that start with 'B' get the .bmp name; all others, the
    // empty map too, get the .tga name.
    const std::string colour =
        Put(in.colourMap.size() > 2 && in.colourMap[0] == 'B' ? "colour.bmp" : "colour.tga", in.colourMap);
    const std::string force = Put("force.bmp", in.forceMap);
    const std::string dig = Put("dig.bmp", in.digMap);

    // This function holds the one reference it adds here, and gives it up with Release at the end.
    auto* terrain = new qwTerrain();
    terrain->AddRef();
    terrain->Build(height, in.sizeX, in.relief, in.sizeZ, colour, "", in.lit, in.lodFlag, "");
    // A map is used or refused with its cause, never both and never neither.
    const bool built = terrain->IsBuilt();
    const std::string forceCause = terrain->SetForceLODMap(force);
    // An unbuilt terrain must take the force-detail map with an empty cause; any other result
    // stops the run.
    if (!built && !forceCause.empty())
        __builtin_trap();
    const std::string digCause = terrain->SetDigMap(dig);
    // On a built terrain, an empty dig cause must match the zones reporting a dig map, and a cause
    // must match no dig map.
    if (built && digCause.empty() != terrain->Zones().HasDigMap())
        __builtin_trap();
    // Probes below use the grid's own sizes, not the input's numbers.
    const float w = terrain->Grid().sizeX, d = terrain->Grid().sizeZ;
    volatile float sink = 0.0f;
    for (const terrain_fuzz::Operation& o : in.operations) {
        // Decode pushes an operation only after reading all FloatCount values, so the indexes used
        // below are in range.
        const std::vector<float>& v = o.values;
        switch (o.op) {
        case terrain_fuzz::OpDig:
            sink = sink + terrain->Dig(v[0], v[1], v[2], v[3]);
            break;
        case terrain_fuzz::OpSettle: {
            std::vector<qwVector3> points;
            // Floats are taken in pairs as x and z with y at zero; an odd last float is ignored.
            for (std::size_t k = 0; k + 1 < o.points.size(); k += 2)
                points.emplace_back(o.points[k], 0.0f, o.points[k + 1]);
            terrain->SettleDirt(v[0], {v[1], 0.0f, v[2]}, {v[3], 0.0f, v[4]}, points.data(), int(points.size()));
            break;
        }
        case terrain_fuzz::OpAddDigZone:
            terrain->AddDigZone(v[0], v[1], v[2], v[3], v[4]);
            break;
        case terrain_fuzz::OpAddDumpZone:
            terrain->AddDumpZone(v[0], v[1], v[2], v[3]);
            break;
        // The only op left here is OpMeasure, since Decode takes the opcode modulo OpCount.
        default:
            sink = sink + float(terrain->IsInDumpZone(o.column, o.row)) + terrain->GetDumpAccuracy() +
                   terrain->GetDigZoneArea() + terrain->GetDigZoneFill();
            break;
        }
    }
    // Nine probes along the diagonal from (0, d) to (w, 0); n = 4 gives (w/2, d/2).
    for (int n = 0; n <= 8; ++n) {
        const float x = w * float(n) / 8.0f, z = d * float(8 - n) / 8.0f;
        // The third height is asked at -x-1, left of the x origin whenever x is not negative.
        sink = sink + terrain->GetHeight(x, z) + terrain->GetInitialHeight(x, z) + terrain->GetHeight(-x - 1, z);
        qwVector3 point, normal;
        // One segment runs from high above near the probe down to the mirrored point below ground;
        // the other falls almost straight down.
        terrain->IntersectSegment({x * 0.99f, 1000.0f, z * 0.99f}, {w - x, -10.0f, d - z}, point, normal);
        terrain->IntersectSegment({x * 0.5f, 500.0f, z * 0.5f}, {x * 0.5f, -10.0f, z * 0.7f}, point, normal);
    }
    // Drawing runs only when the terrain has a render object.
    if (qwTerrainRender* render = terrain->Drawing().GetRender()) {
        device->SetTransform(gfx::ts::View,
                             math::LookAtLH({w * 0.5f, 60.0f, -10.0f}, {w * 0.5f, 0.0f, d * 0.5f}, {0.0f, 1.0f, 0.0f}));
        device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 1.333f, 0.25f, 2000.0f));
        // The frustum planes are recomputed from the view and projection just set, before
        // rendering.
        graphics->ComputeFrustumPlanes();
        qwRenderContext ctx;
        ctx.device = device;
        ctx.manager = graphics;
        render->Render(ctx);
        qwScene scene;
        terrain->AddPanels("", scene);
        terrain->AddEdgeOverlay("", {0, 0, 0}, {w, 0, d}, 2.0f, scene);
    }
    // This matches the AddRef after the terrain is created.
    terrain->Release();
    return 0;
}
