#pragma once
// A sound manager on a real OpenAL device (the null backend under CTest), with WAV and music
// fixtures written into a scratch folder.

#include "platform/audio/Device.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "tests/support/TempDir.h"
#include "tests/support/audio/AudioWriter.h"

#include <gtest/gtest.h>

namespace soundtest {

using bftest::WaitUntil;

class SoundFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Initialize(nullptr));
        wizard.Initialize(&device, true);
    }

    void TearDown() override
    {
        wizard.Shutdown();
        device.Shutdown();
    }

    // A tone file below the scratch folder; returns its full path.
    std::string Tone(const std::string& name, double seconds = 0.2, int channels = 1,
                     bftest::AudioFormat format = bftest::AudioFormat::Wav16, int rate = 22050)
    {
        bftest::ToneSpec spec;
        spec.format = format;
        spec.channels = channels;
        spec.seconds = seconds;
        spec.rate = rate;
        const auto path = dir.Path() / name;
        EXPECT_TRUE(bftest::WriteTone(path, spec)) << name;
        return path.string();
    }

    audio::Device& Platform() { return *device.GetPlatformDevice(); }

    bftest::TempDir dir;
    qwAudioDevice device;
    SoundWizard wizard;
};

} // namespace soundtest
