#pragma once
// One piece model of a building and its breakable pieces. Every solid collision primitive of the
// model is one piece (a qwSubPart, id 500 + its index): it starts pinned and whole and breaks once.
//
// Edge detection: so that a wall of many bricks draws as one clean surface, each piece sorts its
// mesh's triangles into face groups by normal, and groups that lie face to face with a group of
// another piece of the same model become partners and are hidden. Each piece draws only the
// prefix of its (private) index list that holds its shown groups; showing or hiding a group moves
// its block of indices into or out of that prefix, so nothing is rebuilt when a brick breaks off.
// A piece model is a level object (a static part); its pieces live and die with it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicalObject.h"
#include "render/math/qwVector3.h"

class QM_File;
class qwBufferPools;
class qwMeshSubset;
class qwModel;
class qwParts;

namespace kit {
class Primitive;
}

class qwSubPart
{
public:
    // Face groups one piece may have; a mesh with more keeps all its faces shown.
    static constexpr int kMaxGroups = 1024;
    // Normal components smaller than this count as 0 before grouping.
    static constexpr float kNormalClean = 0.00001f;
    // Normals and vertex positions closer than this in every component are the same.
    static constexpr float kTolerance = 0.0001f;

    struct Group
    {
        std::int32_t start = 0; // first index position in the subset's index list
        std::int32_t count = 0; // triangles
        qwVector3 normal;       // the cleaned normal of its first triangle
    };
    struct Partner
    {
        qwSubPart* piece = nullptr;
        std::int32_t group = -1;
    };

    qwSubPart() = default;
    virtual ~qwSubPart();
    qwSubPart(const qwSubPart&) = delete;
    qwSubPart& operator=(const qwSubPart&) = delete;

    // The mesh subset a piece manages: the model's second subset, or its first when it has one.
    static qwMeshSubset* ManagedSubset(const qwModel* model);

    // Sorts the model's managed subset into face groups, in an index list of the piece's own, and
    // keeps copies of its vertices (moved by the offset of the geometry object of the subset's
    // material in the file) and indices for the adjacency search. Without a managed subset, on a
    // triangle strip, with an index outside the vertices or with more than kMaxGroups groups the
    // piece keeps all its faces shown and gets no groups.
    void Build(qwModel* model, const QM_File* file);
    // Pairs each unpaired group of this piece with an unpaired group of the other that faces it
    // (opposite normals) and covers every one of its vertices.
    void FindAdjacencies(qwSubPart& other);
    // Moves the group into the drawn prefix (or out of it); nothing when it is there already or
    // the group does not exist.
    void ShowGroup(std::int32_t group);
    void HideGroup(std::int32_t group);
    void ShowAll();
    void HidePaired();
    void FreeCopies();

    bool IsShown(std::int32_t group) const;
    // Triangles the managed subset draws; 0 without one.
    std::int32_t GetDrawnTriangles() const;
    std::int32_t GetGroupCount() const { return static_cast<std::int32_t>(groups_.size()); }
    const std::vector<Group>& GetGroups() const { return groups_; }
    const std::vector<Partner>& GetPartners() const { return partners_; }
    qwMeshSubset* GetSubset() const { return subset_; }
    std::int32_t GetVertexCount() const;
    // The vertex's position in the mesh's frame; false when it cannot be read.
    bool ReadVertex(std::int32_t index, qwVector3& out) const;

    kit::Primitive* primitive = nullptr;
    bool broken = false;
    bool inZone = false;
    bool unsafe = false;

private:
    // The steps of Build. ReadVertices copies the positions and gives the cleaned normals;
    // GroupTriangles sorts the triangles into groups (false with an index outside the vertices or
    // more than kMaxGroups groups); RewriteByGroup writes the piece's index list one group after
    // another; MoveToGeoObject moves the copies by the offset of the subset's geometry object.
    bool ReadVertices(qwBufferPools& pools, std::int32_t vertexCount, std::vector<qwVector3>& normals);
    static bool GroupTriangles(const std::vector<std::uint16_t>& indices, const std::vector<qwVector3>& normals,
                               std::vector<std::int32_t>& groupOf, std::vector<Group>& groups);
    void RewriteByGroup(const std::vector<std::uint16_t>& original, const std::vector<std::int32_t>& groupOf,
                        std::vector<Group>& groups);
    void MoveToGeoObject(const QM_File& file);
    // Moves the index block [from, from + length) to start at to, shifting what lies between;
    // every group start in the shifted range moves with it.
    void MoveBlock(std::int32_t from, std::int32_t length, std::int32_t to);

    std::vector<Group> groups_;
    std::vector<Partner> partners_;
    qwModel* model_ = nullptr;       // the body's display model (the part's scene holds it)
    qwMeshSubset* subset_ = nullptr; // the model's
    // Only while edge detection runs.
    std::vector<qwVector3> vertices_;
    std::vector<std::uint16_t> indices_;
};

class qwParts : public PhysicalObject
{
public:
    static constexpr std::int32_t kFirstPieceId = 500;

    // A supported piece of a support: {part, piece index}.
    struct Supported
    {
        qwParts* part = nullptr;
        std::int32_t index = 0;
    };

    explicit qwParts(const std::string& modelFile);
    ~qwParts() override;

    // The texture goes to the first subset of every display model of the part's bodies.
    void UseAltTexture(const std::string& texture);
    // Makes one piece per solid primitive (ids from kFirstPieceId); any earlier pieces go.
    void CreatePieces();
    // Edge detection over the part's pieces, with its three loading lines.
    void FindEdges();
    // Records every piece on the support whose "support_beam" is nearest in x-z, within
    // kSupportReach squared metres.
    static constexpr float kSupportReach = 100000.0f;
    void AttachToSupports(const std::vector<qwParts*>& supports);
    void AddSupported(qwParts* part, std::int32_t index);
    // Breaks every piece this support holds and marks the support released.
    void ReleaseSupported();
    // Ids outside the pieces, a broken piece and a break while any other break runs do nothing.
    // Returns whether the piece broke.
    bool BreakPiece(std::int32_t id, bool unsafe);
    // Marks every piece whose primitive it is.
    void SetInZone(const kit::Primitive* primitive, bool inZone);
    // count vertices of the piece's managed mesh picked with the runtime generator, in the world
    // through the piece body's current pose; none without a mesh.
    void GetRandomPoints(std::int32_t piece, std::int32_t count, std::vector<qwVector3>& out) const;
    qwVector3 GetAttachPoint(std::int32_t index) const;
    void SetAttachPoint(std::int32_t index, const qwVector3& position);
    // Forgets the pieces of that part among the supported ones.
    void ForgetSupported(const qwParts* part);

    std::int32_t GetPieceCount() const { return static_cast<std::int32_t>(pieces_.size()); }
    qwSubPart* GetPiece(std::int32_t index) const;
    // The index of the piece whose primitive it is, or -1.
    std::int32_t FindPiece(const kit::Primitive* primitive) const;
    const std::vector<Supported>& GetSupported() const { return supported_; }
    std::vector<qwVector3>& AttachPoints() { return attachPoints_; }
    const std::vector<qwVector3>& AttachPoints() const { return attachPoints_; }
    // The process-wide guard of BreakPiece (tests and the fuzz target check it is down).
    static bool IsBreaking();

    float damage = 0.0f;
    float value = 0.0f;
    bool attachToSupports = false;
    bool isFloor = false;
    bool supportsReleased = false;

private:
    void SpawnWood(std::int32_t piece);

    std::vector<std::unique_ptr<qwSubPart>> pieces_;
    std::vector<qwVector3> attachPoints_;
    std::vector<Supported> supported_;
};
