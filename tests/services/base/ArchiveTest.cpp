/*
 * Tests a binary archive pair: a writer that appends bools, 32-bit ints, floats, counted strings
 * and raw bytes to a stream buffer, and a reader that takes them back in the same order. Calls on
 * both sides chain. Each side keeps a failed flag, and once it is set, later reads leave their
 * targets as they were. The tests check the exact byte layout against a builder, string edge
 * cases, truncated input, positioning, and a buffer that throws while being read.
 */
#include "services/base/qwArchive.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

TEST(Archive, RoundTripOfBoolIntStringAndBytesChains)
{
    // One buffer serves both archives: the writes move only the put position, so the reader starts
    // from the first byte written.
    std::stringbuf buf;
    qwOutArchive out(&buf);
    const char raw[3] = {'x', 'y', 'z'};
    // The format carries no tags, so the reads below must follow this exact order and these exact
    // types.
    out.WriteBool(true).WriteBool(false).WriteInt(-123456).WriteString("hello").WriteFloat(2.5f).WriteBytes(raw, 3);
    EXPECT_FALSE(out.Failed());

    qwInArchive in(&buf);
    bool a = false, b = true;
    std::int32_t i = 0;
    std::string s;
    float f = 0;
    char back[3] = {};
    in.ReadBool(a).ReadBool(b).ReadInt(i).ReadString(s).ReadFloat(f).ReadBytes(back, 3);
    EXPECT_FALSE(in.Failed());
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(std::string(back, 3), "xyz");
}

TEST(Archive, EncodingIsLittleEndianWithCountedStrings)
{
    std::stringbuf buf;
    qwOutArchive(&buf).WriteBool(true).WriteInt(0x01020304).WriteString("ab").WriteString("");
    bftest::ByteBuilder expect;
    // A bool is one byte 1. The int is four bytes, low byte first (04 03 02 01). A string is a
    // 32-bit count followed by its bytes with no terminator, so the empty string is a count of 0
    // alone.
    expect.U8(1).U32(0x01020304).U32(2).Str("ab").U32(0);
    EXPECT_EQ(buf.str(), expect.AsString());
}

TEST(Archive, ReadStringKeepsTargetOnEmptyAndCutsAtNul)
{
    bftest::ByteBuilder bytes;
    // The first string has count 0. The second has count 5, covering "ab", a NUL and "cd". The
    // final byte 2 is then read as a bool.
    bytes.U32(0).U32(5).Str("ab").U8(0).Str("cd").U8(2);
    std::stringbuf buf(bytes.AsString());
    qwInArchive in(&buf);
    std::string s = "old";
    // A count of 0 leaves the target as it was instead of clearing it.
    in.ReadString(s);
    EXPECT_EQ(s, "old");
    // The five bytes are consumed, but the text stops at the NUL, so only "ab" is kept.
    in.ReadString(s);
    EXPECT_EQ(s, "ab");
    bool flag = true;
    in.ReadBool(flag);
    EXPECT_FALSE(flag) << "only the byte 1 is true";
    EXPECT_FALSE(in.Failed());
}

TEST(Archive, TruncatedStreamFailsAndKeepsTargets)
{
    // A forged count far beyond the bytes that follow.
    bftest::ByteBuilder bytes;
    // The count of 2147483647 runs far past the five bytes that follow, so the read fails as a
    // whole and does not fill the string.
    bytes.U32(0x7FFFFFFF).Str("short");
    std::stringbuf buf(bytes.AsString());
    qwInArchive in(&buf);
    std::string s = "default";
    in.ReadString(s);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(s, "default");
    std::int32_t i = 77;
    in.ReadInt(i);
    EXPECT_EQ(i, 77) << "later reads fail too";

    // Two bytes cannot make a four-byte int.
    std::stringbuf two(std::string("\x01\x02", 2));
    qwInArchive in2(&two);
    std::int32_t j = 5;
    in2.ReadInt(j);
    EXPECT_TRUE(in2.Failed());
    EXPECT_EQ(j, 5);
}

TEST(Archive, TellAndSeek)
{
    std::stringbuf buf;
    qwOutArchive(&buf).WriteInt(1).WriteInt(2).WriteInt(3);
    qwInArchive in(&buf);
    std::int32_t v = 0;
    in.ReadInt(v);
    // Each int takes four bytes, so one read puts the position at 4, and Seek(8) skips the second
    // value to reach the third.
    EXPECT_EQ(in.Tell(), 4);
    ASSERT_TRUE(in.Seek(8));
    in.ReadInt(v);
    EXPECT_EQ(v, 3);
    // A negative position is refused, and the refusal also sets the failed flag.
    EXPECT_FALSE(in.Seek(-1));
    EXPECT_TRUE(in.Failed());
}

// The standard file buffer opens a folder and throws from its first read: the archive takes that
// as a failed read, says so once, and every later read fails quietly.
TEST(Archive, AThrowingBufferIsAFailedRead)
{
    bftest::TempDir dir;
    std::filebuf folder;
    // The folder must open for the test to mean anything; the throw comes only from the first
    // read.
    ASSERT_NE(folder.open(dir.Path(), std::ios::in | std::ios::binary), nullptr);
    qw::DiagnosticsCapture capture;
    qwInArchive in(&folder);
    std::int32_t value = 7;
    std::string text = "kept";
    // The first read throws inside the buffer and fails; the string read then fails without
    // touching the buffer.
    EXPECT_NO_THROW(in.ReadInt(value).ReadString(text));
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(text, "kept");
    // A result of 0 from rfind at position 0 means the captured output starts with the message
    // prefix. The newline count shows two failed reads produced one message.
    EXPECT_EQ(capture.output.rfind("Read error: ", 0), 0u) << capture.output;
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
}

} // namespace
