// The level's terrain: building it with the four world barriers, its panels and edge strips, the
// ground height and size the rest of the world asks for, its primitives for the camera's geometry
// and forgetting it when it leaves the objects. Every question goes through GetBuiltTerrain, so a
// terrain whose height map could not be read answers as no terrain at all.

#include "world/level/qwLevel.h"

#include <cmath>
#include <sstream>

#include "physics/PhysicalObject.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwTimer.h"
#include "world/level/WorldHooks.h"
#include "world/terrain/qwTerrain.h"

namespace {

// A turn about the y axis.
qwQuaternion Yaw(float angle)
{
    return qwQuaternion(std::cos(angle * 0.5f), 0.0f, std::sin(angle * 0.5f), 0.0f);
}

} // namespace

qwTerrain* qwLevel::GetBuiltTerrain() const
{
    return terrain_ && terrain_->IsBuilt() ? terrain_ : nullptr;
}

float qwLevel::GetHeight(float x, float z) const
{
    const qwTerrain* terrain = GetBuiltTerrain();
    return terrain ? terrain->GetHeight(x, z) : kNoTerrainHeight;
}

bool qwLevel::GetTerrainSize(float& width, float& depth) const
{
    const qwTerrain* terrain = GetBuiltTerrain();
    if (!terrain)
        return false;
    width = terrain->GetSizeX();
    depth = terrain->GetSizeZ();
    return true;
}

void qwLevel::CollectTerrainPrimitives(std::vector<kit::Primitive*>& out, bool, bool) const
{
    if (const qwTerrain* terrain = GetBuiltTerrain())
        terrain->GetPrimitives(out);
}

void qwLevel::ForgetTerrain(const GameObject* object)
{
    if (object && object == terrain_)
        terrain_ = nullptr;
}

bool qwLevel::AddTerrain(const std::string& heightMap, float sizeX, float height, float sizeZ,
                         const std::string& colourMap, const std::string& detailTexture, int lit, int lodFlag,
                         const std::string& overlayTexture)
{
    if (destroyed_)
        return false;
    if (terrain_)
        RemoveObject(terrain_);
    terrain_ = nullptr;
    auto* terrain = new qwTerrain();
    terrain->AddRef(); // held while it builds
    const bool built =
        terrain->Build(heightMap, sizeX, height, sizeZ, colourMap, detailTexture, lit != 0, lodFlag, overlayTexture);
    terrain->SetName("Terrain");
    AddObject(terrain, true);
    terrain_ = terrain;
    terrain->Release();

    // The barriers stand around the terrain's rectangle at its default height, fixed and not drawn.
    const float w = terrain->GetSizeX(), d = terrain->GetSizeZ(), h = terrain->GetDefaultHeight();
    constexpr float kPi = 3.14159265f;
    const struct
    {
        qwVector3 position;
        float yaw;
    } barriers[4] = {{{0.5f, h, d * 0.5f}, kPi},
                     {{w + 50.407f - 0.5f, h, d * 0.5f}, 0.0f},
                     {{w * 0.5f + 25.2035f, h, d + 25.2035f}, kPi * 0.5f},
                     {{w * 0.5f + 25.2035f, h, -25.2035f}, -kPi * 0.5f}};
    for (const auto& b : barriers)
        if (PhysicalObject* barrier = CreatePhysicalObject(kBarrierModel, b.position, Yaw(b.yaw), 0, false))
            barrier->FixBodies();
    return built;
}

void qwLevel::SetForceLODMap(const std::string& image)
{
    if (qwTerrain* terrain = GetBuiltTerrain())
        terrain->SetForceLODMap(image);
}

void qwLevel::AddTerrainPanels(const std::string& texture)
{
    if (qwTerrain* terrain = GetBuiltTerrain(); terrain && sceneRoot_)
        terrain->AddPanels(texture, *sceneRoot_);
}

void qwLevel::AddTerrainEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b, float width)
{
    Timer(6);
    WorldHooks::Spin();
    qwTerrain* terrain = GetBuiltTerrain();
    if (!terrain || !sceneRoot_)
        return;
    terrain->AddEdgeOverlay(texture, a, b, width, *sceneRoot_);
    std::ostringstream line;
    line << "RotateLoading() AddTerrainEdgeOverlay: " << Timer(6) << "\n";
    qw::DebugOutput(line.str());
}

void qwLevel::SetDigMap(const std::string& image)
{
    if (qwTerrain* terrain = GetBuiltTerrain())
        terrain->SetDigMap(image);
}

void qwLevel::AddDigZone(float x0, float z0, float x1, float z1, float depth)
{
    if (qwTerrain* terrain = GetBuiltTerrain())
        terrain->AddDigZone(x0, z0, x1, z1, depth);
}

void qwLevel::AddDumpZone(float x0, float z0, float x1, float z1)
{
    if (qwTerrain* terrain = GetBuiltTerrain())
        terrain->AddDumpZone(x0, z0, x1, z1);
}

float qwLevel::GetDigZoneAccuracy() const
{
    const qwTerrain* terrain = GetBuiltTerrain();
    if (!terrain)
        return 0.0f;
    const float area = terrain->GetDigZoneArea();
    if (area == 0.0f)
        return 0.0f;
    return terrain->GetDigZoneFill() / area * 100.0f;
}

float qwLevel::GetDumpZoneAccuracy() const
{
    const qwTerrain* terrain = GetBuiltTerrain();
    return terrain ? terrain->GetDumpAccuracy() : 0.0f;
}
