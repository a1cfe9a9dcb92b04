#pragma once
// A scratch folder for one fuzzer process, in memory when the system has one.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bffuzz {

inline std::filesystem::path ScratchDir()
{
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec))
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "bffuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

} // namespace bffuzz
