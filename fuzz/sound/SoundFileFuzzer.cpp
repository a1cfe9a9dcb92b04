// Bytes as a sound-effect WAV file, decoded from memory through libsndfile's virtual I/O: either a
// clear error, or 1 or 2 channels of at least one frame within the decoded-size cap.

#include "platform/audio/SoundFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    audio::Pcm pcm;
    std::string error;
    if (!audio::DecodeWav({data, size}, pcm, error)) {
        if (error.empty() || !pcm.samples.empty())
            std::abort();
        return 0;
    }
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0 || pcm.Frames() == 0 ||
        pcm.samples.size() != pcm.Frames() * static_cast<std::size_t>(pcm.channels) ||
        pcm.samples.size() * sizeof(std::int16_t) > audio::kMaxDecodedBytes)
        std::abort();
    if (audio::MixToMono(pcm).size() != pcm.Frames())
        std::abort();
    return 0;
}
