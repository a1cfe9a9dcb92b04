#include "render/images/qwBmpWriter.h"

#include <cstring>

namespace qw {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

constexpr std::uint32_t kHeaderBytes = 14 + 40;

} // namespace

std::vector<std::uint8_t> EncodeBmp24(std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& bgrTopDown)
{
    if (width == 0 || height == 0)
        return {};
    const std::uint64_t packedRow = std::uint64_t{width} * 3;
    const std::uint64_t row = (packedRow + 3) & ~std::uint64_t{3};
    const std::uint64_t imageSize = row * height;
    if (bgrTopDown.size() / height < packedRow || imageSize + kHeaderBytes > 0xFFFFFFFFu)
        return {};

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(imageSize + kHeaderBytes));
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(kHeaderBytes + imageSize));
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, kHeaderBytes);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height); // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0); // no compression
    Put32(out, static_cast<std::uint32_t>(imageSize));
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);

    out.resize(static_cast<std::size_t>(kHeaderBytes + imageSize), 0);
    std::uint8_t* dst = out.data() + kHeaderBytes;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = bgrTopDown.data() + (height - 1 - y) * packedRow;
        std::memcpy(dst + y * row, src, static_cast<std::size_t>(packedRow));
    }
    return out;
}

} // namespace qw
