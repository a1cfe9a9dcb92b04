#pragma once
// One run of indexed triangles of a mesh with one material, kept in the graphics manager's pooled
// buffers. Subsets are shared by pointer between a mesh and the models that copy them; each holds
// one pool reference on every handle it names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/math/qwVector3.h"
#include "render/frame/qwMaterial.h"

// A subset's drawn vertices and triangle indices in memory, for the renderer to place in the world
// itself when it merges the subset's draw with others: taken when the subset is first offered for
// merging and taken again once either allocation was written since (their stamps tell). One copy
// serves a mesh's subset and the subsets its models copy from it while they draw the same
// allocations, so a model made in play reads no vertices of its own.
struct qwSubsetCopy
{
    bool taken = false; // filled once at least
    std::uint32_t vertexHandle = 0, indexHandle = 0;
    // The allocations' write stamps when the copy was taken, asked of the pools by handle each time
    // (a pool that empties is freed, so no record of it is kept here); the epoch is the renderer's,
    // as a device reset may take pools away.
    std::uint32_t vertexStamp = 0, indexStamp = 0;
    std::uint32_t epoch = 0;
    std::uint32_t fvf = 0, stride = 0;
    bool usable = false;                // readable, and the indices stay inside the vertex span
    std::vector<std::uint8_t> vertices; // the span's vertices, from the subset's first
    std::vector<std::uint16_t> indices; // counted from the span's first vertex
};

class qwMeshSubset
{
public:
    qwMeshSubset() = default;
    // Copies name, material, counts and bounds; takes a further pool reference on the vertex,
    // index and both source handles. The copy draws the shared indices.
    qwMeshSubset(const qwMeshSubset& other);
    qwMeshSubset& operator=(const qwMeshSubset&) = delete;
    ~qwMeshSubset();

    // Null pointers when a lock fails (both are unlocked then).
    bool LockSourceBuffers(std::uint8_t** vertices, std::uint16_t** indices);
    void UnlockSourceBuffers();
    // A private copy of the indices in pool kind 1, drawn from then on.
    bool CloneIndexBuffer();
    // A private copy of the drawing vertices in pool kind 1, drawn (and written) from then on; the
    // sources stay shared, so an instance that rewrites its vertices leaves the others alone.
    bool CloneVertexBuffer();
    // Sphere around the first three floats of every vertex; the radius is kept only when above 0.
    void ComputeBounds(const void* vertices, std::uint32_t count, std::uint32_t stride);

    const std::string& GetName() const { return name; }
    std::int32_t GetVertexCount() const { return vertexSpan; }
    std::int32_t GetIndexCount() const { return indexCount; }
    std::int32_t GetTriangleCount() const { return primitiveCount; }
    const qwVector3& GetBoundCentre() const { return boundCentre; }
    float GetBoundRadius() const { return boundRadius; }
    qwMaterial& GetMaterial() { return material; }
    // The index allocation drawn: the private one when present.
    std::uint32_t DrawnIndexHandle() const { return privateIndexHandle ? privateIndexHandle : indexHandle; }

    std::string name;
    qwMaterial material;
    std::uint32_t vertexHandle = 0;
    std::uint32_t indexHandle = 0;
    std::uint32_t privateIndexHandle = 0;
    std::int32_t minIndex = 0;
    std::int32_t vertexSpan = 0;
    std::int32_t indexCount = 0;
    std::int32_t primitiveCount = 0;
    std::uint32_t sourceVertexHandle = 0;
    std::uint32_t sourceIndexHandle = 0;
    qwVector3 boundCentre;
    float boundRadius = 0;
    // Shared with the subset this one was copied from and the other copies of it; made for the
    // first copy.
    mutable std::shared_ptr<qwSubsetCopy> mergeCopy;
};
