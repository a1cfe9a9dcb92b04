#pragma once
// Draws that follow each other in a frame with one material and vertex format, made as one draw:
// the small mesh subsets of a machine that share its texture, the bricks of a wall, the segments
// of a ring, the tree billboards of one kind. Each piece's vertices go into a stream buffer already
// placed in the world (its normals turned with it), so the merged draw needs no world transform;
// its triangles become one list of indices. Lit pieces whose materials differ only in their colour
// (ambient as diffuse: a wall's bricks of many tints) merge too: each vertex then carries its
// piece's colour, and lighting takes both colours from the vertex, as it would have taken them
// from each piece's material.
//
// The first piece of a run waits by reference and draws by itself, as it always would, when
// nothing joins it. A waiting run is drawn before anything else is: every other draw site flushes
// it first, and so do the manager's state changes (the state caches' sends, fog, lights, the
// rotation-only view), the end of each root and the transparent pass. So pieces draw in the order
// they came, with the states they came with, and the frame's picture stays the same.
//
// A run made of the same pieces, placed the same and holding the same bytes as the run at its
// place in the frame before, draws from the stream where that run was placed: geometry that does
// not move is placed and sent once, and then stays in the device's buffer.
//
// Owned by the graphics manager, which hands it the device with the device objects; its stream
// buffers are made at the first piece a frame offers (Default pool: gone before a reset, made
// again after). Single-threaded.

#include <cstdint>
#include <vector>

#include "render/math/Matrix.h"

namespace gfx {
class Device;
class VertexBuffer;
class IndexBuffer;
} // namespace gfx
class qwBillboard;
class qwGraphicsManager;
class qwMaterial;
class qwMesh;
class qwMeshSubset;
struct qwSubsetCopy;

class qwDrawBatch
{
public:
    // Larger subsets draw by themselves: placing their vertices would cost more than a draw.
    static constexpr std::uint32_t MaxPieceVertices = 1024;
    static constexpr std::uint32_t StreamBytes = 1u << 20;
    static constexpr std::uint32_t StreamIndices = 1u << 16;
    static constexpr std::uint32_t QuadBytes = 4 * 24; // a billboard's four vertices

    explicit qwDrawBatch(qwGraphicsManager& manager) : manager_(manager) {}
    ~qwDrawBatch();
    qwDrawBatch(const qwDrawBatch&) = delete;
    qwDrawBatch& operator=(const qwDrawBatch&) = delete;

    // The device the streams are made on, once a frame offers a piece (Default pool: released
    // before a reset, given again after).
    void CreateBuffers(gfx::Device* device);
    void ReleaseBuffers();
    // A new frame: runs are matched against the last frame's from its first on.
    void BeginFrame()
    {
        cursor_ = 0;
        inFrame_ = true;
    }
    // The frame's draws are done: what waits is drawn. Outside the frame pass (a tool or a test
    // drawing an object by itself) every piece draws by itself, at once.
    void EndFrame();

    // Takes the subset's draw with the world matrix, its material and vertex format; false when it
    // must draw by itself now (the caller flushes first).
    bool AddSubset(qwMesh& mesh, qwMeshSubset& subset, const math::Matrix& world);
    // Takes a billboard's quad: four vertices of format fvf (QuadBytes in all) already in the
    // world, a strip of two triangles. False when it must draw by itself now.
    bool AddQuad(qwBillboard& billboard, const qwMaterial& material, std::uint32_t fvf, const void* vertices,
                 std::uint32_t stride);

    // Takes the subset's copy now, as a model that joins the game is made, so its first merged
    // draw copies nothing; a subset too large to merge is left alone.
    void PrepareSubset(qwMeshSubset& subset);

    bool Pending() const { return pieces_ != 0; }
    // Draws what waits; nothing when nothing does (or while a flush runs).
    void Flush();

    // Off, every piece draws by itself (a frame drawn both ways shows the same picture).
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled_; }
    // Draws made of more than one piece, the pieces they held, and how many of those draws came
    // from the stream as the frame before placed them, since the start.
    std::uint64_t MergedDraws() const { return mergedDraws_; }
    std::uint64_t MergedPieces() const { return mergedPieces_; }
    std::uint64_t KeptDraws() const { return keptDraws_; }

private:
    // What one piece of a run is: compared bytewise with the piece at its place the frame before.
    struct Piece
    {
        const qwMeshSubset* subset = nullptr; // null for a quad
        std::uint32_t vertexStamp = 0, indexStamp = 0;
        std::uint32_t colour = 0; // the piece's colour (tinted runs)
        std::uint32_t quad = 0;   // a quad's index among the run's quads
        math::Matrix world;
    };
    static_assert(sizeof(Piece) == 8 + 4 * 4 + 64, "no padding: pieces compare bytewise");

    // A run as the stream holds it.
    struct Kept
    {
        std::vector<Piece> pieces;
        std::vector<std::uint8_t> quads;
        std::uint32_t fvf = 0;
        bool tinted = false;
        std::uint32_t epoch = 0; // the stream's epoch it was placed in; 0 for none
        std::uint32_t vertexAt = 0, indexAt = 0, vertexCount = 0, indexCount = 0, stride = 0;
    };

    // How a piece joins the run: not at all, as it is, or with its colour in its vertices.
    enum class Join
    {
        No,
        Plain,
        Tinted,
    };
    Join Joins(const qwMaterial& material, std::uint32_t fvf, std::uint32_t vertices, std::uint32_t indices) const;
    // Whether the material's colour can go into the vertices of a merged draw instead.
    bool Tintable(const qwMaterial& material, std::uint32_t fvf) const;
    void Start(const qwMaterial& material, std::uint32_t fvf, std::uint32_t stride);
    void AddPiece(const Piece& piece, std::uint32_t vertices, std::uint32_t indices);
    // The subset's copy, up to date; null when its bytes cannot be read.
    const qwSubsetCopy* CopyOf(qwMeshSubset& subset);
    // Makes the stream buffers on the device when there are none; false when it cannot.
    bool MakeStreams();
    void Place(const Piece& piece, std::uint32_t outStride);
    void DrawFirstAlone();
    void DrawMerged();

    qwGraphicsManager& manager_;
    gfx::Device* device_ = nullptr;             // between CreateBuffers and ReleaseBuffers
    gfx::VertexBuffer* vertexStream_ = nullptr; // one reference
    gfx::IndexBuffer* indexStream_ = nullptr;   // one reference
    std::uint32_t vertexAt_ = 0;                // bytes of the stream used since its last discard
    std::uint32_t indexAt_ = 0;                 // indices likewise
    std::uint32_t epoch_ = 1;                   // grows with each discard of the streams
    std::uint32_t copyEpoch_ = 1;               // grows with each reset: copies taken before are stale
    bool enabled_ = true;
    bool inFrame_ = false; // between BeginFrame and EndFrame
    bool flushing_ = false;

    // The run: its material (the first piece's, alive until the flush), format and pieces.
    const qwMaterial* material_ = nullptr;
    std::uint32_t fvf_ = 0;
    std::uint32_t stride_ = 0; // the pieces' vertex size
    bool tinted_ = false;      // the placed vertices carry their colour behind the normal
    std::uint32_t pieces_ = 0;
    std::uint32_t vertexCount_ = 0, indexCount_ = 0;
    qwMesh* firstMesh_ = nullptr; // the first piece's drawer, while it may draw alone
    qwMeshSubset* firstSubset_ = nullptr;
    qwBillboard* firstBillboard_ = nullptr; // likewise for a quad
    std::vector<Piece> run_;
    std::vector<std::uint8_t> quads_; // the run's quads' vertices
    // The placed vertices and indices of a run that draws merged; capacity stays between frames.
    std::vector<std::uint8_t> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<Kept> kept_; // the runs of the frame before, in their order
    std::size_t cursor_ = 0; // the next run's place among them

    std::uint64_t mergedDraws_ = 0;
    std::uint64_t mergedPieces_ = 0;
    std::uint64_t keptDraws_ = 0;
};
