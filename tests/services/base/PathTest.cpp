/*
 * Tests the path helpers. NormalizePath folds ".." steps. qw::FindPath and qw::ResolvePath match
 * each part of a path written with "\" or "/" against the disk without regard to case.
 * ReadWholeFile, ReadFileCapped and qw::ReadOnlyFile read only regular files, up to a byte cap.
 * Each disk test builds its tree in a bftest::TempDir, so paths start at dir.Str() unless
 * ScopedCurrentDir makes them relative. Failed reads are checked to leave the caller's string as
 * "kept". DescribeReadStatus turns each status into the message shown to the player.
 */
#include "services/base/qwPath.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// One row: the path handed to NormalizePath and the exact text expected back, separators included.
struct NormalizeCase
{
    const char* in;
    const char* out;
};

class NormalizePathTest : public testing::TestWithParam<NormalizeCase>
{
};

TEST_P(NormalizePathTest, RemovesParentSteps)
{
    EXPECT_EQ(NormalizePath(GetParam().in), GetParam().out);
}

// The rows fix the rules. A ".." removes the name before it only when that name is a real folder,
// not "." or "..". With nothing left to remove, the ".." stays. A leading separator is a root that
// no ".." climbs above. Separators are kept as written. Example: in "a\..\..\b" the first ".."
// takes "a", the second has nothing to take and stays, giving "..\b".
INSTANTIATE_TEST_SUITE_P(Cases, NormalizePathTest,
                         testing::Values(NormalizeCase{"a\\b\\..\\c", "a\\c"},        //
                                         NormalizeCase{"a/b/../c", "a/c"},            //
                                         NormalizeCase{"..\\a\\b", "..\\a\\b"},       // leading ".." stays
                                         NormalizeCase{"..", ".."},                   //
                                         NormalizeCase{"a\\b\\c\\..\\..\\d", "a\\d"}, // two steps
                                         NormalizeCase{"a\\..\\..\\b", "..\\b"},      // more steps than folders
                                         NormalizeCase{"b\\..\\c", "c"},              // stays relative
                                         NormalizeCase{"x\\.\\..\\y", "x\\.\\..\\y"}, // "." before ".." stays
                                         NormalizeCase{"a\\b..\\c", "a\\b..\\c"},     // not a step
                                         NormalizeCase{"a\\b\\..", "a"},              //
                                         NormalizeCase{"res\\lv\\..\\tex\\t.bmp", "res\\tex\\t.bmp"}, //
                                         NormalizeCase{"\\a\\..\\b", "\\b"},        // rooted: the root stays
                                         NormalizeCase{"/x/y/../z", "/x/z"},        //
                                         NormalizeCase{"/a/../b", "/b"},            //
                                         NormalizeCase{"\\a\\..", "\\"},            //
                                         NormalizeCase{"\\a\\b\\..\\..\\c", "\\c"}, //
                                         NormalizeCase{"\\..\\a", "\\..\\a"},       // nothing above the root
                                         NormalizeCase{"..\\a", "..\\a"},           //
                                         NormalizeCase{"", ""}));

// FindPath matches each part of the path without regard to case. On success it writes the on-disk
// spelling, joined by "/", into found.
TEST(PathResolver, MatchesEachComponentWithoutCase)
{
    bftest::TempDir dir;
    dir.Write("ui/splash.bmp", "x");
    dir.Write("Resources/Levels/Models/crane_interior.qmf", "y");
    std::string root = dir.Str() + "/";

    std::string found;
    ASSERT_TRUE(qw::FindPath(root + "UI\\Splash.BMP", found));
    EXPECT_EQ(found, root + "ui/splash.bmp");
    ASSERT_TRUE(qw::FindPath(root + "resources\\levels\\models\\CRANE_interior.qmf", found));
    EXPECT_EQ(found, root + "Resources/Levels/Models/crane_interior.qmf");

    // A missing last part makes FindPath fail, while ResolvePath below still returns a usable path
    // for a new file.
    EXPECT_FALSE(qw::FindPath(root + "UI\\missing.bmp", found));
    // A file about to be created lands in the existing folder.
    EXPECT_EQ(qw::ResolvePath(root + "UI\\new.bmp"), root + "ui/new.bmp");
    // When a folder is missing too, the parts from there on are kept as written, with "/" in place
    // of "\".
    EXPECT_EQ(qw::ResolvePath(root + "nothere\\new.bmp"), root + "nothere/new.bmp");
}

// Two folders that differ only in case can exist side by side only on a case-sensitive filesystem.
TEST(PathResolver, ExactNameWinsAndRelativePathsWork)
{
    bftest::TempDir dir;
    dir.Write("Data/a.txt", "upper");
    dir.Write("data/a.txt", "lower");
    // The relative paths below resolve against the temporary folder, and found stays relative.
    bftest::ScopedCurrentDir cwd(dir.Path());
    std::string found;
    // An exact match wins even though "Data" also matches without regard to case.
    ASSERT_TRUE(qw::FindPath("data\\a.txt", found));
    EXPECT_EQ(found, "data/a.txt");
    ASSERT_TRUE(qw::FindPath("Data/a.txt", found));
    EXPECT_EQ(found, "Data/a.txt");
    // Neither exact: the first in case-insensitive then byte order.
    ASSERT_TRUE(qw::FindPath("DATA\\A.TXT", found));
    // Neither "Data" nor "data" matches "DATA" exactly, and they are equal without regard to case,
    // so byte order decides: 'D' (0x44) sorts before 'd' (0x64).
    EXPECT_EQ(found, "Data/a.txt");
}

// The bytes include a NUL and "\r\n", and they must come back unchanged, so no text translation
// happens. The path is found through the case-insensitive lookup.
TEST(PathResolver, ReadWholeFileTakesRegularFilesOnly)
{
    bftest::TempDir dir;
    dir.Write("Data/Blob.bin", std::string("a\0b\r\n", 5));
    dir.MakeDir("Data/Folder");
    std::string content = "kept";
    ASSERT_TRUE(qw::ReadWholeFile(dir.Str() + "\\data\\blob.BIN", content));
    EXPECT_EQ(content, std::string("a\0b\r\n", 5));
    // Reset so the two failures below can be shown to leave content untouched.
    content = "kept";
    EXPECT_FALSE(qw::ReadWholeFile(dir.Str() + "/Data/Folder", content));
    EXPECT_FALSE(qw::ReadWholeFile(dir.Str() + "/Data/none", content));
    EXPECT_EQ(content, "kept");
}

// Runs once for each kind in bftest::kHostileKinds.
class ReadHostile : public testing::TestWithParam<bftest::Hostile>
{
};

// Returns at all (a FIFO would block an open before the check) and names the reason.
TEST_P(ReadHostile, IsRefusedWithoutOpening)
{
    bftest::TempDir dir;
    ASSERT_TRUE(bftest::MakeHostile(dir.Path() / "file", GetParam()));
    std::string content = "kept", path;
    // "/FILE" still finds "file" through the lookup. The path out-parameter receives the on-disk
    // name even though the read is refused.
    EXPECT_EQ(qw::ReadFileCapped(dir.Str() + "/FILE", content, 1024, &path), qw::ReadStatus::NotRegular);
    EXPECT_EQ(content, "kept");
    EXPECT_EQ(path, dir.Str() + "/file");
    EXPECT_EQ(qw::DescribeReadStatus(qw::ReadStatus::NotRegular, 1024, 0), "not a regular file");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadHostile, testing::ValuesIn(bftest::kHostileKinds), bftest::HostileCaseName());

// The cap is inclusive: 100 bytes under a cap of 100 is Ok, 101 is TooLarge and leaves content as
// it was.
TEST(PathResolver, ReadFileCappedTakesUpToItsLimit)
{
    bftest::TempDir dir;
    dir.Write("exact", std::string(100, 'x'));
    dir.Write("over", std::string(101, 'x'));
    std::string content;
    EXPECT_EQ(qw::ReadFileCapped(dir.Str() + "/exact", content, 100), qw::ReadStatus::Ok);
    EXPECT_EQ(content.size(), 100u);
    content = "kept";
    EXPECT_EQ(qw::ReadFileCapped(dir.Str() + "/over", content, 100), qw::ReadStatus::TooLarge);
    EXPECT_EQ(content, "kept");
    EXPECT_EQ(qw::DescribeReadStatus(qw::ReadStatus::TooLarge, 100, 0), "larger than 100 bytes");
    // A name that does not exist is Missing, not Failed.
    EXPECT_EQ(qw::ReadFileCapped(dir.Str() + "/none", content, 100), qw::ReadStatus::Missing);
    // A link to nothing is missing, not a failure: a writer may create what it names.
    std::filesystem::create_symlink(dir.Path() / "nothing", dir.Path() / "dangling");
    EXPECT_EQ(qw::ReadFileCapped(dir.Str() + "/dangling", content, 100), qw::ReadStatus::Missing);
}

// Pieces at any offset, all or nothing: a read past the size taken at the open fails, and so
// does one whose bytes the file lost since (it shrank).
TEST(PathResolver, ReadOnlyFileReadsPiecesWithinTheSizeItOpenedWith)
{
    bftest::TempDir dir;
    // The byte value changes with position, so a piece read from the wrong offset compares
    // unequal.
    std::string big(70000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 256);
    const std::string file = dir.Write("big", big).string();
    qw::ReadOnlyFile in;
    std::string path;
    // A cap of 1 << 20 bytes (1 MiB) is far above the 70000-byte file. path gets the on-disk name
    // "big".
    ASSERT_EQ(in.Open(dir.Str() + "/BIG", 1 << 20, &path), qw::ReadStatus::Ok);
    EXPECT_EQ(path, file);
    EXPECT_EQ(in.Size(), big.size());
    std::string piece(1000, '?');
    // The piece from 65000 to 66000 spans offset 65536.
    ASSERT_TRUE(in.ReadAt(65000, piece.data(), piece.size()));
    EXPECT_EQ(piece, big.substr(65000, 1000));
    ASSERT_TRUE(in.ReadAt(big.size() - 1, piece.data(), 1));
    EXPECT_EQ(piece[0], big.back());
    // Reading zero bytes exactly at the end succeeds. One byte past the end fails the whole read.
    // An offset near 2^64 must fail rather than wrap offset plus size around.
    EXPECT_TRUE(in.ReadAt(big.size(), piece.data(), 0));
    EXPECT_FALSE(in.ReadAt(big.size() - 1, piece.data(), 2));
    EXPECT_FALSE(in.ReadAt(std::uint64_t(-1), piece.data(), 1));
    // Shrinks the file to 50000 bytes. A read from 49000 ends exactly at the new end and succeeds.
    // One from 49500 would need bytes up to 50500, which no longer exist, so it fails. Error()
    // stays 0 because a short read is no system error.
    ASSERT_EQ(::truncate(file.c_str(), 50000), 0);
    EXPECT_TRUE(in.ReadAt(49000, piece.data(), 1000));
    EXPECT_FALSE(in.ReadAt(49500, piece.data(), 1000));
    EXPECT_EQ(in.Error(), 0);

    // Moving leaves the source closed, so reads through it fail.
    qw::ReadOnlyFile moved = std::move(in);
    EXPECT_FALSE(in.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(in.ReadAt(0, piece.data(), 1));
    // Reopening the 50000-byte file under a cap of 49999 is TooLarge and leaves the object closed.
    // A missing name is Missing.
    EXPECT_EQ(moved.Open(file, 49999), qw::ReadStatus::TooLarge);
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Open(dir.Str() + "/none", 100), qw::ReadStatus::Missing);
}

// ReadOnlyFile::Open refuses the same kinds and stays closed.
TEST_P(ReadHostile, IsRefusedPieceByPieceToo)
{
    bftest::TempDir dir;
    ASSERT_TRUE(bftest::MakeHostile(dir.Path() / "file", GetParam()));
    qw::ReadOnlyFile in;
    EXPECT_EQ(in.Open(dir.Str() + "/file", 1024), qw::ReadStatus::NotRegular);
    EXPECT_FALSE(in.IsOpen());
}

// A regular file whose length the system does not know beforehand (it reports 0) is read to its
// end, and the cap still stops it.
TEST(PathResolver, ReadFileCappedReadsPastAnUnknownLength)
{
    // /proc/self/status is a Linux file whose reported size is 0, yet its text, including "Name:",
    // is read. A cap of 10 is passed while reading, giving TooLarge.
    std::string text;
    ASSERT_EQ(qw::ReadFileCapped("/proc/self/status", text, 1 << 20), qw::ReadStatus::Ok);
    EXPECT_NE(text.find("Name:"), std::string::npos);
    EXPECT_EQ(qw::ReadFileCapped("/proc/self/status", text, 10), qw::ReadStatus::TooLarge);
}

// Mode 0 takes away all access. PermissionsBind keeps the process from reading past that. The
// error out-parameter receives EACCES, and DescribeReadStatus gives its system text.
TEST(PathResolver, AFileThatCannotBeReadIsAFailureWithItsReason)
{
    bftest::TempDir dir;
    const std::string file = dir.Write("locked", "secret").string();
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    bftest::PermissionsBind bind;
    std::string content = "kept";
    int error = 0;
    EXPECT_EQ(qw::ReadFileCapped(file, content, 100, nullptr, &error), qw::ReadStatus::Failed);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(qw::DescribeReadStatus(qw::ReadStatus::Failed, 100, error), "Permission denied");
    EXPECT_EQ(content, "kept");
}

} // namespace
