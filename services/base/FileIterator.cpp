/*
 * Lists directory entries matching ';'-separated wildcard patterns. The constructor splits and
 * trims the patterns, then calls Advance, which lists one pattern at a time and skips patterns
 * with no matches. Each listing is read, filtered by WildMatch and the folder-only mode, then
 * sorted. Because copies share one State, advancing one copy advances them all.
 */
#include "services/base/FileIterator.h"

#include "services/base/qwPath.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

char Fold(char c)
{
    // The char goes through unsigned char so that bytes above 127 never reach tolower as negative
    // values.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Wildcard match without regard to case: '*' any run, '?' any one character.
bool WildMatch(std::string_view pattern, std::string_view name)
{
    // "*.*" matches every name, dotted or not, as the program's data names expect.
    if (pattern == "*.*")
        pattern = "*";
    // p and n index the pattern and the name; star is the last '*' seen (npos when none); mark is
    // the name position where that star's match currently ends.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string_view Trim(std::string_view s)
{
    const char* blanks = " \t";
    std::size_t a = s.find_first_not_of(blanks);
    // An all-blank piece becomes an empty pattern, and List returns nothing for it.
    if (a == std::string_view::npos)
        return {};
    std::size_t b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

} // namespace

struct FileIterator::State
{
    int mode = 0;
    std::vector<std::string> patterns;
    std::size_t nextPattern = 0;
    std::vector<std::string> matches; // of the pattern being walked
    std::size_t current = 0;
    bool atEnd = true;

    // The sorted matches of one pattern.
    std::vector<std::string> List(const std::string& pattern) const
    {
        std::vector<std::string> out;
        std::string slashed = qw::ToDiskSeparators(pattern);
        std::size_t slash = slashed.find_last_of('/');
        std::string folderName = slash == std::string::npos ? "" : slashed.substr(0, slash + 1);
        std::string leaf = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
        if (leaf.empty())
            return out;
        // A pattern without a folder searches the working folder.
        std::string folder = folderName.empty() ? "." : qw::ResolvePath(folderName);
        DIR* d = ::opendir(folder.c_str());
        if (!d)
            return out;
        while (dirent* e = ::readdir(d)) {
            std::string_view name(e->d_name);
            if (name == "." || name == ".." || !WildMatch(leaf, name))
                continue;
            // Folder-only mode costs one stat per matching name.
            if (mode == 1 && !IsFolder(folder + "/" + std::string(name)))
                continue;
            out.emplace_back(name);
        }
        ::closedir(d);
        std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
            if (qw::LessNoCase(a, b))
                return true;
            if (qw::LessNoCase(b, a))
                return false;
            // Names equal without regard to case fall back to byte order, so the listing order
            // never depends on readdir.
            return a < b;
        });
        return out;
    }

    void Advance()
    {
        // A fresh or finished state skips the increment, so the first call starts at pattern 0
        // with current at 0.
        if (!atEnd && ++current < matches.size())
            return;
        atEnd = true;
        matches.clear();
        current = 0;
        // Patterns with no matches are passed over; atEnd stays true once every pattern is used
        // up.
        while (nextPattern < patterns.size()) {
            matches = List(patterns[nextPattern++]);
            if (!matches.empty()) {
                atEnd = false;
                return;
            }
        }
    }
};

// With no patterns and atEnd true, this is the end iterator.
FileIterator::FileIterator() : state_(std::make_shared<State>()) {}

FileIterator::FileIterator(std::string_view patterns, int mode) : state_(std::make_shared<State>())
{
    state_->mode = mode;
    std::size_t pos = 0;
    for (;;) {
        // A trailing ';' yields an empty last pattern, which matches nothing.
        std::size_t semi = patterns.find(';', pos);
        std::string_view piece =
            patterns.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
        state_->patterns.emplace_back(Trim(piece));
        if (semi == std::string_view::npos)
            break;
        pos = semi + 1;
    }
    // Moves to the first match so that operator* is valid at once.
    state_->Advance();
}

FileIterator::~FileIterator() = default;

std::string FileIterator::operator*() const
{
    return AtEnd() ? std::string() : state_->matches[state_->current];
}

FileIterator& FileIterator::operator++()
{
    state_->Advance();
    return *this;
}

std::string FileIterator::operator++(int)
{
    // The name is copied first because Advance may clear matches.
    std::string name = **this;
    state_->Advance();
    return name;
}

bool FileIterator::AtEnd() const
{
    return state_->atEnd;
}
