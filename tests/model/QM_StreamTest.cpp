/*
 * Checks QM_Stream, which reads and writes model data over memory or files. Tests cover the binary
 * header across versions and damaged inputs, opening paths, windowed reads and seeks, a file that
 * shrinks while open, text printing and indentation, number printing under a comma locale, failing
 * writes, committing to a target file, and seek bounds. Tests that check messages open a
 * DiagnosticsCapture before the stream, so one-line messages land in cap.output and message boxes
 * in cap.boxes. Parameterized tables drive header versions, damaged headers and window sizes.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "model/QM_Stream.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempDir.h"

namespace {

using bftest::ByteBuilder;

// A version word to place after the signature, and whether ReadBinaryHeader should accept it.
struct HeaderCase
{
    std::uint32_t version;
    bool ok;
};

class BinaryHeader : public ::testing::TestWithParam<HeaderCase>
{
};

// The signature is written as raw characters: "QM" and "I" take 3 bytes, and the version word
// brings the offset to 7.
TEST_P(BinaryHeader, ReadsTheUserDataLengthWhereTheVersionPutsIt)
{
    const HeaderCase c = GetParam();
    ByteBuilder b;
    b.Str("QM").Str("I").U32(c.version);
    // Versions 2 and 3 carry an extra word before the user data length; in the other versions the
    // length follows the version directly.
    if (c.version == 2 || c.version == 3)
        b.U32(0x77);
    // Offset of the length word: 3+4 = 7, or 7+4 = 11 with the extra word.
    const std::size_t lengthAt = b.Size();
    // A length of 5, five bytes of user data, then the trailing word.
    b.U32(5).Str("abcde").U32(0xABCD);
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
    EXPECT_EQ(s.ReadBinaryHeader(), c.ok);
    if (c.ok) {
        EXPECT_EQ(lengthAt, (c.version == 2 || c.version == 3) ? 11u : 7u);
        EXPECT_EQ(s.UserDataLength(), 5u);
        EXPECT_EQ(std::string(s.UserData().begin(), s.UserData().end()), "abcde");
        EXPECT_EQ(s.trailingWord, 0xABCDu);
        // Without an extra word in the file, the stream reports 1 in its place.
        EXPECT_EQ(s.extraWord, (c.version == 2 || c.version == 3) ? 0x77u : 1u);
        EXPECT_TRUE(cap.output.empty());
    } else {
        // Versions 4 and 0xFFFFFFFF both give this one line and nothing else.
        EXPECT_EQ(cap.output, "Model file (in memory): its header names a version the game does not read\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, BinaryHeader,
                         ::testing::Values(HeaderCase{0, true}, HeaderCase{1, true}, HeaderCase{2, true},
                                           HeaderCase{3, true}, HeaderCase{4, false}, HeaderCase{0xFFFFFFFFu, false}));

// One damaged input, the one-line cause it must print, and where the stream must stand afterwards.
struct BadHeaderCase
{
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool cutShort;         // the header ran out of data
    std::size_t remaining; // bytes left after the failed header
    const char* cause;     // the one line's cause
};

class DamagedHeader : public ::testing::TestWithParam<BadHeaderCase>
{
};

// A check that fails on the bytes it read leaves the position after them; a read the data cannot
// satisfy leaves nothing to read, so the claimed user data is never taken for blocks.
TEST_P(DamagedHeader, FailsAndStandsWhereTheReadLeftIt)
{
    const BadHeaderCase& c = GetParam();
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(c.bytes, QM_Stream::kModeBinary);
    EXPECT_FALSE(s.ReadBinaryHeader());
    // Every cause is printed on one line after a fixed prefix that names the in-memory source.
    EXPECT_EQ(cap.output, std::string("Model file (in memory): ") + c.cause + "\n");
    EXPECT_EQ(s.HeaderCutShort(), c.cutShort);
    EXPECT_EQ(s.Remaining(), c.remaining);
    // The stream is at the end exactly when the header ran out of data, never when a check refused
    // bytes it had read.
    EXPECT_EQ(s.IsEof(), c.cutShort);
    // A failed header leaves no user data behind, even when a length was read.
    EXPECT_TRUE(s.UserData().empty());
}

// Remaining shows how far each read went: "notAModel" is 6 bytes and leaves 4, so only the two
// signature bytes were read; "wrongForm" is 15 and leaves 12; "version4" is 15 and leaves 8, after
// signature and version. "userDataPastTheEnd" claims 1000 bytes with 20 present and is cut short.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHeader,
    ::testing::Values(BadHeaderCase{"empty", {}, true, 0, "it is empty"},
                      BadHeaderCase{"oneByte", {'Q'}, true, 0, "its header is cut short"},
                      BadHeaderCase{"notAModel", ByteBuilder().Str("BM").U32(0).Data(), false, 4,
                                    "it is not a model file (no model header)"},
                      BadHeaderCase{"wrongForm", ByteBuilder().Str("QMX").U32(1).U32(0).U32(0).Data(), false, 12,
                                    "its header names a form the game does not read"},
                      BadHeaderCase{"version4", ByteBuilder().Str("QMI").U32(4).U32(0).U32(0).Data(), false, 8,
                                    "its header names a version the game does not read"},
                      BadHeaderCase{"noExtraWord", ByteBuilder().Str("QMI").U32(3).Str("ab").Data(), true, 0,
                                    "its header is cut short"},
                      BadHeaderCase{"userDataPastTheEnd",
                                    ByteBuilder().Str("QMI").U32(1).U32(1000).Str("abcdefghijklmnopqrst").Data(), true,
                                    0, "its header is cut short"},
                      BadHeaderCase{"noTrailingWord", ByteBuilder().Str("QMI").U32(1).U32(0).Data(), true, 0,
                                    "its header is cut short"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(QM_StreamHeader, EmptyUserDataHasNoBufferAndTheTrailingWordFollows)
{
    // Signature, version 3, extra word 1, length 0 and trailing word 9: 19 bytes, all of which the
    // header consumes.
    auto bytes = ByteBuilder().Str("QMI").U32(3).U32(1).U32(0).U32(9).Data();
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    ASSERT_TRUE(s.ReadBinaryHeader());
    EXPECT_TRUE(s.UserData().empty());
    EXPECT_EQ(s.trailingWord, 9u);
    EXPECT_EQ(s.Remaining(), 0u);
}

TEST(QM_StreamHeader, WrittenHeaderReadsBack)
{
    QM_Stream w;
    w.OpenMemoryWrite(QM_Stream::kModeBinary);
    w.SetUserData({1, 2, 3});
    w.trailingWord = 4;
    ASSERT_TRUE(w.WriteBinaryHeader());
    // 3 signature bytes, three words, 3 user bytes and the trailing word make 22; without the
    // extra word it would be 18, so the writer uses the layout with that word.
    EXPECT_EQ(w.Buffer().size(), 3u + 4 + 4 + 4 + 3 + 4);
    QM_Stream r;
    r.OpenMemory(w.Buffer(), QM_Stream::kModeBinary);
    ASSERT_TRUE(r.ReadBinaryHeader());
    EXPECT_EQ(r.UserData(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(r.trailingWord, 4u);
}

TEST(QM_StreamOpen, RefusesBadModesAndEmptyPaths)
{
    QM_Stream s;
    EXPECT_FALSE(s.Open("", 0));
    // A refused open leaves the mode at 1.
    EXPECT_EQ(s.GetMode(), 1);
    EXPECT_FALSE(s.Open(nullptr, 0));
    bftest::TempDir dir;
    auto file = dir.Write("a.qmf", "QMI");
    // Mode 2 is refused even though the file exists, and the stream stays closed.
    EXPECT_FALSE(s.Open(file.c_str(), 2));
    EXPECT_FALSE(s.IsOpen());
    // A folder with a model's name and a path to no file are refused too.
    EXPECT_FALSE(s.Open(dir.MakeDir("folder.qmf").c_str(), 0));
    EXPECT_FALSE(s.Open((dir.Str() + "/missing.qmf").c_str(), 0));
}

TEST(QM_StreamOpen, ResolvesBackslashesAndLetterCase)
{
    bftest::TempDir dir;
    dir.Write("models/box.qmf", "QMI");
    // Changes the current folder for this scope, so the relative path is looked up inside the
    // temporary folder.
    bftest::ScopedCurrentDir cd(dir.Path());
    QM_Stream s;
    // Backslashes and letter case differ from the stored "models/box.qmf"; the stream still finds
    // the 3-byte file.
    ASSERT_TRUE(s.Open("Models\\Box.QMF", 0));
    EXPECT_EQ(s.Size(), 3u);
}

TEST(QM_StreamRead, ReadAtTheEndAnswersTrueAndSetsEof)
{
    std::vector<std::uint8_t> bytes = {1, 2};
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    std::uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(s.IsEof());
    // A read of 4 one-byte items with only 2 left answers true, copies those 2 and sets the end
    // flag.
    EXPECT_TRUE(s.Read(buf, 1, 4));
    EXPECT_TRUE(s.IsEof());
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[2], 9); // bytes not read keep their contents
    // A tolerant read at the very end still answers true.
    EXPECT_TRUE(s.Read(buf, 1, 4));
    std::uint32_t word;
    // A whole-word read that cannot be satisfied answers false.
    EXPECT_FALSE(s.ReadU32(word));
}

// The input is held a window at a time; reads of every size, seeks both ways and a tolerant read
// at the end must see the same bytes whatever the window and whether the input is a file or the
// caller's bytes.
struct WindowCase
{
    std::size_t window; // 0: the default
    bool file;
};

class QM_StreamWindow : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(QM_StreamWindow, ReadsTheSameBytesAsTheInputHolds)
{
    const WindowCase c = GetParam();
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    bftest::TempDir dir;
    QM_Stream s;
    if (c.window != 0)
        s.SetWindowBytes(c.window);
    if (c.file)
        ASSERT_TRUE(s.Open(dir.Write("w.qmf", bytes).c_str(), QM_Stream::kModeBinary));
    else
        ASSERT_TRUE(s.OpenMemory(bytes, QM_Stream::kModeBinary));
    EXPECT_EQ(s.Size(), bytes.size());

    std::size_t at = 0;
    // Fills the buffer with 0xEE so untouched bytes show, reads exactly n, compares them with the
    // input at the expected place, then checks Tell and Remaining.
    auto expect = [&](std::size_t n) {
        std::vector<std::uint8_t> got(n, 0xEE);
        ASSERT_TRUE(s.ReadExact(got.data(), n)) << "at " << at << ", " << n << " bytes";
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + std::ptrdiff_t(at))) << "at " << at;
        at += n;
        EXPECT_EQ(s.Tell(), at);
        EXPECT_EQ(s.Remaining(), bytes.size() - at);
    };
    // Sizes sum to 273 and include a zero-byte read; with a 1- or 3-byte window most reads cross
    // window edges.
    for (std::size_t n : {1, 4, 3, 16, 40, 200, 7, 0, 2})
        expect(n);
    ASSERT_TRUE(s.Seek(10, 0)); // back, inside or before the window
    at = 10;
    expect(300);
    // Origin 1 is relative to the current place: from 310 back to 305.
    ASSERT_TRUE(s.Seek(-5, 1));
    at -= 5;
    expect(5);
    ASSERT_TRUE(s.Seek(900, 0)); // forward past the window
    at = 900;
    expect(60);
    std::vector<std::uint8_t> rest(100, 0xEE);
    // At 960 of 1000, 40 bytes are left.
    EXPECT_FALSE(s.ReadExact(rest.data(), 41)); // one byte more than is left: nothing moves
    EXPECT_EQ(s.Tell(), 960u);
    EXPECT_EQ(rest[0], 0xEE);
    // Asks for 100 bytes, gets the 40 left, and still answers true.
    EXPECT_TRUE(s.Read(rest.data(), 1, rest.size()));
    EXPECT_TRUE(s.IsEof());
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 40, bytes.begin() + 960));
    // Byte 40 keeps its fill, so the tolerant read wrote nothing past the data.
    EXPECT_EQ(rest[40], 0xEE);
    EXPECT_EQ(s.Remaining(), 0u);
}

// Windows from 1 byte up to 5000, larger than the whole input, plus the default, over both files
// and memory.
INSTANTIATE_TEST_SUITE_P(Windows, QM_StreamWindow,
                         ::testing::Values(WindowCase{1, false}, WindowCase{3, false}, WindowCase{64, false},
                                           WindowCase{0, false}, WindowCase{1, true}, WindowCase{7, true},
                                           WindowCase{64, true}, WindowCase{5000, true}, WindowCase{0, true}),
                         [](const auto& info) {
                             return std::string(info.param.file ? "File" : "Memory") + "Window" +
                                    std::to_string(info.param.window);
                         });

// A file that loses bytes under an open stream ends the data where the failing read stood, says
// so once, and every later read fails as at the end of the data.
TEST(QM_StreamWindow, AFileThatShrinksEndsTheDataWithOneLine)
{
    bftest::TempDir dir;
    const std::string file = dir.Write("s.qmf", std::vector<std::uint8_t>(400, 7)).string();
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    // With a 64-byte window, the first read loads bytes 0 to 63.
    s.SetWindowBytes(64);
    ASSERT_TRUE(s.Open(file.c_str(), QM_Stream::kModeBinary));
    std::vector<std::uint8_t> got(200);
    ASSERT_TRUE(s.ReadExact(got.data(), 10));
    // Cuts the file to 100 bytes while the stream holds it open.
    ASSERT_EQ(::truncate(file.c_str(), 100), 0);
    // 10+54 = 64, so this read is served from the loaded window alone.
    EXPECT_TRUE(s.ReadExact(got.data(), 54)); // still in the window
    // From 64, 200 more bytes are more than even the original 400-byte file holds past that point.
    EXPECT_FALSE(s.ReadExact(got.data(), 200));
    EXPECT_EQ(cap.output, "Model file " + file + ": shorter than when it was opened\n");
    EXPECT_TRUE(s.IsEof());
    EXPECT_EQ(s.Remaining(), 0u);
    std::uint32_t word;
    EXPECT_FALSE(s.ReadU32(word));
    // The data's size is cut to where the failing read stood.
    EXPECT_EQ(s.Size(), s.Tell());
}

TEST(QM_StreamText, IndentationIsHeldInsideItsRange)
{
    QM_Stream s;
    // Unindenting at zero stays at zero.
    s.Unindent();
    EXPECT_EQ(std::string(s.IndentText()), "");
    for (int i = 0; i < 50; ++i)
        s.Indent();
    EXPECT_EQ(std::string(s.IndentText()), std::string(50, '\t'));
    for (int i = 0; i < 250; ++i)
        s.Indent();
    // 300 indents in all, held at 255 tabs.
    EXPECT_EQ(std::string(s.IndentText()), std::string(255, '\t'));
}

TEST(QM_StreamText, PrintCutsLongLinesAndWritesPercentSignsAsData)
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeText);
    std::string longText(600, 'x');
    ASSERT_TRUE(s.Print("%s", longText.c_str()));
    // 600 characters printed, 511 kept.
    EXPECT_EQ(s.Text(), std::string(511, 'x'));

    QM_Stream t;
    t.OpenMemoryWrite(QM_Stream::kModeText);
    // Arguments are written as they stand, so their percent signs are not read as formats; at zero
    // indent IndentText adds nothing.
    ASSERT_TRUE(t.Print("%s%s\t%s\n", t.IndentText(), "*NODE_NAME", "100% %d %s"));
    EXPECT_EQ(t.Text(), "*NODE_NAME\t100% %d %s\n");

    QM_Stream closed;
    // Printing to a stream that was never opened answers false.
    EXPECT_FALSE(closed.Print("x"));
}

// Sets LC_NUMERIC to a locale whose decimal mark is a comma: an installed one, else one compiled
// for the test (localedef into a folder of its own, which LOCPATH names). False when neither is
// possible.
bool UseDecimalCommaLocale(const bftest::TempDir& dir)
{
    // An installed locale with a decimal comma is used first.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        return true;
    // Compiles the locale into the test's own folder, with its messages folded into the command's
    // output.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir.Path() / "de_DE.UTF-8").string() + "' 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    // LOCPATH is set only while setlocale looks the locale up, then removed again.
    setenv("LOCPATH", dir.Path().c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return set;
}

TEST(QM_StreamText, NumbersIgnoreTheUserLocale)
{
    // Copied into a string, since the text setlocale returns may be overwritten by a later call.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    bftest::TempDir dir;
    if (!UseDecimalCommaLocale(dir))
        GTEST_SKIP() << "no locale with a decimal comma installed, and localedef could not make one";
    // Confirms the C library itself now writes a comma.
    EXPECT_EQ(std::localeconv()->decimal_point, std::string(","));
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeText);
    s.Print("%f", 1.5);
    // Restored before the check, so a failing expectation does not leave the comma locale behind.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(s.Text(), "1.500000");
}

TEST(QM_StreamWrite, AFailingWriteShowsItsBox)
{
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    // Six bytes of room: the first word fills 4, and the second would need 8.
    s.OpenMemoryWrite(QM_Stream::kModeBinary, 6);
    EXPECT_TRUE(s.WriteU32(1));
    EXPECT_FALSE(s.WriteU32(2));
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0].text, "Error Writing Data");
    // The caption of the stream's own box is the plain "Error".
    EXPECT_EQ(cap.boxes[0].caption, "Error");
}

TEST(QM_StreamWrite, OnlyACommittedWriteReplacesTheTarget)
{
    bftest::TempDir dir;
    auto target = dir.Write("out.qmf", "old contents");
    {
        QM_Stream s; // dropped without commit
        // Until Commit, writes go somewhere other than the target, so dropping the stream leaves
        // the old contents.
        ASSERT_TRUE(s.OpenForWrite(target.c_str(), QM_Stream::kModeBinary));
        s.WriteU32(1);
    }
    EXPECT_EQ(bftest::ReadFileText(target), "old contents");
    {
        qw::DiagnosticsCapture cap;
        QM_Stream s; // a write fails: the commit answers false
        // Two bytes of room, so the 4-byte word fails and Commit then refuses to replace the
        // target.
        ASSERT_TRUE(s.OpenForWrite(target.c_str(), QM_Stream::kModeBinary, 2));
        EXPECT_FALSE(s.WriteU32(1));
        EXPECT_FALSE(s.Commit());
    }
    EXPECT_EQ(bftest::ReadFileText(target), "old contents");
    {
        QM_Stream s;
        ASSERT_TRUE(s.OpenForWrite(target.c_str(), QM_Stream::kModeText));
        s.Print("%s", "new");
        EXPECT_TRUE(s.Commit());
    }
    EXPECT_EQ(bftest::ReadFileText(target), "new");
    // No temporaries are left behind.
    int files = 0;
    // Only the target is left as a regular file in the folder.
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(QM_StreamSeek, MovesInsideTheDataOnly)
{
    std::vector<std::uint8_t> bytes(10, 0);
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    EXPECT_TRUE(s.Seek(4, 0));
    // Origin 1 moves from the current place: 4+2 = 6.
    EXPECT_TRUE(s.Seek(2, 1));
    EXPECT_EQ(s.Tell(), 6u);
    EXPECT_TRUE(s.Seek(0, 2));
    EXPECT_EQ(s.Remaining(), 0u);
    // One byte past the end is refused with the seek box.
    EXPECT_FALSE(s.Seek(1, 2));
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0].text, "Error Seeking to Position");
}

} // namespace
