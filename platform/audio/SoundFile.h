#pragma once
// Decoding of sound files into 16-bit samples: whole WAV files for sound effects, and a streaming
// decoder for music tracks. Only this layer sees libsndfile.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace audio {

// Decoded data of one sound effect is capped so that a file with an absurd declared size cannot
// take the machine's memory.
constexpr std::size_t kMaxDecodedBytes = 64u * 1024u * 1024u;

// Interleaved 16-bit samples.
struct Pcm
{
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Decodes a RIFF WAVE file (any sample format libsndfile reads, 1 or 2 channels, at least one
// frame). On failure returns false and says why in error.
bool DecodeWav(std::span<const std::uint8_t> bytes, Pcm& out, std::string& error);
bool DecodeWavFile(const std::string& path, Pcm& out, std::string& error);

// The mono mix of stereo samples (the average of both channels); mono data is copied.
std::vector<std::int16_t> MixToMono(const Pcm& pcm);

// Reads a music file (OGG Vorbis, MP3 or anything else libsndfile decodes) a piece at a time.
class StreamDecoder
{
public:
    StreamDecoder();
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const;

    int Channels() const { return channels_; }
    int Rate() const { return rate_; }

    // Reads up to frames frames into out (room for frames x Channels() samples). Returns the
    // frames read; fewer than asked at the end. Sets Failed() when the data went bad part-way,
    // which includes a stream that ends before the length its header declared.
    std::size_t Read(std::int16_t* out, std::size_t frames);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int channels_ = 0;
    int rate_ = 0;
    std::uint64_t declared_ = 0; // frames the header promises; 0 when it does not say
    std::uint64_t read_ = 0;
    bool failed_ = false;
    std::string error_;
};

} // namespace audio
