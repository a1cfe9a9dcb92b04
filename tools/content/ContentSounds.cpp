/*
 * Synthesises the demo's audio and writes it to disk. AddNote mixes decaying plucked tones into a
 * float buffer. Track lays a melody of semitone steps over a base pitch, adds a bass note every
 * fourth step, and clamps the mix. WriteStations writes one root-less "Station" element per
 * StationSpec plus one Ogg track per melody; WriteInterfaceMusic and WriteSounds do the same for
 * the menu loops and a single click. Each writer still attempts the files after a failed one and
 * reports false at the end.
 */
#include "tools/content/ContentSounds.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "services/base/qwXml.h"
#include "tools/content/ContentFiles.h"
#include "tools/content/SoundWriter.h"

namespace content {

namespace {

constexpr int kRate = kSoundRate;

// A plucked note: a tone with one overtone, a short attack and an exponential fade.
void AddNote(std::vector<float>& samples, double start, double seconds, double hertz, double level)
{
    // The note's first sample is its start time in samples, truncated; the note runs count samples
    // from there.
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(seconds * kRate);
    // The buffer only ever grows, padded with silence, so a later or longer note extends it and
    // overlapping notes sum into the same samples.
    if (samples.size() < first + count)
        samples.resize(first + count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The attack is a linear rise over the first 10 ms. The fade is exp(-3t/seconds), so the
        // note stops at about 5% of its peak (e^-3) rather than at zero.
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / seconds);
        // The second term is one octave up (4π is 2·2π) at 0.3 of the fundamental, so the tone
        // peaks near 1.3 before level and envelope apply.
        const double tone = std::sin(2 * M_PI * hertz * t) + 0.3 * std::sin(4 * M_PI * hertz * t);
        // Adding rather than assigning mixes notes; the sum can pass ±1 until Track clamps it.
        samples[first + i] += static_cast<float>(level * envelope * tone);
    }
}

double Semitones(double base, int steps)
{
    // Equal temperament, where twelve steps double the pitch. For example, base 220 with 3 steps
    // gives 220·2^0.25 ≈ 261.6 Hz, and negative steps go down.
    return base * std::pow(2.0, steps / 12.0);
}

// A short loop of notes (semitone steps over a base pitch) with a bass note every bar.
std::vector<float> Track(double base, const std::vector<int>& melody, double beat)
{
    std::vector<float> samples;
    for (std::size_t i = 0; i < melody.size(); ++i) {
        // Each note lasts 1.5 beats, so it overlaps the next by half a beat. For Station1 (16
        // notes, beat 0.25), the last note starts at 3.75 s and ends at 4.125 s, which sets the
        // track's length.
        AddNote(samples, static_cast<double>(i) * beat, beat * 1.5, Semitones(base, melody[i]), 0.35);
        if (i % 4 == 0)
            AddNote(samples, static_cast<double>(i) * beat, beat * 4, base / 2, 0.25);
    }
    // Clamping is needed because overlapping melody and bass notes can add up past ±1.
    for (float& s : samples)
        s = std::clamp(s, -1.0f, 1.0f);
    return samples;
}

// One radio station: its folder in backslash form, its frequency text, its preset number, the base
// pitch in Hz, the beat in seconds, and one melody per track (written as Track1, Track2 and so
// on).
struct StationSpec
{
    const char* directory; // as the sound manager takes it
    const char* frequency;
    int preset;
    double base;
    double beat;
    std::vector<std::vector<int>> tracks;
};

const StationSpec kStations[] = {
    {"Sounds\\Music\\Station1",
     "98.5 FM",
     1,
     330.0,
     0.25,
     {{0, 4, 7, 12, 7, 4, 0, 4, 5, 9, 12, 9, 7, 4, 2, 0}, {0, 2, 4, 5, 7, 5, 4, 2, 0, 7, 4, 0, 2, 7, 11, 12}}},
    {"Sounds\\Music\\Station2",
     "101.3 FM",
     2,
     220.0,
     0.3,
     {{0, 3, 7, 10, 7, 3, 0, 3, 5, 8, 12, 8}, {12, 10, 7, 3, 5, 7, 3, 0, -2, 0, 3, 0}}},
    {"Sounds\\Music\\Station3", "88.5 FM", 3, 262.0, 0.2, {{0, 7, 12, 7, 0, 7, 12, 16, 14, 12, 7, 4, 5, 7, 0, 0}}},
    {"Sounds\\Music\\Station4", "104.7 FM", 4, 196.0, 0.35, {{0, 5, 9, 12, 9, 5, 0, -3, 0, 5, 9, 5}}},
    {"Sounds\\Music\\Station5", "107.9 FM", 5, 294.0, 0.22, {{0, 2, 3, 5, 7, 8, 10, 12, 10, 8, 7, 5, 3, 2, 0, -5}}},
};

// The menus' own music: two calm loops of their own.
const std::vector<std::vector<int>> kInterfaceTracks = {{0, 4, 7, 11, 12, 11, 7, 4, 2, 5, 9, 12, 9, 5, 2, -1},
                                                        {0, 3, 7, 3, 8, 12, 8, 3, 5, 8, 12, 15, 12, 8, 7, 3}};

// Turns the backslash form into a disk path; "Sounds\Music\Station1" becomes
// "Sounds/Music/Station1".
std::string OnDisk(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

} // namespace

bool WriteStations(const std::string& folder)
{
    bool ok = true;
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    for (const StationSpec& station : kStations) {
        // The stations file has no root element: one "Station" element after another.
        tinyxml2::XMLElement* element = AddXmlElement(&document, "Station");
        SetXmlValue(element, "directory", station.directory);
        SetXmlValue(element, "frequency", station.frequency);
        SetXmlInt(element, "preset", station.preset);
        for (std::size_t i = 0; i < station.tracks.size(); ++i) {
            const std::string path =
                folder + "/" + OnDisk(station.directory) + "/Track" + std::to_string(i + 1) + ".ogg";
            // WriteSound comes before "&& ok", so an earlier failure never skips the remaining
            // tracks.
            ok = WriteSound(path, SoundFormat::OggVorbis, Track(station.base, station.tracks[i], station.beat)) && ok;
        }
    }
    const std::string path = folder + "/Data/Stations.xml";
    // MakeParentFolder makes the Data folder first. A failure here returns false even if every
    // track was written.
    if (!MakeParentFolder(path) || !qw::SaveXmlFile(document, path)) {
        std::fprintf(stderr, "make_content: cannot write %s\n", path.c_str());
        return false;
    }
    return ok;
}

bool WriteInterfaceMusic(const std::string& folder)
{
    bool ok = true;
    // Both menu loops share one base pitch (247 Hz) and one beat (0.4 s).
    for (std::size_t i = 0; i < kInterfaceTracks.size(); ++i)
        ok = WriteSound(folder + "/" + OnDisk(kInterfaceMusicFolder) + "/Track" + std::to_string(i + 1) + ".ogg",
                        SoundFormat::OggVorbis, Track(247.0, kInterfaceTracks[i], 0.4)) &&
             ok;
    return ok;
}

bool WriteSounds(const std::string& folder)
{
    // A short, dry click: a high tick over a lower knock, both gone within a few hundredths.
    std::vector<float> click(static_cast<std::size_t>(0.06 * kRate));
    for (std::size_t i = 0; i < click.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The 2000 Hz tick fades with a 6 ms time constant and the 700 Hz knock with 15 ms. By the
        // buffer's end at 0.06 s, they are at e^-10 and e^-4 of their start.
        click[i] = static_cast<float>(0.6 * std::sin(2 * M_PI * 2000 * t) * std::exp(-t / 0.006) +
                                      0.3 * std::sin(2 * M_PI * 700 * t) * std::exp(-t / 0.015));
    }
    return WriteSound(folder + "/Sounds/button_click.wav", SoundFormat::Wav16, click);
}

} // namespace content
