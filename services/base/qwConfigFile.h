#pragma once
// The section protocol of "Brickfall.cfg": each owner (application, input, graphics, font) reads
// only its own section and rewrites only its own section, copying the rest of the file unchanged.
// The sections differ in small ways, given here as options rather than copies of the code.
//
// Reading: lines up to the begin line are skipped (no begin line: false); every following line up
// to the end line, or to the end of the file, goes to the section's line parser. Rewriting: the
// lines before the begin line are copied, the new section is written in place of the old one (at
// the end when the file had none), and the lines after the old end line are copied. An old
// section without its end line ends before the next line that begins with "[Begin ", so the other
// sections survive. The new file replaces the old one atomically; on any failure the old file
// stays as it was.
//
// Lines are whole lines of any length; a trailing CR is dropped before a line is compared or
// parsed, so CRLF files read like LF files.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qw {

struct ConfigSection
{
    std::string_view beginLine; // without the line break: "[Begin Brickfall Config]"
    std::string_view endLine;   // "[End Brickfall Config]"
    // A begin or end line counts only with its line break, so an unterminated last line of the file
    // is not one (application, graphics and font sections).
    bool markersNeedLineBreak = true;
    // Rewriting drops the empty lines of the rest of the file (input section).
    bool dropEmptyLines = false;
    // Rewriting a missing file creates it with the section alone; otherwise a missing file is left
    // missing and the rewrite fails (input section).
    bool createMissingFile = true;
};

// No settings file comes near this size. A larger one is set aside as "<name>.bad" (one line says
// so) and every section reads as missing, so the defaults stand.
constexpr std::size_t MAX_CONFIG_FILE_SIZE = 1024 * 1024;

// Receives one line of the section, without its line break.
using ConfigLineParser = std::function<void(std::string_view line)>;

// False for an empty path, a file that cannot be read, or a file without the begin line. A file
// that exists but is not a regular file, is too large or fails to read is reported in one line.
bool ReadConfigSection(std::string_view path, const ConfigSection& section, const ConfigLineParser& parser);

// While one lives, every section read of its file takes the text of one reading (and its problem
// is reported once): start-up reads four sections of one file. A rewrite of the file ends it.
class ConfigFileSnapshot
{
public:
    explicit ConfigFileSnapshot(std::string_view path);
    ~ConfigFileSnapshot();
    ConfigFileSnapshot(const ConfigFileSnapshot&) = delete;
    ConfigFileSnapshot& operator=(const ConfigFileSnapshot&) = delete;
};

// body: the section's setting lines, each ending in "\n" (the begin and end lines are added).
// False for an empty path or any failure; the file is then untouched. A file that exists but
// cannot be read whole (not a regular file, too large, a read error) is never replaced.
bool WriteConfigSection(std::string_view path, const ConfigSection& section, std::string_view body);

// The same two operations on the file's text (tests, fuzzing, and owners that hold the text).
bool ReadConfigSectionText(std::string_view content, const ConfigSection& section, const ConfigLineParser& parser);
std::string RewriteConfigSectionText(std::string_view content, const ConfigSection& section, std::string_view body);

// The splitting of the setting lines: tokens separated by runs of the delimiter characters.
// Returns the count of tokens found (at most max), filling tokens[0..count).
int SplitConfigLine(std::string_view line, std::string_view delimiters, std::string_view* tokens, int max);

// A number as the setting lines hold it: leading blanks, an optional sign and the leading digits;
// 0 when there are none; clamped to the int range.
int ConfigNumber(std::string_view text);

} // namespace qw
