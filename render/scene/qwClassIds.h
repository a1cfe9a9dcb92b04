#pragma once
// The class identifiers scene objects answer with: callers compare whole identifiers to tell a
// light, a plain object, a mesh, a model and a scene apart (the model builder makes a child model
// only for mesh nodes). The five share their last three groups; the first group counts up by one
// in the order below.

#include <cstdint>

struct qwClassId
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    constexpr bool operator==(const qwClassId&) const = default;
};

namespace qw::classid {

inline constexpr qwClassId Make(std::uint32_t first)
{
    return {first, 0x5A17, 0x4C3E, {0x9B, 0x21, 0x6D, 0x0F, 0x84, 0xE2, 0x3A, 0x71}};
}

inline constexpr qwClassId Light = Make(0x7C4E1A20);
inline constexpr qwClassId Object3D = Make(0x7C4E1A21);
inline constexpr qwClassId Mesh = Make(0x7C4E1A22);
inline constexpr qwClassId Model = Make(0x7C4E1A23);
inline constexpr qwClassId Scene = Make(0x7C4E1A24);

} // namespace qw::classid
