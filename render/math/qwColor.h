#pragma once
// Colours. qwColor is the clamped colour of materials, lights and scripts: every constructor
// keeps each component in 0..1. qwColorRGBA is the plain record that is packed for the device and
// stores whatever it is given.

#include <cstdint>
#include <iosfwd>

class qwInArchive;
class qwOutArchive;

class qwColor
{
public:
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    qwColor() = default; // opaque white
    qwColor(float r_, float g_, float b_, float a_);
    qwColor(float r_, float g_, float b_);
    qwColor(const qwColor& other);
    qwColor& operator=(const qwColor& other) = default;
    virtual ~qwColor() = default;

    // A value not above 0 becomes 0 and a value not below 1 becomes 1; NaN is "not above 0".
    static float Clamp(float x) { return !(x > 0.0f) ? 0.0f : !(x < 1.0f) ? 1.0f : x; }

    // a + t (b - a) per component, clamped.
    static qwColor Lerp(const qwColor& a, const qwColor& b, float t);

    // 0xAARRGGBB with each product truncated toward zero (0.5 gives 127).
    std::uint32_t GetARGB() const;

    // "r g b a" in the stream's default float form, nothing after the last.
    void WriteText(std::ostream& out) const;
    // Reads four numbers; on short or garbled input the colour is left unchanged and the stream's
    // fail state says so.
    bool ReadText(std::istream& in);
    // Four 32-bit floats r, g, b, a. A short read leaves the colour unchanged and returns false
    // (the archive's failure flag says so too).
    void WriteBinary(qwOutArchive& out) const;
    bool ReadBinary(qwInArchive& in);

    bool operator==(const qwColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct qwColorRGBA
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // 0xAARRGGBB, each component rounded to the nearest of 0..255 (0.5 gives 128); NaN packs as 0.
    std::uint32_t ToARGB() const;
};
