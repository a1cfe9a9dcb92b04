// The world's particle sprites, demo textures and sounds. Textures are drawn texel by texel from
// hashed noise, so every run writes the same bytes; the ground textures tile.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/content/SoundWriter.h"
#include "tools/content/WorldParts.h"

namespace content::world {

namespace {

std::uint8_t Byte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgba Mix(const Rgba& a, const Rgba& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {Byte(a.r + (b.r - a.r) * t), Byte(a.g + (b.g - a.g) * t), Byte(a.b + (b.b - a.b) * t),
            Byte(a.a + (b.a - a.a) * t)};
}

// Two octaves of noise that repeat every size texels: 0 to 1.
double TiledNoise(std::uint32_t seed, int x, int y, int size, int cells)
{
    const double scale = static_cast<double>(cells) / size;
    const double coarse = ValueNoise(seed, x * scale, y * scale, cells);
    const double fine = ValueNoise(seed + 1, x * scale * 4, y * scale * 4, cells * 4);
    return std::clamp(0.5 + 0.35 * coarse + 0.15 * fine, 0.0, 1.0);
}

// 1 at the centre of a size x size sprite, falling smoothly to 0 at radius (a fraction of half
// the size).
double Disc(int x, int y, int size, double radius, double softness)
{
    const double c = (size - 1) * 0.5;
    const double r = std::hypot(x - c, y - c) / (size * 0.5);
    return std::clamp((radius - r) / softness, 0.0, 1.0);
}

struct TextureFile
{
    std::string path;
    int width, height;
    std::function<Rgba(int, int)> texel;
};

// ---- Particles: soft discs, clouds and flakes with alpha ----

TextureFile SoftDisc(const std::string& path, int size, Rgba colour, std::uint32_t seed)
{
    return {path, size, size, [=](int x, int y) {
                Rgba c = colour;
                const double grain = ValueNoise(seed, x * 0.25, y * 0.25);
                c.a = Byte(255 * Disc(x, y, size, 0.9, 0.6) * (0.8 + 0.2 * grain));
                return c;
            }};
}

// A few small lumps scattered over the sprite: falling dirt and its hopper stream.
TextureFile Flakes(const std::string& path, int size, Rgba colour, std::uint32_t seed, int count)
{
    return {path, size, size, [=](int x, int y) {
                double cover = 0;
                for (int i = 0; i < count; ++i) {
                    const double cx = 4 + ContentHash(seed, i, 0) % std::uint32_t(size - 8);
                    const double cy = 4 + ContentHash(seed, i, 1) % std::uint32_t(size - 8);
                    const double r = 1.5 + ContentHash(seed, i, 2) % 3;
                    cover = std::max(cover, std::clamp(r + 0.5 - std::hypot(x - cx, y - cy), 0.0, 1.0));
                }
                Rgba c = colour;
                c.a = Byte(255 * cover);
                return c;
            }};
}

// A wood splinter: a thin ellipse along a diagonal with a hard edge.
TextureFile Splinter(const std::string& path, int size, double angle)
{
    return {path, size, size, [=](int x, int y) {
                const double c = (size - 1) * 0.5, dx = x - c, dy = y - c;
                const double u = dx * std::cos(angle) + dy * std::sin(angle);
                const double v = -dx * std::sin(angle) + dy * std::cos(angle);
                const double inside = (u * u) / (0.42 * size * 0.42 * size) + (v * v) / (0.08 * size * 0.08 * size);
                return Rgba{196, 160, 110, Byte(255 * std::clamp((1.0 - inside) * 4, 0.0, 1.0))};
            }};
}

const std::vector<TextureFile>& Particles()
{
    static const std::vector<TextureFile> list = [] {
        const Rgba dirt{120, 84, 50, 255}, smoke{90, 90, 90, 255}, dust{210, 190, 150, 255};
        std::vector<TextureFile> out = {SoftDisc("Resources/Dirt/dirt_sphere.tga", 32, dirt, 11),
                                        SoftDisc("Resources/Dirt/dirt_cloud.tga", 64, {140, 110, 80, 255}, 12)};
        for (int i = 1; i <= 3; ++i)
            out.push_back(Flakes("Resources/Dirt/dirtfalling" + std::to_string(i) + ".tga", 32, dirt, 20 + i, 6 + i));
        for (int i = 1; i <= 3; ++i)
            out.push_back(Flakes("Resources/Dirt/dirtfalling" + std::to_string(i) + "-hopper.tga", 32,
                                 {100, 70, 40, 255}, 30 + i, 10 + 2 * i));
        for (int i = 1; i <= 3; ++i)
            out.push_back(SoftDisc("Resources/FX/Smoke/smoke" + std::to_string(i) + ".tga", 64, smoke, 40 + i));
        for (int i = 1; i <= 3; ++i)
            out.push_back(SoftDisc("Resources/FX/Wood/wooddust" + std::to_string(i) + ".tga", 32, dust, 50 + i));
        out.push_back(Splinter("Resources/FX/Wood/Wood_Part1.tga", 32, 0.6));
        out.push_back(Splinter("Resources/FX/Wood/Wood_Part2.tga", 32, 2.2));
        return out;
    }();
    return list;
}

// ---- Demo textures ----

TextureFile Ground(const std::string& path, std::uint32_t seed, Rgba dark, Rgba light)
{
    return {path, 128, 128, [=](int x, int y) { return Mix(dark, light, TiledNoise(seed, x, y, 128, 8)); }};
}

// Fine tiling grain round mid-grey, so a doubled modulate keeps the colour underneath on average
// and only adds texture: blades and grit, a few pale pebbles and dark pits.
TextureFile Grain(const std::string& path, std::uint32_t seed, double contrast, Rgba tint)
{
    return {path, 128, 128, [=](int x, int y) {
                const double coarse = ValueNoise(seed, x / 16.0, y / 16.0, 8);
                const double fine = ValueNoise(seed + 1, x / 3.0, y / 3.0, 0);
                const std::uint32_t h = ContentHash(seed + 2, x, y) % 1000;
                double v = 1.0 + contrast * (0.35 * coarse + 0.45 * fine);
                if (h < 12)
                    v += 0.35;
                else if (h < 20)
                    v -= 0.3;
                return Rgba{Byte(tint.r * v), Byte(tint.g * v), Byte(tint.b * v), 255};
            }};
}

// Dug soil: brown with darker clods and the odd stone, tiling.
TextureFile Soil(const std::string& path, std::uint32_t seed)
{
    return {path, 128, 128, [=](int x, int y) {
                const double n = TiledNoise(seed, x, y, 128, 8);
                const double clods = ValueNoise(seed + 5, x / 5.0, y / 5.0, 0);
                Rgba c = Mix(Rgba{86, 58, 34, 255}, Rgba{146, 106, 66, 255}, n + 0.25 * clods);
                if (ContentHash(seed + 6, x / 2, y / 2) % 300 == 0)
                    c = Rgba{150, 146, 136, 255};
                return c;
            }};
}

// A texel of an additive sprite: the colour scaled by the strength and the shape's coverage, with
// the coverage as alpha so the clear texels fall to the alpha test.
Rgba Glow(Rgba colour, double strength, double coverage)
{
    const double k = strength * coverage;
    return {Byte(colour.r * k), Byte(colour.g * k), Byte(colour.b * k), Byte(255 * coverage)};
}

const Rgba kSkyTop{62, 112, 200, 255};
const Rgba kHorizon{196, 214, 232, 255};

// Soft fair-weather cloud over the sky colour: 0 clear to about 0.8.
double CloudCover(std::uint32_t seed, double x, double y, int period)
{
    const double n = 0.65 * ValueNoise(seed, x, y, period) + 0.35 * ValueNoise(seed + 1, x * 3.0, y * 3.0, period * 3);
    return 0.8 * std::clamp((n - 0.12) * 2.2, 0.0, 1.0);
}

// A side of the box: deep blue overhead paling towards the horizon (row 85 of 128, where the face
// crosses the camera's height), with a band of cloud above it; below, the haze of the horizon.
// Row 0 is the colour of the top face, and every side repeats the same clouds across its width,
// so the faces meet without a seam.
TextureFile SkySide(const std::string& path)
{
    return {path, 128, 128, [](int x, int y) {
                const double t = std::clamp(y / 85.0, 0.0, 1.0);
                const Rgba sky = y <= 85 ? Mix(kSkyTop, kHorizon, std::pow(t, 1.8)) : kHorizon;
                const double band = std::clamp((y - 40) / 20.0, 0.0, 1.0) * std::clamp((86 - y) / 8.0, 0.0, 1.0);
                const double cover = band * CloudCover(0xC10D, x / 16.0, y / 5.0, 8);
                return Mix(sky, Rgba{240, 242, 246, 255}, cover);
            }};
}

// A sprite of a tree standing on its bottom row, transparent around it: a pine of drooping tiers
// narrowing to its tip, or an oak's round crown of leafy lumps over a trunk that forks into it;
// each lit from the upper left and darker inside. Broken: the stump, as wide as the trunk's foot,
// its top splintered to pale wood.
TextureFile Tree(const std::string& path, bool pine, bool broken)
{
    return {path, 64, 128, [=](int x, int y) {
                const double cx = 31.5, dx = x - cx, adx = std::fabs(dx);
                const Rgba clear{0, 0, 0, 0};
                const double barkGrain = 0.8 + 0.25 * ValueNoise(63, x / 1.5, y / 6.0);
                const Rgba bark{Byte(96 * barkGrain), Byte(68 * barkGrain), Byte(44 * barkGrain), 255};
                // The trunk widens at its foot.
                const double trunk = (pine ? 3.0 : 4.0) + std::max(0.0, (y - 116) * 0.45);
                if (broken) {
                    const double splinters = 100 + 4.0 * ValueNoise(64, x / 2.0, 0.0) + (adx > 4 ? 3.0 : 0.0);
                    if (adx < trunk + 2.0 && y >= splinters)
                        return y < splinters + 3.0 ? Rgba{214, 186, 140, 255} : bark;
                    return clear;
                }
                const bool stem = adx < trunk && y >= (pine ? 30 : 62);
                double shade = 0.0;
                bool leaf = false;
                if (pine) {
                    // Seven tiers, each a skirt wider at its foot than the one above.
                    for (int tier = 0; tier < 7 && !leaf; ++tier) {
                        const double top = 4 + tier * 13.0, foot = top + 24.0;
                        if (y < top || y > foot)
                            continue;
                        const double halfWidth = (5.0 + tier * 3.8) * (y - top) / (foot - top) + 1.0;
                        const double ragged = 1.5 * ValueNoise(65 + std::uint32_t(tier), x / 2.0, y / 2.0);
                        if (adx < halfWidth + ragged) {
                            leaf = true;
                            shade = 0.55 + 0.45 * (y - top) / (foot - top) * 0.6 - 0.25 * dx / 32.0;
                        }
                    }
                } else {
                    const double lumps[6][3] = {{31, 30, 19}, {18, 44, 14}, {45, 42, 14},
                                                {25, 58, 15}, {40, 60, 14}, {31, 18, 13}};
                    for (const auto& l : lumps) {
                        const double r = std::hypot(x - l[0], (y - l[1]) * 1.05);
                        const double edge = l[2] + 2.0 * ValueNoise(66, x / 2.5, y / 2.5);
                        if (r < edge) {
                            leaf = true;
                            shade = std::max(shade, 0.5 + 0.5 * (1.0 - r / edge) - 0.2 * (x - l[0] + y - l[1]) / 30.0);
                        }
                    }
                }
                // Leaves hide the trunk; below and between them it shows.
                if (!leaf)
                    return stem ? bark : clear;
                const double speckle = 0.85 + 0.3 * ValueNoise(pine ? 67 : 68, x / 1.3, y / 1.3);
                const Rgba dark = pine ? Rgba{22, 62, 34, 255} : Rgba{34, 78, 26, 255};
                const Rgba light = pine ? Rgba{60, 120, 62, 255} : Rgba{104, 158, 58, 255};
                const Rgba c = Mix(dark, light, std::clamp(shade, 0.0, 1.0));
                return Rgba{Byte(c.r * speckle), Byte(c.g * speckle), Byte(c.b * speckle), 255};
            }};
}

// ---- The world models' materials: each tiles, drawn in its own colour and tinted by none ----

// Bricks in stretcher bond with pale mortar, one metre of wall across the texture: 13 courses and
// four bricks a course, each brick its own shade.
Rgba Brick(int x, int y)
{
    const double course = y * 13.0 / 128.0;
    const int row = static_cast<int>(course);
    const double along = x / 32.0 + (row % 2 ? 0.5 : 0.0);
    const int column = static_cast<int>(along) % 4;
    const bool mortar = course - row < 0.16 || along - std::floor(along) < 0.05;
    if (mortar) {
        const std::uint8_t m = Byte(182 + 14 * ValueNoise(81, x / 2.0, y / 2.0));
        return {m, Byte(m - 4), Byte(m - 12), 255};
    }
    const double shade = 0.82 + 0.3 * (ContentHash(82, column, row) % 100) / 100.0;
    const double grain = 1.0 + 0.08 * ValueNoise(83, x / 1.5, y / 1.5);
    return {Byte(164 * shade * grain), Byte(78 * shade * grain), Byte(52 * shade * grain), 255};
}

// Cast concrete: pale grey with fine grit, faint stains and the board marks of its formwork.
Rgba Concrete(int x, int y)
{
    const double n = 0.06 * ValueNoise(84, x / 16.0, y / 16.0, 4) + 0.05 * ValueNoise(85, x / 2.0, y / 2.0, 32);
    const double board = (y % 32) == 0 ? 0.93 : 1.0;
    const std::uint8_t v = Byte(176 * (1.0 + n) * board);
    return {v, v, Byte(v - 6), 255};
}

// Planks along u, each its own shade, with grain and dark gaps between them.
Rgba Planks(int x, int y, int boards, Rgba colour)
{
    const int height = 64 / boards;
    const int board = y / height;
    if (y % height == 0)
        return {Byte(colour.r * 0.45), Byte(colour.g * 0.45), Byte(colour.b * 0.45), 255};
    const double shade = 0.85 + 0.25 * (ContentHash(86, board, 0) % 100) / 100.0;
    const double grain = 1.0 + 0.12 * ValueNoise(87 + std::uint32_t(board), x / 9.0, y / 0.8, 0);
    return {Byte(colour.r * shade * grain), Byte(colour.g * shade * grain), Byte(colour.b * shade * grain), 255};
}

// Tree bark: dark ridges running along v.
Rgba Bark(int x, int y)
{
    const double ridge = ValueNoise(88, x / 3.0, y / 14.0, 0);
    const double k = 0.7 + 0.35 * (ridge > 0.1 ? 1.0 : 0.4) + 0.1 * ValueNoise(89, x / 1.2, y / 1.2);
    return {Byte(88 * k), Byte(66 * k), Byte(46 * k), 255};
}

// A sawn log's end: rings round the middle of the texture.
Rgba LogEnd(int x, int y)
{
    const double r = std::hypot(x - 31.5, y - 31.5);
    const double ring = 0.9 + 0.1 * std::sin(r * 1.6 + ValueNoise(90, x / 6.0, y / 6.0) * 2.0);
    const bool barkRim = r > 29;
    return barkRim ? Rgba{80, 58, 40, 255} : Rgba{Byte(196 * ring), Byte(160 * ring), Byte(112 * ring), 255};
}

// Neutral finishes that a material's colour tints: painted steel with a little mottle, moulded
// plastic smoother still, and tyre rubber with its tread.
Rgba PaintedMetal(int x, int y)
{
    const std::uint8_t v =
        Byte(228 * (1.0 + 0.05 * ValueNoise(91, x / 8.0, y / 8.0, 8) + 0.03 * ValueNoise(92, x / 2.0, y / 2.0, 32)));
    return {v, v, v, 255};
}
// The hopper's yellow paint in the texture itself: a tint in the material alone washes out to
// white on the faces the sun lights.
Rgba HopperPaint(int x, int y)
{
    const Rgba grey = PaintedMetal(x, y);
    const auto tint = [&grey](double k) { return Byte(grey.r * k); };
    return {tint(0.9), tint(0.74), tint(0.2), 255};
}
Rgba Plastic(int x, int y)
{
    const std::uint8_t v = Byte(232 * (1.0 + 0.03 * ValueNoise(93, x / 10.0, y / 10.0, 6)));
    return {v, v, v, 255};
}
Rgba Rubber(int x, int y)
{
    const bool groove = (x % 16) < 4;
    const std::uint8_t v = Byte((groove ? 24 : 46) * (1.0 + 0.1 * ValueNoise(94, x / 2.0, y / 2.0)));
    return {v, v, v, 255};
}

// Soil for the clumps: browns and a few stones, without the tiling ground's pale lumps.
Rgba ClumpSoil(int x, int y)
{
    const double n = 0.5 + 0.5 * ValueNoise(95, x / 6.0, y / 6.0, 10);
    const Rgba c = Mix(Rgba{92, 62, 36, 255}, Rgba{142, 102, 62, 255}, n);
    return ContentHash(96, x / 3, y / 3) % 90 == 0 ? Rgba{128, 122, 112, 255} : c;
}

std::vector<TextureFile> MaterialTextures()
{
    const std::string models = "Resources/Levels/Models/Maps/", buildings = "Resources/Levels/Buildings/Maps/";
    return {
        {buildings + "brick.bmp", 128, 128, Brick},
        {buildings + "concrete.bmp", 64, 64, Concrete},
        {buildings + "timber.bmp", 64, 64,
         [](int x, int y) {
             return Planks(x, y, 1, {140, 104, 66, 255});
         }},
        {models + "brick.bmp", 128, 128, Brick},
        {models + "crate_planks.bmp", 64, 64,
         [](int x, int y) {
             return Planks(x, y, 4, {176, 134, 82, 255});
         }},
        {models + "plywood.bmp", 64, 64,
         [](int x, int y) {
             return Planks(x, y, 8, {214, 184, 132, 255});
         }},
        {models + "bark.bmp", 64, 64, Bark},
        {models + "log_end.bmp", 64, 64, LogEnd},
        {models + "painted_metal.bmp", 64, 64, PaintedMetal},
        {models + "hopper_paint.bmp", 64, 64, HopperPaint},
        {models + "plastic.bmp", 64, 64, Plastic},
        {models + "rubber.bmp", 64, 64, Rubber},
        {"Resources/Dirt/Maps/soil.bmp", 64, 64, ClumpSoil},
    };
}

const std::vector<TextureFile>& DemoTextures()
{
    static const std::vector<TextureFile> list = [] {
        const std::string demo = "Resources/Levels/Demo/";
        std::vector<TextureFile> out = {
            Grain(demo + "detail.tga", 71, 0.32, {128, 126, 120, 255}),
            Soil(demo + "dirt_overlay.tga", 72),
            Ground(demo + "panel.tga", 73, {70, 110, 50, 255}, {110, 150, 80, 255}),
            Grain(demo + "edge.tga", 74, 0.5, {150, 146, 136, 255}),
            {demo + "octagon.tga", 64, 64,
             [](int x, int y) {
                 // Warning stripes, solid over the lower part and fading out in the top quarter.
                 const bool stripe = ((x + y) / 8) % 2 == 0;
                 Rgba c = stripe ? Rgba{240, 200, 20, 255} : Rgba{30, 30, 30, 255};
                 c.a = Byte(255 * std::clamp(y / 16.0, 0.0, 1.0));
                 return c;
             }},
        };
        for (const char* side : {"west", "north", "east", "south"})
            out.push_back(SkySide(demo + "sky_" + side + ".tga"));
        // Overhead a few wisps that thin out towards the edges, where the sides begin.
        out.push_back({demo + "sky_top.tga", 128, 128, [](int x, int y) {
                           const double edge = std::min({x, y, 127 - x, 127 - y}) / 24.0;
                           const double cover =
                               0.6 * std::clamp(edge, 0.0, 1.0) * CloudCover(0x70B, x / 20.0, y / 20.0, 0);
                           return Mix(kSkyTop, Rgba{228, 232, 240, 255}, cover);
                       }});
        // Drifting clouds: soft-edged, never quite opaque, white at their thickest.
        out.push_back({demo + "clouds.tga", 256, 256, [](int x, int y) {
                           const double n = TiledNoise(75, x, y, 256, 4);
                           const double cover = std::clamp((n - 0.47) * 2.4, 0.0, 1.0);
                           const std::uint8_t white = Byte(220 + 30 * cover);
                           return Rgba{white, white, Byte(white + 4), Byte(235 * cover)};
                       }});
        // A white-hot disc a third of the sprite across in a warm glow that fades to nothing at
        // its edge: at the shipped sun size the disc spans about three degrees of the sky.
        out.push_back({demo + "sun.tga", 128, 128, [](int x, int y) {
                           const double r = std::hypot(x - 63.5, y - 63.5) / 64.0;
                           const double disc = std::clamp((0.3 - r) / 0.04, 0.0, 1.0);
                           const double glow = 0.4 * std::pow(std::clamp(1.0 - r, 0.0, 1.0), 2.5);
                           return Mix(Rgba{255, 236, 190, Byte(255 * glow)}, Rgba{255, 252, 235, 255}, disc);
                       }});
        // Flares: a faint ring, a faint disc, a small ring. They are added onto the sky, so their
        // colour carries the strength and is black where they are clear.
        out.push_back({demo + "flare1.tga", 64, 64, [](int x, int y) {
                           const double r = std::hypot(x - 31.5, y - 31.5) / 32;
                           return Glow({255, 230, 200, 255}, 0.22, std::clamp(1 - std::fabs(r - 0.75) * 8, 0.0, 1.0));
                       }});
        out.push_back({demo + "flare2.tga", 64, 64, [](int x, int y) {
                           return Glow({200, 220, 255, 255}, 0.18, Disc(x, y, 64, 0.8, 0.5));
                       }});
        out.push_back({demo + "flare3.tga", 64, 64, [](int x, int y) {
                           const double r = std::hypot(x - 31.5, y - 31.5) / 32;
                           return Glow({255, 200, 160, 255}, 0.28, std::clamp(1 - std::fabs(r - 0.35) * 10, 0.0, 1.0));
                       }});
        const std::string trees = "Resources/Levels/Trees/";
        out.push_back(Tree(trees + "pine.tga", true, false));
        out.push_back(Tree(trees + "pine_broken.tga", true, true));
        out.push_back(Tree(trees + "oak.tga", false, false));
        out.push_back(Tree(trees + "oak_broken.tga", false, true));
        for (TextureFile& file : MaterialTextures())
            out.push_back(std::move(file));
        return out;
    }();
    return list;
}

bool WriteAll(const std::string& folder, const std::vector<TextureFile>& files)
{
    bool ok = true;
    for (const TextureFile& file : files)
        ok = Texture(folder + "/" + file.path, file.width, file.height, file.texel) && ok;
    return ok;
}

std::vector<std::string> Paths(const std::vector<TextureFile>& files)
{
    std::vector<std::string> out;
    for (const TextureFile& file : files)
        out.push_back(file.path);
    return out;
}

// ---- Sounds ----
// Each file its own pitch (a semitone apart in list order) and its own character: scrapes are
// noisy, crashes a noise burst over a falling tone, voice-overs a warbling tone.

enum class Voice
{
    Scrape,
    Crash,
    Talk,
};

struct SoundFile
{
    std::string path;
    Voice voice;
    double seconds;
};

const std::vector<SoundFile>& Sounds()
{
    static const std::vector<SoundFile> list = [] {
        std::vector<SoundFile> out;
        for (int i = 0; i <= 4; ++i)
            out.push_back({"Sounds/dirt_scrape" + std::to_string(i) + ".wav", Voice::Scrape, 0.4});
        out.push_back({"Sounds/pole_crash.wav", Voice::Crash, 0.6});
        out.push_back({"Sounds/post_crash.wav", Voice::Crash, 0.5});
        for (int i = 1; i <= 4; ++i)
            out.push_back({"Sounds/Trees/TreeBreak" + std::to_string(i) + ".wav", Voice::Crash, 0.7});
        for (int i = 1; i <= 8; ++i)
            out.push_back({"Sounds/Voiceovers/Potty/Potty" + std::to_string(i) + ".wav", Voice::Talk, 0.9});
        for (const int i : {0, 1, 3, 4, 5, 6})
            out.push_back({"Sounds/building_crash" + std::to_string(i) + ".wav", Voice::Crash, 0.8});
        return out;
    }();
    return list;
}

std::vector<float> Render(const SoundFile& sound, int index)
{
    const double hz = 180.0 * std::pow(2.0, index / 12.0);
    const auto frames = static_cast<std::size_t>(sound.seconds * kSoundRate);
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double fade = std::min({1.0, t / 0.01, (sound.seconds - t) / 0.02});
        const double noise = ContentHash(0x50F7u + index, static_cast<std::int32_t>(i), 0) / 2147483647.5 - 1.0;
        double s = 0;
        switch (sound.voice) {
        case Voice::Scrape:
            s = 0.35 * noise + 0.3 * std::sin(2 * M_PI * hz * t);
            break;
        case Voice::Crash:
            s = std::exp(-t * 6) * (0.5 * noise + 0.4 * std::sin(2 * M_PI * hz * (1 - 0.3 * t) * t));
            break;
        case Voice::Talk:
            s = 0.45 * std::sin(2 * M_PI * hz * t + 3 * std::sin(2 * M_PI * 5 * t));
            break;
        }
        samples[i] = static_cast<float>(s * fade);
    }
    return samples;
}

} // namespace

const std::vector<std::string>& ParticleFiles()
{
    static const std::vector<std::string> names = Paths(Particles());
    return names;
}

const std::vector<std::string>& TextureFiles()
{
    static const std::vector<std::string> names = Paths(DemoTextures());
    return names;
}

const std::vector<std::string>& SoundFiles()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const SoundFile& sound : Sounds())
            out.push_back(sound.path);
        return out;
    }();
    return names;
}

bool WriteParticles(const std::string& folder)
{
    return WriteAll(folder, Particles());
}

bool WriteTextures(const std::string& folder)
{
    return WriteAll(folder, DemoTextures());
}

bool WriteSounds(const std::string& folder)
{
    bool ok = true;
    int index = 0;
    for (const SoundFile& sound : Sounds())
        ok = WriteSound(folder + "/" + sound.path, SoundFormat::Wav16, Render(sound, index++)) && ok;
    return ok;
}

} // namespace content::world
