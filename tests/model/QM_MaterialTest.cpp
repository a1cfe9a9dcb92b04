/*
 * Checks materials, their lists, textures and scene records. It covers reading hand-built and
 * older-version bytes, round trips, lookups by position, colour unpacking and the words printed in
 * text form. Lists are fed without their own type code, while each member carries one. Reading
 * keeps stored reference numbers, and writing renumbers members by position. Failure cases patch
 * one length word and check that only that member is dropped, or that a short header is reported
 * on the debugger output rather than in a message box.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ModelTestUtil.h"
#include "services/base/qwDiagnostics.h"

namespace {

using bftest::ByteBuilder;
using modeltest::HasLine;
using modeltest::Text;

// A material as stored inside a list: its own type code first.
void MaterialBytes(ByteBuilder& b, std::int32_t refNo, const char* name)
{
    // The body holds the reference number, the name, the class "Standard", then fixed words. The
    // header before it is type code 8, version 2 and the measured body size.
    ByteBuilder body;
    body.I32(refNo);
    Text(body, name);
    Text(body, "Standard");
    body.U32(1).U32(2).U32(3).F32(0).F32(0).F32(0).F32(0).I32(12).F32(0).F32(0).U32(0).I32(1).U32(0).U32(0);
    b.I32(8).I32(2).U32(static_cast<std::uint32_t>(body.Size())).Bytes(body.Data());
}

TEST(QM_MaterialList, StoredReferenceNumbersReplacePositionsAndWritingStampsPositions)
{
    ByteBuilder b;
    // List header: version 2, a body-size word of 0 and a count of 3. The read succeeds with that
    // size word.
    b.I32(2).U32(0).I32(3);
    MaterialBytes(b, 5, "a");
    MaterialBytes(b, 6, "b");
    MaterialBytes(b, 7, "c");
    QM_Stream s;
    s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
    QM_MaterialList list;
    ASSERT_TRUE(list.Read(&s));
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetMaterial(i)->refNo, 5 + i);
    // Writing ignores the stored 5, 6, 7 and stamps the positions 0, 1, 2, which the second read
    // returns.
    auto bytes = bftest::WithoutTypeCode(bftest::WriteBinary(list));
    QM_Stream r;
    r.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_MaterialList back;
    ASSERT_TRUE(back.Read(&r));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.GetMaterial(i)->refNo, i);
}

TEST(QM_MaterialList, RoundTripsItsMaterials)
{
    QM_MaterialList list;
    list.Append(bftest::MakeMaterial("a", 1));
    list.Append(bftest::MakeMaterial("b", 0));
    auto back = modeltest::RoundTrip(list, false);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetCount(), 2);
    // Member order is kept, so position 1 is the second material appended.
    EXPECT_STREQ(back->GetMaterial(1)->GetName(), "b");
    auto lines = modeltest::Lines(bftest::WriteText(list));
    EXPECT_EQ(lines[0], "*MATERIAL_LIST");
    EXPECT_EQ(lines[2], "\t*MATERIAL_COUNT\t2");
}

TEST(QM_MaterialList, AFailingMemberWithAGoodBodySizeIsDroppedAndTheOthersRead)
{
    ByteBuilder b;
    b.I32(2).U32(0).I32(3);
    MaterialBytes(b, 0, "a");
    const std::size_t second = b.Size();
    MaterialBytes(b, 1, "b");
    MaterialBytes(b, 2, "c");
    auto bytes = b.Data();
    // The second material's class text claims more bytes than the data holds.
    const std::size_t classLengthAt = second + 12 + 4 + 6;
    const std::uint32_t huge = 0xFFFFFFF0;
    std::memcpy(bytes.data() + classLengthAt, &huge, 4);
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_MaterialList list;
    // The list still succeeds. The second member's good body size lets reading move on to the
    // third, and only a line on the debugger output records the loss.
    EXPECT_TRUE(list.Read(&s));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetMaterial(0)->GetName(), "a");
    EXPECT_STREQ(list.GetMaterial(1)->GetName(), "c");
    EXPECT_NE(cap.output.find("ERROR Reading Material\n"), std::string::npos);
}

TEST(QM_MaterialList, HeaderFailureGoesToTheDebuggerOutput)
{
    auto bytes = ByteBuilder().I32(2).Data();
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_MaterialList list;
    EXPECT_FALSE(list.Read(&s));
    // A list that ends after its version word fails at once. The message starts with a newline,
    // and no box is raised.
    EXPECT_EQ(cap.output, "\nError Reading Material List\n");
    EXPECT_TRUE(cap.boxes.empty());
}

TEST(QM_Material, WithoutMapsOrSubMaterialsEndsWithTwoZeroWords)
{
    QM_Material m;
    m.name = "steel";
    m.materialClass = "Std";
    auto bytes = bftest::WriteBinary(m);
    // ComputeSize is pinned for these two short texts with no maps and no sub-materials.
    EXPECT_EQ(m.ComputeSize(), 68u + 6 + 4);
    ASSERT_EQ(bytes.size(), 12u + m.bodySize);
    // The final two words are the empty map and sub-material counts.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 8, bytes.end()), std::vector<std::uint8_t>(8, 0));
}

TEST(QM_Material, RoundTripsWithMapsAndSubMaterialsTwoLevelsDeep)
{
    // Two maps and two sub-materials, each with its own sub-materials. Names are built by
    // appending a letter, as in "root.b.a".
    auto m = bftest::MakeMaterial("root", 2);
    auto back = modeltest::RoundTrip(*m, true);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->maps->GetCount(), 2);
    EXPECT_EQ(back->GetTexture(0)->subTextures->GetCount(), 1);
    ASSERT_EQ(back->subMaterials->GetCount(), 2);
    // The grandchild ends the nesting with an empty sub-material list.
    EXPECT_EQ(back->GetSubMaterial(1)->GetSubMaterial(0)->subMaterials->GetCount(), 0);
    EXPECT_STREQ(back->GetSubMaterial(1)->GetSubMaterial(0)->GetName(), "root.b.a");
    // After writing, refNo equals position, so the second sub-material reads back as 1.
    EXPECT_EQ(back->GetSubMaterial(1)->refNo, 1);
}

TEST(QM_Material, LookupsByPosition)
{
    auto m = bftest::MakeMaterial("m", 1);
    // Lookups return null for a negative index and for one at or past the count. An empty list
    // behaves the same way.
    EXPECT_EQ(m->GetTexture(-1), nullptr);
    EXPECT_EQ(m->GetTexture(2), nullptr);
    ASSERT_NE(m->GetTexture(0), nullptr);
    EXPECT_STREQ(m->GetTexture(0)->GetName(), "diffuse");
    EXPECT_EQ(m->GetSubMaterial(-1), nullptr);
    EXPECT_EQ(m->GetSubMaterial(2), nullptr);
    EXPECT_STREQ(m->GetSubMaterial(1)->GetName(), "m.b");
    QM_MaterialList list;
    EXPECT_EQ(list.GetMaterial(0), nullptr);
}

TEST(QM_Material, ColourGettersAnswerTheBytesLowestFirst)
{
    QM_Material m;
    m.diffuse = 0xFF804020;
    auto c = m.GetDiffuse();
    // The lowest byte is the first component: 0xFF804020 unpacks as 0x20, 0x40 and 0x80 over 255,
    // and the top byte 0xFF gives 1.0.
    EXPECT_FLOAT_EQ(c[0], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(c[1], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(c[2], 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
}

struct WordCase
{
    const char* what;
    std::function<void(QM_Material&)> set;
    const char* line;
    bool present;
};

class MaterialTextLine : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(MaterialTextLine, PrintsTheValueWord)
{
    QM_Material m;
    // A single texture with no sub-textures is appended first, so the Tex setters always find
    // texture 0.
    auto t = bftest::MakeTexture("t", 0);
    t->subTextures->Clear();
    m.maps->Append(std::move(t));
    GetParam().set(m);
    std::string text = bftest::WriteText(m);
    EXPECT_EQ(HasLine(text, GetParam().line), GetParam().present) << text;
}

auto Tex(std::function<void(QM_Texture&)> f)
{
    // The texture setter is captured by value, so the returned lambda keeps its own copy.
    return [f](QM_Material& m) { f(*m.GetTexture(0)); };
}

INSTANTIATE_TEST_SUITE_P(
    Words, MaterialTextLine,
    ::testing::Values(WordCase{"shading13", [](QM_Material& m) { m.shading = 13; }, "\t*MATERIAL_SHADING\tOther", true},
                      WordCase{"shading7", [](QM_Material& m) { m.shading = 7; }, "\t*MATERIAL_SHADING\tOther", true},
                      WordCase{"shading10", [](QM_Material& m) { m.shading = 10; }, "\t*MATERIAL_SHADING\tPhong", true},
                      WordCase{"xp0", [](QM_Material& m) { m.xpType = 0; }, "\t*MATERIAL_XP_TYPE\tOther", true},
                      WordCase{"xp3", [](QM_Material& m) { m.xpType = 3; }, "\t*MATERIAL_XP_TYPE\tAdditive", true},
                      WordCase{"flags21a", [](QM_Material& m) { m.flags = 0x21; }, "\t*MATERIAL_TWOSIDED", true},
                      WordCase{"flags21b", [](QM_Material& m) { m.flags = 0x21; }, "\t*MATERIAL_FALLOFF\tOut", true},
                      WordCase{"flags0a", [](QM_Material& m) { m.flags = 0; }, "\t*MATERIAL_FALLOFF\tIn", true},
                      WordCase{"flags0b", [](QM_Material& m) { m.flags = 0; }, "\t*MATERIAL_TWOSIDED", false},
                      WordCase{"colour255", [](QM_Material& m) { m.ambient = 255; }, "\t*MATERIAL_AMBIENT\t0xff", true},
                      WordCase{"absentName", [](QM_Material& m) { m.name.reset(); }, "\t*MATERIAL_NAME\t", true},
                      WordCase{"kind12", Tex([](QM_Texture& t) { t.mapKind = 12; }), "\t\t\t*MAP_NAME", true},
                      WordCase{"kind14", Tex([](QM_Texture& t) { t.mapKind = 14; }), "\t\t\tMAP_UNKNOWN", true},
                      WordCase{"type5", Tex([](QM_Texture& t) { t.mapType = 5; }), "\t\t\t*MAP_TYPE\tUNKNOWN", true},
                      WordCase{"filter2", Tex([](QM_Texture& t) { t.filter = 2; }), "\t\t\t*BITMAP_FILTER\tNone", true},
                      WordCase{"invert0", Tex([](QM_Texture& t) { t.invert = 0; }), "\t\t\t*BITMAP_INVERT", false},
                      WordCase{"noise", Tex([](QM_Texture& t) { t.noiseAmount = 0.5f; }),
                               "\t\t\t*UVW_NOUSE_AMT\t0.500000", true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(QM_Material, TextFormLayout)
{
    QM_Material m;
    // The percent sign must print as it stands.
    m.name = "50% grey";
    m.maps->Append(std::make_unique<QM_Texture>());
    auto lines = modeltest::Lines(bftest::WriteText(m));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "*MATERIAL");
    EXPECT_EQ(lines[1], "{");
    // A default material prints refNo 0 before its name.
    EXPECT_EQ(lines[2], "\t*MATERIAL_REF_NO\t0");
    EXPECT_EQ(lines[3], "\t*MATERIAL_NAME\t50% grey");
    // The texture list sits one level in, so its count line has two tabs.
    EXPECT_TRUE(HasLine(bftest::WriteText(m), "\t*TEXTURE_LIST"));
    EXPECT_TRUE(HasLine(bftest::WriteText(m), "\t\t*TEXTURE_COUNT\t1"));
    EXPECT_EQ(lines.back(), "}");
}

// A texture of an older version, as its own list member would store it.
std::vector<std::uint8_t> OldTexture(std::int32_t version)
{
    // The body holds the name, class and file-name texts, then fixed words and nine floats. A
    // colour-map word is added from version 3 and a map channel from version 4, and the last word
    // is 0.
    ByteBuilder body;
    Text(body, "map");
    Text(body, "Bitmap");
    Text(body, "a.bmp");
    body.F32(1).I32(1).I32(0);
    for (int i = 0; i < 9; ++i)
        body.F32(float(i));
    body.I32(4).F32(0.5f).U32(1);
    // This word is absent before version 3, so colorMapEnable reads as 0.
    if (version >= 3)
        body.U32(1);
    body.I32(1);
    // This word is absent before version 4, so mapChannel reads as 1.
    if (version >= 4)
        body.I32(3);
    body.U32(0);
    ByteBuilder b;
    // QM_Texture::Read is given the bytes starting at this type code 15.
    b.I32(15).I32(version).U32(static_cast<std::uint32_t>(body.Size())).Bytes(body.Data());
    return b.Data();
}

TEST(QM_Texture, VersionGates)
{
    for (std::int32_t version : {2, 3, 4}) {
        QM_Stream s;
        auto bytes = OldTexture(version);
        s.OpenMemory(bytes, QM_Stream::kModeBinary);
        QM_Texture t;
        ASSERT_TRUE(t.Read(&s)) << version;
        // Each version must be consumed exactly, so the gated words are read only when present.
        EXPECT_EQ(s.Remaining(), 0u);
        EXPECT_EQ(t.colorMapEnable, version >= 3 ? 1u : 0u);
        EXPECT_EQ(t.filter, 1);
        EXPECT_EQ(t.mapChannel, version >= 4 ? 3 : 1);
        EXPECT_EQ(t.noiseLevel, 4);
    }
}

TEST(QM_Texture, AnOldTextureIsWrittenInTheCurrentLayout)
{
    auto back = bftest::ReadRecord<QM_Texture>(OldTexture(2));
    ASSERT_TRUE(back);
    // The read keeps the stored version 2, but writing uses the version 4 layout, which rereads
    // with the default map channel 1.
    EXPECT_EQ(back->version, 2);
    auto bytes = bftest::WriteBinary(*back);
    auto again = bftest::ReadRecord<QM_Texture>(bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->version, 4);
    EXPECT_EQ(again->mapChannel, 1);
    // A second write produces the same bytes, so the upgrade does not drift.
    EXPECT_EQ(bftest::WriteBinary(*again), bytes);
}

TEST(QM_Texture, RoundTripsWithSubTextures)
{
    auto t = bftest::MakeTexture("t", 2);
    auto back = modeltest::RoundTrip(*t, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->subTextures->GetCount(), 2);
}

TEST(QM_TextureList, RoundTripsAndReadsItsOwnCode)
{
    QM_TextureList list;
    list.Append(bftest::MakeTexture("a", 0));
    list.Append(bftest::MakeTexture("b", 1));
    auto back = modeltest::RoundTrip(list, true);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetTexture(1)->GetName(), "b");
}

TEST(QM_Scene, RoundTripsAndPrintsItsLines)
{
    QM_Scene scene = bftest::MakeScene();
    auto back = modeltest::RoundTrip(scene, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lastFrame, 100);
    // The size is 28 fixed bytes plus the text length of the file name.
    EXPECT_EQ(scene.ComputeSize(), 28u + QM_TextLength(scene.fileName));
    auto text = bftest::WriteText(scene);
    // Backslashes in the file name print unescaped, and this ambient colour prints as eight hex
    // digits.
    EXPECT_TRUE(HasLine(text, "\t*SCENE_FILENAME\tC:\\Models\\Dozer.max"));
    EXPECT_TRUE(HasLine(text, "\t*SCENE_AMBIENT_STATIC\t0xff0a0a0a"));
}

TEST(QM_Scene, ReadFailureGoesToTheDebuggerOutput)
{
    // Version 2 and a size of 40 are followed by only one more word, so the read fails partway.
    // The message goes to the debugger output.
    auto bytes = ByteBuilder().I32(2).U32(40).U32(3).Data();
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_Scene scene;
    EXPECT_FALSE(scene.Read(&s));
    EXPECT_EQ(cap.output, "Error Reading QM_Scene Data\n");
}

} // namespace
