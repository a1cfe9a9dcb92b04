/*
 * Synthesizes placeholder audio for each listed vehicle sound and writes it as a 16-bit WAV under
 * the game folder. VehicleSoundNames holds the fixed list, and WriteVehicleSounds walks it. For
 * each name, Placeholder picks a recipe from substrings of the name and builds a float buffer at
 * content::kSoundRate from silence, tones, hiss and fades. Nothing reads the clock, so repeated
 * runs produce identical files.
 */
#include "tools/vehicle_content/VehicleSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "services/base/qwPath.h"
#include "tools/content/SoundWriter.h"

namespace vehicle_content {

namespace {

constexpr double kRate = content::kSoundRate;

std::vector<float> Silence(double seconds)
{
    // Rounds to the nearest sample count, so one second yields exactly kRate zeroed samples for
    // the helpers below to mix into.
    return std::vector<float>(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f);
}

// A tone with a few harmonics; whole seconds of whole-hertz tones end where they start.
void AddTone(std::vector<float>& out, double hertz, double level, int harmonics = 1, double start = 0.0,
             double seconds = -1.0)
{
    // Mixing starts at the rounded start sample. A negative length runs to the buffer's end, and
    // the end is clamped so an over-long span never writes past the buffer. Harmonic h is weighted
    // 1/h.
    const auto first = static_cast<std::size_t>(std::lround(start * kRate));
    const std::size_t end = seconds < 0.0
                                ? out.size()
                                : std::min(out.size(), first + static_cast<std::size_t>(std::lround(seconds * kRate)));
    for (std::size_t i = first; i < end; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(2.0 * M_PI * hertz * h * t) / h;
        out[i] += static_cast<float>(level * v);
    }
}

// A fixed, repeatable hiss (no seed from the clock: two runs write the same bytes).
void AddHiss(std::vector<float>& out, double level, double decay)
{
    std::uint32_t state = 0x2545F491u;
    // Three xorshift steps per sample advance a fixed-seed 32-bit state, which is scaled to [-1,
    // 1] and shaped by exp(-t / decay); decay is the time for the hiss to fall to about 37%.
    for (std::size_t i = 0; i < out.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double t = static_cast<double>(i) / kRate;
        const double noise = static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
        out[i] += static_cast<float>(level * noise * std::exp(-t / decay));
    }
}

// Fades the ends so a one-shot neither clicks in nor out.
void Fade(std::vector<float>& out, double in, double outSeconds)
{
    const auto a = static_cast<std::size_t>(in * kRate), b = static_cast<std::size_t>(outSeconds * kRate);
    // Gain ramps linearly up over the first a samples and down over the last b, taking the smaller
    // where the ramps overlap; the last sample keeps gain 1/b, not zero. A zero length leaves that
    // end untouched, since its test can then never pass and divide by it.
    for (std::size_t i = 0; i < out.size(); ++i) {
        double g = 1.0;
        if (i < a)
            g = static_cast<double>(i) / static_cast<double>(a);
        if (out.size() - i <= b)
            g = std::min(g, static_cast<double>(out.size() - i) / static_cast<double>(b));
        out[i] = static_cast<float>(out[i] * g);
    }
}

std::vector<float> Placeholder(const std::string& name)
{
    // Tests run in order and the first match wins; the "stop" and "hook" exclusions send those
    // names on to the knock at the end.
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    // Engines: one second of a low rumble, pitched per machine.
    if (has("_loop")) {
        // The pitches run from 70 Hz for the sedan down to 40 Hz for the excavator; any other
        // loop, here the bulldozer, takes 42 Hz.
        const double base = has("sedan")       ? 70
                            : has("crane")     ? 45
                            : has("dumptruck") ? 50
                            : has("frontend")  ? 55
                            : has("excavator") ? 40
                                               : 42;
        std::vector<float> out = Silence(1.0);
        AddTone(out, base, 0.35, 6);
        // This tone sits 1 Hz above the third harmonic, e.g. 136 Hz against 135 Hz for the crane,
        // so the one-second loop holds exactly one beat.
        AddTone(out, base * 3 + 1, 0.08);
        return out;
    }
    // The reversing beep loops: half a second on, half off.
    if (has("beep")) {
        std::vector<float> out = Silence(1.0);
        // Plays 1000 Hz for the first 0.5 s only; the rest stays silent.
        AddTone(out, 1000, 0.4, 1, 0.0, 0.5);
        return out;
    }
    // Hydraulics and winches: a steady whine, looped while a control is held.
    if (has("arm") || has("rotate") || has("cable") || has("blade") || has("bedloop") ||
        (has("outrigger") && !has("stop"))) {
        std::vector<float> out = Silence(1.0);
        // "forearm" also matches "arm". Cable whines at 180 Hz, rotation at 140 Hz, and the rest
        // at 220 Hz.
        AddTone(out, has("cable") ? 180 : has("rotate") ? 140 : 220, 0.2, 3);
        AddTone(out, 333, 0.05);
        return out;
    }
    // Horns: two tones together.
    if (has("horn")) {
        std::vector<float> out = Silence(0.6);
        // "truck_horn" gives 220 Hz, and the second tone at 1.26 times that, 277.2 Hz, sounds with
        // it.
        const double low = has("truck") ? 220 : has("horn2") ? 330 : 400;
        AddTone(out, low, 0.3, 2);
        AddTone(out, low * 1.26, 0.25, 2);
        Fade(out, 0.01, 0.05);
        return out;
    }
    // Brakes and their release: a puff of air.
    if ((has("brake") || has("release")) && !has("hook")) {
        std::vector<float> out = Silence(0.5);
        // Only the park releases reach here with "release", decaying over 0.15 s against 0.08 s
        // for brakes.
        AddHiss(out, 0.5, has("release") ? 0.15 : 0.08);
        Fade(out, 0.005, 0.05);
        return out;
    }
    // Novelty sounds: a falling call, a little different each.
    if (has("special")) {
        std::vector<float> out = Silence(1.2);
        // The digit before ".wav" sets the pitch: "special3.wav" gives 150 + 20 x 3 = 210 Hz.
        const double base = 150 + 20 * (name[name.size() - 5] - '0');
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double hertz = base * (1.0 - 0.25 * t);
            // The multiplier on t falls by a quarter per second. The half-sine envelope rises from
            // zero, peaks at 0.6 s and returns to zero at 1.2 s, so this sound needs no Fade.
            out[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * hertz * t) * std::sin(M_PI * t / 1.2));
        }
        return out;
    }
    // Stops, hook catches and releases: a short metallic knock.
    std::vector<float> out = Silence(0.3);
    // "release" here can only be crane_hook_release (700 Hz); the outrigger and bed stops take 500
    // Hz.
    AddTone(out, has("attach") ? 900 : has("release") ? 700 : 500, 0.5, 3);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(out[i] * std::exp(-static_cast<double>(i) / kRate / 0.05));
    Fade(out, 0.002, 0.02);
    return out;
}

} // namespace

const std::vector<std::string>& VehicleSoundNames()
{
    // Built once, on the first call. The special sounds use backslashes, which WriteVehicleSounds
    // passes through qw::ToDiskSeparators, while Placeholder sees each name as listed.
    static const std::vector<std::string> names = {
        "Sounds/air_brake.wav",
        "Sounds/beep.wav",
        "Sounds/bulldozer_blade.wav",
        "Sounds/bulldozer_loop.wav",
        "Sounds/bulldozer_park_brake.wav",
        "Sounds/bulldozer_park_release.wav",
        "Sounds/crane_arm.wav",
        "Sounds/crane_arm_extend.wav",
        "Sounds/crane_cab_rotate.wav",
        "Sounds/crane_cable.wav",
        "Sounds/crane_hook_attach.wav",
        "Sounds/crane_hook_release.wav",
        "Sounds/crane_loop.wav",
        "Sounds/crane_outrigger.wav",
        "Sounds/crane_outrigger_stop.wav",
        "Sounds/crane_park_brake.wav",
        "Sounds/crane_park_release.wav",
        "Sounds/dumptruck_bedloop.wav",
        "Sounds/dumptruck_bedstop.wav",
        "Sounds/dumptruck_loop.wav",
        "Sounds/excavator_arm.wav",
        "Sounds/excavator_cab_rotate.wav",
        "Sounds/excavator_forearm.wav",
        "Sounds/excavator_loop.wav",
        "Sounds/excavator_park_brake.wav",
        "Sounds/excavator_park_release.wav",
        "Sounds/frontendloader_loop.wav",
        "Sounds/horn.wav",
        "Sounds/horn2.wav",
        "Sounds/loader_arm.wav",
        "Sounds/loader_park_brake.wav",
        "Sounds/loader_park_release.wav",
        "Sounds/sedan_loop.wav",
        "Sounds/truck_brake.wav",
        "Sounds/truck_horn.wav",
        "Sounds\\Special\\special1.wav",
        "Sounds\\Special\\special2.wav",
        "Sounds\\Special\\special3.wav",
        "Sounds\\Special\\special4.wav",
    };
    return names;
}

bool WriteVehicleSounds(const std::string& gameFolder)
{
    bool ok = true;
    // The write comes before && ok so that a failure never short-circuits the remaining writes;
    // the result is false if any write failed.
    for (const std::string& name : VehicleSoundNames())
        ok = content::WriteSound(gameFolder + "/" + qw::ToDiskSeparators(name), content::SoundFormat::Wav16,
                                 Placeholder(name)) &&
             ok;
    return ok;
}

} // namespace vehicle_content
