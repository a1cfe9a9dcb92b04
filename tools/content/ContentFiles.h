#pragma once
// Small helpers shared by the content writers.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace content {

// Makes the folders above a file about to be written; the safe file replacement does not.
inline bool MakeParentFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        std::fprintf(stderr, "cannot create the folder of %s: %s\n", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

} // namespace content
