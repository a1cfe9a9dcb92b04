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

// A texel of an additive sprite: the colour scaled by the strength and the shape's coverage, with
// the coverage as alpha so the clear texels fall to the alpha test.
Rgba Glow(Rgba colour, double strength, double coverage)
{
    const double k = strength * coverage;
    return {Byte(colour.r * k), Byte(colour.g * k), Byte(colour.b * k), Byte(255 * coverage)};
}

const Rgba kSkyTop{70, 120, 205, 255};
const Rgba kHorizon{205, 220, 235, 255};

// Row 0 is the colour of the top face, so the five faces meet without a seam.
TextureFile SkySide(const std::string& path)
{
    return {path, 128, 128, [](int, int y) { return Mix(kSkyTop, kHorizon, std::pow(y / 127.0, 1.5)); }};
}

// A sprite of a tree: a trunk and a crown (pine: a cone; oak: a ball), transparent around it;
// broken: the stump only.
TextureFile Tree(const std::string& path, bool pine, bool broken)
{
    return {path, 64, 128, [=](int x, int y) {
                const double cx = 31.5, dx = std::fabs(x - cx);
                const int ground = 127;
                const Rgba bark{92, 64, 40, 255}, clear{0, 0, 0, 0};
                const int trunkTop = broken ? ground - 24 : pine ? 40 : 60;
                if (dx < (pine ? 3.5 : 4.5) && y >= trunkTop)
                    return bark;
                if (broken)
                    return clear;
                const double shade = TiledNoise(pine ? 61 : 62, x, y, 64, 4);
                bool crown = false;
                if (pine)
                    crown = y >= 6 && y < 110 && dx < (y - 6) * 0.3;
                else
                    crown = std::hypot(x - cx, (y - 50) * 1.1) < 30;
                return crown ? Mix(Rgba{30, 90, 30, 255}, Rgba{70, 150, 60, 255}, shade) : clear;
            }};
}

const std::vector<TextureFile>& DemoTextures()
{
    static const std::vector<TextureFile> list = [] {
        const std::string demo = "Resources/Levels/Demo/";
        std::vector<TextureFile> out = {
            Ground(demo + "detail.tga", 71, {96, 118, 70, 255}, {150, 145, 120, 255}),
            Ground(demo + "dirt_overlay.tga", 72, {92, 62, 36, 255}, {150, 110, 70, 255}),
            Ground(demo + "panel.tga", 73, {70, 110, 50, 255}, {110, 150, 80, 255}),
            Ground(demo + "edge.tga", 74, {110, 108, 100, 255}, {170, 165, 150, 255}),
            {demo + "octagon.tga", 64, 64,
             [](int x, int y) {
                 // Warning stripes fading out towards the top.
                 const bool stripe = ((x + y) / 8) % 2 == 0;
                 Rgba c = stripe ? Rgba{240, 200, 20, 255} : Rgba{30, 30, 30, 255};
                 c.a = Byte(255 * std::clamp(y / 40.0, 0.0, 1.0));
                 return c;
             }},
        };
        for (const char* side : {"west", "north", "east", "south"})
            out.push_back(SkySide(demo + "sky_" + side + ".tga"));
        out.push_back({demo + "sky_top.tga", 128, 128, [](int, int) { return kSkyTop; }});
        out.push_back({demo + "clouds.tga", 256, 256, [](int x, int y) {
                           const double n = TiledNoise(75, x, y, 256, 4);
                           return Rgba{255, 255, 255, Byte(255 * std::clamp((n - 0.45) * 3.0, 0.0, 1.0))};
                       }});
        out.push_back({demo + "sun.tga", 64, 64, [](int x, int y) {
                           return Rgba{255, 250, 220, Byte(255 * Disc(x, y, 64, 0.7, 0.3))};
                       }});
        // Flares: a faint ring, a faint disc, a small ring. They are added onto the sky, so their
        // colour carries the strength and is black where they are clear.
        out.push_back({demo + "flare1.tga", 64, 64, [](int x, int y) {
                           const double r = std::hypot(x - 31.5, y - 31.5) / 32;
                           return Glow({255, 230, 200, 255}, 0.35, std::clamp(1 - std::fabs(r - 0.75) * 8, 0.0, 1.0));
                       }});
        out.push_back({demo + "flare2.tga", 64, 64, [](int x, int y) {
                           return Glow({200, 220, 255, 255}, 0.27, Disc(x, y, 64, 0.8, 0.5));
                       }});
        out.push_back({demo + "flare3.tga", 64, 64, [](int x, int y) {
                           const double r = std::hypot(x - 31.5, y - 31.5) / 32;
                           return Glow({255, 200, 160, 255}, 0.43, std::clamp(1 - std::fabs(r - 0.35) * 10, 0.0, 1.0));
                       }});
        const std::string trees = "Resources/Levels/Trees/";
        out.push_back(Tree(trees + "pine.tga", true, false));
        out.push_back(Tree(trees + "pine_broken.tga", true, true));
        out.push_back(Tree(trees + "oak.tga", false, false));
        out.push_back(Tree(trees + "oak_broken.tga", false, true));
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
