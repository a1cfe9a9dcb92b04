/*
 * Tests the WAV decoders in memory and from files, and the streaming decoder for Ogg and MP3. Good
 * WAVs in several widths, channel counts and rates must decode every frame identically from both
 * sources. Malformed inputs must fail with a reason and leave the output empty. A forged data size
 * or a file past kMaxDecodedBytes must not produce more than the file holds. Non-regular files are
 * refused before opening. Input bytes come from the bftest writers or are built by hand with
 * ByteBuilder, and DataSizeOffset locates the field that the forged-size test overwrites.
 */
#include "platform/audio/SoundFile.h"

#include "tests/support/audio/AudioWriter.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using bftest::AudioFormat;
using bftest::ToneSpec;

namespace {

// One good WAV case: the encoding, its channel count, its rate and its length in seconds.
struct GoodWavCase
{
    const char* name;
    AudioFormat format;
    int channels;
    int rate;
    double seconds;
};

class GoodWavTest : public testing::TestWithParam<GoodWavCase>
{
};

TEST_P(GoodWavTest, DecodesEveryFrameFromFileAndMemory)
{
    const GoodWavCase& c = GetParam();
    ToneSpec spec;
    spec.format = c.format;
    spec.channels = c.channels;
    spec.rate = c.rate;
    spec.seconds = c.seconds;
    const auto bytes = bftest::ToneBytes(spec);
    ASSERT_FALSE(bytes.empty());
    // Rounded to the nearest frame: Mono8 is 0.05 × 11025 = 551.25, giving 551 frames, and
    // Stereo44k is 0.02 × 44100 = 882 frames.
    const std::size_t frames = static_cast<std::size_t>(c.seconds * c.rate + 0.5);

    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeWav(bytes, pcm, error)) << error;
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(pcm.Frames(), frames);

    bftest::TempDir dir;
    const auto path = dir.Write("tone.wav", bytes);
    audio::Pcm fromFile;
    ASSERT_TRUE(audio::DecodeWavFile(path.string(), fromFile, error)) << error;
    // The file path must give exactly the same samples as the memory path, not just the same frame
    // count.
    EXPECT_EQ(fromFile.samples, pcm.samples);

    // A 0.5 sine reaches about half of full scale whatever the sample width.
    int peak = 0;
    for (std::int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The 800 tolerance lets the coarser 8-bit case pass once it has been widened to 16 bits.
    EXPECT_NEAR(peak, 16384, 800);
}

INSTANTIATE_TEST_SUITE_P(Formats, GoodWavTest,
                         testing::Values(GoodWavCase{"Mono16", AudioFormat::Wav16, 1, 22050, 0.1},
                                         GoodWavCase{"Stereo16", AudioFormat::Wav16, 2, 22050, 0.1},
                                         GoodWavCase{"Mono8", AudioFormat::Wav8, 1, 11025, 0.05},
                                         GoodWavCase{"Stereo44k", AudioFormat::Wav16, 2, 44100, 0.02}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the channel count and length change; the format and rate stay at the ToneSpec defaults.
std::vector<std::uint8_t> Wav16(int channels, double seconds)
{
    ToneSpec spec;
    spec.channels = channels;
    spec.seconds = seconds;
    return bftest::ToneBytes(spec);
}

// Offset of the "data" chunk's size field in a canonical WAV written by libsndfile.
std::size_t DataSizeOffset(const std::vector<std::uint8_t>& bytes)
{
    // Scanning begins after the 12-byte RIFF/WAVE header, and i + 8 keeps both the tag and its
    // 4-byte size inside the buffer. A result of 0 cannot be a real offset, so it signals that no
    // data chunk was found.
    for (std::size_t i = 12; i + 8 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, "data", 4) == 0)
            return i + 4;
    return 0;
}

struct BadWavCase
{
    const char* name;
    // Builds the input afresh for each case; the captureless lambdas in the table convert to this
    // plain function pointer.
    std::vector<std::uint8_t> (*make)();
};

class BadWavTest : public testing::TestWithParam<BadWavCase>
{
};

TEST_P(BadWavTest, IsRejectedWithAReason)
{
    const auto bytes = GetParam().make();
    audio::Pcm pcm;
    std::string error;
    EXPECT_FALSE(audio::DecodeWav(bytes, pcm, error));
    EXPECT_FALSE(error.empty());
    // A rejected file must not leave partly decoded samples behind.
    EXPECT_TRUE(pcm.samples.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadWavTest,
                         testing::Values(BadWavCase{"Empty", [] { return std::vector<std::uint8_t>{}; }},
                                         BadWavCase{"Garbage",
                                                    [] {
                                                        // 300 bytes of a fixed arithmetic pattern with no
                                                        // RIFF header.
                                                        std::vector<std::uint8_t> v(300);
                                                        for (std::size_t i = 0; i < v.size(); ++i)
                                                            v[i] = static_cast<std::uint8_t>(i * 37 + 11);
                                                        return v;
                                                    }},
                                         BadWavCase{"HeaderOnly",
                                                    [] {
                                                        auto v = Wav16(1, 0.1);
                                                        // Keeps 20 bytes: the 12-byte RIFF header plus the
                                                        // "fmt " tag and its size, with no format body after
                                                        // them.
                                                        v.resize(20);
                                                        return v;
                                                    }},
                                         BadWavCase{"ThreeChannels", [] { return Wav16(3, 0.05); }},
                                         BadWavCase{"NoFrames", [] { return Wav16(1, 0.0); }},
                                         BadWavCase{"OggNotWav",
                                                    [] {
                                                        ToneSpec spec;
                                                        spec.format = AudioFormat::Ogg;
                                                        return bftest::ToneBytes(spec);
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The declared data size is replaced with about 2 GiB, while the real data holds 0.1 s at 22050
// Hz, that is 2205 frames. The test accepts either a refusal with a reason or a result limited to
// those 2205 frames.
TEST(SoundFileTest, AbsurdDeclaredSizeNeverGivesMoreThanTheFileHolds)
{
    auto bytes = Wav16(1, 0.1);
    const std::size_t at = DataSizeOffset(bytes);
    ASSERT_NE(at, 0u);
    const std::uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(bytes.data() + at, &huge, 4);
    audio::Pcm pcm;
    std::string error;
    if (audio::DecodeWav(bytes, pcm, error))
        EXPECT_LE(pcm.Frames(), 2205u);
    else
        EXPECT_FALSE(error.empty());
}

// A canonical 8-bit mono PCM WAV of the given number of frames, all silence.
std::vector<std::uint8_t> Wav8Silence(std::uint32_t frames)
{
    bftest::ByteBuilder b;
    // The RIFF size is 36 plus the data: 4 bytes for "WAVE", 24 for the fmt chunk and 8 for the
    // data chunk header.
    b.Str("RIFF").U32(36 + frames).Str("WAVE");
    b.Str("fmt ").U32(16).U16(1).U16(1).U32(8000).U32(8000).U16(1).U16(8);
    // 0x80 is the midpoint of unsigned 8-bit PCM, so every sample decodes to silence.
    b.Str("data").U32(frames).Fill(0x80, frames);
    return b.Data();
}

TEST(SoundFileTest, DecodedDataIsCappedPerFile)
{
    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeWav(Wav8Silence(1000), pcm, error)) << error;
    EXPECT_EQ(pcm.Frames(), 1000u);
    // One frame more than fits once widened to 16 bits.
    const auto frames = static_cast<std::uint32_t>(audio::kMaxDecodedBytes / 2 + 1);
    EXPECT_FALSE(audio::DecodeWav(Wav8Silence(frames), pcm, error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    EXPECT_TRUE(pcm.samples.empty());
}

TEST(SoundFileTest, MonoMixAveragesTheChannels)
{
    audio::Pcm pcm;
    pcm.channels = 2;
    pcm.rate = 22050;
    pcm.samples = {1000, 3000, -32768, -32768, 32767, -32768};
    // Pairs average with truncation toward zero: (1000, 3000) gives 2000, (-32768, -32768) stays
    // -32768 without overflowing 16 bits, and (32767, -32768) gives -1/2, which is 0.
    EXPECT_EQ(audio::MixToMono(pcm), (std::vector<std::int16_t>{2000, -32768, 0}));
}

TEST(SoundFileTest, StreamDecoderReadsOggAndMp3InPieces)
{
    bftest::TempDir dir;
    // A format this libsndfile cannot write is skipped silently, so the loop may test only one
    // format or none.
    for (AudioFormat format : {AudioFormat::Ogg, AudioFormat::Mp3}) {
        if (!bftest::CanWriteAudio(format))
            continue;
        ToneSpec spec;
        spec.format = format;
        spec.seconds = 0.5;
        const auto path = dir.Path() / (format == AudioFormat::Ogg ? "t.ogg" : "t.mp3");
        ASSERT_TRUE(bftest::WriteTone(path, spec));
        audio::StreamDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(path.string(), error)) << error;
        EXPECT_EQ(decoder.Channels(), 1);
        EXPECT_EQ(decoder.Rate(), 22050);
        std::vector<std::int16_t> piece(1000);
        std::size_t total = 0;
        // Read returns the number of samples it filled and 0 at the end, so the stream is drained
        // in pieces of up to 1000.
        while (std::size_t got = decoder.Read(piece.data(), piece.size()))
            total += got;
        // Checks that the loop stopped at the end of the stream and not on a decode error.
        EXPECT_FALSE(decoder.Failed());
        // Encoders pad the stream a little.
        EXPECT_GE(total, 11025u);
        EXPECT_LE(total, 11025u + 4096u);
    }
}

class SoundFileHostile : public testing::TestWithParam<bftest::Hostile>
{
};

// Refused before anything opens it: a FIFO would block the opener, a device never ends.
TEST_P(SoundFileHostile, IsNoSound)
{
    bftest::TempDir dir;
    const std::string path = (dir.Path() / "engine.wav").string();
    ASSERT_TRUE(bftest::MakeHostile(path, GetParam()));
    audio::Pcm pcm;
    std::string error;
    EXPECT_FALSE(audio::DecodeWavFile(path, pcm, error));
    // Both decoders must give this exact message, so the refusal comes from their file-type check
    // and not from a later read error.
    EXPECT_EQ(error, "not a regular file");
    audio::StreamDecoder decoder;
    // Cleared so the second check cannot pass on the first decoder's message.
    error.clear();
    EXPECT_FALSE(decoder.Open(path, error));
    EXPECT_EQ(error, "not a regular file");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SoundFileHostile, testing::ValuesIn(bftest::kHostileKinds), bftest::HostileCaseName());

} // namespace
