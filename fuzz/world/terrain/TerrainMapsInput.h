#pragma once
// The input of the terrain_maps fuzz target: the build's numbers, then a height map, a colour map,
// a force-detail map and a dig map, each the bytes of an image file, then the operations run on
// the built terrain. Shared by the target and its seeds.
//
//   float sizeX, float relief, float sizeZ (little-endian IEEE), u8 flags (bit 0 lit, bits 1-2 the
//   level-of-detail flag), u16 lengths of the height, colour, force-detail and dig maps, the four
//   maps, and the rest as operations: each an opcode byte and its arguments (see Op). Short input
//   leaves the missing parts empty.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace terrain_fuzz {

// The operations and their arguments, floats little-endian IEEE.
enum Op : std::uint8_t
{
    OpDig = 0,         // x, y, z, amount
    OpSettle = 1,      // amount, min x, min z, max x, max z, u8 point count (0..12), x and z of each
    OpAddDigZone = 2,  // x0, z0, x1, z1, depth
    OpAddDumpZone = 3, // x0, z0, x1, z1
    OpMeasure = 4,     // i16 column, i16 row: IsInDumpZone there, and the other three measures
    OpCount = 5,
};

struct Operation
{
    Op op = OpDig;
    std::vector<float> values;        // the floats in the order above
    std::vector<float> points;        // OpSettle: x, z of each point
    std::int16_t column = 0, row = 0; // OpMeasure
};

struct Input
{
    float sizeX = 64.0f, relief = 10.0f, sizeZ = 64.0f;
    bool lit = true;
    int lodFlag = 3;
    std::string heightMap, colourMap, forceMap, digMap;
    std::vector<Operation> operations;
};

// Operations beyond this many are not run.
constexpr std::size_t kMaxOperations = 48;

inline int FloatCount(Op op)
{
    switch (op) {
    case OpDig:
        return 4;
    case OpSettle:
        return 5;
    case OpAddDigZone:
        return 5;
    case OpAddDumpZone:
        return 4;
    default:
        return 0;
    }
}

inline void PutFloat(std::vector<std::uint8_t>& out, float v)
{
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

inline void PutU16(std::vector<std::uint8_t>& out, std::size_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

inline std::vector<std::uint8_t> Encode(const Input& in)
{
    std::vector<std::uint8_t> out;
    PutFloat(out, in.sizeX);
    PutFloat(out, in.relief);
    PutFloat(out, in.sizeZ);
    out.push_back(std::uint8_t((in.lit ? 1 : 0) | (in.lodFlag & 3) << 1));
    for (const std::string* map : {&in.heightMap, &in.colourMap, &in.forceMap, &in.digMap})
        PutU16(out, map->size());
    for (const std::string* map : {&in.heightMap, &in.colourMap, &in.forceMap, &in.digMap})
        out.insert(out.end(), map->begin(), map->end());
    for (const Operation& o : in.operations) {
        out.push_back(o.op);
        for (int k = 0; k < FloatCount(o.op); ++k)
            PutFloat(out, k < int(o.values.size()) ? o.values[std::size_t(k)] : 0.0f);
        if (o.op == OpSettle) {
            out.push_back(std::uint8_t(o.points.size() / 2));
            for (float p : o.points)
                PutFloat(out, p);
        }
        if (o.op == OpMeasure) {
            PutU16(out, std::uint16_t(o.column));
            PutU16(out, std::uint16_t(o.row));
        }
    }
    return out;
}

inline Input Decode(const std::uint8_t* data, std::size_t size)
{
    Input in;
    constexpr std::size_t kHeader = 21;
    if (size < kHeader)
        return in;
    std::memcpy(&in.sizeX, data, 4);
    std::memcpy(&in.relief, data + 4, 4);
    std::memcpy(&in.sizeZ, data + 8, 4);
    in.lit = data[12] & 1;
    in.lodFlag = (data[12] >> 1) & 3;
    std::size_t at = kHeader;
    auto take = [&](std::size_t n) {
        n = std::min(n, size - at);
        std::string bytes(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return bytes;
    };
    auto length = [&](int k) { return std::size_t(data[13 + 2 * k] | data[14 + 2 * k] << 8); };
    in.heightMap = take(length(0));
    in.colourMap = take(length(1));
    in.forceMap = take(length(2));
    in.digMap = take(length(3));
    auto floatAt = [&](float& v) {
        if (size - at < 4)
            return false;
        std::memcpy(&v, data + at, 4);
        at += 4;
        return true;
    };
    while (at < size && in.operations.size() < kMaxOperations) {
        Operation o;
        o.op = Op(data[at++] % OpCount);
        o.values.resize(std::size_t(FloatCount(o.op)));
        for (float& v : o.values)
            if (!floatAt(v))
                return in;
        if (o.op == OpSettle) {
            if (at >= size)
                return in;
            const int points = data[at++] % 13;
            o.points.resize(std::size_t(points) * 2);
            for (float& v : o.points)
                if (!floatAt(v))
                    return in;
        }
        if (o.op == OpMeasure) {
            if (size - at < 4)
                return in;
            o.column = std::int16_t(data[at] | data[at + 1] << 8);
            o.row = std::int16_t(data[at + 2] | data[at + 3] << 8);
            at += 4;
        }
        in.operations.push_back(std::move(o));
    }
    return in;
}

} // namespace terrain_fuzz
