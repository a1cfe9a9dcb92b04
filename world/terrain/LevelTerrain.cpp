// The level's terrain: building it with the four world barriers, its panels and edge strips, the
// ground height and size the rest of the world asks for, its primitives for the camera's geometry
// and forgetting it when it leaves the objects. Every question goes through Built(), so a
// terrain whose height map could not be read answers as no terrain at all.

#include "world/terrain/LevelTerrain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "world/level/LevelLoading.h"
#include "world/level/qwLevel.h"
#include "world/terrain/qwTerrain.h"

namespace {

// A turn about the y axis.
qwQuaternion Yaw(float angle)
{
    return qwQuaternion(std::cos(angle * 0.5f), 0.0f, std::sin(angle * 0.5f), 0.0f);
}

// The world box of every vertex of the object's primitives as it stands; false for an object with
// no mesh to measure.
bool VertexBounds(const PhysicalObject& object, qwVector3& lo, qwVector3& hi)
{
    bool any = false;
    lo = qwVector3(FLT_MAX, FLT_MAX, FLT_MAX);
    hi = qwVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const auto& body : object.GetBodies()) {
        const kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
        if (!rigid)
            continue;
        for (const auto& primitive : rigid->GetPrimitives()) {
            const auto* mesh = dynamic_cast<const kit::MeshGeometry*>(primitive->GetGeometry());
            if (!mesh)
                continue;
            for (const qwVector3& v : mesh->GetVertices()) {
                const qwVector3 p =
                    kit::TransformPoint(rigid->GetTransform(), kit::TransformPoint(primitive->GetLocalTransform(), v));
                lo = qwVector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = qwVector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
                any = true;
            }
        }
    }
    return any;
}

float& Axis(qwVector3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

float Axis(const qwVector3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// A wall of the world's edge stands fixed, and its bodies are boundaries: a machine pressed
// against it spins its wheels rather than climbing it.
void StandWall(PhysicalObject& wall)
{
    wall.FixBodies();
    for (const auto& body : wall.GetBodies())
        if (kit::RigidBody* rigid = body->GetRigidBody())
            rigid->SetBoundary(true);
}

} // namespace

qwTerrain* LevelTerrain::Built() const
{
    return terrain_ && terrain_->IsBuilt() ? terrain_ : nullptr;
}

float LevelTerrain::Height(float x, float z) const
{
    const qwTerrain* terrain = Built();
    return terrain ? terrain->GetHeight(x, z) : kNoTerrainHeight;
}

bool LevelTerrain::Size(float& width, float& depth) const
{
    const qwTerrain* terrain = Built();
    if (!terrain)
        return false;
    width = terrain->Grid().sizeX;
    depth = terrain->Grid().sizeZ;
    return true;
}

void LevelTerrain::CollectPrimitives(std::vector<kit::Primitive*>& out, bool, bool) const
{
    if (const qwTerrain* terrain = Built())
        terrain->GetPrimitives(out);
}

void LevelTerrain::Forget(const GameObject* object)
{
    if (object && object == terrain_)
        terrain_ = nullptr;
}

bool LevelTerrain::Add(const std::string& heightMap, float sizeX, float height, float sizeZ,
                       const std::string& colourMap, const std::string& detailTexture, int lit, int lodFlag,
                       const std::string& overlayTexture)
{
    if (terrain_)
        level_.RemoveObject(terrain_);
    terrain_ = nullptr;
    auto* terrain = new qwTerrain();
    terrain->AddRef(); // held while it builds
    const bool built =
        terrain->Build(heightMap, sizeX, height, sizeZ, colourMap, detailTexture, lit != 0, lodFlag, overlayTexture);
    // A jobsite without ground is no place to drive.
    if (!built)
        level_.ReportBuildFault(heightMap, terrain->GetBuildFault());
    terrain->SetName("Terrain");
    level_.AddObject(terrain, true);
    terrain_ = terrain;
    terrain->Release();

    AddBarriers(*terrain);
    return built;
}

void LevelTerrain::AddBarriers(qwTerrain& terrain)
{
    const float w = terrain.Grid().sizeX, d = terrain.Grid().sizeZ, h = terrain.GetDefaultHeight();
    if (!(w > 0.0f) || !(d > 0.0f) || !std::isfinite(w) || !std::isfinite(d) || !std::isfinite(h))
        return;
    // The highest ground there is, for the walls to stand well above.
    const float top = std::max(terrain.GetCeiling(0.0f, 0.0f, w, d), h) + kBarrierClearance;
    constexpr float kPi = 3.14159265f;
    // Each edge: the axis the wall runs along, the axis across it with the edge's place on it and
    // the side facing out, and the turn that lays the model's length along the edge.
    const struct
    {
        int along;
        float length;
        int across;
        float line;
        float outward;
        float yaw;
    } edges[4] = {{2, d, 0, 0.0f, -1.0f, kPi},
                  {2, d, 0, w, 1.0f, 0.0f},
                  {0, w, 2, d, 1.0f, kPi * 0.5f},
                  {0, w, 2, 0.0f, -1.0f, -kPi * 0.5f}};
    for (const auto& e : edges) {
        // The first wall is measured where it stands, then moved so its inner face lies on the edge
        // and its first end a wall's thickness past the corner; as many more follow along the edge
        // and above it as the terrain's size and height need.
        qwVector3 at(0.0f, h, 0.0f);
        Axis(at, e.along) = e.length * 0.5f;
        Axis(at, e.across) = e.line;
        PhysicalObject* first = level_.CreatePhysicalObject(kBarrierModel, at, Yaw(e.yaw), 0, false);
        if (!first)
            return;
        qwVector3 lo, hi;
        if (!VertexBounds(*first, lo, hi)) {
            StandWall(*first);
            continue;
        }
        const qwVector3 low = lo - at, high = hi - at; // the wall's extent about its origin
        const float thickness = Axis(hi, e.across) - Axis(lo, e.across);
        const float length = Axis(hi, e.along) - Axis(lo, e.along);
        const float height = hi.y - lo.y;
        if (!(length > 0.0f) || !(height > 0.0f) || !(thickness > 0.0f)) {
            StandWall(*first);
            continue;
        }
        const int columns = std::clamp(int(std::ceil((e.length + 2.0f * thickness) / length)), 1, kMaxBarrierRun);
        const float start = e.length * 0.5f - float(columns) * length * 0.5f;
        // Down to below the deepest digging, and up past the highest ground.
        float bottom = h + low.y;
        if (bottom > kLowestGround)
            bottom -= std::ceil((bottom - kLowestGround) / height) * height;
        const int rows = std::clamp(int(std::ceil((top - bottom) / height)), 1, kMaxBarrierRun);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                qwVector3 origin;
                Axis(origin, e.along) = start + float(column) * length - Axis(low, e.along);
                Axis(origin, e.across) = e.line - Axis(e.outward > 0.0f ? low : high, e.across);
                origin.y = bottom + float(row) * height - low.y;
                PhysicalObject* wall = first;
                if (row == 0 && column == 0)
                    first->Translate(origin.x - at.x, origin.y - at.y, origin.z - at.z);
                else
                    wall = level_.CreatePhysicalObject(kBarrierModel, origin, Yaw(e.yaw), 0, false);
                if (wall)
                    StandWall(*wall);
            }
    }
}

void LevelTerrain::SetForceLODMap(const std::string& image)
{
    if (qwTerrain* terrain = Built())
        if (std::string cause = terrain->SetForceLODMap(image); !cause.empty())
            level_.ReportBuildFault(image, cause);
}

void LevelTerrain::AddPanels(const std::string& texture)
{
    if (qwTerrain* terrain = Built(); terrain && level_.Scene().Root())
        terrain->AddPanels(texture, *level_.Scene().Root());
}

void LevelTerrain::AddEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b, float width)
{
    StartLoadingStep();
    qwTerrain* terrain = Built();
    if (!terrain || !level_.Scene().Root())
        return;
    terrain->AddEdgeOverlay(texture, a, b, width, *level_.Scene().Root());
    WriteLoadingLine("AddTerrainEdgeOverlay");
}

void LevelTerrain::SetDigMap(const std::string& image)
{
    // Without its dig map the jobsite could be dug anywhere, through ground its job keeps.
    if (qwTerrain* terrain = Built())
        if (std::string cause = terrain->SetDigMap(image); !cause.empty())
            level_.ReportBuildFault(image, cause);
}

void LevelTerrain::AddDigZone(float x0, float z0, float x1, float z1, float depth)
{
    if (qwTerrain* terrain = Built())
        terrain->AddDigZone(x0, z0, x1, z1, depth);
}

void LevelTerrain::AddDumpZone(float x0, float z0, float x1, float z1)
{
    if (qwTerrain* terrain = Built())
        terrain->AddDumpZone(x0, z0, x1, z1);
}

float LevelTerrain::DigZoneAccuracy() const
{
    const qwTerrain* terrain = Built();
    if (!terrain)
        return 0.0f;
    const float area = terrain->GetDigZoneArea();
    if (area == 0.0f)
        return 0.0f;
    return terrain->GetDigZoneFill() / area * 100.0f;
}

float LevelTerrain::DumpZoneAccuracy() const
{
    const qwTerrain* terrain = Built();
    return terrain ? terrain->GetDumpAccuracy() : 0.0f;
}

void LevelTerrain::Reset()
{
    terrain_ = nullptr;
}
