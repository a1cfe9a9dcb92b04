// A window on a running renderer: alignment to its anchor, input through the hover and focus
// chains on placeholders, dragging, draw order, and dying glyphs.

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "gui/windows/guiWindowHost.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test runs on a scene started with the null renderer; events collects the focus strings of
// every watched widget in the order they fire.
class WindowBehaviour : public ::testing::Test
{
protected:
    // An ASSERT failure here is fatal in SetUp, so gtest skips the test body when the scene cannot
    // start.
    void SetUp() override { ASSERT_TRUE(scene.StartNull()); }

    // A 800 x 600 window at the origin, added and updated once.
    guiWindow* AddScreen()
    {
        // The window is made with new and handed to the scene; the test keeps only the raw pointer
        // and never deletes it.
        auto* window = new guiWindow("screen", guiCoord(0, 0), guiCoord(800, 600), 9);
        scene.AddWindow(window);
        return window;
    }
    // Records the focus events of a widget as "name:text".
    void Watch(guiWidget* widget)
    {
        // The handler captures the widget to label its entries; in
        // ThePressGoesToTheFrontMostWidget the text reads "1" when a widget gains focus and "0"
        // when it loses it.
        widget->AddEventHandler(guiWidgetEvent::EVENT_FOCUS_CHANGED, [this, widget](guiWidgetEvent e) {
            events.push_back(widget->GetName() + ":" + e.text);
            return true;
        });
    }
    // Only the position and the first button are set; every other field keeps the MouseData
    // default, including motion, which the drag test fills in itself.
    static gui::MouseData At(int x, int y, bool left = false)
    {
        gui::MouseData data;
        data.position = {x, y};
        data.buttons[0] = left;
        return data;
    }

    bftest::GuiScene scene;
    std::vector<std::string> events;
};

// One row of the parameterised alignment test: a window alignment value, the glyph position as
// written in the record, and the expected pixel top-left.
struct AlignCase
{
    int alignment;
    float anchor[4]; // x, xRelative, y, yRelative
    // Compared after one frame, once the window has been laid out against the 800 x 600 screen.
    gui::Point reported;
};

class WindowAlignment : public WindowBehaviour, public ::testing::WithParamInterface<AlignCase>
{
};

// The window is built from layout text instead of the constructor, so the alignment and anchor
// pass through the record reader before the frame resolves them.
TEST_P(WindowAlignment, TheReportedTopLeftFollowsTheAnchorAndFlags)
{
    const AlignCase& c = GetParam();
    bftest::WindowFields w;
    w.alignment = c.alignment;
    bftest::GlyphFields g;
    g.name = "popup";
    // The four anchor values go into the glyph position in the same order as the comment on
    // AlignCase.anchor.
    std::copy(std::begin(c.anchor), std::end(c.anchor), g.position);
    g.size[0] = 250;
    g.size[2] = 150;
    bftest::LayoutText text;
    text.Section("[Window]").Window(w).Widget(true, "").Glyph(g);
    guiWindow* window = scene.AddWindowText(text.Str());
    ASSERT_NE(window, nullptr);
    scene.RunFrames(1);
    EXPECT_EQ(window->ToPixels(window->GetReportedPos()), c.reported);
}

// Worked rows for the 250 x 150 window: 9 with anchor (30, 40) reports the anchor itself; 4|32 at
// (800, 600) reports (550, 450), the anchor minus the full size; 4|8 at (400, 10) gives (150, 10),
// shifting x only; 18 with relative anchor 0.5, 0.5 and 6|48 at (400, 300) both give (275, 225),
// the anchor minus half the size.
INSTANTIATE_TEST_SUITE_P(Flags, WindowAlignment,
                         ::testing::Values(AlignCase{18, {0.5f, 1, 0.5f, 1}, {275, 225}},
                                           AlignCase{9, {30, 0, 40, 0}, {30, 40}},
                                           AlignCase{4 | 8, {400, 0, 10, 0}, {150, 10}},
                                           AlignCase{6 | 48, {400, 0, 300, 0}, {275, 225}},
                                           AlignCase{4 | 32, {800, 0, 600, 0}, {550, 450}}));

TEST_F(WindowBehaviour, SetPositionMovesTheAnchorUnderTheAlignment)
{
    // Built on the stack and never added to the scene, so alignment is exercised without a
    // renderer or a frame.
    guiWindow window("w", guiCoord(10, 20), guiCoord(100, 50), 9);
    // Under the constructor's alignment 9, the position set is the top-left reported back.
    window.SetPosition(guiCoord(60, 70));
    EXPECT_EQ(window.ToPixels(window.GetPosition()), (gui::Point{60, 70}));
    window.ApplyAlignment(4);
    // With the new alignment, the window is 100 wide, so an anchor at x 300 puts the left edge at
    // 300 - 100 = 200.
    window.SetPosition(guiCoord(300, 70));
    // The anchor is the top-right corner.
    EXPECT_EQ(window.ToPixels(window.GetPosition()), (gui::Point{200, 70}));
    // The anchor is stored as given, and the top-left is derived from it.
    EXPECT_EQ(window.GetAnchorPos(), guiCoord(300, 70));
    // Resizing recomputes the top-left from the kept anchor: 300 - 50 = 250.
    window.SetSize(guiCoord(50, 50));
    EXPECT_EQ(window.ToPixels(window.GetPosition()), (gui::Point{250, 70}));
}

// Layers are handed out in the order windows are added, starting at 1.
TEST_F(WindowBehaviour, ThreeWindowsAddedGetLayersOneTwoThree)
{
    guiWindow* a = AddScreen();
    guiWindow* b = AddScreen();
    guiWindow* c = AddScreen();
    EXPECT_EQ(a->GetLayer(), 1);
    EXPECT_EQ(b->GetLayer(), 2);
    EXPECT_EQ(c->GetLayer(), 3);
    EXPECT_EQ(scene.Gui().GetWindows().size(), 3u);
    ASSERT_NE(a->GetHost(), nullptr);
    // The host is the window's render object and points back to the window.
    EXPECT_EQ(a->GetRenderObject(), a->GetHost());
    EXPECT_EQ(a->GetHost()->GetWindow(), a);
}

TEST_F(WindowBehaviour, ThePressGoesToTheFrontMostWidgetWhichTakesTheFocus)
{
    guiWindow* window = AddScreen();
    // low spans 100 to 200, and high and later both span 150 to 250, so (160, 160) lies inside all
    // three while (110, 110) lies only in low.
    auto* low = new guiPlaceholder(guiCoord(100, 100), guiCoord(100, 100));
    auto* high = new guiPlaceholder(guiCoord(150, 150), guiCoord(100, 100));
    auto* later = new guiPlaceholder(guiCoord(150, 150), guiCoord(100, 100));
    low->SetName("low");
    high->SetName("high");
    later->SetName("later");
    window->AddChild(low);
    window->AddChild(high);
    window->AddChild(later);
    high->SetLayer(5); // above both
    for (guiWidget* w : {static_cast<guiWidget*>(low), static_cast<guiWidget*>(high), static_cast<guiWidget*>(later)})
        Watch(w);
    scene.RunFrames(1);

    // Layer 5 puts high in front of later even though later was added after it.
    EXPECT_TRUE(window->OnMouseButton(0, At(160, 160)));
    EXPECT_EQ(window->GetFocusWidget(), high);
    // Equal layers: the higher ChildOrder is in front.
    high->SetLayer(2);
    scene.RunFrames(1);
    EXPECT_TRUE(window->OnMouseButton(0, At(160, 160)));
    EXPECT_EQ(window->GetFocusWidget(), later);
    // Only low covers (110, 110), so the press moves the focus there.
    EXPECT_TRUE(window->OnMouseButton(0, At(110, 110)));
    EXPECT_EQ(window->GetFocusWidget(), low);
    // The widget gaining focus reports before the one losing it: later:1 comes before high:0, and
    // low:1 before later:0.
    EXPECT_EQ((std::vector<std::string>{"high:1", "later:1", "high:0", "low:1", "later:0"}), events);
    // The chain runs from the focused widget out to the window, so a direct child gives two
    // entries.
    ASSERT_EQ(window->GetFocusChain().size(), 2u);
    EXPECT_EQ(window->GetFocusChain()[0], low);
    EXPECT_EQ(window->GetFocusChain()[1], window);
}

// Takes presses and counts releases.
class Counter : public guiPlaceholder
{
public:
    using guiPlaceholder::guiPlaceholder;
    // Returning true marks the release as handled, which the window passes back from
    // OnMouseRelease.
    bool OnMouseRelease(int, const gui::MouseData&) override
    {
        ++releases;
        return true;
    }
    bool OnMouseEnter() override
    {
        ++enters;
        return true;
    }
    bool OnMouseLeave() override
    {
        ++leaves;
        return true;
    }
    int releases = 0, enters = 0, leaves = 0;
};

TEST_F(WindowBehaviour, AReleaseReachesThePressedWidgetWhereverThePointerIs)
{
    guiWindow* window = AddScreen();
    auto* button = new Counter(guiCoord(10, 10), guiCoord(50, 50));
    window->AddChild(button);
    scene.RunFrames(1);
    // The press at (20, 20) lands on the button and gives it the focus.
    ASSERT_TRUE(window->OnMouseButton(0, At(20, 20)));
    // (700, 500) is far outside the 10..60 button, yet the release goes to the focused widget
    // rather than the one under the pointer.
    EXPECT_TRUE(window->OnMouseRelease(0, At(700, 500)));
    EXPECT_EQ(button->releases, 1);
    // A click on the background clears the focus: the next release reaches nobody.
    EXPECT_TRUE(window->OnMouseButton(0, At(400, 400)));
    EXPECT_EQ(window->GetFocusWidget(), nullptr);
    // With no focus widget, the release is not handled, and the button's count stays at 1.
    EXPECT_FALSE(window->OnMouseRelease(0, At(20, 20)));
    EXPECT_EQ(button->releases, 1);
}

TEST_F(WindowBehaviour, EnterAndLeaveFollowTheHoverChain)
{
    guiWindow* window = AddScreen();
    // inner sits at offset 10 inside outer, so it covers 110 to 160 on screen, and (120, 120) is
    // inside both.
    auto* outer = new Counter(guiCoord(100, 100), guiCoord(200, 200));
    auto* inner = new Counter(guiCoord(10, 10), guiCoord(50, 50));
    window->AddChild(outer);
    outer->AddChild(inner);
    scene.RunFrames(1);
    EXPECT_TRUE(window->OnMouseMove(At(120, 120)));
    EXPECT_EQ(inner->enters, 1);
    EXPECT_EQ(outer->enters, 1);
    EXPECT_EQ(scene.Gui().GetHoverWindow(), window);
    // The chain is ordered from innermost to window: inner, outer, window.
    ASSERT_EQ(window->GetHoverChain().size(), 3u);
    EXPECT_EQ(window->GetHoverChain()[0], inner);
    // Off the inner one, still over the outer one.
    EXPECT_TRUE(window->OnMouseMove(At(250, 250)));
    EXPECT_EQ(inner->leaves, 1);
    // outer stays in the chain, so it is neither entered again nor left.
    EXPECT_EQ(outer->enters, 1);
    EXPECT_EQ(outer->leaves, 0);
    EXPECT_TRUE(window->OnMouseLeave());
    EXPECT_EQ(outer->leaves, 1);
    EXPECT_TRUE(window->GetHoverChain().empty());
}

TEST_F(WindowBehaviour, ADraggableWindowMovesOnlyWithoutAFocusWidget)
{
    // The window spans 100..300 by 100..200, and the field covers 110..130 on screen.
    auto* window = new guiWindow("drag", guiCoord(100, 100), guiCoord(200, 100), 9);
    window->SetDraggable(true);
    scene.AddWindow(window);
    auto* field = new guiPlaceholder(guiCoord(10, 10), guiCoord(20, 20));
    window->AddChild(field);
    scene.RunFrames(1);
    window->SetFocus(field);
    // The left button is held with motion (10, 5); the position itself is not what moves the
    // window.
    gui::MouseData drag = At(160, 160, true);
    drag.motion[0] = 10;
    drag.motion[1] = 5;
    window->OnMouseMove(drag);
    // While a widget holds the focus, the drag is not applied to the window.
    EXPECT_EQ(window->ToPixels(window->GetPosition()), (gui::Point{100, 100}));
    // A click on the background clears the focus; then the drag moves the window.
    window->OnMouseButton(0, At(250, 150));
    ASSERT_EQ(window->GetFocusWidget(), nullptr);
    EXPECT_TRUE(window->OnMouseMove(drag));
    // Without a focus widget, the motion moves the window from (100, 100) to (110, 105).
    EXPECT_EQ(window->ToPixels(window->GetPosition()), (gui::Point{110, 105}));
}

TEST_F(WindowBehaviour, AnAlphaHitTestingWindowWithoutChildrenIsNeverHit)
{
    guiWindow* window = AddScreen();
    // With alpha hit testing on, only the children count as hits, not the window's own area.
    window->SetAlphaHitTesting(true);
    scene.RunFrames(1);
    guiWidget* hit = nullptr;
    EXPECT_FALSE(window->HitTest({400, 300}, hit));
    // The press misses too, so OnMouseButton reports it as not handled.
    EXPECT_FALSE(window->OnMouseButton(0, At(400, 300)));
    auto* child = new guiPlaceholder(guiCoord(0, 0), guiCoord(10, 10));
    window->AddChild(child);
    scene.RunFrames(1);
    EXPECT_TRUE(window->HitTest({5, 5}, hit));
    // (50, 50) is inside the window but outside the 10 x 10 child, so it still misses.
    EXPECT_FALSE(window->HitTest({50, 50}, hit));
}

TEST_F(WindowBehaviour, KeysWithoutAFocusWidgetAreDroppedAndFocusNextOnAnEmptyOrderFails)
{
    guiWindow* window = AddScreen();
    // A key with nothing focused still returns true (consumed), and no widget gets the focus.
    EXPECT_TRUE(window->OnKey(guiMsgKey('a', false, false, false, false)));
    EXPECT_FALSE(window->FocusNext());
    EXPECT_EQ(window->GetFocusWidget(), nullptr);

    auto* a = new guiPlaceholder(guiCoord(0, 0), guiCoord(10, 10));
    auto* b = new guiPlaceholder(guiCoord(20, 0), guiCoord(10, 10));
    window->AddChild(a);
    window->AddChild(b);
    window->AddToTabOrder(a);
    window->AddToTabOrder(b);
    // In these calls, FocusNext returns false whenever the focus lands on the first entry, both
    // from nothing and on wrapping from b back to a.
    EXPECT_FALSE(window->FocusNext()); // nothing focused: the first entry
    EXPECT_EQ(window->GetFocusWidget(), a);
    EXPECT_TRUE(window->FocusNext());
    EXPECT_EQ(window->GetFocusWidget(), b);
    EXPECT_FALSE(window->FocusNext());
    EXPECT_EQ(window->GetFocusWidget(), a);
}

TEST_F(WindowBehaviour, FocusOnAWidgetOfAnInactiveWindowStaysOnThatWidget)
{
    guiWindow* first = AddScreen();
    guiWindow* second = AddScreen();
    auto* tabbed = new guiPlaceholder(guiCoord(0, 0), guiCoord(10, 10));
    auto* clicked = new guiPlaceholder(guiCoord(20, 0), guiCoord(10, 10));
    second->AddChild(tabbed);
    second->AddChild(clicked);
    second->AddToTabOrder(tabbed);
    // The first window is made active so that SetFocus on the second has to switch the active
    // window.
    scene.Gui().SetActiveWindow(first);
    // tabbed is first in the second window's tab order, but focusing clicked directly must not let
    // the tab order override it.
    second->SetFocus(clicked);
    EXPECT_EQ(scene.Gui().GetActiveWindow(), second);
    EXPECT_EQ(second->GetFocusWidget(), clicked);
    EXPECT_FALSE(tabbed->IsFocused());
    EXPECT_TRUE(clicked->IsFocused());
}

TEST_F(WindowBehaviour, RemovingAGroupWithTheFocusLeavesNoDeadPointers)
{
    guiWindow* window = AddScreen();
    auto* group = new guiPlaceholder(guiCoord(100, 100), guiCoord(200, 200));
    // field sits at offset 10 inside group, covering 110 to 160, so (120, 120) puts it in both the
    // hover chain and the focus chain.
    auto* field = new guiPlaceholder(guiCoord(10, 10), guiCoord(50, 50));
    window->AddChild(group);
    group->AddChild(field);
    window->AddToTabOrder(field);
    scene.RunFrames(1);
    ASSERT_TRUE(window->OnMouseMove(At(120, 120)));
    ASSERT_TRUE(window->OnMouseButton(0, At(120, 120)));
    ASSERT_EQ(window->GetFocusWidget(), field);
    // Removing the group must also drop its child field from every chain, list and the focus.
    ASSERT_EQ(window->RemoveChild(group), 0);
    EXPECT_EQ(window->GetFocusWidget(), nullptr);
    for (const auto* list : {&window->GetFocusChain(), &window->GetHoverChain(), &window->GetTabOrder()})
        for (const guiWidget* w : *list)
            EXPECT_TRUE(w != group && w != field);
    // The draw list is checked as well, because the frame run after the removal walks it.
    for (const guiGlyph* g : window->GetDrawList())
        EXPECT_TRUE(g != group && g != field);
    // Both run over the lists at once; ASan reports any use of the dead glyphs.
    window->OnMouseMove(At(130, 130));
    window->OnMouseRelease(0, At(130, 130));
    scene.RunFrames(1);
}

TEST_F(WindowBehaviour, APostedMessageIsDueAfterTheNextUpdateOfAShownWindow)
{
    guiWindow* window = AddScreen();
    // While hidden, a posted message stays posted and does not become due, even through a frame.
    window->SetVisible(false);
    window->PostMessageBox("Saved.", "Career");
    scene.RunFrames(1);
    EXPECT_TRUE(window->IsMessagePosted());
    EXPECT_FALSE(window->IsMessageDue());
    window->SetVisible(true);
    // The first update after the window is shown moves the message from posted to due and keeps
    // its text and caption.
    scene.RunFrames(1);
    EXPECT_FALSE(window->IsMessagePosted());
    EXPECT_TRUE(window->IsMessageDue());
    EXPECT_EQ(window->GetPostedText(), "Saved.");
    EXPECT_EQ(window->GetPostedCaption(), "Career");
}

TEST_F(WindowBehaviour, TheEditorPropertiesApplyTheAlignment)
{
    guiWindow window("w", guiCoord(400, 300), guiCoord(100, 100), 9);
    gui::PropertyList list;
    window.GetProperties(list);
    // The editor depends on this order of the first three entries.
    ASSERT_GE(list.Entries().size(), 3u);
    EXPECT_EQ(list.Entries()[0].name, "Draggable");
    EXPECT_EQ(list.Entries()[1].name, "Alignment");
    EXPECT_EQ(list.Entries()[2].name, "AlphaHitTesting");
    gui::PropertyList change;
    // Values are given as text, and the std::any payloads are left empty.
    change.Add("Alignment", "18", std::any{});
    change.Add("Draggable", "true", std::any{});
    window.SetProperties(change);
    EXPECT_EQ(window.GetAlignment(), 18);
    EXPECT_TRUE(window.IsDraggable());
    // The window is 100 x 100 with anchor (400, 300); alignment 18 places its centre there: (350,
    // 250).
    EXPECT_EQ(window.ToPixels(window.GetPosition()), (gui::Point{350, 250}));
}

} // namespace
