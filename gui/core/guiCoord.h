#pragma once
// Positions and sizes of the GUI: per axis a value that is either pixels or a fraction of the
// owner's pixel extent, and the whole-pixel points and rectangles they resolve to.

#include <cstdint>

// A position or size; x first, then y. A relative flag of 1 makes the value a fraction of the
// owner's pixel size on that axis (of the screen for a glyph without owner), 0 makes it pixels.
struct guiCoord
{
    guiCoord() = default;
    // Pixels on both axes.
    guiCoord(float x, float y) : x(x), y(y) {}
    // One flag for both axes: guiCoord(1, 1, 1) is the owner's full size.
    guiCoord(float x, float y, int relative) : x(x), xRelative(relative), y(y), yRelative(relative) {}
    guiCoord(float x, int xRelative, float y, int yRelative) : x(x), xRelative(xRelative), y(y), yRelative(yRelative) {}

    // Equal when both values and both flags are equal (a NaN value is never equal).
    bool operator==(const guiCoord& o) const
    {
        return x == o.x && xRelative == o.xRelative && y == o.y && yRelative == o.yRelative;
    }
    bool operator!=(const guiCoord& o) const { return !(*this == o); }
    // Both values scaled, flags kept.
    guiCoord operator*(float factor) const { return {x * factor, xRelative, y * factor, yRelative}; }
    void CopyX(const guiCoord& from)
    {
        x = from.x;
        xRelative = from.xRelative;
    }
    void CopyY(const guiCoord& from)
    {
        y = from.y;
        yRelative = from.yRelative;
    }

    float x = 0.0f;
    int xRelative = 0;
    float y = 0.0f;
    int yRelative = 0;
};

namespace gui {

// The bound every pixel value of the GUI is clamped to. Valid layouts stay far inside it; a sum of
// such values along a 32-deep tree still fits an int32.
inline constexpr std::int32_t kPixelLimit = 16777216;

// The one float-to-pixel truncation of the GUI: toward zero, NaN gives 0, and the result is
// clamped to +/-kPixelLimit (a plain cast of NaN or 1e30 is undefined).
std::int32_t ToPixelInt(double value);
// A sum of pixel values that cannot wrap: clamped to the int32 range.
std::int32_t AddPixels(std::int32_t a, std::int32_t b);

// A whole-pixel point or extent.
struct Point
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

inline Point operator+(Point a, Point b)
{
    return {AddPixels(a.x, b.x), AddPixels(a.y, b.y)};
}

float Distance(Point a, Point b);
float Length(Point p);
std::int32_t LengthInt(Point p);

// A screen rectangle; left and top inside, right and bottom outside.
struct Rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// How far an aligned top-left corner lies from its anchor: half or all of the size to the left for
// the flags 2 (centre) or 4 (right), up for 16 (middle) or 32 (bottom); 0 for left and top.
Point AlignmentOffset(Point size, std::int32_t flags);

// The overlap of two rectangles; all zeros when they do not overlap.
Rect Intersect(const Rect& a, const Rect& b);

} // namespace gui
