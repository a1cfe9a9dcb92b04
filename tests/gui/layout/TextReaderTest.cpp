// The text reader's value forms: what a stream's extraction takes, and where it stops.

#include "LayoutTestUtil.h"

#include "gui/layout/TextReader.h"

#include <gtest/gtest.h>

namespace {

// One value text, whether the read should succeed, and the number it should give.
struct IntCase
{
    const char* text;
    bool ok;
    std::int64_t expected;
};

class IntValues : public ::testing::TestWithParam<IntCase>
{
};

// A failed read leaves the value at 42; a good one stores the parsed number.
TEST_P(IntValues, SignedAndUnsigned)
{
    const std::string text = std::string("K ") + GetParam().text;
    gui::LayoutContext context;
    gui::TextReader in(layouttest::Span(text), context);
    std::int32_t value = 42;
    EXPECT_EQ(in.Int("K", value), GetParam().ok);
    EXPECT_EQ(value, GetParam().ok ? GetParam().expected : 42);
}

// Leading blanks and newlines are skipped, extraction stops at the first non-digit ("12abc" gives
// 12), and 2147483648, one past the int32 maximum, fails.
INSTANTIATE_TEST_SUITE_P(Texts, IntValues,
                         ::testing::Values(IntCase{"5", true, 5}, IntCase{"+5", true, 5}, IntCase{" \n\t-7", true, -7},
                                           IntCase{"12abc", true, 12}, IntCase{"2147483647", true, 2147483647},
                                           IntCase{"2147483648", false, 0}, IntCase{"abc", false, 0},
                                           IntCase{"+-1", false, 0}, IntCase{"", false, 0}));

// As stream extraction does, "-1" wraps to 4294967295, while 4294967296, past the uint32 range,
// fails and leaves w at 7.
TEST(TextReaderValues, UnsignedWrapsANegativeAsAStreamDoes)
{
    const std::string text = "U -1\nV 4294967295\nW 4294967296\n";
    gui::LayoutContext context;
    gui::TextReader in(layouttest::Span(text), context);
    std::uint32_t u = 0, v = 0, w = 7;
    EXPECT_TRUE(in.UInt("U", u));
    EXPECT_TRUE(in.UInt("V", v));
    EXPECT_FALSE(in.UInt("W", w));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(v, 4294967295u);
    EXPECT_EQ(w, 7u);
}

// A child reference of "false" clears its flag and leaves the count as it was; "oops" fails the
// Int read and the context names its line.
TEST(TextReaderValues, PointsChildReferencesAndTheStickyFailure)
{
    const std::string text = "P 3 -4\nR true 2\nS 0\nT false\nX oops\nY 1\n";
    gui::LayoutContext context;
    gui::TextReader in(layouttest::Span(text), context);
    gui::Point p;
    bool rSet = false, sSet = true;
    std::int32_t r = 0, s = 5, y = 0;
    EXPECT_TRUE(in.PointField("P", p));
    EXPECT_EQ(p, (gui::Point{3, -4}));
    EXPECT_TRUE(in.ChildRef("R", rSet, r));
    EXPECT_TRUE(rSet);
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(in.ChildRef("S", sSet, s));
    EXPECT_FALSE(sSet);
    EXPECT_EQ(s, 5);
    bool t = true;
    EXPECT_TRUE(in.Bool("T", t));
    EXPECT_FALSE(t);
    std::int32_t x = 9;
    EXPECT_FALSE(in.Int("X", x));
    EXPECT_EQ(context.Where(), "line 5");
    EXPECT_FALSE(in.Int("Y", y)); // everything after the first failure reads nothing
    EXPECT_EQ(y, 0);
}

} // namespace
