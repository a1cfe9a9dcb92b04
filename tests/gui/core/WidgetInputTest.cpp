// Widget input: events, hit tests and the bubbling of input a widget does not take.

#include "GuiTestKinds.h"

#include "gui/windows/guiWindow.h"

#include <gtest/gtest.h>

namespace {

// One Notify case: handlers as (event code, value returned), the event code sent, the result
// expected and how many handlers should run.
struct NotifyCase
{
    const char* what;
    std::vector<std::pair<int, bool>> handlers; // code, result
    int eventCode;
    bool expected;
    int expectedCalls;
};

class Notify : public ::testing::TestWithParam<NotifyCase>
{
};

// Every handler whose code matches runs in the order it was added, even after one has returned
// true. The result is true if any of them returned true. With no handlers at all the result is
// true, but with handlers and none matching it is false. For example, (1, false), (2, true), (1,
// true) sent code 1 runs two handlers, and the last one takes it.
TEST_P(Notify, CallsEveryMatchingHandlerAndReportsWhetherOneTookIt)
{
    guiPlaceholder widget{guiCoord(), guiCoord()};
    int calls = 0;
    for (auto [code, result] : GetParam().handlers)
        widget.AddEventHandler(code, [&calls, result = result](guiWidgetEvent e) {
            ++calls;
            return result;
        });
    EXPECT_EQ(widget.Notify(guiWidgetEvent(GetParam().eventCode, &widget)), GetParam().expected) << GetParam().what;
    EXPECT_EQ(calls, GetParam().expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Notify,
    ::testing::Values(NotifyCase{"no handlers", {}, 3, true, 0},
                      NotifyCase{"no handler for the code", {{3, true}}, 7, false, 0},
                      NotifyCase{"first of two takes it", {{1, true}, {1, false}}, 1, true, 2},
                      NotifyCase{"second of two takes it", {{1, false}, {2, true}, {1, true}}, 1, true, 2},
                      NotifyCase{"none takes it", {{1, false}, {1, false}}, 1, false, 2}));

TEST(WidgetFocus, FocusChangesReportEventSeven)
{
    guiPlaceholder widget{guiCoord(), guiCoord()};
    std::vector<std::pair<std::string, bool>> seen;
    // Gaining focus sends event seven with the text "1" and value true. Losing focus sends "0" and
    // false. The sender is the widget itself.
    widget.AddEventHandler(guiWidgetEvent::EVENT_FOCUS_CHANGED, [&](guiWidgetEvent e) {
        seen.emplace_back(e.text, std::any_cast<bool>(e.value));
        EXPECT_EQ(e.sender, &widget);
        return true;
    });
    widget.OnFocusGained();
    EXPECT_TRUE(widget.IsFocused());
    widget.OnFocusLost();
    EXPECT_FALSE(widget.IsFocused());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"1", true}, {"0", false}}));
}

TEST(MouseData, ButtonsOutsideTheThreeOnlyMarkAChange)
{
    gui::MouseData data;
    data.position = {5, 6};
    // Button 5 is outside the three tracked buttons, so it only raises the buttonsChanged flag.
    // GetButton(5) reads false and no slot in the arrays changes.
    data.SetButton(5, true);
    EXPECT_TRUE(data.buttonsChanged);
    EXPECT_FALSE(data.GetButton(5));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(data.buttons[i]);
        EXPECT_FALSE(data.changed[i]);
    }
    data.SetButton(2, true);
    // Motion adds up per axis: x is 1.5 + 0.5 = 2.0, and the third axis is 0 + 3 = 3.
    data.AddMotion(1.5f, -2.0f, 0.0f);
    data.AddMotion({0.5f, 0.0f, 3.0f});
    EXPECT_TRUE(data.GetButton(2));
    EXPECT_TRUE(data.ButtonChanged(2));
    EXPECT_TRUE(data.moved);
    EXPECT_FLOAT_EQ(data.motion[0], 2.0f);
    EXPECT_FLOAT_EQ(data.motion[2], 3.0f);
    // Reset clears the flags, buttons and motion but keeps the pointer position.
    data.Reset();
    EXPECT_FALSE(data.moved || data.buttonsChanged || data.buttons[2] || data.changed[2]);
    EXPECT_FLOAT_EQ(data.motion[0], 0.0f);
    EXPECT_EQ(data.position, (gui::Point{5, 6}));
    // With these arguments, only special and alt are set on the key.
    guiMsgKey key(112, true, false, true, false);
    EXPECT_EQ(key.code, 112);
    EXPECT_TRUE(key.special && key.alt && !key.shift && !key.ctrl);
}

class Bubbling : public ::testing::Test
{
protected:
    // Outer covers pixels 10 to 210, and inner sits inside it at 20 to 70. Outer takes moves and
    // keys; inner takes neither. One pass runs so that the hit rectangles exist before any input
    // is sent.
    void SetUp() override
    {
        gui::UpdateContext::Get().Reset();
        window = std::make_unique<guiWindow>(guiCoord(0, 0), guiCoord(400, 400));
        outer = new ProbeGlyph("outer", guiCoord(10, 10), guiCoord(200, 200));
        inner = new ProbeGlyph("inner", guiCoord(10, 10), guiCoord(50, 50));
        outer->takeMoves = true;
        outer->takeKeys = true;
        outer->AddChild(inner);
        window->AddChild(outer);
        gui::RunWindowPass(*window, 0.0f);
    }
    void TearDown() override
    {
        window.reset();
        gui::UpdateContext::Get().Reset();
    }
    gui::MouseData At(int x, int y)
    {
        gui::MouseData d;
        d.position = {x, y};
        return d;
    }
    std::unique_ptr<guiWindow> window;
    ProbeGlyph* outer = nullptr;
    ProbeGlyph* inner = nullptr;
};

TEST_F(Bubbling, UntakenMovesAndPressesGoToTheEnclosingWidgetUnderThePointer)
{
    // Inner does not take the move, and (30, 30) lies on outer, so the event bubbles up and outer
    // counts it.
    EXPECT_TRUE(inner->OnMouseMove(At(30, 30)));
    EXPECT_TRUE(inner->OnMouseButton(0, At(30, 30)));
    EXPECT_EQ(outer->moves, 1);
    EXPECT_EQ(outer->presses, 1);
    // Off the enclosing widget: taken here, not passed on.
    EXPECT_TRUE(inner->OnMouseMove(At(300, 300)));
    EXPECT_EQ(outer->moves, 1);
}

TEST_F(Bubbling, AWidgetThatPassesNoMouseSwallowsIt)
{
    // With mouse passing turned off, inner reports the events as taken, and outer never sees them.
    inner->SetPassMouse(false);
    EXPECT_TRUE(inner->OnMouseMove(At(30, 30)));
    EXPECT_TRUE(inner->OnMouseButton(0, At(30, 30)));
    EXPECT_EQ(outer->moves, 0);
    EXPECT_EQ(outer->presses, 0);
}

TEST_F(Bubbling, APlainGlyphBetweenStopsTheBubbling)
{
    // The plain glyph sits between nested and outer. It has no input, so neither moves nor keys
    // reach outer.
    auto* plain = new PlainGlyph(guiCoord(0, 0), guiCoord(100, 100));
    auto* nested = new ProbeGlyph("nested", guiCoord(0, 0), guiCoord(10, 10));
    plain->AddChild(nested);
    outer->AddChild(plain);
    gui::RunWindowPass(*window, 0.0f);
    EXPECT_TRUE(nested->OnMouseMove(At(25, 25)));
    EXPECT_EQ(outer->moves, 0);
    // The key is reported as not taken, even though outer would take it.
    EXPECT_FALSE(nested->OnKey(guiMsgKey(13, true, false, false, false)));
}

TEST_F(Bubbling, KeysGoUpToTheWindowsTopWidgetWhichDoesNotTakeThem)
{
    // Keys bubble to the window's top widget, outer. If outer takes the key, the result is true.
    // Once it stops taking keys, the same path reports false, while outer still counts the call.
    EXPECT_TRUE(inner->OnKey(guiMsgKey(13, true, false, false, false)));
    EXPECT_EQ(outer->keys, 1);
    outer->takeKeys = false;
    EXPECT_FALSE(inner->OnKey(guiMsgKey('p', false, false, false, false)));
    EXPECT_EQ(outer->keys, 2);
}

TEST_F(Bubbling, HitTestsNeedVisibilityAndAHitRect)
{
    guiWidget* hit = nullptr;
    // Inner's hit rectangle is (20, 20, 70, 70). Its right and bottom edges are excluded, so 69
    // hits and 70 misses.
    EXPECT_TRUE(inner->HitTest({20, 20}, hit));
    EXPECT_EQ(hit, inner);
    EXPECT_TRUE(inner->HitTest({69, 69}, hit));
    EXPECT_FALSE(inner->HitTest({70, 70}, hit)); // right and bottom are outside
    inner->SetVisible(false);
    EXPECT_FALSE(inner->HitTest({20, 20}, hit));
    inner->SetVisible(true);
    // Wholly outside its parent's clip: an empty hit rectangle, never hit, not even at its corner.
    inner->SetPosition(guiCoord(500, 500));
    gui::RunWindowPass(*window, 0.0f);
    EXPECT_TRUE(inner->GetHitRect().IsEmpty());
    EXPECT_FALSE(inner->HitTest({0, 0}, hit));
    EXPECT_FALSE(inner->HitTest({510, 510}, hit));
}

} // namespace
