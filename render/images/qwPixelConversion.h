#pragma once
// The pixel converter: turns 16-, 24- and 32-bit pixels into a 16- or 32-bit texture format
// through per-channel tables. Every call names its destination, so no conversion depends on which
// one ran before it (main thread only: the tables of the last destination are kept for reuse).

#include <cstdint>

#include "render/images/qwPixelFormat.h"

// Converts width x height packed source pixels into the destination format; each destination row
// starts destinationPitch bytes after the previous one. sourceRowLength is not used.
// Alpha: 32-bit sources with an alpha mask keep theirs; 16-bit sources with alpha bits keep
// theirs, widened; every other source is opaque. False, with the destination untouched, for
// sources other than 16, 24 or 32 bits and destinations other than 16 or 32 bits.
bool CanConvertPixels(const qwPixelFormat& sourceFormat, const qwPixelFormat& destinationFormat);
bool ConvertPixels(const void* source, void* destination, std::uint32_t width, std::uint32_t height,
                   std::uint32_t sourceRowLength, std::uint32_t destinationPitch, const qwPixelFormat& sourceFormat,
                   const qwPixelFormat& destinationFormat);
