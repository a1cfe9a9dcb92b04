/*
 * Carries out the GUI's pixel arithmetic: conversions and sums clamp instead of overflowing,
 * lengths are computed in double, and rectangle overlap and alignment offsets resolve to whole
 * pixels.
 */
#include "gui/core/guiCoord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui {

std::int32_t ToPixelInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamped before the cast so that the cast is defined: 1e30 becomes 16777216, and -3.7 then
    // truncates to -3.
    value = std::clamp(value, -static_cast<double>(kPixelLimit), static_cast<double>(kPixelLimit));
    return static_cast<std::int32_t>(value);
}

std::int32_t AddPixels(std::int32_t a, std::int32_t b)
{
    // Widened to 64 bits first, so INT32_MAX plus 1 clamps to INT32_MAX instead of wrapping.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

float Distance(Point a, Point b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float Length(Point p)
{
    return Distance(p, {});
}

std::int32_t LengthInt(Point p)
{
    return ToPixelInt(Length(p));
}

Point AlignmentOffset(Point size, std::int32_t flags)
{
    Point offset;
    // Centre wins when both horizontal bits are set; the halving rounds toward zero, so a width of
    // 101 gives 50.
    if (flags & 2)
        offset.x = size.x / 2;
    else if (flags & 4)
        offset.x = size.x;
    if (flags & 16)
        offset.y = size.y / 2;
    else if (flags & 32)
        offset.y = size.y;
    return offset;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Disjoint rectangles such as (0,0,10,10) and (20,0,30,10) give left 20 and right 10, which is
    // empty, so all zeros are returned.
    if (r.IsEmpty())
        return {};
    return r;
}

} // namespace gui
