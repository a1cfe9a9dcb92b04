/*
 * Reads, writes and validates a triangle mesh record in the binary form and prints it in the text
 * form. Read and Write hand off to the base record routines, which call ReadBody, WriteBody or
 * WriteLines. Both writers first require CheckLayout, so the counts they store equal the array
 * sizes a reader will derive from them. ReadBody keeps indices as stored. CheckIndices, or
 * CheckFaceArrays, Limits and FaceInside applied per face, confirms afterwards that every index
 * lands inside its array. BodyBytes must agree byte for byte with what WriteBody emits, because
 * the base stores it as the body size in the header.
 */
#include "model/QM_Mesh.h"

#include <string>

namespace {

// A slice [first, first + count) inside an array of total elements, without overflow.
bool SliceInside(std::int32_t first, std::int32_t count, std::size_t total)
{
    // Widening to 64 bits keeps the sum exact: first = 2^31 - 1 with count = 2^31 - 1 gives
    // 4294967294, compared with total without wrapping. A zero count at first == total passes, so
    // an empty slice may sit at the very end of an array.
    return first >= 0 && count >= 0 && std::uint64_t(first) + std::uint64_t(count) <= total;
}

bool IndexInside(std::int32_t i, std::size_t total)
{
    // The sign test comes first, then i < total admits 0 to total - 1, so an empty array rejects
    // every index.
    return i >= 0 && std::uint64_t(i) < total;
}

bool TriInside(const QM_TriIndex& t, std::size_t total)
{
    // Used only to name the offending array in CheckIndices' message, after FaceInside has already
    // rejected the face.
    return IndexInside(t.a, total) && IndexInside(t.b, total) && IndexInside(t.c, total);
}

bool PrintPointLine(QM_Stream* s, const char* tag, int number, const QM_Point3& p)
{
    // Tab-separated fields after the indentation prefix; floats are widened to double because
    // printf-style variadic arguments take doubles.
    return s->Print("%s%s\t%d\t%f\t%f\t%f\n", s->IndentText(), tag, number, double(p.x), double(p.y), double(p.z));
}

bool PrintTriLine(QM_Stream* s, const char* tag, int number, const QM_TriIndex& t)
{
    return s->Print("%s%s\t%d\t%d\t%d\t%d\n", s->IndentText(), tag, number, t.a, t.b, t.c);
}

// "TAG", "{", one line per element, "}".
template <typename T, typename F>
bool PrintBlock(QM_Stream* s, const char* listTag, const T* items, std::size_t count, F&& line)
{
    // QM_OpenBrace indents only after printing, so a failure here leaves the level unchanged.
    if (!QM_PrintTag(s, listTag) || !QM_OpenBrace(s))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        // A failed line undoes the indent QM_OpenBrace added, so the caller's level is as before
        // the block; the closing brace is not printed.
        if (!line(static_cast<int>(i), items[i])) {
            s->Unindent();
            return false;
        }
    }
    return QM_CloseBrace(s);
}

} // namespace

bool QM_Mesh::Read(QM_Stream* s)
{
    // true makes the base read the stored type code first; the message is shown when the header or
    // the body fails.
    return ReadRecord(s, true, {"Error Reading QM_Mesh Data", kExporterError});
}

bool QM_Mesh::Write(QM_Stream* s)
{
    // kVersion (4) is stamped into the header, so a written mesh always carries the channel
    // section and the backface flag that ReadBody expects from versions 3 and 4.
    return WriteRecord(s, kVersion, {"Error Writing QM_Mesh Data", kExporterError});
}

bool QM_Mesh::ReadBody(QM_Stream* s)
{
    std::int32_t nv, nf, nt, nc;
    // Six header words in file order. Counts go into locals and become sizes only through
    // QM_ReadArray, which compares them with the bytes left in the stream.
    if (!QM_FieldReader(s).I32(timeValue).I32(nv).I32(nf).I32(nt).I32(nc).I32(materialRef).Ok())
        return false;
    if (nv < 0 || nf < 0 || nt < 0 || nc < 0)
        return false;
    // Texture faces, colour faces and normals below are all read with nf elements, one per face,
    // because the file stores no separate counts for them.
    if (!QM_ReadArray(s, vertices, nv) || !QM_ReadArray(s, faces, nf))
        return false;
    // Cleared first so a mesh that is read again keeps none of its earlier optional data when the
    // file has none.
    tverts.clear();
    tfaces.clear();
    // nt counts texture vertices only; their faces always number nf, which is why CheckLayout
    // demands tfaces.size() == faces.size() before writing.
    if (nt != 0 && (!QM_ReadArray(s, tverts, nt) || !QM_ReadArray(s, tfaces, nf)))
        return false;
    channels.clear();
    channelTVerts.clear();
    channelTFaces.clear();
    // Files before version 3 have no channel section, which leaves the channel arrays empty.
    if (version >= 3) {
        std::int32_t m;
        if (!s->ReadI32(m) || m < 0)
            return false;
        if (m > 0) {
            // Seven words per descriptor on disk; the last is a link with no meaning in a file.
            std::vector<std::int32_t> words;
            // Widened before multiplying: m = 400000000 times 7 overflows int32 but not int64, and
            // QM_ReadArray then rejects that count against the bytes left.
            if (!QM_ReadArray(s, words, std::int64_t(m) * 7))
                return false;
            std::int32_t tvTotal, tfTotal;
            if (!QM_FieldReader(s).I32(tvTotal).I32(tfTotal).Ok() || tvTotal < 0 || tfTotal < 0)
                return false;
            if (!QM_ReadArray(s, channelTVerts, tvTotal) || !QM_ReadArray(s, channelTFaces, tfTotal))
                return false;
            // Words unpack as reserved, channel, tvert count, tvert first, tface count, tface
            // first; the seventh is dropped. Each slice must fit the arrays just read: tvertFirst
            // 10 with tvertCount 5 needs at least 15 channel texture vertices.
            channels.resize(static_cast<std::size_t>(m));
            for (std::size_t i = 0; i < channels.size(); ++i) {
                const std::int32_t* w = &words[i * 7];
                channels[i] = {w[0], w[1], w[2], w[3], w[4], w[5]};
                if (!SliceInside(w[3], w[2], channelTVerts.size()) || !SliceInside(w[5], w[4], channelTFaces.size()))
                    return false;
            }
        }
    }
    cverts.clear();
    cfaces.clear();
    packedColors.clear();
    if (nc != 0) {
        if (!QM_ReadArray(s, cverts, nc))
            return false;
        // Derived as soon as the colour vertices arrive, so packedColors matches cverts in size
        // after a successful read.
        DerivePackedColors();
        if (!QM_ReadArray(s, cfaces, nf))
            return false;
    }
    // Normals are present in every version, nf of them, even when they are all zeros.
    if (!QM_ReadArray(s, normals, nf))
        return false;
    // Only version 4 stores the backface flag; older files leave backfaceCull at whatever value it
    // already had.
    return version < 4 || s->ReadI32(backfaceCull);
}

void QM_Mesh::DerivePackedColors()
{
    // QM_PackColor truncates each component: (1.0, 0.5, 0.0) gives 0xFFFF7F00.
    packedColors.resize(cverts.size());
    for (std::size_t i = 0; i < cverts.size(); ++i)
        packedColors[i] = QM_PackColor(cverts[i].x, cverts[i].y, cverts[i].z);
}

bool QM_Mesh::CheckLayout() const
{
    const std::size_t nf = faces.size();
    // Texture and colour faces must number exactly nf when their vertices exist and zero
    // otherwise, since the reader reads nf of them with no count of their own. Normals may be
    // absent, because WriteBody then writes zeros.
    if (tfaces.size() != (tverts.empty() ? 0 : nf) || cfaces.size() != (cverts.empty() ? 0 : nf))
        return false;
    if (!normals.empty() && normals.size() != nf)
        return false;
    // With no descriptors the channel arrays must be empty, since nothing written would describe
    // them.
    if (channels.empty())
        return channelTVerts.empty() && channelTFaces.empty();
    // Each descriptor's slices are checked on their own; slices of different channels may overlap
    // or leave gaps.
    for (const QM_MapChannel& c : channels) {
        if (!SliceInside(c.tvertFirst, c.tvertCount, channelTVerts.size()) ||
            !SliceInside(c.tfaceFirst, c.tfaceCount, channelTFaces.size()))
            return false;
    }
    return true;
}

bool QM_Mesh::CheckFaceArrays(std::string* reason) const
{
    // Asks only for at least nf entries, unlike CheckLayout's exact match, because the index check
    // reads just the first nf of each array. The first short array in the order listed supplies
    // the reason.
    const std::size_t nf = faces.size();
    // Each per-face array the mesh has must cover every face.
    const struct
    {
        bool present;
        std::size_t size;
        const char* text;
    } perFace[] = {
        {!tverts.empty(), tfaces.size(), "fewer texture faces than faces"},
        {!cverts.empty(), cfaces.size(), "fewer colour faces than faces"},
        {!channelTVerts.empty(), channelTFaces.size(), "fewer channel texture faces than faces"},
        {!normals.empty(), normals.size(), "fewer face normals than faces"},
    };
    for (const auto& a : perFace) {
        if (a.present && a.size < nf) {
            if (reason)
                *reason = a.text;
            return false;
        }
    }
    return true;
}

QM_Mesh::IndexLimits QM_Mesh::Limits() const
{
    // An array the mesh lacks is indexed by a zero that nothing follows.
    auto clamp = [](std::size_t size) { return std::uint32_t(std::min<std::size_t>(size, std::size_t(1) << 31)); };
    // With no texture vertices the limit is 1, so the zeros of kNone pass; with 5 texture vertices
    // an index of 5 fails. The vertex limit is never raised to 1, so an empty vertex array fails
    // every face.
    auto limit = [&](std::size_t size) { return size == 0 ? std::uint32_t(1) : clamp(size); };
    return {clamp(vertices.size()), limit(tverts.size()), limit(cverts.size()), limit(channelTVerts.size())};
}

bool QM_Mesh::CheckIndices(std::string* reason) const
{
    // Guarantees that tfaces[f], cfaces[f] and channelTFaces[f] below exist for every face f.
    if (!CheckFaceArrays(reason))
        return false;
    const IndexLimits limits = Limits();
    // Takes the place of the per-face triple of any array the mesh lacks; its zeros pass that
    // array's limit of 1.
    static const QM_TriIndex kNone{};
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const QM_Face& face = faces[f];
        const QM_TriIndex& t = tverts.empty() ? kNone : tfaces[f];
        const QM_TriIndex& c = cverts.empty() ? kNone : cfaces[f];
        const QM_TriIndex& h = channelTVerts.empty() ? kNone : channelTFaces[f];
        if (FaceInside(face, t, c, h, limits))
            continue;
        // Which of the face's arrays it strays from, for the message.
        const char* what = !TriInside({face.a, face.b, face.c}, vertices.size()) ? "vertex"
                           : !TriInside(t, limits.tverts)                        ? "texture"
                           : !TriInside(c, limits.cverts)                        ? "colour"
                                                                                 : "channel";
        if (reason)
            *reason = "face " + std::to_string(f) + " has a " + what + " index out of range";
        return false;
    }
    return true;
}

std::uint64_t QM_Mesh::BodyBytes() const
{
    const std::uint64_t nf = faces.size();
    // Must match WriteBody exactly: 24 is the six header words, then 12 bytes per vertex and 16
    // per face.
    std::uint64_t bytes = 24 + 12 * vertices.size() + 16 * nf;
    if (!tverts.empty())
        bytes += 12 * tverts.size() + 12 * nf;
    // The channel count is written for every mesh, even one without channels.
    bytes += 4;
    if (!channels.empty())
        bytes += 28 * channels.size() + 8 + 12 * channelTVerts.size() + 12 * channelTFaces.size();
    if (!cverts.empty())
        bytes += 12 * cverts.size() + 12 * nf;
    // 48 bytes of normals per face are written even without normals, then 4 for backfaceCull.
    // Eight vertices and 12 faces with nothing optional give 24 + 96 + 192 + 4 + 576 + 4 = 896.
    return bytes + 48 * nf + 4;
}

bool QM_Mesh::WriteBody(QM_Stream* s)
{
    // The file stores only four element counts and the reader derives every per-face size from nf,
    // so arrays that disagree would be read back wrongly.
    if (!CheckLayout())
        return false;
    const std::int32_t nf = NumFaces();
    QM_FieldWriter w(s);
    // Same order ReadBody reads: time value, the four counts, material reference.
    w.I32(timeValue).I32(NumVertices()).I32(nf).I32(NumTVerts()).I32(NumCVerts()).I32(materialRef);
    if (!w.Ok() || !QM_WriteArray(s, vertices) || !QM_WriteArray(s, faces))
        return false;
    // Texture faces carry no count of their own; the reader takes nf.
    if (!tverts.empty() && (!QM_WriteArray(s, tverts) || !QM_WriteArray(s, tfaces)))
        return false;
    if (!s->WriteI32(static_cast<std::int32_t>(channels.size())))
        return false;
    if (!channels.empty()) {
        std::vector<std::int32_t> words;
        words.reserve(channels.size() * 7);
        for (const QM_MapChannel& c : channels)
            words.insert(words.end(),
                         {c.reserved, c.channel, c.tvertCount, c.tvertFirst, c.tfaceCount, c.tfaceFirst, 0});
        if (!QM_WriteArray(s, words) || !s->WriteI32(static_cast<std::int32_t>(channelTVerts.size())) ||
            !s->WriteI32(static_cast<std::int32_t>(channelTFaces.size())) || !QM_WriteArray(s, channelTVerts) ||
            !QM_WriteArray(s, channelTFaces))
            return false;
    }
    if (!cverts.empty() && (!QM_WriteArray(s, cverts) || !QM_WriteArray(s, cfaces)))
        return false;
    // Readers expect the normals block in every mesh: a mesh without normals stores zeros.
    if (normals.empty()) {
        // Zero-filled normals keep the block at nf entries, the size ReadBody expects.
        QM_Array<QM_FaceNormals> zeros(faces.size(), QM_FaceNormals{});
        if (!QM_WriteArray(s, zeros))
            return false;
    } else if (!QM_WriteArray(s, normals)) {
        return false;
    }
    return s->WriteI32(backfaceCull);
}

bool QM_Mesh::WriteChannelLines(QM_Stream* s, const QM_MapChannel& c)
{
    // Slices are taken straight from the channel arrays by first and count; the CheckLayout call
    // in WriteLines keeps them inside those arrays.
    auto tvert = [s](int i, const QM_Point3& p) { return PrintPointLine(s, "*MESH_TVERT", i, p); };
    auto tface = [s](int i, const QM_TriIndex& t) { return PrintTriLine(s, "*MESH_TFACE", i, t); };
    if (!QM_PrintInt(s, "*MESH_MAPPINGCHANNEL", c.channel) || !QM_OpenBrace(s))
        return false;
    bool ok = QM_PrintInt(s, "*MESH_NUMTVERTEX", c.tvertCount) &&
              PrintBlock(s, "*MESH_TVERTLIST", channelTVerts.data() + c.tvertFirst, std::size_t(c.tvertCount), tvert) &&
              QM_PrintInt(s, "*MESH_NUMTVFACES", c.tfaceCount) &&
              PrintBlock(s, "*MESH_TFACELIST", channelTFaces.data() + c.tfaceFirst, std::size_t(c.tfaceCount), tface);
    // Each PrintBlock undoes its own indent on failure, so only the mapping-channel brace's level
    // remains to undo here.
    if (!ok) {
        s->Unindent();
        return false;
    }
    return QM_CloseBrace(s);
}

bool QM_Mesh::WriteLines(QM_Stream* s)
{
    // Also ensures that the normal lines below can look up faces[i] for every normal.
    if (!CheckLayout())
        return false;
    const int nf = NumFaces();
    if (!QM_PrintInt(s, "*TIMEVALUE", timeValue) || !QM_PrintInt(s, "*MESH_NUMVERTEX", NumVertices()) ||
        !QM_PrintInt(s, "*MESH_NUMFACES", nf))
        return false;
    auto vertex = [s](int i, const QM_Point3& p) { return PrintPointLine(s, "*MESH_VERTEX", i, p); };
    if (!PrintBlock(s, "*MESH_VERTEX_LIST", vertices.data(), vertices.size(), vertex))
        return false;
    auto face = [s](int i, const QM_Face& f) {
        // %4d pads each number to at least four columns.
        return s->Print("%s%s\t%4d\tA: %4d\tB: %4d\tC: %4d\t%s %d\n", s->IndentText(), "*MESH_FACE", i, f.a, f.b, f.c,
                        "*MESH_MTLID", f.materialId);
    };
    if (!PrintBlock(s, "*MESH_FACE_LIST", faces.data(), faces.size(), face))
        return false;
    if (!tverts.empty()) {
        auto tvert = [s](int i, const QM_Point3& p) { return PrintPointLine(s, "*MESH_TVERT", i, p); };
        auto tface = [s](int i, const QM_TriIndex& t) { return PrintTriLine(s, "*MESH_TFACE", i, t); };
        if (!QM_PrintInt(s, "*MESH_NUMTVERTEX", NumTVerts()) ||
            !PrintBlock(s, "*MESH_TVERTLIST", tverts.data(), tverts.size(), tvert) ||
            !QM_PrintInt(s, "*MESH_NUMTVFACES", nf) ||
            !PrintBlock(s, "*MESH_TFACELIST", tfaces.data(), tfaces.size(), tface))
            return false;
    }
    for (const QM_MapChannel& c : channels) {
        if (!WriteChannelLines(s, c))
            return false;
    }
    if (!cverts.empty()) {
        auto cvert = [s](int i, const QM_Point3& p) { return PrintPointLine(s, "*MESH_VERTCOL", i, p); };
        auto cface = [s](int i, const QM_TriIndex& t) { return PrintTriLine(s, "*MESH_CFACE", i, t); };
        if (!QM_PrintInt(s, "*MESH_NUMCVERTEX", NumCVerts()) ||
            !PrintBlock(s, "*MESH_CVERTLIST", cverts.data(), cverts.size(), cvert) ||
            !QM_PrintInt(s, "*MESH_NUMCVFACES", nf) ||
            !PrintBlock(s, "*MESH_CFACELIST", cfaces.data(), cfaces.size(), cface))
            return false;
    }
    if (!normals.empty()) {
        // Each normal prints one face-normal line and three vertex-normal lines numbered by the
        // face's own vertex indices; faces[i] exists because CheckLayout made normals.size() equal
        // faces.size().
        auto normal = [this, s](int i, const QM_FaceNormals& n) {
            const QM_Face& f = faces[std::size_t(i)];
            auto vertexNormal = [s](std::int32_t v, const QM_Point3& p) {
                // One TAB after the prefix, no level change: the layout exporting tools expect.
                return s->Print("%s\t%s\t%d\t%f\t%f\t%f\n", s->IndentText(), "*MESH_VERTEXNORMAL", v, double(p.x),
                                double(p.y), double(p.z));
            };
            return PrintPointLine(s, "*MESH_FACENORMAL", i, n.face) && vertexNormal(f.a, n.a) &&
                   vertexNormal(f.b, n.b) && vertexNormal(f.c, n.c);
        };
        if (!PrintBlock(s, "*MESH_NORMALS", normals.data(), normals.size(), normal))
            return false;
    }
    // Printed after every block, even when the mesh has no normals or optional arrays.
    return QM_PrintInt(s, "*BACKFACE_CULL", backfaceCull) && QM_PrintInt(s, "*MATERIAL_REF", materialRef);
}
