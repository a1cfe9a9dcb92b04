/*
 * Reads a stream or C file to its end in 64 KiB chunks into one string, giving up with an empty
 * result once the total would pass maxBytes.
 */
#include "render/images/qwImageBytes.h"

#include <istream>

namespace qw {

bool ReadRestOfStream(std::istream& stream, std::string& out, std::size_t maxBytes)
{
    out.clear();
    if (!stream.good())
        return false;
    char chunk[65536];
    // The last short read fails but still reports its bytes through gcount; the eof and fail
    // states it sets are expected, so only bad counts as an error.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        const auto got = static_cast<std::size_t>(stream.gcount());
        // Comparing against the room left cannot overflow, since out never exceeds maxBytes;
        // exactly maxBytes bytes are accepted.
        if (got > maxBytes - out.size()) {
            out.clear();
            return false;
        }
        out.append(chunk, got);
    }
    return !stream.bad();
}

bool ReadRestOfFile(std::FILE* file, std::string& out, std::size_t maxBytes)
{
    out.clear();
    if (file == nullptr)
        return false;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (got > maxBytes - out.size()) {
            out.clear();
            return false;
        }
        out.append(chunk, got);
    }
    return std::ferror(file) == 0;
}

} // namespace qw
