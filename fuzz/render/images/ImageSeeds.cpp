// Seeds for the image fuzzers: small valid files of every kind the readers take.

#include <cstdint>
#include <vector>

#include "tests/support/ByteBuilder.h"
#include "tests/support/SeedWriter.h"
#include "tests/support/render/ImageWriters.h"

namespace {

// Each byte is its index divided by three, cut to 8 bits: n = 6 gives 0, 0, 0, 1, 1, 1, and index
// 768 starts again at 0.
std::vector<std::uint8_t> Ramp(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i / 3);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
#ifdef BF_SEEDS_BMP
    for (std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        for (std::uint16_t planes : {1, 2}) {
            bftest::BmpSpec s;
            s.width = 5;
            // Only the 24-bit seeds get a negative height, which BMP reads as rows stored top
            // down.
            s.height = bits == 24 ? -3 : 3;
            s.bits = bits;
            s.planes = planes;
            // 4 << bits is four bytes for each of the 2^bits palette entries, so 8 bits gives 1024
            // bytes.
            if (bits <= 8 && planes != 1)
                s.extra = Ramp(4u << bits);
            if (bits == 16 || bits == 32) {
                // Two planes switch 16 and 32 bits to compression 3, whose extra bytes are three
                // masks of 5, 6 and 5 bits.
                s.compression = planes == 2 ? 3 : 0;
                if (s.compression == 3)
                    s.extra = bftest::ByteBuilder().U32(0xF800).U32(0x7E0).U32(0x1F).Data();
            }
            s.pixels = Ramp(5 * 3 * 4);
            out.Add(bftest::MakeBmp(s));
        }
    }
    // The upload paths: palette images of one plane with their palette, and 16-bit bit fields
    // of both layouts.
    for (std::uint16_t bits : {1, 4, 8}) {
        bftest::BmpSpec s;
        s.width = 5;
        s.height = 3;
        s.bits = bits;
        s.extra = Ramp(4u << bits);
        s.pixels = Ramp(4 * 3);
        out.Add(bftest::MakeBmp(s));
    }
    for (std::uint32_t green : {0x3E0u, 0x7E0u}) {
        bftest::BmpSpec s;
        s.width = 5;
        s.height = 3;
        s.bits = 16;
        s.compression = 3;
        // Green 0x3E0 goes with red 0x7C00 for a 5-5-5 layout, and green 0x7E0 with red 0xF800 for
        // 5-6-5.
        s.extra = bftest::ByteBuilder().U32(green == 0x3E0u ? 0x7C00 : 0xF800).U32(green).U32(0x1F).Data();
        // Ten pixel bytes per row padded to twelve, times three rows, gives 36.
        s.pixels = Ramp(5 * 3 * 2 + 6);
        out.Add(bftest::MakeBmp(s));
    }
#else
    for (std::uint8_t type : {2, 10, 23}) {
        for (std::uint8_t bits : {16, 24, 32}) {
            bftest::TgaSpec s;
            s.imageType = type;
            s.width = 6;
            s.height = 4;
            s.bits = bits;
            // The 16- and 32-bit seeds get 0x24, which holds the top-origin bit 0x20, while the
            // 24-bit ones get 0.
            s.descriptor = bits == 24 ? 0x00 : 0x24;
            s.id = {'i', 'd'};
            s.pixels = Ramp(6 * 4 * bits / 8);
            // Only the type 2 seeds carry a footer.
            s.footer = type == 2;
            out.Add(bftest::MakeTga(s));
        }
    }
    // 16-bit pixels of 1-5-5-5 with and without their alpha bit.
    for (std::uint8_t descriptor : {0x20, 0x21}) {
        bftest::TgaSpec s;
        s.width = 6;
        s.height = 4;
        s.bits = 16;
        s.descriptor = descriptor;
        s.pixels = Ramp(6 * 4 * 2);
        out.Add(bftest::MakeTga(s));
    }
#endif
    return out.Finish();
}
