/*
 * Exercises the sound manager's effects on a real device: handle numbering, a buffer cache shared
 * by path, creation flags, volume and pitch, 3-D positions and the listener, muting, one-shot and
 * preloaded sounds, start-loop-stop sequences, load failures and shutdown. Position and listener
 * changes reach OpenAL only at device.Update. Tasks such as remove-when-done and sequence steps
 * advance only at wizard.Update, which PumpUntil calls on each poll. The last tests build their
 * own device to check calls after shutdown, an unknown named output, a repeated Initialize and
 * singleton creation.
 */
#include "tests/services/sound/SoundTestSupport.h"

#include "services/base/qwDiagnostics.h"
#include "services/base/ServicesEnvironment.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

using soundtest::SoundFixture;
using soundtest::WaitUntil;
using SWHandle = SoundWizard::SWHandle;

namespace {

const qwVector3 kOrigin{0, 0, 0};

class SoundWizardTest : public SoundFixture
{
protected:
    // Always uses max distance 100 and reference distance 4, which the distance tests rely on.
    // Note that CreateSound takes frequency before use3D, the reverse of Make's own parameter
    // order.
    SWHandle Make(const std::string& file, bool use3D = false, bool frequency = false)
    {
        return wizard.CreateSound(file, frequency, use3D, kOrigin, 100.0f, 4.0f);
    }

    // Polls the pending tasks until pred holds.
    template <typename Pred> bool PumpUntil(Pred pred)
    {
        // Each poll advances the tasks by 0.01 s before testing pred.
        return WaitUntil([&] {
            wizard.Update(0.01f);
            return pred();
        });
    }
};

TEST_F(SoundWizardTest, HandlesNumberFromOneAndAMissingFileGivesNone)
{
    // Handles number from 1 in creation order; the second field stays -1 in each handle shown
    // here.
    const std::string wav = Tone("a.wav");
    EXPECT_EQ(Make(wav), (SWHandle{1, -1}));
    EXPECT_EQ(Make(wav), (SWHandle{2, -1}));

    qw::DiagnosticsCapture capture;
    // A file that fails to load gives the empty handle, names the file in a diagnostic and uses no
    // number, so the next good sound gets 3.
    SWHandle none = Make(dir.Str() + "/missing.wav");
    EXPECT_EQ(none, (SWHandle{-1, -1}));
    EXPECT_NE(capture.output.find("missing.wav"), std::string::npos);
    // Every call with it does nothing.
    wizard.PlaySound(none, true, 0);
    wizard.LoopSound(none, 0);
    wizard.StopSound(none);
    // hz starts at 7 to show that a failed GetFrequency leaves it untouched.
    std::uint32_t hz = 7;
    EXPECT_FALSE(wizard.IsPlaying(none));
    EXPECT_FALSE(wizard.SetFrequency(none, 44100));
    EXPECT_FALSE(wizard.GetFrequency(none, hz));
    EXPECT_EQ(hz, 7u);
    EXPECT_FALSE(wizard.SetSoundPosition(none, {1, 2, 3}));
    wizard.RemoveSound(none);
    // Only the two good sounds are counted, and none of these calls queued a task.
    EXPECT_EQ(wizard.GetSoundCount(), 2u);
    EXPECT_EQ(wizard.GetTaskCount(), 0u);
    // The next good sound still gets the next number.
    EXPECT_EQ(Make(wav), (SWHandle{3, -1}));
}

TEST_F(SoundWizardTest, SoundsOfOnePathShareOneCachedBuffer)
{
    const std::string wav = Tone("a.wav");
    // Both sounds point at one buffer, loaded once for the path. Once they play they share one
    // OpenAL buffer, and a second path adds a second cache entry.
    const SWHandle a = Make(wav), b = Make(wav);
    EXPECT_EQ(device.GetCacheSize(), 1u);
    ASSERT_EQ(wizard.GetSound(a)->GetBuffer(), wizard.GetSound(b)->GetBuffer());
    wizard.LoopSound(a, 0);
    wizard.LoopSound(b, 0);
    EXPECT_NE(wizard.GetSound(a)->AlBuffer(), 0u);
    EXPECT_EQ(wizard.GetSound(a)->AlBuffer(), wizard.GetSound(b)->AlBuffer());
    Make(Tone("b.wav"));
    EXPECT_EQ(device.GetCacheSize(), 2u);
}

// One row of the table: the two options passed to Make, and the flags value the created sound must
// report.
struct FlagsCase
{
    bool frequency;
    bool use3D;
    std::uint32_t flags;
};

class SoundFlagsTest : public SoundWizardTest, public testing::WithParamInterface<FlagsCase>
{
};

TEST_P(SoundFlagsTest, CreationFlagsFollowTheOptions)
{
    const SWHandle h = Make(Tone("a.wav"), GetParam().use3D, GetParam().frequency);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(wizard.GetSound(h)->Flags(), GetParam().flags);
    EXPECT_EQ(wizard.GetSound(h)->Is3D(), GetParam().use3D);
}

// The four rows cover every combination of the two options.
INSTANTIATE_TEST_SUITE_P(Options, SoundFlagsTest,
                         testing::Values(FlagsCase{true, true, 0x200B0}, FlagsCase{false, false, 0x80},
                                         FlagsCase{true, false, 0xA0}, FlagsCase{false, true, 0x20090}));

TEST_F(SoundWizardTest, PlaySoundOnceWhileMutedCreatesNothing)
{
    const std::string wav = Tone("a.wav");
    wizard.SetSoundMuted(true);
    // Both forms of PlaySoundOnce give the empty handle while muted; the out form overwrites the
    // caller's {5, 5}. No sound or task is made.
    EXPECT_EQ(wizard.PlaySoundOnce(wav, 0, false, kOrigin, true), (SWHandle{-1, -1}));
    SWHandle out{5, 5};
    wizard.PlaySoundOnce(out, wav, 0, true, kOrigin, false);
    EXPECT_EQ(out, (SWHandle{-1, -1}));
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    EXPECT_EQ(wizard.GetTaskCount(), 0u);
}

TEST_F(SoundWizardTest, PositionalPlaySoundOnceGetsItsDistancesAtTheNextUpdate)
{
    // Right after the play the source has neither the 100 and 4 distances nor the position. The
    // next device.Update applies them, with z negated, so 3 becomes -3.
    const SWHandle h = wizard.PlaySoundOnce(Tone("long.wav", 2.0), 0, true, {1, 2, 3}, false);
    audio::Sound* sound = wizard.GetSound(h);
    ASSERT_TRUE(sound);
    ASSERT_TRUE(sound->IsPlaying());
    EXPECT_NE(sound->AlMaxDistance(), 100.0f);
    EXPECT_NE(sound->AlReferenceDistance(), 4.0f);
    device.Update();
    EXPECT_FLOAT_EQ(sound->AlMaxDistance(), 100.0f);
    EXPECT_FLOAT_EQ(sound->AlReferenceDistance(), 4.0f);
    EXPECT_FLOAT_EQ(sound->AlPosition().z, -3.0f);
}

// A volume in hundredths of a decibel and the gain it must give.
struct VolumeCase
{
    int volume;
    float gain;
};

class SoundVolumeTest : public SoundWizardTest, public testing::WithParamInterface<VolumeCase>
{
};

TEST_P(SoundVolumeTest, HundredthsOfADecibelBecomeAGain)
{
    const SWHandle h = Make(Tone("long.wav", 2.0));
    wizard.PlaySound(h, false, GetParam().volume);
    EXPECT_NEAR(wizard.GetSound(h)->AlGain(), GetParam().gain, 1e-4);
}

// The gain is 10^(volume/2000): -2000 gives 0.1 and 0 gives 1. 500 also gives 1, and -10000 and
// -20000 give a gain within 1e-4 of zero.
INSTANTIATE_TEST_SUITE_P(Levels, SoundVolumeTest,
                         testing::Values(VolumeCase{-2000, 0.1f}, VolumeCase{0, 1.0f}, VolumeCase{500, 1.0f},
                                         VolumeCase{-10000, 0.0f}, VolumeCase{-20000, 0.0f}));

TEST_F(SoundWizardTest, TheMasterVolumeScalesEffectsButNotTheMusic)
{
    const SWHandle h = Make(Tone("long.wav", 2.0));
    wizard.PlaySound(h, false, 0);
    Tone("music/track.ogg", 2.0, 1, bftest::AudioFormat::Ogg);
    ASSERT_TRUE(wizard.SetMusicDirectory(dir.Str() + "/music"));
    ASSERT_TRUE(wizard.PlayMusic());
    const float musicGain = Platform().GetMusic().AlGain();

    // SetVolume(-1000) scales effects at once by 10^(-1000/2000), about 0.3162, and leaves the
    // music gain untouched. A sound started later at -2000 gets 0.1 × 0.3162, about 0.03162.
    EXPECT_TRUE(wizard.SetVolume(-1000));
    EXPECT_NEAR(wizard.GetSound(h)->AlGain(), 0.3162f, 1e-3);
    EXPECT_FLOAT_EQ(Platform().GetMusic().AlGain(), musicGain);
    // A sound started later gets it too.
    const SWHandle later = Make(Tone("long.wav", 2.0));
    wizard.PlaySound(later, false, -2000);
    EXPECT_NEAR(wizard.GetSound(later)->AlGain(), 0.03162f, 1e-4);
}

TEST_F(SoundWizardTest, FrequencyIsAPitchOverTheFileRate)
{
    // The pitch is the requested rate over the file rate: 44100 / 22050 = 2.0. 50 Hz is refused,
    // and 0 restores the file's own rate, which is pitch 1.
    const SWHandle h = Make(Tone("long.wav", 2.0), false, true);
    std::uint32_t hz = 0;
    ASSERT_TRUE(wizard.GetFrequency(h, hz));
    EXPECT_EQ(hz, 22050u);
    EXPECT_TRUE(wizard.SetFrequency(h, 44100));
    wizard.PlaySound(h, false, 0);
    EXPECT_FLOAT_EQ(wizard.GetSound(h)->AlPitch(), 2.0f);
    ASSERT_TRUE(wizard.GetFrequency(h, hz));
    EXPECT_EQ(hz, 44100u);
    EXPECT_FALSE(wizard.SetFrequency(h, 50));
    EXPECT_TRUE(wizard.SetFrequency(h, 0)); // back to the file's own rate
    EXPECT_FLOAT_EQ(wizard.GetSound(h)->AlPitch(), 1.0f);
}

TEST_F(SoundWizardTest, SoundPositionWaitsForTheDeviceUpdateAndFlipsZ)
{
    // The new position is stored, and it reaches the source only at the next device.Update, with z
    // negated. A flat sound rejects any position.
    const SWHandle h = Make(Tone("long.wav", 2.0), true);
    wizard.PlaySound(h, false, 0);
    device.Update();
    audio::Sound* sound = wizard.GetSound(h);
    ASSERT_TRUE(wizard.SetSoundPosition(h, {1, 2, 3}));
    EXPECT_FLOAT_EQ(sound->AlPosition().x, 0.0f);
    device.Update();
    const qwVector3 p = sound->AlPosition();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, -3.0f);
    // A flat sound has no position.
    EXPECT_FALSE(wizard.SetSoundPosition(Make(Tone("long.wav", 2.0)), {1, 2, 3}));
}

TEST_F(SoundWizardTest, ListenerFrontIsMirroredAtTheNextUpdate)
{
    qwVector3 at, up;
    // A front of (0, 0, -1) arrives at z = +1. A later orientation and position change nothing on
    // the listener until device.Update, after which the front is mirrored to z = -1 and position z
    // 6 becomes -6.
    ASSERT_TRUE(wizard.SetListenerOrientation({0, 0, -1}, {0, 1, 0}));
    device.Update();
    Platform().AlListenerOrientation(at, up);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    ASSERT_TRUE(wizard.SetListenerOrientation({0, 0, 1}, {0, 1, 0}));
    ASSERT_TRUE(wizard.SetListenerPosition({4, 5, 6}));
    Platform().AlListenerOrientation(at, up);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    device.Update();
    Platform().AlListenerOrientation(at, up);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.z, -1.0f);
    EXPECT_FLOAT_EQ(Platform().AlListenerPosition().z, -6.0f);

    // A wizard initialised with false for 3-D refuses listener changes.
    SoundWizard flat;
    flat.Initialize(&device, false);
    EXPECT_FALSE(flat.SetListenerPosition({1, 1, 1}));
    EXPECT_FALSE(flat.SetListenerOrientation({0, 0, 1}, {0, 1, 0}));
}

struct DistanceCase
{
    float distance;
    float gain;
};

class MaxDistanceTest : public SoundWizardTest, public testing::WithParamInterface<DistanceCase>
{
};

// Past the maximum distance of 100 given in Make, the source gain itself drops to zero. At 50 the
// 0.1 from the -2000 volume stands.
TEST_P(MaxDistanceTest, BeyondTheMaximumDistanceASoundIsSilent)
{
    const SWHandle h = Make(Tone("long.wav", 2.0), true);
    wizard.PlaySound(h, false, -2000);
    ASSERT_TRUE(wizard.SetSoundPosition(h, {GetParam().distance, 0, 0}));
    device.Update();
    EXPECT_NEAR(wizard.GetSound(h)->AlGain(), GetParam().gain, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Distances, MaxDistanceTest,
                         testing::Values(DistanceCase{150.0f, 0.0f}, DistanceCase{50.0f, 0.1f}));

TEST_F(SoundWizardTest, MutingStopsALoopAndUnmutingDoesNotRestartIt)
{
    // Records each SetGuiSoundOn call; the expected list shows muting sends false and unmuting
    // sends true.
    struct GuiSound : IServicesGuiSound
    {
        std::vector<bool> clicks;
        void SetGuiSoundOn(bool on) override { clicks.push_back(on); }
    } guiSound;
    const std::vector<bool>& guiClicks = guiSound.clicks;
    ServicesEnvironment::Get().SetGuiSound(&guiSound);
    const SWHandle engine = Make(Tone("engine.wav", 0.5));
    wizard.LoopSound(engine, 0);
    ASSERT_TRUE(wizard.IsPlaying(engine));
    wizard.SetSoundMuted(true);
    EXPECT_FALSE(wizard.IsPlaying(engine));
    EXPECT_TRUE(wizard.GetSound(engine)->IsPaused()); // the position is kept
    EXPECT_TRUE(wizard.IsSoundMuted());
    wizard.SetSoundMuted(false);
    // Unmuting leaves the paused loop paused.
    EXPECT_FALSE(wizard.IsPlaying(engine));
    EXPECT_EQ(guiClicks, (std::vector<bool>{false, true}));
    ServicesEnvironment::Get().SetGuiSound(nullptr);
}

TEST_F(SoundWizardTest, PlaySoundResumesAndNeverRestartsButLoopSoundRewinds)
{
    const SWHandle h = Make(Tone("long.wav", 3.0));
    audio::Sound* sound = wizard.GetSound(h);
    wizard.PlaySound(h, false, 0);
    // Waiting past 2000 samples gives a position that a restart would visibly reset.
    ASSERT_TRUE(WaitUntil([&] { return sound->AlSampleOffset() > 2000; }));
    wizard.PlaySound(h, false, 0); // already playing: no restart
    EXPECT_GT(sound->AlSampleOffset(), 2000);
    wizard.StopSound(h);
    const int stoppedAt = sound->AlSampleOffset();
    EXPECT_FALSE(wizard.IsPlaying(h));
    // After StopSound, PlaySound resumes at or after the stopped offset and does not loop.
    // LoopSound instead rewinds, turns looping on and plays.
    wizard.PlaySound(h, false, 0);
    EXPECT_TRUE(wizard.IsPlaying(h));
    EXPECT_GE(sound->AlSampleOffset(), stoppedAt);
    EXPECT_FALSE(sound->AlLooping());

    wizard.StopSound(h);
    wizard.LoopSound(h, 0);
    EXPECT_LT(sound->AlSampleOffset(), stoppedAt);
    EXPECT_TRUE(sound->AlLooping());
    EXPECT_TRUE(wizard.IsPlaying(h));
}

TEST_F(SoundWizardTest, ARemoveWhenDoneSoundGoesEvenIfNoPollSawItPlaying)
{
    const SWHandle click = Make(Tone("click.wav", 0.05));
    // The 0.05 s click may finish before any Update sees it playing. The first Update after it
    // stops still removes the sound and its task and frees the source.
    wizard.PlaySound(click, true, 0);
    EXPECT_EQ(wizard.GetTaskCount(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return !wizard.GetSound(click)->IsPlaying(); }));
    wizard.Update(0.1f);
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    EXPECT_EQ(wizard.GetTaskCount(), 0u);
    EXPECT_EQ(Platform().LiveSources(), 0u);
}

// A one-shot sound that ended is kept, with its entry and its task, for the next play of the same
// samples made the same way: that play gets a new number and the same sound, placed anew.
TEST_F(SoundWizardTest, AOneShotThatEndedServesTheNextPlayOfItsFile)
{
    const std::string click = Tone("click.wav", 0.05);
    const SWHandle first = wizard.PlaySoundOnce(click, 0, true, {1, 2, 3}, true);
    const audio::Sound* sound = wizard.GetSound(first);
    ASSERT_NE(sound, nullptr);
    // Once the task ends, the handle resolves to nothing and no source is live, yet the sound
    // object is held for reuse.
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetTaskCount() == 0; }));
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    EXPECT_EQ(wizard.GetSound(first), nullptr);
    EXPECT_EQ(Platform().LiveSources(), 0u);

    // The same file played the same way gets a higher number and the very same sound, which is
    // moved to the new position when 3-D is enabled.
    const SWHandle second = wizard.PlaySoundOnce(click, 0, true, {4, 5, 6}, true);
    EXPECT_GT(second.iHandle, first.iHandle);
    EXPECT_EQ(wizard.GetSound(second), sound);
    EXPECT_EQ(wizard.GetSoundCount(), 1u);
    EXPECT_EQ(wizard.GetTaskCount(), 1u);
    if (wizard.Is3DSoundEnabled()) {
        EXPECT_EQ(sound->Position(), (qwVector3{4, 5, 6}));
    }
    // Made another way (without 3-D), or of other samples, a play makes a sound of its own.
    const SWHandle flat = wizard.PlaySoundOnce(click, 0, false, kOrigin, true);
    const SWHandle other = wizard.PlaySoundOnce(Tone("other.wav", 0.05), 0, true, kOrigin, true);
    EXPECT_NE(wizard.GetSound(flat), sound);
    EXPECT_NE(wizard.GetSound(other), sound);
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetTaskCount() == 0; }));
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    EXPECT_EQ(Platform().LiveSources(), 0u);
}

// Sounds preloaded are put by ready: as many plays at once as were preloaded take them, and only
// a further one makes a sound.
TEST_F(SoundWizardTest, PreloadedSoundsServeThatManyPlaysAtOnce)
{
    const std::string scrape = Tone("scrape.wav", 1.0);
    // Preloading three makes no live sound or source. The first three plays take three different
    // sounds, and the fourth makes a new one, for a count of four.
    wizard.Preload(scrape, true, 3);
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    EXPECT_EQ(Platform().LiveSources(), 0u);
    std::vector<const audio::Sound*> played;
    for (int i = 0; i < 3; ++i)
        played.push_back(wizard.GetSound(wizard.PlaySoundOnce(scrape, 0, true, kOrigin, true)));
    const audio::Sound* fourth = wizard.GetSound(wizard.PlaySoundOnce(scrape, 0, true, kOrigin, true));
    ASSERT_EQ(std::count(played.begin(), played.end(), nullptr), 0);
    std::sort(played.begin(), played.end());
    EXPECT_EQ(std::unique(played.begin(), played.end()), played.end()) << "three different sounds";
    EXPECT_NE(fourth, nullptr);
    EXPECT_EQ(std::count(played.begin(), played.end(), fourth), 0) << "the fourth is made";
    EXPECT_EQ(wizard.GetSoundCount(), 4u);
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetTaskCount() == 0; }));
}

TEST_F(SoundWizardTest, RemoveWhenDoneTasksOnlyForStartedSoundsThatStillExist)
{
    SWHandle h = Make(Tone("long.wav", 2.0));
    // A remove-when-done play while muted starts nothing, so no task is queued.
    wizard.SetSoundMuted(true);
    wizard.PlaySound(h, true, 0);
    EXPECT_EQ(wizard.GetTaskCount(), 0u);
    wizard.SetSoundMuted(false);

    wizard.PlaySound(h, true, 0);
    ASSERT_EQ(wizard.GetTaskCount(), 1u);
    // The task stays while the sound is still playing.
    wizard.Update(0.01f);
    EXPECT_EQ(wizard.GetTaskCount(), 1u); // still playing
    // RemoveSound clears the handle it is given, so a copy is passed.
    SWHandle owner = h;
    wizard.RemoveSound(owner);
    // With the sound gone, the next Update drops its task.
    wizard.Update(0.01f);
    EXPECT_EQ(wizard.GetTaskCount(), 0u);
}

TEST_F(SoundWizardTest, RemoveSoundClearsTheHandleOnce)
{
    const SWHandle keep = Make(Tone("a.wav"));
    SWHandle h = Make(Tone("a.wav"));
    wizard.LoopSound(h, 0);
    // RemoveSound resets the handle it is given to {-1, -1}, so a second call with it removes
    // nothing. The three-argument form clears its handle too.
    wizard.RemoveSound(h);
    EXPECT_EQ(h, (SWHandle{-1, -1}));
    EXPECT_EQ(wizard.GetSoundCount(), 1u);
    wizard.RemoveSound(h);
    EXPECT_EQ(wizard.GetSoundCount(), 1u);
    EXPECT_TRUE(wizard.GetSound(keep));
    SWHandle other = keep;
    wizard.RemoveSound(other, 0, 0);
    EXPECT_EQ(other.iHandle, -1);
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
}

TEST_F(SoundWizardTest, SequenceOfStartAndStopPlaysBothThenEnds)
{
    // With no loop part, the sequence shares number 1 with its start part, and the stop part gets
    // 2.
    const SWHandle seq =
        wizard.CreateSequence(Tone("start.wav", 0.1), "", Tone("stop.wav", 0.5), 7, false, kOrigin, 100.0f, 4.0f);
    ASSERT_EQ(seq, (SWHandle{1, -1}));
    const SWHandle stop{2, -1};
    // One task drives the parts: the start plays, then the stop, and the task ends with both
    // sounds and the sequence still loaded.
    wizard.PlaySequence(seq, 12345);
    EXPECT_TRUE(wizard.IsPlaying(seq));
    EXPECT_EQ(wizard.GetTaskCount(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return wizard.IsPlaying(stop); }));
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetTaskCount() == 0; }));
    // The sequence and its sounds stay loaded.
    EXPECT_EQ(wizard.GetSoundCount(), 2u);
    EXPECT_EQ(wizard.GetSequenceCount(), 1u);
}

TEST_F(SoundWizardTest, SequenceLoopRunsUntilStoppedThenTheStopPartPlays)
{
    const SWHandle seq = wizard.CreateSequence(Tone("start.wav", 0.05), Tone("loop.wav", 0.05), Tone("stop.wav", 0.5),
                                               0, false, kOrigin, 100.0f, 4.0f);
    // The loop and stop parts take numbers 2 and 3 after the start part's 1.
    const SWHandle loop{2, -1}, stop{3, -1};
    wizard.PlaySequence(seq, 0);
    ASSERT_TRUE(PumpUntil([&] { return wizard.IsPlaying(loop); }));
    EXPECT_TRUE(wizard.GetSound(loop)->AlLooping());
    // The loop outlasts its own length many times.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    wizard.Update(0.2f);
    EXPECT_TRUE(wizard.IsPlaying(loop));
    EXPECT_FALSE(wizard.IsPlaying(stop));
    // Stopping the loop part is what hands over to the stop part.
    wizard.StopSound(loop);
    ASSERT_TRUE(PumpUntil([&] { return wizard.IsPlaying(stop); }));
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetTaskCount() == 0; }));
}

TEST_F(SoundWizardTest, SequenceOfAStartPartOnlyEndsAfterIt)
{
    // With only a start part, the task ends once that part is done.
    const SWHandle seq = wizard.CreateSequence(Tone("start.wav", 0.05), "", "", 0, false, kOrigin, 100.0f, 4.0f);
    wizard.PlaySequence(seq, 0);
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetTaskCount() == 0; }));
}

TEST_F(SoundWizardTest, SequenceWithoutAStartPartIsKeptUnderItsLoopPart)
{
    // One sound already holds number 1, so the loop part gets 2 and the sequence is found under
    // it; the 3-D option applies to it.
    Make(Tone("other.wav"));
    const SWHandle seq =
        wizard.CreateSequence("", Tone("loop.wav", 0.05), Tone("stop.wav", 0.5), 0, true, kOrigin, 100.0f, 4.0f);
    EXPECT_EQ(seq, (SWHandle{2, -1}));
    EXPECT_EQ(wizard.GetSequenceCount(), 1u);
    EXPECT_TRUE(wizard.GetSound(seq)->Is3D());
    const SWHandle stop{3, -1};
    wizard.PlaySequence(seq, 0);
    ASSERT_TRUE(PumpUntil([&] { return wizard.IsPlaying(seq); }));
    wizard.StopSound(seq);
    ASSERT_TRUE(PumpUntil([&] { return wizard.IsPlaying(stop); }));
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetTaskCount() == 0; }));

    // RemoveSequence takes its two parts with it, leaving only other.wav.
    wizard.RemoveSequence(seq);
    EXPECT_EQ(wizard.GetSequenceCount(), 0u);
    EXPECT_EQ(wizard.GetSoundCount(), 1u);
}

TEST_F(SoundWizardTest, PlaySequenceOnceWhileMutedCreatesNothing)
{
    wizard.SetSoundMuted(true);
    EXPECT_EQ(wizard.PlaySequenceOnce(Tone("a.wav"), "", "", 0, false, kOrigin), (SWHandle{-1, -1}));
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    wizard.SetSoundMuted(false);
    const SWHandle seq = wizard.PlaySequenceOnce(Tone("a.wav"), "", "", 0, false, kOrigin);
    // Unmuted, the same call gives a valid handle and one task.
    EXPECT_TRUE(seq.IsValid());
    EXPECT_EQ(wizard.GetTaskCount(), 1u);
}

TEST_F(SoundWizardTest, AThousandSoundsOfOneFileAllGetHandles)
{
    const std::string wav = Tone("a.wav", 0.5);
    SWHandle last;
    // Each of the 1000 sounds, alternating 3-D and flat, gets a handle, the last numbered 1000,
    // and all share one cached buffer.
    for (int i = 0; i < 1000; ++i) {
        last = Make(wav, i % 2 == 0);
        ASSERT_TRUE(last.IsValid()) << i;
    }
    EXPECT_EQ(last.iHandle, 1000);
    EXPECT_EQ(device.GetCacheSize(), 1u);
    wizard.PlaySound(last, false, 0);
    EXPECT_TRUE(wizard.IsPlaying(last));
}

TEST_F(SoundWizardTest, BadWavFilesFailWithOneDiagnosticEach)
{
    // Garbage, a three-channel tone and an empty file each fail with exactly one diagnostic line
    // and add nothing to the cache.
    const std::string garbage = dir.Write("bad.wav", std::string(200, 'x')).string();
    const std::string threeChannels = Tone("three.wav", 0.05, 3);
    const std::string empty = dir.Write("empty.wav", std::string()).string();
    for (const std::string& file : {garbage, threeChannels, empty}) {
        qw::DiagnosticsCapture capture;
        EXPECT_EQ(Make(file), (SWHandle{-1, -1})) << file;
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
    }
    EXPECT_EQ(device.GetCacheSize(), 0u);
}

// A button's sound that is missing or empty, played at each of ten clicks: the file is named once
// and no sound is made of it; the file is tried again after a shutdown.
TEST_F(SoundWizardTest, AFileThatFailedToLoadIsNamedOncePerRun)
{
    const std::string missing = dir.Str() + "/missing_click.wav";
    const std::string empty = dir.Write("empty_click.wav", std::string()).string();
    // Ten clicks on a missing or empty file name it once and write one line in all. A shutdown and
    // a new Initialize forget the failure, so the next try names the file again.
    for (const std::string& file : {missing, empty}) {
        qw::DiagnosticsCapture capture;
        for (int click = 0; click < 10; ++click)
            EXPECT_FALSE(wizard.PlaySoundOnce(file, 0, false, {0.0f, 0.0f, 0.0f}, true).IsValid()) << click;
        const std::string name = std::filesystem::path(file).filename().string();
        std::size_t named = 0;
        for (std::size_t at = capture.output.find(name); at != std::string::npos;
             at = capture.output.find(name, at + 1))
            ++named;
        EXPECT_EQ(named, 1u) << capture.output;
        EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1) << capture.output;
    }
    EXPECT_EQ(wizard.GetSoundCount(), 0u);

    wizard.Shutdown();
    device.Shutdown();
    ASSERT_TRUE(device.Initialize(nullptr));
    wizard.Initialize(&device, true);
    qw::DiagnosticsCapture again;
    EXPECT_FALSE(wizard.PlaySoundOnce(missing, 0, false, {0.0f, 0.0f, 0.0f}, true).IsValid());
    EXPECT_NE(again.output.find("missing_click.wav"), std::string::npos) << again.output;
}

TEST_F(SoundWizardTest, ShutdownReleasesEverySoundAndTask)
{
    // Shutdown releases both the playing remove-when-done sound and the sequence, leaving no
    // OpenAL source live.
    const SWHandle h = Make(Tone("long.wav", 2.0), true);
    wizard.PlaySound(h, true, 0);
    wizard.CreateSequence(Tone("a.wav"), "", "", 0, false, kOrigin, 100.0f, 4.0f);
    wizard.Shutdown();
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    EXPECT_EQ(wizard.GetTaskCount(), 0u);
    EXPECT_EQ(Platform().LiveSources(), 0u);
}

TEST(SoundShutdownTest, EverySoundCallAfterShutdownDoesNothingOnceTheDeviceIsGone)
{
    // As at the application's shut-down: the manager shuts down, the device is deleted, and a
    // static destructor still asks for sound afterwards.
    bftest::TempDir dir;
    bftest::ToneSpec spec;
    const auto wav = dir.Path() / "click.wav";
    ASSERT_TRUE(bftest::WriteTone(wav, spec));
    dir.MakeDir("music");
    spec.format = bftest::AudioFormat::Ogg;
    ASSERT_TRUE(bftest::WriteTone(dir.Path() / "music" / "1.ogg", spec));

    auto device = std::make_unique<qwAudioDevice>();
    ASSERT_TRUE(device->Initialize(nullptr));
    SoundWizard wizard;
    wizard.Initialize(device.get(), true);
    ASSERT_TRUE(wizard.SetMusicDirectory(dir.Str() + "/music"));
    ASSERT_TRUE(wizard.PlayMusic());
    // The wizard shuts down first and the device is then destroyed. Every later call must return
    // without effect and without reaching the destroyed device.
    wizard.Shutdown();
    device.reset();

    EXPECT_EQ(wizard.CreateSound(wav.string(), true, true, kOrigin, 100.0f, 4.0f), (SWHandle{-1, -1}));
    SWHandle once;
    wizard.PlaySoundOnce(once, wav.string(), 0, false, kOrigin, true);
    EXPECT_EQ(once, (SWHandle{-1, -1}));
    EXPECT_EQ(wizard.PlaySequenceOnce(wav.string(), "", wav.string(), 0, false, kOrigin), (SWHandle{-1, -1}));
    EXPECT_FALSE(wizard.SetVolume(-100));
    wizard.SetMusicVolume(-100);
    EXPECT_FALSE(wizard.SetListenerPosition({1, 2, 3}));
    EXPECT_FALSE(wizard.SetListenerOrientation({0, 0, 1}, {0, 1, 0}));
    EXPECT_FALSE(wizard.PlayMusic());
    wizard.EndOfTrack();
    wizard.SetMusicMuted(true);
    wizard.SetMusicMuted(false);
    wizard.StopMusic();
    wizard.Update(0.1f);
    EXPECT_FALSE(wizard.IsMusicPlaying());
    EXPECT_EQ(wizard.GetSoundCount(), 0u);
    EXPECT_EQ(wizard.GetTaskCount(), 0u);
}

} // namespace

namespace {

TEST(SoundDeviceOpenTest, ANamedDeviceThatDoesNotExistFailsAndTheGameGoesOn)
{
    qwAudioDevice device;
    // Naming an output device that does not exist makes Initialize fail, so the wizard gives the
    // empty handle and refuses a volume change. Clearing the options lets the same object
    // initialise on the default device.
    device.SetOpenOptions({"No Such Output Device", false});
    EXPECT_FALSE(device.Initialize(nullptr));
    SoundWizard wizard;
    wizard.Initialize(&device, true);
    EXPECT_EQ(wizard.CreateSound("a.wav", false, false, {0, 0, 0}, 100.0f, 4.0f), (SWHandle{-1, -1}));
    EXPECT_FALSE(wizard.SetVolume(0));
    device.SetOpenOptions({});
    EXPECT_TRUE(device.Initialize(nullptr));
}

TEST(SoundDeviceOpenTest, InitializeTwiceKeepsOneDevice)
{
    qwAudioDevice device;
    // A second Initialize succeeds and keeps the first platform device.
    ASSERT_TRUE(device.Initialize(nullptr));
    audio::Device* first = device.GetPlatformDevice();
    EXPECT_TRUE(device.Initialize(nullptr));
    EXPECT_EQ(device.GetPlatformDevice(), first);
    device.Shutdown();
    EXPECT_EQ(device.GetShutdownErrors(), 0);
}

TEST(SoundDeviceOpenTest, GetInstanceMakesTheDeviceOnFirstUse)
{
    // No instance exists before the first GetInstance; that call makes one, later calls return the
    // same one, and deleting it clears the singleton.
    ASSERT_EQ(qwSingleton<qwAudioDevice>::GetInstance(), nullptr);
    qwAudioDevice* device = qwAudioDevice::GetInstance();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(qwAudioDevice::GetInstance(), device);
    delete device;
    EXPECT_EQ(qwSingleton<qwAudioDevice>::GetInstance(), nullptr);
}

} // namespace
