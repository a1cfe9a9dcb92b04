#pragma once
// The three-float vector that every subsystem shares, the physics layer included (it converts to
// the physics library's own vector at its boundary). It stays a plain 12-byte record so arrays of
// it can be handed to the device and the physics layer as they stand. All arithmetic is single
// precision.

#include <cmath>

struct qwVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr qwVector3() = default;
    constexpr qwVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void SetZero() { x = y = z = 0.0f; }

    constexpr qwVector3 Add(const qwVector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr qwVector3 Subtract(const qwVector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr qwVector3 Scale(float s) const { return {x * s, y * s, z * s}; }
    constexpr qwVector3 Negated() const { return {-x, -y, -z}; }

    qwVector3& operator+=(const qwVector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    qwVector3& operator-=(const qwVector3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    qwVector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Multiplies by the reciprocal, as the program always has (one division, three products).
    void Divide(float s) { *this *= 1.0f / s; }

    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // A vector no longer than 0.00001 is left alone and reports 0, so callers can test for a
    // usable direction without a second length computation.
    float Normalize()
    {
        const float len = Length();
        if (len > 0.00001f) {
            Divide(len);
            return len;
        }
        return 0.0f;
    }
    qwVector3 Normalized() const
    {
        qwVector3 v = *this;
        v.Normalize();
        return v;
    }

    constexpr bool operator==(const qwVector3&) const = default;
};

static_assert(sizeof(qwVector3) == 12, "qwVector3 is shared with the device and physics layers as 3 floats");

constexpr qwVector3 operator+(const qwVector3& a, const qwVector3& b)
{
    return a.Add(b);
}
constexpr qwVector3 operator-(const qwVector3& a, const qwVector3& b)
{
    return a.Subtract(b);
}
constexpr qwVector3 operator-(const qwVector3& a)
{
    return a.Negated();
}
constexpr qwVector3 operator*(const qwVector3& a, float s)
{
    return a.Scale(s);
}
constexpr qwVector3 operator*(float s, const qwVector3& a)
{
    return a.Scale(s);
}

constexpr float Dot(const qwVector3& a, const qwVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr qwVector3 Cross(const qwVector3& a, const qwVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline constexpr qwVector3 qwVector3Zero{0.0f, 0.0f, 0.0f};
