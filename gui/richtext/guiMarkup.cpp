#include "gui/richtext/guiMarkup.h"

#include "services/base/qwStrings.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace gui {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The attributes of one tag, read the way a string stream would read them: words end at
// whitespace, a number takes the longest prefix that is one and leaves the rest for the next read.
class TagStream
{
public:
    explicit TagStream(std::string_view tag) : m_Tag(tag) {}

    bool Word(std::string_view& out)
    {
        SkipSpace();
        const std::size_t start = m_Pos;
        while (m_Pos < m_Tag.size() && !IsSpace(m_Tag[m_Pos]))
            ++m_Pos;
        out = m_Tag.substr(start, m_Pos - start);
        return !out.empty();
    }

    bool Float(float& out)
    {
        SkipSpace();
        const char* first = m_Tag.data() + m_Pos;
        const char* last = m_Tag.data() + m_Tag.size();
        // A stream takes a leading '+' and no "inf" or "nan".
        if (first != last && *first == '+' && first + 1 != last && first[1] != '-' && first[1] != '+')
            ++first;
        if (first == last || !(*first == '-' || *first == '.' || (*first >= '0' && *first <= '9')))
            return false;
        float value = 0.0f;
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ec != std::errc() || end == first || !std::isfinite(value))
            return false;
        m_Pos = static_cast<std::size_t>(end - m_Tag.data());
        out = value;
        return true;
    }

    bool Int(std::int32_t& out)
    {
        SkipSpace();
        const char* first = m_Tag.data() + m_Pos;
        const char* last = m_Tag.data() + m_Tag.size();
        if (first != last && *first == '+' && first + 1 != last && first[1] != '-' && first[1] != '+')
            ++first;
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end == first)
            return false;
        m_Pos = static_cast<std::size_t>(end - m_Tag.data());
        out = value;
        return true;
    }

    // The text between the next two double quotes; without a closing one, the rest of the tag.
    // A file name never spans lines: a line break ends it too, and reading goes on after it.
    // False, with the tag used up, when no quote follows.
    bool Quoted(std::string& out)
    {
        const std::size_t open = m_Tag.find('"', m_Pos);
        if (open == std::string_view::npos) {
            m_Pos = m_Tag.size();
            return false;
        }
        const std::size_t close = m_Tag.find_first_of("\"\r\n", open + 1);
        const std::size_t end = close == std::string_view::npos ? m_Tag.size() : close;
        out.assign(m_Tag.substr(open + 1, end - open - 1));
        m_Pos = close == std::string_view::npos ? m_Tag.size() : close + 1;
        return true;
    }

private:
    void SkipSpace()
    {
        while (m_Pos < m_Tag.size() && IsSpace(m_Tag[m_Pos]))
            ++m_Pos;
    }

    std::string_view m_Tag;
    std::size_t m_Pos = 0;
};

void ReadTextAttributes(TagStream& in, guiTextParams& params, std::int32_t& alignment)
{
    std::string_view word;
    while (in.Word(word)) {
        if (word == "font") {
            std::string_view font;
            if (!in.Word(font))
                return;
            params._Font.assign(font);
        } else if (word == "color") {
            float c[4] = {};
            if (!in.Float(c[0]) || !in.Float(c[1]) || !in.Float(c[2]) || !in.Float(c[3]))
                return;
            params._ForeColor = qwColor(c[0], c[1], c[2], c[3]);
        } else if (word == "align") {
            if (!in.Int(alignment))
                return;
        }
    }
}

void ReadImageAttributes(TagStream& in, guiImageParams& params, std::int32_t& alignment)
{
    std::string_view word;
    while (in.Word(word)) {
        if (word == "filename") {
            if (!in.Quoted(params._Filename))
                return;
        } else if (word == "align") {
            if (!in.Int(alignment))
                return;
        } else if (word == "alpha") {
            std::int32_t alpha = 0;
            if (!in.Int(alpha) || (alpha != 0 && alpha != 1))
                return;
            params._Alpha = alpha == 1;
        } else if (word == "filter") {
            if (!in.Int(params._Filtering))
                return;
        }
    }
}

} // namespace

std::vector<MarkupItem> ParseMarkup(std::string_view markup)
{
    static constexpr std::string_view kClose = "</text>";
    std::vector<MarkupItem> items;
    std::size_t pos = 0;
    while (pos < markup.size()) {
        const std::size_t open = markup.find('<', pos);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = markup.find('>', open + 1);
        if (close == std::string_view::npos)
            break;
        TagStream tag(markup.substr(open + 1, close - open - 1));
        pos = close + 1;
        std::string_view name;
        tag.Word(name);
        if (name == "text") {
            auto params = std::make_unique<guiTextParams>();
            MarkupItem item;
            ReadTextAttributes(tag, *params, item.alignment);
            // The closing tag is met again by the scan, as a tag nobody knows.
            const std::size_t end = std::min(markup.find(kClose, pos), markup.size());
            params->_Text = UnescapeNewlines(markup.substr(pos, end - pos));
            pos = end;
            item.params = std::move(params);
            item.append = true;
            items.push_back(std::move(item));
        } else if (name == "image") {
            auto params = std::make_unique<guiImageParams>();
            MarkupItem item;
            ReadImageAttributes(tag, *params, item.alignment);
            item.params = std::move(params);
            items.push_back(std::move(item));
        }
    }
    return items;
}

} // namespace gui
