/*
 * Draws the demo data tree's start-up pictures and writes them as images. WriteSplashImages loads
 * two title faces once and hands them to four builders, each filling a canvas with one dominant
 * colour and drawing centred text near the top and bottom. WriteLoadingTire computes a tire texel
 * by texel into a BGRA buffer and writes it as a 32-bit TGA with alpha. Every picture is built
 * only from constants, so each run writes the same pixels.
 */
#include "tools/content/ContentImages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "render/fonts/qwFontBuilder.h"
#include "tools/content/ContentCanvas.h"

namespace content {

namespace {

// The splash images keep a plain field of their dominant colour around the centre, where the
// start-up checks read them; titles and ornaments stay near the top and bottom edges.
constexpr Rgb kPublisherBlue{24, 64, 160};
constexpr Rgb kLogoOrange{232, 136, 24};
constexpr Rgb kTitleGreen{40, 136, 64};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBrown{70, 36, 10};

// Fills the whole band with mortar first, then insets each 64 x 24 brick by 2 pixels on every side
// so 4-pixel mortar joints show between bricks. Odd rows start half a brick to the left, at -32,
// so their joints fall midway between those of the rows above and below.
void DrawBricks(Canvas& canvas, int top, int rows, Rgb brick, Rgb mortar)
{
    constexpr int brickW = 64, brickH = 24;
    canvas.FillRect(0, top, canvas.Width(), top + rows * brickH, mortar);
    for (int row = 0; row < rows; ++row) {
        const int y = top + row * brickH;
        for (int x = (row % 2 == 0 ? 0 : -brickW / 2); x < canvas.Width(); x += brickW)
            canvas.FillRect(x + 2, y + 2, x + brickW - 2, y + brickH - 2, brick);
    }
}

Canvas PublisherSplash(const TitleFace& big, const TitleFace& small)
{
    Canvas canvas(512, 512, kPublisherBlue);
    canvas.FillRect(0, 440, 512, 446, {90, 140, 220});
    big.DrawCentred(canvas, "PENMARK", 256, 140, kWhite);
    small.DrawCentred(canvas, "INTERACTIVE", 256, 185, {200, 215, 245});
    small.DrawCentred(canvas, "presents", 256, 410, kWhite);
    return canvas;
}

Canvas LogoSplash(const TitleFace& big, const TitleFace& small)
{
    Canvas canvas(512, 512, kLogoOrange);
    big.DrawCentred(canvas, "BRICKFALL", 256, 140, kBrown);
    small.DrawCentred(canvas, "heavy equipment", 256, 185, kBrown);
    // Five 24-pixel rows starting at 392 end at 392 + 120 = 512, exactly the canvas's bottom edge.
    DrawBricks(canvas, 392, 5, {176, 64, 32}, {120, 110, 100});
    return canvas;
}

Canvas TitleSplash(const TitleFace& big, const TitleFace& small)
{
    Canvas canvas(512, 256, kTitleGreen);
    canvas.FillRect(0, 0, 512, 8, kBrown);
    canvas.FillRect(0, 248, 512, 256, kBrown);
    big.DrawCentred(canvas, "Brickfall", 256, 72, kWhite);
    small.DrawCentred(canvas, "Loading the jobsite", 256, 224, kWhite);
    return canvas;
}

// The main menu's title over the frame's blue (the frame's colour exactly, so the picture's edges
// do not show).
Canvas MenuTitle(const TitleFace& big, const TitleFace& small)
{
    Canvas canvas(420, 100, {32, 64, 128});
    big.DrawCentred(canvas, "BRICKFALL", 210, 60, kWhite);
    small.DrawCentred(canvas, "heavy equipment on the jobsite", 210, 92, {250, 200, 90});
    return canvas;
}

} // namespace

bool WriteSplashImages(const std::string& folder)
{
    TitleFace big, small;
    // Both faces must load before any file is touched; if either fails, nothing is written.
    if (!big.Load("DejaVu Sans:bold", 56) || !small.Load("DejaVu Sans", 24))
        return false;
    bool ok = WriteBmp(folder + "/UI/Penmark_splash.bmp", PublisherSplash(big, small));
    // The write sits left of && so it still runs after an earlier failure, and every file is
    // tried.
    ok = WriteBmp(folder + "/UI/BFlogo.bmp", LogoSplash(big, small)) && ok;
    ok = WriteBmp(folder + "/UI/splash.bmp", TitleSplash(big, small)) && ok;
    ok = WriteBmp(folder + "/UI/common/title.bmp", MenuTitle(big, small)) && ok;
    return ok;
}

bool WriteLoadingTire(const std::string& folder)
{
    constexpr int side = 128;
    // The centre is 63.5, between texels 63 and 64, so the tire is symmetric over texels 0 to 127.
    constexpr double centre = (side - 1) / 2.0;
    constexpr double treads = 18;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx);
            // The tread blocks stand out from the rubber every 1/treads of a turn.
            const bool block = std::fmod((angle + M_PI) * treads / (2 * M_PI), 1.0) < 0.55;
            const double outer = block ? 62.0 : 57.0;
            Rgb colour{36, 36, 38};
            // From the centre outwards: a dark hub under radius 10, a light disc to 34, a rim ring
            // from 34 to 38, then rubber up to the tread's outer radius.
            if (r < 10)
                colour = {70, 70, 76};
            else if (r < 34) {
                colour = {178, 180, 188};
                // Five wheel nuts around the hub.
                for (int nut = 0; nut < 5; ++nut) {
                    const double a = nut * 2 * M_PI / 5;
                    // Each nut is a disc of radius 4 whose centre sits 20 texels from the tire's
                    // centre, at 72-degree steps.
                    if (std::hypot(dx - 20 * std::cos(a), dy - 20 * std::sin(a)) < 4)
                        colour = {90, 90, 96};
                }
            } else if (r < 38)
                colour = {110, 110, 116};
            // One texel of soft edge so the rim does not look cut out.
            const double alpha = std::clamp(outer + 0.5 - r, 0.0, 1.0);
            // The buffer holds bytes in blue, green, red, alpha order, four per texel, row by row
            // from y 0.
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * side + x) * 4];
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    return WriteTga32(folder + "/UI/common/Loading_Tire.tga", side, side, std::move(bgra));
}

} // namespace content
