#pragma once
// The guides' checks read the tree they describe: where it is (BF_SOURCE_DIR, handed over by the
// build) and a file of it as text.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bftest {

inline std::filesystem::path SourceTree()
{
    const char* source = std::getenv("BF_SOURCE_DIR");
    return source ? std::filesystem::path(source) : std::filesystem::path();
}

// The file's whole text; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace bftest
