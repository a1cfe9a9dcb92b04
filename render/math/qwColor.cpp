/*
 * Implements qwColor's clamping construction, interpolation, packing and text and binary input and
 * output, plus qwColorRGBA's rounding pack. Every path that builds a qwColor goes through the
 * four-float constructor, so stored components are clamped.
 */
#include "render/math/qwColor.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "services/base/qwArchive.h"

qwColor::qwColor(float r_, float g_, float b_, float a_) : r(Clamp(r_)), g(Clamp(g_)), b(Clamp(b_)), a(Clamp(a_)) {}

qwColor::qwColor(float r_, float g_, float b_) : qwColor(r_, g_, b_, 1.0f) {}

// Copying goes through the clamping constructor, so a copy of a colour whose public fields were
// set past 0..1 comes out clamped. Defaulted assignment does not clamp.
qwColor::qwColor(const qwColor& other) : qwColor(other.r, other.g, other.b, other.a) {}

qwColor qwColor::Lerp(const qwColor& a, const qwColor& b, float t)
{
    // The result is clamped by the constructor. For example, a.r 0.5, b.r 1 and t 2 give 1.5,
    // which is stored as 1.
    return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a)};
}

std::uint32_t qwColor::GetARGB() const
{
    // The fields are public, so clamp again: a value stored past 0..1 must not reach the integer
    // conversion. For a clamped colour this changes nothing.
    const auto byte = [](float x) { return static_cast<std::uint32_t>(Clamp(x) * 255.0f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void qwColor::WriteText(std::ostream& out) const
{
    out << r << ' ' << g << ' ' << b << ' ' << a;
}

bool qwColor::ReadText(std::istream& in)
{
    float v[4];
    // The numbers are read into a local array first, so a failed read leaves the colour as it was.
    if (!(in >> v[0] >> v[1] >> v[2] >> v[3])) {
        return false;
    }
    *this = qwColor(v[0], v[1], v[2], v[3]);
    return true;
}

void qwColor::WriteBinary(qwOutArchive& out) const
{
    out.WriteFloat(r).WriteFloat(g).WriteFloat(b).WriteFloat(a);
}

bool qwColor::ReadBinary(qwInArchive& in)
{
    // The array starts from the current values, and the colour is replaced only when the archive
    // reports no failure. Values read are clamped like any constructed colour.
    float v[4] = {r, g, b, a};
    in.ReadFloat(v[0]).ReadFloat(v[1]).ReadFloat(v[2]).ReadFloat(v[3]);
    if (in.Failed()) {
        return false;
    }
    *this = qwColor(v[0], v[1], v[2], v[3]);
    return true;
}

std::uint32_t qwColorRGBA::ToARGB() const
{
    const auto byte = [](float x) -> std::uint32_t {
        if (std::isnan(x) || x <= 0.0f) {
            return 0;
        }
        if (x >= 1.0f) {
            return 255;
        }
        // Adding 0.5 before truncation rounds to nearest: 0.5 gives 128. Because 1 and above have
        // already been caught, the result never exceeds 255.
        return static_cast<std::uint32_t>(x * 255.0f + 0.5f);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}
