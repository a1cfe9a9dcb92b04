/*
 * Builds a jobsite's ground from an 8-bit height map and answers questions about it. Build refuses
 * unusable sizes or maps before touching any state, then fills the grid and samples, the
 * height-field body, the vertices, the normals when lit, and the render object, writing a loading
 * step between stages. The physics field reads heights_' samples in place, so the destructor drops
 * the body before the field goes. Every query checks built_ first and falls back to defaultHeight_
 * or false. IntersectSegment walks the segment cell by cell and tests each cell's two triangles.
 */
#include "world/terrain/qwTerrain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/images/qwBmpImage.h"
#include "render/images/qwImageBytes.h"
#include "services/base/qwPath.h"
#include "world/level/LevelLoading.h"
#include "world/base/WorldEnvironment.h"
#include "world/terrain/qwTerrainLOD.h"
#include "world/terrain/TerrainGround.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

// Writes the loading line of one build step and spins the loading tire.
void LoadingStep(int step)
{
    WriteLoadingLine(std::to_string(step));
    WorldEnvironment::Get().App().SpinLoadingTire();
}

// Why the sizes cannot be built (numbers the sample formula and the physics field cannot take);
// empty for usable ones.
std::string UnusableSizes(float sizeX, float H, float sizeZ)
{
    // The field built in BuildGroundBody is 2 x (H + 10) tall, so that extent must fit kMaxExtent
    // too; H = 49990 gives exactly 100000, the largest relief accepted.
    if (std::isfinite(sizeX) && std::isfinite(sizeZ) && std::isfinite(H) && sizeX > 0.0f && sizeZ > 0.0f && H >= 0.0f &&
        sizeX <= qwTerrain::kMaxExtent && sizeZ <= qwTerrain::kMaxExtent && 2.0f * (H + 10.0f) <= qwTerrain::kMaxExtent)
        return {};
    std::ostringstream cause;
    cause << "sizes " << sizeX << " x " << sizeZ << " with relief " << H << " cannot be built";
    return cause.str();
}

// Loads the height map into image; why it cannot be used, or empty for one that can.
std::string ReadHeightMap(const std::string& heightMap, qwBmpImage& image)
{
    if (std::string cause = qwTerrain::ReadGroundMap(heightMap, image, "a height map"); !cause.empty())
        return cause;
    const std::uint32_t columns = image.GetWidth(), rows = image.GetHeight();
    constexpr std::uint32_t kMaxSide = qwTerrain::kMaxSide;
    // A side needs at least two samples to make one cell.
    if (columns < 2 || rows < 2 || columns > kMaxSide || rows > kMaxSide)
        return "it is " + std::to_string(columns) + " x " + std::to_string(rows) + " pixels; a height map is 2 to " +
               std::to_string(kMaxSide) + " pixels a side";
    return {};
}

} // namespace

qwTerrain::qwTerrain() = default;

qwTerrain::~qwTerrain()
{
    // The ground body reads the samples: it leaves the world before they go.
    bodies_.clear();
    field_.reset();
    if (qwTerrainRender* render = drawing_.GetRender())
        render->Detach();
    terrain_lod::Free();
}

std::string qwTerrain::ReadGroundMap(const std::string& file, qwBmpImage& image, const char* kind)
{
    // The file-level cause from DescribeFileProblem is preferred; the generic text covers a file
    // that exists but does not decode.
    if (!image.ReadFile(file)) {
        const std::string problem = qw::DescribeFileProblem(file, qw::kMaxImageFileBytes);
        return problem.empty() ? "it is not a BMP image the game reads (damaged or cut short)" : problem;
    }
    // An image with no pixel data is refused here too, reported with whatever bit count it has.
    if (image.GetBitsPerPixel() != 8 || !image.GetPixels())
        return "it is a " + std::to_string(image.GetBitsPerPixel()) + "-bit image; " + kind + " is 8-bit";
    return {};
}

std::string qwTerrain::DescribeOtherSize(const qwImage& image) const
{
    if (image.GetWidth() == std::uint32_t(grid_.columns) && image.GetHeight() == std::uint32_t(grid_.rows))
        return {};
    return "it is " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight()) +
           " pixels; its ground's height map is " + std::to_string(grid_.columns) + " x " + std::to_string(grid_.rows);
}

bool qwTerrain::Build(const std::string& heightMap, float sizeX, float H, float sizeZ, const std::string& colourMap,
                      const std::string& detailTexture, bool lit, int lodFlag, const std::string& overlayTexture)
{
    // The level names a refused map with the cause, once (qwLevel::ReportBuildFault).
    buildFault_.clear();
    // buildFault_ is already cleared, so a second Build on a built terrain fails with no cause to
    // report.
    if (built_)
        return false;
    // What cannot be built is refused before anything changes.
    qwBmpImage image;
    buildFault_ = UnusableSizes(sizeX, H, sizeZ);
    if (buildFault_.empty())
        buildFault_ = ReadHeightMap(heightMap, image);
    if (!buildFault_.empty())
        return false;
    // The samples must be read before the body is built, because the field points at them.
    grid_ = qwTerrainGrid::Of(int(image.GetWidth()), int(image.GetHeight()), sizeX, H, sizeZ, lit, lodFlag);
    heights_.Read(image.GetPixels());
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
    qwTerrainRender* render = drawing_.Build(colourMap, detailTexture, overlayTexture, LoadingStep);
    // Any model already held is released before the render object replaces it.
    if (model_)
        model_->Release();
    model_ = render;
    built_ = true;
    // Runs after built_ is set and reads the lowest border sample; LevelTerrain::AddBarriers uses
    // the result as the walls' base.
    ComputeDefaultHeight();
    return true;
}

void qwTerrain::BuildGroundBody()
{
    // The field reads the samples in place.
    field_ = std::make_shared<kit::HeightFieldInteger>(
        heights_.GetSamples(), qwVector3(grid_.sizeX, 2.0f * (grid_.relief + 10.0f), grid_.sizeZ), grid_.columns,
        grid_.rows);
    // The field shares heights_' write counter rather than a copy of it.
    field_->SetWriteCount(&heights_.Writes());
    auto body = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindHeightField;
    desc.geometry = field_;
    body->AddPrimitive(desc);
    body->SetFriction(terrain::kGroundFriction);
    // Without a physics instance the body is still kept in bodies_, so GetPrimitives still reports
    // it.
    if (Physics* physics = Physics::GetInstance())
        physics->AddRigidBody(body.get(), qwVector3(0, 0, 0), qwQuaternion());
    bodies_.push_back(std::make_shared<PhysicsBody>(std::move(body), "Terrain"));
}

// ---- Heights ----

float qwTerrain::GetHeight(float x, float z) const
{
    // Unbuilt or outside the rectangle, the answer is the default height, -1 before Build.
    if (!built_ || !grid_.Inside(x, z))
        return defaultHeight_;
    return heights_.HeightAt(x, z);
}

float qwTerrain::GetCeiling(float minX, float minZ, float maxX, float maxZ) const
{
    // NaN fails both comparisons and lands here too.
    if (!(minX <= maxX && minZ <= maxZ))
        return std::numeric_limits<float>::infinity();
    if (!built_)
        return defaultHeight_;
    // With both corners inside, the floor of 0 leaves the samples' bound; reaching outside also
    // counts the default height.
    const float ceiling = grid_.Inside(minX, minZ) && grid_.Inside(maxX, maxZ) ? 0.0f : defaultHeight_;
    return std::max(ceiling, heights_.GetCeiling(minX, minZ, maxX, maxZ));
}

float qwTerrain::ComputeDefaultHeight()
{
    if (heights_.GetHeights().empty())
        return defaultHeight_;
    // Worked example: relief 20 with a lowest border sample of 16384 gives 30 x 16384 / 32768 = 15
    // m.
    defaultHeight_ = (grid_.relief + 10.0f) * float(heights_.LowestBorderSample()) / 32768.0f;
    return defaultHeight_;
}

float qwTerrain::GetInitialHeight(float x, float z)
{
    if (!built_ || !grid_.Inside(x, z))
        return defaultHeight_;
    // The pre-dig copy is made lazily on the first call, which is why this method is not const.
    heights_.MakeInitialHeights();
    return heights_.InitialHeightAt(x, z);
}

bool qwTerrain::IntersectSegment(const qwVector3& start, const qwVector3& end, qwVector3& point,
                                 qwVector3& normal) const
{
    if (!built_ || !kit::IsFinite(start) || !kit::IsFinite(end))
        return false;
    // The start must lie in the half-open rectangle; a start on the far edge x = sizeX is refused.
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
    // A tolerance scaled to the cell, so hits on a cell's border are not lost to rounding.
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
        // Triangle A is the half nearer p00, with the sum at most 1. For a 2 x 2 cell, a hit at
        // (0.5, 0.5) gives 0.5 and belongs to A.
        const float diagonal = lx / cellX + lz / cellZ;
        if (triangleA ? diagonal > 1.0f + 1e-4f : diagonal < 1.0f - 1e-4f)
            return kNever;
        return t;
    };

    float t0 = 0.0f;
    // The guard allows more cells than a straight segment can cross, so the loop always ends.
    for (int guard = 0; guard < grid_.columns + grid_.rows + 4; ++guard) {
        // Where the segment leaves this cell; a boundary parallel to it is never its exit.
        float tx = kNever, tz = kNever;
        if (stepI != 0)
            tx = (float(stepI > 0 ? i + 1 : i) * cellX - start.x) / d.x;
        if (stepJ != 0)
            tz = (float(stepJ > 0 ? j + 1 : j) * cellZ - start.z) / d.z;
        // t1 is the exit parameter, kept within [t0, 1].
        const float t1 = std::max(t0, std::min({1.0f, tx, tz}));
        const qwVector3 p00(float(i) * cellX, heights_.SampleMetres(i, j), float(j) * cellZ);
        const qwVector3 p10(float(i + 1) * cellX, heights_.SampleMetres(i + 1, j), float(j) * cellZ);
        const qwVector3 p01(float(i) * cellX, heights_.SampleMetres(i, j + 1), float(j + 1) * cellZ);
        const qwVector3 p11(float(i + 1) * cellX, heights_.SampleMetres(i + 1, j + 1), float(j + 1) * cellZ);
        const float lower = std::min(start.y + d.y * t0, start.y + d.y * t1);
        // Quick reject: if the segment's lowest point in this cell is above every corner, it
        // cannot cross the ground here.
        if (lower < std::max({p00.y, p10.y, p01.y, p11.y})) {
            qwVector3 nA, nB;
            const float tA = crossTriangle(p00, p01, p10, true, nA);
            const float tB = crossTriangle(p10, p01, p11, false, nB);
            if (tA != kNever || tB != kNever) {
                // On a tie A wins; kNever is infinity, so a real hit always beats a miss.
                const bool first = tA <= tB;
                const float t = first ? tA : tB;
                point = start + d * t;
                normal = (first ? nA : nB).Normalized();
                return true;
            }
        }
        if (t1 >= 1.0f)
            return false;
        // Moves into the neighbour across whichever boundary comes first; on a tie, the x step is
        // taken.
        if (tx <= tz)
            i += stepI;
        else
            j += stepJ;
        // Leaving the grid of cells ends the search with no hit.
        if (i < 0 || j < 0 || i >= grid_.columns - 1 || j >= grid_.rows - 1)
            return false;
        t0 = t1;
    }
    return false;
}

void qwTerrain::GetPrimitives(std::vector<kit::Primitive*>& out) const
{
    // Appends to out without clearing it, so callers can gather primitives from several objects
    // into one list.
    for (const auto& body : bodies_)
        if (kit::RigidBody* rigid = body->GetRigidBody())
            for (const auto& primitive : rigid->GetPrimitives())
                out.push_back(primitive.get());
}
