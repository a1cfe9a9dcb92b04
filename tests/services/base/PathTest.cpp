#include "services/base/qwPath.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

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
                                         NormalizeCase{"", ""}));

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

    EXPECT_FALSE(qw::FindPath(root + "UI\\missing.bmp", found));
    // A file about to be created lands in the existing folder.
    EXPECT_EQ(qw::ResolvePath(root + "UI\\new.bmp"), root + "ui/new.bmp");
    EXPECT_EQ(qw::ResolvePath(root + "nothere\\new.bmp"), root + "nothere/new.bmp");
}

TEST(PathResolver, ExactNameWinsAndRelativePathsWork)
{
    bftest::TempDir dir;
    dir.Write("Data/a.txt", "upper");
    dir.Write("data/a.txt", "lower");
    bftest::ScopedCurrentDir cwd(dir.Path());
    std::string found;
    ASSERT_TRUE(qw::FindPath("data\\a.txt", found));
    EXPECT_EQ(found, "data/a.txt");
    ASSERT_TRUE(qw::FindPath("Data/a.txt", found));
    EXPECT_EQ(found, "Data/a.txt");
    // Neither exact: the first in case-insensitive then byte order.
    ASSERT_TRUE(qw::FindPath("DATA\\A.TXT", found));
    EXPECT_EQ(found, "Data/a.txt");
}

TEST(PathResolver, ReadWholeFileTakesRegularFilesOnly)
{
    bftest::TempDir dir;
    dir.Write("Data/Blob.bin", std::string("a\0b\r\n", 5));
    dir.MakeDir("Data/Folder");
    std::string content = "kept";
    ASSERT_TRUE(qw::ReadWholeFile(dir.Str() + "\\data\\blob.BIN", content));
    EXPECT_EQ(content, std::string("a\0b\r\n", 5));
    content = "kept";
    EXPECT_FALSE(qw::ReadWholeFile(dir.Str() + "/Data/Folder", content));
    EXPECT_FALSE(qw::ReadWholeFile(dir.Str() + "/Data/none", content));
    EXPECT_EQ(content, "kept");
}

} // namespace
