#pragma once
// The one writer of sound files for every content generator: mono samples encoded with libsndfile
// in memory and written through the safe file replacement, so a rebuild never leaves half a file.

#include <string>
#include <vector>

namespace content {

// The rate of every generated sound; also the engine loops' base frequency, which the vehicles'
// engine pitch is scaled from.
inline constexpr int kSoundRate = 22050;

enum class SoundFormat
{
    Wav16,     // 16-bit PCM WAV, as the sound manager loads effects
    OggVorbis, // the music player's tracks
};

// Samples in -1..1 (clipped) as a mono file at the rate; the folders above the path are made.
// False, with a line on standard error, when it could not be written.
bool WriteSound(const std::string& path, SoundFormat format, const std::vector<float>& samples, int rate = kSoundRate);

} // namespace content
