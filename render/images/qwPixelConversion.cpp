/*
 * Converts packed 16-, 24- or 32-bit pixels into a 16- or 32-bit destination, row by row. Each
 * source pixel is read little-endian and split by the source masks into 8-bit channels, with
 * 16-bit channels widened first. Each channel then indexes a table that already holds its value
 * scaled and shifted into the destination position, and the destination pixel is the OR of four
 * lookups. The tables live in one global that TablesFor rebuilds whenever the destination differs
 * from the last one. A 24-to-32-bit pair with byte-aligned colour skips the tables except for
 * alpha.
 */
#include "render/images/qwPixelConversion.h"

#include <bit>
#include <cstring>

namespace {

// Entry i holds channel value i already scaled and moved into that channel's destination bits;
// only the 32-bit or the 16-bit set is filled, and the rest stay zero.
struct Tables
{
    qwPixelFormat destination;
    std::uint32_t r32[256] = {}, g32[256] = {}, b32[256] = {}, a32[256] = {};
    std::uint16_t r16[256] = {}, g16[256] = {}, b16[256] = {}, a16[256] = {};
};

// The tables of the last destination: rebuilt only when a call names another one.
Tables g_tables;
bool g_tablesBuilt = false;

// Position of the mask's lowest set bit; an empty mask gives 0, so a shift by it stays defined.
std::uint32_t TrailingZeros(std::uint32_t mask)
{
    return mask == 0 ? 0 : static_cast<std::uint32_t>(std::countr_zero(mask));
}

// The largest value the channel can hold: 0x7C00 gives 31, 0x00F0 gives 15.
std::uint32_t MaxOf(std::uint32_t mask)
{
    return mask >> TrailingZeros(mask);
}

// A 16-bit channel of n bits stretched to 8 bits, as the program has always done it (0 becomes 7
// in a 5-bit channel).
std::uint32_t Widen(std::uint32_t c, std::uint32_t mask, int which)
{
    // The width is recognised only from the listed masks for the given channel (0 red, 1 green, 2
    // blue), and any other mask passes c through unchanged. For 5 bits, c = 31 gives 32 x 8 - 1 =
    // 255; for 6 bits, c = 63 gives 64 x 4 - 1 = 255.
    int n = 0;
    if ((which == 0 && mask == 0x0F00) || (which == 1 && mask == 0x00F0) || (which == 2 && mask == 0x000F))
        n = 4;
    else if ((which == 0 && (mask == 0x7C00 || mask == 0xF800)) || (which == 1 && mask == 0x03E0) ||
             (which == 2 && mask == 0x001F))
        n = 5;
    else if (which == 1 && mask == 0x07E0)
        n = 6;
    if (n == 0)
        return c;
    return ((c + 1) * (1u << (8 - n)) - 1) & 0xFF;
}

// Byte 0 is the lowest, so the B, G, R bytes of a 24-bit pixel give 0xRRGGBB.
std::uint32_t ReadPixel(const std::uint8_t* p, std::uint32_t bytes)
{
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i)
        v |= std::uint32_t{p[i]} << (8 * i);
    return v;
}

std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // Held to 8 bits, the range every table is indexed by.
    return ((pixel & mask) >> TrailingZeros(mask)) & 0xFF;
}

bool SameFormat(const qwPixelFormat& a, const qwPixelFormat& b)
{
    // All six fields shape the tables, so a change in any one of them rebuilds them.
    return a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask && a.alphaBits == b.alphaBits;
}

void BuildTables(Tables& t, const qwPixelFormat& d)
{
    // Reset first, so the tables this destination does not use stay zero; a 16-bit format with an
    // alpha width other than 0, 1 or 4 gets all-zero tables.
    t = Tables{};
    t.destination = d;
    if (d.bitsPerPixel == 32) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            t.r32[i] = i << TrailingZeros(d.redMask);
            t.g32[i] = i << TrailingZeros(d.greenMask);
            t.b32[i] = i << TrailingZeros(d.blueMask);
            // A format without alpha has nowhere to put it.
            t.a32[i] = d.alphaMask == 0 ? 0 : i << TrailingZeros(d.alphaMask);
        }
    } else if (d.bitsPerPixel == 16 && (d.alphaBits == 0 || d.alphaBits == 1)) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Scaling by (i + 1) x max / 256 maps 0 to 0 and 255 to max: for 5 bits, i = 8 gives 9
            // x 31 >> 8 = 1, and i = 255 gives 31.
            t.r16[i] = static_cast<std::uint16_t>((((i + 1) * MaxOf(d.redMask)) >> 8) << TrailingZeros(d.redMask));
            t.g16[i] = static_cast<std::uint16_t>((((i + 1) * MaxOf(d.greenMask)) >> 8) << TrailingZeros(d.greenMask));
            t.b16[i] = static_cast<std::uint16_t>((((i + 1) * MaxOf(d.blueMask)) >> 8) << TrailingZeros(d.blueMask));
            // One alpha bit: set from half coverage up.
            if (d.alphaBits == 1 && i >= 128)
                t.a16[i] = static_cast<std::uint16_t>(d.alphaMask);
        }
    } else if (d.bitsPerPixel == 16 && d.alphaBits == 4) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Here i x max / 256 tops out one short for every channel: 255 x 15 >> 8 = 14.
            t.r16[i] = static_cast<std::uint16_t>(((i * MaxOf(d.redMask)) >> 8) << TrailingZeros(d.redMask));
            t.g16[i] = static_cast<std::uint16_t>(((i * MaxOf(d.greenMask)) >> 8) << TrailingZeros(d.greenMask));
            t.b16[i] = static_cast<std::uint16_t>(((i * MaxOf(d.blueMask)) >> 8) << TrailingZeros(d.blueMask));
            t.a16[i] = static_cast<std::uint16_t>(((i * MaxOf(d.alphaMask)) >> 8) << TrailingZeros(d.alphaMask));
        }
        // Full source alpha gets the whole mask, so opaque pixels stay opaque.
        t.a16[255] = static_cast<std::uint16_t>(MaxOf(d.alphaMask) << TrailingZeros(d.alphaMask));
    }
}

const Tables& TablesFor(const qwPixelFormat& d)
{
    // Any change of destination rebuilds every table, so alternating between two formats rebuilds
    // on each call.
    if (!g_tablesBuilt || !SameFormat(g_tables.destination, d)) {
        BuildTables(g_tables, d);
        g_tablesBuilt = true;
    }
    return g_tables;
}

// The alpha of a source pixel in 0..255, or opaque when the source carries none.
std::uint32_t SourceAlpha(std::uint32_t pixel, const qwPixelFormat& s)
{
    if (s.bitsPerPixel == 32 && s.alphaMask != 0)
        return Channel(pixel, s.alphaMask);
    if (s.bitsPerPixel == 16 && s.alphaBits > 0 && s.alphaMask != 0) {
        // A 1-bit mask gives 0 or 255; a 4-bit value of 8 gives 8 x 255 / 15 = 136.
        const std::uint32_t max = MaxOf(s.alphaMask);
        return ((pixel & s.alphaMask) >> TrailingZeros(s.alphaMask)) * 255 / max;
    }
    return 255;
}

// Red, green and blue in the low three bytes, blue lowest: the layout of 24-bit images and of the
// 32-bit texture formats.
bool BytewiseRgb(const qwPixelFormat& f)
{
    return f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
}

} // namespace

bool CanConvertPixels(const qwPixelFormat& s, const qwPixelFormat& d)
{
    const std::uint32_t sb = s.bitsPerPixel, db = d.bitsPerPixel;
    // Only bits per pixel are checked, never the masks.
    return (sb == 16 || sb == 24 || sb == 32) && (db == 16 || db == 32);
}

bool ConvertPixels(const void* source, void* destination, std::uint32_t width, std::uint32_t height, std::uint32_t,
                   std::uint32_t destinationPitch, const qwPixelFormat& s, const qwPixelFormat& d)
{
    const std::uint32_t sb = s.bitsPerPixel;
    const std::uint32_t db = d.bitsPerPixel;
    if (!CanConvertPixels(s, d) || source == nullptr || destination == nullptr)
        return false;
    const Tables& t = TablesFor(d);

    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dstRow = static_cast<std::uint8_t*>(destination);
    const std::uint32_t srcBytes = sb / 8;
    // Both sides must keep colour in the same byte places for the bytes to pass unchanged.
    if (sb == 24 && db == 32 && BytewiseRgb(s) && BytewiseRgb(d)) {
        // The common image (a 24-bit picture into a 32-bit texture) takes its bytes as they lie,
        // with the opaque alpha the general path gives it.
        const std::uint32_t alpha = t.a32[255];
        // a32[255] is the whole alpha mask when the destination has one and 0 otherwise. Source
        // rows are packed back to back, so src runs on across rows while each destination row
        // starts a pitch after the last.
        for (std::uint32_t y = 0; y < height; ++y, dstRow += destinationPitch) {
            std::uint8_t* dst = dstRow;
            for (std::uint32_t x = 0; x < width; ++x, src += 3, dst += 4) {
                const std::uint32_t out =
                    std::uint32_t{src[0]} | std::uint32_t{src[1]} << 8 | std::uint32_t{src[2]} << 16 | alpha;
                std::memcpy(dst, &out, 4);
            }
        }
        return true;
    }
    for (std::uint32_t y = 0; y < height; ++y, dstRow += destinationPitch) {
        std::uint8_t* dst = dstRow;
        for (std::uint32_t x = 0; x < width; ++x, src += srcBytes) {
            const std::uint32_t pixel = ReadPixel(src, srcBytes);
            std::uint32_t r = Channel(pixel, s.redMask);
            std::uint32_t g = Channel(pixel, s.greenMask);
            std::uint32_t b = Channel(pixel, s.blueMask);
            // 16-bit channels hold 4 to 6 bits, so they are stretched to 0..255 before indexing
            // the tables.
            const std::uint32_t a = SourceAlpha(pixel, s);
            if (sb == 16) {
                r = Widen(r, s.redMask, 0);
                g = Widen(g, s.greenMask, 1);
                b = Widen(b, s.blueMask, 2);
            }
            if (db == 32) {
                const std::uint32_t out = t.r32[r] | t.g32[g] | t.b32[b] | t.a32[a];
                std::memcpy(dst, &out, 4);
                dst += 4;
            } else {
                // The 16-bit tables are ORed the same way, and the destination advances two bytes
                // per pixel.
                const std::uint16_t out = static_cast<std::uint16_t>(t.r16[r] | t.g16[g] | t.b16[b] | t.a16[a]);
                std::memcpy(dst, &out, 2);
                dst += 2;
            }
        }
    }
    return true;
}
