/*
 * Reads and writes the joystick records of the configuration file's input section. ReadInputConfig
 * hands each section line to ParseJoystickConfigLine, which returns a GUID and config only for a
 * fully readable record, and adds them to the map. WriteInputConfig formats each map entry with
 * FormatJoystickConfigLine, whose output the parser reads back, and writes the lines as the
 * section body. Both use the one inputSection description. The helpers tokenize and read numbers
 * straight from string_views without copying.
 */
#include "services/control/JoystickConfig.h"

#include "services/base/qwConfigFile.h"
#include "services/base/qwDiagnostics.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace qw {

namespace {

// Splits at any of the separators; empty tokens are dropped.
std::vector<std::string_view> Tokens(std::string_view text, std::string_view separators)
{
    // For example, "a;;b;" with ";" gives ["a", "b"].
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(separators, pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        tokens.push_back(text.substr(start, end - start));
        pos = end;
    }
    return tokens;
}

std::string_view TrimBlanks(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // For example, " 3 \t" gives "3". find_last_not_of cannot fail here, because a non-blank was
    // found.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A whole decimal int, optionally signed.
bool ReadDecimal(std::string_view s, int& out)
{
    if (s.empty())
        return false;
    const char* end = s.data() + s.size();
    // from_chars accepts a leading minus but no plus or blanks, and fails on overflow. Requiring
    // ptr == end refuses trailing characters such as "12x".
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A whole hexadecimal number of at most 32 bits, without prefix or sign.
bool ReadHex32(std::string_view s, std::uint32_t& out)
{
    if (s.empty() || s.front() == '-' || s.front() == '+')
        return false;
    const char* end = s.data() + s.size();
    // Base 16 takes no "0x" prefix. A value above 32 bits is out of range and fails.
    const auto [ptr, ec] = std::from_chars(s.data(), end, out, 16);
    return ec == std::errc() && ptr == end;
}

constexpr ConfigSection inputSection{
    .beginLine = INPUT_CONFIG_BEGIN,
    .endLine = INPUT_CONFIG_END,
    .markersNeedLineBreak = false,
    .dropEmptyLines = true,
    .createMissingFile = false,
};

} // namespace

RecordLine ParseJoystickConfigLine(std::string_view line, Guid& guid, JoystickConfig& config)
{
    // "device2 = guid ..." splits into ["device2 ", " guid ..."]. Any parts after a further '='
    // are ignored.
    const std::vector<std::string_view> parts = Tokens(line, "=");
    if (parts.empty() || !parts[0].starts_with("device"))
        return RecordLine::NotRecord;

    // The record is built in locals so that the caller's guid and config are written only when the
    // whole line reads.
    Guid id;
    JoystickConfig record;
    // substr(6) drops "device", so "device2 " reads as 2. Numbers outside 0 to MAX_DEVICE_NUMBER
    // make the line bad.
    if (!ReadDecimal(TrimBlanks(parts[0].substr(6)), record.deviceNumber) || record.deviceNumber < 0 ||
        record.deviceNumber > JoystickConfig::MAX_DEVICE_NUMBER)
        return RecordLine::Bad;
    if (parts.size() < 2)
        return RecordLine::Bad; // no guid

    // Unknown tokens are skipped by the loop below.
    const std::vector<std::string_view> tokens = Tokens(parts[1], "; \r\n");
    bool haveGuid = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "guid") {
            // "guid" must be followed by at least 11 tokens, and each must be hex.
            if (tokens.size() - i - 1 < 11)
                return RecordLine::Bad;
            std::uint32_t numbers[11];
            for (int k = 0; k < 11; ++k) {
                if (!ReadHex32(tokens[i + 1 + k], numbers[k]))
                    return RecordLine::Bad;
            }
            // The smaller fields keep their low bits, as the file has always been read.
            id.Data1 = numbers[0];
            // For example, "1ffff" stores 0xffff in Data2.
            id.Data2 = static_cast<std::uint16_t>(numbers[1]);
            id.Data3 = static_cast<std::uint16_t>(numbers[2]);
            for (int k = 0; k < 8; ++k)
                id.Data4[k] = static_cast<std::uint8_t>(numbers[3 + k]);
            haveGuid = true;
            // Together with the loop's ++i, this steps past the 11 numbers. A second "guid"
            // overrides the first.
            i += 11;
        } else if (tokens[i] == "deadzone") {
            if (i + 1 >= tokens.size() || !ReadDecimal(tokens[i + 1], record.deadZone))
                return RecordLine::Bad;
            // For example, 20000 becomes 10000 and -5 becomes 0.
            record.deadZone = std::clamp(record.deadZone, 0, JoystickConfig::MAX_DEAD_ZONE);
            ++i;
        }
    }
    // A line with a dead zone but no guid is bad.
    if (!haveGuid)
        return RecordLine::Bad;
    guid = id;
    config = record;
    return RecordLine::Record;
}

std::string FormatJoystickConfigLine(const Guid& guid, const JoystickConfig& config)
{
    char buffer[160];
    // For example, the output is "device2 = guid 1 2 3 0 0 0 0 0 0 0 4; deadzone 500", which
    // ParseJoystickConfigLine reads back.
    std::snprintf(buffer, sizeof buffer, "device%d = guid %x %x %x %x %x %x %x %x %x %x %x; deadzone %d",
                  config.deviceNumber, guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7], config.deadZone);
    return buffer;
}

bool ReadInputConfig(std::string_view path, JoystickConfigMap& map)
{
    return ReadConfigSection(path, inputSection, [&](std::string_view line) {
        Guid guid;
        JoystickConfig config;
        switch (ParseJoystickConfigLine(line, guid, config)) {
        case RecordLine::Record:
            // emplace leaves an existing entry unchanged.
            map.emplace(guid, config);
            break;
        case RecordLine::Bad:
            // %.*s bounds the print, because a string_view need not end in a NUL. It also caps
            // long lines at 200 characters.
            DebugPrintf("Input config: ignoring bad joystick line \"%.*s\"\n",
                        static_cast<int>(std::min<std::size_t>(line.size(), 200)), line.data());
            break;
        case RecordLine::NotRecord:
            break;
        }
    });
}

bool WriteInputConfig(std::string_view path, const JoystickConfigMap& map)
{
    std::string body;
    // One line per entry, in the map's GUID order.
    for (const auto& [guid, config] : map) {
        body += FormatJoystickConfigLine(guid, config);
        body += '\n';
    }
    return WriteConfigSection(path, inputSection, body);
}

} // namespace qw
