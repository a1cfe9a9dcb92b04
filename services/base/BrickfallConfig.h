#pragma once
// The application's section of "Brickfall.cfg" ("[Begin Brickfall Config]" ... "[End Brickfall
// Config]"): its keys, line parser and writer, over a small settings record that the application
// object fills from its own state before reading and applies after (GraphicDetail is stored as it
// stands, without touching the renderer's low-detail flag).

#include <string>
#include <string_view>

namespace qw {

struct BrickfallSettings
{
    int graphicDetail = 2;            // "GraphicDetail": 0 low, 1 medium, 2 high
    int soundVolume = 0;              // "SoundVolume", hundredths of a decibel
    int musicVolume = 0;              // "MusicVolume"
    bool musicMuted = false;          // "MusicMuted", the sound manager's flag
    bool interfaceMusicMuted = false; // "InterfaceMusicMuted"
    char defaultCam = 'q';            // "DefaultCam", the HUD's camera letter
    bool soundMuted = false;          // "SoundMuted", the sound manager's flag
    bool console = true;              // "Console"
};

extern const char* const BRICKFALL_CONFIG_FILE; // "Brickfall.cfg"

// Applies one setting line: key and value split at blanks, commas, '=' and line feeds; the key
// compared exactly (case matters); unknown keys, or a key without a value, change nothing.
void ParseBrickfallConfigLine(std::string_view line, BrickfallSettings& settings);

// The section's setting lines in the writer's order, each ending in "\n".
std::string FormatBrickfallConfig(const BrickfallSettings& settings);

// False when the path is empty, the file cannot be read or has no section; settings keep the
// values of the keys not found.
bool ReadBrickfallConfig(std::string_view path, BrickfallSettings& settings);
// Rewrites the section; false (and the file untouched) on failure.
bool WriteBrickfallConfig(std::string_view path, const BrickfallSettings& settings);

} // namespace qw
