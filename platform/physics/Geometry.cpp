/*
 * Turns the kit's geometry values into the library's collision shapes. Each constructor cleans its
 * input: it zeroes non-finite vertices, drops out-of-range triangles, replaces a bad plane normal
 * and checks the height field's size. ShapeFor picks a shape by the geometry's dynamic type and
 * builds it only once, storing it in the geometry's ShapeCache so every primitive sharing that
 * geometry shares the shape. GetHeight interpolates on the same triangles the collision shape
 * uses.
 */
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include "platform/physics/Internal.h"
#include "platform/physics/Tuning.h"

namespace kit {

ShapeCache::ShapeCache() : offset(btTransform::getIdentity()) {}
ShapeCache::~ShapeCache() = default;

Geometry::Geometry() : cache_(std::make_unique<ShapeCache>()) {}
Geometry::~Geometry() = default;

MeshGeometry::MeshGeometry(std::span<const qwVector3> vertices, std::span<const uint32_t> indices)
    : vertices_(vertices.begin(), vertices.end())
{
    // Non-finite vertices move to the origin, so hulls and triangle trees built later see only
    // finite coordinates.
    for (qwVector3& v : vertices_)
        if (!IsFinite(v))
            v = qwVector3();
    // Room for whole triangles only: with 8 indices, 6 are reserved and the last two are ignored.
    indices_.reserve(indices.size() - indices.size() % 3);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // A triangle with any index past the vertex count is dropped whole, so indices_ stays in
        // triples.
        if (indices[t] < vertices_.size() && indices[t + 1] < vertices_.size() && indices[t + 2] < vertices_.size())
            indices_.insert(indices_.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
}
MeshGeometry::~MeshGeometry() = default;

PlaneGeometry::PlaneGeometry(const qwVector3& normal, float offset) : normal_(normal), offset_(offset)
{
    // Normalize works in place; a zero result means the normal had no direction, so the fallback
    // is used.
    if (!IsFinite(normal_) || normal_.Normalize() == 0.0f)
        normal_ = qwVector3(0.0f, 1.0f, 0.0f);
    if (!std::isfinite(offset_))
        offset_ = 0.0f;
}
PlaneGeometry::~PlaneGeometry() = default;

HeightFieldInteger::HeightFieldInteger(const uint16_t* samples, const qwVector3& extent, int columns, int rows)
    : samples_(samples), extent_(extent), columns_(columns), rows_(rows)
{
    valid_ = samples != nullptr && columns >= 2 && rows >= 2 && IsFinite(extent) && extent.x > 0.0f &&
             extent.y > 0.0f && extent.z > 0.0f;
    // There are columns - 1 intervals: an extent.x of 100 over 101 columns gives 1-metre cells.
    cellX_ = valid_ ? extent.x / float(columns - 1) : 0.0f;
    cellZ_ = valid_ ? extent.z / float(rows - 1) : 0.0f;
    // With an extent.y of 64, sample 32768 stands 32 metres high.
    heightScale_ = valid_ ? extent.y / 65536.0f : 0.0f;
}
HeightFieldInteger::~HeightFieldInteger() = default;

float HeightFieldInteger::GetHeight(float x, float z) const
{
    if (!valid_ || !std::isfinite(x) || !std::isfinite(z))
        return 0.0f;
    // Clamping to the grid makes points outside the field take the height at the nearest edge.
    const float fx = std::clamp(x / cellX_, 0.0f, float(columns_ - 1));
    const float fz = std::clamp(z / cellZ_, 0.0f, float(rows_ - 1));
    // On the far edge fx equals columns - 1, so the last cell is used with u = 1 instead of
    // reading past the grid.
    const int i = std::min(int(fx), columns_ - 2);
    const int j = std::min(int(fz), rows_ - 2);
    const float u = fx - float(i);
    const float v = fz - float(j);
    const float h10 = SampleHeight(i + 1, j);
    const float h01 = SampleHeight(i, j + 1);
    // The cell's diagonal runs from (i + 1, j) to (i, j + 1). For example, u = 0.25 and v = 0.5
    // lie on the (i, j) side and are interpolated from that corner.
    if (u + v <= 1.0f) {
        const float h00 = SampleHeight(i, j);
        return h00 + u * (h10 - h00) + v * (h01 - h00);
    }
    const float h11 = SampleHeight(i + 1, j + 1);
    // The upper triangle is interpolated from the (i + 1, j + 1) corner, with 1 - u and 1 - v as
    // its weights.
    return h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
}

namespace {

// Reads the caller's unsigned samples in place; the library's own reader would take them as signed.
class HeightFieldShape : public btHeightfieldTerrainShape
{
public:
    // The base class gets a scale of 1 and a range of 0 to extent.y, with y as up. The samples it
    // is given are never read as shorts, because the override supplies every value.
    explicit HeightFieldShape(const HeightFieldInteger& field)
        : btHeightfieldTerrainShape(field.GetColumns(), field.GetRows(),
                                    reinterpret_cast<const short*>(field.GetSamples()), 1.0f, 0.0f, field.GetExtent().y,
                                    1, false),
          field_(field)
    {
        // The grid has unit spacing, so local scaling stretches it to the cell sizes. Height is
        // not scaled, because SampleHeight already returns metres.
        setLocalScaling(btVector3(field.GetCellSizeX(), 1.0f, field.GetCellSizeZ()));
        setMargin(tuning::kConcaveMargin);
    }

protected:
    btScalar getRawHeightFieldValue(int x, int y) const override { return field_.SampleHeight(x, y); }

private:
    // The field must outlive the shape; this holds because the shape lives in the field's own
    // cache.
    const HeightFieldInteger& field_;
};

// The hull shrunk by the margin the library adds back outside, so its collision surface is the
// mesh's own.
std::unique_ptr<btCollisionShape> MakeHull(const std::vector<qwVector3>& vertices)
{
    if (vertices.empty())
        return nullptr;
    std::vector<float> coords;
    coords.reserve(vertices.size() * 3);
    for (const qwVector3& v : vertices)
        coords.insert(coords.end(), {v.x, v.y, v.z});
    btConvexHullComputer computer;
    float margin = tuning::kConvexMargin;
    // The hull is shrunk by the margin, with the shrink capped at 0.25. The return value is the
    // shrink actually applied, or negative on failure.
    const btScalar shrunk =
        computer.compute(coords.data(), int(3 * sizeof(float)), int(vertices.size()), margin, 0.25f);
    // If shrinking fails, the unshrunk hull is used with no margin.
    if (shrunk < 0 || computer.vertices.size() == 0) {
        computer.compute(coords.data(), int(3 * sizeof(float)), int(vertices.size()), 0.0f, 0.0f);
        margin = 0.0f;
    } else {
        margin = shrunk;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // If no hull came out at all, the raw points are added as they are.
    if (computer.vertices.size() == 0) {
        for (const qwVector3& v : vertices)
            hull->addPoint(ToBt(v), false);
    } else {
        for (int i = 0; i < computer.vertices.size(); ++i)
            hull->addPoint(computer.vertices[i], false);
    }
    // The points were added without updating the bounds, so they are worked out once here.
    hull->recalcLocalAabb();
    hull->setMargin(margin);
    return hull;
}

} // namespace

btCollisionShape* ShapeFor(const Primitive& primitive, bool moving, btTransform& offset)
{
    // Only the height field has a non-identity offset.
    offset.setIdentity();
    Geometry* geometry = primitive.GetGeometry();
    if (!geometry)
        return nullptr;
    ShapeCache& cache = geometry->GetShapeCache();
    // A triangle tree is used only for a non-phantom polygon mesh that has triangles, is not
    // marked solid and does not move. Every other mesh gets a convex hull.
    if (auto* mesh = dynamic_cast<MeshGeometry*>(geometry)) {
        // A phantom mesh is a volume: a body wholly inside it overlaps it.
        const bool concave =
            primitive.GetKind() == KindPolygonMesh && !moving && !mesh->IsSolid() && !primitive.IsPhantom();
        if (concave && mesh->GetTriangleCount() > 0) {
            if (!cache.concave) {
                // The triangle array points into the mesh's own vectors rather than copying them.
                cache.triangles = std::make_unique<btTriangleIndexVertexArray>(
                    int(mesh->GetTriangleCount()),
                    reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->GetIndices().data())), int(3 * sizeof(uint32_t)),
                    int(mesh->GetVertices().size()), const_cast<btScalar*>(&mesh->GetVertices()[0].x),
                    int(sizeof(qwVector3)));
                auto tree = std::make_unique<btBvhTriangleMeshShape>(cache.triangles.get(), true, true);
                tree->setMargin(tuning::kConcaveMargin);
                cache.concave = std::move(tree);
            }
            return cache.concave.get();
        }
        // The hull is built once; it stays null for a mesh without vertices.
        if (!cache.hull)
            cache.hull = MakeHull(mesh->GetVertices());
        return cache.hull.get();
    }
    if (auto* plane = dynamic_cast<PlaneGeometry*>(geometry)) {
        if (!cache.concave)
            cache.concave = std::make_unique<btStaticPlaneShape>(ToBt(plane->GetNormal()), plane->GetOffset());
        return cache.concave.get();
    }
    if (auto* field = dynamic_cast<HeightFieldInteger*>(geometry)) {
        if (!field->IsValid())
            return nullptr;
        if (!cache.concave) {
            cache.concave = std::make_unique<HeightFieldShape>(*field);
            // The library centres the field on its bounding box; our frame has sample (0, 0) at
            // height 0 in its origin.
            const qwVector3& e = field->GetExtent();
            // An extent of (100, 64, 100) puts the library's centred field at (50, 32, 50) in the
            // field's frame.
            cache.offset = btTransform(btQuaternion::getIdentity(), btVector3(e.x * 0.5f, e.y * 0.5f, e.z * 0.5f));
        }
        offset = cache.offset;
        return cache.concave.get();
    }
    return nullptr;
}

} // namespace kit
