/*
 * Generates the demo tree's preview pictures, result-page pictures and synthetic sounds, the same
 * on every run. Pictures are painted on canvases by small helpers for ground, blocks, trees and
 * circles, then written as BMPs. Sounds are float sample vectors at kSoundRate, made by generators
 * driven by the Noise xorshift generator, clipped to -1..1 and written as 16-bit WAVs.
 * WritePreviews loads its two faces before it writes anything. WriteGameSounds passes one seed
 * counter through the supervisor lines and then the radio lines, so each line's seed depends on
 * how many lines came before it. Each writer tries every file and combines the results into one
 * flag.
 */
#include "tools/content/ContentMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentCanvas.h"
#include "tools/content/ContentHud.h"
#include "tools/content/ContentImages.h"
#include "tools/content/SoundWriter.h"

namespace content {

namespace {

constexpr Rgb kWhite{255, 255, 255};

// A small deterministic generator, so every run draws and sounds alike.
class Noise
{
public:
    // The added constant keeps the state nonzero for seed 0; a zero xorshift state would stay zero
    // forever.
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    // -1 .. 1
    double Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The remainder runs from 0 to 20000, so the result covers -1.0 to 1.0 inclusive in steps
        // of 0.0001.
        return static_cast<double>(state_ % 20001u) / 10000.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    const auto m = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0)));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Each channel is clamped, so Shade({250, 10, 0}, 20) gives {255, 30, 20}.
Rgb Shade(Rgb c, int delta)
{
    const auto s = [delta](std::uint8_t x) { return static_cast<std::uint8_t>(std::clamp(x + delta, 0, 255)); };
    return {s(c.r), s(c.g), s(c.b)};
}

void FillCircle(Canvas& canvas, double cx, double cy, double r, Rgb colour)
{
    // Scans the circle's bounding box plus one extra pixel on each side, so the soft edge is never
    // cut off.
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
            // One pixel of soft edge.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Coverage falls over one pixel of distance from the pixel's centre. For example, r =
            // 4 and d = 4.2 give 0.3, blended at 77 of 255.
            const double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
            if (cover > 0)
                canvas.Blend(x, y, colour, static_cast<unsigned>(std::lround(cover * 255)));
        }
}

// A sky over rolling ground with speckled soil, the horizon at horizon pixels from the top.
void Landscape(Canvas& canvas, Rgb ground, std::uint32_t seed, int horizon)
{
    const int w = canvas.Width(), h = canvas.Height();
    for (int y = 0; y < horizon; ++y)
        canvas.FillRect(0, y, w, y + 1, Mix({70, 120, 200}, {190, 215, 240}, static_cast<double>(y) / horizon));
    Noise noise(seed);
    for (int x = 0; x < w; ++x) {
        // The ground line rises and falls by up to 9 pixels around the horizon; the seed shifts
        // one wave's phase, so each picture's hills differ.
        const int top = horizon + static_cast<int>(6 * std::sin(x * 0.03 + seed) + 3 * std::sin(x * 0.11));
        // The clamp to 0 keeps rows above the canvas top out of the loop.
        for (int y = std::max(0, top); y < h; ++y) {
            // The max(1, ...) avoids dividing by zero when the horizon is at or below the canvas
            // bottom.
            const double depth = static_cast<double>(y - horizon) / std::max(1, h - horizon);
            // The soil darkens by 30 at the horizon and reaches the ground colour near the bottom,
            // with a speckle of up to 10 either way. One noise value is drawn per pixel, column by
            // column, so the pattern depends on the canvas size.
            canvas.Blend(x, y, Shade(Mix(Shade(ground, -30), ground, depth), static_cast<int>(noise.Next() * 10)), 255);
        }
    }
}

void Block(Canvas& canvas, int x, int y, int w, int h, Rgb colour)
{
    // A plain face, then a lighter 3-pixel top edge, then a darker 3-pixel right edge drawn last,
    // so it covers the top-right corner.
    canvas.FillRect(x, y, x + w, y + h, colour);
    canvas.FillRect(x, y, x + w, y + 3, Shade(colour, 40));
    canvas.FillRect(x + w - 3, y, x + w, y + h, Shade(colour, -40));
}

void Tree(Canvas& canvas, int x, int base, int height)
{
    // The trunk is a third of the tree's height. Three canopy circles are stacked above it, each 2
    // pixels smaller in radius and a little lighter than the one below.
    canvas.FillRect(x - 2, base - height / 3, x + 2, base, {90, 60, 30});
    for (int i = 0; i < 3; ++i)
        FillCircle(canvas, x, base - height / 3 - i * height / 5.0, height / 4.0 - i * 2,
                   {static_cast<std::uint8_t>(30 + i * 12), static_cast<std::uint8_t>(110 + i * 15), 40});
}

// Each jobsite's picture: its ground and the things it is known by.
Canvas JobsitePreview(int id)
{
    Canvas canvas(kJobsitePreviewWidth, kJobsitePreviewHeight, kWhite);
    const int horizon = 100;
    // Ids 1 to 3 have their own pictures; 4 and every other id get the lumber yard.
    switch (id) {
    case 1: // the training yard: a flat strip between cones
        Landscape(canvas, {150, 140, 110}, 1, horizon);
        canvas.FillRect(130, horizon + 5, 190, 240, {120, 118, 112});
        for (int i = 0; i < 5; ++i) {
            const int y = horizon + 20 + i * 25;
            FillCircle(canvas, 120 - i * 6, y, 4 + i, {240, 120, 20});
            FillCircle(canvas, 200 + i * 6, y, 4 + i, {240, 120, 20});
        }
        Block(canvas, 230, 60, 60, 45, {200, 180, 60});
        break;
    case 2: // the quarry: a pit, spoil heaps and the hopper
        Landscape(canvas, {170, 130, 90}, 2, horizon);
        for (int i = 0; i < 40; ++i)
            canvas.FillRect(40 + i, 150 + i / 3, 140 - i, 151 + i / 3, {110, 80, 55});
        FillCircle(canvas, 230, 160, 30, {190, 150, 105});
        Block(canvas, 240, 70, 40, 50, {90, 90, 100});
        canvas.FillRect(250, 120, 270, 150, {70, 70, 78});
        break;
    case 3: // old town: brick buildings along a road
        Landscape(canvas, {110, 130, 90}, 3, horizon);
        canvas.FillRect(0, 170, 320, 200, {80, 80, 84});
        // Odd buildings start 15 pixels lower and are 15 pixels shorter, so every building ends at
        // y 170 (60 + 110 and 75 + 95), where the road begins.
        for (int i = 0; i < 4; ++i)
            Block(canvas, 20 + i * 75, 60 + (i % 2) * 15, 60, 110 - (i % 2) * 15,
                  Rgb{static_cast<std::uint8_t>(150 + 20 * i), 70, 50});
        // The 12 x 12 windows carry the same 15-pixel offset as their building.
        for (int i = 0; i < 4; ++i)
            for (int row = 0; row < 3; ++row)
                canvas.FillRect(30 + i * 75, 80 + row * 25 + (i % 2) * 15, 42 + i * 75, 92 + row * 25 + (i % 2) * 15,
                                {220, 210, 150});
        break;
    default: // the lumber yard: trees behind stacks of logs
        Landscape(canvas, {90, 120, 60}, 4, horizon);
        for (int i = 0; i < 9; ++i)
            Tree(canvas, 15 + i * 36, horizon + 10, 60 + (i % 3) * 10);
        // The log pile has rows of 6, 5 and 4 logs; each row is 16 pixels higher and half a log (9
        // pixels) to the right of the one below.
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 6 - row; ++i)
                FillCircle(canvas, 110 + i * 18 + row * 9, 200 - row * 16, 8, {170, 120, 70});
        Block(canvas, 220, 170, 70, 30, {150, 110, 60});
        break;
    }
    return canvas;
}

// Indexed by id - 1, matching the jobsite ids 1 to 4 in WritePreviews.
const char* const kJobsiteNames[kJobsiteCount] = {"Training Yard", "Quarry", "Old Town", "Lumber Yard"};

// A mission's picture: a band of its number's colour over a landscape, with its title.
Canvas MissionPreview(int id, const TitleFace& face)
{
    Canvas canvas(kMissionPreviewWidth, kMissionPreviewHeight, kWhite);
    const Rgb grounds[] = {{150, 140, 110}, {170, 130, 90}, {110, 130, 90}, {90, 120, 60}};
    // The ground colour cycles every four ids, and each id seeds its own landscape.
    Landscape(canvas, grounds[id % 4], static_cast<std::uint32_t>(10 + id), 56);
    const bool training = id > 10;
    // Ids above 10 are training missions with a blue band. Other jobs grow redder with their id:
    // id 10 gives 120 + 120 = 240, which still fits in a byte.
    const Rgb band = training ? Rgb{40, 90, 160} : Rgb{static_cast<std::uint8_t>(120 + id * 12), 60, 30};
    for (int y = 0; y < 30; ++y)
        canvas.FillRect(0, 90 + y, kMissionPreviewWidth, 91 + y, Shade(band, y / 2));
    const std::string title = training ? "Training " + std::to_string(id - 10) : "Job " + std::to_string(id);
    face.DrawCentred(canvas, title, kMissionPreviewWidth / 2, 113, kWhite);
    return canvas;
}

// A round badge with a thumb pointing up or down.
Canvas Thumb(bool up)
{
    constexpr int side = 128;
    Canvas canvas(side, side, {235, 235, 230});
    const Rgb ring = up ? Rgb{30, 140, 60} : Rgb{170, 40, 40};
    FillCircle(canvas, 64, 64, 60, Shade(ring, -30));
    FillCircle(canvas, 64, 64, 54, ring);
    const Rgb skin{250, 210, 160};
    // For the down thumb, each row v is mirrored to 128 - v, so one drawing serves both badges.
    const auto y = [up](int v) { return up ? v : side - v; };
    // The fist, four knuckles, and the thumb standing out of it.
    for (int v = 60; v < 96; ++v)
        canvas.FillRect(38, y(v), 86, y(v) + 1, skin);
    for (int k = 0; k < 4; ++k)
        FillCircle(canvas, 88, y(64 + k * 9), 5, Shade(skin, -20));
    for (int v = 24; v < 62; ++v)
        canvas.FillRect(42, y(v), 58, y(v) + 1, skin);
    FillCircle(canvas, 50, y(26), 8, skin);
    // The strip is 34 rows tall. For the up thumb it starts at row 62; for the down thumb y(96) =
    // 32, so the strip covers rows 32 to 65, the mirror image of rows 62 to 95.
    canvas.FillRect(30, y(up ? 62 : 96), 38, y(up ? 62 : 96) + 34, Shade(ring, -50));
    return canvas;
}

// ---- Sounds ----

constexpr int kRate = kSoundRate;

std::vector<float> Silence(double seconds)
{
    // The sample count is truncated, so 0.03 s at rate R gives floor(0.03 * R) samples.
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

void Clip(std::vector<float>& samples)
{
    for (float& s : samples)
        s = std::clamp(s, -1.0f, 1.0f);
}

// A voice-like murmur: syllables of a buzzing tone through two formant-like partials, each
// syllable's pitch and vowel from the seed, so every line differs from every other.
std::vector<float> Murmur(std::uint32_t seed, double pitch, int syllables)
{
    Noise noise(seed);
    std::vector<float> out;
    for (int s = 0; s < syllables; ++s) {
        // Each syllable lasts 0.12 to 0.24 s, and its pitch varies up to 12% either side of the
        // given pitch.
        const double length = 0.12 + 0.06 * (noise.Next() + 1);
        const double f0 = pitch * (1 + 0.12 * noise.Next());
        // The first partial falls between 400 and 1000 Hz and the second between 1200 and 2200 Hz.
        const double f1 = 400 + 300 * (noise.Next() + 1), f2 = 1200 + 500 * (noise.Next() + 1);
        const auto count = static_cast<std::size_t>(length * kRate);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The half-sine envelope is zero at both ends of the syllable, so syllables start and
            // stop without a click.
            const double envelope = std::sin(M_PI * t / length);
            // The pitch glides down by 10% across each syllable.
            const double glide = f0 * (1 - 0.1 * t / length);
            const double voice = 0.5 * std::sin(2 * M_PI * glide * t) +
                                 0.3 * std::sin(2 * M_PI * f1 * t) * std::sin(2 * M_PI * glide * t) +
                                 0.15 * std::sin(2 * M_PI * f2 * t) * std::sin(2 * M_PI * glide * 2 * t);
            out.push_back(static_cast<float>(0.6 * envelope * voice));
        }
        // The gap lasts 0.03 to 0.07 s. The noise is drawn in a fixed order, four values per
        // syllable and then one for the gap, so a seed always gives the same line.
        const std::vector<float> gap = Silence(0.03 + 0.02 * (noise.Next() + 1));
        out.insert(out.end(), gap.begin(), gap.end());
    }
    Clip(out);
    return out;
}

// The radio's click and hiss on both ends of a line, and the line itself band-limited.
std::vector<float> OverTheRadio(std::vector<float> line, std::uint32_t seed)
{
    Noise noise(seed);
    std::vector<float> out;
    // The opening squelch lasts 0.08 s and fades linearly to silence.
    const auto squelch = static_cast<std::size_t>(0.08 * kRate);
    for (std::size_t i = 0; i < squelch; ++i)
        out.push_back(static_cast<float>(0.3 * noise.Next() * (1.0 - static_cast<double>(i) / squelch)));
    float previous = 0.0f;
    for (float s : line) {
        // A crude high-pass and a little hiss make it sound small.
        const float filtered = s - 0.7f * previous;
        previous = s;
        out.push_back(filtered * 0.8f + static_cast<float>(0.03 * noise.Next()));
    }
    // The closing burst holds a steady level and does not fade. It draws from the same noise
    // stream, so it depends on the line's length.
    for (std::size_t i = 0; i < squelch; ++i)
        out.push_back(static_cast<float>(0.25 * noise.Next()));
    Clip(out);
    return out;
}

// The garage door: a motor's hum under the rattle of the rolling slats, then the thud as it stops.
std::vector<float> GarageDoor()
{
    // A fixed seed, so the door sounds the same on every run.
    Noise noise(77);
    std::vector<float> out(static_cast<std::size_t>(1.4 * kRate));
    double rattle = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hum = 0.25 * std::sin(2 * M_PI * 90 * t) + 0.1 * std::sin(2 * M_PI * 180 * t);
        // A one-pole low-pass filter turns the white noise into a slower rumble.
        rattle = 0.9 * rattle + 0.1 * noise.Next();
        // The slats rattle in bursts during the first 15% of each 1/14 s.
        const double slats = std::fmod(t * 14, 1.0) < 0.15 ? 0.5 * noise.Next() : 0.0;
        // The motor fades in over 0.1 s and cuts out at 1.2 s, when the thud begins.
        const double fade = t < 1.2 ? std::min(1.0, t / 0.1) : 0.0;
        // The thud is a 60 Hz tone whose amplitude falls with a 40 ms time constant.
        const double thud = t >= 1.2 ? 0.8 * std::sin(2 * M_PI * 60 * (t - 1.2)) * std::exp(-(t - 1.2) / 0.04) : 0.0;
        out[i] = static_cast<float>(fade * (hum + 0.6 * rattle + 0.3 * slats) + thud);
    }
    Clip(out);
    return out;
}

// A rising three-note chime.
std::vector<float> SpecialStart()
{
    std::vector<float> out(static_cast<std::size_t>(0.9 * kRate));
    const double notes[] = {523.25, 659.25, 783.99};
    for (int n = 0; n < 3; ++n) {
        // The notes start at 0, 0.15 and 0.3 s and overlap as they decay. Each note's amplitude
        // falls with a 0.25 s time constant, and their sum peaks below 0.9.
        const auto first = static_cast<std::size_t>(n * 0.15 * kRate);
        for (std::size_t i = first; i < out.size(); ++i) {
            const double t = static_cast<double>(i - first) / kRate;
            out[i] += static_cast<float>(0.3 * std::sin(2 * M_PI * notes[n] * t) * std::exp(-t / 0.25));
        }
    }
    Clip(out);
    return out;
}

} // namespace

bool WritePreviews(const std::string& folder)
{
    TitleFace title, small;
    // Both faces must load before any preview is written.
    if (!title.Load("DejaVu Sans:bold", 28) || !small.Load("DejaVu Sans:bold", 20))
        return false;
    bool ok = true;
    for (int id = 1; id <= kJobsiteCount; ++id) {
        Canvas canvas = JobsitePreview(id);
        // A dark band from y 200 to 240 holds the jobsite's name, drawn with its baseline at 230.
        canvas.FillRect(0, 200, kJobsitePreviewWidth, 240, {30, 30, 40});
        title.DrawCentred(canvas, kJobsiteNames[id - 1], kJobsitePreviewWidth / 2, 230, kWhite);
        ok = WriteBmp(folder + "/Resources/Previews/jobsite_" + std::to_string(id) + ".bmp", canvas) && ok;
    }
    // Mission previews are numbered 1 to kMissionCount, and each mission's number picks its
    // colours and title.
    for (int id = 1; id <= kMissionCount; ++id)
        ok = WriteBmp(folder + "/Resources/Previews/mission_" + std::to_string(id) + ".bmp",
                      MissionPreview(id, small)) &&
             ok;
    return ok;
}

bool WriteResultPictures(const std::string& folder)
{
    bool ok = WriteBmp(folder + "/UI/career/thumbs_up.bmp", Thumb(true));
    ok = WriteBmp(folder + "/UI/career/thumbs_down.bmp", Thumb(false)) && ok;
    // The result page's background: light grey, brighter towards the top, with a faint diagonal
    // weave; the page tints it with its colour.
    Canvas background(256, 256, kWhite);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The parity of two diagonal band indices, each 8 pixels wide, gives a diamond weave
            // that is 6 levels darker on alternate cells.
            const int weave = ((x + y) / 8 + (x - y + 256) / 8) % 2 == 0 ? 6 : 0;
            // The grey dims from 255 at the top to 255 - 42 = 213 at the bottom row, or 207 on a
            // weave cell.
            const auto grey = static_cast<std::uint8_t>(255 - y / 6 - weave);
            background.Blend(x, y, {grey, grey, grey}, 255);
        }
    // The path comes from the shared constant that the result page's layout names.
    ok = WriteBmp(folder + "/" + kResultBackground, background) && ok;
    return ok;
}

std::vector<std::string> SupervisorVoiceFiles()
{
    const std::pair<const char*, int> groups[] = {
        {"Praise1", 11}, {"Screwup1", 11}, {"Screwup4", 9}, {"Screwup7", 7}, {"Screwup10", 6}};
    std::vector<std::string> files;
    for (const auto& [folder, count] : groups)
        for (int n = 1; n <= count; ++n)
            files.push_back("Sounds/Voiceovers/SupervisorComments/" + std::string(folder) + "/" + folder + "-" +
                            std::to_string(n) + ".wav");
    return files;
}

std::vector<std::string> RadioInFiles()
{
    std::vector<std::string> files;
    // The three player files come first, numbered 0 to 2, then the three supervisor files;
    // WriteGameSounds depends on this order.
    for (const char* side : {"RadioInPlayer", "RadioInSupervisor"})
        for (int i = 0; i < 3; ++i)
            files.push_back("Sounds/Voiceovers/" + std::string(side) + "/" + side + std::to_string(i) + ".wav");
    return files;
}

bool WriteGameSounds(const std::string& folder)
{
    bool ok = WriteSound(folder + "/Sounds/garage.wav", SoundFormat::Wav16, GarageDoor());
    ok = WriteSound(folder + "/Sounds/Special/special_start.wav", SoundFormat::Wav16, SpecialStart()) && ok;
    // One seed runs through every line: 100 to 143 for the supervisor and 144 to 149 for the radio
    // calls.
    std::uint32_t seed = 100;
    // The supervisor speaks low and at length.
    for (const std::string& file : SupervisorVoiceFiles()) {
        // The supervisor uses a base pitch of 110 Hz and 4 to 7 syllables, chosen by seed % 4.
        ok = WriteSound(folder + "/" + file, SoundFormat::Wav16, Murmur(seed, 110, 4 + static_cast<int>(seed % 4))) &&
             ok;
        ++seed;
    }
    // The player's calls are higher and short; the supervisor's answers lower; both over the radio.
    int n = 0;
    for (const std::string& file : RadioInFiles()) {
        // The first three radio files are the player's, so n >= 3 picks the supervisor's lower
        // pitch.
        const bool supervisor = n >= 3;
        ok = WriteSound(folder + "/" + file, SoundFormat::Wav16,
                        OverTheRadio(Murmur(seed, supervisor ? 105 : 150, 3 + n % 3), seed)) &&
             ok;
        ++seed;
        ++n;
    }
    return ok;
}

} // namespace content
