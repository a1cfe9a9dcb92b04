#pragma once
// The joysticks the player has used, by device instance GUID: each keeps its device number (the
// number bindings name it by) and its dead zone across runs. The input manager fills the map at
// start, adds joysticks seen for the first time, and writes it back as the input section of the
// configuration file at shut-down.

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qw {

// A device instance GUID, ordered field by field: Data1, Data2, Data3, then the Data4 bytes.
struct Guid
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    auto operator<=>(const Guid&) const = default;
};

struct JoystickConfig
{
    int deviceNumber = 0;
    int deadZone = DEFAULT_DEAD_ZONE; // DirectInput units: 10000 is the whole axis range

    static constexpr int DEFAULT_DEAD_ZONE = 500;
    static constexpr int MAX_DEAD_ZONE = 10000;
    // Device numbers run from 0 to this; a stored record outside is not read, so the next new
    // joystick's "highest + 1" stays far from the int range.
    static constexpr int MAX_DEVICE_NUMBER = 1023;

    bool operator==(const JoystickConfig&) const = default;
};

using JoystickConfigMap = std::map<Guid, JoystickConfig>;

inline constexpr const char* INPUT_CONFIG_BEGIN = "[Begin Input Config]";
inline constexpr const char* INPUT_CONFIG_END = "[End Input Config]";

// One record line of the section: "device<n> = guid <11 hex numbers>; deadzone <d>".
enum class RecordLine
{
    Record,    // a record, returned
    NotRecord, // not a record line at all (does not begin with "device"): ignored quietly
    Bad,       // a record line that cannot be read: ignored with a diagnostic
};
RecordLine ParseJoystickConfigLine(std::string_view line, Guid& guid, JoystickConfig& config);
std::string FormatJoystickConfigLine(const Guid& guid, const JoystickConfig& config);

} // namespace qw

namespace qw {

// Reads the input section of the configuration file into the map. Entries already in the map
// stay, so the first line for a GUID wins; a bad record line is skipped with a diagnostic. False
// when the file cannot be read or has no input section.
bool ReadInputConfig(std::string_view path, JoystickConfigMap& map);

// Rewrites the file with the map as its input section, in GUID order. The rest of the file is
// kept (without its empty lines). A missing file gets nothing: at shut-down the application's own
// section is written first and creates it. False, with the file untouched, on any failure.
bool WriteInputConfig(std::string_view path, const JoystickConfigMap& map);

} // namespace qw
