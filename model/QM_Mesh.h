#pragma once
// A triangle mesh as the exporting tool stored it: vertices, faces with material ids, texture
// coordinates, extra mapping channels, vertex colours and per-face normals. The counts on disk are
// the sizes of the arrays here, so a mesh built in code cannot disagree with itself.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/QM_Object.h"

struct QM_Point3
{
    float x, y, z;
};

struct QM_Face
{
    std::int32_t a, b, c;
    std::int32_t materialId;
};

// Three numbers into a vertex array (texture, colour or channel vertices).
struct QM_TriIndex
{
    std::int32_t a, b, c;
};

// The face normal, then the normals at vertices A, B and C.
struct QM_FaceNormals
{
    QM_Point3 face, a, b, c;
};

// One extra mapping channel: its slices of the mesh's channel arrays.
struct QM_MapChannel
{
    std::int32_t reserved = 0; // not interpreted; kept as stored
    std::int32_t channel = 0;
    std::int32_t tvertCount = 0;
    std::int32_t tvertFirst = 0;
    std::int32_t tfaceCount = 0;
    std::int32_t tfaceFirst = 0;
};

// One vertex of the renderer's form of a mesh, as the mesh loader copies it into a vertex buffer.
struct QM_CompiledVertex
{
    QM_Point3 position;
    QM_Point3 normal;
    std::uint32_t color; // 0xFF, red, green, blue from the top byte down
    float uv0[2];
    float uv1[2];
};

static_assert(sizeof(QM_Point3) == 12 && sizeof(QM_Face) == 16 && sizeof(QM_TriIndex) == 12 &&
              sizeof(QM_FaceNormals) == 48 && sizeof(QM_CompiledVertex) == 44);

class QM_Mesh : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 16;
    static constexpr std::int32_t kVersion = 4;

    QM_Mesh() : QM_Object(kTypeCode, kVersion) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    int NumVertices() const { return static_cast<int>(vertices.size()); }
    int NumFaces() const { return static_cast<int>(faces.size()); }
    int NumTVerts() const { return static_cast<int>(tverts.size()); }
    int NumCVerts() const { return static_cast<int>(cverts.size()); }

    // Every index the compile follows lies inside its array: each face's vertices, and for each
    // face its texture, colour and channel face when the mesh has those vertices. Channel faces
    // number the whole channel texture-vertex array, and face f uses channel face f. Reading keeps
    // indices as stored; whoever builds from them checks first. reason, when given, says what is
    // wrong.
    bool CheckIndices(std::string* reason = nullptr) const;
    // The two halves of CheckIndices, for a builder that checks each face as it comes to it: first
    // every per-face array the mesh has covers every face (CheckFaceArrays), then each face's
    // indices lie below the limits (FaceInside). A mesh without texture, colour or channel vertices
    // passes a zero index for that array, which its limit lets through.
    // Element counts, at most 2^31: every index an int32 holds lies below that.
    struct IndexLimits
    {
        std::uint32_t vertices, tverts, cverts, channelTVerts;
    };
    bool CheckFaceArrays(std::string* reason = nullptr) const;
    IndexLimits Limits() const;
    static bool FaceInside(const QM_Face& face, const QM_TriIndex& t, const QM_TriIndex& c, const QM_TriIndex& h,
                           const IndexLimits& limits)
    {
        const int outside = int(Outside(face.a, face.b, face.c, limits.vertices)) |
                            int(Outside(t.a, t.b, t.c, limits.tverts)) | int(Outside(c.a, c.b, c.c, limits.cverts)) |
                            int(Outside(h.a, h.b, h.c, limits.channelTVerts));
        return outside == 0;
    }
    // Whether one of three indices lies outside an array of limit elements. Taken unsigned, a
    // negative index lies past every limit (no limit exceeds 2^31), so the largest of three is
    // inside exactly when all three are.
    static bool Outside(std::int32_t a, std::int32_t b, std::int32_t c, std::uint32_t limit)
    {
        return std::max({std::uint32_t(a), std::uint32_t(b), std::uint32_t(c)}) >= limit;
    }
    // The arrays agree with the counts the binary form stores (what the writer requires).
    bool CheckLayout() const;
    // One packed colour per colour vertex: 0xFF, red, green, blue from the top byte down.
    void DerivePackedColors();

    std::int32_t timeValue = 0;
    std::int32_t materialRef = -1;
    std::int32_t backfaceCull = 1;
    QM_Array<QM_Point3> vertices;
    QM_Array<QM_Face> faces;
    QM_Array<QM_Point3> tverts;
    QM_Array<QM_TriIndex> tfaces;        // one per face when there are texture vertices
    std::vector<QM_MapChannel> channels; // in file order
    QM_Array<QM_Point3> channelTVerts;
    QM_Array<QM_TriIndex> channelTFaces;
    QM_Array<QM_Point3> cverts;
    QM_Array<QM_TriIndex> cfaces; // one per face when there are colour vertices
    std::vector<std::uint32_t> packedColors;
    QM_Array<QM_FaceNormals> normals; // one per face, or none (written as zeros)

    // The renderer's form, made by the model container; never stored in the file. A mesh that
    // could not be compiled has a count of 0 and empty arrays. Face f uses indices 3f to 3f + 2.
    std::int32_t compiledCount = 0;
    std::vector<QM_CompiledVertex> compiledVertices;
    std::vector<std::uint16_t> compiledIndices;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;

private:
    bool WriteChannelLines(QM_Stream* s, const QM_MapChannel& channel);
};
