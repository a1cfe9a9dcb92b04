/*
 * Tests for reading and writing the model object list and the record pieces it shares: the
 * type-name table, the record header, optional texts, the factory, and skipping unknown or damaged
 * members. Each test builds bytes with ByteBuilder, opens a QM_Stream over them and checks counts,
 * leftover bytes and what DiagnosticsCapture saw. List bytes start after the list's own type code:
 * a version, a body size, then a member count at offset 8. Each member starts with a 12-byte
 * header of type code, version and body size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ModelTestUtil.h"
#include "services/base/qwDiagnostics.h"

namespace {

using bftest::ByteBuilder;
using modeltest::Text;

// The exact warning the reader prints for each member whose type code the factory doesn't create.
constexpr const char* kUnknown = "**** WARNING **** Encountered Unknown QMF Object Type\n";

// The table has 57 entries, indices 0 to 56; an index past either end gives "*NULL" rather than
// failing.
TEST(QM_TypeNames, TableHoldsAllCodes)
{
    EXPECT_EQ(kTypeNameCount, 57);
    EXPECT_STREQ(QM_TypeName(0), "*NULL");
    EXPECT_STREQ(QM_TypeName(9), "Constant");
    EXPECT_STREQ(QM_TypeName(13), "Other");
    EXPECT_STREQ(QM_TypeName(21), "*QMID_ATTACHMENTPT");
    EXPECT_STREQ(QM_TypeName(41), "*QMID_GENERIC_GROUPING");
    EXPECT_STREQ(QM_TypeName(56), "*QMID_HAVOK_SPRING");
    EXPECT_STREQ(QM_TypeName(57), "*NULL");
    EXPECT_STREQ(QM_TypeName(-1), "*NULL");
}

// The text header is the type name, with one tab of indent for each level (2 here).
TEST(QM_ObjectBase, TextHeaderIsTheTypeNameAtTheCurrentLevel)
{
    QM_Object record(21, 2);
    EXPECT_EQ(bftest::WriteText(record, 2), "\t\t*QMID_ATTACHMENTPT\n");
}

// The limit caps how many bytes the memory stream accepts. With 0 the failure is reported against
// the type code; with 4 or 8 it is reported against the version. Two boxes come out in each case,
// and the second one carries the text checked here.
TEST(QM_ObjectBase, HeaderWriteFailuresShowTheirBoxes)
{
    for (std::size_t limit : {0u, 4u, 8u}) {
        qw::DiagnosticsCapture cap;
        QM_Stream s;
        s.OpenMemoryWrite(QM_Stream::kModeBinary, limit);
        QM_Object record(2, 2);
        EXPECT_FALSE(record.Write(&s));
        ASSERT_EQ(cap.boxes.size(), 2u);
        EXPECT_EQ(cap.boxes[1].text, limit == 0 ? "Error Writing QM_Object Type" : "Error Writing QM_Object Version");
        EXPECT_EQ(cap.boxes[1].caption, "Exporter Error");
    }
}

// A stored length of 0 with no bytes after it means an absent text. A length of 1 followed by a
// single zero means a present, empty text. Reading overwrites the "junk" value in both cases, and
// writing back gives the same bytes.
TEST(QM_Texts, AbsentAndEmptyAreDifferentAndBothRoundTrip)
{
    for (std::uint32_t length : {0u, 1u}) {
        ByteBuilder b;
        b.U32(length);
        if (length == 1)
            b.U8(0);
        QM_Stream s;
        s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
        QM_Text text = "junk";
        ASSERT_TRUE(QM_ReadText(&s, text));
        EXPECT_EQ(text.has_value(), length == 1);
        if (text) {
            EXPECT_EQ(*text, "");
        }
        QM_Stream w;
        w.OpenMemoryWrite(QM_Stream::kModeBinary);
        ASSERT_TRUE(QM_WriteText(&w, text));
        EXPECT_EQ(w.Buffer(), b.Data());
    }
}

// The length 6 covers "ab\0cd\0". The value ends at the first zero and gives "ab", but all six
// bytes are consumed, so nothing is left to misread as the next field.
TEST(QM_Texts, StopAtTheFirstZeroInsideTheStoredLength)
{
    auto bytes = ByteBuilder().U32(6).Str("ab").U8(0).Str("cd").U8(0).Data();
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_Text text;
    ASSERT_TRUE(QM_ReadText(&s, text));
    EXPECT_EQ(*text, "ab");
    EXPECT_EQ(s.Remaining(), 0u);
}

TEST(QM_ObjectListRead, EmptyListAnswersTrue)
{
    // Version 2, body size 4, count 0.
    auto bytes = ByteBuilder().I32(2).U32(4).I32(0).Data();
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_ObjectList list;
    EXPECT_TRUE(list.Read(&s));
    EXPECT_EQ(list.GetCount(), 0);
}

// A text-mode stream is refused, and so is a null stream. Mode 7 is neither binary nor text; it
// returns true without reading, which is why the empty buffer is enough.
TEST(QM_ObjectListRead, RefusesTextModeAndSkipsOtherModes)
{
    std::vector<std::uint8_t> none;
    QM_ObjectList list;
    QM_Stream text;
    text.OpenMemory(none, QM_Stream::kModeText);
    EXPECT_FALSE(list.Read(&text));
    QM_Stream other;
    other.OpenMemory(none, 7);
    EXPECT_TRUE(list.Read(&other));
    EXPECT_FALSE(list.Read(nullptr));
}

class UnknownMember : public ::testing::TestWithParam<std::int32_t>
{
};

// The member header gives a body size of 20, so the reader must pass over exactly 20 bytes to land
// on the geometry object after it. Zero bytes remaining shows it neither stopped short nor
// overran.
TEST_P(UnknownMember, IsSkippedByItsBodySize)
{
    auto geo = bftest::MakeGeoObject("after", nullptr);
    ByteBuilder b;
    b.I32(2).U32(0).I32(2);
    // Unknown member: the parameter as type code, version 2, body size 20, then 20 filler bytes.
    b.I32(GetParam()).I32(2).U32(20).Fill(0xEE, 20);
    b.Bytes(bftest::WriteBinary(*geo));
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
    QM_ObjectList list;
    ASSERT_TRUE(list.Read(&s));
    EXPECT_EQ(cap.output, kUnknown);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.GetAt(0)->GetName(), "after");
    EXPECT_EQ(s.Remaining(), 0u);
}

// The codes include 99, which is past the name table, and codes inside the table that the list
// factory still doesn't create.
INSTANTIATE_TEST_SUITE_P(Codes, UnknownMember, ::testing::Values(99, 8, 23, 43, 1, 7, 32));

TEST(QM_ObjectListRead, UnknownMemberWithSizeZeroSkipsNothing)
{
    auto geo = bftest::MakeGeoObject("next", nullptr);
    ByteBuilder b;
    // A body size of 0 means no body bytes follow, so the geometry object comes right after the
    // unknown header.
    b.I32(2).U32(0).I32(2).I32(99).I32(2).U32(0).Bytes(bftest::WriteBinary(*geo));
    QM_Stream s;
    s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
    QM_ObjectList list;
    qw::DiagnosticsCapture cap;
    EXPECT_TRUE(list.Read(&s));
    EXPECT_EQ(list.GetCount(), 1);
}

// After WithoutTypeCode, offset 8 holds the member count (after version and body size). Setting it
// to 2147483647 makes the reader run out of data after two members. It keeps those two, returns
// true, and reports how many it got out of the count.
TEST(QM_ObjectListRead, ACountBeyondTheDataEndsWithTheMembersThere)
{
    auto list = bftest::MakeObjectListOfGeoObjects(2);
    auto bytes = bftest::WithoutTypeCode(bftest::WriteBinary(*list));
    const std::int32_t huge = 0x7FFFFFFF;
    std::memcpy(bytes.data() + 8, &huge, 4);
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_ObjectList back;
    EXPECT_TRUE(back.Read(&s));
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_NE(cap.output.find("2 of 2147483647"), std::string::npos) << cap.output;
}

// The geometry object's body size still covers its damaged bytes, so after the inner failure the
// reader skips to the end of that body and reads the third member. The count of 2 is the two good
// copies. The boxes come innermost first: transform, then geometry object.
TEST(QM_ObjectListRead, ADamagedMemberWithAGoodBodySizeIsSkippedWhole)
{
    auto good = bftest::MakeGeoObject("good", nullptr);
    auto bad = bftest::MakeGeoObject("bad", nullptr);
    auto badBytes = bftest::WriteBinary(*bad);
    // Break the nested node transform's name length; the object's own body size stays right.
    std::uint32_t huge = 0xFFFFFFFF;
    // header, name "bad", absent parent, shade byte, transform header
    std::memcpy(badBytes.data() + 12 + 8 + 4 + 1 + 12, &huge, 4);
    ByteBuilder b;
    b.I32(2).U32(0).I32(3).Bytes(bftest::WriteBinary(*good)).Bytes(badBytes).Bytes(bftest::WriteBinary(*good));
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
    QM_ObjectList list;
    EXPECT_TRUE(list.Read(&s));
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_GE(cap.boxes.size(), 2u);
    EXPECT_EQ(cap.boxes[0].text, "Error Reading QM_NodeTM Data");
    EXPECT_EQ(cap.boxes[1].text, "Error Reading QM_GeoObject Data");
    EXPECT_EQ(cap.boxes[1].caption, "Exporter Error");
}

TEST(QM_ObjectListRead, ADamagedVersionOneMemberStopsTheList)
{
    ByteBuilder b;
    // A version-1 member has no body size to skip by, so a failure inside it fails the whole list
    // read, and the message names the list.
    b.I32(2).U32(0).I32(2).I32(2).I32(1); // a version-1 geometry object: no body size
    Text(b, "x");
    b.U32(0xFFFFFFFF); // and a broken node transform
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
    QM_ObjectList list;
    EXPECT_FALSE(list.Read(&s));
    EXPECT_NE(cap.output.find("QM_ObjectList"), std::string::npos);
}

TEST(QM_ObjectListRead, HeaderFailureShowsItsBox)
{
    // Only the version and body size are present; the missing count gives one read-error box.
    auto bytes = ByteBuilder().I32(2).U32(0).Data();
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    QM_ObjectList list;
    EXPECT_FALSE(list.Read(&s));
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0].text, "Error Reading QM_ObjectList Data");
    EXPECT_EQ(cap.boxes[0].caption, "Exporter Error");
}

// Texture and material lists are used through the QM_ObjectList interface here. An empty list
// makes Write return false and write no bytes, in binary and text alike.
TEST(QM_ObjectListWrite, EmptyListsWriteNothing)
{
    QM_TextureList textures;
    QM_MaterialList materials;
    QM_ObjectList objects;
    for (QM_ObjectList* list :
         {static_cast<QM_ObjectList*>(&textures), static_cast<QM_ObjectList*>(&materials), &objects}) {
        QM_Stream s;
        s.OpenMemoryWrite(QM_Stream::kModeBinary);
        EXPECT_FALSE(list->Write(&s));
        EXPECT_TRUE(s.Buffer().empty());
        QM_Stream t;
        t.OpenMemoryWrite(QM_Stream::kModeText);
        EXPECT_FALSE(list->Write(&t));
        EXPECT_TRUE(t.Buffer().empty());
    }
}

TEST(QM_ObjectListWrite, RoundTripsGeometryObjectsWithTheirExactSize)
{
    auto list = bftest::MakeObjectListOfGeoObjects(3);
    auto back = modeltest::RoundTrip(*list, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetCount(), 3);
    // ComputeSize counts everything after the 12-byte type/version/size header.
    EXPECT_EQ(list->ComputeSize(), bftest::WriteBinary(*list).size() - 12);
    auto text = bftest::WriteText(*list);
    EXPECT_EQ(modeltest::Lines(text)[0], "*OBJECT_LIST");
    EXPECT_TRUE(modeltest::HasLine(text, "\t*COUNT\t3"));
}

// Every truncation of a two-member list is read. Only the full length has to succeed with both
// members; shorter prefixes only have to finish without a fault, so their result goes unchecked.
TEST(QM_ObjectListRead, EveryPrefixOfAFixtureReadsWithoutFault)
{
    auto list = bftest::MakeObjectListOfGeoObjects(2);
    auto bytes = bftest::WithoutTypeCode(bftest::WriteBinary(*list));
    qw::DiagnosticsCapture cap;
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        QM_Stream s;
        s.OpenMemory(prefix, QM_Stream::kModeBinary);
        QM_ObjectList back;
        bool ok = back.Read(&s);
        if (n == bytes.size()) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(back.GetCount(), 2);
        }
    }
}

// ReadObject reads only the type code. For code 2 it returns a fresh QM_GeoObject whose bodySize
// is still 0, because the rest of the header hasn't been read yet.
TEST(QM_Factory, CreatesGeometryObjectsAndPassesOverTheRest)
{
    auto bytes = ByteBuilder().I32(2).Data();
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    auto record = QM_ObjectList::ReadObject(&s);
    ASSERT_TRUE(record);
    EXPECT_NE(dynamic_cast<QM_GeoObject*>(record.get()), nullptr);
    EXPECT_EQ(record->bodySize, 0u);

    // For an unknown code, ReadObject reads the version and the size (4), skips the 4 body bytes,
    // prints the warning and returns null, leaving nothing unread.
    auto unknown = ByteBuilder().I32(99).I32(1).U32(4).U32(0).Data();
    qw::DiagnosticsCapture cap;
    QM_Stream u;
    u.OpenMemory(unknown, QM_Stream::kModeBinary);
    EXPECT_FALSE(QM_ObjectList::ReadObject(&u));
    EXPECT_EQ(u.Remaining(), 0u);
    EXPECT_EQ(cap.output, kUnknown);
}

} // namespace
