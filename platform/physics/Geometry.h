#pragma once
// Collision geometry shared by primitives: triangle meshes, planes and the integer height field.
// A geometry is held by shared pointer by every primitive that uses it (and by the world's
// environment for the boxes it makes), so the library's shapes built from it live as long as any user.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/Types.h"

namespace kit {

struct ShapeCache; // the library's shapes built from a geometry; lives inside the kit

class Geometry
{
public:
    Geometry();
    virtual ~Geometry();
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    ShapeCache& GetShapeCache() const { return *cache_; }

protected:
    std::unique_ptr<ShapeCache> cache_;
};

// Copied vertices and 32-bit triangle indices (three per triangle). Indices past the vertex count
// are dropped with their triangle.
class MeshGeometry : public Geometry
{
public:
    MeshGeometry(std::span<const qwVector3> vertices, std::span<const uint32_t> indices);
    ~MeshGeometry() override;

    const std::vector<qwVector3>& GetVertices() const { return vertices_; }
    const std::vector<uint32_t>& GetIndices() const { return indices_; }
    size_t GetTriangleCount() const { return indices_.size() / 3; }

    // A closed convex mesh (a zone box) collides and overlaps as a solid even on a fixed body.
    void SetSolid(bool solid) { solid_ = solid; }
    bool IsSolid() const { return solid_; }

private:
    std::vector<qwVector3> vertices_;
    std::vector<uint32_t> indices_;
    bool solid_ = false;
};

// The plane normal . x = offset. A zero or non-finite normal becomes (0, 1, 0), a non-finite
// offset 0.
class PlaneGeometry : public Geometry
{
public:
    PlaneGeometry(const qwVector3& normal, float offset);
    ~PlaneGeometry() override;

    const qwVector3& GetNormal() const { return normal_; }
    float GetOffset() const { return offset_; }

private:
    qwVector3 normal_;
    float offset_;
};

// A terrain grid over unsigned 16-bit samples that stay owned by the caller and are read in place
// on every step, so digging shows without a rebuild. Sample (column, row) is at
// samples[row * columns + column]; columns run along x, rows along z. The field's local frame has
// sample (0, 0) at the origin and spans 0..extent.x, 0..extent.y, 0..extent.z; a sample s stands
// s * extent.y / 65536 metres high. Each cell splits along its diagonal from (i + 1, j) to
// (i, j + 1).
class HeightFieldInteger : public Geometry
{
public:
    HeightFieldInteger(const uint16_t* samples, const qwVector3& extent, int columns, int rows);
    ~HeightFieldInteger() override;

    // Height in local metres at local (x, z), on the same triangles the collision uses; points
    // outside the field take the nearest edge. An unusable field (no samples, fewer than 2 columns
    // or rows, an extent that is not finite and positive) answers 0 and never collides.
    float GetHeight(float x, float z) const;
    bool IsValid() const { return valid_; }
    // The owner's count of its writes to the samples, which it raises before the step that follows
    // a write (null: none is kept). While the count stands still, nothing resting on the field can
    // have lost its ground, and a step need not look at the contacts of bodies asleep on it.
    void SetWriteCount(const uint64_t* writes) { writes_ = writes; }
    // Whether the samples may have been written since the count was last seen (always without a
    // count); seen takes the count as it is now.
    bool WrittenSince(uint64_t& seen) const
    {
        if (!writes_)
            return true;
        const bool written = *writes_ != seen;
        seen = *writes_;
        return written;
    }

    const uint16_t* GetSamples() const { return samples_; }
    const qwVector3& GetExtent() const { return extent_; }
    int GetColumns() const { return columns_; }
    int GetRows() const { return rows_; }
    float GetCellSizeX() const { return cellX_; }
    float GetCellSizeZ() const { return cellZ_; }
    float SampleHeight(int column, int row) const
    {
        return float(samples_[size_t(row) * size_t(columns_) + size_t(column)]) * heightScale_;
    }

private:
    const uint16_t* samples_;
    qwVector3 extent_;
    int columns_;
    int rows_;
    float cellX_;
    float cellZ_;
    float heightScale_;
    bool valid_;
    const uint64_t* writes_ = nullptr; // the owner's
};

} // namespace kit
