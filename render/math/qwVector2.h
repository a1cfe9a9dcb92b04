#pragma once
// The two-float vector of screen and texture positions (the GUI calls it Vec2).

#include <cmath>

struct qwVector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr qwVector2() = default;
    constexpr qwVector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr qwVector2 Make(float x, float y) { return {x, y}; }
    constexpr qwVector2 Add(const qwVector2& b) const { return {x + b.x, y + b.y}; }
    constexpr qwVector2 Subtract(const qwVector2& b) const { return {x - b.x, y - b.y}; }

    float Length() const { return std::sqrt(x * x + y * y); }

    // Normalises only when the length is above minLength (the caller's idea of "too short to have
    // a direction"); otherwise the vector is left alone and 0 is returned.
    float Normalize(float minLength)
    {
        const float len = Length();
        if (len > minLength) {
            const float inv = 1.0f / len;
            x *= inv;
            y *= inv;
            return len;
        }
        return 0.0f;
    }

    constexpr bool operator==(const qwVector2&) const = default;
};

using Vec2 = qwVector2;

inline constexpr qwVector2 qwVector2Zero{0.0f, 0.0f};
inline constexpr qwVector2 qwVector2UnitX{1.0f, 0.0f};
inline constexpr qwVector2 qwVector2UnitY{0.0f, 1.0f};
