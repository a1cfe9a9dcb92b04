// Timed actions run by the manager: visibility, moves, colour fades and window actions, their
// finishing rules, names, spans of no length, and targets that die.

#include "gui/actions/guiAction.h"
#include "gui/actions/guiColorFade.h"
#include "gui/actions/guiTimeRamp.h"
#include "gui/actions/guiWindowAction.h"
#include "gui/drawing/guiImage.h"
#include "tests/gui/manager/ManagerTestUtil.h"

#include <cmath>

namespace {

using managertest::ManagerTest;
using managertest::ShowCounter;

// Steps of 1/16 s keep every sum exact.
constexpr float kStep = 0.0625f;

// AddImage makes a probe window named "w" holding a 10 by 10 image and keeps the window so a test
// can remove the image later.
class Actions : public ManagerTest
{
protected:
    guiImage* AddImage()
    {
        window = AddProbeWindow("w", 0, 0, 100, 100);
        auto* image = new guiImage(guiCoord(0, 0), guiCoord(10, 10));
        window->AddChild(image);
        return image;
    }
    ShowCounter* window = nullptr;
};

// Halfway through the span 1..3 the value is halfway from 10 to 20; before 1 it holds 10, after 3
// it holds 20. A span of no length switches at its start, and a backwards span gives 20 past both
// times.
TEST(TimeRamp, RunsLinearlyInsideItsSpanAndHoldsOutside)
{
    const guiTimeRamp ramp(1.0f, 3.0f, 10.0f, 20.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.0f), 10.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(2.0f), 15.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(9.0f), 20.0f);
    const guiTimeRamp step(1.0f, 1.0f, 10.0f, 20.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(0.5f), 10.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 20.0f);
    const guiTimeRamp backwards(1.0f, 0.0f, 10.0f, 20.0f);
    EXPECT_FLOAT_EQ(backwards.Evaluate(2.0f), 20.0f);
}

// The fade holds red for its 0.25 s delay, then blends over the next 0.25 s: at 5/16 it is a
// quarter done, so r is 0.75 and b 0.25. It reaches blue at 8/16 and is dropped on the update
// after.
TEST_F(Actions, AColourFadeHoldsThenBlendsAndIsDroppedAfterItsEnd)
{
    guiImage* image = AddImage();
    image->SetColor(qwColor(1, 0, 0, 1));
    auto* fade = new guiColorFade(image);
    fade->SetFade(qwColor(1, 0, 0, 1), qwColor(0, 0, 1, 0), 0.25f, 0.25f);
    fade->SetName("fade");
    Gui().AddAction(fade);
    const struct
    {
        float r, b;
        bool running;
    } expected[] = {{1, 0, true},         {1, 0, true},       {1, 0, true},         {1, 0, true}, // 1/16 .. 4/16
                    {0.75f, 0.25f, true}, {0.5f, 0.5f, true}, {0.25f, 0.75f, true},               // 5/16 .. 7/16
                    {0, 1, true},         {0, 1, false}};                                         // 8/16, 9/16
    for (const auto& e : expected) {
        Gui().Update(kStep);
        EXPECT_FLOAT_EQ(image->GetColor().r, e.r);
        EXPECT_FLOAT_EQ(image->GetColor().b, e.b);
        EXPECT_EQ(Gui().HasAction("fade"), e.running);
    }
    EXPECT_FALSE(Gui().HasAction(""));
}

TEST_F(Actions, AWindowActionShowsItsWindowOnceAndIsDropped)
{
    ShowCounter* target = AddProbeWindow("target", 0, 0, 100, 100);
    Gui().CloseWindow(target, 1);
    auto* action = new guiWindowAction(target);
    action->SetShow(0.2f);
    Gui().AddAction(action);
    // The third step ends at 0.1875, short of 0.2, and the fourth at 0.25, so the window is shown
    // once then and the action removed.
    for (int step = 1; step <= 6; ++step) {
        Gui().Update(kStep);
        EXPECT_EQ(target->shows, step >= 4 ? 1 : 0) << "step " << step;
        EXPECT_EQ(Gui().GetActionCount(), step >= 4 ? 0u : 1u) << "step " << step;
    }
    EXPECT_TRUE(target->IsVisible());
}

TEST_F(Actions, AMoveSlidesItsTargetAndAVisibilityChangeWaitsForItsTime)
{
    guiImage* image = AddImage();
    auto* action = new guiAction(image);
    // The move starts at 0.125 s and lasts 0.25 s, ending at 0.375; at 0.25 it is halfway, (50,
    // 50).
    action->SetMove({0.0f, 100.0f}, {100.0f, 0.0f}, 0, 0.125f, 0.25f);
    action->SetVisibility(false, 0.25f);
    Gui().AddAction(action);
    Gui().Update(kStep);
    EXPECT_EQ(image->GetPosition(), guiCoord(0, 0)) << "before the move starts";
    Gui().Update(kStep);
    EXPECT_EQ(image->GetPosition(), guiCoord(0, 100));
    Gui().Update(2 * kStep);
    EXPECT_EQ(image->GetPosition(), guiCoord(50, 50));
    EXPECT_TRUE(image->IsVisible());
    // The image is still visible after the update ending at 0.25 and hidden after the one ending
    // at 0.3125.
    Gui().Update(kStep);
    EXPECT_FALSE(image->IsVisible());
    Gui().Update(2 * kStep);
    EXPECT_EQ(image->GetPosition(), guiCoord(100, 0));
    EXPECT_EQ(Gui().GetActionCount(), 0u);
}

TEST_F(Actions, SpansOfNoLengthJumpToTheirEnd)
{
    guiImage* image = AddImage();
    auto* fade = new guiColorFade(image);
    fade->SetFade(qwColor(1, 1, 1, 1), qwColor(0, 0, 0, 0.5f), 0.0f, 0.0f);
    Gui().AddAction(fade);
    auto* move = new guiAction(image);
    move->SetMove({0.0f, 0.0f}, {30.0f, 40.0f}, 0, 0.0f, 0.0f);
    Gui().AddAction(move);
    // With no delay and no length, one update of zero seconds puts the fade at its end alpha and
    // the move at its end point.
    Gui().Update(0.0f);
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.5f);
    EXPECT_EQ(image->GetPosition(), guiCoord(30, 40));

    Gui().FadeFromBlack(0.0f, 0.0f);
    guiImage* screen = Gui().GetFadeImage();
    Gui().Update(0.0f);
    const qwColor c = screen->GetColor();
    // The fade from black, also of no length, must give finite colour values, with alpha already
    // 0.
    EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a));
    EXPECT_FLOAT_EQ(c.a, 0.0f);
    Gui().Update(kStep);
    EXPECT_FALSE(screen->IsVisible());
}

TEST_F(Actions, AnActionWhoseTargetDiesIsDroppedWithoutTouchingIt)
{
    guiImage* image = AddImage();
    auto* fade = new guiColorFade(image);
    fade->SetFade(qwColor(1, 1, 1, 1), qwColor(0, 0, 0, 1), 0.0f, 1.0f);
    Gui().AddAction(fade);
    ShowCounter* target = AddProbeWindow("target", 0, 0, 100, 100);
    auto* show = new guiWindowAction(target);
    show->SetShow(0.5f);
    Gui().AddAction(show);
    Gui().Update(kStep);
    ASSERT_EQ(Gui().GetActionCount(), 2u);
    // Removing the image drops the fade at once; the destroyed window's action goes at the next
    // update, which leaves no actions.
    window->RemoveChild(image);
    EXPECT_EQ(Gui().GetActionCount(), 1u);
    Gui().DestroyWindow(target);
    Gui().Update(kStep);
    EXPECT_EQ(Gui().GetActionCount(), 0u);
    // One more long update runs past the show time with nothing left to act on.
    Gui().Update(1.0f);
}

// An action that queues another while the list runs.
class Spawner : public guiActionBase
{
public:
    // Each update counts one run; the first queues a child marked as already spawned, so the chain
    // stops after one child. Both report finished at once.
    explicit Spawner(int* runs) : runs_(runs) {}
    void Update(float seconds) override
    {
        guiActionBase::Update(seconds);
        ++*runs_;
        if (!spawned_) {
            spawned_ = true;
            auto child = std::make_shared<Spawner>(runs_);
            child->spawned_ = true;
            guiManager::GetInstance()->AddAction(child);
        }
    }
    bool IsFinished() const override { return true; }

private:
    int* runs_;
    bool spawned_ = false;
};

TEST_F(Actions, AnActionQueuedByARunningOneRunsInTheSamePass)
{
    int runs = 0;
    // The queued child runs in the same Update as its parent, giving two runs, and both are gone
    // afterwards.
    Gui().AddAction(new Spawner(&runs));
    Gui().Update(kStep);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Gui().GetActionCount(), 0u);
}

} // namespace
