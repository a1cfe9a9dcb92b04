/*
 * Drives the sound manager's music playlist end to end on a real device. The fixture sets itself
 * as the services message sink before the base fixture initialises the device, so the device's
 * music handler is recorded in handlers. Pump then stands in for the application's message loop:
 * it takes window events and calls that handler on the test's own thread. Tests write folders of
 * generated Ogg or MP3 tones and set them as the music directory. PumpUntil waits for track ends
 * to advance the playlist, and checks read the player's open count, its current file and its gain.
 */
#include "tests/services/sound/SoundTestSupport.h"

#include "platform/window/AppEvents.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/ServicesEnvironment.h"

#include <thread>

using soundtest::SoundFixture;
using soundtest::WaitUntil;

namespace {

// Returns false when tail is longer than s, and the && stops the compare offset from going below
// zero. Folder uses it to write names ending in .mp3 as MP3 and all others as Ogg.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A sound manager whose music messages travel the real road: the feeder posts the window layer's
// message, the test's loop takes it from the queue and calls the handler that the device
// registered, as the application's pump does.
class MusicTest : public SoundFixture, public IServicesMessages
{
protected:
    // SetMessages must come before SoundFixture::SetUp, because device.Initialize registers its
    // music handler through the services sink, and the assertion wants exactly one registration.
    // Events left on the window queue by earlier work are drained, so Pump only sees this test's
    // messages.
    void SetUp() override
    {
        ServicesEnvironment::Get().SetMessages(this);
        SoundFixture::SetUp();
        ASSERT_EQ(handlers.size(), 1u);
        EXPECT_EQ(handlers[0].first, 0x8001u);
        window::Event e;
        while (window::PollEvent(e)) {
        }
    }

    // The device shuts down while the sink is still set, in the reverse order of SetUp; the sink
    // is then cleared so the environment no longer points at this fixture once it is gone.
    void TearDown() override
    {
        SoundFixture::TearDown();
        ServicesEnvironment::Get().SetMessages(nullptr);
    }

    // Registrations are kept in order; SetUp checks their count, and Pump calls every entry whose
    // id matches the message.
    void AddMessageHandler(std::uint32_t id, MessageHandler handler) override
    {
        handlers.emplace_back(id, std::move(handler));
    }

    // Takes every waiting event and dispatches the music messages; returns how many it dispatched.
    int Pump()
    {
        int dispatched = 0;
        window::Event e;
        // Every waiting event is taken off the queue, and any that is not the music message is
        // dropped. A music message goes to each handler registered under its id, with wParam and
        // lParam narrowed to the handler's parameter types.
        while (window::PollEvent(e)) {
            if (e.kind != window::EventKind::AppMessage || e.message != qwAudioDevice::kMusicMessage)
                continue;
            for (auto& [id, handler] : handlers)
                if (id == e.message) {
                    // The thread is recorded at each dispatch, so a test can show the handler ran
                    // on the pumping thread rather than on whichever thread posted the message.
                    handlerThreads.push_back(std::this_thread::get_id());
                    handler(static_cast<std::uint32_t>(e.wParam), static_cast<std::int32_t>(e.lParam));
                    ++dispatched;
                }
        }
        return dispatched;
    }

    // Each poll of WaitUntil pumps first, so pred sees the playlist after every waiting music
    // message has been handled.
    template <typename Pred> bool PumpUntil(Pred pred)
    {
        return WaitUntil([&] {
            Pump();
            return pred();
        });
    }

    // A music folder below the scratch folder holding tones of the given names and lengths.
    std::string Folder(const std::string& name, const std::vector<std::pair<std::string, double>>& tracks)
    {
        // Each track is a mono tone of the given length. MakeDir still runs when tracks is empty.
        // The returned path joins with '/', but the playlist joins folder and file with a
        // backslash, so tests compare the current file against folder plus a backslash and the
        // name.
        for (const auto& [file, seconds] : tracks)
            Tone(name + "/" + file, seconds, 1,
                 EndsWith(file, ".mp3") ? bftest::AudioFormat::Mp3 : bftest::AudioFormat::Ogg);
        dir.MakeDir(name);
        return dir.Str() + "/" + name;
    }

    audio::Music& Music() { return Platform().GetMusic(); }

    // Music handlers in registration order, each paired with its message id.
    std::vector<std::pair<std::uint32_t, qwAudioDevice::MessageHandler>> handlers;
    // Thread id of each dispatch Pump made, in order.
    std::vector<std::thread::id> handlerThreads;
};

TEST_F(MusicTest, PlaylistTakesOggThenMp3EachSortedWithoutRegardToCase)
{
    // notes.txt is left out, and the two kinds are grouped with all Ogg ahead of all MP3. Within
    // each kind the sort ignores case, so A.OGG comes before b.ogg and a.mp3 before c.mp3. The
    // paths stay relative, resolved against the folder set by ScopedCurrentDir.
    for (const char* name : {"b.ogg", "A.OGG", "c.mp3", "a.mp3", "notes.txt"})
        dir.Write(std::string("dir/") + name, "x");
    dir.MakeDir("empty");
    bftest::ScopedCurrentDir cwd(dir.Path());
    ASSERT_TRUE(wizard.SetMusicDirectory("dir"));
    EXPECT_EQ(wizard.GetPlaylist(), (std::vector<std::string>{"dir\\A.OGG", "dir\\b.ogg", "dir\\a.mp3", "dir\\c.mp3"}));
    EXPECT_EQ(wizard.GetPlaylistPosition(), 0u);
    // The same folder again returns false. A folder with no tracks also returns false and empties
    // the playlist, so PlayMusic has nothing to start. A missing folder fails as well.
    EXPECT_FALSE(wizard.SetMusicDirectory("dir"));
    EXPECT_FALSE(wizard.SetMusicDirectory("empty"));
    EXPECT_TRUE(wizard.GetPlaylist().empty());
    EXPECT_FALSE(wizard.PlayMusic());
    EXPECT_FALSE(wizard.SetMusicDirectory("missing"));
}

TEST_F(MusicTest, PlayMusicNeedsTracksAndNoMute)
{
    // No folder has been set yet, so there is nothing to play.
    EXPECT_FALSE(wizard.PlayMusic());
    const std::string folder = Folder("m", {{"1.ogg", 2.0}});
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    // While muted, PlayMusic refuses and the playlist is not marked active.
    wizard.SetMusicMuted(true);
    EXPECT_FALSE(wizard.PlayMusic());
    EXPECT_FALSE(wizard.IsMusicActive());
    wizard.SetMusicMuted(false);
    EXPECT_TRUE(wizard.PlayMusic());
    EXPECT_TRUE(wizard.IsMusicActive());
    EXPECT_TRUE(wizard.IsMusicPlaying());
    EXPECT_TRUE(Music().IsPlaying());
    // Playing begins at the first track of the playlist.
    EXPECT_EQ(device.GetMusicFile(), folder + "\\1.ogg");

    // Muting stops the player but leaves the playlist running; unmuting starts nothing.
    wizard.SetMusicMuted(true);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_FALSE(wizard.IsMusicPlaying());
    EXPECT_TRUE(wizard.IsMusicActive());
    wizard.SetMusicMuted(false);
    EXPECT_FALSE(Music().IsPlaying());
    // StopMusic is what clears the active state that muting left set.
    wizard.StopMusic();
    EXPECT_FALSE(wizard.IsMusicActive());
}

TEST_F(MusicTest, EachTrackEndStartsTheNextRebuiltAndThePlaylistWraps)
{
    const std::string folder = Folder("two", {{"1.ogg", 0.2}, {"2.ogg", 0.2}});
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    // -2000 hundredths of a decibel is -20 dB, a gain of 10^(-20/20) = 0.1, which is applied when
    // the track opens.
    wizard.SetMusicVolume(-2000);
    qw::DiagnosticsCapture capture;
    // OpenCount rises by one for each file the player opens, so the differences from opened count
    // the tracks started.
    const std::uint64_t opened = Music().OpenCount();
    ASSERT_TRUE(wizard.PlayMusic());
    EXPECT_NEAR(Music().AlGain(), 0.1f, 1e-4);
    EXPECT_EQ(Music().OpenCount(), opened + 1);

    // Only a dispatched message moves the playlist. The 0.2 s track ends, its message is pumped,
    // and track 2 opens with the same 0.1 gain.
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetPlaylistPosition() == 1; }));
    EXPECT_EQ(device.GetMusicFile(), folder + "\\2.ogg");
    EXPECT_EQ(Music().OpenCount(), opened + 2);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_NEAR(Music().AlGain(), 0.1f, 1e-4); // kept across tracks
    ASSERT_FALSE(handlerThreads.empty());
    EXPECT_EQ(handlerThreads.front(), std::this_thread::get_id());

    // Setting the same folder again changes nothing.
    EXPECT_FALSE(wizard.SetMusicDirectory(folder));
    EXPECT_EQ(wizard.GetPlaylistPosition(), 1u);

    // Past the last of two tracks the position wraps to 0, and 1.ogg opens again, for three opens
    // in all. No diagnostic is written on the way.
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetPlaylistPosition() == 0; }));
    EXPECT_EQ(device.GetMusicFile(), folder + "\\1.ogg");
    EXPECT_EQ(Music().OpenCount(), opened + 3);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(capture.output, "");
}

TEST_F(MusicTest, ASingleMp3ReplaysFromTheStartEachPass)
{
    // Skipped where libsndfile cannot write MPEG, since the tone cannot be made.
    if (!bftest::CanWriteAudio(bftest::AudioFormat::Mp3))
        GTEST_SKIP() << "this libsndfile has no MPEG support";
    const std::string folder = Folder("one", {{"song.mp3", 0.6}});
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    qw::DiagnosticsCapture capture;
    const std::uint64_t opened = Music().OpenCount();
    ASSERT_TRUE(wizard.PlayMusic());
    // A lone track is reopened at each end rather than resumed, so two opens after the start mean
    // one pass ended. 6615 frames is half the 0.6 s tone at the 22050 Hz default rate, so fewer
    // frames played shows it began again from zero.
    ASSERT_TRUE(PumpUntil([&] { return Music().OpenCount() == opened + 2; }));
    EXPECT_LT(Music().PlayedFrames(), 6615u); // from the start again
    ASSERT_TRUE(PumpUntil([&] { return Music().OpenCount() == opened + 3; }));
    EXPECT_EQ(device.GetMusicFile(), folder + "\\song.mp3");
    EXPECT_EQ(wizard.GetPlaylistPosition(), 0u);
    // A clean file that simply ends must not be reported as going bad.
    EXPECT_EQ(capture.output.find("part-way"), std::string::npos) << capture.output;
}

TEST_F(MusicTest, DataGoneBadPartWayEndsTheTrackAndIsLogged)
{
    if (!bftest::CanWriteAudio(bftest::AudioFormat::Mp3))
        GTEST_SKIP() << "this libsndfile has no MPEG support";
    const std::string folder = Folder("m", {{"a.mp3", 3.0}, {"b.mp3", 2.0}});
    // The final third of the 3 s tone is overwritten with a byte pattern, so decoding starts well
    // and fails later. The size check ensures enough of the file is written to have a last third
    // worth spoiling.
    std::string bytes = bftest::ReadFileText(dir.Path() / "m/a.mp3");
    ASSERT_GT(bytes.size(), 3000u);
    for (std::size_t i = bytes.size() * 2 / 3; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) & 0xff);
    dir.Write("m/a.mp3", bytes);
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    qw::DiagnosticsCapture capture;
    ASSERT_TRUE(wizard.PlayMusic());
    // The failure ends a.mp3 like a normal finish and logs a line, and the playlist moves on to
    // b.mp3.
    ASSERT_TRUE(PumpUntil([&] { return wizard.GetPlaylistPosition() == 1; }));
    EXPECT_NE(capture.output.find("went bad part-way"), std::string::npos) << capture.output;
    EXPECT_EQ(device.GetMusicFile(), folder + "\\b.mp3");
}

TEST_F(MusicTest, OnlyCompletionOrAbortEndsATrack)
{
    // The 3 s tracks keep a natural end out of the test. OnMusicMessage is called directly, so
    // events pushed onto the player are handled without the window queue.
    const std::string folder = Folder("two", {{"1.ogg", 3.0}, {"2.ogg", 3.0}});
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    ASSERT_TRUE(wizard.PlayMusic());
    // These two event codes are consumed without moving the playlist.
    Music().PushEvent(3);
    Music().PushEvent(14);
    device.OnMusicMessage(0, 0);
    EXPECT_EQ(wizard.GetPlaylistPosition(), 0u);
    // kUserAbort ends the track, and the handler starts the next one.
    Music().PushEvent(audio::Music::kUserAbort);
    device.OnMusicMessage(0, 0);
    EXPECT_EQ(wizard.GetPlaylistPosition(), 1u);
    EXPECT_EQ(device.GetMusicFile(), folder + "\\2.ogg");
}

TEST_F(MusicTest, AMessageLeftFromARebuiltStreamDoesNothing)
{
    const std::string folder = Folder("two", {{"1.ogg", 0.2}, {"2.ogg", 0.2}});
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    ASSERT_TRUE(wizard.PlayMusic());
    // The track ends and its message waits in the queue...
    ASSERT_TRUE(WaitUntil([&] { return !Music().IsPlaying(); }));
    // ...while the track is rebuilt.
    ASSERT_EQ(device.PlayFile(folder + "\\1.ogg", 0, true, [&] { wizard.EndOfTrack(); }), qwAudioResult::S_OK);
    // The old stream's message is still dispatched, yet the position and file stay where they
    // were, because a message from a stream that has since been rebuilt is ignored.
    EXPECT_GE(Pump(), 1);
    EXPECT_EQ(wizard.GetPlaylistPosition(), 0u);
    EXPECT_EQ(device.GetMusicFile(), folder + "\\1.ogg");
}

TEST_F(MusicTest, PlayFileResumesTheSameFileUnlessRebuilt)
{
    const std::string track = Folder("m", {{"long.ogg", 3.0}}) + "\\long.ogg";
    // A third argument of false lets PlayFile resume: after StopMusic, the same file continues
    // from where it stopped without a new open. A third argument of true rebuilds the stream,
    // which counts as one more open and starts before the stopped frame.
    ASSERT_EQ(device.PlayFile(track, 0, false, nullptr), qwAudioResult::S_OK);
    // More than 4000 played frames gives a stop position clearly above a fresh start.
    ASSERT_TRUE(WaitUntil([&] { return Music().PlayedFrames() > 4000; }));
    device.StopMusic();
    EXPECT_FALSE(Music().IsPlaying());
    const std::uint64_t stoppedAt = Music().PlayedFrames();
    const std::uint64_t opened = Music().OpenCount();

    ASSERT_EQ(device.PlayFile(track, 0, false, nullptr), qwAudioResult::S_OK);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Music().OpenCount(), opened);
    EXPECT_GE(Music().PlayedFrames(), stoppedAt);

    ASSERT_EQ(device.PlayFile(track, 0, true, nullptr), qwAudioResult::S_OK);
    EXPECT_EQ(Music().OpenCount(), opened + 1);
    EXPECT_LT(Music().PlayedFrames(), stoppedAt);
}

TEST_F(MusicTest, AnUnplayableTrackGivesWayToTheNext)
{
    const std::string folder = Folder("m", {{"good.ogg", 2.0}});
    // bad.ogg holds no audio data and sorts ahead of good.ogg.
    dir.Write("m/bad.ogg", std::string(500, '\x5a'));
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    ASSERT_EQ(wizard.GetPlaylist().front(), folder + "\\bad.ogg");
    // PlayMusic skips the track that fails within the same call, so position 1 is reached without
    // any pumping.
    ASSERT_TRUE(wizard.PlayMusic());
    EXPECT_EQ(device.GetMusicFile(), folder + "\\good.ogg");
    EXPECT_EQ(wizard.GetPlaylistPosition(), 1u);
    EXPECT_TRUE(Music().IsPlaying());
}

TEST_F(MusicTest, AFolderOfUnplayableTracksStopsAfterOnePass)
{
    for (const char* name : {"a.ogg", "b.ogg", "c.mp3"})
        dir.Write(std::string("bad/") + name, std::string(400, '\x33'));
    Tone("bad/d.ogg", 0.0, 1, bftest::AudioFormat::Ogg); // opens, but holds no audio
    // One pass tries four tracks: three that are no audio file and one that opens but is empty.
    // That costs four opens and logs both reasons.
    ASSERT_TRUE(wizard.SetMusicDirectory(dir.Str() + "/bad"));
    const std::uint64_t opened = Music().OpenCount();
    qw::DiagnosticsCapture capture;
    EXPECT_FALSE(wizard.PlayMusic());
    EXPECT_EQ(Music().OpenCount(), opened + 4);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_FALSE(wizard.IsMusicPlaying());
    EXPECT_FALSE(wizard.IsMusicActive());
    EXPECT_NE(capture.output.find("no track"), std::string::npos);
    EXPECT_NE(capture.output.find("holds no audio"), std::string::npos) << capture.output;
    // A second call opens no file at all; the count stays at four.
    EXPECT_FALSE(wizard.PlayMusic());
    EXPECT_EQ(Music().OpenCount(), opened + 4);
}

TEST_F(MusicTest, ShutdownJoinsTheFeederAndLaterMessagesDoNothing)
{
    const std::string folder = Folder("two", {{"1.ogg", 0.2}, {"2.ogg", 0.2}});
    ASSERT_TRUE(wizard.SetMusicDirectory(folder));
    ASSERT_TRUE(wizard.PlayMusic());
    // A looping effect and a track that has just ended leave the device with live work when it
    // shuts down.
    const auto h = wizard.CreateSound(Tone("a.wav", 1.0), false, true, {0, 0, 0}, 100.0f, 4.0f);
    wizard.LoopSound(h, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Music().IsPlaying(); }));
    // The sound manager is left as it is on purpose: the device goes first here.
    device.Shutdown();
    EXPECT_EQ(device.GetShutdownErrors(), 0);
    EXPECT_FALSE(device.IsInitialized());
    EXPECT_EQ(device.GetCacheSize(), 0u);
    // Calling the registered handler after shutdown leaves the playlist where it was.
    handlers[0].second(0, 0);
    EXPECT_EQ(wizard.GetPlaylistPosition(), 0u);
    EXPECT_EQ(device.GetPlatformDevice(), nullptr);
    // Its sounds are inert now.
    wizard.LoopSound(h, 0);
    EXPECT_FALSE(wizard.IsPlaying(h));
}

} // namespace
