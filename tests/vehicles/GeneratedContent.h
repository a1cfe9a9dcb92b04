#pragma once
// The demo content generator's files, written once per test program and copied into each test's
// own folder, so a test may change its copy and the generator runs once rather than per test.

#include <filesystem>
#include <memory>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

namespace vehicle_test {

// Copies the generated tree into the folder; false when the generator failed.
inline bool CopyGeneratedContent(const std::filesystem::path& to)
{
    static const std::unique_ptr<bftest::TempDir> generated = [] {
        auto dir = std::make_unique<bftest::TempDir>();
        if (bftest::RunTool("BF_VEHICLE_CONTENT", {dir->Str()}).status != 0)
            dir.reset();
        return dir;
    }();
    if (!generated)
        return false;
    std::error_code ec;
    std::filesystem::copy(generated->Path(), to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    return !ec;
}

} // namespace vehicle_test
