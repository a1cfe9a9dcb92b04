/*
 * Turns a parameter file into the section -> key -> text store and reads values back as floats.
 * ReadFile splits the bytes into lines and hands each one to ReadLine, which tracks the current
 * section header and stores key=value pairs. GetFloat finds a value and parses it through
 * PeekFloat in the C locale, so the reading never depends on the process locale. Every report
 * passes through Message, which writes it to debug output and keeps the first line starting with
 * "ERROR: ", "Key[" or "File[" as the finding.
 */
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <system_error>

#include "services/base/ByteReader.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"

namespace kit {

namespace {

// Values must read the same whatever locale the process runs in.
locale_t CLocale()
{
    // Made on the first call and kept for the life of the process, so each parse reuses one locale
    // object.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// "%f" of a float, independent of the locale.
std::string FormatFixed(float value, int decimals)
{
    // Large enough for any float in fixed notation with six decimals; a failed conversion gives an
    // empty text, which a later GetFloat reports as not defined.
    char buf[400];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buf, end);
}

// Tabs are not trimmed, so "Mass=2\t" keeps its tab, though strtod still reads 2 from it.
bool IsTrailingBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

} // namespace

float SmallerOf(float a, float b)
{
    return a < b ? a : b;
}

float LargerOf(float a, float b)
{
    return a > b ? a : b;
}

void hkKeyValueVehicleSetup::Message(std::string_view text) const
{
    std::string line(text);
    // Report writes lines as "ERROR: ..." or "WARNING: ...", so errors become findings and
    // warnings never do.
    if (line.rfind("ERROR: ", 0) == 0 || line.rfind("Key[", 0) == 0 || line.rfind("File[", 0) == 0)
        NoteFinding(line);
    lastLine_ = line;
    line += '\n';
    qw::DebugOutput(line);
}

void hkKeyValueVehicleSetup::NoteFinding(const std::string& line) const
{
    if (firstFinding_.empty())
        firstFinding_ = line;
}

bool hkKeyValueVehicleSetup::ReadFile(std::string_view path)
{
    std::string content;
    const qw::ReadStatus status = qw::ReadFileCapped(path, content, kMaxFileSize);
    if (status == qw::ReadStatus::TooLarge) {
        Message("File[" + std::string(path) + "] - larger than " + std::to_string(kMaxFileSize) + " bytes, not read");
        return false;
    }
    if (status != qw::ReadStatus::Ok) {
        Message("File[" + std::string(path) + "] - cannot be opened for input");
        return false;
    }

    // Each file starts outside any section, so keys before its first header go to the "" section
    // even when an earlier file ended inside one.
    currentSection_.clear();
    qw::ByteReader in(content.data(), content.size());
    std::string line;
    std::size_t lineNumber = 0;
    while (!in.AtEnd()) {
        ++lineNumber;
        line.clear();
        bool tooLong = false;
        while (!in.AtEnd()) {
            const char c = static_cast<char>(in.U8());
            if (c == '\n')
                break;
            // Bytes past the limit are still consumed up to the newline, so the next line starts
            // in the right place.
            if (line.size() < kMaxLineLength)
                line += c;
            else
                tooLong = true;
        }
        if (tooLong) {
            Message("File[" + std::string(path) + "] - line " + std::to_string(lineNumber) + " longer than " +
                    std::to_string(kMaxLineLength) + " characters, skipped");
            continue;
        }
        ReadLine(line);
    }
    return true;
}

void hkKeyValueVehicleSetup::ReadLine(std::string_view line)
{
    // Only a ';' in the very first column makes a comment; a line starting with a space is not
    // one.
    if (!line.empty() && line.front() == ';')
        return;
    // This also strips the '\r' that CRLF files leave before the split point.
    while (!line.empty() && IsTrailingBlank(line.back()))
        line.remove_suffix(1);
    if (line.empty())
        return;
    if (line.front() == '[') {
        // The last character closes the name, whatever it is; "[" alone names "".
        currentSection_ = line.size() >= 2 ? std::string(line.substr(1, line.size() - 2)) : std::string();
        return;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    // Everything before the first '=' is the key and everything after it is the value, neither
    // trimmed: "Mass = 2" stores key "Mass " with value " 2", which strtod still reads as 2. A
    // repeated key keeps its last value.
    store_[currentSection_].insert_or_assign(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
}

hkKeyValueVehicleSetup::Peek hkKeyValueVehicleSetup::PeekFloat(std::string_view section, std::string_view key,
                                                               float& value) const
{
    auto sectionIt = store_.find(section);
    if (sectionIt == store_.end())
        return Peek::Missing;
    auto keyIt = sectionIt->second.find(key);
    if (keyIt == sectionIt->second.end() || keyIt->second.empty())
        return Peek::Missing;
    // strtod stops at the first byte that is no part of a number, an embedded NUL included.
    const char* text = keyIt->second.c_str();
    char* end = nullptr;
    const double d = strtod_l(text, &end, CLocale());
    if (end == text)
        return Peek::NotANumber;
    // A finite double above the float range counts as not finite: "1e39" parses, but 1e39 exceeds
    // the float maximum.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return Peek::NotFinite;
    value = static_cast<float>(d);
    return Peek::Number;
}

float hkKeyValueVehicleSetup::GetFloat(std::string_view section, std::string_view key)
{
    auto sectionIt = store_.find(section);
    // A missing section is reported with "*" and, unlike a missing key, leaves no entry behind.
    if (sectionIt == store_.end()) {
        Message("Key[" + std::string(section) + ":*] - not defined");
        return 0.0f;
    }
    auto keyIt = sectionIt->second.find(key);
    if (keyIt == sectionIt->second.end())
        keyIt = sectionIt->second.emplace(std::string(key), std::string()).first;
    if (keyIt->second.empty()) {
        Message("Key[" + std::string(section) + ":" + std::string(key) + "] - not defined");
        return 0.0f;
    }
    // A value with no number at all reads 0 quietly; Validate names it.
    float value = 0.0f;
    // NotANumber leaves value at 0 and returns it with no report; Missing cannot occur here
    // because the key was found non-empty above.
    if (PeekFloat(section, key, value) == Peek::NotFinite) {
        Message("Key[" + std::string(section) + ":" + std::string(key) + "] - not a finite number");
        return 0.0f;
    }
    return value;
}

void hkKeyValueVehicleSetup::SetFloat(std::string_view section, std::string_view key, float value)
{
    auto sectionIt = store_.find(section);
    if (sectionIt == store_.end())
        sectionIt = store_.emplace(std::string(section), Section()).first;
    // Creates the section when needed; the value is stored as text and parsed back by later reads,
    // so 4 becomes "4.000000".
    sectionIt->second.insert_or_assign(std::string(key), FormatFixed(value, 6));
}

void hkKeyValueVehicleSetup::Report(std::string_view level, std::string_view section, std::string_view key, float value,
                                    std::string_view message) const
{
    std::string line;
    line.reserve(level.size() + section.size() + key.size() + message.size() + 32);
    line.append(level).append(": ").append(section).append(".").append(key).append("(");
    line.append(FormatFixed(value, 6)).append(") ").append(message);
    Message(line);
}

std::string hkKeyValueVehicleSetup::WheelKey(int wheel, std::string_view name)
{
    return "Wheel" + std::to_string(wheel) + std::string(name);
}

std::string hkKeyValueVehicleSetup::GearKey(int gear)
{
    return "Gear" + std::to_string(gear) + "Ratio";
}

void hkKeyValueVehicleSetup::ForEachWheel(const std::function<void(int)>& f)
{
    // The count is read again at each step, so a callback that changes it through SetFloat changes
    // how far the walk goes. A missing count is reported once and walks no wheels.
    for (int done = 0; done < kMaxWheels && GetFloat("Wheel", "NumberOfWheels") > static_cast<float>(done); ++done)
        f(done + 1);
}

void hkKeyValueVehicleSetup::ForEachGear(const std::function<void(int)>& f)
{
    // Gear numbers given to f start at 1, matching "Gear1Ratio".
    for (int done = 0; done < kMaxGears && GetFloat("Transmission", "NumberOfGears") > static_cast<float>(done); ++done)
        f(done + 1);
}

} // namespace kit
