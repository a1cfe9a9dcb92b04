/*
 * Tests audio::Device from start to finish. Positional sounds are rendered through a loopback
 * device and checked for which side is louder. Deferred listener position and orientation must
 * reach OpenAL only on Update, with z mirrored. A voice is held only while a sound plays or is
 * paused, and is taken back once the sound ends. Streamed music queues a completion event. Tone
 * supplies synthetic PCM for buffers. Loopback tests mix on demand through RenderLoopback, while
 * tests opened with Open("") play in real time and poll through WaitUntil.
 */
#include "platform/audio/Device.h"

#include "tests/support/audio/AudioWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using bftest::WaitUntil;

// Builds interleaved 16-bit PCM with the same 440 Hz sine at amplitude 12000 in every channel; the
// frame count is truncated, so Tone(2, 0.05) gives 1102 frames (1102.5 rounded down) and 2204
// samples.
audio::Pcm Tone(int channels, double seconds, int rate = 22050)
{
    audio::Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    pcm.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate));
    return pcm;
}

// One panning case: where the source sits and whether the right channel should come out louder.
struct PanCase
{
    const char* name;
    qwVector3 source;
    bool rightLouder;
};

class HandednessTest : public testing::TestWithParam<PanCase>
{
};

// The game's world is left-handed: facing +z with +y up, +x is on the right.
TEST_P(HandednessTest, LeftHandedPositionsPanToTheRightSide)
{
    audio::Device device;
    std::string error;
    // A loopback device mixes only when RenderLoopback asks, so the result does not depend on real
    // playback timing.
    ASSERT_TRUE(device.OpenLoopback(22050, error)) << error;
    auto buffer = device.CreateBuffer(Tone(1, 1.0), error);
    ASSERT_TRUE(buffer) << error;
    // The second argument true makes the sound positional; the voice test below shows such a sound
    // playing the mono mix.
    auto sound = device.CreateSound(buffer, true, 0);
    ASSERT_TRUE(sound);
    device.SetListenerPosition({0, 0, 0}, false);
    device.SetListenerOrientation({0, 0, 1}, {0, 1, 0}, false);
    // The source sits 10 units from the listener, between the minimum distance 4 and the maximum
    // 100, so it is attenuated but not silenced.
    sound->SetMinDistance(4.0f, false);
    sound->SetMaxDistance(100.0f, false);
    sound->SetPosition(GetParam().source, false);
    sound->Play(true);

    // 2205 stereo frames are 0.1 s at 22050 Hz; left samples sit at even indices and right samples
    // at odd ones.
    std::vector<std::int16_t> out(2205 * 2);
    ASSERT_TRUE(device.RenderLoopback(out.data(), 2205));
    double left = 0, right = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        left += std::abs(out[i]);
        right += std::abs(out[i + 1]);
    }
    // Fails on silence with its own message, so a broken mix is not reported as wrong panning.
    ASSERT_GT(left + right, 0.0);
    // The louder side must carry at least 1.5 times the other's summed magnitude, a margin that
    // rounding noise cannot reach.
    if (GetParam().rightLouder)
        EXPECT_GT(right, left * 1.5);
    else
        EXPECT_GT(left, right * 1.5);
}

// Names the instances after the case, for example
// Sides/HandednessTest.LeftHandedPositionsPanToTheRightSide/PlusX.
INSTANTIATE_TEST_SUITE_P(Sides, HandednessTest,
                         testing::Values(PanCase{"PlusX", {10, 0, 0}, true}, PanCase{"MinusX", {-10, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTest, ListenerFrontIsMirroredIntoOpenAl)
{
    audio::Device device;
    std::string error;
    ASSERT_TRUE(device.OpenLoopback(22050, error)) << error;
    // The final true defers both settings, so OpenAL keeps its own values until Update applies
    // them.
    device.SetListenerOrientation({0, 0, 1}, {0, 1, 0}, true);
    device.SetListenerPosition({1, 2, 3}, true);
    qwVector3 at, up;
    device.AlListenerOrientation(at, up);
    EXPECT_FLOAT_EQ(at.z, -1.0f); // OpenAL's default, before the deferred values land
    device.Update();
    device.AlListenerOrientation(at, up);
    // Game +z maps to OpenAL -z, so the front (0,0,1) lands as (0,0,-1), the same as the default.
    // The position check is what shows the deferred values were applied: z 3 becomes -3.
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_FLOAT_EQ(at.z, -1.0f);
    EXPECT_FLOAT_EQ(up.y, 1.0f);
    const qwVector3 p = device.AlListenerPosition();
    EXPECT_FLOAT_EQ(p.z, -3.0f);
}

TEST(DeviceTest, VoicesAreHeldOnlyWhilePlayingOrPaused)
{
    audio::Device device;
    std::string error;
    ASSERT_TRUE(device.Open("", error)) << error;
    auto buffer = device.CreateBuffer(Tone(2, 0.05), error);
    ASSERT_TRUE(buffer) << error;
    auto a = device.CreateSound(buffer, false, 0);
    auto b = device.CreateSound(buffer, true, 0);
    // Creating a sound takes no voice; one is taken only on Play.
    EXPECT_EQ(device.LiveSources(), 0u);
    a->Play(false);
    b->Play(true);
    EXPECT_EQ(device.LiveSources(), 2u);
    // The 3-D sound plays the mono mix.
    EXPECT_EQ(a->AlBuffer(), buffer->AlBuffer());
    EXPECT_EQ(b->AlBuffer(), buffer->AlMonoBuffer());
    EXPECT_NE(buffer->AlBuffer(), buffer->AlMonoBuffer());
    b->Stop();
    EXPECT_EQ(device.LiveSources(), 2u); // paused keeps its place
    // The 0.05 s non-looped tone ends by itself; WaitUntil polls until IsPlaying turns false, and
    // only then is its voice counted as given back.
    ASSERT_TRUE(WaitUntil([&] { return !a->IsPlaying(); }));
    EXPECT_EQ(device.LiveSources(), 1u);
    // Rewinding a paused sound ends the pause and releases its voice.
    b->Rewind();
    EXPECT_EQ(device.LiveSources(), 0u);
    device.Close();
    EXPECT_EQ(device.CloseErrors(), 0);
    // Sounds and buffers that outlive the device are inert.
    a->Play(false);
    EXPECT_FALSE(a->IsPlaying());
}

TEST(DeviceTest, VoicesOfSoundsThatRanToTheirEndAreTakenBackWhenTheMixerRunsOut)
{
    audio::Device device;
    std::string error;
    ASSERT_TRUE(device.Open("", error)) << error;
    auto buffer = device.CreateBuffer(Tone(1, 0.02), error);
    ASSERT_TRUE(buffer) << error;
    // More clicks than the mixer has voices, none of them asked about after it started.
    std::vector<std::unique_ptr<audio::Sound>> clicks;
    // 300 short 0.02 s clicks are started and never polled, so only the device itself can notice
    // that they ended and reclaim their voices.
    for (int i = 0; i < 300; ++i) {
        clicks.push_back(device.CreateSound(buffer, false, 0));
        clicks.back()->Play(false);
    }
    // Once they have ended, new sounds get voices again, without anyone polling the old ones.
    for (int i = 0; i < 50; ++i) {
        // Alternates positional and plain sounds, so both kinds must get a reclaimed voice.
        auto later = device.CreateSound(buffer, i % 2 == 0, 0);
        // Play is retried inside the wait until the sound holds a nonzero OpenAL source, which
        // shows a voice was free for it.
        ASSERT_TRUE(WaitUntil([&] {
            later->Play(false);
            return later->AlSource() != 0;
        })) << i;
        clicks.push_back(std::move(later));
    }
    // Whatever was reclaimed, the device never holds more than 256 voices at once.
    EXPECT_LE(device.LiveSources(), 256u);
}

TEST(DeviceTest, MusicStreamsToItsEndAndQueuesCompletion)
{
    if (!bftest::CanWriteAudio(bftest::AudioFormat::Ogg))
        GTEST_SKIP() << "this libsndfile cannot write Ogg Vorbis";
    bftest::TempDir dir;
    bftest::ToneSpec spec;
    spec.format = bftest::AudioFormat::Ogg;
    spec.seconds = 0.3;
    const auto path = dir.Path() / "track.ogg";
    ASSERT_TRUE(bftest::WriteTone(path, spec));

    audio::Device device;
    std::string error;
    ASSERT_TRUE(device.Open("", error)) << error;
    // The notifier may run on the streaming side rather than the test thread, so the count is
    // atomic.
    std::atomic<int> notified{0};
    audio::Music& music = device.GetMusic();
    music.SetEventNotifier([&] { ++notified; });
    ASSERT_TRUE(music.Play(path.string(), false, error)) << error;
    EXPECT_EQ(music.OpenCount(), 1u);
    EXPECT_TRUE(music.IsPlaying());
    // The test relies on the default ToneSpec being mono at 22050 Hz, so 0.3 s gives the 6615
    // frames checked below.
    ASSERT_TRUE(WaitUntil([&] { return notified.load() == 1; }));
    int code = 0;
    ASSERT_TRUE(music.PopEvent(code));
    EXPECT_EQ(code, audio::Music::kComplete);
    // Exactly one event is queued per completion; a second PopEvent finds the queue empty.
    EXPECT_FALSE(music.PopEvent(code));
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_GE(music.PlayedFrames(), 6615u);

    // A failed Play of a missing file must not leave a stream behind.
    EXPECT_FALSE(music.Play((dir.Path() / "missing.ogg").string(), true, error));
    EXPECT_FALSE(music.HasStream());
}

} // namespace
