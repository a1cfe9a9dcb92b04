#include "services/base/qwConfigFile.h"

#include "services/base/SafeFile.h"
#include "services/base/qwPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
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

bool ReadConfigSection(std::string_view path, const ConfigSection& section, const ConfigLineParser& parser)
{
    std::string content;
    if (path.empty() || !ReadWholeFile(path, content))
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
    std::string content;
    if (!ReadWholeFile(target, content)) {
        // A file that exists but cannot be read is never replaced by the section alone.
        std::error_code ec;
        if (!section.createMissingFile || std::filesystem::exists(target, ec) || ec)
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
