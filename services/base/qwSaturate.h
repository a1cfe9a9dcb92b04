#pragma once
// Sums of money and score are worked in 64 bits and stored in an int: one that does not fit holds at
// the int's end instead of wrapping round to the other sign.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qw {

inline int Saturate(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace qw
