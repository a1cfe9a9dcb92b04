/*
 * Checks the binary and text forms of node transforms, meshes and geometry objects through their
 * Read, Write, WriteText and size methods. Byte images are built by hand with ByteBuilder, so each
 * version gate and optional block can be switched on its own. They are read through a memory
 * QM_Stream, and Remaining() confirms that every byte was consumed. Other tests round-trip
 * factory-made objects, or corrupt one field and expect the write or the index check to fail, with
 * the diagnostic caught by DiagnosticsCapture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ModelTestUtil.h"
#include "services/base/qwDiagnostics.h"

namespace {

using bftest::ByteBuilder;
using modeltest::Text;

TEST(QM_NodeTM, TextFormAtLevelZero)
{
    QM_NodeTM tm;
    tm.name = "Boom";
    // The fourth row is the translation. GetMatrix below is expected to widen these 4x3 rows into
    // a 4x4 matrix whose last column is 0, 0, 0, 1.
    float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 6, 7}};
    std::memcpy(tm.rows, rows, sizeof rows);
    // At level zero the heading and braces have no tab and each inner line has one. Floats print
    // with six decimals, separated by tabs.
    EXPECT_EQ(bftest::WriteText(tm), "*NODE_TM\n"
                                     "{\n"
                                     "\t*NODE_NAME\tBoom\n"
                                     "\t*TM_ROW0 1.000000\t0.000000\t0.000000\n"
                                     "\t*TM_ROW1 0.000000\t1.000000\t0.000000\n"
                                     "\t*TM_ROW2 0.000000\t0.000000\t1.000000\n"
                                     "\t*TM_ROW3 5.000000\t6.000000\t7.000000\n"
                                     "}\n");
    QM_Matrix m = tm.GetMatrix();
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], expected[r][c]);
    }
}

TEST(QM_NodeTM, RoundTripsAndCopies)
{
    QM_NodeTM tm = bftest::MakeNodeTM("pivot");
    auto back = modeltest::RoundTrip(tm, true);
    ASSERT_TRUE(back);
    // ComputeSize is pinned as 52 + 6 for a transform named "pivot".
    EXPECT_EQ(tm.ComputeSize(), 52u + 6);
    // Copy construction and assignment are compared through their binary output, so a field that
    // either one misses shows up as a byte difference.
    QM_NodeTM copy(*back);
    QM_NodeTM assigned;
    assigned = copy;
    EXPECT_EQ(bftest::WriteBinary(assigned), bftest::WriteBinary(tm));
}

TEST(QM_NodeTM, VersionOneHasNoBodySizeWord)
{
    ByteBuilder b;
    // Type code 17 and version 1 are followed directly by the name. Version 1 has no body-size
    // word, and Remaining() reaching 0 shows that the reader did not try to take one.
    b.I32(17).I32(1);
    Text(b, "old");
    for (int i = 0; i < 12; ++i)
        b.F32(float(i));
    QM_Stream s;
    s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
    QM_NodeTM tm;
    ASSERT_TRUE(tm.Read(&s));
    EXPECT_STREQ(tm.GetName(), "old");
    // The twelve floats 0..11 fill the rows in row-major order, so row 3, column 2 holds the last
    // one, 11.
    EXPECT_EQ(tm.rows[3][2], 11.0f);
    EXPECT_EQ(s.Remaining(), 0u);
}

// A mesh body built by hand: the counts and arrays given, nothing else.
struct MeshBytes
{
    // The Case tables set these six fields by position, in the order version, nv, nf, nt, nc,
    // channels.
    std::int32_t version = 4;
    std::int32_t nv = 3, nf = 1, nt = 0, nc = 0;
    std::int32_t channels = 0;
};

std::vector<std::uint8_t> BuildMesh(const MeshBytes& m)
{
    ByteBuilder body;
    // Six words: a 0, the vertex, face, texture-vertex and colour-vertex counts, then -1. Each
    // vertex after them is 12 zero bytes.
    body.I32(0).I32(m.nv).I32(m.nf).I32(m.nt).I32(m.nc).I32(-1);
    body.Fill(0, 12 * std::size_t(m.nv));
    // Each face is four words, and the corners 0, 1, 2 stay inside the three default vertices.
    for (int f = 0; f < m.nf; ++f)
        body.I32(0).I32(1).I32(2).I32(0);
    // Texture faces are sized by nf, not nt: there is one 12-byte texture face per face.
    if (m.nt != 0) {
        body.Fill(0, 12 * std::size_t(m.nt));
        body.Fill(0, 12 * std::size_t(m.nf));
    }
    // From version 3 on, the channel count word is present even when it is zero.
    if (m.version >= 3) {
        body.I32(m.channels);
        if (m.channels > 0) {
            for (int c = 0; c < m.channels; ++c)
                body.I32(0).I32(c + 2).I32(1).I32(c).I32(1).I32(c).I32(0);
            // Two words, each equal to the channel count, are followed by 24 zero bytes per
            // channel.
            body.I32(m.channels).I32(m.channels);
            body.Fill(0, 24 * std::size_t(m.channels));
        }
    }
    // Each colour vertex is (1, 0.5, 0), followed by one 12-byte colour face per face.
    if (m.nc != 0) {
        for (int c = 0; c < m.nc; ++c)
            body.F32(1.0f).F32(0.5f).F32(0.0f);
        body.Fill(0, 12 * std::size_t(m.nf));
    }
    // There are 48 bytes of normals per face. The culling word follows only from version 4 on.
    body.Fill(0, 48 * std::size_t(m.nf));
    if (m.version >= 4)
        body.I32(0);
    ByteBuilder b;
    // Record header: type code 16, the version, and the body size measured after building, so the
    // size word matches the body.
    b.I32(16).I32(m.version).U32(static_cast<std::uint32_t>(body.Size())).Bytes(body.Data());
    return b.Data();
}

TEST(QM_Mesh, LayoutsByCountsAndVersion)
{
    struct Case
    {
        MeshBytes bytes;
        int tfaces;
        int channels;
        int cull;
    };
    // Each case gives its MeshBytes fields in declaration order, then the expected texture-face
    // count, channel count and culling value.
    const Case cases[] = {
        {{4, 3, 1, 0, 0, 0}, 0, 0, 0}, {{4, 5, 4, 3, 0, 0}, 4, 0, 0}, // texture faces follow the face count, not nt
        {{2, 3, 1, 2, 0, 0}, 1, 0, 1},                                // no channel count, no culling word
        {{3, 3, 1, 0, 0, 2}, 0, 2, 1},                                // channels, no culling word: culling stays 1
        {{4, 3, 2, 0, 1, 2}, 0, 2, 0},
    };
    for (const Case& c : cases) {
        auto bytes = BuildMesh(c.bytes);
        QM_Stream s;
        s.OpenMemory(bytes, QM_Stream::kModeBinary);
        QM_Mesh mesh;
        // Every layout must be consumed exactly. Leftover bytes would mean a gated block was
        // skipped or read short.
        ASSERT_TRUE(mesh.Read(&s)) << c.bytes.version;
        EXPECT_EQ(s.Remaining(), 0u);
        EXPECT_EQ(mesh.NumVertices(), c.bytes.nv);
        EXPECT_EQ(static_cast<int>(mesh.tfaces.size()), c.tfaces);
        ASSERT_EQ(static_cast<int>(mesh.channels.size()), c.channels);
        for (int i = 0; i < c.channels; ++i)
            EXPECT_EQ(mesh.channels[std::size_t(i)].channel, i + 2); // file order
        // Versions below 4 have no culling word and the mesh keeps 1. The version 4 cases read the
        // 0 that BuildMesh writes.
        EXPECT_EQ(mesh.backfaceCull, c.cull);
    }
}

TEST(QM_Mesh, ColourVerticesDerivePackedColours)
{
    MeshBytes m;
    m.nc = 1;
    // One colour vertex (1, 0.5, 0) packs with alpha 0xFF in the top byte and red, green, blue
    // below it. 0.5 * 255 = 127.5 becomes 0x7F, not 0x80.
    auto mesh = bftest::ReadRecord<QM_Mesh>(BuildMesh(m));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->packedColors.size(), 1u);
    EXPECT_EQ(mesh->packedColors[0], 0xFFFF7F00u);
    // Components outside 0..1 are held in their own byte.
    EXPECT_EQ(QM_PackColor(2.0f, -1.0f, std::nanf("")), 0xFFFF0000u);
}

TEST(QM_Mesh, RoundTripsWithEveryOptionalBlock)
{
    QM_Mesh mesh = bftest::MakeFullMesh();
    // The factory mesh must pass the index check before the round trip.
    EXPECT_TRUE(mesh.CheckIndices());
    auto back = modeltest::RoundTrip(mesh, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels.size(), 2u);
    EXPECT_EQ(back->packedColors, mesh.packedColors);
    // The full mesh carries culling 0, which must survive the round trip instead of becoming 1.
    EXPECT_EQ(back->backfaceCull, 0);
}

TEST(QM_Mesh, WithoutNormalsWritesZeroNormals)
{
    QM_Mesh mesh = bftest::MakeTriangleMesh();
    auto bytes = bftest::WriteBinary(mesh);
    // The binary size is the 12-byte record header plus the body.
    ASSERT_EQ(bytes.size(), 12u + mesh.BodyBytes());
    // The 48 bytes before the culling word are the normals.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 52, bytes.end() - 4), std::vector<std::uint8_t>(48, 0));
    auto back = bftest::ReadRecord<QM_Mesh>(bytes);
    ASSERT_TRUE(back);
    // Reading back yields one normal entry for the single face, even though no normals were set.
    EXPECT_EQ(back->normals.size(), 1u);
}

TEST(QM_Mesh, ArraysThatDisagreeWithTheirCountsAreNotWritten)
{
    QM_Mesh mesh = bftest::MakeFullMesh();
    // Removing one texture face makes tfaces shorter than the mesh's count. Write refuses it and
    // reports through a message box.
    mesh.tfaces.pop_back();
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeBinary);
    EXPECT_FALSE(mesh.Write(&s));
    ASSERT_FALSE(cap.boxes.empty());
    EXPECT_EQ(cap.boxes.back().text, "Error Writing QM_Mesh Data");
    EXPECT_EQ(cap.boxes.back().caption, "Exporter Error");
}

TEST(QM_Mesh, IndexCheckFindsEveryKindOfStrayIndex)
{
    using Breaker = void (*)(QM_Mesh&);
    // Each breaker moves exactly one index out of range: a vertex, texture, colour or channel
    // index.
    const Breaker breakers[] = {
        [](QM_Mesh& m) { m.faces[0].c = 5; }, [](QM_Mesh& m) { m.tfaces[1].a = -1; },
        [](QM_Mesh& m) { m.cfaces[2].b = 2; },
        [](QM_Mesh& m) { m.channelTFaces[0].a = 3; }, // past the whole channel array
    };
    for (Breaker b : breakers) {
        // Each breaker gets a fresh mesh, so each failure comes from its own change alone.
        QM_Mesh mesh = bftest::MakeFullMesh();
        b(mesh);
        EXPECT_FALSE(mesh.CheckIndices());
    }
}

TEST(QM_Mesh, TextFormBlocks)
{
    QM_Mesh mesh = bftest::MakeFullMesh();
    auto text = bftest::WriteText(mesh);
    using modeltest::HasLine;
    // The full mesh has five vertices and four texture faces, and mapping channels print their own
    // numbers.
    EXPECT_TRUE(HasLine(text, "\t*MESH_NUMVERTEX\t5"));
    EXPECT_TRUE(HasLine(text, "\t\t*MESH_VERTEX\t1\t1.000000\t0.000000\t0.000000"));
    // The face index and its corners are right-aligned in fixed-width fields after the tabs.
    EXPECT_TRUE(HasLine(text, "\t\t*MESH_FACE\t   1\tA:    0\tB:    2\tC:    3\t*MESH_MTLID 1"));
    EXPECT_TRUE(HasLine(text, "\t*MESH_NUMTVFACES\t4"));
    EXPECT_TRUE(HasLine(text, "\t*MESH_MAPPINGCHANNEL\t3"));
    EXPECT_TRUE(HasLine(text, "\t\t\t*MESH_TVERT\t0\t0.500000\t0.600000\t0.000000"));
    EXPECT_TRUE(HasLine(text, "\t\t*MESH_VERTCOL\t0\t1.000000\t0.500000\t0.000000"));
    EXPECT_TRUE(HasLine(text, "\t\t*MESH_FACENORMAL\t3\t0.000000\t0.000000\t1.000000"));
    // Each nested block adds one tab, so vertex normals sit three tabs deep.
    EXPECT_TRUE(HasLine(text, "\t\t\t*MESH_VERTEXNORMAL\t4\t3.000000\t3.000000\t1.000000"));
    EXPECT_TRUE(HasLine(text, "\t*BACKFACE_CULL\t0"));
    EXPECT_TRUE(HasLine(text, "\t*MATERIAL_REF\t2"));
    // Without optional blocks only the three first blocks and the last lines remain.
    QM_Mesh plain = bftest::MakeTriangleMesh();
    auto lines = modeltest::Lines(bftest::WriteText(plain));
    // The grouped terms add up to 18 lines for the plain triangle mesh.
    EXPECT_EQ(lines.size(), 2u + 3 + (3 + 3) + (3 + 1) + 2 + 1);
}

// A geometry object body from its version on.
std::vector<std::uint8_t> OldGeoObject(std::int32_t version, const char* parent)
{
    // There is no type code: the record starts at its version, as QM_GeoObject::Read expects
    // below.
    ByteBuilder body;
    Text(body, "geo");
    // The parent text exists only from version 3 on. A null parent makes Text write an absent
    // text, which reads back as no parent.
    if (version >= 3)
        Text(body, parent);
    // From version 4 on, one byte follows here and is read into shadeVerts.
    if (version >= 4)
        body.U8(1);
    QM_NodeTM tm = bftest::MakeNodeTM("geo");
    QM_Mesh mesh = bftest::MakeTriangleMesh();
    // The transform and the mesh are nested as whole records, each with its own header.
    body.Bytes(bftest::WriteBinary(tm)).Bytes(bftest::WriteBinary(mesh));
    ByteBuilder b;
    b.I32(version).U32(static_cast<std::uint32_t>(body.Size())).Bytes(body.Data());
    return b.Data();
}

TEST(QM_GeoObject, VersionGates)
{
    struct Case
    {
        std::int32_t version;
        const char* parent;
        bool hasParent;
        int shade;
    };
    for (const Case& c :
         {Case{2, "p", false, 0}, Case{3, "p", true, 0}, Case{3, nullptr, false, 0}, Case{4, "p", true, 1}}) {
        auto geo = bftest::ReadRecord<QM_GeoObject>(OldGeoObject(c.version, c.parent));
        ASSERT_TRUE(geo) << c.version;
        EXPECT_EQ(geo->parent.has_value(), c.hasParent);
        EXPECT_EQ(geo->shadeVerts, c.shade);
        EXPECT_STREQ(geo->nodeTM.GetName(), "geo");
        EXPECT_EQ(geo->mesh.NumFaces(), 1);
        // The text form prints NODE_PARENT only when a parent was read.
        EXPECT_EQ(modeltest::HasLine(bftest::WriteText(*geo), "\t*NODE_PARENT\tp"), c.hasParent);
    }
}

TEST(QM_GeoObject, RoundTripsWithAndWithoutParent)
{
    for (const char* parent : {"chassis", static_cast<const char*>(nullptr)}) {
        auto geo = bftest::MakeGeoObject("cab", parent);
        auto back = modeltest::RoundTrip(*geo, false);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->parent.has_value(), parent != nullptr);
        // The size grows with the parent's text length and with each nested body, on top of the
        // fixed 33 + 4.
        EXPECT_EQ(geo->ComputeSize(),
                  33u + 4 + QM_TextLength(geo->parent) + geo->nodeTM.BodyBytes() + geo->mesh.BodyBytes());
    }
}

TEST(QM_GeoObject, TextLevelsNestInsideItsBraces)
{
    auto geo = bftest::MakeGeoObject("cab", nullptr);
    // Writing at level 1 adds one tab to every line, which puts mesh vertex lines four tabs deep.
    auto text = bftest::WriteText(*geo, 1);
    auto lines = modeltest::Lines(text);
    EXPECT_EQ(lines[0], "\t*GEOMOBJECT");
    EXPECT_EQ(lines[1], "\t{");
    EXPECT_TRUE(modeltest::HasLine(text, "\t\t*NODE_TM"));
    EXPECT_TRUE(modeltest::HasLine(text, "\t\t*MESH"));
    EXPECT_TRUE(modeltest::HasLine(text, "\t\t\t\t*MESH_VERTEX\t0\t0.000000\t0.000000\t0.000000"));
    EXPECT_TRUE(modeltest::HasLine(text, "\t\t*NODE_SHADEVERTS\t1"));
    EXPECT_EQ(lines.back(), "\t}");
}

TEST(QM_GeoObject, ANestedFailureReportsFirstThenTheObject)
{
    auto bytes = OldGeoObject(4, "p");
    // The mesh is the last nested record, so cutting 10 bytes leaves the transform whole and
    // breaks only the mesh.
    bytes.resize(bytes.size() - 10); // cut inside the mesh
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_GeoObject geo;
    EXPECT_FALSE(geo.Read(&s));
    // Both levels report, innermost first: the mesh's box, then the object's.
    ASSERT_EQ(cap.boxes.size(), 2u);
    EXPECT_EQ(cap.boxes[0].text, "Error Reading QM_Mesh Data");
    EXPECT_EQ(cap.boxes[1].text, "Error Reading QM_GeoObject Data");
}

} // namespace
