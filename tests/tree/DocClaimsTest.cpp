// The code map says more than which files exist: its layer table claims the order the build
// enforces, and where it names a function, a class or a test beside a file, it claims the one is in
// the other. A map that puts a function in the wrong file sends the next engineer to the wrong
// place, so each claim is checked against the tree: the table's folders, rank by rank, against
// BF_LAYERS (the root CMakeLists.txt, handed over comma-separated); every name in backticks against
// the files named in the same clause; every test name against the test registrations.

#include "tests/tree/DocReader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bftest::BuildLayers;
using bftest::ReadFileText;
using bftest::SourceTree;

// What is wrong with the guide's layer table ("| rank | `folder` | what |" rows), one line per fault;
// empty when its folders stand in the build's order, ranked 0, 1, 2, ...
std::string LayerTableFaults(const std::string& guide, const std::vector<std::string>& layers)
{
    static const std::regex row(R"(^\|\s*(\d+)\s*\|\s*`([^`]+)`\s*\|)");
    std::ostringstream faults;
    std::vector<std::string> folders;
    std::istringstream lines(guide);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        if (std::stoi(m[1].str()) != static_cast<int>(folders.size()))
            faults << "rank " << m[1].str() << " of " << m[2].str() << " should be " << folders.size() << "\n";
        folders.push_back(m[2].str());
    }
    for (std::size_t i = 0; i < std::max(folders.size(), layers.size()); ++i) {
        const std::string doc = i < folders.size() ? folders[i] : "(nothing)";
        const std::string build = i < layers.size() ? layers[i] : "(nothing)";
        if (doc != build)
            faults << "rank " << i << ": the map says " << doc << ", BF_LAYERS " << build << "\n";
    }
    return faults.str();
}

// The clauses of a text: cut at a full stop or semicolon before white space, at a blank line and
// at a list item, so a name and a file are taken together only where one sentence says both.
std::vector<std::string> Clauses(const std::string& text)
{
    std::vector<std::string> clauses;
    std::string current;
    auto cut = [&] {
        if (current.find_first_not_of(" \n\t") != std::string::npos)
            clauses.push_back(current);
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineStart = i == 0 || text[i - 1] == '\n';
        if (lineStart) {
            const std::size_t first = text.find_first_not_of(' ', i);
            if (first == std::string::npos || text[first] == '\n' || text[first] == '#' || text[first] == '|' ||
                text.compare(first, 2, "- ") == 0 ||
                (std::isdigit(static_cast<unsigned char>(text[first])) && text.compare(first + 1, 2, ". ") == 0))
                cut();
        }
        // A numbered item's "5." is no stop.
        const bool itemNumber = c == '.' && current.find_first_not_of(" \n0123456789") == std::string::npos;
        current += c;
        if ((c == '.' || c == ';') && !itemNumber &&
            (i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1]))))
            cut();
    }
    cut();
    return clauses;
}

// Paths from the repository root that name a file.
std::vector<std::string> NamedFiles(const std::string& clause)
{
    static const std::regex path(
        R"((?:^|[\s`(])((?:[A-Za-z_][A-Za-z0-9_]*/)+[A-Za-z_][A-Za-z0-9_.]*\.(?:h|cpp|txt|py|cmake|sh))(?=[\s`),.;:]|$))");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), path); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// Names of code in backticks: an identifier, maybe qualified, maybe with "()".
std::vector<std::string> NamedCode(const std::string& clause)
{
    static const std::regex name(R"(`(~?[A-Za-z_][A-Za-z0-9_]*(?:::~?[A-Za-z_][A-Za-z0-9_]*)*)(?:\(\))?`)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), name); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

bool HasWord(const std::string& text, const std::string& word)
{
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && isWord(text[at - 1]);
        const bool after = at + word.size() < text.size() && isWord(text[at + word.size()]);
        if (!before && !after)
            return true;
    }
    return false;
}

// Whether the file holds the name: "Class::Member" as written, or each of its parts as a word.
bool Holds(const std::string& file, const std::string& name)
{
    if (name.find("::") != std::string::npos && file.find(name) != std::string::npos)
        return true;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find("::", start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part[0] == '~')
            part.erase(0, 1);
        if (!HasWord(file, part))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 2;
    }
}

// Every CMakeLists.txt under tests/, read once.
const std::string& TestRegistrations()
{
    static const std::string all = [] {
        std::string text;
        for (const auto& entry : fs::recursive_directory_iterator(SourceTree() / "tests"))
            if (entry.is_regular_file() && entry.path().filename() == "CMakeLists.txt")
                text += ReadFileText(entry.path()) + "\n";
        return text;
    }();
    return all;
}

bool IsTestName(const std::string& name)
{
    return name.rfind("test_", 0) == 0 && name.find("::") == std::string::npos;
}

// What is wrong with the guide's claims that a name is in a file, one line per fault: a code name
// that none of its clause's files holds, a test name no registration under tests/ adds.
std::string PlacementFaults(const std::string& guide)
{
    std::ostringstream faults;
    for (const std::string& clause : Clauses(guide)) {
        const std::vector<std::string> files = NamedFiles(clause);
        for (const std::string& name : NamedCode(clause)) {
            if (IsTestName(name)) {
                const std::string& registrations = TestRegistrations();
                if (!HasWord(registrations, name))
                    faults << name << " is registered by no CMakeLists.txt under tests/\n";
                continue;
            }
            if (files.empty())
                continue;
            bool held = false;
            std::string named;
            for (const std::string& file : files) {
                named += " " + file;
                held = held || Holds(ReadFileText(SourceTree() / file), name);
            }
            if (!held)
                faults << name << " is in none of" << named << "\n";
        }
    }
    return faults.str();
}

const char* const kGuide = "docs/architecture.md";

TEST(DocClaims, TheLayerTableStandsInTheBuildsOrder)
{
    const std::vector<std::string> layers = BuildLayers();
    ASSERT_GT(layers.size(), 5u) << "BF_LAYERS was not handed over";
    EXPECT_EQ(LayerTableFaults(ReadFileText(SourceTree() / kGuide), layers), "");
}

TEST(DocClaims, EveryNameIsInTheFileItsClauseNames)
{
    const std::string guide = ReadFileText(SourceTree() / kGuide);
    ASSERT_FALSE(guide.empty());
    EXPECT_EQ(PlacementFaults(guide), "");
}

// The checks see a wrong map: small guides written here, each holding one fault.
struct WrongMap
{
    const char* name;
    const char* text;
    const char* fault; // a piece of the fault line it must give
};

class DocClaimsCatch : public testing::TestWithParam<WrongMap>
{
};

TEST_P(DocClaimsCatch, AWrongMap)
{
    const WrongMap& map = GetParam();
    const std::string faults = LayerTableFaults(map.text, BuildLayers()) + PlacementFaults(map.text);
    EXPECT_NE(faults.find(map.fault), std::string::npos) << "faults found:\n" << faults;
}

// The build's first five layers, as a table row each.
std::string Table(const std::vector<std::string>& folders)
{
    std::string table = "| rank | folder | what |\n|---|---|---|\n";
    for (std::size_t i = 0; i < folders.size(); ++i)
        table += "| " + std::to_string(i) + " | `" + folders[i] + "` | a library |\n";
    return table;
}

const std::string kSwapped = [] {
    std::vector<std::string> layers = BuildLayers();
    if (layers.size() > 4)
        std::swap(layers[3], layers[4]);
    return Table(layers);
}();
const std::string kShort = [] {
    std::vector<std::string> layers = BuildLayers();
    if (!layers.empty())
        layers.pop_back();
    return Table(layers);
}();

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DocClaimsCatch,
    testing::Values(
        WrongMap{"TwoLayersSwapped", kSwapped.c_str(), "rank 3: the map says"},
        WrongMap{"ALayerLeftOut", kShort.c_str(), "the map says (nothing)"},
        WrongMap{
            "AFunctionInTheWrongFile",
            "Missions see the result through `getHookStatus` and the zones' load queries\n"
            "(game/scripting/bindings/MissionBindings.cpp); the tests are in tests/game/content/HookedLoadsTest.cpp.\n",
            "getHookStatus is in none of game/scripting/bindings/MissionBindings.cpp"},
        WrongMap{"AMemberOfAnotherClass", "The hook lets go in `CraneHook::Unhook` (vehicles/cranes/Cable.cpp).\n",
                 "CraneHook::Unhook is in none of"},
        WrongMap{"ATestThatIsNotRegistered", "The test `test_tree_no_such_check` (tests/tree/DocPathsTest.cpp).\n",
                 "test_tree_no_such_check is registered by no"}),
    [](const testing::TestParamInfo<WrongMap>& info) { return std::string(info.param.name); });

// A right claim passes: the name in its file, even with another file in the clause, and a name in a
// clause of its own with no file is not taken as placed in the next sentence's file.
TEST(DocClaims, ARightMapHasNoFault)
{
    const std::string right =
        Table(BuildLayers()) +
        "\nMissions see the result through `getHookStatus` (game/scripting/bindings/ObjectBindings.cpp)\n"
        "and the zones' load queries (game/scripting/bindings/MissionBindings.cpp).\n"
        "The map is checked by `test_tree_doc_paths`. A new name `NoSuchThing` is named alone.\n"
        "The camera's hooks (`SetCameraCollisionHook`, `SetCameraBoundsHook` in "
        "render/scene/qwCamera.h).\n";
    EXPECT_EQ(LayerTableFaults(right, BuildLayers()), "");
    EXPECT_EQ(PlacementFaults(right), "");
}

TEST(DocClaims, ClausesEndAtAStopASemicolonAndAListItem)
{
    const std::vector<std::string> clauses =
        Clauses("One `A` (x/a.h); two\n`B` in x/b.cpp. Three.\n- four\n5. five\n\nsix");
    ASSERT_EQ(clauses.size(), 6u);
    EXPECT_EQ(NamedFiles(clauses[0]), std::vector<std::string>{"x/a.h"});
    EXPECT_EQ(NamedCode(clauses[1]), std::vector<std::string>{"B"});
    EXPECT_EQ(NamedFiles(clauses[1]), std::vector<std::string>{"x/b.cpp"});
}

} // namespace
