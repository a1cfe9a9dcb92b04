#pragma once
// The pixel converter: turns 16-, 24- and 32-bit pixels into a 16- or 32-bit texture format
// through per-channel tables. PrepareConversion sets the destination; the tables are shared by
// every conversion until the next PrepareConversion (main thread only).

#include <cstdint>

#include "render/qwPixelFormat.h"

// Builds the destination tables; always true.
bool PrepareConversion(const qwPixelFormat& destination);

// Converts width x height packed source pixels into the prepared format; each destination row
// starts destinationPitch bytes after the previous one. sourceRowLength and flag are not used.
// False, with the destination untouched, for a pair the converter has no routine for (8-bit
// sources, 16 into 16, destinations other than 16 or 32 bits).
bool ConvertPixels(const void* source, void* destination, std::uint32_t width, std::uint32_t height,
                   std::uint32_t sourceRowLength, std::uint32_t destinationPitch, const qwPixelFormat& sourceFormat,
                   bool flag);
