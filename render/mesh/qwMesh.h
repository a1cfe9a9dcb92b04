#pragma once
// Geometry shared by models: a list of subsets read from one geometry object of a model file, or
// built in code and filled by the caller. The meshes of one file form a tree under the mesh of its
// first top-level geometry object: the other top-level objects are its parts, parented objects hang
// below their parents.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/scene/qw3DObject.h"

namespace gfx {
class Device;
}
class QM_File;
class QM_GeoObject;
class qwMeshSubset;
struct qwRayHit;

class qwMesh : public qw3DObject
{
public:
    qwMesh();
    // Reads the first top-level geometry object of the file when created; owns the file.
    explicit qwMesh(const std::string& fileName);
    // Reads geometry object index of a loaded file, which must outlive the mesh.
    qwMesh(QM_File* file, std::int32_t geoIndex);
    // Built in code: subsets of vertexCount vertices and triangleCount * 3 indices each.
    qwMesh(std::uint32_t fvf, std::int32_t triangleCount, std::int32_t vertexCount, std::int32_t subsetCount = 1);
    ~qwMesh() override;

    qwClassId GetClassId() const override { return qw::classid::Mesh; }
    bool IsMesh() const override { return true; }
    bool Render(qwRenderContext& ctx) override;
    void OnCreate() override;
    bool RayQuery(qwRayQuery& query) override;

    // Builds the subsets: from code, or from the file (read first when needed). The number of
    // subsets made.
    std::int32_t Load();
    bool LoadFile();
    void BuildFromGeoObject(QM_File* file, std::int32_t geoIndex);

    // Culls the subset, queues it for the transparent pass when its material sorts, and otherwise
    // hands it to the manager's draw batch, which merges it with the draws around it of the same
    // material or has it drawn by itself (DrawSubsetNow).
    void DrawSubset(gfx::Device* device, qwMeshSubset& subset, const math::Matrix& world);
    void DrawSubsetNow(gfx::Device* device, qwMeshSubset& subset, const math::Matrix& world);
    void RayQuerySubset(qwMeshSubset& subset, const qwVector3& origin, const qwVector3& direction,
                        const math::Matrix& world, std::vector<std::shared_ptr<qwRayHit>>& hits);

    // Out-of-range subsets and unhandled formats do nothing.
    void SetSubsetVertices(const void* vertices, std::int32_t subset);
    void SetSubsetIndices(const std::uint16_t* indices, std::int32_t subset);
    qwMeshSubset* GetSubset(std::int32_t index) const;
    std::int32_t GetSubsetCount() const { return static_cast<std::int32_t>(subsets_.size()); }
    const std::vector<std::shared_ptr<qwMeshSubset>>& Subsets() const { return subsets_; }
    void SetLighting(bool on);
    void SetZEnable(bool on);
    void SetZWriteEnable(bool on);

    const std::string& GetFileName() const { return fileName_; }
    QM_File* GetModelFile() const { return file_; }
    std::uint32_t GetVertexFormat() const { return fvf_; }
    bool GetStrips() const { return strips_; }

    // Bytes per vertex of the handled formats; 0 for any other.
    static std::uint32_t VertexSize(std::uint32_t fvf);

protected:
    // Sorts and deduplicates the collected compiled indices, writes the vertices and 16-bit
    // indices into pool kind 1, and readable copies into kind 2 unless transparent.
    void BuildSubset(std::shared_ptr<qwMeshSubset> subset, const QM_GeoObject& geo, std::vector<std::uint16_t>& indices,
                     bool transparent);

    std::string fileName_;
    std::int32_t vertexCount_ = 0;
    std::int32_t indexCount_ = 0;
    std::int32_t triangleCount_ = 0;
    std::vector<std::shared_ptr<qwMeshSubset>> subsets_;
    QM_File* file_ = nullptr;
    bool ownsFile_ = false;
    std::int32_t sourceKind_ = 0; // 0 model file, 1 built in code
    std::uint32_t fvf_ = 0;
    std::int32_t geoIndex_ = -1;
    bool strips_ = false;
    std::int32_t stripOptions_ = 0;
    std::int32_t subsetCount_ = 1;
};
