/*
 * Exercises the window layer against a live display. Video starts once for the whole suite and SDL
 * shuts down after its last test. Drain empties the event queue, so each test sees only the events
 * it caused itself. The tests cover the main window's creation and teardown, program messages and
 * quit requests passing through one registered SDL event type and its hooks, message boxes
 * answered without a screen, and the translation of raw SDL events into the layer's own kinds.
 */
#include "platform/window/AppEvents.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SdlEvents.h"
#include "platform/window/Window.h"
#include "services/base/qwDiagnostics.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

class WindowLayer : public testing::Test
{
protected:
    // If video fails to start, every test in the suite fails at once. The message says the suite
    // is meant to run under xvfb-run.
    static void SetUpTestSuite() { ASSERT_TRUE(window::StartVideo()) << "runs under xvfb-run"; }
    static void TearDownTestSuite() { window::ShutdownSdl(); }

    // Polls until the queue is empty and returns the events in arrival order. The tests either
    // discard them or filter them.
    static std::vector<window::Event> Drain()
    {
        std::vector<window::Event> out;
        window::Event e;
        while (window::PollEvent(e))
            out.push_back(e);
        return out;
    }
};

TEST_F(WindowLayer, CreatesTheProgramWindow)
{
    window::Window w;
    window::WindowDesc desc;
    desc.title = "Brickfall test";
    ASSERT_TRUE(w.Create(desc));
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(window::Window::GetMain(), &w);
    EXPECT_NE(w.GetSdlWindow(), nullptr);
    EXPECT_NE(w.Id(), 0u);
    int width = 0, height = 0;
    w.GetSize(width, height);
    // With only a title set in the description, the window opens at 800 by 600.
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Clears the events that creation queued, so later tests do not see them.
    Drain();
    w.Destroy();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(window::Window::GetMain(), nullptr);
}

TEST_F(WindowLayer, ProgramMessagesTravelThroughTheRegisteredType)
{
    // Empties the queue first, so that stale events are neither counted nor collected.
    Drain();
    ASSERT_NE(window::AppMessageEventType(), 0u);
    EXPECT_EQ(window::AppMessageEventType(), window::AppMessageEventType()) << "registered once";

    int seen = 0;
    // The hook sees the raw SDL events. It reaches 2 at the end, which shows that the quit request
    // also travels under the registered program-message type.
    int hook = window::AddSdlEventHook([&](const SDL_Event& e) {
        if (e.type == window::AppMessageEventType())
            ++seen;
    });
    ASSERT_TRUE(window::PostAppMessage(window::MSG_MUSIC_END, 7, -3));
    ASSERT_TRUE(window::PostQuit(1));
    std::vector<window::Event> got;
    for (const window::Event& e : Drain())
        if (e.kind == window::EventKind::AppMessage || e.kind == window::EventKind::Quit)
            got.push_back(e);
    // Removed before the asserts, so a failing ASSERT cannot return early and leave a hook that
    // still captures the local seen.
    window::RemoveSdlEventHook(hook);

    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, window::EventKind::AppMessage);
    // MSG_MUSIC_END arrives as message number 0x8001, and both parameters come through unchanged,
    // including the negative lParam.
    EXPECT_EQ(got[0].message, 0x8001u);
    EXPECT_EQ(got[0].wParam, 7u);
    EXPECT_EQ(got[0].lParam, -3);
    EXPECT_EQ(got[1].kind, window::EventKind::Quit);
    EXPECT_EQ(got[1].exitCode, 1);
    EXPECT_EQ(seen, 2);
}

TEST_F(WindowLayer, HeadlessBoxesNeverReachTheScreen)
{
    // Tests run with BRICKFALL_HEADLESS set: the sink logs the box and answers the default even
    // with the window layer's presenter installed and a display present.
    window::InstallMessageBoxPresenter();
    qw::DiagnosticsCapture capture;
    EXPECT_TRUE(qw::AskYesNo("Give each user a default device?", "Devices Are Taken", true));
    EXPECT_FALSE(qw::AskYesNo("Quit?", "Question", false));
    ASSERT_EQ(capture.boxes.size(), 2u);
    EXPECT_NE(capture.output.find("Devices Are Taken"), std::string::npos);
    // Clears the presenter, so the tests that follow do not inherit it.
    qw::SetMessageBoxPresenter({});
}

TEST(WindowEvents, TranslatesWindowEvents)
{
    SDL_Event e{};
    window::Event out;
    e.type = SDL_QUIT;
    // The same out is reused, so each check reads only what the latest translation wrote.
    window::TranslateSdlEvent(e, out);
    EXPECT_EQ(out.kind, window::EventKind::Close);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    window::TranslateSdlEvent(e, out);
    EXPECT_EQ(out.kind, window::EventKind::Deactivate);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    window::TranslateSdlEvent(e, out);
    EXPECT_EQ(out.kind, window::EventKind::Activate);
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    window::TranslateSdlEvent(e, out);
    EXPECT_EQ(out.kind, window::EventKind::Paint);
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 640;
    e.window.data2 = 480;
    window::TranslateSdlEvent(e, out);
    EXPECT_EQ(out.kind, window::EventKind::Resize);
    EXPECT_EQ(out.width, 640);
    // A key press has no mapping of its own here and comes out as Other.
    e.type = SDL_KEYDOWN;
    window::TranslateSdlEvent(e, out);
    EXPECT_EQ(out.kind, window::EventKind::Other);
}

} // namespace
