// The application base: per-message handlers, the window procedure and the message loop.

#include "tests/app/AppHarness.h"

#include "services/base/qwDiagnostics.h"

namespace bftest {
namespace {

// An application that only counts what the loop asks of it.
class LoopApp : public qwApp
{
public:
    LoopApp() : qwApp("Loop", "Loop") {}
    // Returning initResult lets a test make start-up fail.
    bool Init(const char*) override { return initResult; }
    // Each frame is counted, and then the onFrame hook runs; tests use that hook to post a quit at
    // a chosen frame.
    bool Frame() override
    {
        ++frames;
        if (onFrame)
            onFrame();
        return true;
    }
    bool Render() override
    {
        ++renders;
        return true;
    }
    // Shutdown is counted, then handed on to the base class so its own shutdown still happens.
    bool Shutdown() override
    {
        ++shutdowns;
        return qwApp::Shutdown();
    }

    bool initResult = true;
    int frames = 0;
    int renders = 0;
    int shutdowns = 0;
    std::function<void()> onFrame;
};

TEST(qwApp, HandlersOfOneMessageRunInOrderAndOthersTakeTheDefaultRoad)
{
    LoopApp app;
    std::vector<std::string> calls;
    // Another id's handler is added between the two for 0x8001, and it never runs for 0x8001:
    // handlers are grouped by message id.
    app.AddMessageHandler(0x8001, [&](std::uint32_t w, std::int32_t l) { calls.push_back("a" + std::to_string(w)); });
    app.AddMessageHandler(0x8002, [&](std::uint32_t, std::int32_t) { calls.push_back("other"); });
    app.AddMessageHandler(0x8001, [&](std::uint32_t w, std::int32_t l) { calls.push_back("b" + std::to_string(l)); });
    std::vector<std::uint32_t> defaults;
    // The default handler returns 42, so a result of 42 shows the message took the default road,
    // while a handled message returns 0.
    app.SetDefaultHandler([&](std::uint32_t id, std::uint32_t, std::int32_t) {
        defaults.push_back(id);
        return 42L;
    });

    qwAppMessage m;
    m.kind = qwAppMessage::Kind::User;
    m.id = 0x8001;
    m.wParam = 7;
    m.lParam = -3;
    // Both handlers run in the order they were added: "a7" comes from wParam 7 and "b-3" from
    // lParam -3.
    EXPECT_EQ(app.WindowProc(m), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b-3"}));
    EXPECT_TRUE(defaults.empty());

    m.id = 0x8005;
    // 0x8005 has no handler, so it goes to the default handler.
    EXPECT_EQ(app.WindowProc(m), 42);
    EXPECT_EQ(defaults, (std::vector<std::uint32_t>{0x8005}));

    // An entry without a function handles nothing: the message still takes the default road.
    app.AddMessageHandler(0x8006, {});
    m.id = 0x8006;
    EXPECT_EQ(app.WindowProc(m), 42);
    EXPECT_EQ(defaults, (std::vector<std::uint32_t>{0x8005, 0x8006}));
}

TEST(qwApp, ActivationCallbackSeesTheNewState)
{
    LoopApp app;
    std::vector<bool> seen;
    // The callback is passed the inactive state, not the active one.
    app.SetActivationCallback([&](bool inactive) {
        seen.push_back(inactive);
        return true;
    });
    qwAppMessage m;
    m.kind = qwAppMessage::Kind::Activate;
    m.active = false;
    app.WindowProc(m);
    m.active = true;
    // A window that is active but minimised still counts as inactive, so the callback sees true
    // twice and then false.
    m.minimised = true;
    app.WindowProc(m);
    EXPECT_TRUE(app.IsInactive());
    m.minimised = false;
    app.WindowProc(m);
    EXPECT_FALSE(app.IsInactive());
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

TEST(qwApp, NoFrameRunsWhileMessagesWait)
{
    LoopApp app;
    ScriptedPump pump;
    for (int i = 0; i < 5; ++i)
        pump.messages.push_back(Message(qwAppMessage::Kind::Paint));
    app.onFrame = [&] {
        // This check runs at every frame and finds the queue empty, so all five Paints, one render
        // each, were handled before the first frame.
        EXPECT_TRUE(pump.messages.empty());
        if (app.frames == 3)
            app.PostQuit(0);
    };
    EXPECT_EQ(RunApplication(app, pump, ""), 0);
    EXPECT_EQ(app.renders, 5);
    EXPECT_EQ(app.frames, 3);
    // The cursor is hidden when the loop starts and shown again when it ends.
    EXPECT_EQ(pump.cursor, (std::vector<bool>{false, true})) << "the system cursor is hidden while the loop runs";
}

TEST(qwApp, FailedInitReportsAndExitsOneWithoutFrames)
{
    LoopApp app;
    app.initResult = false;
    ScriptedPump pump;
    pump.messages.push_back(Message(qwAppMessage::Kind::Paint));
    qw::DiagnosticsCapture capture;
    // A failed Init gives exit code 1 and no frames, but the Paint already queued is still drawn,
    // and one error box is shown.
    EXPECT_EQ(RunApplication(app, pump, ""), 1);
    EXPECT_EQ(app.frames, 0);
    EXPECT_EQ(app.renders, 1) << "messages queued before the quit are still handled";
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].caption, "Application Error");
}

TEST(qwApp, InactiveWindowWaitsBeforeEachFrame)
{
    LoopApp app;
    ScriptedPump pump;
    // After one deactivate message, the loop waits on the pump before every frame: four frames,
    // four waits.
    qwAppMessage deactivate = Message(qwAppMessage::Kind::Activate);
    deactivate.active = false;
    pump.messages.push_back(deactivate);
    app.onFrame = [&] {
        if (app.frames == 4)
            app.PostQuit(0);
    };
    EXPECT_EQ(RunApplication(app, pump, ""), 0);
    EXPECT_EQ(app.frames, 4);
    EXPECT_EQ(pump.waits, 4);
}

TEST(qwApp, CloseRunsShutdownAndTheFirstQuitCodeStands)
{
    LoopApp app;
    ScriptedPump pump;
    // Destroy runs Shutdown exactly once and ends the loop with code 0; a quit posted later does
    // not replace that code.
    pump.messages.push_back(Message(qwAppMessage::Kind::Destroy));
    EXPECT_EQ(RunApplication(app, pump, ""), 0);
    EXPECT_EQ(app.shutdowns, 1);
    app.PostQuit(1);
    EXPECT_EQ(app.GetExitCode(), 0);
}

// A loop whose caller draws the frame right after leaves the window's redraws to that frame; a plain
// loop, one nested in a message of that loop, and the main loop's window procedure still draw one.
TEST(qwApp, RedrawsWaitingBeforeAFrameAreMetByThatFrame)
{
    LoopApp app;
    ScriptedPump pump;
    // PumpMessages reads from this pump; it is cleared at the end so the application does not keep
    // a pointer to this test's pump.
    app.SetMessagePump(&pump);

    pump.messages = {Message(qwAppMessage::Kind::Paint), Message(qwAppMessage::Kind::Paint)};
    // Both Paints are read but none is drawn, because the frame that follows will draw.
    EXPECT_TRUE(app.PumpMessagesBeforeFrame());
    EXPECT_TRUE(pump.messages.empty());
    EXPECT_EQ(app.renders, 0);

    pump.messages = {Message(qwAppMessage::Kind::Paint)};
    EXPECT_TRUE(app.PumpMessages());
    EXPECT_EQ(app.renders, 1);

    // A message of the frame's loop opens a loop of its own (a modal window) that paints, then
    // queues one more redraw for the frame's loop to read.
    app.AddMessageHandler(0x8001, [&](std::uint32_t, std::int32_t) {
        pump.messages.push_back(Message(qwAppMessage::Kind::Paint));
        app.PumpMessages();
        pump.messages.push_back(Message(qwAppMessage::Kind::Paint));
    });
    qwAppMessage user = Message(qwAppMessage::Kind::User);
    user.id = 0x8001;
    pump.messages = {user};
    // The handler's first Paint is drawn by its nested loop, bringing renders to 2; the second
    // Paint is left for the outer frame's loop and is not drawn.
    EXPECT_TRUE(app.PumpMessagesBeforeFrame());
    EXPECT_TRUE(pump.messages.empty());
    EXPECT_EQ(app.renders, 2) << "only the nested loop's redraw is drawn on its own";

    // Outside any loop, a Paint sent straight to WindowProc returns 0 and draws again.
    EXPECT_EQ(app.WindowProc(Message(qwAppMessage::Kind::Paint)), 0);
    EXPECT_EQ(app.renders, 3) << "after the frame's loop, a redraw draws again";
    app.SetMessagePump(nullptr);
}

TEST(qwApp, RectKeepsItsFieldOrder)
{
    // The constructor takes its arguments in the order left, top, right, bottom.
    qwRect r(1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
}

} // namespace
} // namespace bftest
