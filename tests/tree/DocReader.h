#pragma once
// The guides' checks read the tree they describe: where it is (BF_SOURCE_DIR, handed over by the
// build) and the order of its libraries' layers (BF_LAYERS). Files are read with ReadFileText.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace bftest {

inline std::filesystem::path SourceTree()
{
    const char* source = std::getenv("BF_SOURCE_DIR");
    return source ? std::filesystem::path(source) : std::filesystem::path();
}

// The libraries' folders from the lowest up, as the build lists them (BF_LAYERS in the root
// CMakeLists.txt, handed over comma-separated).
inline std::vector<std::string> BuildLayers()
{
    std::vector<std::string> layers;
    const char* list = std::getenv("BF_LAYERS");
    std::istringstream in(list ? list : "");
    std::string folder;
    while (std::getline(in, folder, ','))
        if (!folder.empty())
            layers.push_back(folder);
    return layers;
}

} // namespace bftest
