/*
 * Tests how QM_File::CompileMesh turns a mesh's faces into one merged vertex array and a 16-bit
 * index list: corners are taken in A, C, B order, colour defaults to white, and the v coordinate
 * is flipped. ReferenceCompile is a plain linear search that the library's hash merge must match
 * index for index and byte for byte over random meshes. Other tests cover meshes refused for bad
 * indices (with the other objects still compiled), compiling during Load versus compiling after a
 * stream Read, channel index checks after a file round trip, the 65536-vertex limit, and a grid
 * model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "model/QM_File.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/model/ModelFileFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/model/ModelFixtures.h"

namespace {

// Exact float comparison: 0 and -0 count as equal, and a NaN never equals anything, including
// itself.
bool Same(const QM_Point3& a, const QM_Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The plain search the hash merge must agree with: each candidate against every vertex made
// before it, first to last.
void ReferenceCompile(const QM_Mesh& m, std::vector<QM_CompiledVertex>& out, std::vector<std::uint16_t>& indices)
{
    // Colour, texture and channel data are used only when their vertex arrays are non-empty; face
    // arrays are not checked here.
    const bool hasT = !m.tverts.empty(), hasC = !m.cverts.empty(), hasCh = !m.channelTVerts.empty();
    out.clear();
    indices.clear();
    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        const QM_Face& face = m.faces[f];
        // Without normals, every corner gets a zero normal; otherwise the first of the four face
        // normals is not read here.
        const QM_FaceNormals n = m.normals.empty() ? QM_FaceNormals{} : m.normals[f];
        // Corners are visited A, C, B, and pick below applies the same order to the texture,
        // colour and channel faces.
        const std::int32_t v[3] = {face.a, face.c, face.b};
        const QM_Point3 normal[3] = {n.a, n.c, n.b};
        for (int k = 0; k < 3; ++k) {
            auto pick = [k](const QM_TriIndex& t) { return k == 0 ? t.a : k == 1 ? t.c : t.b; };
            QM_CompiledVertex c{};
            c.position = m.vertices[std::size_t(v[k])];
            c.normal = normal[k];
            c.color = 0xFFFFFFFFu;
            if (hasC) {
                const QM_Point3& col = m.cverts[std::size_t(pick(m.cfaces[f]))];
                c.color = QM_PackColor(col.x, col.y, col.z);
            }
            if (hasT) {
                const QM_Point3& t = m.tverts[std::size_t(pick(m.tfaces[f]))];
                c.uv0[0] = t.x;
                c.uv0[1] = t.y;
            }
            if (hasCh) {
                const QM_Point3& t = m.channelTVerts[std::size_t(pick(m.channelTFaces[f]))];
                c.uv1[0] = t.x;
                c.uv1[1] = t.y;
            }
            // found starts at out.size(), which means "not found" and also becomes the index of
            // the vertex pushed next.
            std::size_t found = out.size();
            for (std::size_t i = 0; i < out.size(); ++i) {
                const QM_CompiledVertex& o = out[i];
                // Merging compares position, normal, uv0 and colour but never uv1, so channel
                // coordinates do not split vertices, and a NaN in any compared value keeps a
                // corner from merging.
                if (Same(o.position, c.position) && Same(o.normal, c.normal) &&
                    (!hasT || (o.uv0[0] == c.uv0[0] && o.uv0[1] == c.uv0[1])) && (!hasC || o.color == c.color)) {
                    found = i;
                    break;
                }
            }
            if (found == out.size())
                out.push_back(c);
            indices.push_back(static_cast<std::uint16_t>(found));
        }
    }
    // The v flip happens after merging, so matches use stored values: a stored 0.75 comes out as
    // 0.25.
    for (QM_CompiledVertex& c : out) {
        c.uv0[1] = 1.0f - c.uv0[1];
        c.uv1[1] = 1.0f - c.uv1[1];
    }
}

// Two triangles share vertices 0 and 2; with sameNormals false the second face gives those corners
// the tilt normal, so they cannot merge with the first face's corners.
QM_Mesh TwoFaces(bool sameNormals)
{
    QM_Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    const QM_Point3 up{0, 0, 1}, tilt{0, 0.5f, 1};
    m.normals = {{up, up, up, up}, {up, sameNormals ? up : tilt, sameNormals ? up : tilt, up}};
    return m;
}

// Takes the mesh by value and fails the current test with the refusal reason if CompileMesh
// returns false.
QM_Mesh Compiled(QM_Mesh m)
{
    std::string reason;
    EXPECT_TRUE(QM_File::CompileMesh(m, reason)) << reason;
    return m;
}

TEST(QM_FileCompile, OneFaceTakesItsCornersInTheOrderACB)
{
    QM_Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 0}};
    // Corner A takes the second normal, C the fourth and B the third, so compiled vertices 0, 1, 2
    // hold the positions of vertices 0, 2, 1.
    m.normals = {{{9, 9, 9}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}}};
    m = Compiled(std::move(m));
    ASSERT_EQ(m.compiledCount, 3);
    ASSERT_EQ(m.compiledIndices, (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_TRUE(Same(m.compiledVertices[0].position, {0, 0, 0}));
    EXPECT_TRUE(Same(m.compiledVertices[1].position, {0, 1, 0}));
    EXPECT_TRUE(Same(m.compiledVertices[2].position, {1, 0, 0}));
    EXPECT_TRUE(Same(m.compiledVertices[0].normal, {3, 4, 5}));
    EXPECT_TRUE(Same(m.compiledVertices[1].normal, {9, 10, 11}));
    EXPECT_TRUE(Same(m.compiledVertices[2].normal, {6, 7, 8}));
    // Without colour or texture vertices: white, and (0, 1) after the v flip.
    EXPECT_EQ(m.compiledVertices[0].color, 0xFFFFFFFFu);
    // With no texture vertices, v starts at 0 and the flip turns it into 1.
    EXPECT_EQ(m.compiledVertices[0].uv0[1], 1.0f);
}

TEST(QM_FileCompile, SharedCornersMergeOnlyWithEqualNormals)
{
    QM_Mesh same = Compiled(TwoFaces(true));
    // Same normals: 6 corners merge into 4 vertices; different normals keep all 6.
    EXPECT_EQ(same.compiledCount, 4);
    EXPECT_EQ(same.compiledIndices.size(), 6u);
    QM_Mesh different = Compiled(TwoFaces(false));
    EXPECT_EQ(different.compiledCount, 6);
    EXPECT_EQ(different.compiledIndices.size(), 6u);
}

TEST(QM_FileCompile, TextureColourAndChannelCoordinates)
{
    QM_Mesh m = TwoFaces(true);
    m.tverts = {{0.25f, 0.75f, 0}};
    m.tfaces = {{0, 0, 0}, {0, 0, 0}};
    m.cverts = {{1, 0.5f, 0}};
    m.cfaces = {{0, 0, 0}, {0, 0, 0}};
    // One channel: corner k of face f takes channel vertex 3f + k.
    for (int i = 0; i < 6; ++i)
        m.channelTVerts.push_back({0.1f * float(i), 0.05f * float(i), 0});
    m.channelTFaces = {{0, 1, 2}, {3, 4, 5}};
    // The single channel's record must cover both channel faces for the compile to accept it.
    m.channels = {{0, 2, 6, 0, 2, 0}};
    m = Compiled(std::move(m));
    ASSERT_EQ(m.compiledCount, 4); // the second coordinate does not split vertices
    for (const QM_CompiledVertex& v : m.compiledVertices) {
        EXPECT_EQ(v.uv0[0], 0.25f);
        EXPECT_EQ(v.uv0[1], 0.25f);
        EXPECT_EQ(v.color, QM_PackColor(1, 0.5f, 0));
    }
    // Face 0's corners A, C, B are channel vertices 0, 2, 1.
    const int channelOfCorner[3] = {0, 2, 1};
    for (int k = 0; k < 3; ++k) {
        const QM_CompiledVertex& v = m.compiledVertices[m.compiledIndices[std::size_t(k)]];
        EXPECT_FLOAT_EQ(v.uv1[0], 0.1f * float(channelOfCorner[k]));
        EXPECT_FLOAT_EQ(v.uv1[1], 1.0f - 0.05f * float(channelOfCorner[k]));
    }
}

// The value pool includes 0, -0 and NaN, and the memcmp below compares raw bytes, so both searches
// must keep the same earliest vertex and its exact bits.
TEST(QM_FileCompile, HashMergeAgreesWithThePlainSearch)
{
    std::mt19937 rng(1234);
    const float values[] = {0.0f, -0.0f, 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    auto pickValue = [&] { return values[rng() % std::size(values)]; };
    for (int round = 0; round < 40; ++round) {
        QM_Mesh m;
        // Every fourth round, positions no two vertices share, so the first corner at each is made
        // without a search and later ones with other normals search the table filled late; in
        // another, three vertices at each of two positions, so first corners find vertices made
        // from the others.
        const bool distinct = round % 4 == 3, shared = round % 4 == 1;
        // Distinct rounds use 40 vertices with unique z values; the others use 6 vertices on few
        // positions, so merges are frequent.
        const int nv = distinct ? 40 : 6, nf = 200;
        for (int i = 0; i < nv; ++i) {
            if (shared)
                m.vertices.push_back({float(i % 2), 0, 0});
            else
                m.vertices.push_back({pickValue(), pickValue(), distinct ? float(i) : float(i % 2)});
        }
        for (int i = 0; i < 3; ++i)
            m.tverts.push_back({pickValue(), pickValue(), 0});
        for (int i = 0; i < 2; ++i)
            m.cverts.push_back({float(i), 0.5f, 0});
        // Odd rounds drop colours and every third round drops textures, so all four presence
        // combinations are covered.
        if (round % 2)
            m.cverts.clear();
        if (round % 3 == 0)
            m.tverts.clear();
        for (int f = 0; f < nf; ++f) {
            auto v = [&] { return std::int32_t(rng() % nv); };
            m.faces.push_back({v(), v(), v(), 0});
            if (!m.tverts.empty())
                m.tfaces.push_back({std::int32_t(rng() % 3), std::int32_t(rng() % 3), std::int32_t(rng() % 3)});
            if (!m.cverts.empty())
                m.cfaces.push_back({std::int32_t(rng() % 2), std::int32_t(rng() % 2), std::int32_t(rng() % 2)});
            QM_Point3 n[3];
            for (auto& p : n)
                p = {0, pickValue(), 1};
            // The first normal is fixed; each corner's y comes from the value pool, so normals
            // differ by sign of zero or NaN as well.
            m.normals.push_back({{0, 0, 1}, n[0], n[1], n[2]});
        }
        std::vector<QM_CompiledVertex> expect;
        std::vector<std::uint16_t> expectIndices;
        ReferenceCompile(m, expect, expectIndices);
        QM_Mesh got = Compiled(m);
        // The round number in the message identifies which mesh shape failed.
        ASSERT_EQ(got.compiledIndices, expectIndices) << "round " << round;
        ASSERT_EQ(got.compiledVertices.size(), expect.size());
        EXPECT_EQ(std::memcmp(got.compiledVertices.data(), expect.data(), expect.size() * sizeof(QM_CompiledVertex)),
                  0);
    }
}

// One refusal case: a label for the test name and a function that breaks one index of the mesh.
struct BadMeshCase
{
    const char* label;
    void (*spoil)(QM_Mesh&);
};

class QM_FileCompileRefusal : public ::testing::TestWithParam<BadMeshCase>
{
};

TEST_P(QM_FileCompileRefusal, RefusesTheMeshAndCompilesTheOthers)
{
    auto file = bftest::MakeGoldenModel();
    // Only object 1 of the golden model is broken; object 0 must still compile.
    GetParam().spoil(file->GeoObjects()[1]->mesh);
    qw::DiagnosticsCapture cap;
    file->CompileMeshes();
    const QM_Mesh& bad = file->GeoObjects()[1]->mesh;
    EXPECT_EQ(bad.compiledCount, 0);
    EXPECT_TRUE(bad.compiledVertices.empty());
    EXPECT_TRUE(bad.compiledIndices.empty());
    EXPECT_FALSE(file->GetCompileError(1).empty());
    // The diagnostic must name the refused object in quotes.
    EXPECT_NE(cap.output.find("\"boom\""), std::string::npos) << cap.output;
    EXPECT_GT(file->GeoObjects()[0]->mesh.compiledCount, 0);
    EXPECT_TRUE(file->GetCompileError(0).empty());
}

// Each case puts an index just out of range (the vertex count, the texture vertex count, the
// channel vertex count, -1, 1000) or leaves fewer channel faces than faces.
INSTANTIATE_TEST_SUITE_P(
    Indices, QM_FileCompileRefusal,
    ::testing::Values(BadMeshCase{"VertexEqualsCount", [](QM_Mesh& m) { m.faces[1].c = m.NumVertices(); }},
                      BadMeshCase{"NegativeVertex", [](QM_Mesh& m) { m.faces[0].a = -1; }},
                      BadMeshCase{"Texture", [](QM_Mesh& m) { m.tfaces[2].b = m.NumTVerts(); }},
                      BadMeshCase{"Colour", [](QM_Mesh& m) { m.cfaces[3].a = 1000; }},
                      BadMeshCase{"Channel",
                                  [](QM_Mesh& m) { m.channelTFaces[1].c = std::int32_t(m.channelTVerts.size()); }},
                      BadMeshCase{"ChannelFacesBelowFaceCount",
                                  [](QM_Mesh& m) {
                                      m.channelTFaces.pop_back();
                                      // The channel record's face count is lowered too, so it
                                      // matches the shorter face array.
                                      m.channels.back().tfaceCount -= 1;
                                  }}),
    [](const auto& info) { return std::string(info.param.label); });

// Load compiles each mesh as it is read: what it gives, and says, is what compiling after the read
// gives, with the refusal said once for the object it concerns.
TEST(QM_FileCompileOnLoad, MatchesACompileAfterTheRead)
{
    auto source = bftest::MakeGoldenModel();
    // Setting c to the vertex count is one past the last valid index; it is saved this way so the
    // loaded file carries the refusal.
    source->GeoObjects()[1]->mesh.faces[1].c = source->GeoObjects()[1]->mesh.NumVertices();
    bftest::TempDir dir;
    const std::string path = (dir.Path() / "golden.qmf").string();
    ASSERT_TRUE(source->Save(path.c_str()));

    QM_File loaded;
    qw::DiagnosticsCapture onLoad;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    const std::string loadSaid = onLoad.output;

    QM_File after;
    // The file is read through a stream with no compile, so the compile afterwards runs on the
    // same data under a separate capture.
    QM_Stream s;
    ASSERT_TRUE(s.Open(path.c_str(), QM_Stream::kModeBinary));
    ASSERT_TRUE(s.ReadBinaryHeader());
    ASSERT_TRUE(after.Read(&s));
    qw::DiagnosticsCapture onCompile;
    after.CompileMeshes();

    EXPECT_EQ(loadSaid, onCompile.output);
    std::size_t said = 0;
    // Counts each "is refused" in the load output, to check the refusal is reported once and not
    // again per pass.
    for (std::size_t at = loadSaid.find("is refused"); at != std::string::npos;
         at = loadSaid.find("is refused", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << loadSaid;
    ASSERT_EQ(loaded.GeoObjects().size(), after.GeoObjects().size());
    for (std::size_t i = 0; i < after.GeoObjects().size(); ++i) {
        const QM_Mesh& a = loaded.GeoObjects()[i]->mesh;
        const QM_Mesh& b = after.GeoObjects()[i]->mesh;
        // Each object must match on error text, counts, indices and vertex bytes.
        EXPECT_EQ(loaded.GetCompileError(int(i)), after.GetCompileError(int(i))) << i;
        EXPECT_EQ(a.compiledCount, b.compiledCount) << i;
        EXPECT_EQ(a.compiledIndices, b.compiledIndices) << i;
        ASSERT_EQ(a.compiledVertices.size(), b.compiledVertices.size()) << i;
        if (!a.compiledVertices.empty()) {
            EXPECT_EQ(std::memcmp(a.compiledVertices.data(), b.compiledVertices.data(),
                                  a.compiledVertices.size() * sizeof(QM_CompiledVertex)),
                      0)
                << i;
        }
    }
    EXPECT_FALSE(loaded.GetCompileError(1).empty());
    EXPECT_GT(loaded.GeoObjects()[0]->mesh.compiledCount, 0);
}

// Two quads, each channel with its own two texture vertices per corner set and one face per face,
// as an exporter stores them: channel 1's vertices first, channel 2's after them.
QM_Mesh TwoChannelMesh()
{
    // Channel faces 0 and 1 index vertices 0..3 and faces 2 and 3 index vertices 4..7; the
    // six-number channel records are taken as stored.
    QM_Mesh m = TwoFaces(true);
    for (int i = 0; i < 8; ++i)
        m.channelTVerts.push_back({0.1f * float(i), 0.2f, 0});
    m.channelTFaces = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    m.channels = {{0, 1, 4, 0, 2, 0}, {0, 2, 4, 4, 2, 2}};
    return m;
}

struct ChannelCase
{
    const char* label;
    void (*change)(QM_Mesh&);
    bool accepted;
};

class QM_FileCompileChannels : public ::testing::TestWithParam<ChannelCase>
{
};

// The index check and the compile accept and refuse the same meshes, read back from a file.
TEST_P(QM_FileCompileChannels, IndexCheckAgreesWithTheCompile)
{
    // The mesh is saved to bytes and read back, so CheckIndices and the compile see read-back
    // data.
    auto geo = bftest::MakeGeoObject("boom", nullptr);
    geo->mesh = TwoChannelMesh();
    GetParam().change(geo->mesh);
    QM_File written;
    auto list = std::make_unique<QM_ObjectList>();
    list->Append(std::move(geo));
    written.SetObjectList(std::move(list));
    const std::vector<std::uint8_t> bytes = bftest::SaveToBytes(written);

    QM_File file;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    ASSERT_TRUE(s.ReadBinaryHeader());
    ASSERT_TRUE(file.Read(&s));
    ASSERT_EQ(file.GeoObjects().size(), 1u);
    const QM_Mesh& mesh = file.GeoObjects()[0]->mesh;
    ASSERT_EQ(mesh.channels.size(), 2u);
    qw::DiagnosticsCapture cap;
    file.CompileMeshes();
    // CheckIndices, the compile error and the compiled count must all agree with the expected
    // verdict.
    EXPECT_EQ(mesh.CheckIndices(), GetParam().accepted);
    EXPECT_EQ(file.GetCompileError(0).empty(), GetParam().accepted) << file.GetCompileError(0);
    EXPECT_EQ(mesh.compiledCount > 0, GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QM_FileCompileChannels,
    ::testing::Values(
        ChannelCase{"AsExported", [](QM_Mesh&) {}, true},
        // Past the first channel's own four vertices, inside the whole array.
        ChannelCase{"FirstChannelFaceIntoTheSecondChannel", [](QM_Mesh& m) { m.channelTFaces[1].c = 6; }, true},
        ChannelCase{"FirstChannelFacePastTheArray", [](QM_Mesh& m) { m.channelTFaces[1].c = 8; }, false},
        ChannelCase{"NegativeChannelIndex", [](QM_Mesh& m) { m.channelTFaces[0].a = -1; }, false},
        // Face f takes channel face f only, so the second channel's faces are never followed.
        ChannelCase{"SecondChannelFacePastTheArray", [](QM_Mesh& m) { m.channelTFaces[3].b = 100; }, true},
        ChannelCase{"FewerChannelFacesThanFaces",
                    [](QM_Mesh& m) {
                        // Leaves one channel face for two faces, with the channel records
                        // rewritten to match.
                        m.channelTFaces.resize(1);
                        m.channels = {{0, 1, 4, 0, 1, 0}, {0, 2, 4, 4, 0, 1}};
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.label); });

// A strip of separate triangles with count distinct corners (the last face may repeat one).
QM_Mesh DistinctCorners(std::size_t count)
{
    // Each vertex gets a unique x, so no two corners can merge and the compiled count equals
    // count.
    QM_Mesh m;
    for (std::size_t i = 0; i < count; ++i)
        m.vertices.push_back({float(i), 0, 0});
    for (std::size_t i = 0; i < count; i += 3) {
        // The index is clamped to count - 1: for 65536 corners the last face is (65535, 65535,
        // 65535).
        auto at = [&](std::size_t k) { return std::int32_t(std::min(i + k, count - 1)); };
        m.faces.push_back({at(0), at(1), at(2), 0});
    }
    return m;
}

TEST(QM_FileCompile, SixteenBitLimit)
{
    QM_Mesh fits = DistinctCorners(65536);
    std::string reason;
    ASSERT_TRUE(QM_File::CompileMesh(fits, reason)) << reason;
    // 65536 vertices still fit, since the top index is 65535.
    EXPECT_EQ(fits.compiledCount, 65536);
    EXPECT_EQ(*std::max_element(fits.compiledIndices.begin(), fits.compiledIndices.end()), 65535);

    QM_Mesh over = DistinctCorners(65537);
    // One vertex more is refused; the outputs are left empty and the reason gives the 65536 limit.
    EXPECT_FALSE(QM_File::CompileMesh(over, reason));
    EXPECT_EQ(over.compiledCount, 0);
    EXPECT_TRUE(over.compiledVertices.empty() && over.compiledIndices.empty());
    EXPECT_NE(reason.find("65536"), std::string::npos);
}

TEST(QM_FileCompile, GridModelSharesEveryCorner)
{
    auto file = bftest::MakeGridModel(2, 10, 5);
    file->CompileMeshes();
    for (QM_GeoObject* g : file->GeoObjects()) {
        // Every grid corner is shared: 11 x 6 vertices, and 10 x 5 quads of two triangles with
        // three indices each give 300 indices.
        EXPECT_EQ(g->mesh.compiledCount, 11 * 6);
        EXPECT_EQ(g->mesh.compiledIndices.size(), 300u);
    }
}

} // namespace
