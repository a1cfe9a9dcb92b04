#include <gtest/gtest.h>

#include <cstring>

#include "render/qwPixelConversion.h"

namespace {

const qwPixelFormat A8R8G8B8{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 8, 0};
const qwPixelFormat X8R8G8B8{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 0};
const qwPixelFormat R8G8B8{24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 0};
const qwPixelFormat R5G6B5{16, 0xF800, 0x7E0, 0x1F, 0, 0, 0};
const qwPixelFormat A4R4G4B4{16, 0xF00, 0xF0, 0xF, 0xF000, 4, 0};
const qwPixelFormat L8{8, 0xFF, 0, 0, 0, 0, 0};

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
    ASSERT_TRUE(PrepareConversion(c.destination));
    std::uint8_t source[4];
    std::memcpy(source, &c.sourcePixel, 4);
    std::uint32_t destination = 0xA5A5A5A5;
    EXPECT_EQ(ConvertPixels(source, &destination, 1, 1, 0, 4, c.source, false), c.converts) << c.what;
    if (c.destination.bitsPerPixel == 16 && c.converts)
        destination &= 0xFFFF;
    EXPECT_EQ(destination, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Conversion,
                         ::testing::Values(Case{"white to A4R4G4B4", A8R8G8B8, 0xFFFFFFFF, A4R4G4B4, true, 0xFEEE},
                                           Case{"white to R5G6B5", A8R8G8B8, 0xFFFFFFFF, R5G6B5, true, 0xFFFF},
                                           Case{"black to A4R4G4B4", A8R8G8B8, 0x00000000, A4R4G4B4, true, 0x0000},
                                           Case{"black to R5G6B5", A8R8G8B8, 0x00000000, R5G6B5, true, 0x0000},
                                           Case{"R5G6B5 zero widens", R5G6B5, 0x0000, A8R8G8B8, true, 0xFF070307},
                                           Case{"R5G6B5 white", R5G6B5, 0xFFFF, A8R8G8B8, true, 0xFFFFFFFF},
                                           Case{"24 to 32 is opaque", R8G8B8, 0x123456, X8R8G8B8, true, 0xFF123456},
                                           Case{"32 to 32 keeps alpha", A8R8G8B8, 0x80123456, A8R8G8B8, true,
                                                0x80123456},
                                           Case{"16 into 16", R5G6B5, 0xFFFF, A4R4G4B4, false, 0xA5A5A5A5},
                                           Case{"8-bit source", L8, 0x7F, A8R8G8B8, false, 0xA5A5A5A5},
                                           Case{"8-bit source to 16", L8, 0x7F, R5G6B5, false, 0xA5A5A5A5}));

TEST(Conversion, DestinationRowsFollowThePitch)
{
    ASSERT_TRUE(PrepareConversion(A8R8G8B8));
    const std::uint8_t source[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::uint32_t destination[2][3] = {};
    ASSERT_TRUE(ConvertPixels(source, destination, 2, 2, 6, 12, R8G8B8, false));
    EXPECT_EQ(destination[0][0], 0xFF030201u);
    EXPECT_EQ(destination[0][1], 0xFF060504u);
    EXPECT_EQ(destination[0][2], 0u); // beyond the row: untouched
    EXPECT_EQ(destination[1][0], 0xFF090807u);
}

} // namespace
