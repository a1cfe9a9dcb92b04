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
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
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

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsCode(const std::string& path)
{
    const std::string ext = fs::path(path).extension().string();
    return ext == ".h" || ext == ".cpp";
}

// C++ text with its comments blanked and its string literals emptied (the quotes kept, so a bound
// script name stays findable as a literal), lines kept where they were. A name a comment still
// carries after the code renamed it is no claim the code keeps.
std::string CodeOnly(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            const std::size_t stop = close == std::string::npos ? text.size() : close + 2;
            for (; i < stop; ++i)
                out += text[i] == '\n' ? '\n' : ' ';
        } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            const std::size_t open = text.find('(', i + 2);
            const std::string delimiter =
                ")" + (open == std::string::npos ? std::string() : text.substr(i + 2, open - i - 2)) + "\"";
            const std::size_t close = open == std::string::npos ? std::string::npos : text.find(delimiter, open);
            const std::size_t stop = close == std::string::npos ? text.size() : close + delimiter.size();
            out += "\"\"";
            for (; i < stop; ++i)
                if (text[i] == '\n')
                    out += '\n';
        } else if (c == '"' || c == '\'') {
            // A literal that is one name is kept (a script function bound as Def("name", ...) is
            // defined there); any other is emptied.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != c && text[j] != '\n')
                j += text[j] == '\\' ? 2 : 1;
            const std::size_t stop = std::min(j + 1, text.size());
            bool oneName = j > i + 1 && c == '"';
            for (std::size_t k = i + 1; k < j && k < text.size(); ++k)
                oneName = oneName && IsWordChar(text[k]);
            out += oneName ? text.substr(i, stop - i) : std::string(1, c) + std::string(1, c);
            i = stop;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Whether what stands before `at` makes the name there a declarator: a type's last word or a
// pointer, reference or template close, not an operator, a call's bracket or a statement's start.
bool AfterAType(const std::string& code, std::size_t at)
{
    std::size_t end = at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
        --end;
    if (end == 0)
        return false;
    const char last = code[end - 1];
    if (last == '*' || last == '&' || last == '>')
        return true;
    if (!IsWordChar(last))
        return false;
    std::size_t begin = end;
    while (begin > 0 && IsWordChar(code[begin - 1]))
        --begin;
    static const char* const kNotTypes[] = {"return",    "else",     "new", "delete", "throw", "case", "goto",
                                            "co_return", "co_yield", "not", "and",    "or",    "do",   "sizeof"};
    const std::string word = code.substr(begin, end - begin);
    for (const char* keyword : kNotTypes)
        if (word == keyword)
            return false;
    return true;
}

// Where the bracket opened at `open` closes, or npos.
std::size_t MatchingClose(const std::string& code, std::size_t open, char opening, char closing)
{
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == opening)
            ++depth;
        else if (code[i] == closing && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// Whether a function's parameter list closing at `close` is followed by what a declaration or a
// definition has there (a body, an initialiser list, "= 0", "= default", a trailing return or the
// declaration's semicolon), past its qualifiers.
bool EndsADeclarator(const std::string& code, std::size_t close, bool semicolonCounts)
{
    static const std::regex qualifiers(R"(^(?:\s|const\b|noexcept\b|override\b|final\b|volatile\b|&)*)");
    std::smatch m;
    const std::string rest = code.substr(close + 1, 200);
    std::regex_search(rest, m, qualifiers);
    const std::string after = rest.substr(m.length(0));
    if (after.empty())
        return false;
    return after[0] == '{' || after[0] == ':' || after[0] == '=' || after.compare(0, 2, "->") == 0 ||
           (semicolonCounts && after[0] == ';');
}

// The positions where `word` stands as a whole word in the code.
std::vector<std::size_t> WordsAt(const std::string& code, const std::string& word)
{
    std::vector<std::size_t> found;
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
        const bool before = at > 0 && IsWordChar(code[at - 1]);
        const bool after = at + word.size() < code.size() && IsWordChar(code[at + word.size()]);
        if (!before && !after)
            found.push_back(at);
    }
    return found;
}

std::size_t SkipSpace(const std::string& code, std::size_t at)
{
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
        ++at;
    return at;
}

// The word that ends just before `at` (white space skipped), or "".
std::string WordBefore(const std::string& code, std::size_t at)
{
    std::size_t end = at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
        --end;
    std::size_t begin = end;
    while (begin > 0 && IsWordChar(code[begin - 1]))
        --begin;
    return code.substr(begin, end - begin);
}

// Where the chain of qualifiers ("a::b::") in front of the word at `at` begins.
std::size_t QualifiersStart(const std::string& code, std::size_t at)
{
    while (at >= 2 && code[at - 1] == ':' && code[at - 2] == ':') {
        std::size_t begin = at - 2;
        while (begin > 0 && IsWordChar(code[begin - 1]))
            --begin;
        if (begin == at - 2)
            break;
        at = begin;
    }
    return at;
}

// Whether the word at `at` (of length `size`) is declared or defined there: the name of a class,
// struct, enum or namespace with its body, an alias or macro, a function's declarator (not a
// call), a variable's, or a script function bound under that name. `semicolonCounts` takes a
// function declared with no body; a member named through its class is only a definition.
bool DeclaredAt(const std::string& code, std::size_t at, std::size_t size, bool semicolonCounts)
{
    const std::size_t next = SkipSpace(code, at + size);
    const char after = next < code.size() ? code[next] : '\0';
    if (at > 0 && code[at - 1] == '"') {
        // A bound script function: Def("name", ...).
        std::size_t quote = at - 1;
        while (quote > 0 && std::isspace(static_cast<unsigned char>(code[quote - 1])))
            --quote;
        return at + size < code.size() && code[at + size] == '"' && quote >= 4 &&
               code.compare(quote - 4, 4, "Def(") == 0;
    }
    const std::string before = WordBefore(code, at);
    if (before == "class" || before == "struct" || before == "union" || before == "enum" || before == "namespace")
        return after == '{' || (after == ':' && code.compare(next, 2, "::") != 0) ||
               code.compare(next, 5, "final") == 0;
    if (before == "define" || (before == "using" && after == '='))
        return true;
    const std::size_t start = QualifiersStart(code, at);
    if (start > 0 && (IsWordChar(code[start - 1]) || code[start - 1] == '.' || code[start - 1] == '~' ||
                      (code[start - 1] == '>' && start > 1 && code[start - 2] == '-')))
        return false;
    const bool qualified = start != at;
    if (after == '(') {
        const std::size_t close = MatchingClose(code, next, '(', ')');
        return close != std::string::npos && AfterAType(code, start) &&
               EndsADeclarator(code, close, semicolonCounts && !qualified);
    }
    return !qualified && (after == '=' || after == ';' || after == '{' || after == '[') && AfterAType(code, start);
}

// The bodies of every class or struct named `owner` in the code.
std::vector<std::string> ClassBodies(const std::string& code, const std::string& owner)
{
    std::vector<std::string> bodies;
    for (const std::size_t at : WordsAt(code, owner)) {
        const std::string before = WordBefore(code, at);
        if (before != "class" && before != "struct")
            continue;
        const std::size_t open = code.find_first_of("{;(", at);
        if (open == std::string::npos || code[open] != '{')
            continue;
        const std::size_t close = MatchingClose(code, open, '{', '}');
        if (close != std::string::npos)
            bodies.push_back(code.substr(open + 1, close - open - 1));
    }
    return bodies;
}

// Whether the code declares or defines `name`, unqualified: any declaration of it, or, for a class,
// the definitions of its members ("Name::Member(...) {").
bool DeclaresName(const std::string& code, const std::string& name)
{
    for (const std::size_t at : WordsAt(code, name)) {
        if (DeclaredAt(code, at, name.size(), true))
            return true;
        const std::size_t member = at + name.size() + 2;
        if (code.compare(at + name.size(), 2, "::") == 0 && member < code.size() &&
            (IsWordChar(code[member]) || code[member] == '~')) {
            std::size_t end = member + (code[member] == '~' ? 1 : 0);
            while (end < code.size() && IsWordChar(code[end]))
                ++end;
            const std::size_t open = SkipSpace(code, end);
            const std::size_t close =
                open < code.size() && code[open] == '(' ? MatchingClose(code, open, '(', ')') : std::string::npos;
            if (close != std::string::npos && EndsADeclarator(code, close, false))
                return true;
        }
    }
    return false;
}

// Whether C++ code (its comments blanked) declares or defines the name as written: "Class::Member" as a definition
// written so, or a declaration inside the body of class Class; a plain name as any declaration.
bool Defines(const std::string& code, const std::string& name)
{
    const std::size_t cut = name.rfind("::");
    if (cut == std::string::npos)
        return DeclaresName(code, name);
    const std::string owner = name.substr(0, cut);
    const std::string member = name.substr(cut + 2);
    const std::string ownerLast = owner.rfind("::") == std::string::npos ? owner : owner.substr(owner.rfind("::") + 2);
    const std::string bare = member[0] == '~' ? member.substr(1) : member;
    for (const std::size_t at : WordsAt(code, bare)) {
        const std::size_t nameStart = at - (member[0] == '~' ? 1 : 0);
        if (nameStart < owner.size() + 2 || code.compare(nameStart - owner.size() - 2, owner.size() + 2, owner + "::"))
            continue;
        const std::size_t start = QualifiersStart(code, nameStart);
        const std::size_t open = SkipSpace(code, at + bare.size());
        if (open >= code.size() || code[open] != '(')
            continue;
        const std::size_t close = MatchingClose(code, open, '(', ')');
        const bool constructor = bare == ownerLast;
        if (close != std::string::npos && (constructor || AfterAType(code, start)) &&
            EndsADeclarator(code, close, false))
            return true;
    }
    for (const std::string& body : ClassBodies(code, ownerLast))
        for (const std::size_t at : WordsAt(body, bare))
            if (DeclaredAt(body, at - (member[0] == '~' ? 1 : 0), member.size(), true) ||
                (bare == ownerLast && SkipSpace(body, at + bare.size()) < body.size() &&
                 body[SkipSpace(body, at + bare.size())] == '('))
                return true;
    return false;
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

// A name the map puts in a file: "`Name` in path", "`A`, `B` and `C` in path", "`Name` (path)",
// or "path (`A`, `B`)". Each gives the names and the one file they are said to be in.
struct Placement
{
    std::vector<std::string> names;
    std::string file;
};

std::vector<Placement> Placements(const std::string& clause)
{
    static const std::string nameRe = R"(`(~?[A-Za-z_][A-Za-z0-9_]*(?:::~?[A-Za-z_][A-Za-z0-9_]*)*)(?:\(\))?`)";
    static const std::string pathRe =
        R"(((?:[A-Za-z_][A-Za-z0-9_]*/)+[A-Za-z_][A-Za-z0-9_.]*\.(?:h|cpp|txt|py|cmake|sh)))";
    static const std::string separator = R"((?:\s*,\s*(?:and\s+)?|\s+and\s+))";
    static const std::string listRe = "((?:" + nameRe + separator + ")*" + nameRe + ")";
    static const std::regex inFile(listRe + R"(\s+in\s+)" + pathRe);
    static const std::regex bracketed(nameRe + R"(\s*\(\s*)" + pathRe);
    static const std::regex fileFirst(pathRe + R"(\s*\(\s*)" + listRe + R"(\s*\))");
    static const std::regex oneName(nameRe);
    auto names = [](const std::string& list) {
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(list.begin(), list.end(), oneName); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[1].str());
        return found;
    };
    std::vector<Placement> placements;
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), inFile); it != std::sregex_iterator(); ++it)
        placements.push_back({names((*it)[1].str()), (*it)[(*it).size() - 1].str()});
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), bracketed); it != std::sregex_iterator(); ++it)
        placements.push_back({{(*it)[1].str()}, (*it)[2].str()});
    for (auto it = std::sregex_iterator(clause.begin(), clause.end(), fileFirst); it != std::sregex_iterator(); ++it)
        placements.push_back({names((*it)[2].str()), (*it)[1].str()});
    return placements;
}

// How a check reads a file the map names: the tree's own, or a test's stand-in.
using FileReader = std::function<std::string(const std::string&)>;

std::string ReadFromTree(const std::string& path)
{
    return ReadFileText(SourceTree() / path);
}

// What is wrong with the guide's claims that a name is in a file, one line per fault: a name that
// the file it is placed in does not declare or define, a name placed in no file whose clause's
// files all lack it, a test name no registration under tests/ adds.
std::string PlacementFaults(const std::string& guide, const FileReader& read = ReadFromTree)
{
    // Each file once, C++ files without their comments.
    std::map<std::string, std::string> files;
    auto text = [&](const std::string& path) -> const std::string& {
        auto found = files.find(path);
        if (found == files.end())
            found = files.emplace(path, IsCode(path) ? CodeOnly(read(path)) : read(path)).first;
        return found->second;
    };
    std::ostringstream faults;
    for (const std::string& clause : Clauses(guide)) {
        std::vector<std::string> placed;
        for (const Placement& placement : Placements(clause)) {
            for (const std::string& name : placement.names) {
                placed.push_back(name);
                const std::string& held = text(placement.file);
                if (!IsTestName(name) && !(IsCode(placement.file) ? Defines(held, name) : HasWord(held, name)))
                    faults << name << " is not declared in " << placement.file << "\n";
            }
        }
        const std::vector<std::string> named = NamedFiles(clause);
        for (const std::string& name : NamedCode(clause)) {
            if (IsTestName(name)) {
                if (!HasWord(TestRegistrations(), name))
                    faults << name << " is registered by no CMakeLists.txt under tests/\n";
                continue;
            }
            if (named.empty() || std::find(placed.begin(), placed.end(), name) != placed.end())
                continue;
            // A name the clause names beside files without placing it in one: one of them has it in
            // its code, not merely in a comment.
            const std::string word = name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
            bool held = false;
            std::string list;
            for (const std::string& file : named) {
                list += " " + file;
                held = held || HasWord(text(file), word);
            }
            if (!held)
                faults << name << " is in none of" << list << "\n";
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

// The checks see a wrong map: small guides written here, each holding one fault, read against the
// tree or against stand-in files written here where the fault is one the tree cannot show.
struct WrongMap
{
    const char* name;
    const char* text;
    const char* fault;       // a piece of the fault line it must give
    const char* standIn;     // a stand-in file's path, or nullptr
    const char* standInText; // what it holds
};

class DocClaimsCatch : public testing::TestWithParam<WrongMap>
{
};

TEST_P(DocClaimsCatch, AWrongMap)
{
    const WrongMap& map = GetParam();
    const FileReader read = [&map](const std::string& path) {
        return map.standIn && path == map.standIn ? std::string(map.standInText) : ReadFromTree(path);
    };
    const std::string faults = LayerTableFaults(map.text, BuildLayers()) + PlacementFaults(map.text, read);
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

// The hook's walk as the map tells it, with one file or name changed in each case; every other
// name of the clause stays where it truly is, so only a check that reads the placed file finds it.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DocClaimsCatch,
    testing::Values(
        WrongMap{"TwoLayersSwapped", kSwapped.c_str(), "rank 3: the map says", nullptr, nullptr},
        WrongMap{"ALayerLeftOut", kShort.c_str(), "the map says (nothing)", nullptr, nullptr},
        WrongMap{
            "AFunctionInTheWrongFile",
            "Missions see the result through `getHookStatus` and the zones' load queries\n"
            "(game/scripting/bindings/MissionBindings.cpp); the tests are in tests/game/content/HookedLoadsTest.cpp.\n",
            "getHookStatus is in none of game/scripting/bindings/MissionBindings.cpp", nullptr, nullptr},
        WrongMap{"AMemberOfAnotherClass", "The hook lets go in `CraneHook::Unhook` (vehicles/cranes/Cable.cpp).\n",
                 "CraneHook::Unhook is not declared in vehicles/cranes/Cable.cpp", nullptr, nullptr},
        WrongMap{"ATestThatIsNotRegistered", "The test `test_tree_no_such_check` (tests/tree/DocPathsTest.cpp).\n",
                 "test_tree_no_such_check is registered by no", nullptr, nullptr},
        WrongMap{
            "AMemberInItsBaseClassFile",
            "3. When the hook's phantom touches something, `CraneHook::OnHookContact` (vehicles/cranes/Crane.cpp)\n"
            "   walks the physics world's overlapping pairs (`GetIntersectingPairs` in physics/Physics.h), picks\n"
            "   the first body that `MayCatch` accepts (vehicles/cranes/CraneHook.cpp), unpins it.\n",
            "CraneHook::OnHookContact is not declared in vehicles/cranes/Crane.cpp", nullptr, nullptr},
        WrongMap{
            "AFunctionInItsCallersFile",
            "3. When the hook's phantom touches something, `CraneHook::OnHookContact` (vehicles/cranes/CraneHook.cpp)\n"
            "   walks the physics world's overlapping pairs (`GetIntersectingPairs` in vehicles/cranes/Cable.cpp),\n"
            "   picks the first body that `MayCatch` accepts (vehicles/cranes/CraneHook.cpp), unpins it.\n",
            "GetIntersectingPairs is not declared in vehicles/cranes/Cable.cpp", nullptr, nullptr},
        WrongMap{"AMemberGivenToTheWrongClass",
                 "The application puts itself in as its physics phase starts (`Brickfall::InitPhysics` in\n"
                 "app/AppStartup.cpp).\n",
                 "Brickfall::InitPhysics is not declared in app/AppStartup.cpp", nullptr, nullptr},
        WrongMap{"ANameOnlyACommentKeeps",
                 "3. The hook picks the first body that `MayCatch` accepts (vehicles/cranes/CraneHook.cpp).\n",
                 "MayCatch is in none of vehicles/cranes/CraneHook.cpp", "vehicles/cranes/CraneHook.cpp",
                 "// MayCatch turns away a body the hook has just let go.\n"
                 "bool CraneHook::MayHold(kit::RigidBody& load) const\n{\n    return !load.IsFixed();\n}\n"},
        WrongMap{"ADefinitionMovedIntoItsCaller",
                 "The wireframe drawer is filled by `FillPhysicsDebugLines` in app/AppEnvironments.cpp.\n",
                 "FillPhysicsDebugLines is not declared in app/AppEnvironments.cpp", "app/AppEnvironments.cpp",
                 "namespace app {\n\nvoid FillServicesMessages()\n{\n}\n\n"
                 "void FillPhysics()\n{\n    FillPhysicsDebugLines();\n}\n\n} // namespace app\n"},
        WrongMap{"AFunctionWhereItIsOnlyCalled",
                 "The drawer is filled by `FillPhysicsDebugLines` in app/AppStartup.cpp.\n",
                 "FillPhysicsDebugLines is not declared in app/AppStartup.cpp", nullptr, nullptr},
        WrongMap{"AClassInAnotherHeader", "`HookedLoad` (vehicles/cranes/Crane.h) makes the load heavier.\n",
                 "HookedLoad is not declared in vehicles/cranes/Crane.h", nullptr, nullptr}),
    [](const testing::TestParamInfo<WrongMap>& info) { return std::string(info.param.name); });

// What counts as declaring a name, on small pieces of code: declarations and definitions do, a
// call, a comment, a string and a member of another class do not.
struct Declaration
{
    const char* code;
    const char* name;
    bool defines;
};

class DocClaimsDefines : public testing::TestWithParam<Declaration>
{
};

TEST_P(DocClaimsDefines, AsWritten)
{
    EXPECT_EQ(Defines(CodeOnly(GetParam().code), GetParam().name), GetParam().defines) << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, DocClaimsDefines,
    testing::Values(Declaration{"void Fill()\n{\n}\n", "Fill", true},
                    Declaration{"static const Foo& Fill(int a) const;", "Fill", true},
                    Declaration{"bool Hook::Fill(int a) const\n{\n    return true;\n}", "Fill", true},
                    Declaration{"bool Hook::Fill(int a) const\n{\n    return true;\n}", "Hook::Fill", true},
                    Declaration{"bool Hook::Fill(int a) const\n{\n    return true;\n}", "Crane::Fill", false},
                    Declaration{"class Hook : public Base\n{\n    void Fill();\n};", "Hook::Fill", true},
                    Declaration{"class Hook\n{\n    void Fill();\n};\nclass Crane\n{\n};", "Crane::Fill", false},
                    Declaration{"Hook::Hook()\n    : a(1)\n{\n}", "Hook::Hook", true},
                    Declaration{"void Go()\n{\n    Fill();\n    app::Fill(2);\n    x = Fill(3);\n}", "Fill", false},
                    Declaration{"void Go()\n{\n    Hook::Fill();\n}", "Hook::Fill", false},
                    Declaration{"// void Fill() {}\n/* int Fill(); */\nconst char* s = \"void Fill() {}\";", "Fill",
                                false},
                    Declaration{"constexpr int kRevision = 3;", "kRevision", true},
                    Declaration{"return kRevision;", "kRevision", false},
                    Declaration{"module.Def(\"getStatus\", &Status, py::arg(\"vehicle\"));", "getStatus", true},
                    Declaration{"struct Load\n{\n};", "Load", true}, Declaration{"class Load;", "Load", false}),
    [](const testing::TestParamInfo<Declaration>& info) { return "Piece" + std::to_string(info.index); });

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
