/*
 * Turns line feeds into a backslash-n escape and back, reads text between delimiters from a
 * stream, and finds where a UTF-8 character starts. ReadToken reads through a TokenSource, which
 * hands back characters put back after a failed match of the opening delimiter before it reads the
 * stream again. A failed match of the closing delimiter is not put back; its characters stay in
 * the result. No state outlives a call.
 */
#include "services/base/qwStrings.h"

#include <deque>
#include <istream>

std::string EscapeNewlines(std::string_view text)
{
    // Backslashes are copied as they are, so text that already holds a backslash before an 'n'
    // comes back from UnescapeNewlines as a line feed.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string UnescapeNewlines(std::string_view text)
{
    // One pass gives what rescanning from the start after each replacement gives: a produced line
    // feed can never form a new backslash-n pair.
    std::string out;
    // The output is never longer than the input, since each pair shrinks to one character.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bounds check leaves a trailing lone backslash as it is; for example, a, backslash,
        // n, b gives a, line feed, b.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// The stream plus the characters "put back" during the search for the opening delimiter; kept
// here because a stream only promises to take back one.
class TokenSource
{
public:
    explicit TokenSource(std::istream& s) : stream_(s) {}

    // Characters put back are served first, front to back, and only then is the stream read again.
    bool Get(char& c)
    {
        if (!pending_.empty()) {
            c = pending_.front();
            pending_.pop_front();
            return true;
        }
        int v = stream_.get();
        if (v == std::char_traits<char>::eof())
            return false;
        c = static_cast<char>(v);
        return true;
    }

    // The characters are inserted in their order at the front, so they are read again before
    // anything put back earlier.
    void PutBack(const std::string& chars) { pending_.insert(pending_.begin(), chars.begin(), chars.end()); }

private:
    std::istream& stream_;
    std::deque<char> pending_;
};

} // namespace

std::string ReadToken(std::istream& stream, std::string_view opening, std::string_view closing)
{
    // good() is false at the end of the stream as well as after a failure, so both give "".
    if (!stream.good())
        return {};
    TokenSource src(stream);
    char c;
    if (!opening.empty()) {
        for (;;) {
            if (!src.Get(c))
                return {};
            if (c != opening[0])
                continue;
            std::string after;
            bool matched = true;
            for (std::size_t i = 1; i < opening.size(); ++i) {
                char d;
                if (!src.Get(d))
                    return {};
                after += d;
                if (d != opening[i]) {
                    matched = false;
                    break;
                }
            }
            if (matched)
                break;
            // The character that matched opening[0] is dropped; the rest are read again. For
            // opening "ab" and input "aab", the second 'a' fails the match, is put back, then
            // starts a new match with 'b'.
            src.PutBack(after);
        }
    }

    std::string result;
    if (closing.empty()) {
        while (src.Get(c))
            result += c;
        return result;
    }
    while (src.Get(c)) {
        if (c != closing[0]) {
            result += c;
            continue;
        }
        // For closing "]]" and input "a]b]]", the ']' before 'b' starts a partial match, 'b'
        // breaks it, and "]b" goes into the text; the result is "a]b".
        std::string partial(1, c);
        bool matched = true;
        for (std::size_t i = 1; i < closing.size(); ++i) {
            char d;
            // An end of stream in the middle of the closing delimiter keeps the partial match in
            // the text.
            if (!src.Get(d)) {
                result += partial;
                return result;
            }
            partial += d;
            if (d != closing[i]) {
                matched = false;
                break;
            }
        }
        if (matched)
            return result;
        result += partial;
    }
    return result;
}

std::size_t Utf8CharacterStart(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return at;
    // A continuation byte (10xxxxxx) belongs to the character before it.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}
