// Mesh compiling: the exporter's faces with their separate position, texture, colour and normal
// indices become one indexed triangle list of 44-byte vertices for the renderer. Corners that agree
// in every compared field share one vertex; a hash table on exactly those fields finds the first
// earlier vertex that a search from the start would find.
//
// Most corners repeat the vertex last taken at their position and are answered without a search.
// Of the rest, most are the first corner at a position that no earlier corner reached through
// another mesh vertex, which no earlier vertex can equal: they are made without a search too, and
// join the hash table only when a search next needs it.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Mesh.h"
#include "services/base/qwDiagnostics.h"

namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

// -0.0 and 0.0 compare equal, so they must hash alike; adding 0.0 turns the one into the other.
inline std::uint64_t HashBits(float f)
{
    return std::uint64_t(std::bit_cast<std::uint32_t>(f + 0.0f));
}

std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

bool SamePosition(const QM_Point3& a, const QM_Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Three independent products: their top bits are well mixed, and short to compute.
std::uint64_t PositionHash(const QM_Point3& p)
{
    return (HashBits(p.x) * 0x9E3779B97F4A7C15ull) ^ (HashBits(p.y) * 0xC2B2AE3D27D4EB4Full) ^
           (HashBits(p.z) * 0x165667B19E3779F9ull);
}

// The smallest power of two from 16 up that is at least twice count.
std::size_t TableSize(std::size_t count)
{
    std::size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    return capacity;
}

// The fields that decide whether two corners are one vertex: position and normal always, the first
// texture coordinate and the colour only when the mesh has them.
class VertexKey
{
public:
    VertexKey(bool texture, bool color) : texture_(texture), color_(color) {}

    bool Equal(const QM_CompiledVertex& a, const QM_CompiledVertex& b) const
    {
        return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
               a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z &&
               (!texture_ || (a.uv0[0] == b.uv0[0] && a.uv0[1] == b.uv0[1])) && (!color_ || a.color == b.color);
    }

    static unsigned Nan(float f) { return std::isnan(f) ? 1u : 0u; }

    // A NaN equals nothing, so a search never finds such a vertex again.
    bool Matchable(const QM_Point3& position, const QM_Point3& normal, const float uv0[2]) const
    {
        // Bitwise on purpose: six tests without a branch each.
        const unsigned nan =
            Nan(position.x) | Nan(position.y) | Nan(position.z) | Nan(normal.x) | Nan(normal.y) | Nan(normal.z);
        return !nan && (!texture_ || !(Nan(uv0[0]) | Nan(uv0[1])));
    }

    std::uint64_t Hash(const QM_CompiledVertex& v) const
    {
        auto bits = HashBits;
        // Independent products, so the multiplies overlap.
        std::uint64_t h = ((bits(v.position.x) << 32) | bits(v.position.y)) * 0x9E3779B97F4A7C15ull;
        h ^= ((bits(v.position.z) << 32) | bits(v.normal.x)) * 0xC2B2AE3D27D4EB4Full;
        h ^= ((bits(v.normal.y) << 32) | bits(v.normal.z)) * 0x165667B19E3779F9ull;
        if (texture_)
            h ^= ((bits(v.uv0[0]) << 32) | bits(v.uv0[1])) * 0xFF51AFD7ED558CCDull;
        if (color_)
            h ^= std::uint64_t(v.color) * 0xC4CEB9FE1A85EC53ull;
        return Mix(h);
    }

private:
    bool texture_;
    bool color_;
};

void Clear(QM_Mesh& m)
{
    m.compiledCount = 0;
    m.compiledVertices = {};
    m.compiledIndices = {};
}

} // namespace

// Working memory of the compile, kept from one mesh to the next so a file of many meshes does not
// allocate (and touch) fresh tables for each.
class QM_MeshCompiler
{
public:
    bool Compile(QM_Mesh& m, std::string& reason);

private:
    // Per mesh vertex, the compiled vertex last taken for one of its corners and what the check of
    // a later corner at that position compares with, bit for bit: the texture and colour vertices
    // and the normal. Vertices of equal bits are equal, and bits that differ while the values agree
    // (0 and -0) are settled by the full comparison.
    struct Last
    {
        std::uint32_t number; // kEmpty before the first
        std::int32_t t;
        std::int32_t c;
        QM_Point3 normal;
    };
    // A vertex that no search may find (a NaN in a compared field) records this texture vertex,
    // which no checked corner has.
    static constexpr std::int32_t kUnmatchable = -1;

    // The compiled vertex of a corner that its position's last vertex did not answer, made new when
    // no earlier one is equal; kEmpty past the vertex limit.
    template <bool kT, bool kC, bool kH>
    std::uint32_t Add(const QM_Mesh& m, std::int32_t vi, std::int32_t ti, std::int32_t ci, std::int32_t hi,
                      const QM_Point3& normal);
    // Where the face loop stopped early: a face with an index out of range, or a vertex past the
    // limit.
    enum class Stop
    {
        None,
        Index,
        Limit,
    };
    // The faces into index, corners numbered, up to the first face that stops the compile. kT, kC,
    // kH and kN: the mesh has texture, colour and channel faces, and normals.
    template <bool kT, bool kC, bool kH, bool kN> Stop CompileFaces(const QM_Mesh& m, std::uint16_t* index);
    // Whether a mesh vertex of position p came before vi; enters vi when none did.
    bool PositionSeen(std::uint32_t vi, const QM_Point3& p, const QM_Mesh& m);
    // The earlier vertex equal to v, or kEmpty; brings the hash table up to date first.
    std::uint32_t Find(const QM_CompiledVertex& v);

    VertexKey key_{false, false};
    std::vector<QM_CompiledVertex> out_;
    // The matchable compiled vertices by key, open addressing, kept at most half full; those made
    // from inserted_ on wait for a search before they join.
    std::size_t inserted_ = 0;
    std::vector<std::uint32_t> table_;
    std::vector<std::uint32_t> colors_;
    std::vector<Last> last_;
    // The mesh vertices met so far, one per position: a chain per slot (heads_, then next_ by
    // vertex), and a filter of one bit per hash value that a position set.
    static constexpr std::uint32_t kFilterBits = 1 << 16;
    std::vector<std::uint32_t> heads_;
    std::vector<std::uint32_t> next_;
    std::vector<std::uint64_t> filter_;
    int positionShift_ = 0; // the top bits of a position's hash number its slot
};

bool QM_File::CompileMesh(QM_Mesh& m, std::string& reason)
{
    QM_MeshCompiler compiler;
    return compiler.Compile(m, reason);
}

bool QM_File::ReadCompiling(QM_Stream* s)
{
    // A mesh's arrays, just read, are compiled before the next mesh's push them out of the caches.
    QM_MeshCompiler compiler;
    compiledOnRead_.clear();
    s->SetMeshReadHook([&](QM_Mesh& mesh) {
        std::string reason;
        const bool compiled = compiler.Compile(mesh, reason);
        // A mesh read later at the address of one whose object was dropped takes its place.
        compiledOnRead_[&mesh] = {compiled, std::move(reason)};
    });
    const bool ok = Read(s);
    s->SetMeshReadHook({});
    return ok;
}

void QM_File::CompileMeshes()
{
    QM_MeshCompiler compiler;
    compileErrors_.assign(geoObjects_.size(), std::string());
    for (std::size_t i = 0; i < geoObjects_.size(); ++i) {
        QM_GeoObject& geo = *geoObjects_[i];
        std::string reason;
        bool compiled;
        if (const auto early = compiledOnRead_.find(&geo.mesh); early != compiledOnRead_.end()) {
            compiled = early->second.compiled;
            reason = std::move(early->second.reason);
        } else {
            compiled = compiler.Compile(geo.mesh, reason);
        }
        if (!compiled) {
            qw::DebugPrintf("The mesh of geometry object \"%s\" is refused: %s\n", geo.GetName(), reason.c_str());
            compileErrors_[i] = std::move(reason);
        }
    }
    compiledOnRead_.clear();
}

bool QM_MeshCompiler::Compile(QM_Mesh& m, std::string& reason)
{
    Clear(m);
    reason.clear();
    // The per-face arrays are checked here and each face's indices as the loop comes to it, by the
    // same rules as CheckIndices, which then words the refusal.
    if (!m.CheckFaceArrays(&reason))
        return false;
    const std::size_t nf = m.faces.size();
    const bool hasT = !m.tverts.empty(), hasC = !m.cverts.empty(), hasCh = !m.channelTVerts.empty();
    key_ = VertexKey(hasT, hasC);

    const std::size_t corners = 3 * nf;
    const std::size_t room = std::min(corners, QM_File::kMaxCompiledVertices + 1);
    out_.clear();
    out_.reserve(room);
    std::vector<std::uint16_t> indices(corners);
    table_.clear();
    inserted_ = 0;
    last_.assign(m.vertices.size(), Last{kEmpty, kUnmatchable, 0, {}});
    // At most one entry per position that a corner reaches.
    heads_.assign(TableSize(std::min(m.vertices.size(), corners)) / 2, kEmpty);
    positionShift_ = 64 - std::countr_zero(heads_.size());
    next_.resize(m.vertices.size());
    filter_.assign(kFilterBits / 64, 0);
    // One packed colour per colour vertex, not one per corner.
    colors_.resize(m.cverts.size());
    for (std::size_t i = 0; i < m.cverts.size(); ++i)
        colors_[i] = QM_PackColor(m.cverts[i].x, m.cverts[i].y, m.cverts[i].z);

    // One loop per combination of the arrays a mesh has: an array it lacks reads as index 0 and
    // costs nothing per face.
    using Faces = Stop (QM_MeshCompiler::*)(const QM_Mesh&, std::uint16_t*);
    static constexpr Faces kFaces[16] = {
        &QM_MeshCompiler::CompileFaces<false, false, false, false>,
        &QM_MeshCompiler::CompileFaces<false, false, false, true>,
        &QM_MeshCompiler::CompileFaces<false, false, true, false>,
        &QM_MeshCompiler::CompileFaces<false, false, true, true>,
        &QM_MeshCompiler::CompileFaces<false, true, false, false>,
        &QM_MeshCompiler::CompileFaces<false, true, false, true>,
        &QM_MeshCompiler::CompileFaces<false, true, true, false>,
        &QM_MeshCompiler::CompileFaces<false, true, true, true>,
        &QM_MeshCompiler::CompileFaces<true, false, false, false>,
        &QM_MeshCompiler::CompileFaces<true, false, false, true>,
        &QM_MeshCompiler::CompileFaces<true, false, true, false>,
        &QM_MeshCompiler::CompileFaces<true, false, true, true>,
        &QM_MeshCompiler::CompileFaces<true, true, false, false>,
        &QM_MeshCompiler::CompileFaces<true, true, false, true>,
        &QM_MeshCompiler::CompileFaces<true, true, true, false>,
        &QM_MeshCompiler::CompileFaces<true, true, true, true>,
    };
    const int which = (hasT ? 8 : 0) | (hasC ? 4 : 0) | (hasCh ? 2 : 0) | (m.normals.empty() ? 0 : 1);
    switch ((this->*kFaces[which])(m, indices.data())) {
    case Stop::None:
        break;
    case Stop::Index:
        // CheckIndices applies the same rules and words the refusal.
        if (m.CheckIndices(&reason))
            reason = "an index out of range";
        return false;
    case Stop::Limit:
        reason = "more than 65536 distinct vertices";
        return false;
    }
    m.compiledCount = static_cast<std::int32_t>(out_.size());
    // The renderer's texture rows run the other way; the keys compared above were the stored ones.
    // Copied out whole, then turned in place: a copy per element checks the capacity each time and
    // keeps the loop from running wide.
    m.compiledVertices.assign(out_.begin(), out_.end());
    for (QM_CompiledVertex& kept : m.compiledVertices) {
        kept.uv0[1] = 1.0f - kept.uv0[1];
        kept.uv1[1] = 1.0f - kept.uv1[1];
    }
    m.compiledIndices = std::move(indices);
    return true;
}

template <bool kT, bool kC, bool kH, bool kN>
QM_MeshCompiler::Stop QM_MeshCompiler::CompileFaces(const QM_Mesh& m, std::uint16_t* index)
{
    // Keys of matchable vertices are unique among the compiled ones, so the vertex last taken at
    // a corner's position, when equal, is the one the hash table would find. Taken for a corner of
    // the same texture and colour vertices, with no NaN among its fields, it is equal when the
    // normal is. A mesh vertex not reached yet never passes: the texture vertex kUnmatchable goes
    // with its kEmpty.
    auto number = [&](std::int32_t vi, std::int32_t ti, std::int32_t ci, std::int32_t hi, const QM_Point3& nv) {
        const Last& last = last_[std::size_t(vi)];
        // Field by field into one test: the corner is never stored whole for a wide compare, which
        // would wait on its own narrow stores.
        auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
        const std::uint32_t differ = std::uint32_t(last.t ^ ti) | std::uint32_t(last.c ^ ci) |
                                     (bits(last.normal.x) ^ bits(nv.x)) | (bits(last.normal.y) ^ bits(nv.y)) |
                                     (bits(last.normal.z) ^ bits(nv.z));
        if (differ == 0) [[likely]]
            return last.number;
        return Add<kT, kC, kH>(m, vi, ti, ci, hi, nv);
    };
    const QM_Mesh::IndexLimits limits = m.Limits();
    const QM_Face* faces = m.faces.data();
    const QM_FaceNormals* normals = m.normals.data();
    const QM_TriIndex* tfaces = m.tfaces.data();
    const QM_TriIndex* cfaces = m.cfaces.data();
    const QM_TriIndex* hfaces = m.channelTFaces.data();
    static constexpr QM_TriIndex kNone{};
    static constexpr QM_FaceNormals kNoNormals{};
    const std::size_t nf = m.faces.size();
    for (std::size_t f = 0; f < nf; ++f) {
        const QM_Face& face = faces[f];
        const QM_TriIndex& t = kT ? tfaces[f] : kNone;
        const QM_TriIndex& c = kC ? cfaces[f] : kNone;
        const QM_TriIndex& h = kH ? hfaces[f] : kNone;
        const QM_FaceNormals& n = kN ? normals[f] : kNoNormals;
        // The index check of CheckIndices, on the arrays the mesh has.
        const int outside = int(QM_Mesh::Outside(face.a, face.b, face.c, limits.vertices)) |
                            int(kT && QM_Mesh::Outside(t.a, t.b, t.c, limits.tverts)) |
                            int(kC && QM_Mesh::Outside(c.a, c.b, c.c, limits.cverts)) |
                            int(kH && QM_Mesh::Outside(h.a, h.b, h.c, limits.channelTVerts));
        if (outside != 0) [[unlikely]]
            return Stop::Index;
        // Corners in the order A, C, B, as the renderer's winding wants them.
        const std::uint32_t a = number(face.a, t.a, c.a, h.a, n.a);
        const std::uint32_t cn = number(face.c, t.c, c.c, h.c, n.c);
        const std::uint32_t b = number(face.b, t.b, c.b, h.b, n.b);
        if ((int(a == kEmpty) | int(cn == kEmpty) | int(b == kEmpty)) != 0) [[unlikely]]
            return Stop::Limit;
        index[0] = static_cast<std::uint16_t>(a);
        index[1] = static_cast<std::uint16_t>(cn);
        index[2] = static_cast<std::uint16_t>(b);
        index += 3;
    }
    return Stop::None;
}

template <bool kT, bool kC, bool kH>
std::uint32_t QM_MeshCompiler::Add(const QM_Mesh& m, std::int32_t vi, std::int32_t ti, std::int32_t ci, std::int32_t hi,
                                   const QM_Point3& normal)
{
    // Each field from where it lies, and the vertex written once where it is kept: a vertex built
    // on the stack and then read whole waits on its own narrow stores.
    const QM_Point3 position = m.vertices[std::size_t(vi)];
    const std::uint32_t color = kC ? colors_[std::size_t(ci)] : 0xFFFFFFFFu;
    float uv0[2] = {0, 0}, uv1[2] = {0, 0};
    if constexpr (kT) {
        uv0[0] = m.tverts[std::size_t(ti)].x;
        uv0[1] = m.tverts[std::size_t(ti)].y;
    }
    if constexpr (kH) {
        uv1[0] = m.channelTVerts[std::size_t(hi)].x;
        uv1[1] = m.channelTVerts[std::size_t(hi)].y;
    }
    const bool matchable = key_.Matchable(position, normal, uv0);
    Last& last = last_[std::size_t(vi)];
    std::uint32_t number = kEmpty;
    // The first corner at a mesh vertex can equal an earlier vertex only when a mesh vertex of the
    // same position came first; a vertex with a NaN equals none.
    const bool first = last.number == kEmpty;
    const bool search = first ? PositionSeen(std::uint32_t(vi), position, m) && matchable : true;
    if (search) [[unlikely]] {
        const QM_CompiledVertex v{position, normal, color, {uv0[0], uv0[1]}, {uv1[0], uv1[1]}};
        if (!first && key_.Equal(out_[last.number], v))
            number = last.number;
        else if (matchable)
            number = Find(v);
    }
    if (number == kEmpty) {
        // A vertex past the limit is refused before its index could wrap.
        if (out_.size() == QM_File::kMaxCompiledVertices) [[unlikely]]
            return kEmpty;
        number = static_cast<std::uint32_t>(out_.size());
        out_.push_back({position, normal, color, {uv0[0], uv0[1]}, {uv1[0], uv1[1]}});
    }
    last = {number, matchable ? ti : kUnmatchable, ci, normal};
    return number;
}

std::uint32_t QM_MeshCompiler::Find(const QM_CompiledVertex& v)
{
    auto insert = [this](std::uint32_t i) {
        const std::size_t mask = table_.size() - 1;
        std::size_t at = key_.Hash(out_[i]) & mask;
        while (table_[at] != kEmpty)
            at = (at + 1) & mask;
        table_[at] = i;
    };
    // Every matchable vertex holds a key of its own, so each goes into the first free slot; the
    // vertices made since the last search join first.
    const std::size_t size = TableSize(out_.size());
    const std::size_t from = size > table_.size() ? 0 : inserted_;
    if (from == 0)
        table_.assign(size, kEmpty);
    for (std::size_t i = from; i < out_.size(); ++i) {
        const QM_CompiledVertex& made = out_[i];
        if (key_.Matchable(made.position, made.normal, made.uv0))
            insert(static_cast<std::uint32_t>(i));
    }
    inserted_ = out_.size();

    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = key_.Hash(v) & mask; table_[slot] != kEmpty; slot = (slot + 1) & mask) {
        if (key_.Equal(out_[table_[slot]], v))
            return table_[slot];
    }
    return kEmpty;
}

bool QM_MeshCompiler::PositionSeen(std::uint32_t vi, const QM_Point3& p, const QM_Mesh& m)
{
    // A NaN position equals no other.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
        return false;
    const std::uint64_t hash = PositionHash(p);
    const std::size_t slot = hash >> positionShift_;
    // Most positions are new: their bit in the filter, which stays in the nearest cache, says so
    // without a walk, and the entry goes in with stores that nothing waits on.
    const std::uint32_t bit = std::uint32_t(hash >> 16) & (kFilterBits - 1);
    std::uint64_t& word = filter_[bit / 64];
    const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
    if ((word & mask) != 0) {
        for (std::uint32_t j = heads_[slot]; j != kEmpty; j = next_[j]) {
            if (SamePosition(m.vertices[j], p))
                return true;
        }
    }
    word |= mask;
    next_[vi] = heads_[slot];
    heads_[slot] = vi;
    return false;
}
