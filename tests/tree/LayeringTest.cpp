// The libraries stand on each other in one order: a file may include its own library and the ones
// below it, never one above. A lower library that must reach a higher one declares an interface
// the higher one fills, so a stray include here is a design fault, not a style matter. Within the
// game, the script bridge stays in the scripting folder, and only the application reaches the
// script bindings from outside them. Within the world, only the level folder reaches the level
// manager: the other topics ask the jobsite the world's environment hands them. An include is
// written from the repository root, never as a relative path that would hide where it climbs to,
// and within a library the topic folders do not reach each other in a circle.

#include "tests/support/TempDir.h"
#include "tests/tree/DocReader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the lowest up, as the build lists them; the longest matching folder names a file's library.
struct Layer
{
    std::string folder;
    int rank;
};

const std::vector<Layer>& Layers()
{
    static const std::vector<Layer> layers = [] {
        std::vector<Layer> out;
        for (const std::string& folder : bftest::BuildLayers())
            out.push_back({folder, static_cast<int>(out.size())});
        return out;
    }();
    return layers;
}

// -1 outside the libraries (tests, tools, system headers).
int RankOf(std::string_view path)
{
    int rank = -1;
    std::size_t matched = 0;
    for (const Layer& layer : Layers()) {
        if (path.substr(0, layer.folder.size()) == layer.folder && layer.folder.size() > matched) {
            rank = layer.rank;
            matched = layer.folder.size();
        }
    }
    return rank;
}

// The library folders that are walked: the top-level ones (a subfolder layer is walked with its
// library).
std::vector<std::string> LibraryRoots()
{
    std::vector<std::string> roots;
    for (const Layer& layer : Layers())
        if (layer.folder.find('/') == layer.folder.size() - 1)
            roots.push_back(layer.folder);
    return roots;
}

// Every source file of the libraries, as a path from the root.
std::vector<std::string> LibrarySources(const fs::path& root)
{
    std::vector<std::string> files;
    for (const std::string& library : LibraryRoots()) {
        const fs::path top = root / library;
        if (!fs::is_directory(top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".c"))
                files.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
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

// One line per include that climbs ("world/level/x.cpp includes game/y.h") or is written as a
// relative path.
std::vector<std::string> UpwardIncludes(const fs::path& root)
{
    std::vector<std::string> found;
    for (const std::string& file : LibrarySources(root)) {
        const int own = RankOf(file);
        for (const std::string& include : IncludesOf(root / file)) {
            if (include.compare(0, 3, "../") == 0 || include.compare(0, 2, "./") == 0 ||
                include.find("/../") != std::string::npos)
                found.push_back(file + " includes the relative path " + include);
            else if (RankOf(include) > own)
                found.push_back(file + " includes " + include);
        }
    }
    return found;
}

// The topic folder a library path belongs to, its own folder ("game/menu/",
// "game/scripting/bindings/"), or empty for a file at a library's root: the root is the library's
// face, which its topics may use and which may gather them.
std::string TopicOf(std::string_view path)
{
    const std::size_t first = path.find('/');
    const std::size_t last = path.rfind('/');
    if (first == std::string_view::npos || last == first)
        return {};
    return std::string(path.substr(0, last + 1));
}

// Libraries whose topic folders still reach each other in a circle: splitting them is work of its
// own, and the check keeps every other library from growing one.
constexpr std::string_view kCyclicLibraries[] = {"render/", "vehicles/", "world/", "gui/"};

// One line per circle of topic folders within a library: "game/base/ -> game/missions/ -> game/base/".
std::vector<std::string> FolderCycles(const fs::path& root)
{
    std::map<std::string, std::set<std::string>> edges;
    for (const std::string& file : LibrarySources(root)) {
        const std::string from = TopicOf(file);
        const std::string library = file.substr(0, file.find('/') + 1);
        if (from.empty() ||
            std::find(std::begin(kCyclicLibraries), std::end(kCyclicLibraries), library) != std::end(kCyclicLibraries))
            continue;
        for (const std::string& include : IncludesOf(root / file)) {
            const std::string to = TopicOf(include);
            // A folder and its own subfolders are one topic (a device and its null stand-in).
            const bool nested = to.compare(0, from.size(), from) == 0 || from.compare(0, to.size(), to) == 0;
            if (!to.empty() && !nested && include.compare(0, library.size(), library) == 0 &&
                fs::is_directory(root / to))
                edges[from].insert(to);
        }
    }
    // A depth-first walk from each folder; a path back to a folder on the walk is a circle, named
    // once from its smallest folder.
    std::set<std::string> found;
    std::vector<std::string> path;
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        const auto on = std::find(path.begin(), path.end(), folder);
        if (on != path.end()) {
            std::vector<std::string> circle(on, path.end());
            std::rotate(circle.begin(), std::min_element(circle.begin(), circle.end()), circle.end());
            std::string line;
            for (const std::string& step : circle)
                line += step + " -> ";
            found.insert(line + circle.front());
            return;
        }
        path.push_back(folder);
        for (const std::string& next : edges[folder])
            walk(next);
        path.pop_back();
    };
    for (const auto& [folder, targets] : edges)
        walk(folder);
    return {found.begin(), found.end()};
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
    for (const std::string& file : LibrarySources(root)) {
        for (const std::string& include : IncludesOf(root / file))
            for (const Confinement& rule : kConfined) {
                if (include.compare(0, rule.include.size(), rule.include) != 0)
                    continue;
                const bool allowed =
                    std::any_of(std::begin(rule.allowed), std::end(rule.allowed), [&file](std::string_view folder) {
                        return !folder.empty() && file.compare(0, folder.size(), folder) == 0;
                    });
                if (!allowed)
                    found.push_back(file + " includes " + include);
            }
    }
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
        IncludeCase{"GameIncludesTheLevelManager", "game/menu/A.cpp", "#include \"world/level/qwLevelMgr.h\"\n", false},
        IncludeCase{"RelativeClimb", "world/level/A.cpp", "#include \"../../game/missions/Mission.h\"\n", true},
        IncludeCase{"RelativeSideways", "world/level/A.cpp", "#include \"../props/B.h\"\n", true},
        IncludeCase{"RelativeWithin", "game/menu/A.cpp", "#include \"game/menu/../display/B.h\"\n", true},
        IncludeCase{"ModelBelowServices", "services/files/A.cpp", "#include \"model/QM_File.h\"\n", false},
        IncludeCase{"ServicesAboveModel", "model/A.cpp", "#include \"services/sound/SoundWizard.h\"\n", true}),
    [](const testing::TestParamInfo<IncludeCase>& info) { return std::string(info.param.name); });

struct CycleCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // path, text
    std::size_t circles;
};

class FolderCycleTest : public testing::TestWithParam<CycleCase>
{
};

TEST_P(FolderCycleTest, NamesEachCircleOfTopicFoldersOnce)
{
    bftest::TempDir tree;
    for (const auto& [path, text] : GetParam().files)
        tree.Write(path, text);
    const std::vector<std::string> found = FolderCycles(tree.Path());
    EXPECT_EQ(found.size(), GetParam().circles) << Lines(found);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderCycleTest,
    testing::Values(CycleCase{"TwoFolders",
                              {{"game/base/A.h", "#include \"game/missions/B.h\"\n"},
                               {"game/missions/B.cpp", "#include \"game/base/A.h\"\n"}},
                              1},
                    CycleCase{"ThreeFoldersAndAShortcut",
                              {{"game/base/A.h", "#include \"game/missions/B.h\"\n"},
                               {"game/missions/B.h", "#include \"game/scripting/C.h\"\n#include \"game/base/D.h\"\n"},
                               {"game/scripting/C.cpp", "#include \"game/base/A.h\"\n"}},
                              2},
                    CycleCase{"OneWay",
                              {{"game/display/A.cpp", "#include \"game/menu/B.h\"\n"},
                               {"game/menu/B.cpp", "#include \"game/base/C.h\"\n"}}},
                    CycleCase{"ThroughTheLibrarysRoot",
                              {{"app/main.cpp", "#include \"app/autopilot/A.h\"\n"},
                               {"app/autopilot/A.cpp", "#include \"app/Brickfall.h\"\n"}}},
                    CycleCase{"AcrossLibraries",
                              {{"game/menu/A.cpp", "#include \"world/level/B.h\"\n"},
                               {"world/level/B.cpp", "#include \"game/menu/A.h\"\n"}}},
                    CycleCase{"ASubfolderIsATopicOfItsOwn",
                              {{"game/missions/A.cpp", "#include \"game/scripting/B.h\"\n"},
                               {"game/scripting/bindings/C.cpp", "#include \"game/missions/A.h\"\n"}}},
                    CycleCase{"AFolderAndItsSubfolder",
                              {{"platform/gfx/A.cpp", "#include \"platform/gfx/null/B.h\"\n"},
                               {"platform/gfx/null/B.cpp", "#include \"platform/gfx/A.h\"\n"}}},
                    CycleCase{"InAListedLibrary",
                              {{"world/level/A.h", "#include \"world/props/B.h\"\n"},
                               {"world/props/B.cpp", "#include \"world/level/A.h\"\n"}}}),
    [](const testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

TEST(Layering, TheLayersAreTheBuildsList)
{
    std::vector<std::string> folders;
    for (const Layer& layer : Layers())
        folders.push_back(layer.folder);
    // The build hands the list over; the few orders every other rule rests on are checked here.
    ASSERT_FALSE(folders.empty()) << "BF_LAYERS is not set";
    const auto at = [&folders](std::string_view folder) {
        return std::find(folders.begin(), folders.end(), folder) - folders.begin();
    };
    EXPECT_EQ(at("services/base/"), 0);
    EXPECT_LT(at("platform/"), at("render/"));
    EXPECT_LT(at("physics/"), at("vehicles/"));
    EXPECT_LT(at("world/"), at("game/"));
    EXPECT_EQ(at("app/"), static_cast<std::ptrdiff_t>(folders.size()) - 1);
}

TEST(Layering, NoLibrarysTopicFoldersReachEachOtherInACircle)
{
    const char* source = std::getenv("BF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::vector<std::string> found = FolderCycles(source);
    EXPECT_TRUE(found.empty()) << "topic folders that reach each other in a circle:\n" << Lines(found);
}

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
