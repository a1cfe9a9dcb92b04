#pragma once
// Text helpers shared by the GUI and the script bridge.

#include <iosfwd>
#include <string>
#include <string_view>

// Each line feed becomes the two characters backslash and 'n'.
std::string EscapeNewlines(std::string_view text);
// Each backslash followed by 'n' becomes a line feed.
std::string UnescapeNewlines(std::string_view text);
// Where the UTF-8 character that the byte at `at` belongs to starts: at itself, or before the
// continuation bytes it stands on. Text cut there keeps whole characters. `at` past the text is
// kept as it is.
std::size_t Utf8CharacterStart(std::string_view text, std::size_t at);

// Reads the text between an opening and a closing delimiter. Characters up to and including the
// opening delimiter are dropped (none when it is empty); then characters are collected until the
// closing delimiter, which is consumed and not returned. A failed partial match of the closing
// delimiter stays in the text, including the character that broke it. The end of the stream ends
// the text with what was collected (an empty closing delimiter reads to the end); a stream already
// failed or at its end gives "".
std::string ReadToken(std::istream& stream, std::string_view opening, std::string_view closing);
