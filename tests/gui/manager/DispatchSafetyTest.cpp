// Input dispatch while handlers change the tree under it: a focused widget whose subtree leaves the
// window and dies elsewhere, a split frame whose focused content is replaced, and a handler that
// destroys its own window and then runs a modal frame. Each must stay clean under AddressSanitizer.

#include "gui/widgets/guiSplitFrame.h"
#include "services/base/IRefCountable.h"
#include "tests/gui/manager/ManagerTestUtil.h"

#include <functional>
#include <utility>

namespace {

using managertest::ManagerTest;
using managertest::Probe;

// A probe that runs a step on each press and key.
class Trigger : public Probe
{
public:
    bool OnMouseButton(int button, const gui::MouseData& data) override
    {
        Probe::OnMouseButton(button, data);
        if (step)
            step();
        return true;
    }
    bool OnKey(const guiMsgKey& key) override
    {
        Probe::OnKey(key);
        if (step)
            step();
        return true;
    }
    std::function<void()> step;
};

// A window that notes its own death.
class Doomed : public managertest::ShowCounter
{
public:
    explicit Doomed(bool* died) : ShowCounter("doomed", 0, 0, 200, 200), died_(died) {}
    ~Doomed() override { *died_ = true; }

private:
    bool* died_;
};

class DispatchSafety : public ManagerTest
{
protected:
    void Key(int code = 'a') { Gui().OnKey(guiMsgKey(code, false, false, false, false)); }
};

TEST_F(DispatchSafety, AFocusedWidgetWhoseHolderReleasesItAfterItsRemovalGetsNothingMore)
{
    guiWindow* window = AddProbeWindow("w", 0, 0, 400, 400);
    // A panel holding a probe, as a screen's part that something else still holds.
    auto* panel = new guiPlaceholder(guiCoord(50, 50), guiCoord(100, 100));
    auto* probe = new Probe();
    panel->AddChild(probe);
    window->AddChild(panel);
    scene.RunFrames(1);
    input.Click(100, 100);
    ASSERT_EQ(window->GetFocusWidget(), probe);

    qwRefPtr<guiGlyph> held(panel);
    window->RemoveChild(panel);
    EXPECT_EQ(window->GetFocusWidget(), nullptr);
    for (const std::vector<guiWidget*>* list : {&window->GetFocusChain(), &window->GetHoverChain()})
        for (const guiWidget* w : *list)
            EXPECT_TRUE(w != probe && w != panel);
    for (const guiGlyph* g : window->GetDrawList())
        EXPECT_TRUE(g != probe && g != panel);
    held = nullptr; // the panel and the probe die here

    Key();
    input.MoveTo(120, 120);
    input.Click(110, 110);
    Key();
}

TEST_F(DispatchSafety, ASplitFrameWhoseFocusedSlotContentIsReplacedForgetsIt)
{
    guiWindow* window = AddProbeWindow("w", 0, 0, 400, 400);
    auto* split = new guiSplitFrame(guiCoord(0, 0), guiCoord(400, 400));
    window->AddChild(split);
    auto* first = new Probe();
    qwRefPtr<guiGlyph> held(first);
    split->SetSlot(0, first);
    scene.RunFrames(1);
    input.Click(50, 50);
    ASSERT_EQ(window->GetFocusWidget(), first);

    auto* second = new Probe();
    split->SetSlot(0, second);
    EXPECT_EQ(window->GetFocusWidget(), nullptr);
    held = nullptr;
    Key();
    input.Click(50, 50);
    EXPECT_EQ(window->GetFocusWidget(), second);
    Key('b');
    EXPECT_EQ(second->keys, std::vector<int>{'b'});
}

class DestroyThenModal : public ManagerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DestroyThenModal, TheDestroyedWindowOutlivesTheDispatchThatRanTheModalFrame)
{
    const bool byKey = GetParam();
    bool died = false;
    auto* window = new Doomed(&died);
    auto* trigger = new Trigger();
    window->AddChild(trigger);
    scene.AddWindow(window);
    guiWindow* popup = AddProbeWindow("popup", 300, 300, 100, 100);
    Gui().CloseWindow(popup, 0);
    scene.RunFrames(1);

    int frames = 0;
    Gui().SetFrameCallback([&] {
        Gui().Update(0.01f);
        scene.RunFrames(1);
        if (++frames == 3)
            Gui().CloseWindow(popup, 7);
        return frames < 10;
    });
    std::int32_t answer = -1;
    bool done = false;
    const auto step = [&] {
        if (std::exchange(done, true))
            return;
        Gui().DestroyWindow(window);
        answer = Gui().RunModal(popup);
    };
    if (byKey) {
        input.Click(100, 100);
        ASSERT_EQ(window->GetFocusWidget(), trigger);
        trigger->step = step;
        Gui().OnKey(guiMsgKey('k', false, false, false, false));
    } else {
        trigger->step = step;
        input.MoveTo(100, 100);
        input.Press();
    }
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Gui().FindWindow("doomed"), nullptr);
    // The update that ran the dispatch, or the next one, removes it once no dispatch runs.
    input.Frame();
    EXPECT_TRUE(died);
}

INSTANTIATE_TEST_SUITE_P(PressAndKey, DestroyThenModal, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Key" : "Press"; });

} // namespace
