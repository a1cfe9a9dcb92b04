// The libraries stand on each other in one order: a file may include its own library and the ones
// below it, never one above. A lower library that must reach a higher one declares an interface
// the higher one fills, so a stray include here is a design fault, not a style matter. Within the
// game, the script bridge stays in the scripting folder, and only the application reaches the
// script bindings from outside them. Within the world, only the level folder reaches the level
// manager: the other topics ask the jobsite the world's environment hands them.

#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the lowest up. The shared base and the vector math sit under everything, the platform
// layers over them; the longest matching folder names a file's library.
struct Layer
{
    std::string_view folder;
    int rank;
};
constexpr Layer kLayers[] = {
    {"services/base/", 0}, {"render/math/", 1}, {"platform/", 2}, {"services/", 3},
    {"model/", 4},         {"render/", 5},      {"physics/", 6},  {"vehicles/", 7},
    {"world/", 8},         {"gui/", 9},         {"game/", 10},    {"app/", 11},
};

// -1 outside the libraries (tests, tools, system headers).
int RankOf(std::string_view path)
{
    int rank = -1;
    std::size_t matched = 0;
    for (const Layer& layer : kLayers) {
        if (path.substr(0, layer.folder.size()) == layer.folder && layer.folder.size() > matched) {
            rank = layer.rank;
            matched = layer.folder.size();
        }
    }
    return rank;
}

// The paths a source names in its #include lines, quoted or angled.
std::vector<std::string> IncludesOf(const fs::path& file)
{
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#')
            continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0)
            continue;
        const std::size_t open = line.find_first_of("\"<", i + 7);
        if (open == std::string::npos)
            continue;
        const std::size_t close = line.find_first_of("\">", open + 1);
        if (close != std::string::npos)
            out.push_back(line.substr(open + 1, close - open - 1));
    }
    return out;
}

// One line per include that climbs: "world/level/x.cpp includes game/y.h".
std::vector<std::string> UpwardIncludes(const fs::path& root)
{
    std::vector<std::string> found;
    for (const Layer& layer : kLayers) {
        const fs::path top = root / layer.folder;
        if (layer.folder.find('/') != layer.folder.size() - 1 || !fs::is_directory(top))
            continue; // subfolder layers are walked with their library
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c"))
                continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            const int own = RankOf(file);
            for (const std::string& include : IncludesOf(entry.path())) {
                if (RankOf(include) > own)
                    found.push_back(file + " includes " + include);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Headers that only some folders of the libraries may include.
struct Confinement
{
    std::string_view include; // a path prefix
    std::string_view allowed[3];
};
constexpr Confinement kConfined[] = {
    {"pybind11/", {"game/scripting/", "", ""}},
    {"Python.h", {"game/scripting/", "", ""}},
    {"game/scripting/bindings/", {"game/scripting/bindings/", "app/", ""}},
    {"world/level/qwLevelMgr.h", {"world/level/", "game/", "app/"}},
};

// One line per include of a confined header from a folder it is not allowed in.
std::vector<std::string> ConfinedIncludes(const fs::path& root)
{
    std::vector<std::string> found;
    for (const Layer& layer : kLayers) {
        const fs::path top = root / layer.folder;
        if (layer.folder.find('/') != layer.folder.size() - 1 || !fs::is_directory(top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c"))
                continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            for (const std::string& include : IncludesOf(entry.path()))
                for (const Confinement& rule : kConfined) {
                    if (include.compare(0, rule.include.size(), rule.include) != 0)
                        continue;
                    const bool allowed = std::any_of(std::begin(rule.allowed), std::end(rule.allowed),
                                                     [&file](std::string_view folder) {
                                                         return !folder.empty() &&
                                                                file.compare(0, folder.size(), folder) == 0;
                                                     });
                    if (!allowed)
                        found.push_back(file + " includes " + include);
                }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    for (const std::string& line : lines)
        out << "  " << line << '\n';
    return out.str();
}

struct IncludeCase
{
    const char* name;
    const char* file;
    const char* text;
    bool climbs; // or reaches a header its folder may not include
};

class LayeringTest : public testing::TestWithParam<IncludeCase>
{
};

TEST_P(LayeringTest, FlagsOnlyAnIncludeOfAHigherLibrary)
{
    bftest::TempDir tree;
    tree.Write(GetParam().file, GetParam().text);
    std::vector<std::string> found = UpwardIncludes(tree.Path());
    const std::vector<std::string> confined = ConfinedIncludes(tree.Path());
    found.insert(found.end(), confined.begin(), confined.end());
    EXPECT_EQ(found.size(), GetParam().climbs ? 1u : 0u) << Lines(found);
}

INSTANTIATE_TEST_SUITE_P(
    Includes, LayeringTest,
    testing::Values(
        IncludeCase{"WorldIncludesGame", "world/level/A.cpp", "#include \"game/missions/Mission.h\"\n", true},
        IncludeCase{"AngledAndSpaced", "world/level/A.cpp", "  #  include <app/Brickfall.h>\n", true},
        IncludeCase{"WorldIncludesGui", "world/sky/A.h", "#include \"gui/core/guiGlyph.h\"\n", true},
        IncludeCase{"BaseIncludesServices", "services/base/A.h", "#include \"services/files/qwFileManager.h\"\n", true},
        IncludeCase{"MathIncludesPlatform", "render/math/A.h", "#include \"platform/gfx/Device.h\"\n", true},
        IncludeCase{"PlatformIncludesRender", "platform/gfx/A.cpp", "#include \"render/scene/qw3DObject.h\"\n", true},
        IncludeCase{"PlatformIncludesBaseAndMath", "platform/gfx/A.cpp",
                    "#include \"services/base/qwTimer.h\"\n#include \"render/math/V.h\"\n", false},
        IncludeCase{"ModelIncludesServices", "model/A.cpp", "#include \"services/files/qwFileManager.h\"\n", false},
        IncludeCase{"GameIncludesWorldAndSystem", "game/menu/A.cpp",
                    "#include \"world/level/qwLevel.h\"\n#include <vector>\n", false},
        IncludeCase{"AppIncludesGame", "app/A.cpp", "#include \"game/menu/MainWindow.h\"\n", false},
        IncludeCase{"CommentedOut", "world/level/A.cpp", "// #include \"game/missions/Mission.h\"\n", false},
        IncludeCase{"MissionsIncludeTheBridge", "game/missions/A.h", "#include <pybind11/pybind11.h>\n", true},
        IncludeCase{"ScriptingIncludesTheBridge", "game/scripting/A.cpp", "#include <Python.h>\n", false},
        IncludeCase{"MissionsIncludeABinding", "game/missions/A.cpp",
                    "#include \"game/scripting/bindings/MissionWrap.h\"\n", true},
        IncludeCase{"AppIncludesTheBindings", "app/A.cpp", "#include \"game/scripting/bindings/Bindings.h\"\n", false},
        IncludeCase{"PropsIncludeTheLevelManager", "world/props/A.cpp", "#include \"world/level/qwLevelMgr.h\"\n",
                    true},
        IncludeCase{"LevelIncludesTheLevelManager", "world/level/A.cpp", "#include \"world/level/qwLevelMgr.h\"\n",
                    false},
        IncludeCase{"GameIncludesTheLevelManager", "game/menu/A.cpp", "#include \"world/level/qwLevelMgr.h\"\n",
                    false}),
    [](const testing::TestParamInfo<IncludeCase>& info) { return std::string(info.param.name); });

TEST(Layering, NoLibraryIncludesAHigherOne)
{
    const char* source = std::getenv("BF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(fs::is_directory(fs::path(source) / "world"));
    const std::vector<std::string> found = UpwardIncludes(source);
    EXPECT_TRUE(found.empty()) << "includes that reach a higher library:\n" << Lines(found);
}

TEST(Layering, TheScriptBridgeBindingsAndLevelManagerStayInTheirFolders)
{
    const char* source = std::getenv("BF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::vector<std::string> found = ConfinedIncludes(source);
    EXPECT_TRUE(found.empty())
        << "includes of the script bridge, the bindings or the level manager outside their folders:\n"
        << Lines(found);
}

} // namespace
