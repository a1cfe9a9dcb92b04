#include "services/base/qwConfigFile.h"

#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace qw {

namespace {

struct Line
{
    std::string_view raw;  // with its line break, as it stands in the file
    std::string_view text; // without the line break and a trailing CR
    bool terminated = false;
};

std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        Line l;
        l.terminated = nl != std::string_view::npos;
        std::size_t end = l.terminated ? nl + 1 : content.size();
        l.raw = content.substr(pos, end - pos);
        l.text = content.substr(pos, (l.terminated ? nl : content.size()) - pos);
        if (!l.text.empty() && l.text.back() == '\r')
            l.text.remove_suffix(1);
        lines.push_back(l);
        pos = end;
    }
    return lines;
}

bool IsMarker(const Line& line, std::string_view marker, const ConfigSection& section)
{
    return line.text == marker && (line.terminated || !section.markersNeedLineBreak);
}

} // namespace

bool ReadConfigSectionText(std::string_view content, const ConfigSection& section, const ConfigLineParser& parser)
{
    std::vector<Line> lines = SplitLines(content);
    std::size_t i = 0;
    while (i < lines.size() && !IsMarker(lines[i], section.beginLine, section))
        ++i;
    if (i == lines.size())
        return false;
    for (++i; i < lines.size() && !IsMarker(lines[i], section.endLine, section); ++i)
        if (parser)
            parser(lines[i].text);
    return true;
}

namespace {

struct Snapshot
{
    std::string path; // resolved; empty when the file is missing
    bool read = false;
    std::string content;
};

// The one live snapshot; null when none.
Snapshot* g_snapshot = nullptr;

// Reads the whole settings file, saying once what is wrong with one that exists. A file over the
// size limit is moved aside so that the next start does not meet it again and the shut-down
// writes a fresh one.
bool ReadSettingsFile(std::string_view path, std::string& resolved, std::string& content)
{
    int error = 0;
    resolved.clear();
    const ReadStatus status = ReadFileCapped(path, content, MAX_CONFIG_FILE_SIZE, &resolved, &error);
    if (status == ReadStatus::Ok || status == ReadStatus::Missing)
        return status == ReadStatus::Ok;
    const std::string reason = DescribeReadStatus(status, MAX_CONFIG_FILE_SIZE, error);
    if (status == ReadStatus::TooLarge) {
        const std::string aside = resolved + ".bad";
        if (RenameWithoutReplacing(resolved, aside)) {
            DebugPrintf("Settings file %s is %s; it is set aside as %s and the defaults stand\n", resolved.c_str(),
                        reason.c_str(), aside.c_str());
            return false;
        }
    }
    DebugPrintf("Settings file %s is not read (%s); the defaults stand and it is not overwritten\n", resolved.c_str(),
                reason.c_str());
    return false;
}

} // namespace

ConfigFileSnapshot::ConfigFileSnapshot(std::string_view path)
{
    delete g_snapshot;
    g_snapshot = nullptr;
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->read = ReadSettingsFile(path, snapshot->path, snapshot->content);
    if (snapshot->path.empty())
        snapshot->path = ResolvePath(path);
    g_snapshot = snapshot.release();
}

ConfigFileSnapshot::~ConfigFileSnapshot()
{
    delete g_snapshot;
    g_snapshot = nullptr;
}

bool ReadConfigSection(std::string_view path, const ConfigSection& section, const ConfigLineParser& parser)
{
    if (path.empty())
        return false;
    if (g_snapshot && g_snapshot->path == ResolvePath(path))
        return g_snapshot->read && ReadConfigSectionText(g_snapshot->content, section, parser);
    std::string resolved, content;
    if (!ReadSettingsFile(path, resolved, content))
        return false;
    return ReadConfigSectionText(content, section, parser);
}

std::string RewriteConfigSectionText(std::string_view content, const ConfigSection& section, std::string_view body)
{
    std::vector<Line> lines = SplitLines(content);
    std::string out;
    out.reserve(content.size() + body.size() + 64);
    auto copy = [&](const Line& l) {
        if (section.dropEmptyLines && l.text.empty())
            return;
        out.append(l.raw);
    };

    std::size_t i = 0;
    for (; i < lines.size() && !IsMarker(lines[i], section.beginLine, section); ++i)
        copy(lines[i]);
    // An unterminated last line must not swallow the begin line.
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    out.append(section.beginLine);
    out += '\n';
    out.append(body);
    if (!body.empty() && body.back() != '\n')
        out += '\n';
    out.append(section.endLine);
    out += '\n';

    if (i < lines.size()) {
        // Skip the old section: through its end line, or up to the next section's begin line
        // when the end line is missing.
        for (++i; i < lines.size(); ++i) {
            if (IsMarker(lines[i], section.endLine, section)) {
                ++i;
                break;
            }
            if (lines[i].text.starts_with("[Begin "))
                break;
        }
        for (; i < lines.size(); ++i)
            copy(lines[i]);
    }
    return out;
}

bool WriteConfigSection(std::string_view path, const ConfigSection& section, std::string_view body)
{
    if (path.empty())
        return false;
    std::string target = ResolvePath(path);
    if (g_snapshot && g_snapshot->path == target) {
        delete g_snapshot;
        g_snapshot = nullptr;
    }
    std::string content;
    const ReadStatus status = ReadFileCapped(target, content, MAX_CONFIG_FILE_SIZE);
    if (status != ReadStatus::Ok) {
        // A file that exists but cannot be read whole is never replaced by the section alone. A
        // dangling link counts as missing: the new file goes where it points.
        std::error_code ec;
        if (status != ReadStatus::Missing || !section.createMissingFile || std::filesystem::exists(target, ec) || ec)
            return false;
        content.clear();
    }
    return WriteFileSafely(target, RewriteConfigSectionText(content, section, body));
}

int SplitConfigLine(std::string_view line, std::string_view delimiters, std::string_view* tokens, int max)
{
    int count = 0;
    std::size_t pos = 0;
    while (count < max) {
        std::size_t a = line.find_first_not_of(delimiters, pos);
        if (a == std::string_view::npos)
            break;
        std::size_t b = line.find_first_of(delimiters, a);
        if (b == std::string_view::npos)
            b = line.size();
        tokens[count++] = line.substr(a, b - a);
        pos = b;
    }
    return count;
}

int ConfigNumber(std::string_view text)
{
    // strtol needs a terminated string; a setting value is short, and anything past the digits is
    // ignored anyway.
    std::string s(text.substr(0, 64));
    errno = 0;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace qw
