/*
 * Reads and writes the application's section of the config file. Reading hands each line of the
 * section to ParseBrickfallConfigLine, which overwrites only the fields whose keys it recognises.
 * Writing formats every setting as "Key=value" lines and rewrites the section in one call.
 */
#include "services/base/BrickfallConfig.h"

#include "services/base/qwConfigFile.h"

#include <cstdio>

namespace qw {

const char* const BRICKFALL_CONFIG_FILE = "Brickfall.cfg";

namespace {

// Read and write use the same pair of markers, so both find the same section of the file.
constexpr ConfigSection kSection{"[Begin Brickfall Config]", "[End Brickfall Config]"};

} // namespace

void ParseBrickfallConfigLine(std::string_view line, BrickfallSettings& settings)
{
    std::string_view tokens[2];
    if (SplitConfigLine(line, " ,=\n", tokens, 2) < 2)
        return;
    std::string_view key = tokens[0], value = tokens[1];
    // Each match overwrites its field, so a key that appears twice keeps the value of its later
    // line.
    if (key == "GraphicDetail")
        settings.graphicDetail = ConfigNumber(value);
    else if (key == "SoundVolume")
        settings.soundVolume = ConfigNumber(value);
    else if (key == "MusicVolume")
        settings.musicVolume = ConfigNumber(value);
    else if (key == "MusicMuted")
        settings.musicMuted = ConfigNumber(value) != 0;
    else if (key == "InterfaceMusicMuted")
        settings.interfaceMusicMuted = ConfigNumber(value) != 0;
    else if (key == "DefaultCam")
        settings.defaultCam = value[0];
    else if (key == "SoundMuted")
        settings.soundMuted = ConfigNumber(value) != 0;
    else if (key == "Console")
        settings.console = ConfigNumber(value) != 0;
}

std::string FormatBrickfallConfig(const BrickfallSettings& s)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf,
                          "GraphicDetail=%d\nSoundVolume=%d\nMusicVolume=%d\nMusicMuted=%d\nInterfaceMusicMuted=%d\n"
                          "DefaultCam=%c\nSoundMuted=%d\nConsole=%d\n",
                          s.graphicDetail, s.soundVolume, s.musicVolume, s.musicMuted ? 1 : 0,
                          s.interfaceMusicMuted ? 1 : 0, s.defaultCam, s.soundMuted ? 1 : 0, s.console ? 1 : 0);
    // A negative snprintf result (an encoding error) gives an empty string rather than a negative
    // length.
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

bool ReadBrickfallConfig(std::string_view path, BrickfallSettings& settings)
{
    // The settings are captured by reference, so every section line handed to the lambda updates
    // the caller's record in place.
    return ReadConfigSection(path, kSection,
                             [&settings](std::string_view line) { ParseBrickfallConfigLine(line, settings); });
}

bool WriteBrickfallConfig(std::string_view path, const BrickfallSettings& settings)
{
    // The whole section text is built before the file is touched.
    return WriteConfigSection(path, kSection, FormatBrickfallConfig(settings));
}

} // namespace qw
