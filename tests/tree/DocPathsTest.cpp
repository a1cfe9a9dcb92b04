// The guides for the next engineer name the files they walk through; a file that moved or went
// away turns a guide into a wrong map, so every path they name must exist in the tree, and the
// README must lead to both guides.

#include "tests/tree/DocReader.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bftest::ReadFileText;
using bftest::SourceTree;

// Paths written from the repository root (a folder and a file name, or a folder ending in '/'),
// and links to files beside the guide.
std::vector<std::string> NamedPaths(const std::string& text)
{
    static const std::regex path(
        R"((?:^|[\s`(])((?:[A-Za-z_][A-Za-z0-9_]*/)+(?:[A-Za-z_][A-Za-z0-9_.]*\.(?:h|cpp|md|txt|py|cmake|sh)|))(?=[\s`),.;:]|$))");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

class GuidePathsTest : public testing::TestWithParam<const char*>
{
};

TEST_P(GuidePathsTest, EveryPathItNamesExists)
{
    const fs::path guide = SourceTree() / GetParam();
    ASSERT_TRUE(fs::is_regular_file(guide)) << guide;
    const std::vector<std::string> paths = NamedPaths(ReadFileText(guide));
    EXPECT_GT(paths.size(), 10u) << "the guide names almost no files; is the pattern still right?";
    for (const std::string& path : paths)
        EXPECT_TRUE(fs::exists(SourceTree() / path) || fs::exists(guide.parent_path() / path))
            << GetParam() << " names " << path << ", which is not in the tree";
}

INSTANTIATE_TEST_SUITE_P(Guides, GuidePathsTest, testing::Values("docs/architecture.md"));

TEST(GuidePaths, ThePatternFindsFoldersFilesAndNothingElse)
{
    const std::vector<std::string> found =
        NamedPaths("see world/base/IWorldApp.h, `gui/widgets/` and (tests/tree/LayeringTest.cpp) but not "
                   "a/b or 3/4 or http://x");
    EXPECT_EQ(found,
              (std::vector<std::string>{"world/base/IWorldApp.h", "gui/widgets/", "tests/tree/LayeringTest.cpp"}));
}

TEST(GuidePaths, TheReadmeLeadsToBothGuides)
{
    const std::string readme = ReadFileText(SourceTree() / "README.md");
    EXPECT_NE(readme.find("(docs/architecture.md)"), std::string::npos);
    EXPECT_NE(readme.find("(docs/modding.md)"), std::string::npos);
}

} // namespace
