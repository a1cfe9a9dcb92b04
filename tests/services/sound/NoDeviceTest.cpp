// Runs with an OpenAL driver list that names no backend, as on a machine without a sound card:
// the device cannot open and the game goes on without sound.

#include "platform/audio/Device.h"
#include "services/base/qwDiagnostics.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "tests/support/TempDir.h"
#include "tests/support/audio/AudioWriter.h"
#include "services/base/ServicesEnvironment.h"

#include <gtest/gtest.h>

namespace {

using SWHandle = SoundWizard::SWHandle;

TEST(NoDeviceTest, EveryCallIsAHarmlessNoOp)
{
    bftest::TempDir dir;
    bftest::ToneSpec spec;
    ASSERT_TRUE(bftest::WriteTone(dir.Path() / "a.wav", spec));
    spec.format = bftest::AudioFormat::Ogg;
    ASSERT_TRUE(bftest::WriteTone(dir.Path() / "music/1.ogg", spec));

    // Counts registrations, so the test can show that a failed Initialize registers no music
    // handler.
    struct Messages : IServicesMessages
    {
        int registered = 0;
        void AddMessageHandler(std::uint32_t, MessageHandler) override { ++registered; }
    } messages;
    const int& registered = messages.registered;
    ServicesEnvironment::Get().SetMessages(&messages);
    qwAudioDevice device;
    qw::DiagnosticsCapture capture;
    // Initialize fails and writes a diagnostic.
    EXPECT_FALSE(device.Initialize(nullptr));
    EXPECT_FALSE(capture.output.empty());
    EXPECT_FALSE(device.IsInitialized());
    EXPECT_EQ(registered, 0);
    ServicesEnvironment::Get().SetMessages(nullptr);

    std::unique_ptr<audio::Sound> sound;
    EXPECT_EQ(device.CreateSound(sound, dir.Str() + "/a.wav", 0x80, 0, 1), qwAudioResult::CO_E_NOTINITIALIZED);
    // An empty path gives E_INVALIDARG rather than CO_E_NOTINITIALIZED, so the argument is checked
    // before the device state.
    EXPECT_EQ(device.CreateSound(sound, "", 0x80, 0, 1), qwAudioResult::E_INVALIDARG);
    EXPECT_EQ(device.SetPrimaryBufferFormat(2, 22050, 16), qwAudioResult::CO_E_NOTINITIALIZED);
    EXPECT_FALSE(device.HasMusicPlayer());

    SoundWizard wizard;
    wizard.Initialize(&device, true);
    SWHandle h = wizard.CreateSound(dir.Str() + "/a.wav", true, true, {0, 0, 0}, 100.0f, 4.0f);
    // {-1, -1} is the handle that names no sound.
    EXPECT_EQ(h, (SWHandle{-1, -1}));
    EXPECT_EQ(wizard.PlaySoundOnce(dir.Str() + "/a.wav", 0, true, {0, 0, 0}, true), (SWHandle{-1, -1}));
    EXPECT_EQ(wizard.PlaySequenceOnce(dir.Str() + "/a.wav", dir.Str() + "/a.wav", "", 0, true, {0, 0, 0}),
              (SWHandle{-1, -1}));
    EXPECT_FALSE(wizard.SetVolume(-1000));
    wizard.SetMusicVolume(-1000);
    // The music volume is kept even though there is no device to apply it to.
    EXPECT_EQ(wizard.GetMusicVolume(), -1000);
    EXPECT_FALSE(wizard.SetListenerPosition({1, 2, 3}));
    EXPECT_FALSE(wizard.SetListenerOrientation({0, 0, 1}, {0, 1, 0}));
    // Building the playlist only reads the folder, so it succeeds, while PlayMusic fails because
    // there is no music player.
    EXPECT_TRUE(wizard.SetMusicDirectory(dir.Str() + "/music"));
    EXPECT_FALSE(wizard.PlayMusic());
    EXPECT_FALSE(wizard.IsMusicActive());
    wizard.SetSoundMuted(true);
    wizard.SetMusicMuted(true);
    // These calls have no result to check; the test passes only if each returns without effect.
    wizard.Update(0.1f);
    device.Update();
    device.OnMusicMessage(0, 0);
    wizard.Shutdown();
    device.Shutdown();
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
}

TEST(NoDeviceTest, ThePlatformLayerSaysWhy)
{
    audio::Device device;
    std::string error;
    // The platform device reports the failure through error. Buffers and music then refuse to
    // start on the unopened device.
    EXPECT_FALSE(device.Open("", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(device.IsOpen());
    audio::Pcm pcm;
    pcm.channels = 1;
    pcm.rate = 22050;
    pcm.samples.assign(100, 0);
    EXPECT_FALSE(device.CreateBuffer(pcm, error));
    EXPECT_FALSE(device.GetMusic().Play("x.ogg", true, error));
    device.Update();
    device.Close();
}

} // namespace
