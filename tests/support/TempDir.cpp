/*
 * Gives a test a folder of its own from construction to destruction, with helpers that fill it,
 * read files back and count text, and a guard that changes the working folder for a scope.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace bftest {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "bftest-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer; without a folder the test cannot
    // go on, so it aborts.
    if (char* made = ::mkdtemp(pattern.data()))
        path_ = made;
    else
        std::abort();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ec);
}

fs::path TempDir::Write(std::string_view relative, std::string_view content) const
{
    fs::path p = path_ / fs::path(relative);
    // Throws when the folders cannot be made.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return p;
}

fs::path TempDir::Write(std::string_view relative, const std::vector<std::uint8_t>& content) const
{
    return Write(relative, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

fs::path TempDir::MakeDir(std::string_view relative) const
{
    fs::path p = path_ / fs::path(relative);
    fs::create_directories(p);
    return p;
}

std::string ReadFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // Each search restarts one past the last match, so overlaps count: "aaa" holds "aa" twice.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The old folder is taken before the change so the destructor can return to it; a failing change
// throws.
ScopedCurrentDir::ScopedCurrentDir(const fs::path& dir) : previous_(fs::current_path())
{
    fs::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    std::error_code ec;
    fs::current_path(previous_, ec);
}

} // namespace bftest
