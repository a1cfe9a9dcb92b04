#pragma once
// Writes sound fixtures with libsndfile, so tests and seed programs make the files they need
// instead of committing audio binaries.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/WaitUntil.h" // the audio tests wait on sounds playing in real time

namespace bftest {

enum class AudioFormat
{
    Wav16, // 16-bit PCM WAV
    Wav8,  // 8-bit PCM WAV
    Ogg,   // Ogg Vorbis
    Mp3,   // MPEG layer III
};

struct ToneSpec
{
    AudioFormat format = AudioFormat::Wav16;
    int channels = 1;
    int rate = 22050;
    double seconds = 0.2;
    double hertz = 440.0;
    // Peak amplitude per channel (0..1); the last value repeats for further channels.
    std::vector<double> amplitude{0.5};
};

// Whether this libsndfile build can write (and so read back) the format.
bool CanWriteAudio(AudioFormat format);

// A sine tone in the given format; false when the format cannot be written here.
bool WriteTone(const std::filesystem::path& path, const ToneSpec& spec);
// The same file's bytes (empty when it cannot be written).
std::vector<std::uint8_t> ToneBytes(const ToneSpec& spec);

} // namespace bftest
