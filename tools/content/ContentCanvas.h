#pragma once
// The drawing surface and the file writers the content generators, fixtures and seed programs
// share: pictures are drawn on a canvas of B, G, R bytes and written as 24-bit BMPs, or built as
// B, G, R, A bytes and written as 32-bit TGAs, each replaced safely.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Rgb
{
    std::uint8_t r, g, b;
};

// A picture being drawn: B, G, R bytes, rows from the top, as the BMP encoder takes them.
class Canvas
{
public:
    Canvas(int width, int height, Rgb fill) : width_(width), height_(height)
    {
        bgr_.resize(static_cast<std::size_t>(width) * height * 3);
        FillRect(0, 0, width, height, fill);
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Bytes() const { return bgr_; }

    void FillRect(int x0, int y0, int x1, int y1, Rgb colour)
    {
        for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width_, x1); ++x)
                Blend(x, y, colour, 255);
    }

    // coverage 0..255 mixes colour over what is there.
    void Blend(int x, int y, Rgb colour, unsigned coverage)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        std::uint8_t* p = &bgr_[(static_cast<std::size_t>(y) * width_ + x) * 3];
        const auto mix = [coverage](std::uint8_t under, std::uint8_t over) {
            return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
        };
        p[0] = mix(p[0], colour.b);
        p[1] = mix(p[1], colour.g);
        p[2] = mix(p[2], colour.r);
    }

private:
    int width_, height_;
    std::vector<std::uint8_t> bgr_;
};

// False, with a line on stderr, when the file cannot be written; the folders above it are made.
bool WriteBmp(const std::string& path, const Canvas& canvas);
// An encoded BMP (empty: the encoder refused it, which fails the same way).
bool WriteBmpBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// bgra holds width x height pixels, rows from the top, with 8 alpha bits each.
bool WriteTga32(const std::string& path, int width, int height, std::vector<std::uint8_t> bgra);

} // namespace content
