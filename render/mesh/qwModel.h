#pragma once
// One placed instance of a mesh: its own transform and its own copies of the mesh's subsets (so
// each instance can change its materials), sharing the pooled vertex and index allocations. A
// model mirrors the part and child tree of its mesh.

#include <memory>
#include <vector>

#include "render/scene/qw3DObject.h"

class qwMesh;
class qwMeshSubset;

class qwModel : public qw3DObject
{
public:
    explicit qwModel(qwMesh* mesh);
    ~qwModel() override;

    qwClassId GetClassId() const override { return qw::classid::Model; }
    bool IsModel() const override { return true; }
    bool Render(qwRenderContext& ctx) override;
    // Copies the mesh's subsets as they are now; later changes to the mesh do not reach them.
    void OnCreate() override;
    bool RayQuery(qwRayQuery& query) override;
    // The sphere that holds every subset as the mesh culls it; none for a blended subset (drawn
    // in the sorted pass whatever the view) or one without a bound.
    bool DrawBound(qwVector3& centre, float& radius) const override;
    bool UpdatesEachFrame() const override;

    qwMeshSubset* GetSubset(std::int32_t index) const;
    std::int32_t GetSubsetCount() const { return static_cast<std::int32_t>(subsets_.size()); }
    qwMesh* GetMesh() const { return mesh_; }

protected:
    // Without mirror the derived class builds the part and child models of its own kind.
    qwModel(qwMesh* mesh, bool mirror);
    // Builds the part and child models of the mesh's tree with the given maker.
    template <class Model> void MirrorTree();

    qwMesh* mesh_ = nullptr; // one reference
    std::vector<std::shared_ptr<qwMeshSubset>> subsets_;
};

// A model whose first texture coordinates scroll by its materials' offsets on every update (the
// treads of tracked vehicles).
class qwDynamicModel : public qwModel
{
public:
    explicit qwDynamicModel(qwMesh* mesh);
    explicit qwDynamicModel(const qwModel& model);

    // Each subset draws from its own copy of the vertices, since scrolling rewrites them and the
    // mesh's other models (and the other dynamic ones) must keep theirs.
    void OnCreate() override;
    bool Update(qwUpdateContext& ctx) override;
    // v of the texture offset grows by 0.001 per call whatever the time; the coordinates are
    // rewritten from the source vertices.
    virtual void ScrollSubset(qwMeshSubset& subset, float time);

    // Where a vertex of the format holds its first texture coordinates (u, v), in bytes.
    static std::uint32_t FirstTexCoordOffset(std::uint32_t fvf);
};
