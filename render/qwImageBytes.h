#pragma once
// Byte sources shared by the image and font readers: the rest of a stream or a C file, taken whole
// so that one bounded parser serves files, streams and fuzzers alike.

#include <cstdio>
#include <iosfwd>
#include <string>

namespace qw {

// Appends nothing and answers false when the stream is already bad; otherwise the bytes from the
// read position to the end (the stream is left at its end).
bool ReadRestOfStream(std::istream& stream, std::string& out);
// The bytes from the file's position to its end; the position is left at the end.
bool ReadRestOfFile(std::FILE* file, std::string& out);

} // namespace qw
