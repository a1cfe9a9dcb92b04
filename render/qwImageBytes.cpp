/*
 * Reads everything from the current position of a stream or C file into a string in 64 KiB chunks,
 * clearing the string first.
 */
#include "render/qwImageBytes.h"

#include <istream>

namespace qw {

bool ReadRestOfStream(std::istream& stream, std::string& out)
{
    out.clear();
    if (!stream.good())
        return false;
    char chunk[65536];
    // A short last read fails the stream yet has gcount bytes, so those are appended before the
    // loop ends.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)
        out.append(chunk, static_cast<std::size_t>(stream.gcount()));
    return !stream.bad();
}

bool ReadRestOfFile(std::FILE* file, std::string& out)
{
    out.clear();
    if (file == nullptr)
        return false;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.append(chunk, got);
    return std::ferror(file) == 0;
}

} // namespace qw
