/*
 * Feeds corrupt binary input to the header, mesh, transform, material-list and object-list
 * readers. Each must return the expected result and still leave a diagnostic. Cases are built
 * either by writing a valid object and patching one word, or by writing counts and sizes that the
 * data cannot back. Two further tests check the sub-material nesting cap, and that every truncated
 * prefix of a material list reads without a crash.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ModelTestUtil.h"
#include "services/base/qwDiagnostics.h"

namespace {

using bftest::ByteBuilder;
using modeltest::Text;

enum class Reader
{
    Header,
    Mesh,
    NodeTM,
    MaterialList,
    ObjectList,
};

struct HostileCase
{
    const char* what;
    Reader reader;
    std::vector<std::uint8_t> bytes;
    bool readsAtAll; // an over-long count may still give the members that are there
};

// Opens the bytes as a binary memory stream and runs one reader on them. The trailing return
// covers an enum value outside the listed ones.
bool ReadWith(Reader reader, const std::vector<std::uint8_t>& bytes)
{
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    switch (reader) {
    case Reader::Header:
        return s.ReadBinaryHeader();
    case Reader::Mesh:
        return QM_Mesh().Read(&s);
    case Reader::NodeTM:
        return QM_NodeTM().Read(&s);
    case Reader::MaterialList:
        return QM_MaterialList().Read(&s);
    case Reader::ObjectList:
        return QM_ObjectList().Read(&s);
    }
    return false;
}

std::vector<std::uint8_t> MeshWithCounts(std::int32_t nv, std::int32_t nf)
{
    // Type code 16, version 4, a claimed body size of 100 and six count words are followed by only
    // 64 zero bytes, so any count that needs more data must fail.
    return ByteBuilder().I32(16).I32(4).U32(100).I32(0).I32(nv).I32(nf).I32(0).I32(0).I32(-1).Fill(0, 64).Data();
}

std::vector<std::uint8_t> MeshWithBadChannel()
{
    QM_Mesh mesh = bftest::MakeFullMesh();
    auto bytes = bftest::WriteBinary(mesh);
    // The first channel descriptor's texture-vertex count: past the channel total of 3.
    const std::size_t descriptors = 12 + 24 + 12 * 5 + 16 * 4 + 12 * 3 + 12 * 4 + 4;
    const std::int32_t big = 3;
    std::memcpy(bytes.data() + descriptors + 8, &big, 4);
    std::memcpy(bytes.data() + descriptors + 12, &big, 4); // first 3 + count 3 > 3
    return bytes;
}

// Materials nested through their sub-material lists, each one level inside the last.
std::vector<std::uint8_t> DeepMaterials(int depth)
{
    auto root = std::make_unique<QM_Material>();
    QM_Material* at = root.get();
    for (int i = 0; i < depth; ++i) {
        auto sub = std::make_unique<QM_Material>();
        QM_Material* next = sub.get();
        at->subMaterials->Append(std::move(sub));
        at = next;
    }
    QM_MaterialList list;
    list.Append(std::move(root));
    return bftest::WithoutTypeCode(bftest::WriteBinary(list));
}

std::vector<std::uint8_t> HugeObjectList()
{
    auto list = bftest::MakeObjectListOfGeoObjects(2);
    auto bytes = bftest::WithoutTypeCode(bftest::WriteBinary(*list));
    const std::int32_t huge = 0x7FFFFFFF;
    // Offset 8 skips the version and size words and lands on the member count.
    std::memcpy(bytes.data() + 8, &huge, 4);
    return bytes;
}

class HostileInput : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileInput, FailsOrEndsWithADiagnostic)
{
    const HostileCase& c = GetParam();
    qw::DiagnosticsCapture cap;
    bool ok = ReadWith(c.reader, c.bytes);
    // When readsAtAll is true the read succeeds with the data that is there, but a diagnostic must
    // still appear.
    EXPECT_EQ(ok, c.readsAtAll);
    EXPECT_TRUE(!cap.output.empty() || !cap.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    ::testing::Values(HostileCase{"negativeVertexCount", Reader::Mesh, MeshWithCounts(-1, 1), false},
                      HostileCase{"hugeFaceCount", Reader::Mesh, MeshWithCounts(3, 0x7FFFFFFF), false},
                      HostileCase{"hugeTextLength", Reader::NodeTM,
                                  ByteBuilder().I32(17).I32(2).U32(60).U32(0xFFFFFFFF).Data(), false},
                      HostileCase{"userDataPastTheEnd", Reader::Header,
                                  ByteBuilder().Str("QMI").U32(1).U32(0x7FFFFFF0).Data(), false},
                      HostileCase{"channelPastItsTotal", Reader::Mesh, MeshWithBadChannel(), false},
                      HostileCase{"materialsFortyDeep", Reader::MaterialList, DeepMaterials(40), true},
                      HostileCase{"objectListCountPastTheData", Reader::ObjectList, HugeObjectList(), true}),
    [](const auto& info) { return std::string(info.param.what); });

// How many materials deep the first chain of sub-materials goes.
int ChainDepth(const std::vector<std::uint8_t>& bytes)
{
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_MaterialList list;
    EXPECT_TRUE(list.Read(&s));
    int depth = 0;
    // Follows only sub-material 0 at each level, until there is none.
    for (QM_Material* m = list.GetMaterial(0); m; m = m->GetSubMaterial(0))
        ++depth;
    return depth;
}

TEST(QM_Nesting, MaterialsPastTheCapFailAndTheirOwnersDropThem)
{
    qw::DiagnosticsCapture cap;
    // The top list, then per level a material and its sub-material list: 16 materials reach
    // level 32, so a sixteenth material with sub-materials fails and is dropped.
    EXPECT_EQ(ChainDepth(DeepMaterials(15)), 16);
    EXPECT_TRUE(cap.boxes.empty());
    // With one more level, the deepest material that has sub-materials fails and is dropped, so
    // the chain stops one short.
    EXPECT_EQ(ChainDepth(DeepMaterials(16)), 15);
    ASSERT_FALSE(cap.boxes.empty());
    EXPECT_EQ(cap.boxes[0].text, "Error Reading QM_Material Data");
}

TEST(QM_Truncation, EveryPrefixOfAMaterialListReadsWithoutFault)
{
    QM_MaterialList list;
    list.Append(bftest::MakeMaterial("a", 1));
    auto bytes = bftest::WithoutTypeCode(bftest::WriteBinary(list));
    qw::DiagnosticsCapture cap;
    // Prefix results are ignored: each prefix only has to read without a crash, and cap keeps the
    // diagnostics from showing.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        ReadWith(Reader::MaterialList, prefix);
    }
    // The full bytes must still read after all the failed prefixes.
    EXPECT_TRUE(ReadWith(Reader::MaterialList, bytes));
}

} // namespace
