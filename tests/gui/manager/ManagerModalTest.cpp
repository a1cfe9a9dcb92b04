// Modal runs through the application's frame callback, fades and the faded window switch.

#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiButton.h"
#include "tests/gui/manager/ManagerTestUtil.h"

namespace {

using managertest::ManagerTest;
using managertest::Probe;
using managertest::ShowCounter;

// Drives RunModal through the frame callback. Each Frame call bumps calls and first asks script,
// which can queue input for that frame or return false to stop.
class Modal : public ManagerTest
{
protected:
    // A hidden listed window with a button over all of it whose click runs onClick.
    ShowCounter* AddButtonWindow(const std::string& name, int x, int y, std::function<void()> onClick)
    {
        // The button covers the whole 100 x 100 box, so any click inside (x..x+100, y..y+100)
        // presses it. Closing with 0 makes the box start hidden.
        auto* window = new ShowCounter(name, x, y, 100, 100);
        auto* button = new guiButton(guiCoord(0, 0), guiCoord(1, 1, 1));
        button->SetClickSound(false);
        button->SetClickHandler([onClick](int) { onClick(); });
        window->AddChild(button);
        scene.AddWindow(window);
        Gui().CloseWindow(window, 0);
        return window;
    }
    // The application's reduced frame: the manager's update, the scene update and a render.
    bool Frame()
    {
        ++calls;
        // A false from script makes Frame return false without updating, and the tests expect
        // RunModal to end with 0 then.
        if (script)
            if (!script(calls))
                return false;
        Gui().Update(0.01f);
        scene.RunFrames(1);
        return true;
    }
    // A press and release at (x, y) for the next update.
    void InjectClick(int x, int y)
    {
        // The motion is measured from the current cursor, so it lands on (x, y). Move, down and up
        // are only queued here; the next Update dispatches them.
        const gui::Point at = Gui().GetCursorPos();
        guiMsgMouse move, down, up;
        move.data.AddMotion(static_cast<float>(x - at.x), static_cast<float>(y - at.y), 0.0f);
        down.data.SetButton(0, true);
        up.data.SetButton(0, false);
        Gui().OnMouse(move);
        Gui().OnMouse(down);
        Gui().OnMouse(up);
    }

    int calls = 0;
    std::function<bool(int)> script;
};

TEST_F(Modal, ARunEndsWithTheResultTheWindowIsClosedWith)
{
    ShowCounter* window = nullptr;
    // The script clicks (150, 150), inside the box, on call 3. That update closes the box with 4,
    // so RunModal returns after exactly 3 frames, with the box shown once.
    window = AddButtonWindow("box", 100, 100, [&] { Gui().CloseWindow(window, 4); });
    Gui().SetFrameCallback([this] { return Frame(); });
    script = [&](int call) {
        if (call == 3)
            InjectClick(150, 150);
        return call < 50;
    };
    EXPECT_EQ(Gui().RunModal(window, true), 4);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(window->shows, 1);
    EXPECT_EQ(Gui().GetModalWindow(), nullptr);
    EXPECT_EQ(Gui().GetModalResult(), 4);
}

TEST_F(Modal, ARunNobodyAnsweredGivesNoResult)
{
    ShowCounter* window = AddButtonWindow("box", 100, 100, [] {});
    // A stale result from an earlier box must not come back.
    Gui().CloseWindow(window, 4);
    EXPECT_EQ(Gui().RunModal(window, true), 0);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(window->shows, 0);

    Gui().SetFrameCallback([this] { return Frame(); });
    script = [](int call) { return call < 2; };
    EXPECT_EQ(Gui().RunModal(window, true), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(Gui().GetModalWindow(), nullptr);
}

TEST_F(Modal, OnlyTheModalWindowGetsTheMouse)
{
    Probe* probe = nullptr;
    AddProbeWindow("under", 0, 0, 800, 600, &probe);
    ShowCounter* window = nullptr;
    window = AddButtonWindow("box", 600, 400, [&] { Gui().CloseWindow(window, 8); });
    Gui().SetFrameCallback([this] { return Frame(); });
    // (50, 50) is on the full-screen probe under the box, yet the probe must get no press. (650,
    // 450) is inside the box at (600, 400) and ends the run with 8.
    script = [&](int call) {
        if (call == 2)
            InjectClick(50, 50);
        if (call == 4)
            InjectClick(650, 450);
        return call < 50;
    };
    probe->presses.clear();
    EXPECT_EQ(Gui().RunModal(window, true), 8);
    EXPECT_TRUE(probe->presses.empty());
}

TEST_F(Modal, ANestedRunReturnsItsOwnResultAndTheOuterRunGoesOn)
{
    ShowCounter* outer = nullptr;
    ShowCounter* inner = nullptr;
    int innerResult = -1;
    // The outer button runs the inner RunModal from inside its own handler. The inner frames go
    // through the same Frame, so calls keeps counting. A later press on the outer box closes it
    // with 2.
    outer = AddButtonWindow("outer", 0, 0, [&] {
        if (innerResult < 0)
            innerResult = Gui().RunModal(inner, true);
        else
            Gui().CloseWindow(outer, 2);
    });
    inner = AddButtonWindow("inner", 400, 400, [&] { Gui().CloseWindow(inner, 4); });
    Gui().SetFrameCallback([this] { return Frame(); });
    int outerCallsAfterInner = 0;
    script = [&](int call) {
        if (call == 2)
            InjectClick(50, 50); // opens the inner box
        if (call == 4)
            InjectClick(450, 450); // answers the inner box
        // Because of the short-circuit, the counter only moves once innerResult is set. The outer
        // box is therefore clicked on the third frame after the inner run returned.
        if (innerResult >= 0 && ++outerCallsAfterInner == 3)
            InjectClick(50, 50); // closes the outer box
        return call < 50;
    };
    EXPECT_EQ(Gui().RunModal(outer, true), 2);
    EXPECT_EQ(innerResult, 4);
    EXPECT_GE(outerCallsAfterInner, 3);
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_FALSE(outer->IsVisible());
    EXPECT_EQ(Gui().GetModalWindow(), nullptr);
}

TEST_F(Modal, DestroyingTheModalWindowEndsTheRunWithNoResult)
{
    ShowCounter* window = nullptr;
    // Destroying the box from its own click handler ends the run with 0, and no frame runs after
    // call 2.
    window = AddButtonWindow("box", 100, 100, [&] { Gui().DestroyWindow(window); });
    Gui().SetFrameCallback([this] { return Frame(); });
    script = [&](int call) {
        if (call == 2)
            InjectClick(150, 150);
        return call < 50;
    };
    EXPECT_EQ(Gui().RunModal(window, true), 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Gui().FindWindow("box"), nullptr);
    EXPECT_EQ(Gui().GetModalWindow(), nullptr);
}

TEST_F(ManagerTest, ABlackScreenTakesNoClicksButTheCursorStillMoves)
{
    Probe* probe = nullptr;
    AddProbeWindow("w", 0, 0, 800, 600, &probe);
    Gui().FadeToBlack(0.2f, 0.0f);
    // Four frames of 1/16 s make 0.25 s, which is past the 0.2 s fade, so the fade image is opaque
    // black.
    for (int i = 0; i < 4; ++i)
        input.Frame(0.0625f);
    guiImage* fade = Gui().GetFadeImage();
    EXPECT_TRUE(fade->IsVisible());
    EXPECT_EQ(fade->GetColor().GetARGB(), 0xFF000000u);
    // While the screen is black the press reaches no window, but the cursor still moves to (300,
    // 200) and the probe still gets moves.
    input.Click(300, 200);
    EXPECT_TRUE(probe->presses.empty());
    EXPECT_EQ(Gui().GetCursorPos(), (gui::Point{300, 200}));
    EXPECT_FALSE(probe->moves.empty());
    Gui().BlackOut(false);
    EXPECT_FALSE(fade->IsVisible());
    input.Click(310, 200);
    EXPECT_EQ(probe->presses, std::vector<int>{0});
}

TEST_F(ManagerTest, AFadedSwitchExchangesTheWindowsWhileTheScreenIsBlack)
{
    ShowCounter* a = AddProbeWindow("a", 0, 0, 100, 100);
    ShowCounter* b = AddProbeWindow("b", 0, 0, 100, 100);
    ASSERT_TRUE(b->IsVisible());
    // SwitchWindows(b, a, ...) shows b and hides a. With the fade on, b is hidden at once and the
    // fade appears before the exchange.
    EXPECT_TRUE(Gui().SwitchWindows(b, a, 1, true));
    guiImage* fade = Gui().GetFadeImage();
    EXPECT_FALSE(b->IsVisible());
    EXPECT_TRUE(fade->IsVisible());
    // Steps of 1/16 s: the first update past 0.2 s is the fourth, past 0.4 s the seventh.
    for (int step = 1; step <= 7; ++step) {
        Gui().Update(0.0625f);
        const bool exchanged = step >= 4;
        EXPECT_EQ(b->IsVisible(), exchanged) << "step " << step;
        EXPECT_EQ(b->shows, exchanged ? 1 : 0) << "step " << step;
        EXPECT_EQ(a->IsVisible(), !exchanged) << "step " << step;
        EXPECT_EQ(fade->IsVisible(), step < 7) << "step " << step;
    }
    EXPECT_EQ(Gui().GetActiveWindow(), b);
    EXPECT_EQ(Gui().GetActionCount(), 0u);

    // Without the fade the switch finishes inside the call, and nothing is left pending.
    EXPECT_TRUE(Gui().SwitchWindows(a, b, 1, false));
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    EXPECT_FALSE(fade->IsVisible());
    EXPECT_EQ(Gui().GetActionCount(), 0u);
}

} // namespace
