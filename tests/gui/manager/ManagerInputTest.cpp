// The manager's input: the cursor and its bounds, the frame's mouse dispatch front to back, keys
// to the active window, the buttons read from the input manager, and a steady frame's heap use.

#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCursor.h"
#include "services/input/qwInputManager.h"
#include "tests/gui/manager/ManagerTestUtil.h"
#include "tests/support/heap/HeapCounter.h"
#include "tests/support/input/FakeInputBackend.h"

namespace {

using managertest::ManagerTest;
using managertest::Probe;
using managertest::ShowCounter;

// One bounds case: the cursor is set to start, one motion of (dx, dy) is sent, and after one
// update the cursor must be at end.
struct CursorCase
{
    gui::Point start;
    float dx, dy;
    gui::Point end;
};

class CursorBounds : public ManagerTest, public ::testing::WithParamInterface<CursorCase>
{
};

TEST_P(CursorBounds, MotionIsClampedToTheScreenBothEndsIncluded)
{
    const CursorCase& c = GetParam();
    Gui().SetCursorPos(c.start.x, c.start.y);
    guiMsgMouse message;
    message.data.AddMotion(c.dx, c.dy, 0.0f);
    Gui().OnMouse(message);
    Gui().Update(0.01f);
    EXPECT_EQ(Gui().GetCursorPos(), c.end);
}

// Worked cases: 700 + 1000 stops at 800, so the right edge itself is a valid position. 10 - 50
// stops at 0. A motion of 2.9 and -2.9 gives 402 and 298, so fractions are dropped toward zero
// rather than rounded. A huge dx clamps to 800, and a NaN dy leaves y at 300.
INSTANTIATE_TEST_SUITE_P(Manager, CursorBounds,
                         ::testing::Values(CursorCase{{700, 300}, 1000.0f, 0.0f, {800, 300}},
                                           CursorCase{{10, 10}, -50.0f, -50.0f, {0, 0}},
                                           CursorCase{{400, 300}, 2.9f, -2.9f, {402, 298}},
                                           CursorCase{{400, 300}, 1e30f, std::nanf(""), {800, 300}}));

// Motions queued before one Update are added together. 10 + 5 in x gives a single move to 100 + 15
// = 115, and the third components 1 + 1 give 2.
TEST_F(ManagerTest, TwoMotionsInOneFrameAreSummedIntoOneDispatch)
{
    Probe* probe = nullptr;
    AddProbeWindow("w", 0, 0, 800, 600, &probe);
    Gui().SetCursorPos(100, 100);
    input.MoveTo(100, 101);
    // MoveTo has already delivered moves of its own, so they are dropped before the counted frame.
    probe->moves.clear();
    for (float dx : {10.0f, 5.0f}) {
        guiMsgMouse message;
        message.data.AddMotion(dx, 0.0f, 1.0f);
        Gui().OnMouse(message);
    }
    Gui().Update(0.01f);
    ASSERT_EQ(probe->moves.size(), 1u);
    EXPECT_EQ(probe->moves[0].position, (gui::Point{115, 101}));
    EXPECT_FLOAT_EQ(probe->moves[0].motion[0], 15.0f);
    EXPECT_FLOAT_EQ(probe->moves[0].motion[1], 0.0f);
    EXPECT_FLOAT_EQ(probe->moves[0].motion[2], 2.0f);
}

// The front window is added last and overlaps the back one from (100, 100) to (200, 200). The
// point (150, 150) lies in both, so the press must go only to the front window.
TEST_F(ManagerTest, MouseInputGoesToTheFrontWindowAndAPressNobodyTakesDeactivates)
{
    Probe* back = nullptr;
    Probe* front = nullptr;
    ShowCounter* backWindow = AddProbeWindow("back", 0, 0, 200, 200, &back);
    ShowCounter* frontWindow = AddProbeWindow("front", 100, 100, 200, 200, &front);
    input.Click(150, 150);
    EXPECT_EQ(front->presses, std::vector<int>{0});
    EXPECT_TRUE(back->presses.empty());
    EXPECT_EQ(Gui().GetActiveWindow(), frontWindow);
    EXPECT_EQ(front->releases, std::vector<int>{0});

    // After BringToFront the same point belongs to the back window, which becomes both active and
    // hovered.
    Gui().BringToFront(backWindow);
    input.Click(150, 150);
    EXPECT_EQ(back->presses, std::vector<int>{0});
    EXPECT_EQ(Gui().GetActiveWindow(), backWindow);
    EXPECT_EQ(Gui().GetHoverWindow(), backWindow);

    // (700, 500) lies outside both windows, so nobody takes the press, and both the active and the
    // hover window are cleared.
    input.Click(700, 500);
    EXPECT_EQ(Gui().GetActiveWindow(), nullptr);
    EXPECT_EQ(Gui().GetHoverWindow(), nullptr);
}

// Down and up for button 2 are queued before one Update, and both must reach the probe.
TEST_F(ManagerTest, APressAndItsReleaseInOneFrameAreBothDelivered)
{
    Probe* probe = nullptr;
    AddProbeWindow("w", 0, 0, 800, 600, &probe);
    input.MoveTo(50, 50);
    guiMsgMouse down, up;
    down.data.SetButton(2, true);
    up.data.SetButton(2, false);
    Gui().OnMouse(down);
    Gui().OnMouse(up);
    Gui().Update(0.01f);
    EXPECT_EQ(probe->presses, std::vector<int>{2});
    EXPECT_EQ(probe->releases, std::vector<int>{2});
}

TEST_F(ManagerTest, KeysGoToTheActiveWindowsFocusWidget)
{
    Probe* probe = nullptr;
    AddProbeWindow("w", 0, 0, 800, 600, &probe);
    // With no active window OnKey returns false. The click then makes the probe's window active,
    // so the same key is taken and reaches the probe.
    EXPECT_FALSE(Gui().OnKey(guiMsgKey('z', false, false, false, false))) << "no active window yet";
    input.Click(50, 50);
    EXPECT_TRUE(Gui().OnKey(guiMsgKey('z', false, false, false, false)));
    EXPECT_EQ(probe->keys, std::vector<int>{'z'});
}

TEST_F(ManagerTest, TheMovesButtonsAreTheDevicesWithRightAndMiddleSwapped)
{
    // A real input manager on a fake backend. Each move the probe sees carries the buttons set in
    // fake->mouseState.
    auto* devices = new qwInputManager();
    auto backend = std::make_unique<bftest::FakeInputBackend>();
    bftest::FakeInputBackend* fake = backend.get();
    devices->SetBackend(std::move(backend));
    ASSERT_TRUE(devices->Initialize(""));
    Probe* probe = nullptr;
    AddProbeWindow("w", 0, 0, 800, 600, &probe);
    struct Case
    {
        bool device[3];
        bool gui[3];
    };
    // Device button 0 stays GUI button 0, device 1 shows up as GUI 2, and device 2 shows up as GUI
    // 1.
    const Case cases[] = {{{true, false, false}, {true, false, false}},
                          {{false, true, false}, {false, false, true}},
                          {{false, false, true}, {false, true, false}}};
    int x = 10;
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            fake->mouseState.buttons[i] = c.device[i];
        probe->moves.clear();
        // x grows by 10 each round, so every MoveTo is a real motion that produces exactly one
        // move.
        input.MoveTo(x += 10, 10);
        ASSERT_EQ(probe->moves.size(), 1u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(probe->moves[0].buttons[i], c.gui[i]) << "button " << i;
    }
    // A mouse that cannot be read counts as all up.
    fake->mouseFails = true;
    probe->moves.clear();
    input.MoveTo(x + 10, 10);
    ASSERT_EQ(probe->moves.size(), 1u);
    EXPECT_FALSE(probe->moves[0].buttons[0] || probe->moves[0].buttons[1] || probe->moves[0].buttons[2]);
    delete devices;
}

TEST_F(ManagerTest, GuiTimeSumsTheFrameTimes)
{
    // GuiTime is read through a static, so only its change across the two updates is checked: 0.25
    // + 0.5 = 0.75.
    const float before = guiManager::GetGuiTime();
    Gui().Update(0.25f);
    Gui().Update(0.5f);
    EXPECT_FLOAT_EQ(guiManager::GetGuiTime() - before, 0.75f);
}

// The pointer moving over a screen of buttons: the hover chain changes every frame.
TEST_F(ManagerTest, AFrameWithTheMouseMovingOverButtonsAllocatesNothingOnceWarm)
{
    // Fifty 50 x 30 buttons in ten columns and five rows. Button i sits at x = 10 + (i % 10) * 60
    // and y = 10 + (i / 10) * 40, so button 13 is at (190, 50).
    guiWindow* window = AddProbeWindow("w", 0, 0, 800, 600);
    for (int i = 0; i < 50; ++i)
        window->AddChild(
            new guiButton(guiCoord(static_cast<float>(10 + (i % 10) * 60), static_cast<float>(10 + (i / 10) * 40)),
                          guiCoord(50, 30)));
    scene.Log().SetEnabled(false);
    const auto sweep = [&] {
        std::size_t allocations = 0;
        for (int i = 0; i < 20; ++i) {
            // Each target lies inside a button. For example, i = 12 gives (145, 100), inside the
            // button at (130, 90). Targets 10 to 19 are shifted 5 to the right of targets 0 to 9.
            const int x = 20 + (i % 10) * 60 + (i / 10) * 5, y = 20 + (i % 5) * 40;
            const gui::Point at = Gui().GetCursorPos();
            guiMsgMouse move;
            // The motion is measured from the current cursor, so the cursor lands exactly on the
            // target.
            move.data.AddMotion(static_cast<float>(x - at.x), static_cast<float>(y - at.y), 0.0f);
            // Only OnMouse and Update are counted; RunFrames runs outside the count.
            bftest::HeapCounter::Start();
            Gui().OnMouse(move);
            Gui().Update(0.01f);
            allocations += bftest::HeapCounter::Stop();
            scene.RunFrames(1);
        }
        return allocations;
    };
    // The first sweep is uncounted warm-up. The second sweep, over the same twenty targets, must
    // allocate nothing.
    sweep();
    EXPECT_EQ(sweep(), 0u);
}

TEST_F(ManagerTest, ASteadyUpdateWithoutInputAllocatesNothing)
{
    AddProbeWindow("w", 0, 0, 800, 600);
    input.Click(50, 50);
    scene.Log().SetEnabled(false);
    for (int i = 0; i < 3; ++i)
        input.Frame();
    bftest::HeapCounter::Start();
    Gui().Update(0.01f);
    Gui().Update(0.01f);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

} // namespace

namespace {

// A quick double click at a low frame rate: the first click's release and the second press arrive
// before the same update.
TEST_F(ManagerTest, AReleaseAndANewPressBeforeOneUpdateAreDeliveredInThatOrder)
{
    Probe* probe = nullptr;
    guiWindow* window = AddProbeWindow("w", 0, 0, 400, 400, &probe);
    int clicks = 0;
    auto* button = new guiButton(guiCoord(100, 100), guiCoord(50, 50));
    button->SetClickHandler([&](int) { ++clicks; });
    window->AddChild(button);
    scene.RunFrames(1);
    input.MoveTo(120, 120);
    input.Press();
    // The release comes before the press. After Frame, the release has completed the first click
    // and the later press has left the button held down.
    for (const bool down : {false, true}) {
        guiMsgMouse message;
        message.data.SetButton(0, down);
        Gui().OnMouse(message);
    }
    input.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->IsPressed());
    input.Release();
    EXPECT_EQ(clicks, 2);

    // Up, down and up again within one frame stays one press and its release.
    input.MoveTo(300, 300);
    // (300, 300) is on the probe but outside the button, so these presses go to the probe.
    probe->presses.clear();
    probe->releases.clear();
    for (const bool down : {true, false}) {
        guiMsgMouse message;
        message.data.SetButton(0, down);
        Gui().OnMouse(message);
    }
    input.Frame();
    EXPECT_EQ(probe->presses, std::vector<int>{0});
    EXPECT_EQ(probe->releases, std::vector<int>{0});
}

} // namespace
