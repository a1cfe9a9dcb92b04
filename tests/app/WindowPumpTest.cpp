// The real message pump over SDL's dummy video driver: SDL events pushed into the queue arrive at
// the application as its window messages.

#include "app/Services.h"
#include "app/qwWindowPump.h"
#include "platform/window/AppEvents.h"
#include "platform/window/Window.h"
#include "tests/app/AppHarness.h"
#include "tests/support/audio/AudioWriter.h"

#include <SDL.h>

#include <filesystem>

namespace bftest {
namespace {

// Each test gets a real window on SDL's dummy video driver, so no display is needed, and the
// application is pointed at it once the harness has set up.
class WindowPump : public AppHarness
{
protected:
    void SetUp() override
    {
        // The hint must be set before StartVideo, because the driver is chosen when video starts.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_TRUE(window::StartVideo());
        window::WindowDesc desc;
        desc.openGL = false;
        ASSERT_TRUE(mainWindow.Create(desc));
        // Window creation can leave SDL events queued; flushing them means each test reads back
        // only the events it pushed itself, so counts such as six messages hold.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        AppHarness::SetUp();
        app->SetWindow(&mainWindow);
    }
    // Teardown runs in the reverse order of SetUp: the harness first, while the window still
    // exists, then the window, then SDL.
    void TearDown() override
    {
        AppHarness::TearDown();
        mainWindow.Destroy();
        window::ShutdownSdl();
    }

    void PushWindowEvent(Uint8 which)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        // The event carries this window's id, so the pump treats it as an event for the main
        // window.
        e.window.windowID = mainWindow.Id();
        SDL_PushEvent(&e);
    }

    void PushQuit()
    {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

    window::Window mainWindow;
};

TEST_F(WindowPump, TranslatesSdlEventsIntoWindowMessages)
{
    // The pump can be built before or after the pushes, because the events wait in SDL's queue
    // until Peek reads them.
    qwWindowPump pump(*app, mainWindow);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    // The application message goes into the same queue as the SDL events, so it comes out between
    // the exposed event and the key event, in the order they were pushed.
    ASSERT_TRUE(window::PostAppMessage(window::MSG_MUSIC_END, 5, 6));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // A key-down with no key set still comes out as one Input message.
    SDL_PushEvent(&key);
    PushQuit();

    std::vector<qwAppMessage> got;
    qwAppMessage m;
    // Peek takes one message per call and returns false once the queue is empty, so this loop
    // drains everything pushed above.
    while (pump.Peek(m))
        got.push_back(m);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].kind, qwAppMessage::Kind::Activate);
    EXPECT_FALSE(got[0].active);
    EXPECT_EQ(got[1].kind, qwAppMessage::Kind::Activate);
    EXPECT_TRUE(got[1].active);
    EXPECT_EQ(got[2].kind, qwAppMessage::Kind::Paint);
    EXPECT_EQ(got[3].kind, qwAppMessage::Kind::User);
    EXPECT_EQ(got[3].id, window::MSG_MUSIC_END);
    EXPECT_EQ(got[3].wParam, 5u);
    EXPECT_EQ(got[3].lParam, 6);
    EXPECT_EQ(got[4].kind, qwAppMessage::Kind::Input);
    EXPECT_EQ(got[5].kind, qwAppMessage::Kind::Destroy);
}

TEST_F(WindowPump, MusicMessageReachesItsHandlersAndQuitEndsTheProgram)
{
    std::vector<int> calls;
    // Both handlers share one message id; the expected calls of {1, 2} show they run in the order
    // they were added.
    app->AddMessageHandler(window::MSG_MUSIC_END, [&](std::uint32_t w, std::int32_t) { calls.push_back(1); });
    app->AddMessageHandler(window::MSG_MUSIC_END, [&](std::uint32_t w, std::int32_t) { calls.push_back(2); });
    ASSERT_TRUE(window::PostAppMessage(window::MSG_MUSIC_END));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Focus is lost and then regained before the quit, so the missions must end up unpaused.
    PushQuit();

    qwWindowPump pump(*app, mainWindow);
    clock.SetStep(0.01);
    EXPECT_EQ(RunApplication(*app, pump, ""), 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(managers->missions.IsPaused());
    EXPECT_TRUE(managers->gui.GetWindows().empty()) << "the renderer's shutdown deleted every window";
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Brickfall.cfg"));
}

TEST_F(WindowPump, MusicWhoseTrackEndsBeforeTheFirstFrameGoesOnThroughThePlaylist)
{
    // The message type exists once the window's events are up, before anything can post one.
    EXPECT_NE(window::AppMessageEventType(), 0u);
    // A track this short ends almost at once, before the loop has pumped a single message.
    ToneSpec spec;
    spec.format = AudioFormat::Ogg;
    spec.seconds = 0.01;
    ASSERT_TRUE(WriteTone(dir.Path() / "Music" / "1.ogg", spec));
    ASSERT_TRUE(WriteTone(dir.Path() / "Music" / "2.ogg", spec));
    InitApp();
    ASSERT_TRUE(qwAudioDevice::GetInstance()->IsInitialized());
    SoundWizard& sound = managers->sound;
    ASSERT_TRUE(sound.SetMusicDirectory("Music"));

    // Added after the audio device's handler: sees the track each end-of-track message moved to.
    std::vector<std::size_t> positions;
    app->AddMessageHandler(window::MSG_MUSIC_END,
                           [&](std::uint32_t, std::int32_t) { positions.push_back(sound.GetPlaylistPosition()); });

    // The first track ends on the music thread while the loop has not polled once.
    ASSERT_TRUE(sound.PlayMusic());
    qwWindowPump pump(*app, mainWindow);
    // Each pass dispatches every waiting message through WindowProc, then runs one frame; it
    // reports done once two end-of-track messages have been seen.
    auto pumpAndFrame = [&] {
        qwAppMessage m;
        while (pump.Peek(m))
            app->WindowProc(m);
        FrameAfter(0.01);
        return positions.size() >= 2;
    };
    ASSERT_TRUE(WaitUntil(pumpAndFrame)) << "the playlist stopped at track " << sound.GetPlaylistPosition();
    // With two tracks, the first end moves the playlist to track 1 and the second wraps it back to
    // 0, so the music keeps going.
    EXPECT_EQ(positions[0], 1u);
    EXPECT_EQ(positions[1], 0u);
    EXPECT_TRUE(sound.IsMusicActive());
}

TEST_F(WindowPump, PostedQuitCodeEndsTheLoop)
{
    qwWindowPump pump(*app, mainWindow);
    // The posted quit comes out of Peek as an Input message, and the application records both the
    // quit and its code of 3.
    ASSERT_TRUE(window::PostQuit(3));
    qwAppMessage m;
    ASSERT_TRUE(pump.Peek(m));
    EXPECT_EQ(m.kind, qwAppMessage::Kind::Input);
    EXPECT_TRUE(app->IsQuitPosted());
    EXPECT_EQ(app->GetExitCode(), 3);
}

} // namespace
} // namespace bftest
