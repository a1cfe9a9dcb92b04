#include "tools/vehicle_content/MachineLooks.h"

#include <algorithm>
#include <cmath>

#include "tools/content/WorldFixtures.h"

namespace vehicle_content {

namespace {

using content::ContentHash;
using content::Rgba;
using content::ValueNoise;

// A material colour as the model stores it: red in the lowest byte.
constexpr std::uint32_t Stored(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | std::uint32_t{b} << 16 | std::uint32_t{g} << 8 | r;
}

std::uint8_t Byte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

Rgba Shade(const Paint& c, double k)
{
    return {Byte(c.r * k), Byte(c.g * k), Byte(c.b * k), 255};
}

// Two octaves of tiling noise, about 1 give or take the amplitude.
double Grain(std::uint32_t seed, int x, int y, int size, double amplitude)
{
    const double n = 0.7 * ValueNoise(seed, x * 8.0 / size, y * 8.0 / size, 8) +
                     0.3 * ValueNoise(seed + 1, x * 32.0 / size, y * 32.0 / size, 32);
    return 1.0 + amplitude * n;
}

struct MapFile
{
    const char* name;
    int width, height;
    Rgba (*texel)(int x, int y);
};

// Steel's grain, neutral, which the metal finishes are tinted from: fine grain and a few scratches.
Rgba Metal(int x, int y)
{
    const double scratch = ContentHash(0x5C7A, x / 2, y / 9) % 53 == 0 ? 0.9 : 1.0;
    const std::uint8_t v = Byte(225 * Grain(0x3E7A, x, y, 64, 0.06) * scratch);
    return {v, v, v, 255};
}

// Tyre rubber: dark, with a block tread across u (round the tyre) that shows as it turns.
Rgba Tyre(int x, int y)
{
    const bool groove = (x % 16) < 4 || ((y % 32) < 3 && (x % 32) < 16);
    const std::uint8_t v = Byte((groove ? 22 : 48) * Grain(0x7E1E, x, y, 64, 0.1));
    return {v, v, v, 255};
}

// Cab glass: dark blue-grey with a soft sheen across it.
Rgba Glass(int x, int y)
{
    const double sheen = std::exp(-std::pow((x + y - 64) / 14.0, 2.0)) * 0.35;
    return {Byte(60 + 90 * sheen), Byte(78 + 95 * sheen), Byte(96 + 100 * sheen), 255};
}

// A lamp's lens: bright in the middle.
Rgba Lamp(int x, int y)
{
    const double r = std::hypot(x - 15.5, y - 15.5) / 16.0;
    const std::uint8_t v = Byte(255 - 40 * r);
    return {v, v, v, 255};
}

// Planks along u with dark joints and grain.
Rgba Wood(int x, int y)
{
    const bool joint = (y % 16) == 0;
    const double grain = Grain(0x600D + std::uint32_t(y / 16), x, y * 8, 64, 0.12);
    const Paint plank{150, 108, 66};
    return joint ? Rgba{70, 50, 32, 255} : Shade(plank, grain);
}

// Track plates: 25 lugs over the height, so the 0.36 of it the treads move per roller turn is a
// whole nine lugs and the plates never jump when a turn starts again.
Rgba Track(int x, int y)
{
    const double along = y * 25.0 / 128.0 - std::floor(y * 25.0 / 128.0);
    const double k = along < 0.25 ? 0.5 : along < 0.4 ? 0.78 : 1.0;
    const Paint steel{62, 60, 57};
    return Shade(steel, k * Grain(0x7AC4, x, y, 64, 0.08));
}

// A texel of the steel's grain in a colour: the colour where the steel is brightest.
Rgba Tinted(const Rgba& metal, const Paint& c)
{
    const double k = metal.r / 225.0;
    return Shade(c, k);
}

// A colour that keeps its hue in full sun: a face the sun lights takes up to about 1.25 times its
// texture, so a pale colour is brought down until its weakest channel stays clear of white there.
Paint Holding(const Paint& c)
{
    constexpr double kPalest = 160.0;
    const double weakest = std::min({c.r, c.g, c.b});
    if (weakest <= kPalest)
        return c;
    const double k = kPalest / weakest;
    return {Byte(c.r * k), Byte(c.g * k), Byte(c.b * k)};
}

// Dark steel of frames, pins, rams and guards.
Rgba Frame(int x, int y)
{
    return Tinted(Metal(x, y), {58, 58, 62});
}

// Bright steel of rims, blades' edges, teeth and hooks: bright, yet short of white in the sun.
Rgba Steel(int x, int y)
{
    return Tinted(Metal(x, y), {165, 165, 162});
}

// A head lamp's warm white lens.
Rgba HeadLamp(int x, int y)
{
    const Rgba v = Lamp(x, y);
    return {Byte(v.r * 240.0 / 255.0), Byte(v.g * 230.0 / 255.0), Byte(v.b * 190.0 / 255.0), 255};
}

// A tail lamp's or beacon's red lens.
Rgba TailLamp(int x, int y)
{
    const Rgba v = Lamp(x, y);
    return {Byte(v.r * 200.0 / 255.0), Byte(v.g * 30.0 / 255.0), Byte(v.b * 24.0 / 255.0), 255};
}

const MapFile kShared[] = {
    {"Frame.bmp", 64, 64, Frame},       {"Steel.bmp", 64, 64, Steel},
    {"Tyre.bmp", 64, 64, Tyre},   {"Glass.bmp", 64, 64, Glass},       {"Lamp.bmp", 32, 32, HeadLamp},
    {"Wood.bmp", 64, 64, Wood},   {"TailLamp.bmp", 32, 32, TailLamp}, {"Track.bmp", 32, 128, Track},
};

} // namespace

Livery LiveryOf(const std::string& file)
{
    if (file == "Ventura")
        return {{40, 70, 160}, {210, 212, 218}};
    if (file == "CraneSpecial")
        return {{238, 236, 228}, {30, 30, 30}, true};
    if (file == "CraneHook")
        return {{200, 45, 35}, {240, 190, 30}};
    if (file == "CraneWreckingBall")
        return {{70, 74, 84}, {240, 190, 30}};
    if (file == "DumpTruck")
        return {{245, 190, 30}, {60, 60, 64}};
    if (file == "FlatbedTruck")
        return {{40, 112, 70}, {200, 200, 196}};
    if (file == "FrontEndLoader")
        return {{238, 150, 28}, {50, 50, 54}};
    if (file == "FrontEndFork")
        return {{30, 132, 150}, {50, 50, 54}};
    if (file == "Excavator")
        return {{228, 96, 26}, {50, 50, 54}};
    if (file == "Bulldozer")
        return {{236, 186, 22}, {50, 50, 54}};
    return {{200, 200, 200}, {60, 60, 60}};
}

std::int32_t Finishes::Material(Finish finish)
{
    std::int32_t& made = made_[std::size_t(finish)];
    if (made >= 0)
        return made;
    // A textured material is drawn white under its texture (the loader gives it a white diffuse),
    // so a finish's colour lives in its own texture, never in a tint. The ambient colour is what
    // the jobsite's ambient light picks up: at 0.6 a face in full sun takes no more than about
    // 1.25 times its texture, and a face in shade a third of that.
    const std::uint32_t ambient = Stored(153, 153, 153);
    const std::string name = FinishMap(finish, file_);
    made = m_.AddTexturedMaterial(name, 0xFFFFFFFFu, ambient);
    return made;
}

std::string FinishMap(Finish finish, const std::string& file)
{
    switch (finish) {
    case Finish::Paint:
        return file + ".bmp";
    case Finish::Accent:
        return file + "Accent.bmp";
    case Finish::Frame:
        return "Frame.bmp";
    case Finish::Steel:
        return "Steel.bmp";
    case Finish::Rubber:
        return "Tyre.bmp";
    case Finish::Glass:
        return "Glass.bmp";
    case Finish::Lamp:
        return "Lamp.bmp";
    case Finish::Tail:
        return "TailLamp.bmp";
    case Finish::Wood:
        return "Wood.bmp";
    case Finish::Track:
        return "Track.bmp";
    }
    return file + ".bmp";
}

bool WriteMachineMaps(const std::string& mapsFolder, const std::string& file)
{
    const Livery livery = LiveryOf(file);
    const Paint paint = Holding(livery.paint), accent = Holding(livery.accent);
    // Painted metal: the machine's colour with a little grain, faint panel seams and, on the
    // novelty crane, black patches.
    bool ok = content::Texture(mapsFolder + "/" + file + ".bmp", 64, 64, [&livery, paint](int x, int y) {
        const bool seam = x == 0 || y == 0;
        double k = Grain(0xB417 + livery.paint.r, x, y, 64, 0.05) * (seam ? 0.9 : 1.0);
        if (livery.spotted && ValueNoise(0xC0, x / 12.0, y / 12.0, 0) > 0.25)
            return Rgba{28, 28, 28, 255};
        return Shade(paint, k);
    });
    // The second colour over the steel's grain.
    ok = content::Texture(mapsFolder + "/" + file + "Accent.bmp", 64, 64,
                          [accent](int x, int y) { return Tinted(Metal(x, y), accent); }) &&
         ok;
    for (const MapFile& map : kShared)
        ok = content::Texture(mapsFolder + "/" + map.name, map.width, map.height, map.texel) && ok;
    return ok;
}

bool WriteInteriorMap(const std::string& path)
{
    return content::Texture(path, 64, 64, [](int x, int y) {
        const std::uint8_t v = Byte(200 * Grain(0x1A7E, x, y, 64, 0.08));
        return Rgba{v, v, v, 255};
    });
}

} // namespace vehicle_content
