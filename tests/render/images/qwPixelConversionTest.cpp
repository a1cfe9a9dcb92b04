/*
 * Checks the conversion of pixels between formats described by a bit depth, channel masks and two
 * further values. Each parameterised case converts one pixel, asks whether the pair of formats is
 * supported at all, and compares the written word with the expected one. Two more tests check that
 * rows land at the destination pitch and that a conversion carries nothing over into the next
 * call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/images/qwPixelConversion.h"

namespace {

// Masks apply to a whole pixel value. B8G8R8X8 below has the colour masks of X8R8G8B8 but no alpha
// mask, and the cases show this decides whether alpha is written (0x00 out) or taken as opaque
// (0xFF in).
const qwPixelFormat A8R8G8B8{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 8, 0};
const qwPixelFormat X8R8G8B8{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 0};
const qwPixelFormat R8G8B8{24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0};
const qwPixelFormat R5G6B5{16, 0xF800, 0x7E0, 0x1F, 0, 0, 0};
const qwPixelFormat A4R4G4B4{16, 0xF00, 0xF0, 0xF, 0xF000, 4, 0};
const qwPixelFormat A1R5G5B5{16, 0x7C00, 0x3E0, 0x1F, 0x8000, 1, 0};
const qwPixelFormat X1R5G5B5{16, 0x7C00, 0x3E0, 0x1F, 0, 0, 0};
const qwPixelFormat B8G8R8X8{32, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0}; // a 32-bit bitmap: no alpha mask
const qwPixelFormat L8{8, 0xFF, 0, 0, 0, 0, 0};

// expected is the whole 32-bit destination word, compared after the 16-bit masking in OnePixel.
struct Case
{
    const char* what;
    qwPixelFormat source;
    std::uint32_t sourcePixel;
    qwPixelFormat destination;
    bool converts;
    std::uint32_t expected; // the destination when the conversion answers false: untouched
};

class Conversion : public ::testing::TestWithParam<Case>
{
};

TEST_P(Conversion, OnePixel)
{
    const Case& c = GetParam();
    std::uint8_t source[4];
    // memcpy copies sourcePixel's bytes in host order, so on a little-endian host a 16- or 24-bit
    // source reads the low bytes of the value.
    std::memcpy(source, &c.sourcePixel, 4);
    // A fill no case produces, so a failing conversion that writes anyway shows up.
    std::uint32_t destination = 0xA5A5A5A5;
    EXPECT_EQ(CanConvertPixels(c.source, c.destination), c.converts) << c.what;
    // After the buffers come width, height, source pitch and destination pitch. A single row needs
    // no source pitch, and one 32-bit word is 4 bytes wide.
    EXPECT_EQ(ConvertPixels(source, &destination, 1, 1, 0, 4, c.source, c.destination), c.converts) << c.what;
    // A 16-bit conversion writes two bytes and leaves 0xA5A5 in the rest of the word, so those
    // bits are cleared before comparing.
    if (c.destination.bitsPerPixel == 16 && c.converts)
        destination &= 0xFFFF;
    EXPECT_EQ(destination, c.expected) << c.what;
}

// The values pin these results. 8-bit white lands as 0xE in each 4-bit colour field but 0xF in
// alpha (0xFEEE). 5-6-5 black widens to 0x07, 0x03, 0x07 while white widens to 0xFF. A 1-bit alpha
// of 1 or 0 becomes 0xFF or 0x00. An 8-bit source is refused and leaves the fill.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversion,
    ::testing::Values(
        Case{"white to A4R4G4B4", A8R8G8B8, 0xFFFFFFFF, A4R4G4B4, true, 0xFEEE},
        Case{"white to R5G6B5", A8R8G8B8, 0xFFFFFFFF, R5G6B5, true, 0xFFFF},
        Case{"black to A4R4G4B4", A8R8G8B8, 0x00000000, A4R4G4B4, true, 0x0000},
        Case{"black to R5G6B5", A8R8G8B8, 0x00000000, R5G6B5, true, 0x0000},
        Case{"R5G6B5 zero widens", R5G6B5, 0x0000, A8R8G8B8, true, 0xFF070307},
        Case{"R5G6B5 white", R5G6B5, 0xFFFF, A8R8G8B8, true, 0xFFFFFFFF},
        Case{"24 to 32 is opaque", R8G8B8, 0x123456, X8R8G8B8, true, 0xFF123456},
        Case{"24 to 32 without alpha mask", R8G8B8, 0x123456, B8G8R8X8, true, 0x00123456},
        Case{"24 with red lowest", {24, 0xFF, 0xFF00, 0xFF0000, 0, 0, 0}, 0x123456, A8R8G8B8, true, 0xFF563412},
        Case{"32 to 32 keeps alpha", A8R8G8B8, 0x80123456, A8R8G8B8, true, 0x80123456},
        Case{"16 into 16", R5G6B5, 0xFFFF, A4R4G4B4, true, 0xFEEE},
        Case{"5-5-5 into 5-6-5", X1R5G5B5, 0x7FFF, R5G6B5, true, 0xFFFF},
        Case{"opaque 1-5-5-5 into 32", A1R5G5B5, 0xFFFF, A8R8G8B8, true, 0xFFFFFFFF},
        Case{"clear 1-5-5-5 into 32", A1R5G5B5, 0x7FFF, A8R8G8B8, true, 0x00FFFFFF},
        Case{"opaque 1-5-5-5 into 1-5-5-5", A1R5G5B5, 0xFC00, A1R5G5B5, true, 0xFC00},
        Case{"4-4-4-4 into 1-5-5-5 keeps coverage", A4R4G4B4, 0xFFFF, A1R5G5B5, true, 0xFFFF},
        Case{"4-4-4-4 clear into 1-5-5-5", A4R4G4B4, 0x0FFF, A1R5G5B5, true, 0x7FFF},
        Case{"24 into 16 with alpha is opaque", R8G8B8, 0xFFFFFF, A4R4G4B4, true, 0xFEEE},
        Case{"32 without alpha mask is opaque", B8G8R8X8, 0x00123456, A8R8G8B8, true, 0xFF123456},
        Case{"8-bit source", L8, 0x7F, A8R8G8B8, false, 0xA5A5A5A5},
        Case{"8-bit source to 16", L8, 0x7F, R5G6B5, false, 0xA5A5A5A5}));

TEST(Conversion, DestinationRowsFollowThePitch)
{
    // Two rows of two 3-byte pixels, so the packed source row is 6 bytes. Each destination row is
    // three words, so the pitch of 12 must skip the third word.
    const std::uint8_t source[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::uint32_t destination[2][3] = {};
    ASSERT_TRUE(ConvertPixels(source, destination, 2, 2, 6, 12, R8G8B8, A8R8G8B8));
    // Source bytes run blue, green, red, so 1, 2, 3 become 0xFF030201 with opaque alpha.
    EXPECT_EQ(destination[0][0], 0xFF030201u);
    EXPECT_EQ(destination[0][1], 0xFF060504u);
    EXPECT_EQ(destination[0][2], 0u); // beyond the row: untouched
    EXPECT_EQ(destination[1][0], 0xFF090807u);
}

// Each call names its destination: converting into one format between two conversions into
// another changes neither result.
TEST(Conversion, ResultsDoNotDependOnTheConversionBefore)
{
    // In blue, green, red order this is pure red: 0xF800 in 5-6-5 and 0xFFFF0000 in 8-8-8-8.
    const std::uint8_t red[3] = {0, 0, 0xFF};
    std::uint32_t wide = 0;
    std::uint16_t narrow = 0;
    ASSERT_TRUE(ConvertPixels(red, &narrow, 1, 1, 0, 2, R8G8B8, R5G6B5));
    ASSERT_TRUE(ConvertPixels(red, &wide, 1, 1, 0, 4, R8G8B8, A8R8G8B8));
    EXPECT_EQ(wide, 0xFFFF0000u);
    // Repeats the first narrow conversion after a wide one, and it must give what a first call
    // gives.
    ASSERT_TRUE(ConvertPixels(red, &narrow, 1, 1, 0, 2, R8G8B8, R5G6B5));
    EXPECT_EQ(narrow, 0xF800u);
}

} // namespace
