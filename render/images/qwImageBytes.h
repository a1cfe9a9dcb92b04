#pragma once
// Byte sources shared by the image and font readers: the rest of a stream or a C file, taken whole
// so that one bounded parser serves files, streams and fuzzers alike.

#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <string>

namespace qw {

// No picture of the game comes near this; a device or a runaway file stops here.
constexpr std::size_t kMaxImageFileBytes = 64u << 20;

// Appends nothing and answers false when the stream is already bad; otherwise the bytes from the
// read position to the end (the stream is left at its end). False, and out empty, when there are
// more than maxBytes.
bool ReadRestOfStream(std::istream& stream, std::string& out, std::size_t maxBytes = kMaxImageFileBytes);
// The bytes from the file's position to its end; the position is left at the end. False past
// maxBytes.
bool ReadRestOfFile(std::FILE* file, std::string& out, std::size_t maxBytes = kMaxImageFileBytes);

} // namespace qw
