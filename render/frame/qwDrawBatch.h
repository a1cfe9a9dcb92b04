#pragma once
// Draws of one material and vertex format, made as one draw: the small mesh subsets of a machine
// that share its texture, the props of one model across the site, the bricks of a wall, the
// segments of a ring, the tree billboards of one kind. Each piece's vertices go into a stream
// buffer already placed in the world (its normals turned with it), so the merged draw needs no
// world transform; its triangles become one list of indices. Lit pieces whose materials differ
// only in their colour merge too: each vertex then carries its piece's colour, and lighting takes
// it from the vertex as it would have taken it from the piece's material: both colours where each
// piece's ambient is its diffuse (a wall's bricks of many tints), the ambient alone where the
// pieces share their diffuse (props lit white and shaded by their ambient).
//
// Several runs wait at once, each drawn when the batch is flushed, in the order it was opened. A
// piece joins the last run, or an earlier one when its material and the later runs' are opaque,
// depth-tested and depth-writing: such pieces show the same whichever draws first, so the props of
// one model join one run across the machines and roots drawn between them. A run holding any other
// piece is drawn at the end of its root, and no later piece joins a run before it. The first piece
// of a run waits by reference and draws by itself, as it always would, when nothing joins it.
// Waiting runs are drawn before anything else is: every other draw site flushes them first, and so
// do the manager's state changes (the state caches' sends, fog, lights, the rotation-only view),
// the end of the roots and the transparent pass. So pieces draw with the states they came with,
// and the frame's picture stays the same.
//
// A run made of the same pieces, placed the same and holding the same bytes as the run at its
// place in the frame before, draws from the stream where that run was placed: geometry that does
// not move is placed and sent once, and then stays in the device's buffer. A piece's place counts
// as the same while it differs from where it was placed by no more than the physics solver's
// rounding of a body that stands still.
//
// Its room (the open runs' pieces, the places kept, the streams) is made once a jobsite is built,
// for every piece the game has prepared by then, so new content that comes into view as a machine
// drives grows nothing; content added later grows it as it first draws.
//
// Owned by the graphics manager, which hands it the device with the device objects; its stream
// buffers are made at the first piece a frame offers (Default pool: gone before a reset, made
// again after). Single-threaded.

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // The most one run holds; the streams start this large and grow to hold every run of a frame.
    static constexpr std::uint32_t StreamBytes = 1u << 20;
    static constexpr std::uint32_t StreamIndices = 1u << 16;
    // The streams grow no further: a frame that places more starts them over as it goes.
    static constexpr std::uint32_t MostStreamBytes = 64u << 20;
    static constexpr std::uint32_t MostStreamIndices = 16u << 20;
    static constexpr std::uint32_t QuadBytes = 4 * 24; // a billboard's four vertices
    // Runs open at once; another opens only after they are drawn.
    static constexpr std::size_t MaxOpenRuns = 24;

    explicit qwDrawBatch(qwGraphicsManager& manager) : manager_(manager) {}
    ~qwDrawBatch();
    qwDrawBatch(const qwDrawBatch&) = delete;
    qwDrawBatch& operator=(const qwDrawBatch&) = delete;

    // The device the streams are made on, once a frame offers a piece (Default pool: released
    // before a reset, given again after).
    void CreateBuffers(gfx::Device* device);
    void ReleaseBuffers();
    // A new frame: runs are matched against the last frame's from its first on.
    void BeginFrame();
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
    // Makes room for every prepared subset still in the game and every billboard to draw in one
    // frame: each open run can take them all, the places kept from frame to frame hold them all,
    // and the streams hold all their vertices (up to the streams' limits). Called once a jobsite
    // is built, before its first frame.
    void ReserveRoom();
    // The pieces the room was last made for: subsets, and billboards' quads.
    std::size_t RoomPieces() const { return roomPieces_; }
    std::size_t RoomQuads() const { return roomQuads_; }

    bool Pending() const { return open_ != 0; }
    // Draws what waits, each run in the order it was opened; nothing when nothing does (or while
    // a flush runs).
    void Flush();
    // A root of the frame is done: its runs wait on for the next roots' pieces when each is free
    // of the order it is drawn in, and are drawn now otherwise.
    void EndRoot();

    // Off, every piece draws by itself (a frame drawn both ways shows the same picture).
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled_; }
    // Draws made of more than one piece, the pieces they held, and how many of those draws came
    // from the stream as the frame before placed them, since the start.
    std::uint64_t MergedDraws() const { return mergedDraws_; }
    std::uint64_t MergedPieces() const { return mergedPieces_; }
    std::uint64_t KeptDraws() const { return keptDraws_; }
    // The streams' room, in vertex bytes and indices: grown when a frame's runs did not all fit.
    std::uint32_t StreamRoomBytes() const { return streamBytes_; }
    std::uint32_t StreamRoomIndices() const { return streamIndices_; }

private:
    // What one piece of a run is: compared bytewise with the piece at its place the frame before.
    struct Piece
    {
        const qwMeshSubset* subset = nullptr; // null for a quad
        std::uint32_t vertexStamp = 0, indexStamp = 0;
        std::uint32_t colour = 0; // the piece's colour that varies in its run (tinted runs)
        std::uint32_t quad = 0;   // a quad's index among the run's quads
        math::Matrix world;
    };
    static_assert(sizeof(Piece) == 8 + 4 * 4 + 64, "no padding: pieces compare bytewise");
    // The pieces a run placed and the pieces it holds now: the same subsets and bytes, each in a
    // world that differs from its placed one by no more than rounding.
    static bool SamePieces(const Piece* placed, const std::vector<Piece>& now);

    // Which of a lit piece's colours its placed vertices carry: none (the run's material has them
    // all), ambient and diffuse alike (each piece's two are equal), or ambient alone (the pieces'
    // diffuse is one).
    enum class Tint : std::uint8_t
    {
        None,
        Both,
        Ambient,
    };

    // A run as the stream holds it. Its pieces and quads as placed lie in the frame's side of
    // placed_ and placedQuads_ (the frame before's while the frame has not reached it).
    struct Kept
    {
        std::size_t pieceAt = 0, pieceCount = 0, quadAt = 0, quadBytes = 0;
        std::uint32_t fvf = 0;
        Tint tint = Tint::None;
        std::uint32_t epoch = 0; // the stream's epoch it was placed in; 0 for none
        std::uint32_t vertexAt = 0, indexAt = 0, vertexCount = 0, indexCount = 0, stride = 0;
    };
    // Puts a kept place's pieces and quads on this frame's side: from the side before, or the
    // run's own when it was placed again now.
    void Keep(Kept& kept, const Piece* pieces, std::size_t pieceCount, const std::uint8_t* quads,
              std::size_t quadBytes);
    // Whether the kept place's pieces and quads lie inside that side.
    bool Placed(const Kept& kept, int side) const;

    // Pieces that draw as one: the first piece's material (alive until the flush), format and
    // pieces. Kept with their capacity between frames.
    struct Run
    {
        const qwMaterial* material = nullptr;
        std::uint32_t fvf = 0;
        std::uint32_t stride = 0; // the pieces' vertex size
        Tint tint = Tint::None;
        std::uint32_t vertexCount = 0, indexCount = 0;
        qwMesh* firstMesh = nullptr; // the first piece's drawer, while it may draw alone
        qwMeshSubset* firstSubset = nullptr;
        qwBillboard* firstBillboard = nullptr; // likewise for a quad
        std::vector<Piece> pieces;
        std::vector<std::uint8_t> quads; // the run's quads' vertices
    };

    // Whether the piece joins the run, and the tint the run then takes.
    bool Joins(const Run& run, const qwMaterial& material, std::uint32_t fvf, std::uint32_t vertices,
               std::uint32_t indices, Tint& tint) const;
    // Whether the material's colour can go into the vertices of a merged draw instead: both of its
    // colours (they are equal), or its ambient alone.
    bool Tintable(const qwMaterial& material, std::uint32_t fvf) const;
    bool AmbientTintable(const qwMaterial& material, std::uint32_t fvf) const;
    // The colour of the material a run of that tint places in its vertices; 0 for none.
    static std::uint32_t PackedColour(const qwMaterial& material, Tint tint);
    // The open run the piece joins (its tint set; only untinted runs when tintable is false), or
    // a new one at the end.
    Run* RunFor(const qwMaterial& material, std::uint32_t fvf, std::uint32_t stride, std::uint32_t vertices,
                std::uint32_t indices, bool tintable);
    // The subset's copy, up to date; null when its bytes cannot be read.
    const qwSubsetCopy* CopyOf(qwMeshSubset& subset);
    // Makes the stream buffers on the device when there are none; false when it cannot.
    bool MakeStreams();
    // Lets the stream buffers go; nothing placed in them is drawn from them again.
    void DropStreams();
    void Place(const Run& run, const Piece& piece, std::uint32_t outStride);
    void DrawFirstAlone(const Run& run);
    void DrawMerged(const Run& run);

    qwGraphicsManager& manager_;
    gfx::Device* device_ = nullptr;             // between CreateBuffers and ReleaseBuffers
    gfx::VertexBuffer* vertexStream_ = nullptr; // one reference
    gfx::IndexBuffer* indexStream_ = nullptr;   // one reference
    std::uint32_t vertexAt_ = 0;                // bytes of the stream used since its last discard
    std::uint32_t indexAt_ = 0;                 // indices likewise
    std::uint32_t epoch_ = 1;                   // grows with each discard of the streams
    std::uint32_t copyEpoch_ = 1;               // grows with each reset: copies taken before are stale
    std::uint32_t streamBytes_ = StreamBytes;   // the streams' room
    std::uint32_t streamIndices_ = StreamIndices;
    // What this frame's merged runs take of the streams, kept or placed again: when a frame takes
    // more than they hold, every run is placed again every frame, so the next frame grows them.
    std::size_t frameBytes_ = 0, frameIndices_ = 0;
    bool enabled_ = true;
    bool inFrame_ = false; // between BeginFrame and EndFrame
    bool flushing_ = false;

    // The open runs, in the order they were opened; runs_ beyond open_ keep their capacity.
    std::vector<Run> runs_;
    std::size_t open_ = 0;
    // Pieces may join the runs after this many (the last run is always open to them): the runs up
    // to here hold a piece that must not be drawn later than what came after it.
    std::size_t fixed_ = 0;
    // The placed vertices and indices of a run that draws merged; capacity stays between frames.
    std::vector<std::uint8_t> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<Kept> kept_; // the runs of the frame before, in their order
    std::size_t cursor_ = 0; // the next run's place among them
    // The kept places' pieces and quads, all of them one after the other: this frame's side
    // (side_) and the frame before's, which the frame's places are compared with; the sides swap
    // each frame, so their room is made once.
    std::vector<Piece> placed_[2];
    std::vector<std::uint8_t> placedQuads_[2];
    int side_ = 0;
    // Every subset copy prepared, to count the pieces still in the game when the room is made.
    std::vector<std::weak_ptr<qwSubsetCopy>> prepared_;
    std::size_t roomPieces_ = 0, roomQuads_ = 0;

    std::uint64_t mergedDraws_ = 0;
    std::uint64_t mergedPieces_ = 0;
    std::uint64_t keptDraws_ = 0;
};
