#pragma once
// The machines' generated demo content for tests that build real vehicles: the vehicle content
// generator (its path in BF_VEHICLE_CONTENT) writes every model, parameter file and sound once per
// test program, and each test copies that tree into its own folder.

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace bftest {

// The content generator's tree, written once per test program; null when the generator failed.
inline const TempDir* GeneratedContent()
{
    static const std::unique_ptr<TempDir> generated = [] {
        auto folder = std::make_unique<TempDir>();
        if (RunTool("BF_VEHICLE_CONTENT", {folder->Str()}).status != 0)
            folder.reset();
        return folder;
    }();
    return generated.get();
}

// Copies the generated tree into the folder; false when the generator failed. The generator runs
// once per test program, however many tests copy its files.
inline bool CopyGeneratedContent(const std::filesystem::path& to)
{
    const TempDir* generated = GeneratedContent();
    if (!generated)
        return false;
    std::error_code ec;
    std::filesystem::copy(generated->Path(), to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    return !ec;
}

} // namespace bftest
