// Mesh compiling: the exporter's faces with their separate position, texture, colour and normal
// indices become one indexed triangle list of 44-byte vertices for the renderer. Corners that agree
// in every compared field share one vertex; a hash table on exactly those fields finds the first
// earlier vertex that a search from the start would find.

#include <bit>
#include <cmath>
#include <cstring>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Mesh.h"
#include "services/base/qwDiagnostics.h"

namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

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

    // A NaN equals nothing, so a search never finds such a vertex again.
    bool Matchable(const QM_CompiledVertex& v) const
    {
        bool ok = !std::isnan(v.position.x) && !std::isnan(v.position.y) && !std::isnan(v.position.z) &&
                  !std::isnan(v.normal.x) && !std::isnan(v.normal.y) && !std::isnan(v.normal.z);
        return ok && (!texture_ || (!std::isnan(v.uv0[0]) && !std::isnan(v.uv0[1])));
    }

    std::uint64_t Hash(const QM_CompiledVertex& v) const
    {
        // -0.0 and 0.0 compare equal, so they must hash alike; adding 0.0 turns the one into the other.
        auto bits = [](float f) { return std::uint64_t(std::bit_cast<std::uint32_t>(f + 0.0f)); };
        // Independent products, so the multiplies overlap.
        std::uint64_t h = ((bits(v.position.x) << 32) | bits(v.position.y)) * 0x9E3779B97F4A7C15ull;
        h ^= ((bits(v.position.z) << 32) | bits(v.normal.x)) * 0xC2B2AE3D27D4EB4Full;
        h ^= ((bits(v.normal.y) << 32) | bits(v.normal.z)) * 0x165667B19E3779F9ull;
        if (texture_)
            h ^= ((bits(v.uv0[0]) << 32) | bits(v.uv0[1])) * 0xFF51AFD7ED558CCDull;
        if (color_)
            h ^= std::uint64_t(v.color) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 31;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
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
    std::vector<QM_CompiledVertex> out_;
    std::vector<std::uint32_t> table_;
    std::vector<std::uint32_t> colors_;
    // Per mesh vertex, the compiled vertex last made from it.
    std::vector<std::uint32_t> lastOf_;
    // Per compiled vertex, the texture and colour vertices it was made from, and whether any
    // search can find it (no NaN in a compared field).
    struct Made
    {
        std::int32_t t;
        std::int32_t c;
        bool matchable;
    };
    std::vector<Made> made_;
};

bool QM_File::CompileMesh(QM_Mesh& m, std::string& reason)
{
    QM_MeshCompiler compiler;
    return compiler.Compile(m, reason);
}

void QM_File::CompileMeshes()
{
    QM_MeshCompiler compiler;
    compileErrors_.assign(geoObjects_.size(), std::string());
    for (std::size_t i = 0; i < geoObjects_.size(); ++i) {
        QM_GeoObject& geo = *geoObjects_[i];
        std::string reason;
        if (!compiler.Compile(geo.mesh, reason)) {
            qw::DebugPrintf("The mesh of geometry object \"%s\" is refused: %s\n", geo.GetName(), reason.c_str());
            compileErrors_[i] = std::move(reason);
        }
    }
}

bool QM_MeshCompiler::Compile(QM_Mesh& m, std::string& reason)
{
    Clear(m);
    reason.clear();
    if (!m.CheckIndices(&reason))
        return false;
    const std::size_t nf = m.faces.size();
    const bool hasT = !m.tverts.empty(), hasC = !m.cverts.empty(), hasCh = !m.channelTVerts.empty();
    const VertexKey key(hasT, hasC);

    const std::size_t corners = 3 * nf;
    const std::size_t room = std::min(corners, QM_File::kMaxCompiledVertices + 1);
    std::vector<QM_CompiledVertex>& out = out_;
    out.clear();
    out.reserve(room);
    std::vector<std::uint16_t> indices(corners);
    // Sized for about one compiled vertex per mesh vertex and doubled when half full: a small
    // table stays in cache, which is where the time of this loop goes.
    std::size_t capacity = 16;
    while (capacity < 2 * std::min(room, m.vertices.size()))
        capacity *= 2;
    table_.assign(capacity, kEmpty);
    std::uint32_t* table = table_.data();
    std::size_t mask = capacity - 1;
    std::size_t inserted = 0;
    auto grow = [&] {
        capacity *= 2;
        mask = capacity - 1;
        table_.assign(capacity, kEmpty);
        table = table_.data();
        // Every matchable vertex holds a key of its own, so each goes into the first free slot.
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!key.Matchable(out[i]))
                continue;
            std::size_t at = key.Hash(out[i]) & mask;
            while (table[at] != kEmpty)
                at = (at + 1) & mask;
            table[at] = static_cast<std::uint32_t>(i);
        }
    };
    lastOf_.assign(m.vertices.size(), kEmpty);
    made_.clear();
    // One packed colour per colour vertex, not one per corner.
    colors_.resize(m.cverts.size());
    for (std::size_t i = 0; i < m.cverts.size(); ++i)
        colors_[i] = QM_PackColor(m.cverts[i].x, m.cverts[i].y, m.cverts[i].z);

    static const QM_FaceNormals kNoNormals{};
    for (std::size_t f = 0; f < nf; ++f) {
        const QM_Face& face = m.faces[f];
        const QM_FaceNormals& n = m.normals.empty() ? kNoNormals : m.normals[f];
        // Corners in the order A, C, B, as the renderer's winding wants them.
        const std::int32_t vertex[3] = {face.a, face.c, face.b};
        const QM_Point3* normal[3] = {&n.a, &n.c, &n.b};
        for (int k = 0; k < 3; ++k) {
            auto pick = [k](const QM_TriIndex& t) { return k == 0 ? t.a : k == 1 ? t.c : t.b; };
            const std::int32_t ti = hasT ? pick(m.tfaces[f]) : 0;
            const std::int32_t ci = hasC ? pick(m.cfaces[f]) : 0;
            const QM_Point3& nv = *normal[k];
            // Keys of matchable vertices are unique among the compiled ones, so the vertex last
            // made from this position, when equal, is the one the hash table would find. Made from
            // the same texture and colour vertices, with no NaN among its fields, it is equal
            // when the normal is.
            std::uint32_t& last = lastOf_[std::size_t(vertex[k])];
            std::uint32_t number = kEmpty;
            if (last != kEmpty) {
                const Made& src = made_[last];
                const QM_Point3& ln = out[last].normal;
                if (src.matchable && src.t == ti && src.c == ci && ln.x == nv.x && ln.y == nv.y && ln.z == nv.z)
                    number = last;
            }
            if (number != kEmpty) {
                indices[3 * f + std::size_t(k)] = static_cast<std::uint16_t>(number);
                continue;
            }
            QM_CompiledVertex v{};
            v.position = m.vertices[std::size_t(vertex[k])];
            v.normal = nv;
            v.color = hasC ? colors_[std::size_t(ci)] : 0xFFFFFFFFu;
            if (hasT) {
                const QM_Point3& t = m.tverts[std::size_t(ti)];
                v.uv0[0] = t.x;
                v.uv0[1] = t.y;
            }
            if (hasCh) {
                const QM_Point3& t = m.channelTVerts[std::size_t(pick(m.channelTFaces[f]))];
                v.uv1[0] = t.x;
                v.uv1[1] = t.y;
            }
            std::size_t slot = 0;
            const bool matchable = key.Matchable(v);
            if (last != kEmpty && key.Equal(out[last], v)) {
                number = last;
            } else if (matchable) {
                for (slot = key.Hash(v) & mask; table[slot] != kEmpty; slot = (slot + 1) & mask) {
                    if (key.Equal(out[table[slot]], v)) {
                        number = table[slot];
                        break;
                    }
                }
            }
            if (number == kEmpty) {
                if (out.size() == QM_File::kMaxCompiledVertices) {
                    reason = "more than 65536 distinct vertices";
                    return false;
                }
                number = static_cast<std::uint32_t>(out.size());
                out.push_back(v);
                made_.push_back(Made{ti, ci, matchable});
                if (matchable) {
                    table[slot] = number;
                    if (++inserted * 2 > capacity)
                        grow();
                }
            }
            last = number;
            indices[3 * f + std::size_t(k)] = static_cast<std::uint16_t>(number);
        }
    }
    for (QM_CompiledVertex& v : out) {
        v.uv0[1] = 1.0f - v.uv0[1];
        v.uv1[1] = 1.0f - v.uv1[1];
    }
    m.compiledCount = static_cast<std::int32_t>(out.size());
    m.compiledVertices.assign(out.begin(), out.end());
    m.compiledIndices = std::move(indices);
    return true;
}
