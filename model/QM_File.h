#pragma once
// One model file in memory: its scene, its material list and its object list, plus indexes that
// sort the object list's records by kind so the renderer, the physics builder, the vehicles and
// the jobsite code find them without walking the list. The graphics manager's model cache owns one
// per path; the index entries point into the object list and live as long as the file.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/QM_Object.h"

class QM_AttachmentPt;
class QM_Camera;
class QM_CollisionObject;
class QM_DataTag;
class QM_GeoObject;
class QM_HavokConstraintSolver;
class QM_HavokRBCollection;
class QM_HavokSimulation;
class QM_Light;
class QM_MaterialList;
class QM_Mesh;
class QM_ObjectList;
class QM_Scene;

class QM_File : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 0;
    static constexpr std::int32_t kVersion = 2;
    // Each of the fixed indexes holds the first this many records of its kind.
    static constexpr int kIndexSlots = 32;
    // Meshes are drawn with 16-bit indices.
    static constexpr std::size_t kMaxCompiledVertices = 65536;

    // Attachment-point type flags set by the "type" key of the user data.
    enum TypeFlag : std::uint32_t
    {
        kTypeN = 0x1,
        kTypeW = 0x2,
        kTypeT = 0x4,
        kTypeS = 0x8,
        kTypeOS = 0x80,
        kTypeWS = 0x100,
        kTypeSP = 0x200,
        kTypeSB = 0x400,
        kTypeHP = 0x800,
        kTypeWH = 0x1000,
        kTypeWA = 0x2000,
        kTypeWF = 0x4000,
    };

    QM_File();
    // Named after the path up to its first "." (leading dots skipped).
    explicit QM_File(const char* path);
    ~QM_File() override;
    QM_File(const QM_File&) = delete;
    QM_File& operator=(const QM_File&) = delete;

    // Opens the file, reads its header, blocks and indexes, and compiles its meshes. False only
    // when the file cannot be opened: a damaged file still loads what it can (see ReadOk()).
    bool Load(const char* path);
    // Reads the blocks; when that succeeds and no index is built yet, builds them. The caller has
    // read the header.
    bool Read(QM_Stream* s) override;
    // Reads the top-level blocks to the end of the data. A word that starts no block is skipped;
    // the skipped words are named in one line with the file and the offset of the first.
    virtual bool ReadBlocks(QM_Stream* s);
    // Turns the exporter's z-up axes into the renderer's y-up ones, once. Nothing calls it while
    // loading; the callers that want it do.
    virtual void ConvertAxes();
    // Compiles every geometry object's mesh into the renderer's form (QM_Mesh::compiled*). A mesh
    // with a bad index or too many distinct vertices is refused: it stays empty and is reported.
    virtual void CompileMeshes();
    virtual void BuildIndex();

    // The first indexed attachment point whose node name equals name byte for byte, or -1.
    std::int32_t FindAttachmentPoint(const char* name) const;
    QM_AttachmentPt* GetAttachmentPoint(int index) const;
    QM_Light* GetLight(int index) const;
    QM_Camera* GetCamera(int index) const;

    // False when the header (on Load) or the blocks failed.
    bool ReadOk() const { return headerOk_ && blocksOk_; }
    bool IsIndexed() const { return indexed_; }
    bool IsConverted() const { return converted_; }

    QM_Scene* GetScene() const { return scene_.get(); }
    QM_MaterialList* GetMaterialList() const { return materials_.get(); }
    QM_ObjectList* GetObjectList() const { return objects_.get(); }
    QM_Mesh* GetFirstMesh() const { return firstMesh_; }
    std::span<QM_GeoObject* const> GeoObjects() const { return geoObjects_; }
    // The mesh cache's callers walk the geometry objects by number; null out of range.
    std::int32_t GetGeomObjectCount() const { return static_cast<std::int32_t>(geoObjects_.size()); }
    QM_GeoObject* GetGeomObject(std::int32_t index) const
    {
        return index >= 0 && index < GetGeomObjectCount() ? geoObjects_[static_cast<std::size_t>(index)] : nullptr;
    }
    std::span<QM_AttachmentPt* const> AttachmentPoints() const
    {
        return {attachmentPoints_.data(), numAttachmentPoints_};
    }
    std::span<QM_CollisionObject* const> CollisionObjects() const
    {
        return {collisionObjects_.data(), numCollisionObjects_};
    }
    std::span<QM_Light* const> Lights() const { return {lights_.data(), numLights_}; }
    std::span<QM_Camera* const> Cameras() const { return {cameras_.data(), numCameras_}; }
    std::span<QM_DataTag* const> DataTags() const { return {dataTags_.data(), numDataTags_}; }
    std::int32_t GetSizeValue() const { return sizeValue_; }
    QM_HavokSimulation* GetSimulation() const { return simulation_; }
    QM_HavokRBCollection* GetRBCollection() const { return rbCollection_; }
    const std::vector<QM_HavokConstraintSolver*>& ConstraintSolvers() const { return solvers_; }
    // Linear dashpots, angular dashpots and springs together, in file order.
    const std::vector<QM_Object*>& Links() const { return links_; }
    // Why the mesh of the geometry object at index was refused by the last compile; empty when it
    // compiled (or was not compiled).
    const std::string& GetCompileError(int geoIndex) const;

    // --- Building a file in code (fixtures, demo content); BuildIndex() afterwards. ---
    void SetScene(std::unique_ptr<QM_Scene> scene);
    void SetMaterialList(std::unique_ptr<QM_MaterialList> materials);
    void SetObjectList(std::unique_ptr<QM_ObjectList> objects);

    // The binary file: the header (of the given version), then the scene, the material list and
    // the object list, each written as its record. An absent or empty block writes nothing.
    bool Save(QM_Stream* s, std::uint32_t headerVersion = 3);
    // Written to a temporary beside path and moved over it only when complete.
    bool Save(const char* path, std::uint32_t headerVersion = 3);
    // The text form of the whole file: the three blocks in the same order, from level 0. Nothing
    // precedes the first record.
    bool WriteText(QM_Stream* s);

    // The name a path gives a file: up to the first "." after any leading dots, at most 255
    // characters.
    static std::string NameFromPath(const char* path);
    // Compiles one mesh (see CompileMeshes); false with a reason when it is refused.
    static bool CompileMesh(QM_Mesh& mesh, std::string& reason);

protected:
    // The user data of every indexed attachment point: type flags, point sets and the size value.
    void ParseUserData();

private:
    // The words ReadBlocks skipped: how many, and where the first stood.
    struct UnknownWords
    {
        std::size_t count = 0;
        std::size_t firstOffset = 0;
    };
    bool ReadBlockList(QM_Stream* s, UnknownWords& unknown);
    void ClearIndex();
    // Read, with each geometry object's mesh compiled as soon as it is read.
    bool ReadCompiling(QM_Stream* s);
    // Each block as its record, in file order; the binary and the text form alike.
    bool WriteBlocks(QM_Stream* s);
    void ParseOne(QM_AttachmentPt& point, const std::string& text);

    std::unique_ptr<QM_Scene> scene_;
    std::unique_ptr<QM_MaterialList> materials_;
    std::unique_ptr<QM_ObjectList> objects_;
    bool indexed_ = false;
    bool converted_ = false;
    bool headerOk_ = true;
    bool blocksOk_ = true;

    QM_Mesh* firstMesh_ = nullptr;
    std::vector<QM_GeoObject*> geoObjects_;
    std::vector<std::string> compileErrors_;
    // Meshes Load compiled as they were read, with whether each compiled and why not;
    // CompileMeshes takes their results instead of compiling them again.
    struct EarlyCompile
    {
        bool compiled;
        std::string reason;
    };
    std::unordered_map<const QM_Mesh*, EarlyCompile> compiledOnRead_;
    std::array<QM_AttachmentPt*, kIndexSlots> attachmentPoints_{};
    std::size_t numAttachmentPoints_ = 0;
    std::array<QM_CollisionObject*, kIndexSlots> collisionObjects_{};
    std::size_t numCollisionObjects_ = 0;
    std::array<QM_Light*, kIndexSlots> lights_{};
    std::size_t numLights_ = 0;
    std::array<QM_Camera*, kIndexSlots> cameras_{};
    std::size_t numCameras_ = 0;
    std::array<QM_DataTag*, kIndexSlots> dataTags_{};
    std::size_t numDataTags_ = 0;
    std::int32_t sizeValue_ = 0;
    QM_HavokSimulation* simulation_ = nullptr;
    QM_HavokRBCollection* rbCollection_ = nullptr;
    std::vector<QM_HavokConstraintSolver*> solvers_;
    std::vector<QM_Object*> links_;
};
