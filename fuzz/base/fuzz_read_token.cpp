// ReadToken (and the other text helpers readers use: NormalizePath, newline escapes) over any
// bytes: the first two bytes choose the delimiter lengths, the next bytes are
// the delimiters, the rest is the stream.
#include "services/base/qwPath.h"
#include "services/base/qwStrings.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::size_t openLen = data[0] % 5, closeLen = data[1] % 5;
    data += 2;
    size -= 2;
    if (size < openLen + closeLen)
        return 0;
    std::string opening(reinterpret_cast<const char*>(data), openLen);
    std::string closing(reinterpret_cast<const char*>(data + openLen), closeLen);
    std::string rest(reinterpret_cast<const char*>(data + openLen + closeLen), size - openLen - closeLen);
    std::istringstream in(rest);
    std::size_t total = 0;
    while (in.good()) {
        total += ReadToken(in, opening, closing).size();
        if (total > rest.size())
            __builtin_trap(); // a token never holds more than the stream gave
    }
    // Path text from the same files goes through NormalizePath, which only ever removes.
    if (NormalizePath(rest).size() > rest.size())
        __builtin_trap();
    std::string escaped = EscapeNewlines(rest);
    if (UnescapeNewlines(escaped).size() > escaped.size())
        __builtin_trap();
    return 0;
}
