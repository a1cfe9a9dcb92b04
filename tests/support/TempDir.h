#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

namespace bftest {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }
    // Writes a file below the folder (creating its folders); returns its full path.
    std::filesystem::path Write(std::string_view relative, std::string_view content) const;
    std::filesystem::path Write(std::string_view relative, const std::vector<std::uint8_t>& content) const;
    std::filesystem::path MakeDir(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

// Whole file as a string; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// How often a text holds another (overlapping matches counted), for output lines said once.
std::size_t Count(const std::string& text, const std::string& what);

// Runs a block with the working folder set to a folder, and restores it after.
class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir(const std::filesystem::path& dir);
    ~ScopedCurrentDir();

private:
    std::filesystem::path previous_;
};

} // namespace bftest
