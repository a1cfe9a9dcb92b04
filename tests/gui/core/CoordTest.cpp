// Coordinates, pixel points and rectangles.

#include "gui/core/guiCoord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Tests gui coordinates and pixel helpers: guiCoord equality, scaling and per-axis copying,
// gui::ToPixelInt's truncation and clamping, point distances and saturating sums, and rectangle
// intersection and containment. As the equality test shows, guiCoord(x, y) equals the
// four-argument form with both flags zero, whose order is x value, x flag, y value, y flag.
TEST(GuiCoord, EqualityWantsValuesAndFlags)
{
    EXPECT_EQ(guiCoord(1, 2), guiCoord(1, 0, 2, 0));
    EXPECT_NE(guiCoord(1, 2), guiCoord(1, 2, 1));
    EXPECT_NE(guiCoord(1, 0, 2, 0), guiCoord(1, 0, 2, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(guiCoord(nan, 0), guiCoord(nan, 0)); // a NaN value never equals: setting it always counts
}

TEST(GuiCoord, ScalingKeepsFlagsAndAxesCopyWithTheirFlag)
{
    // Both values are doubled and the flags are kept: relative 0.5 becomes 1.0, and absolute 20
    // becomes 40.
    EXPECT_EQ(guiCoord(0.5f, 1, 20, 0) * 2.0f, guiCoord(1.0f, 1, 40, 0));
    guiCoord c(1, 2);
    // CopyX takes the other coordinate's x value together with its flag and leaves y as it was:
    // (1, 2) becomes (0.25 flagged, 2).
    c.CopyX(guiCoord(0.25f, 1, 9, 0));
    EXPECT_EQ(c, guiCoord(0.25f, 1, 2, 0));
    c.CopyY(guiCoord(7, 0, 0.75f, 1));
    EXPECT_EQ(c, guiCoord(0.25f, 1, 0.75f, 1));
}

struct TruncCase
{
    double value;
    std::int32_t expected;
};

class PixelInt : public ::testing::TestWithParam<TruncCase>
{
};

TEST_P(PixelInt, TruncatesTowardZeroAndSaturates)
{
    EXPECT_EQ(gui::ToPixelInt(GetParam().value), GetParam().expected);
}

// Fractions truncate toward zero (-7.9 gives -7, -0.5 gives 0), NaN gives 0, and anything beyond
// ±16777216, infinity included, clamps to that bound, so 16777216.5 also gives 16777216.
INSTANTIATE_TEST_SUITE_P(Values, PixelInt,
                         ::testing::Values(TruncCase{100.999, 100}, TruncCase{-0.5, 0}, TruncCase{-7.9, -7},
                                           TruncCase{std::nan(""), 0}, TruncCase{1e30, 16777216},
                                           TruncCase{-1e30, -16777216},
                                           TruncCase{std::numeric_limits<double>::infinity(), 16777216},
                                           TruncCase{16777216.5, 16777216}));

TEST(GuiPoints, DistancesLengthsAndSums)
{
    EXPECT_FLOAT_EQ(gui::Distance({1, 1}, {4, 5}), 5.0f);
    EXPECT_FLOAT_EQ(gui::Length({-3, 4}), 5.0f);
    // The true length, about 1.414, is truncated to 1.
    EXPECT_EQ(gui::LengthInt({1, 1}), 1);
    const gui::Point big{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    EXPECT_EQ(big + (gui::Point{5, -5}), big); // saturates instead of wrapping
    // Even with int32 extremes, Length returns about 3.04e9 instead of an overflowed value.
    EXPECT_GT(gui::Length(big), 3e9f);
}

TEST(GuiRect, IntersectionIsEmptyAsZerosAndContainsIsHalfOpen)
{
    // Rectangles here are left, top, right, bottom, so the overlap of the two runs from 5 to 10 on
    // both axes.
    EXPECT_EQ(gui::Intersect({0, 0, 10, 10}, {5, 5, 20, 20}), (gui::Rect{5, 5, 10, 10}));
    // Rectangles that only touch at x = 10 give an empty result, returned as all zeros.
    EXPECT_EQ(gui::Intersect({0, 0, 10, 10}, {10, 0, 20, 10}), (gui::Rect{}));
    const gui::Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({9, 9}));
    // The right and bottom edges are outside the rectangle, while the left and top edges are
    // inside.
    EXPECT_FALSE(r.Contains({10, 5}));
    EXPECT_FALSE(r.Contains({5, 10}));
    // Left equal to right means no width, so the rectangle is empty.
    EXPECT_TRUE((gui::Rect{5, 5, 5, 9}).IsEmpty());
}

} // namespace
