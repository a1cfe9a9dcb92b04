/*
 * Makes sine-tone sound files with libsndfile. The spec's format is mapped to a libsndfile format
 * code and checked against what this build supports. The samples are then computed as interleaved
 * floats and written in one call. ToneBytes writes the same tone to a temporary file and reads its
 * bytes back.
 */
#include "tests/support/audio/AudioWriter.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace bftest {

namespace {

int SfFormat(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Wav16:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFormat::Wav8:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case AudioFormat::Ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

} // namespace

bool CanWriteAudio(AudioFormat format)
{
    SF_INFO info{};
    // A fixed mono setup at 22050 Hz, since only the format is being asked about.
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SfFormat(format);
    return sf_format_check(&info) == SF_TRUE;
}

bool WriteTone(const std::filesystem::path& path, const ToneSpec& spec)
{
    SF_INFO info{};
    info.samplerate = spec.rate;
    info.channels = spec.channels;
    info.format = SfFormat(spec.format);
    if (sf_format_check(&info) != SF_TRUE)
        return false;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // The duration is rounded to whole frames: 0.2 seconds at 22050 Hz gives 4410 frames, each
    // holding one sample per channel.
    const auto frames = static_cast<std::size_t>(std::lround(spec.seconds * spec.rate));
    std::vector<float> samples(frames * static_cast<std::size_t>(spec.channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double s = std::sin(2.0 * M_PI * spec.hertz * static_cast<double>(i) / spec.rate);
        for (int c = 0; c < spec.channels; ++c) {
            // Channel c takes amplitude[c], or the last value past the list's end: {0.8, 0.3} on
            // four channels gives 0.8, 0.3, 0.3, 0.3. An empty list means 0.5.
            const double a =
                spec.amplitude.empty()
                    ? 0.5
                    : spec.amplitude[std::min<std::size_t>(static_cast<std::size_t>(c), spec.amplitude.size() - 1)];
            samples[i * static_cast<std::size_t>(spec.channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(a * s);
        }
    }
    // Success needs every frame written; the file is closed either way.
    const bool ok =
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
    sf_close(file);
    return ok;
}

std::vector<std::uint8_t> ToneBytes(const ToneSpec& spec)
{
    // mkstemp only reserves a unique name; its descriptor is closed and libsndfile opens the path
    // again by name.
    char name[] = "/tmp/bf-tone-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return {};
    close(fd);
    std::vector<std::uint8_t> bytes;
    if (WriteTone(name, spec)) {
        std::ifstream in(name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Removed whether or not the tone was written.
    std::remove(name);
    return bytes;
}

} // namespace bftest
