// The configuration file as read at start-up: section protocol, application line parser, and a
// rewrite of the same bytes (which must keep every other line).
#include "services/base/BrickfallConfig.h"
#include "services/base/qwConfigFile.h"

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_dir;

void RemoveScratch()
{
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

std::string Scratch()
{
    if (g_dir.empty()) {
        std::string d = "/tmp/bf-fuzz-config-XXXXXX";
        if (!::mkdtemp(d.data()))
            std::abort();
        g_dir = d;
        std::atexit(RemoveScratch);
    }
    return g_dir + "/Brickfall.cfg";
}

const qw::ConfigSection kInput{"[Begin Input Config]", "[End Input Config]", false, true, false};
const qw::ConfigSection kApp{"[Begin Brickfall Config]", "[End Brickfall Config]"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qw::BrickfallSettings s;
    auto parse = [&s](std::string_view line) { qw::ParseBrickfallConfigLine(line, s); };
    qw::ReadConfigSectionText(text, kApp, parse);
    std::string body = qw::FormatBrickfallConfig(s);
    std::string rewritten = qw::RewriteConfigSectionText(text, kApp, body);
    // A rewritten text always holds the section.
    qw::BrickfallSettings back;
    if (!qw::ReadConfigSectionText(rewritten, kApp,
                                   [&back](std::string_view l) { qw::ParseBrickfallConfigLine(l, back); }))
        __builtin_trap();
    qw::ReadConfigSectionText(text, kInput, [](std::string_view) {});
    qw::RewriteConfigSectionText(text, kInput, "device0 = guid 1 2 3 4 5 6 7 8 9 a b; deadzone 500\n");

    // Now and then, the whole road through a file.
    if (size % 64 == 1) {
        std::string path = Scratch();
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        qw::ReadBrickfallConfig(path, s);
        if (!qw::WriteBrickfallConfig(path, s))
            __builtin_trap();
    }
    return 0;
}
