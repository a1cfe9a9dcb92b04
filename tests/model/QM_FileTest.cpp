/*
 * These are unit tests for QM_File. They assemble binary model bytes in memory from a version-3
 * header followed by serialized blocks, then read them through QM_Stream the way the mesh loader
 * does. They check which blocks load, the per-kind indexes built from the object list,
 * attachment-point user data, axis conversion, writer round trips, the text export, and damaged or
 * foreign input. Header, the *Block helpers and FileOf build the bytes, and ReadBytes runs header
 * reading, Read and CompileMeshes in that order. Diagnostics are caught with DiagnosticsCapture
 * and compared verbatim.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/QM_File.h"
#include "services/base/qwDiagnostics.h"
#include "tests/model/ModelTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/model/ModelFileFixtures.h"

namespace {

using bftest::ByteBuilder;

// A version-3 header with no user data.
ByteBuilder Header()
{
    ByteBuilder b;
    b.Str("QMI").U32(3).U32(1).U32(0).U32(0);
    return b;
}

// Header, Read and CompileMeshes over bytes, as the mesh loader does; Read's answer. window, when
// given, is how much of the bytes the stream holds at a time, as it holds a file.
bool ReadBytes(QM_File& file, const std::vector<std::uint8_t>& bytes, std::size_t window = 0)
{
    // The header's result is ignored on purpose: damaged-header cases still go on into Read.
    // CompileMeshes runs even when Read failed, and the function answers only with Read's result.
    QM_Stream s;
    // A window of 0 leaves the stream's default, which holds the whole in-memory buffer.
    if (window != 0)
        s.SetWindowBytes(window);
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    s.ReadBinaryHeader();
    bool ok = file.Read(&s);
    file.CompileMeshes();
    return ok;
}

std::vector<std::uint8_t> ListBlock(QM_ObjectList& list)
{
    return bftest::WriteBinary(list);
}

std::vector<std::uint8_t> SceneBlock()
{
    QM_Scene scene = bftest::MakeScene();
    return bftest::WriteBinary(scene);
}

std::vector<std::uint8_t> MaterialBlock()
{
    QM_MaterialList materials;
    materials.Append(bftest::MakeMaterial("paint", 0));
    return bftest::WriteBinary(materials);
}

std::vector<std::uint8_t> GeoListBlock(int count)
{
    return ListBlock(*bftest::MakeObjectListOfGeoObjects(count));
}

// A model file whose object list holds the given records.
std::vector<std::uint8_t> FileOf(std::vector<std::unique_ptr<QM_Object>> records)
{
    // The list takes ownership of each record, and its binary form becomes the file's only block.
    QM_ObjectList list;
    for (auto& r : records)
        list.Append(std::move(r));
    return Header().Bytes(ListBlock(list)).Data();
}

// --- Loading and blocks ---------------------------------------------------------------------

TEST(QM_FileBlocks, ObjectListMaterialListAndSceneInThatOrderAllLoad)
{
    QM_File file;
    // All three block kinds, in the order object list, material list, scene. A clean read sets
    // ReadOk, builds the indexes and prints nothing.
    auto bytes = Header().Bytes(GeoListBlock(2)).Bytes(MaterialBlock()).Bytes(SceneBlock()).Data();
    qw::DiagnosticsCapture cap;
    EXPECT_TRUE(ReadBytes(file, bytes));
    EXPECT_TRUE(file.ReadOk());
    EXPECT_TRUE(file.IsIndexed());
    ASSERT_TRUE(file.GetScene() && file.GetMaterialList() && file.GetObjectList());
    EXPECT_EQ(file.GetMaterialList()->GetCount(), 1);
    ASSERT_EQ(file.GeoObjects().size(), 2u);
    // The first mesh is the mesh of the first geo object in file order.
    EXPECT_EQ(file.GetFirstMesh(), &file.GeoObjects()[0]->mesh);
    EXPECT_EQ(std::string(file.GeoObjects()[1]->GetName()), "geo1");
    EXPECT_EQ(cap.output, "");
}

// A null block means the duplicated block is the object list itself.
struct DuplicateCase
{
    const char* label;
    std::vector<std::uint8_t> (*block)();
    const char* message;
};

class QM_FileDuplicate : public ::testing::TestWithParam<DuplicateCase>
{
};

TEST_P(QM_FileDuplicate, SecondBlockFailsTheReadKeepsTheFirstAndBuildsNoIndex)
{
    const DuplicateCase c = GetParam();
    // The object list comes first so an index could be built from it.
    const auto again = c.block ? c.block() : GeoListBlock(3);
    auto bytes = Header().Bytes(GeoListBlock(1)).Data();
    // The scene and material blocks appear twice: the first copy loads and the second is the
    // duplicate.
    if (c.block)
        bytes = Header().Bytes(GeoListBlock(1)).Bytes(again).Bytes(again).Data();
    else
        bytes = Header().Bytes(GeoListBlock(1)).Bytes(again).Data();
    QM_File file;
    qw::DiagnosticsCapture cap;
    // The read fails with exactly one message, and no index is built even though the first object
    // list stays loaded.
    EXPECT_FALSE(ReadBytes(file, bytes));
    EXPECT_EQ(cap.output, c.message);
    EXPECT_FALSE(file.ReadOk());
    EXPECT_FALSE(file.IsIndexed());
    EXPECT_TRUE(file.GeoObjects().empty());
    ASSERT_TRUE(file.GetObjectList());
    EXPECT_EQ(file.GetObjectList()->GetCount(), 1);

    // Load still answers true once the file opened.
    bftest::TempDir dir;
    QM_File loaded;
    qw::DiagnosticsCapture quiet;
    // Load answers whether the file opened; the read's own failure shows only through ReadOk.
    EXPECT_TRUE(loaded.Load(dir.Write("twice.qmf", bytes).c_str()));
    EXPECT_FALSE(loaded.ReadOk());
}

INSTANTIATE_TEST_SUITE_P(Blocks, QM_FileDuplicate,
                         ::testing::Values(DuplicateCase{"scene", SceneBlock, "Scene already generated\n"},
                                           DuplicateCase{"materials", MaterialBlock,
                                                         "Material List already generated\n"},
                                           DuplicateCase{"objects", nullptr, "Object List already generated\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(QM_FileBlocks, FirstSceneStaysWhenASecondArrives)
{
    // A lastFrame of 5 tells this scene apart from the fixture scene's 100, so the later check
    // shows the first scene kept.
    QM_Scene other = bftest::MakeScene();
    other.lastFrame = 5;
    auto bytes = Header().Bytes(SceneBlock()).Bytes(bftest::WriteBinary(other)).Data();
    QM_File file;
    qw::DiagnosticsCapture cap;
    EXPECT_FALSE(ReadBytes(file, bytes));
    ASSERT_TRUE(file.GetScene());
    EXPECT_EQ(file.GetScene()->lastFrame, 100);
}

TEST(QM_FileBlocks, UnknownBlockCodeReportsAndTriesTheNextWord)
{
    auto header = Header().Data();
    // Two words that start no known block come between the header and the object list. They are
    // reported with their count and their offset, which is the header's size, and the object list
    // after them still loads.
    auto bytes = Header().I32(9).I32(0x7777).Bytes(GeoListBlock(1)).Data();
    QM_File file;
    qw::DiagnosticsCapture cap;
    EXPECT_TRUE(ReadBytes(file, bytes));
    EXPECT_EQ(cap.output, "Model file (in memory): 2 words of unknown data from offset " +
                              std::to_string(header.size()) + " skipped\n");
    EXPECT_EQ(file.GeoObjects().size(), 1u);
}

// Without an object list the read still succeeds and counts as indexed: every list index is empty
// and every single-object lookup is null.
TEST(QM_FileBlocks, NoObjectListLeavesEveryIndexEmpty)
{
    QM_File file;
    EXPECT_TRUE(ReadBytes(file, Header().Bytes(SceneBlock()).Bytes(MaterialBlock()).Data()));
    EXPECT_TRUE(file.IsIndexed());
    EXPECT_EQ(file.GetFirstMesh(), nullptr);
    EXPECT_TRUE(file.GeoObjects().empty() && file.AttachmentPoints().empty() && file.CollisionObjects().empty() &&
                file.Lights().empty() && file.Cameras().empty() && file.DataTags().empty() &&
                file.ConstraintSolvers().empty() && file.Links().empty());
    EXPECT_EQ(file.GetSimulation(), nullptr);
    EXPECT_EQ(file.GetRBCollection(), nullptr);
}

// Load still answers true and ReadOk is false, yet both geo objects load and compile, because
// block reading resumes right after the version word.
TEST(QM_FileLoad, DamagedHeaderIsReportedAndBlocksReadFromWhereItStopped)
{
    // Version 4 fails right after the version word; the object list follows it.
    auto bytes = ByteBuilder().Str("QMI").U32(4).Bytes(GeoListBlock(2)).Data();
    bftest::TempDir dir;
    QM_File file;
    qw::DiagnosticsCapture cap;
    const std::string path = dir.Write("v4.qmf", bytes).string();
    EXPECT_TRUE(file.Load(path.c_str()));
    EXPECT_EQ(cap.output, "Model file " + path + ": its header names a version the game does not read\n");
    EXPECT_FALSE(file.ReadOk());
    EXPECT_EQ(file.GeoObjects().size(), 2u);
    EXPECT_GT(file.GeoObjects()[0]->mesh.compiledCount, 0);
}

// The claimed user-data length is larger than all the bytes, so everything after it counts as user
// data. No block is read, and the header is reported as cut short.
TEST(QM_FileLoad, HeaderCutShortLoadsNothing)
{
    // The header claims 1,000 bytes of user data; what follows is a whole object list, which is
    // the claimed user data and no block.
    const auto bytes = ByteBuilder().Str("QMI").U32(1).U32(1000).Bytes(GeoListBlock(1)).Data();
    ASSERT_LT(bytes.size(), 1000u);
    qw::DiagnosticsCapture cap;
    QM_File read;
    EXPECT_FALSE(ReadBytes(read, bytes));
    EXPECT_EQ(read.GetObjectList(), nullptr);
    EXPECT_TRUE(read.GeoObjects().empty());
    EXPECT_EQ(read.GetFirstMesh(), nullptr);
    EXPECT_EQ(cap.output, "Model file (in memory): its header is cut short\n");

    bftest::TempDir dir;
    QM_File loaded;
    EXPECT_TRUE(loaded.Load(dir.Write("short.qmf", bytes).c_str()));
    EXPECT_FALSE(loaded.ReadOk());
    EXPECT_EQ(loaded.GetObjectList(), nullptr);
}

// A missing file, a folder and a null path all fail to open.
TEST(QM_FileLoad, UnopenablePathAnswersFalse)
{
    bftest::TempDir dir;
    QM_File file;
    EXPECT_FALSE(file.Load((dir.Str() + "/missing.qmf").c_str()));
    EXPECT_FALSE(file.Load(dir.Str().c_str())); // a folder
    EXPECT_FALSE(file.Load(nullptr));
}

// Leading dots are skipped, and the name ends at the next dot anywhere in the path. So
// "../m/a.b.qmf" gives "/m/a", "data.v2/x.qmf" stops inside the folder name at "data", and "..."
// gives the empty string. Longer names are capped at 255 characters.
TEST(QM_FileLoad, NameIsThePathUpToItsFirstDotAfterLeadingDots)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Resources/CraneHook/CraneHook.qmf", "Resources/CraneHook/CraneHook"},
        {"../m/a.b.qmf", "/m/a"},
        {"data.v2/x.qmf", "data"},
        {"plain", "plain"},
        {"...", ""},
    };
    for (const auto& [path, expect] : cases) {
        EXPECT_EQ(QM_File::NameFromPath(path), expect) << path;
        EXPECT_EQ(std::string(QM_File(path).GetName()), expect) << path;
    }
    EXPECT_EQ(QM_File::NameFromPath(std::string(300, 'x').c_str()).size(), 255u);
}

TEST(QM_FileLoad, LoadNamesTheFileAfterThePathAsGiven)
{
    bftest::TempDir dir;
    dir.Write("Models/Hook.qmf", Header().Bytes(GeoListBlock(1)).Data());
    // The current folder changes for this scope, so the relative path resolves inside the
    // temporary folder.
    bftest::ScopedCurrentDir cd(dir.Path());
    QM_File file;
    // Separators and letter case are resolved on disk; the name keeps the caller's spelling.
    ASSERT_TRUE(file.Load("models\\HOOK.qmf"));
    EXPECT_EQ(std::string(file.GetName()), "models\\HOOK");
    EXPECT_TRUE(file.ReadOk());
}

// --- Indexes and lookups --------------------------------------------------------------------

TEST(QM_FileIndex, FixedIndexesHoldTheFirst32OfTheirKind)
{
    // Forty each of attachment points, collision objects and data tags are interleaved, making 120
    // records. The collision kinds cycle every four, so number 31 (31 % 4 == 3) is a plane.
    std::vector<std::unique_ptr<QM_Object>> records;
    for (int i = 0; i < 40; ++i) {
        records.push_back(bftest::MakeAttachmentPoint(("pt" + std::to_string(i)).c_str(), nullptr));
        std::unique_ptr<QM_CollisionObject> c;
        switch (i % 4) {
        case 0:
            c = std::make_unique<QM_CollisionBox>();
            break;
        case 1:
            c = std::make_unique<QM_CollisionSphere>();
            break;
        case 2:
            c = std::make_unique<QM_CollisionCylinder>();
            break;
        default:
            c = std::make_unique<QM_CollisionPlane>();
            break;
        }
        c->name = "c" + std::to_string(i);
        records.push_back(std::move(c));
        auto tag = std::make_unique<QM_DataTag>();
        tag->name = "t" + std::to_string(i);
        records.push_back(std::move(tag));
    }
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    ASSERT_EQ(file.AttachmentPoints().size(), 32u);
    ASSERT_EQ(file.CollisionObjects().size(), 32u);
    ASSERT_EQ(file.DataTags().size(), 32u);
    EXPECT_EQ(std::string(file.CollisionObjects()[31]->GetName()), "c31");
    EXPECT_EQ(file.CollisionObjects()[31]->typeCode, QM_CollisionPlane::kTypeCode);
    EXPECT_EQ(std::string(file.DataTags()[31]->GetName()), "t31");
    // FindAttachmentPoint answers a position in the capped index. pt32 is in the object list but
    // past the 32 kept points, so it is not found.
    EXPECT_EQ(file.FindAttachmentPoint("pt31"), 31);
    EXPECT_EQ(file.FindAttachmentPoint("pt32"), -1);
    EXPECT_EQ(file.GetObjectList()->GetCount(), 120);
}

// Matching is exact: letter case and a trailing space both miss, and null finds nothing.
TEST(QM_FileIndex, AttachmentLookupIsExact)
{
    std::vector<std::unique_ptr<QM_Object>> records;
    records.push_back(bftest::MakeAttachmentPoint("hookpoint", nullptr));
    records.push_back(bftest::MakeAttachmentPoint("HookPoint", nullptr));
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    EXPECT_EQ(file.FindAttachmentPoint("HookPoint"), 1);
    EXPECT_EQ(file.FindAttachmentPoint("HOOKPOINT"), -1);
    EXPECT_EQ(file.FindAttachmentPoint("HookPoint "), -1);
    EXPECT_EQ(file.FindAttachmentPoint(nullptr), -1);
}

// Two simulations and two collections are given, and the later of each is the one kept. The three
// link records keep file order, linear, spring, angular, seen as type codes 48, 56 and 49. The
// solver goes to its own index and not to the links.
TEST(QM_FileIndex, LastSimulationAndCollectionWinAndLinksKeepFileOrder)
{
    std::vector<std::unique_ptr<QM_Object>> records;
    for (const char* n : {"first", "second"}) {
        auto sim = std::make_unique<QM_HavokSimulation>();
        sim->name = n;
        records.push_back(std::move(sim));
        auto c = bftest::MakeCollection();
        c->name = n;
        records.push_back(std::move(c));
    }
    auto linear = std::make_unique<QM_HavokLinearDashpot>();
    linear->name = "linear";
    records.push_back(std::move(linear));
    auto spring = std::make_unique<QM_HavokSpring>();
    spring->name = "spring";
    spring->springType = 0;
    records.push_back(std::move(spring));
    auto angular = std::make_unique<QM_HavokAngularDashpot>();
    angular->name = "angular";
    records.push_back(std::move(angular));
    records.push_back(bftest::MakeSolver());
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    ASSERT_TRUE(file.GetSimulation() && file.GetRBCollection());
    EXPECT_EQ(std::string(file.GetSimulation()->GetName()), "second");
    EXPECT_EQ(std::string(file.GetRBCollection()->GetName()), "second");
    ASSERT_EQ(file.Links().size(), 3u);
    EXPECT_EQ(file.Links()[0]->typeCode, 48);
    EXPECT_EQ(file.Links()[1]->typeCode, 56);
    EXPECT_EQ(file.Links()[2]->typeCode, 49);
    EXPECT_EQ(file.ConstraintSolvers().size(), 1u);
}

// One object of each kind is present, so index 0 finds it, while -1, the count itself, the cap of
// 32 and far-out values answer null.
TEST(QM_FileIndex, LookupsOutsideTheCountAnswerNone)
{
    std::vector<std::unique_ptr<QM_Object>> records;
    records.push_back(bftest::MakeLight(false));
    records.push_back(bftest::MakeCamera(true));
    records.push_back(bftest::MakeAttachmentPoint("p", nullptr));
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    EXPECT_NE(file.GetLight(0), nullptr);
    EXPECT_NE(file.GetCamera(0), nullptr);
    EXPECT_NE(file.GetAttachmentPoint(0), nullptr);
    for (int i : {-1, 1, 32, 1000}) {
        EXPECT_EQ(file.GetLight(i), nullptr);
        EXPECT_EQ(file.GetCamera(i), nullptr);
        EXPECT_EQ(file.GetAttachmentPoint(i), nullptr);
    }
}

// --- Attachment-point user data -------------------------------------------------------------

struct PointCase
{
    const char* name;
    const char* userData;
};

// The first five fields describe the first attachment point only; sizeValue is one value for the
// whole file.
struct UserDataCase
{
    const char* label;
    std::vector<PointCase> points;
    std::uint32_t flags0;   // type flags of the first point
    std::int32_t setCount0; // set count of the first point
    std::int32_t first0;    // its first array, slot 0
    std::int32_t second0;   // its second array, slot 0
    std::int32_t sizeValue;
};

class QM_FileUserData : public ::testing::TestWithParam<UserDataCase>
{
};

TEST_P(QM_FileUserData, ParsesTypeSetAndSize)
{
    const UserDataCase& c = GetParam();
    std::vector<std::unique_ptr<QM_Object>> records;
    for (const PointCase& p : c.points)
        records.push_back(bftest::MakeAttachmentPoint(p.name, p.userData));
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    QM_AttachmentPt* p = file.GetAttachmentPoint(0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->typeFlags, c.flags0);
    EXPECT_EQ(p->setCount, c.setCount0);
    EXPECT_EQ(p->setFirst[0], c.first0);
    EXPECT_EQ(p->setSecond[0], c.second0);
    EXPECT_EQ(file.GetSizeValue(), c.sizeValue);
}

// A token past 255 characters is cut and the rest of it dropped; the next value still counts.
const std::string kLongTypeLine = "type=" + std::string(300, 'N') + " W\r\n";
// With "size=" and a 255-character token, 254 zeros then 7, the token is kept whole and reads 7.
// One more zero makes 256 characters: the token is cut before the 7 and its rest dropped, so the
// size reads 0.
const std::string kSize255 = "size=" + std::string(254, '0') + "7\r\n";
const std::string kSize256 = "size=" + std::string(255, '0') + "7\r\n";

// Each value after set= names the point "att-point" followed by that value: the first is the
// owner, and the next two fill the owner's first and second arrays with point indexes, or -1 when
// no such point exists. For example, "set=1 2 3" over att-point1..3 gives owner index 0, first 1
// and second 2. From LongTokenCut and UnknownTypeWordIgnored, W sets 0x2 and N adds 0x1.
INSTANTIATE_TEST_SUITE_P(
    Lines, QM_FileUserData,
    ::testing::Values(
        UserDataCase{"TypeWords", {{"a", "type=SP WF\r\n"}}, 0x4200, 0, -1, -1, 0},
        UserDataCase{"UnknownTypeWordIgnored", {{"a", "type=N XX W\r\n"}}, 0x3, 0, -1, -1, 0},
        UserDataCase{"AllTypeWords", {{"a", "type=N W T S OS WS SP SB HP WH WA WF\r\n"}}, 0x7F8F, 0, -1, -1, 0},
        UserDataCase{"SetOfThree",
                     {{"att-point1", "type=N W\r\nset=1 2 3\r\n"}, {"att-point2", nullptr}, {"att-point3", nullptr}},
                     0x3,
                     1,
                     1,
                     2,
                     0},
        UserDataCase{
            "SetWithMissingMember", {{"att-point1", "set=1 2 3\r\n"}, {"att-point3", nullptr}}, 0, 1, -1, 1, 0},
        UserDataCase{"SetWithUnknownOwnerIgnored", {{"att-point1", "set=9 1 1\r\n"}}, 0, 0, -1, -1, 0},
        UserDataCase{"ValuesPastTheThirdIgnored", {{"att-point1", "set=1 1 1 1 1\r\n"}}, 0, 1, 0, 0, 0},
        UserDataCase{"LastSizeWins", {{"a", "size=7\r\n"}, {"b", "size=9\r\n"}}, 0, 0, -1, -1, 9},
        UserDataCase{"SizeIsTheLeadingInteger", {{"a", "size=12abc\r\n"}}, 0, 0, -1, -1, 12},
        UserDataCase{"SizeClampsHigh", {{"a", "size=99999999999999\r\n"}}, 0, 0, -1, -1, 2147483647},
        UserDataCase{"SizeClampsLow", {{"a", "size=-99999999999999\r\n"}}, 0, 0, -1, -1, -2147483647 - 1},
        // An unknown key takes no value: "x\r\ntype" becomes one key and the flags are lost.
        UserDataCase{"UnknownKeySwallowsTheNextKey", {{"a", "kind=x\r\ntype=N\r\n"}}, 0, 0, -1, -1, 0},
        // Bare LF line ends: the value list runs on into the next line.
        UserDataCase{"BareLineFeedsDoNotSplit", {{"a", "type=N\nsize=5\n"}}, 0, 0, -1, -1, 0},
        UserDataCase{"LongTokenCut", {{"a", kLongTypeLine.c_str()}}, 0x2, 0, -1, -1, 0},
        UserDataCase{"TokenOf255Kept", {{"a", kSize255.c_str()}}, 0, 0, -1, -1, 7},
        UserDataCase{"TokenOf256Cut", {{"a", kSize256.c_str()}}, 0, 0, -1, -1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Six set lines for one owner fill only five slots, and the sixth line is dropped. Each line names
// a single member, att-point2 through att-point6, so the first arrays read 1 to 5 and the second
// arrays stay -1.
TEST(QM_FileUserDataSets, AnOwnerHoldsAtMostFiveSets)
{
    std::string lines;
    for (int i = 0; i < 6; ++i)
        lines += "set=1 " + std::to_string(i + 2) + "\r\n";
    std::vector<std::unique_ptr<QM_Object>> records;
    records.push_back(bftest::MakeAttachmentPoint("att-point1", lines.c_str()));
    for (int i = 2; i <= 7; ++i)
        records.push_back(bftest::MakeAttachmentPoint(("att-point" + std::to_string(i)).c_str(), nullptr));
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    QM_AttachmentPt* owner = file.GetAttachmentPoint(0);
    EXPECT_EQ(owner->setCount, 5);
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(owner->setFirst[s], s + 1);
        EXPECT_EQ(owner->setSecond[s], -1);
    }
}

// The member value is "att-point", 70 z's and "qqq". Cut to 79 characters it is exactly the second
// point's name, found at index 1.
TEST(QM_FileUserDataSets, MemberNamesAreCutAt79Characters)
{
    // "att-point" and 70 more characters: a longer value finds the point by its first 79.
    const std::string tail(70, 'z');
    const std::string pointName = "att-point" + tail;
    std::vector<std::unique_ptr<QM_Object>> records;
    records.push_back(bftest::MakeAttachmentPoint("att-point1", ("set=1 " + tail + "qqq\r\n").c_str()));
    records.push_back(bftest::MakeAttachmentPoint(pointName.c_str(), nullptr));
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    EXPECT_EQ(file.GetAttachmentPoint(0)->setFirst[0], 1);
}

// --- Axis conversion ------------------------------------------------------------------------

TEST(QM_FileAxes, ConvertsTransformsAndVerticesOnce)
{
    // The transform is a rotation about x plus the translation 1, 2, 3. Conversion swaps y with z
    // in both rows and columns, so row 1 {0, c, s} becomes {0, c, -s} and the translation becomes
    // 1, 3, 2. Vertices and normals swap y and z as well.
    const float a = 0.5f, c = std::cos(a), s = std::sin(a);
    auto geo = std::make_unique<QM_GeoObject>();
    geo->name = "g";
    const float rows[4][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}, {1, 2, 3}};
    std::memcpy(geo->nodeTM.rows, rows, sizeof rows);
    geo->mesh = bftest::MakeTriangleMesh();
    geo->mesh.vertices[0] = {1, 2, 3};
    geo->mesh.normals = {{{0, 0, 1}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    auto light = bftest::MakeLight(true);
    std::memcpy(light->nodeTM.rows, rows, sizeof rows);
    const QM_NodeTM target = light->targetTM;
    std::vector<std::unique_ptr<QM_Object>> records;
    records.push_back(std::move(geo));
    records.push_back(std::move(light));
    QM_File file;
    ASSERT_TRUE(ReadBytes(file, FileOf(std::move(records))));
    file.ConvertAxes();
    const float expect[4][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}, {1, 3, 2}};
    for (const QM_NodeTM* tm : {&file.GeoObjects()[0]->nodeTM, &file.GetLight(0)->nodeTM}) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(tm->rows[r][k], expect[r][k], 1e-6f) << r << "," << k;
        }
    }
    const QM_Mesh& mesh = file.GeoObjects()[0]->mesh;
    EXPECT_EQ(mesh.vertices[0].y, 3.0f);
    EXPECT_EQ(mesh.vertices[0].z, 2.0f);
    EXPECT_EQ(mesh.normals[0].face.y, 1.0f);
    EXPECT_EQ(mesh.normals[0].c.y, 9.0f);
    // Target transforms are left alone.
    EXPECT_EQ(std::memcmp(file.GetLight(0)->targetTM.rows, target.rows, sizeof target.rows), 0);

    // A second call changes nothing: the flag set by the first call stops a second swap.
    file.ConvertAxes();
    EXPECT_TRUE(file.IsConverted());
    EXPECT_EQ(mesh.vertices[0].y, 3.0f);
    EXPECT_NEAR(file.GeoObjects()[0]->nodeTM.rows[1][2], -s, 1e-6f);
}

// --- Writer, export and hostile bytes -------------------------------------------------------

TEST(QM_FileWriter, SavedLoadedAndSavedAgainGivesIdenticalBytes)
{
    // Fixture bytes, loaded and saved again, must be identical. The index counts and lookups that
    // follow also pin down what the golden model contains.
    auto fixture = bftest::MakeGoldenModel();
    const auto first = bftest::SaveToBytes(*fixture);
    ASSERT_FALSE(first.empty());
    bftest::TempDir dir;
    const auto path = dir.Path() / "golden.qmf";
    ASSERT_TRUE(fixture->Save(path.c_str()));
    QM_File loaded;
    qw::DiagnosticsCapture cap;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_TRUE(loaded.ReadOk());
    EXPECT_EQ(cap.output, "");
    EXPECT_EQ(bftest::SaveToBytes(loaded), first);

    EXPECT_EQ(loaded.GeoObjects().size(), 2u);
    EXPECT_EQ(loaded.CollisionObjects().size(), 5u);
    EXPECT_EQ(loaded.AttachmentPoints().size(), 4u);
    EXPECT_EQ(loaded.Lights().size(), 2u);
    EXPECT_EQ(loaded.Cameras().size(), 1u);
    EXPECT_EQ(loaded.DataTags().size(), 1u);
    EXPECT_EQ(loaded.ConstraintSolvers().size(), 1u);
    EXPECT_EQ(loaded.Links().size(), 5u);
    EXPECT_EQ(loaded.GetSizeValue(), 9);
    EXPECT_EQ(loaded.FindAttachmentPoint("HookPoint"), 3);
    EXPECT_EQ(loaded.GetAttachmentPoint(0)->typeFlags, 0x3u);
    EXPECT_EQ(loaded.GetAttachmentPoint(1)->typeFlags, 0x4200u);
    EXPECT_EQ(std::string(loaded.GetSimulation()->GetName()), "world");
    EXPECT_EQ(std::string(loaded.GetRBCollection()->GetName()), "bodies");
    for (QM_GeoObject* g : loaded.GeoObjects())
        EXPECT_GT(g->mesh.compiledCount, 0);
}

// An empty material list and an empty object list write no block at all, so the saved bytes are
// the bare header and the text export is empty.
TEST(QM_FileWriter, AbsentOrEmptyBlocksWriteNothing)
{
    QM_File file;
    file.SetMaterialList(std::make_unique<QM_MaterialList>());
    file.SetObjectList(std::make_unique<QM_ObjectList>());
    EXPECT_EQ(bftest::SaveToBytes(file), Header().Data());
    QM_Stream text;
    text.OpenMemoryWrite(QM_Stream::kModeText);
    EXPECT_TRUE(file.WriteText(&text));
    EXPECT_EQ(text.Text(), "");
}

// Save into this stream fails, and so does Commit; the file already at the path keeps its old
// content.
TEST(QM_FileWriter, FailedSaveLeavesTheTargetAlone)
{
    bftest::TempDir dir;
    const auto path = dir.Write("keep.qmf", std::string("old"));
    auto fixture = bftest::MakeGoldenModel();
    QM_Stream s;
    ASSERT_TRUE(s.OpenForWrite(path.c_str(), QM_Stream::kModeBinary, 100));
    qw::DiagnosticsCapture cap;
    EXPECT_FALSE(fixture->Save(&s));
    EXPECT_FALSE(s.Commit());
    EXPECT_EQ(bftest::ReadFileText(path), "old");
}

// At level 300 the indent stops at 255 tabs. The record line and its field lines then share the
// same indent, since fields cannot go one deeper.
TEST(QM_FileText, DeepRecordsStopIndentingAt255Tabs)
{
    QM_NodeTM tm = bftest::MakeNodeTM("deep");
    const std::string text = bftest::WriteText(tm, 300);
    const auto lines = modeltest::Lines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], std::string(255, '\t') + "*NODE_NAME\tdeep");
    EXPECT_EQ(lines[0], std::string(255, '\t') + "*NODE_TM");
}

// Spring type 3 stops the export: WriteText answers false and the light after the spring is never
// written.
TEST(QM_FileText, StopsAtASpringOfUnknownType)
{
    auto list = std::make_unique<QM_ObjectList>();
    auto spring = std::make_unique<QM_HavokSpring>();
    spring->name = "bad";
    spring->springType = 3;
    list->Append(std::move(spring));
    list->Append(bftest::MakeLight(false));
    QM_File file;
    file.SetObjectList(std::move(list));
    QM_Stream text;
    text.OpenMemoryWrite(QM_Stream::kModeText);
    qw::DiagnosticsCapture cap;
    EXPECT_FALSE(file.WriteText(&text));
    EXPECT_EQ(text.Text().find("*LIGHT"), std::string::npos);
}

// Loaded from a file a window at a time, the fixture is the model its bytes make in one piece,
// compiled meshes included, whether the window splits every record or holds the file whole.
TEST(QM_FileLoad, AFileReadAWindowAtATimeGivesTheSameModel)
{
    auto fixture = bftest::MakeGoldenModel();
    const auto bytes = bftest::SaveToBytes(*fixture);
    QM_File whole;
    ASSERT_TRUE(ReadBytes(whole, bytes));
    bftest::TempDir dir;
    const std::string path = dir.Write("golden.qmf", bytes).string();
    // Window sizes run from one byte, which splits every record, up to one larger than the whole
    // file. Each must give the same saved bytes and the same compiled mesh data as the one-piece
    // read.
    for (std::size_t window : {1, 13, 100, 4096, 1 << 20}) {
        QM_Stream s;
        s.SetWindowBytes(window);
        ASSERT_TRUE(s.Open(path.c_str(), QM_Stream::kModeBinary));
        ASSERT_TRUE(s.ReadBinaryHeader());
        QM_File file;
        ASSERT_TRUE(file.Read(&s)) << window;
        file.CompileMeshes();
        EXPECT_EQ(bftest::SaveToBytes(file), bytes) << window;
        ASSERT_EQ(file.GeoObjects().size(), whole.GeoObjects().size());
        for (std::size_t i = 0; i < file.GeoObjects().size(); ++i) {
            const QM_Mesh& a = file.GeoObjects()[i]->mesh;
            const QM_Mesh& b = whole.GeoObjects()[i]->mesh;
            EXPECT_EQ(a.compiledIndices, b.compiledIndices);
            ASSERT_EQ(a.compiledVertices.size(), b.compiledVertices.size());
            EXPECT_EQ(std::memcmp(a.compiledVertices.data(), b.compiledVertices.data(),
                                  a.compiledVertices.size() * sizeof(QM_CompiledVertex)),
                      0);
        }
    }
}

// Every prefix loads without fault, and a stream holding a few bytes at a time reads every
// seventh as the whole bytes do, messages included.
TEST(QM_FileHostile, EveryPrefixOfTheFixtureLoadsWithoutFault)
{
    auto fixture = bftest::MakeGoldenModel();
    const auto bytes = bftest::SaveToBytes(*fixture);
    ASSERT_FALSE(bytes.empty());
    // Every length from 0 to the full size is read. Every seventh prefix is also read with a
    // 5-byte window, and since the same capture collects both reads, equal messages show as the
    // first output twice. Export and axis conversion then run on whatever partial model was left.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        qw::DiagnosticsCapture cap;
        QM_File file;
        ReadBytes(file, prefix);
        if (n % 7 == 0) {
            const std::string output = cap.output;
            QM_File windowed;
            ReadBytes(windowed, prefix, 5);
            ASSERT_EQ(cap.output, output + output) << n;
            ASSERT_EQ(bftest::SaveToBytes(windowed), bftest::SaveToBytes(file)) << n;
        }
        QM_Stream text;
        text.OpenMemoryWrite(QM_Stream::kModeText);
        file.WriteText(&text);
        file.ConvertAxes();
    }
}

// Bytes of no model at all: one line for the header and one naming the file, the offset and the
// count of the words that start no block, however many there are; the empty file says it is empty.
TEST(QM_FileHostile, NonModelBytesAreNamedInAFewLines)
{
    bftest::TempDir dir;
    ByteBuilder garbage;
    garbage.Str("BM");
    // There are 20000 distinct words after "BM", and they are reported in one line as a count with
    // offset 2, not as one line per word.
    for (int i = 0; i < 20000; ++i)
        garbage.U32(0x77777777u + std::uint32_t(i));
    const std::string path = dir.Write("garbage.qmf", garbage.Data()).string();
    QM_File file;
    qw::DiagnosticsCapture cap;
    EXPECT_TRUE(file.Load(path.c_str())); // the header failed; the words are unknown blocks
    EXPECT_FALSE(file.ReadOk());
    // The header reading stopped after "BM" failed its magic; the rest are the words.
    EXPECT_EQ(cap.output, "Model file " + path + ": it is not a model file (no model header)\nModel file " + path +
                              ": 20000 words of unknown data from offset 2 skipped\n");

    // An empty file still opens, so Load answers true, but it gives only the single "it is empty"
    // message.
    const std::string empty = dir.Write("empty.qmf", std::string()).string();
    QM_File none;
    qw::DiagnosticsCapture emptyCap;
    EXPECT_TRUE(none.Load(empty.c_str()));
    EXPECT_FALSE(none.ReadOk());
    EXPECT_EQ(emptyCap.output, "Model file " + empty + ": it is empty\n");
}

} // namespace
