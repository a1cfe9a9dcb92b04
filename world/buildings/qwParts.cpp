/*
 * Turns a building part's pieces into breakable meshes whose hidden inner faces reappear when they
 * break. For each piece, qwSubPart::Build copies the vertices, groups the triangles by normal and
 * rewrites the index buffer so that each group is one contiguous block. FindAdjacencies then pairs
 * groups of two pieces that face each other over the same vertices, and HidePaired moves those
 * faces past the drawn triangle count. BreakPiece shows the broken piece's faces and its partners'
 * faces, adds damage and spawns wood particles; a file-wide flag keeps breaks from nesting. Parts
 * also hold attach points and records of the pieces each support holds up.
 */
#include "world/buildings/qwParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "render/pools/qwBufferPools.h"
#include "services/base/qwRandom.h"
#include "world/level/LevelLoading.h"
#include "world/base/WorldEnvironment.h"
#include "world/particles/ParticleManager.h"

namespace {

// Vertex format bit of a normal after the position.
constexpr std::uint32_t kNormalBit = 0x010;
// Scales a RuntimeRand value so that RUNTIME_RAND_MAX maps to 1.
constexpr float kRandToUnit = 1.0f / static_cast<float>(qw::RUNTIME_RAND_MAX);
// The effect positions of one break; no break asks for more than 9 at once.
constexpr std::size_t kScratchPoints = 24;

// A break runs to its end before any other may start, wherever it was asked for.
bool g_breaking = false;

// Null without a graphics manager; each caller checks for it.
qwBufferPools* Pools()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    return gm ? &gm->GetBufferPools() : nullptr;
}

// The allocation the piece reads vertices from: the readable copy when the subset has one.
std::uint32_t ReadHandle(const qwMeshSubset& subset)
{
    // A nonzero sourceVertexHandle takes precedence over vertexHandle.
    return subset.sourceVertexHandle ? subset.sourceVertexHandle : subset.vertexHandle;
}

std::uint32_t Stride(qwBufferPools& pools, std::uint32_t handle)
{
    const std::uint32_t fvf = pools.GetVertexFormat(handle);
    const std::uint32_t size = qwMesh::VertexSize(fvf);
    // Falls back to the pool's size for the format when qwMesh reports 0.
    return size ? size : qwBufferPools::PoolVertexSize(fvf);
}

float Clean(float f)
{
    // A component within kNormalClean of zero becomes exactly zero.
    return std::fabs(f) < qwSubPart::kNormalClean ? 0.0f : f;
}

bool Within(const qwVector3& a, const qwVector3& b, float tolerance)
{
    // A box test per axis, not a distance test. With a tolerance of 0.01, (0, 0, 0) and (0.009,
    // 0.009, 0.009) match although they lie about 0.0156 apart.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

float Unit()
{
    // A value from 0 to 1.
    return static_cast<float>(qw::RuntimeRand()) * kRandToUnit;
}

// The primitive's origin in the world.
qwVector3 WorldPosition(const kit::Primitive& primitive)
{
    const kit::RigidBody* body = primitive.GetRigidBody();
    // Without a body, the local position is returned as it is.
    return body ? kit::TransformPoint(body->GetTransform(), primitive.GetLocalTransform().position)
                : primitive.GetLocalTransform().position;
}

// Holds g_breaking for one scope and clears it on every return, early ones included.
struct BreakGuard
{
    BreakGuard() { g_breaking = true; }
    ~BreakGuard() { g_breaking = false; }
    BreakGuard(const BreakGuard&) = delete;
    BreakGuard& operator=(const BreakGuard&) = delete;
};

} // namespace

// ---- qwSubPart ----

qwSubPart::~qwSubPart() = default;

qwMeshSubset* qwSubPart::ManagedSubset(const qwModel* model)
{
    if (!model)
        return nullptr;
    // The second subset when there is more than one, otherwise the first.
    return model->GetSubset(model->GetSubsetCount() > 1 ? 1 : 0);
}

void qwSubPart::Build(qwModel* model, const QM_File* file)
{
    // Clears earlier results so Build can run again. A piece that fails a check below keeps no
    // groups, so showing and hiding it does nothing.
    groups_.clear();
    partners_.clear();
    FreeCopies();
    model_ = model;
    subset_ = ManagedSubset(model);
    qwBufferPools* pools = Pools();
    // Only triangle lists are handled; stripped meshes get no groups.
    if (!subset_ || !pools || !model->GetMesh() || model->GetMesh()->GetStrips())
        return;
    const std::int32_t vertexCount = subset_->vertexSpan;
    // Rounds down to whole triangles: 10 indices become 9.
    const std::int32_t indexCount = subset_->indexCount - subset_->indexCount % 3;
    // The indices are used directly as vertex numbers, so minIndex must be 0. The cloned private
    // buffer is the one rewritten.
    if (vertexCount <= 0 || indexCount <= 0 || subset_->minIndex != 0 || !subset_->CloneIndexBuffer())
        return;
    std::vector<qwVector3> normals;
    if (!ReadVertices(*pools, vertexCount, normals)) {
        FreeCopies();
        return;
    }
    std::uint8_t* lockedIndices = pools->LockIndices(subset_->privateIndexHandle);
    if (!lockedIndices) {
        FreeCopies();
        return;
    }
    auto* indices = reinterpret_cast<std::uint16_t*>(lockedIndices);
    // A copy of the old order; the rewrite reads from it while writing over the buffer.
    const std::vector<std::uint16_t> original(indices, indices + indexCount);
    std::vector<std::int32_t> groupOf;
    std::vector<Group> groups;
    if (!GroupTriangles(original, normals, groupOf, groups)) {
        pools->UnlockIndices(subset_->privateIndexHandle);
        FreeCopies();
        return;
    }
    RewriteByGroup(original, groupOf, groups);
    // The grouped order goes back into the locked private buffer in place, so every drawn triangle
    // stays the same, only reordered.
    std::copy(indices_.begin(), indices_.end(), indices);
    pools->UnlockIndices(subset_->privateIndexHandle);
    // All triangles are drawn at first. A true return from GroupTriangles means every triangle got
    // a group.
    subset_->primitiveCount = indexCount / 3;
    // The positions move into the model's frame so that FindAdjacencies can compare pieces with
    // each other.
    if (file)
        MoveToGeoObject(*file);
    groups_ = std::move(groups);
    partners_.assign(groups_.size(), Partner{});
}

bool qwSubPart::ReadVertices(qwBufferPools& pools, std::int32_t vertexCount, std::vector<qwVector3>& normals)
{
    // Positions and, when the format has them, normals.
    const std::uint32_t readHandle = ReadHandle(*subset_);
    const std::uint32_t stride = Stride(pools, readHandle);
    const bool hasNormals = (pools.GetVertexFormat(readHandle) & kNormalBit) != 0;
    const qwPoolAllocation* allocation = pools.VertexPools().FindAllocation(readHandle);
    // A position needs 12 bytes and position plus normal 24, and the allocation must hold every
    // vertex.
    if (stride < 12 || (hasNormals && stride < 24) || !allocation ||
        allocation->count < static_cast<std::uint32_t>(vertexCount))
        return false;
    normals.resize(static_cast<std::size_t>(vertexCount));
    vertices_.resize(static_cast<std::size_t>(vertexCount));
    const std::uint8_t* bytes = pools.LockVertices(readHandle);
    if (!bytes)
        return false;
    for (std::int32_t v = 0; v < vertexCount; ++v) {
        const std::uint8_t* at = bytes + static_cast<std::size_t>(v) * stride;
        float f[6] = {};
        // Without normals, f[3..5] stay 0, so every normal is zero and all triangles fall into one
        // group.
        std::memcpy(f, at, hasNormals ? 24 : 12);
        vertices_[std::size_t(v)] = qwVector3(f[0], f[1], f[2]);
        normals[std::size_t(v)] = qwVector3(Clean(f[3]), Clean(f[4]), Clean(f[5]));
    }
    pools.UnlockVertices(readHandle);
    return true;
}

bool qwSubPart::GroupTriangles(const std::vector<std::uint16_t>& indices, const std::vector<qwVector3>& normals,
                               std::vector<std::int32_t>& groupOf, std::vector<Group>& groups)
{
    const auto vertexCount = normals.size();
    // An index past the vertex copy fails the build.
    if (!std::all_of(indices.begin(), indices.end(), [vertexCount](std::uint16_t i) { return i < vertexCount; }))
        return false;
    // Triangles in order: each one not yet taken starts a group that takes every later one of
    // (nearly) the same normal.
    const auto triangles = static_cast<std::int32_t>(indices.size() / 3);
    groupOf.assign(static_cast<std::size_t>(triangles), -1);
    for (std::int32_t t = 0; t < triangles && groups.size() <= std::size_t(kMaxGroups); ++t) {
        if (groupOf[std::size_t(t)] >= 0)
            continue;
        Group group;
        // The group's normal is the normal at the first vertex of its first triangle.
        group.normal = normals[indices[std::size_t(t) * 3]];
        const auto id = static_cast<std::int32_t>(groups.size());
        for (std::int32_t u = t; u < triangles; ++u)
            if (groupOf[std::size_t(u)] < 0 && Within(normals[indices[std::size_t(u) * 3]], group.normal, kTolerance)) {
                groupOf[std::size_t(u)] = id;
                ++group.count;
            }
        groups.push_back(group);
    }
    // More than kMaxGroups groups fails the build.
    return groups.size() <= std::size_t(kMaxGroups);
}

void qwSubPart::RewriteByGroup(const std::vector<std::uint16_t>& original, const std::vector<std::int32_t>& groupOf,
                               std::vector<Group>& groups)
{
    // Every group one block, all of them drawn.
    const auto triangles = static_cast<std::int32_t>(groupOf.size());
    indices_.clear();
    indices_.reserve(original.size());
    // Groups are laid out in order, and start is an offset into indices_. Group A with 2 triangles
    // and group B with 1 give A start 0 and B start 6.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].start = static_cast<std::int32_t>(indices_.size());
        for (std::int32_t t = 0; t < triangles; ++t)
            if (groupOf[std::size_t(t)] == static_cast<std::int32_t>(g))
                indices_.insert(indices_.end(), original.begin() + t * 3, original.begin() + t * 3 + 3);
    }
}

void qwSubPart::MoveToGeoObject(const QM_File& file)
{
    // Each brick's mesh is in its own geometry object's frame; the object's place in the model puts
    // the bricks of one model side by side, where touching faces coincide.
    for (const QM_GeoObject* geo : file.GeoObjects()) {
        if (!geo)
            continue;
        const std::string name = geo->GetName();
        // Matches the subset name as it stands or with either submaterial suffix.
        if (name == subset_->name || name + " submaterial 1" == subset_->name ||
            name + " submaterial 2" == subset_->name) {
            // The translation is taken from the fourth row of nodeTM; a non-finite one is skipped.
            const qwVector3 offset(geo->nodeTM.rows[3][0], geo->nodeTM.rows[3][1], geo->nodeTM.rows[3][2]);
            if (kit::IsFinite(offset))
                for (qwVector3& v : vertices_)
                    v += offset;
            // Only the first matching geometry object moves the vertices.
            return;
        }
    }
}

void qwSubPart::FindAdjacencies(qwSubPart& other)
{
    if (&other == this || vertices_.empty() || other.vertices_.empty())
        return;
    // Every vertex of g must lie near some vertex of h. Only this direction is checked.
    const auto covers = [&](const Group& g, const Group& h) {
        for (std::int32_t i = g.start; i < g.start + g.count * 3; ++i) {
            const qwVector3& p = vertices_[indices_[std::size_t(i)]];
            bool found = false;
            for (std::int32_t j = h.start; j < h.start + h.count * 3 && !found; ++j)
                found = Within(p, other.vertices_[other.indices_[std::size_t(j)]], kTolerance);
            if (!found)
                return false;
        }
        return true;
    };
    // Each group gets at most one partner, and the first fitting group of the other piece takes
    // it.
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (partners_[g].piece)
            continue;
        for (std::size_t h = 0; h < other.groups_.size(); ++h) {
            if (other.partners_[h].piece)
                continue;
            // Facing faces have opposite normals whose sum is near zero: (0, 0, 1) + (0, 0, -1) =
            // (0, 0, 0).
            const qwVector3 sum = groups_[g].normal + other.groups_[h].normal;
            if (!Within(sum, qwVector3(), kTolerance) || !covers(groups_[g], other.groups_[h]))
                continue;
            // The pairing is written on both sides, so the reverse call finds both groups taken.
            partners_[g] = {&other, static_cast<std::int32_t>(h)};
            other.partners_[h] = {this, static_cast<std::int32_t>(g)};
            break;
        }
    }
}

bool qwSubPart::IsShown(std::int32_t group) const
{
    // Drawn groups are packed before primitiveCount × 3, so a group is shown when its block starts
    // inside that range.
    return subset_ && group >= 0 && group < GetGroupCount() &&
           groups_[std::size_t(group)].start < subset_->primitiveCount * 3;
}

std::int32_t qwSubPart::GetDrawnTriangles() const
{
    return subset_ ? subset_->primitiveCount : 0;
}

// Moves one group's block to offset to and shifts the starts of the groups it passes.
void qwSubPart::MoveBlock(std::int32_t group, std::int32_t length, std::int32_t to)
{
    qwBufferPools* pools = Pools();
    std::uint8_t* locked = pools ? pools->LockIndices(subset_->privateIndexHandle) : nullptr;
    if (!locked)
        return;
    auto* indices = reinterpret_cast<std::uint16_t*>(locked);
    const std::int32_t from = groups_[std::size_t(group)].start;
    // Moving back: the groups between to and from each shift right by length. A block of 6 at 12
    // moved to 0 puts a group that started at 0 at 6.
    if (to < from) {
        std::rotate(indices + to, indices + from, indices + from + length);
        for (Group& g : groups_)
            if (g.start >= to && g.start < from)
                g.start += length;
    } else if (to > from) {
        // Moving forward: the groups between the block's end and to plus length each shift left by
        // length.
        std::rotate(indices + from, indices + from + length, indices + to + length);
        for (Group& g : groups_)
            if (g.start >= from + length && g.start < to + length)
                g.start -= length;
    }
    groups_[std::size_t(group)].start = to;
    pools->UnlockIndices(subset_->privateIndexHandle);
}

void qwSubPart::ShowGroup(std::int32_t group)
{
    if (!subset_ || group < 0 || group >= GetGroupCount() || IsShown(group))
        return;
    const std::int32_t count = groups_[std::size_t(group)].count;
    // Appended at the end of the drawn range. With primitiveCount 10, a 2-triangle group moves to
    // 30 and the count becomes 12.
    MoveBlock(group, count * 3, subset_->primitiveCount * 3);
    subset_->primitiveCount += count;
}

void qwSubPart::HideGroup(std::int32_t group)
{
    if (!subset_ || !IsShown(group))
        return;
    const std::int32_t count = groups_[std::size_t(group)].count;
    // Moved to just before the drawn end, then dropped from it. With primitiveCount 10 and 2
    // triangles: it moves to 24, the count becomes 8, and offsets 24–29 are no longer drawn.
    MoveBlock(group, count * 3, subset_->primitiveCount * 3 - count * 3);
    subset_->primitiveCount -= count;
}

void qwSubPart::ShowAll()
{
    for (std::int32_t g = 0; g < GetGroupCount(); ++g)
        ShowGroup(g);
}

void qwSubPart::HidePaired()
{
    // Hides every paired face, which leaves the joins between pieces unseen.
    for (std::int32_t g = 0; g < GetGroupCount(); ++g)
        if (partners_[std::size_t(g)].piece)
            HideGroup(g);
}

void qwSubPart::FreeCopies()
{
    // Swapping with empty vectors releases their memory, not only their contents.
    std::vector<qwVector3>().swap(vertices_);
    std::vector<std::uint16_t>().swap(indices_);
}

std::int32_t qwSubPart::GetVertexCount() const
{
    // A negative span counts as zero vertices.
    return subset_ ? std::max(subset_->vertexSpan, 0) : 0;
}

bool qwSubPart::ReadVertex(std::int32_t index, qwVector3& out) const
{
    qwBufferPools* pools = Pools();
    if (!subset_ || !pools || index < 0 || index >= GetVertexCount())
        return false;
    const std::uint32_t handle = ReadHandle(*subset_);
    const std::uint32_t stride = Stride(*pools, handle);
    const qwPoolAllocation* allocation = pools->VertexPools().FindAllocation(handle);
    // The allocation must hold the vertex asked for.
    if (stride < 12 || !allocation || allocation->count <= static_cast<std::uint32_t>(index))
        return false;
    const std::uint8_t* bytes = pools->LockVertices(handle);
    if (!bytes)
        return false;
    float f[3];
    // Only the 12 position bytes are read; this reads the pool, not the copies moved by
    // MoveToGeoObject.
    std::memcpy(f, bytes + static_cast<std::size_t>(index) * stride, sizeof f);
    pools->UnlockVertices(handle);
    out = qwVector3(f[0], f[1], f[2]);
    return true;
}

// ---- qwParts ----

qwParts::qwParts(const std::string& modelFile) : PhysicalObject(modelFile) {}

qwParts::~qwParts() = default;

bool qwParts::IsBreaking()
{
    return g_breaking;
}

void qwParts::UseAltTexture(const std::string& texture)
{
    for (const auto& body : bodies_) {
        if (!body)
            continue;
        for (const auto& prim : body->GetPrimitives()) {
            qw3DObject* display = prim ? prim->GetDisplayObject() : nullptr;
            if (!display || !display->IsModel())
                continue;
            // Only each model's first subset is retextured.
            if (qwMeshSubset* first = static_cast<qwModel*>(display)->GetSubset(0)) {
                first->material.ClearTextureStages();
                first->material.AddTextureStageByName(texture);
            }
        }
    }
}

void qwParts::CreatePieces()
{
    pieces_.clear();
    std::vector<kit::Primitive*> primitives;
    // One piece per primitive. Piece i has id kFirstPieceId + i everywhere.
    ForEachPrimitive(primitives, false, true);
    for (kit::Primitive* primitive : primitives) {
        auto piece = std::make_unique<qwSubPart>();
        piece->primitive = primitive;
        pieces_.push_back(std::move(piece));
    }
}

void qwParts::FindEdges()
{
    for (const auto& piece : pieces_) {
        // The piece's display model is found by matching its primitive within its body.
        PhysicsBody* body = FindBodyByPrimitive(piece->primitive);
        if (!body)
            continue;
        for (const auto& prim : body->GetPrimitives())
            if (prim && prim->GetPrimitive() == piece->primitive) {
                qw3DObject* display = prim->GetDisplayObject();
                // The part's model file supplies the geometry offsets for MoveToGeoObject.
                if (display && display->IsModel())
                    piece->Build(static_cast<qwModel*>(display), modelFile_);
                break;
            }
    }
    WriteLoadingLine("FindEdges");
    // Every ordered pair is tried. In the second call of each pair, groups paired by the first are
    // skipped.
    for (std::size_t j = 0; j < pieces_.size(); ++j)
        for (std::size_t k = 0; k < pieces_.size(); ++k)
            if (j != k)
                pieces_[j]->FindAdjacencies(*pieces_[k]);
    WriteLoadingLine("FindAdjacencies");
    for (const auto& piece : pieces_) {
        // The copies were only needed for comparing; hiding works on the pool's indices.
        piece->FreeCopies();
        piece->HidePaired();
    }
    WriteLoadingLine("HideEdges");
}

void qwParts::AttachToSupports(const std::vector<qwParts*>& supports)
{
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (!pieces_[i]->primitive)
            continue;
        const qwVector3 at = WorldPosition(*pieces_[i]->primitive);
        qwParts* nearest = nullptr;
        // best starts at kSupportReach and d is a squared distance, so kSupportReach is in squared
        // units.
        float best = kSupportReach;
        for (qwParts* support : supports) {
            const kit::Primitive* beam = support ? support->FindPrimitive("support_beam") : nullptr;
            if (!beam)
                continue;
            const qwVector3 b = WorldPosition(*beam);
            // Horizontal distance only; the difference in height is ignored.
            const float d = (b.x - at.x) * (b.x - at.x) + (b.z - at.z) * (b.z - at.z);
            if (d < best) {
                best = d;
                nearest = support;
            }
        }
        // A piece with no beam within reach stays unattached.
        if (nearest)
            nearest->AddSupported(this, static_cast<std::int32_t>(i));
    }
}

void qwParts::AddSupported(qwParts* part, std::int32_t index)
{
    if (part)
        supported_.push_back({part, index});
}

void qwParts::ForgetSupported(const qwParts* part)
{
    // Removes every record of that part, duplicates included.
    std::erase_if(supported_, [part](const Supported& s) { return s.part == part; });
}

void qwParts::ReleaseSupported()
{
    // A break may reach other supports' records through nothing but this list, which it never
    // changes; a copy keeps the walk safe all the same.
    const std::vector<Supported> held = supported_;
    for (const Supported& record : held) {
        // Records store an index, so the id is rebuilt with the offset.
        record.part->BreakPiece(kFirstPieceId + record.index, false);
        if (qwSubPart* piece = record.part->GetPiece(record.index))
            if (kit::RigidBody* body = piece->primitive ? piece->primitive->GetRigidBody() : nullptr) {
                // The piece is freed even when BreakPiece refused it as already broken.
                body->SetPhantom(false);
                body->SetPinned(false);
            }
    }
    // Set even when the list is empty, so the support never releases again.
    supportsReleased = true;
}

bool qwParts::BreakPiece(std::int32_t id, bool unsafe)
{
    // A break asked for while another runs is refused with false.
    if (g_breaking)
        return false;
    BreakGuard guard;
    // The comparison is done in 64 bits, and ids outside the piece range are refused: with 3
    // pieces, kFirstPieceId + 3 is refused.
    if (id < kFirstPieceId || std::int64_t(id) - kFirstPieceId >= std::int64_t(pieces_.size()))
        return false;
    const std::int32_t index = id - kFirstPieceId;
    qwSubPart& piece = *pieces_[std::size_t(index)];
    // A second break of the same piece changes nothing.
    if (piece.broken)
        return false;
    piece.unsafe = unsafe;
    // The piece's hidden faces and its partners' faces facing it are drawn again, so no gap opens
    // where it was.
    piece.ShowAll();
    for (std::int32_t g = 0; g < piece.GetGroupCount(); ++g) {
        const qwSubPart::Partner& partner = piece.GetPartners()[std::size_t(g)];
        if (partner.piece)
            partner.piece->ShowGroup(partner.group);
    }
    // The value is spread evenly: a value of 12 over 4 pieces adds 3 per break and 12 once all are
    // broken.
    damage += value / static_cast<float>(pieces_.size());
    piece.broken = true;
    // Particles appear only at a graphic detail above zero.
    if (WorldEnvironment::Get().App().GetGraphicDetail() > 0)
        SpawnWood(index);
    return true;
}

void qwParts::SpawnWood(std::int32_t index)
{
    // A static scratch vector is reused across calls.
    static std::vector<qwVector3> points;
    points.reserve(kScratchPoints);
    ParticleManager* particles = ParticleManager::GetInstance();
    const qwVector3 spread(0.0f, 0.5f, 0.0f);
    const qwVector3 up(0.0f, 1.0f, 0.0f);

    points.clear();
    // From 0 to 9 dust points and from 0 to 5 wood points; unreadable vertices give fewer.
    GetRandomPoints(index, qw::RuntimeRand() % 10, points);
    for (const qwVector3& point : points) {
        // The three draws happen even without a particle manager, so the random sequence advances
        // the same way either way.
        const float u1 = Unit();
        const float u2 = Unit();
        const float u3 = Unit();
        if (particles)
            particles->SpawnWoodDust(1, point, qwVector3(1.5f * u1, 1.5f * u2, 1.5f * u3), spread, up);
    }
    points.clear();
    GetRandomPoints(index, qw::RuntimeRand() % 6, points);
    for (const qwVector3& point : points) {
        const float u1 = Unit();
        const float u2 = Unit();
        const float u3 = Unit();
        if (particles)
            particles->SpawnWoodParts(1, point, qwVector3(4.0f * u1, 2.0f * u2, 4.0f * u3), spread, up);
    }
}

void qwParts::GetRandomPoints(std::int32_t index, std::int32_t count, std::vector<qwVector3>& out) const
{
    const qwSubPart* piece = GetPiece(index);
    const std::int32_t vertices = piece ? piece->GetVertexCount() : 0;
    if (vertices <= 0)
        return;
    const kit::RigidBody* body = piece->primitive ? piece->primitive->GetRigidBody() : nullptr;
    const kit::Transform pose = body ? body->GetTransform() : kit::Transform{};
    for (std::int32_t i = 0; i < count; ++i) {
        // A draw at RUNTIME_RAND_MAX gives vertices itself; for 8 vertices, 8 is clamped to 7.
        auto pick = static_cast<std::int32_t>(static_cast<float>(qw::RuntimeRand()) * kRandToUnit *
                                              static_cast<float>(vertices));
        pick = std::clamp(pick, 0, vertices - 1);
        qwVector3 local;
        // Vertex positions are taken through the body's current pose.
        if (piece->ReadVertex(pick, local))
            out.push_back(kit::TransformPoint(pose, local));
    }
}

qwVector3 qwParts::GetAttachPoint(std::int32_t index) const
{
    // An out-of-range index gives the zero vector.
    return index >= 0 && std::size_t(index) < attachPoints_.size() ? attachPoints_[std::size_t(index)] : qwVector3();
}

void qwParts::SetAttachPoint(std::int32_t index, const qwVector3& position)
{
    // Out-of-range indices are ignored.
    if (index >= 0 && std::size_t(index) < attachPoints_.size())
        attachPoints_[std::size_t(index)] = position;
}

qwSubPart* qwParts::GetPiece(std::int32_t index) const
{
    return index >= 0 && std::size_t(index) < pieces_.size() ? pieces_[std::size_t(index)].get() : nullptr;
}

std::int32_t qwParts::FindPiece(const kit::Primitive* primitive) const
{
    // A null primitive never matches and gives -1.
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (primitive && pieces_[i]->primitive == primitive)
            return static_cast<std::int32_t>(i);
    return -1;
}

void qwParts::SetInZone(const kit::Primitive* primitive, bool inZone)
{
    // Marks every piece with that primitive; a null primitive marks none.
    for (const auto& piece : pieces_)
        if (primitive && piece->primitive == primitive)
            piece->inZone = inZone;
}
