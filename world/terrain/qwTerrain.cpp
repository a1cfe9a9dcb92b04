#include "world/terrain/qwTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/images/qwBmpImage.h"
#include "render/images/qwImageBytes.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwScene.h"
#include "render/textures/qwTexture.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/base/qwTimer.h"
#include "world/level/LevelLoading.h"
#include "world/base/WorldEnvironment.h"
#include "world/terrain/qwDirtZones.h"
#include "world/terrain/qwTerrainLOD.h"
#include "world/terrain/qwTerrainQuad.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

void PutFloats(std::uint8_t* at, std::initializer_list<float> values)
{
    for (float v : values) {
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
}

// The y of the normal of a triangle in the x-z plane.
float NormalY(const qwVector3& a, const qwVector3& b, const qwVector3& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

// A code-built mesh of the ground layout with its one subset made; null without a renderer.
qwMesh* MakeDecorMesh(int triangles, int vertices)
{
    auto* mesh = new qwMesh(0x212, triangles, vertices, 1);
    mesh->Retain();
    mesh->CreateTree();
    if (mesh->GetSubsetCount() == 0) {
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

// Hands the mesh to the scene, which keeps the only reference.
qwMesh* AddToScene(qwMesh* mesh, std::int32_t sortKey, qwScene& scene)
{
    mesh->SetSortKey(sortKey);
    scene.AddObject(mesh);
    mesh->Release();
    return mesh;
}

} // namespace

qwTerrain::qwTerrain()
{
    for (int i = 0; i < 5; ++i)
        scrapeSounds_[std::size_t(i)] = "Sounds\\dirt_scrape" + std::to_string(i) + ".wav";
}

qwTerrain::~qwTerrain()
{
    // The ground body reads the samples: it leaves the world before they go.
    bodies_.clear();
    field_.reset();
    if (render_)
        render_->Detach();
    terrain_lod::Free();
}

void qwTerrain::LoadingStep(int step)
{
    WriteLoadingLine(std::to_string(step));
    WorldEnvironment::Get().App().Spin();
}

bool qwTerrain::Build(const std::string& heightMap, float sizeX, float H, float sizeZ, const std::string& colourMap,
                      const std::string& detailTexture, bool lit, int lodFlag, const std::string& overlayTexture)
{
    // The level names a refused map with the cause, once (qwLevel::ReportBuildFault).
    buildFault_.clear();
    if (built_ || !UsableSizes(sizeX, H, sizeZ) || !ReadSamples(heightMap, sizeX, H, sizeZ, lit, lodFlag))
        return false;
    LoadingStep(1);
    BuildGroundBody();
    LoadingStep(2);
    // An unlit ground has no normals and skips their step's number.
    vertices_.Fill();
    LoadingStep(grid_.lit ? 3 : 5);
    if (grid_.lit) {
        vertices_.ComputeNormals();
        LoadingStep(4);
    }
    BuildRenderSide(colourMap, detailTexture, overlayTexture);
    heightMapName_ = heightMap;
    colourMap_ = colourMap;
    detailTexture_ = detailTexture;
    overlayTexture_ = overlayTexture;
    built_ = true;
    ComputeDefaultHeight();
    return true;
}

bool qwTerrain::UsableSizes(float sizeX, float H, float sizeZ)
{
    // Numbers the sample formula and the physics field cannot take.
    if (!std::isfinite(sizeX) || !std::isfinite(sizeZ) || !std::isfinite(H) || sizeX <= 0.0f || sizeZ <= 0.0f ||
        H < 0.0f || sizeX > kMaxExtent || sizeZ > kMaxExtent || 2.0f * (H + 10.0f) > kMaxExtent) {
        std::ostringstream cause;
        cause << "sizes " << sizeX << " x " << sizeZ << " with relief " << H << " cannot be built";
        buildFault_ = cause.str();
        return false;
    }
    return true;
}

bool qwTerrain::ReadSamples(const std::string& heightMap, float sizeX, float H, float sizeZ, bool lit, int lodFlag)
{
    qwBmpImage image;
    auto refuse = [this](std::string cause) {
        buildFault_ = std::move(cause);
        return false;
    };
    if (!image.ReadFile(heightMap)) {
        const std::string problem = qw::DescribeFileProblem(heightMap, qw::kMaxImageFileBytes);
        return refuse(problem.empty() ? "it is not a BMP image the game reads (damaged or cut short)" : problem);
    }
    const std::uint32_t columns = image.GetWidth(), rows = image.GetHeight();
    if (image.GetBitsPerPixel() != 8 || !image.GetPixels())
        return refuse("it is a " + std::to_string(image.GetBitsPerPixel()) + "-bit image; a height map is 8-bit");
    if (columns < 2 || rows < 2 || columns > kMaxSide || rows > kMaxSide)
        return refuse("it is " + std::to_string(columns) + " x " + std::to_string(rows) +
                      " pixels; a height map is 2 to " + std::to_string(kMaxSide) + " pixels a side");
    grid_.columns = int(columns);
    grid_.rows = int(rows);
    grid_.sizeX = sizeX;
    grid_.sizeZ = sizeZ;
    grid_.relief = H;
    grid_.lit = lit;
    grid_.lodFlag = lodFlag;
    heights_.Read(image.GetPixels());
    return true;
}

void qwTerrain::BuildGroundBody()
{
    // The field reads the samples in place.
    field_ = std::make_shared<kit::HeightFieldInteger>(
        heights_.GetSamples(), qwVector3(grid_.sizeX, 2.0f * (grid_.relief + 10.0f), grid_.sizeZ), grid_.columns,
        grid_.rows);
    auto body = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindHeightField;
    desc.geometry = field_;
    body->AddPrimitive(desc);
    body->SetFriction(1.0f);
    if (Physics* physics = Physics::GetInstance())
        physics->AddRigidBody(body.get(), qwVector3(0, 0, 0), qwQuaternion());
    bodies_.push_back(std::make_shared<PhysicsBody>(std::move(body), "Terrain"));
    grid_.cellX = grid_.sizeX / float(grid_.columns - 1);
    grid_.cellZ = grid_.sizeZ / float(grid_.rows - 1);
    grid_.metresPerUnit = (grid_.relief + 10.0f) / 32768.0f;
}

void qwTerrain::BuildRenderSide(const std::string& colourMap, const std::string& detailTexture,
                                const std::string& overlayTexture)
{
    const int levels = grid_.lodFlag == 0 ? 1 : terrain_lod::kLevels;
    terrain_lod::Build(levels);
    LoadingStep(6);
    render_ = new qwTerrainRender(*this);
    render_->Retain();
    if (model_)
        model_->Release();
    model_ = render_;
    LoadingStep(7);
    render_->BuildQuads(levels);
    LoadingStep(8);
    render_->BuildMaterials(colourMap, detailTexture, overlayTexture, grid_.lit);
    LoadingStep(11);
}

// ---- Heights ----

float qwTerrain::GetHeight(float x, float z) const
{
    if (!built_ || !grid_.Inside(x, z))
        return defaultHeight_;
    return heights_.HeightAt(x, z);
}

float qwTerrain::GetCeiling(float minX, float minZ, float maxX, float maxZ) const
{
    if (!(minX <= maxX && minZ <= maxZ))
        return std::numeric_limits<float>::infinity();
    if (!built_)
        return defaultHeight_;
    const float ceiling = grid_.Inside(minX, minZ) && grid_.Inside(maxX, maxZ) ? 0.0f : defaultHeight_;
    return std::max(ceiling, heights_.GetCeiling(minX, minZ, maxX, maxZ));
}

float qwTerrain::ComputeDefaultHeight()
{
    if (heights_.GetHeights().empty())
        return defaultHeight_;
    defaultHeight_ = (grid_.relief + 10.0f) * float(heights_.LowestBorderSample()) / 32768.0f;
    return defaultHeight_;
}

float qwTerrain::GetInitialHeight(float x, float z)
{
    if (!built_ || !grid_.Inside(x, z))
        return defaultHeight_;
    heights_.MakeInitialHeights();
    return heights_.InitialHeightAt(x, z);
}

bool qwTerrain::IntersectSegment(const qwVector3& start, const qwVector3& end, qwVector3& point,
                                 qwVector3& normal) const
{
    if (!built_ || !kit::IsFinite(start) || !kit::IsFinite(end))
        return false;
    if (!(start.x >= 0.0f && start.z >= 0.0f && start.x < grid_.sizeX && start.z < grid_.sizeZ))
        return false;
    const qwVector3 d = end - start;
    const float cellX = grid_.cellX, cellZ = grid_.cellZ;
    int i, j;
    float dx, dz;
    grid_.LocateCell(start.x, start.z, i, j, dx, dz);
    const int stepI = d.x > 0.0f ? 1 : (d.x < 0.0f ? -1 : 0);
    const int stepJ = d.z > 0.0f ? 1 : (d.z < 0.0f ? -1 : 0);
    constexpr float kNever = std::numeric_limits<float>::infinity();
    const float eps = 1e-4f * std::max(cellX, cellZ);

    // The crossing of the segment with one triangle's plane inside the cell and on the triangle's
    // side of the diagonal, as a segment parameter; kNever for none.
    auto crossTriangle = [&](const qwVector3& a, const qwVector3& b, const qwVector3& c, bool triangleA, qwVector3& n) {
        n = Cross(b - a, c - a);
        const float denominator = Dot(n, d);
        if (denominator == 0.0f)
            return kNever;
        const float t = Dot(n, a - start) / denominator;
        if (!(t >= 0.0f && t <= 1.0f))
            return kNever;
        const qwVector3 hit = start + d * t;
        const float lx = hit.x - float(i) * cellX, lz = hit.z - float(j) * cellZ;
        if (lx < -eps || lz < -eps || lx > cellX + eps || lz > cellZ + eps)
            return kNever;
        const float diagonal = lx / cellX + lz / cellZ;
        if (triangleA ? diagonal > 1.0f + 1e-4f : diagonal < 1.0f - 1e-4f)
            return kNever;
        return t;
    };

    float t0 = 0.0f;
    for (int guard = 0; guard < grid_.columns + grid_.rows + 4; ++guard) {
        // Where the segment leaves this cell; a boundary parallel to it is never its exit.
        float tx = kNever, tz = kNever;
        if (stepI != 0)
            tx = (float(stepI > 0 ? i + 1 : i) * cellX - start.x) / d.x;
        if (stepJ != 0)
            tz = (float(stepJ > 0 ? j + 1 : j) * cellZ - start.z) / d.z;
        const float t1 = std::max(t0, std::min({1.0f, tx, tz}));
        const qwVector3 p00(float(i) * cellX, heights_.SampleMetres(i, j), float(j) * cellZ);
        const qwVector3 p10(float(i + 1) * cellX, heights_.SampleMetres(i + 1, j), float(j) * cellZ);
        const qwVector3 p01(float(i) * cellX, heights_.SampleMetres(i, j + 1), float(j + 1) * cellZ);
        const qwVector3 p11(float(i + 1) * cellX, heights_.SampleMetres(i + 1, j + 1), float(j + 1) * cellZ);
        const float lower = std::min(start.y + d.y * t0, start.y + d.y * t1);
        if (lower < std::max({p00.y, p10.y, p01.y, p11.y})) {
            qwVector3 nA, nB;
            const float tA = crossTriangle(p00, p01, p10, true, nA);
            const float tB = crossTriangle(p10, p01, p11, false, nB);
            if (tA != kNever || tB != kNever) {
                const bool first = tA <= tB;
                const float t = first ? tA : tB;
                point = start + d * t;
                normal = (first ? nA : nB).Normalized();
                return true;
            }
        }
        if (t1 >= 1.0f)
            return false;
        if (tx <= tz)
            i += stepI;
        else
            j += stepJ;
        if (i < 0 || j < 0 || i >= grid_.columns - 1 || j >= grid_.rows - 1)
            return false;
        t0 = t1;
    }
    return false;
}

// ---- Render side and decoration ----

void qwTerrain::SetForceLODMap(const std::string& name)
{
    if (!built_ || !render_)
        return;
    qwBmpImage image;
    if (!image.ReadFile(name) || image.GetBitsPerPixel() != 8 || !image.GetPixels())
        return;
    const std::uint32_t width = image.GetWidth(), height = image.GetHeight();
    const std::uint8_t* pixels = image.GetPixels();
    for (std::uint32_t py = 0; py < height; ++py)
        for (std::uint32_t px = 0; px < width; ++px)
            if (pixels[std::size_t(py) * width + px] != 0)
                if (qwTerrainQuad* quad = render_->GetGround(int(px / kQuadCells), int(py / kQuadCells)))
                    quad->SetForced(true);
}

qwMesh* qwTerrain::AddPanels(const std::string& texture, qwScene& scene)
{
    if (!built_)
        return nullptr;
    qwMesh* mesh = MakeDecorMesh(8, 8);
    if (!mesh)
        return nullptr;
    qwMaterial& m = mesh->GetSubset(0)->GetMaterial();
    qwTexture* panel = m.AddTextureStageByName(texture, true, 1, qwTextureStage::Modulate, 0, false, false);
    if (!panel || panel->GetWidth() == 0) {
        mesh->Release();
        return nullptr;
    }
    m.AddTextureStageByName(detailTexture_, true, 1, qwTextureStage::DoubleModulate, 1, false, false);
    m.blend = false;
    m.lighting = true;

    const float y = defaultHeight_;
    const float d = (colourMapWidth_ > 0.0f ? colourMapWidth_ : 1024.0f) / float(panel->GetWidth());
    const float o = d * 1000.0f / grid_.sizeX;
    const float w = grid_.sizeX, D = grid_.sizeZ;
    // Inner corners 0..3, then the outer corners 1000 m beyond them on both axes.
    const qwVector3 corners[8] = {{0, y, 0},
                                  {w, y, 0},
                                  {0, y, D},
                                  {w, y, D},
                                  {-1000, y, -1000},
                                  {w + 1000, y, -1000},
                                  {-1000, y, D + 1000},
                                  {w + 1000, y, D + 1000}};
    const float uv[8][2] = {{0, 0}, {d, 0}, {0, d}, {d, d}, {-o, -o}, {d + o, -o}, {-o, d + o}, {d + o, d + o}};
    std::uint8_t vertices[8 * 40];
    for (int v = 0; v < 8; ++v)
        PutFloats(vertices + v * 40, {corners[v].x, corners[v].y, corners[v].z, 0.0f, 1.0f, 0.0f, uv[v][0], uv[v][1],
                                      uv[v][0] * grid_.sizeX, uv[v][1] * grid_.sizeX});
    // Two triangles per side: near z = 0, far x, far z, near x.
    const int sides[8][3] = {{4, 0, 1}, {4, 1, 5}, {1, 5, 7}, {1, 7, 3}, {3, 7, 6}, {3, 6, 2}, {2, 6, 4}, {2, 4, 0}};
    std::uint16_t indices[24];
    for (int t = 0; t < 8; ++t) {
        int a = sides[t][0], b = sides[t][1], c = sides[t][2];
        if (NormalY(corners[a], corners[b], corners[c]) < 0.0f)
            std::swap(b, c);
        indices[t * 3] = std::uint16_t(a), indices[t * 3 + 1] = std::uint16_t(b), indices[t * 3 + 2] = std::uint16_t(c);
    }
    mesh->SetSubsetVertices(vertices, 0);
    mesh->SetSubsetIndices(indices, 0);
    return AddToScene(mesh, -45, scene);
}

qwMesh* qwTerrain::AddEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b, float width,
                                  qwScene& scene)
{
    if (!built_ || !kit::IsFinite(a) || !kit::IsFinite(b) || !std::isfinite(width) || width <= 0.0f)
        return nullptr;
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float length = std::sqrt(ex * ex + ez * ez);
    if (!(length > 0.0f) || !std::isfinite(length))
        return nullptr;
    if (defaultHeight_ < 0.0f)
        ComputeDefaultHeight();
    qwMesh* mesh = MakeDecorMesh(2, 4);
    if (!mesh)
        return nullptr;
    qwMaterial& m = mesh->GetSubset(0)->GetMaterial();
    m.AddTextureStageByName(texture, true, 1, qwTextureStage::Modulate, 0, false, false);
    m.AddTextureStageByName(detailTexture_, true, 1, qwTextureStage::DoubleModulate, 1, false, false);
    m.blend = false;

    // Half the width across the strip, turned so the triangles face up.
    const float sx = ez / length * width * 0.5f, sz = -ex / length * width * 0.5f;
    const float y = defaultHeight_ + 0.05f;
    const float t = length / width;
    const float corners[4][2] = {
        {a.x + sx, a.z + sz}, {a.x - sx, a.z - sz}, {b.x + sx, b.z + sz}, {b.x - sx, b.z - sz}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, t}, {1, t}};
    std::uint8_t vertices[4 * 40];
    for (int v = 0; v < 4; ++v)
        PutFloats(vertices + v * 40,
                  {corners[v][0], y, corners[v][1], 0.0f, 1.0f, 0.0f, uv[v][0], uv[v][1], uv[v][0], uv[v][1]});
    const std::uint16_t indices[6] = {1, 2, 0, 3, 2, 1};
    mesh->SetSubsetVertices(vertices, 0);
    mesh->SetSubsetIndices(indices, 0);
    return AddToScene(mesh, -43, scene);
}

void qwTerrain::GetPrimitives(std::vector<kit::Primitive*>& out) const
{
    for (const auto& body : bodies_)
        if (kit::RigidBody* rigid = body->GetRigidBody())
            for (const auto& primitive : rigid->GetPrimitives())
                out.push_back(primitive.get());
}
