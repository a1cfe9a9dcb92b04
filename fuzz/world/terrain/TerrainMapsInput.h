#pragma once
// The input of the terrain_maps fuzz target: the build's numbers, then a height map, a colour map
// and a force-detail map, each the bytes of an image file. Shared by the target and its seeds.
//
//   float sizeX, float relief, float sizeZ (little-endian IEEE), u8 flags (bit 0 lit, bits 1-2 the
//   level-of-detail flag), u16 height-map length, u16 colour-map length, the two maps, and the
//   rest as the force-detail map. Short input leaves the missing parts empty.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace terrain_fuzz {

struct Input
{
    float sizeX = 64.0f, relief = 10.0f, sizeZ = 64.0f;
    bool lit = true;
    int lodFlag = 3;
    std::string heightMap, colourMap, forceMap;
};

inline std::vector<std::uint8_t> Encode(const Input& in)
{
    std::vector<std::uint8_t> out(17);
    std::memcpy(out.data(), &in.sizeX, 4);
    std::memcpy(out.data() + 4, &in.relief, 4);
    std::memcpy(out.data() + 8, &in.sizeZ, 4);
    out[12] = std::uint8_t((in.lit ? 1 : 0) | (in.lodFlag & 3) << 1);
    const auto h = std::uint16_t(in.heightMap.size()), c = std::uint16_t(in.colourMap.size());
    out[13] = std::uint8_t(h), out[14] = std::uint8_t(h >> 8);
    out[15] = std::uint8_t(c), out[16] = std::uint8_t(c >> 8);
    out.insert(out.end(), in.heightMap.begin(), in.heightMap.end());
    out.insert(out.end(), in.colourMap.begin(), in.colourMap.end());
    out.insert(out.end(), in.forceMap.begin(), in.forceMap.end());
    return out;
}

inline Input Decode(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (size < 17)
        return in;
    std::memcpy(&in.sizeX, data, 4);
    std::memcpy(&in.relief, data + 4, 4);
    std::memcpy(&in.sizeZ, data + 8, 4);
    in.lit = data[12] & 1;
    in.lodFlag = (data[12] >> 1) & 3;
    std::size_t at = 17;
    auto take = [&](std::size_t n) {
        n = std::min(n, size - at);
        std::string bytes(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return bytes;
    };
    in.heightMap = take(std::size_t(data[13] | data[14] << 8));
    in.colourMap = take(std::size_t(data[15] | data[16] << 8));
    in.forceMap = take(size - at);
    return in;
}

} // namespace terrain_fuzz
