// Groups and split frames on a running null-device GUI: alignment to the anchor, the aspect rule,
// clicks through a group, the division of a frame into its slots and their records.

#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/widgets/guiSplitFrame.h"
#include "gui/windows/guiWindow.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/gui/widgets/WidgetTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

namespace {

// A null-device GUI with a full-screen window to hang widgets on.
class GroupTest : public bftest::DrawingTest
{
protected:
    // Builds the mouse data for a press at (x, y) with the first button down; the tests pass it to
    // `OnMouseButton` to click a point.
    static gui::MouseData At(int x, int y)
    {
        gui::MouseData data;
        data.position = {x, y};
        data.buttons[0] = true;
        return data;
    }
};

// One alignment case: the flags given to `ApplyAlignment` and the pixel corner a 200 x 100 group
// anchored at (400, 300) is expected to report.
struct AlignCase
{
    int flags;
    gui::Point reported;
};

class GroupAlignment : public GroupTest, public ::testing::WithParamInterface<AlignCase>
{
};

// The anchor stays where `SetPosition` put it, while `GetPosition` and `GetReportedPos` both give
// the corner moved by the flags.
TEST_P(GroupAlignment, TheReportedCornerFollowsAnchorAndFlags)
{
    auto* group = new guiGroup(guiCoord(0, 0), guiCoord(200, 100));
    window->AddChild(group);
    group->SetPosition(guiCoord(400, 300));
    group->ApplyAlignment(GetParam().flags);
    EXPECT_EQ(group->ToPixels(group->GetReportedPos()), GetParam().reported);
    EXPECT_EQ(group->GetPosition(), group->GetReportedPos());
    EXPECT_EQ(group->GetAnchorPos(), guiCoord(400, 300));
    // Its children hang on the aligned corner.
    auto* child = new guiPlaceholder(guiCoord(5, 5), guiCoord(10, 10));
    group->AddChild(child);
    // One frame is run so the child's draw origin is computed; the expected origin is the group's
    // aligned corner.
    scene.RunFrames(1);
    EXPECT_EQ(child->GetDrawOrigin(), GetParam().reported);
}

// In the expected corners, 2 + 16 moves the corner back by half the size (400 - 100, 300 - 50) and
// 4 + 32 by the whole size (400 - 200, 300 - 100). 1 + 8 and 0 leave it on the anchor.
INSTANTIATE_TEST_SUITE_P(Flags, GroupAlignment,
                         ::testing::Values(AlignCase{2 + 16, {300, 250}}, AlignCase{4 + 32, {200, 200}},
                                           AlignCase{1 + 8, {400, 300}}, AlignCase{0, {400, 300}}));

// One aspect case: the setting and ratio given to a 50 x 50 group, and the size it keeps after a
// 200 x 300 request.
struct AspectCase
{
    int setting;
    float ratio;
    guiCoord stored; // after SetSize(200, 300) on a 50 x 50 group
};

class GroupAspect : public GroupTest, public ::testing::WithParamInterface<AspectCase>
{
};

TEST_P(GroupAspect, OneSideFollowsTheOther)
{
    // A stack group with no parent, so the aspect rule is checked on `SetSize` alone, without a
    // frame.
    guiGroup group(guiCoord(0, 0), guiCoord(50, 50));
    group.SetAspectSetting(GetParam().setting);
    group.SetAspectRatio(GetParam().ratio);
    group.SetSize(guiCoord(200, 300));
    EXPECT_EQ(group.GetSize(), GetParam().stored);
}

// Setting 1 keeps the width and derives the height (200 * 0.5 = 100), and setting 2 keeps the
// height and derives the width (300 / 0.5 = 600). Setting 3 leaves the 50 x 50 size untouched. A
// ratio of 0, or setting 0, stores the request as given.
INSTANTIATE_TEST_SUITE_P(Settings, GroupAspect,
                         ::testing::Values(AspectCase{1, 0.5f, guiCoord(200, 100)},
                                           AspectCase{2, 0.5f, guiCoord(600, 300)},
                                           AspectCase{3, 0.5f, guiCoord(50, 50)},
                                           AspectCase{1, 0.0f, guiCoord(200, 300)},
                                           AspectCase{0, 0.5f, guiCoord(200, 300)}));

TEST_F(GroupTest, TheSameAnchorTwiceAlignsOnce)
{
    auto* group = new guiGroup(guiCoord(0, 0), guiCoord(200, 100));
    window->AddChild(group);
    // Here the alignment is applied before the anchor is set, and the corner still follows the
    // anchor given afterwards.
    group->ApplyAlignment(2 + 16);
    group->SetPosition(guiCoord(400, 300));
    scene.RunFrames(1);
    ASSERT_FALSE(group->IsDirty());
    // Setting the anchor it already has leaves the group clean, so no second alignment is queued.
    group->SetPosition(guiCoord(400, 300));
    EXPECT_FALSE(group->IsDirty());
    group->SetPosition(guiCoord(410, 300));
    EXPECT_TRUE(group->IsDirty());
    // The moved anchor is re-aligned with the same flags: 410 - 100 = 310 and 300 - 50 = 250.
    EXPECT_EQ(group->ToPixels(group->GetReportedPos()), (gui::Point{310, 250}));
}

TEST_F(GroupTest, AClickReachesAChildOrWhatLiesBehindButNeverTheGroup)
{
    // The back placeholder covers 0..400 on both axes, behind the group at 100..300, whose button
    // sits at 110..160 x 110..130.
    auto* back = new guiPlaceholder(guiCoord(0, 0), guiCoord(400, 400));
    back->SetName("back");
    window->AddChild(back);
    auto* group = new guiGroup(guiCoord(100, 100), guiCoord(200, 200));
    window->AddChild(group);
    auto* button = new guiPlaceholder(guiCoord(10, 10), guiCoord(50, 20));
    button->SetName("button");
    group->AddChild(button);
    scene.RunFrames(1);

    // (250, 250) is inside the group but on none of its children, so the press passes through to
    // the placeholder behind it.
    EXPECT_TRUE(window->OnMouseButton(0, At(250, 250)));
    EXPECT_EQ(window->GetFocusWidget(), back);
    EXPECT_TRUE(window->OnMouseButton(0, At(115, 115)));
    EXPECT_EQ(window->GetFocusWidget(), button);
    guiWidget* hit = nullptr;
    // The group's own hit test fails on its empty area and succeeds only over a child; once hidden
    // it fails even there.
    EXPECT_FALSE(group->HitTest({250, 250}, hit));
    EXPECT_TRUE(group->HitTest({115, 115}, hit));
    group->SetVisible(false);
    EXPECT_FALSE(group->HitTest({115, 115}, hit));
}

TEST_F(GroupTest, ARecordAlignsAgainAtTheFirstUpdate)
{
    // A screen window loaded from a record holding a group whose stored ReportedPos is zeros, with
    // alignment 18 (2 + 16) and width-keeping aspect at ratio 0.5.
    bftest::LayoutText t = widgettest::ScreenWindow(1);
    t.Section("[Group]").Line("ReportedPos", "0 0 0 0").Line("Alignment", "18").Line("AspectSetting", "1");
    t.Line("AspectRatio", "0.5").Widget(true, "");
    bftest::GlyphFields g;
    g.name = "menu";
    // These position fields become the anchor `guiCoord(0.5f, 1, 300, 0)` checked below; the size
    // fields request 200 x 300.
    g.position[0] = 0.5f;
    g.position[1] = 1;
    g.position[2] = 300;
    g.size[0] = 200;
    g.size[2] = 300;
    t.Glyph(g);
    guiWindow* loaded = scene.AddWindowText(t.Str());
    ASSERT_NE(loaded, nullptr);
    guiGroup* group = nullptr;
    ASSERT_TRUE(loaded->GetChild("menu", group));
    EXPECT_EQ(group->GetAnchorPos(), guiCoord(0.5f, 1, 300, 0));
    scene.RunFrames(1);
    // The first frame applies the aspect rule (200 * 0.5 = 100) and re-aligns, replacing the
    // stored zeros with the same (300, 250) corner as the 2 + 16 case.
    EXPECT_EQ(group->GetSize(), guiCoord(200, 100));
    EXPECT_EQ(group->ToPixels(group->GetReportedPos()), (gui::Point{300, 250}));
}

// One division case: `name` names the test, and `master` picks the slot that gets `masterSize`.
// `relative` is 1 for a fraction of the frame's extent and 0 for pixels, and the points are the
// slots' expected sizes and positions.
struct SplitCase
{
    const char* name;
    bool horizontal;
    int master;
    float masterSize;
    int relative;
    gui::Point slot0Size, slot1Pos, slot1Size;
};

class SplitFrameDivision : public GroupTest, public ::testing::WithParamInterface<SplitCase>
{
};

TEST_P(SplitFrameDivision, TheMasterSlotTakesItsExtentAndTheOtherTheRest)
{
    const SplitCase& c = GetParam();
    // The frame sits at (20, 30), yet slot 0 is expected at (0, 0), so slot positions are checked
    // relative to the frame.
    auto* frame = new guiSplitFrame(guiCoord(20, 30), guiCoord(300, 200));
    frame->SetHorizontal(c.horizontal);
    frame->SetMaster(c.master);
    frame->SetMasterSize(c.masterSize, c.relative);
    window->AddChild(frame);
    scene.RunFrames(1);
    guiGlyph* slot0 = frame->GetSlot(0);
    guiGlyph* slot1 = frame->GetSlot(1);
    ASSERT_NE(slot0, nullptr);
    ASSERT_NE(slot1, nullptr);
    // A split frame makes its own two slots, named Slot0 and Slot1, without any content being set.
    EXPECT_EQ(slot0->GetName(), "Slot0");
    EXPECT_EQ(slot1->GetName(), "Slot1");
    EXPECT_EQ(slot0->GetPixelSize(), c.slot0Size);
    EXPECT_EQ(slot0->GetPixelPosition(), (gui::Point{0, 0}));
    EXPECT_EQ(slot1->GetPixelPosition(), c.slot1Pos);
    EXPECT_EQ(slot1->GetPixelSize(), c.slot1Size);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SplitFrameDivision,
    ::testing::Values(SplitCase{"QuarterMaster0", true, 0, 0.25f, 1, {75, 200}, {75, 0}, {225, 200}},
                      SplitCase{"QuarterMaster1", true, 1, 0.25f, 1, {225, 200}, {225, 0}, {75, 200}},
                      SplitCase{"Vertical50Pixels", false, 0, 50.0f, 0, {300, 50}, {0, 50}, {300, 150}},
                      SplitCase{"MasterLargerThanFrame", true, 0, 400.0f, 0, {400, 200}, {400, 0}, {-100, 200}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(GroupTest, SlotsTakeContentFollowResizesAndANegativeSlotIsNeverHit)
{
    auto* frame = new guiSplitFrame(guiCoord(0, 0), guiCoord(300, 200));
    window->AddChild(frame);
    // These placeholders fill their slot, so their pixel size shows the slot's extent.
    auto* left = new guiPlaceholder(guiCoord(0, 0), guiCoord(1.0f, 1.0f, 1));
    auto* right = new guiPlaceholder(guiCoord(0, 0), guiCoord(1.0f, 1.0f, 1));
    EXPECT_TRUE(frame->SetSlot(0, left));
    EXPECT_TRUE(frame->SetSlot(1, right));
    // Setting the same content again keeps it.
    EXPECT_TRUE(frame->SetSlot(1, right));
    EXPECT_EQ(frame->GetSlot(1)->GetChildCount(), 1u);
    // Only indices 0 and 1 exist; 2, 5 and -1 are refused or give null.
    EXPECT_FALSE(frame->SetSlot(2, left));
    EXPECT_EQ(frame->GetSlot(5), nullptr);
    EXPECT_EQ(frame->GetSlot(-1), nullptr);
    scene.RunFrames(1);
    // With no master size set, the 300-wide frame is split 150 / 150.
    EXPECT_EQ(right->GetPixelSize(), (gui::Point{150, 200}));

    frame->SetSize(guiCoord(400, 100));
    scene.RunFrames(1);
    // Resized to 400 x 100, the split stays proportional: slot 1 moves to x = 200 and its content
    // becomes 200 x 100.
    EXPECT_EQ(frame->GetSlot(1)->GetPixelPosition(), (gui::Point{200, 0}));
    EXPECT_EQ(right->GetPixelSize(), (gui::Point{200, 100}));

    // A pixel master size of 500 in a 400-wide frame leaves slot 1 with width 400 - 500 = -100,
    // checked after two frames.
    frame->SetMasterSize(500.0f, 0);
    scene.RunFrames(2);
    EXPECT_EQ(frame->GetSlot(1)->GetPixelSize().x, -100);
    // Slot 0 now reaches x = 500, so a press at (390, 50) lands on the left content. The
    // negative-width right slot fails its hit test even at (450, 50).
    EXPECT_TRUE(window->OnMouseButton(0, At(390, 50)));
    EXPECT_EQ(window->GetFocusWidget(), left);
    guiWidget* hit = nullptr;
    EXPECT_FALSE(right->HitTest({450, 50}, hit));

    // A slot that goes is none from then on.
    frame->RemoveChild(frame->GetSlot(0));
    EXPECT_EQ(frame->GetSlot(0), nullptr);
    // The spare is held by a reference pointer, so it is released when `SetSlot` refuses it.
    const qwRefPtr<guiGlyph> spare(new guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1)));
    EXPECT_FALSE(frame->SetSlot(0, spare.Get()));
    scene.RunFrames(1);
}

TEST_F(GroupTest, SplitFrameRecordsResolveTheirSlotsAfterTheChildren)
{
    // Slot0 references paired with whether slot 0 should resolve: "true 1" names the second child,
    // and "false" names none. 7 lies beyond the two children and -2 is negative, so neither
    // resolves.
    const std::pair<const char*, bool> cases[] = {
        {"true 1", true}, {"false", false}, {"true 7", false}, {"true -2", false}};
    for (const auto& [ref, has] : cases) {
        bftest::LayoutText t("1.11");
        t.Section("[SplitFrame]").Line("Horizontal", "0").Line("Master", "1").Line("MasterSize", "0.25 1");
        // Slot1 "true 0" names the first child, which the test expects to resolve to "top" after
        // both placeholders are read.
        t.Line("Slot0", ref).Line("Slot1", "true 0").Widget(true, "");
        bftest::GlyphFields frame;
        frame.size[0] = 300;
        frame.size[2] = 200;
        frame.numChildren = 2;
        t.Glyph(frame);
        bftest::GlyphFields a, b;
        a.name = "top";
        b.name = "bottom";
        t.Placeholder(a).Placeholder(b);
        gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(t.Str().data()), t.Str().size()}, "split.qwb");
        // The root is held by a reference pointer so each iteration's layout is released when the
        // pointer goes out of scope.
        const qwRefPtr<guiGlyph> root(result.root);
        ASSERT_TRUE(result.ok) << result.context.Reason();
        // `DynamicCast` checks the root against the split frame's type record and gives null for
        // any other kind.
        auto* split = static_cast<guiSplitFrame*>(gui::DynamicCast(root.Get(), guiSplitFrame::TypeRecord()));
        ASSERT_NE(split, nullptr);
        EXPECT_FALSE(split->IsHorizontal());
        EXPECT_EQ(split->GetMaster(), 1);
        EXPECT_EQ(split->GetMasterSize(), 0.25f);
        EXPECT_EQ(split->GetMasterSizeRelative(), 1);
        EXPECT_EQ(split->GetSlot(1)->GetName(), "top");
        EXPECT_EQ(split->GetSlot(0) != nullptr, has) << ref;
        // Clearing slot 0 returns true only when slot 0 had resolved to a child.
        EXPECT_EQ(split->SetSlot(0, nullptr), has) << ref;
        split->Arrange();
        // With a vertical frame whose master slot 1 takes 0.25 of 200, `Arrange` makes slot 1 300
        // x 50.
        EXPECT_EQ(split->GetSlot(1)->GetSize(), guiCoord(300, 50));
    }
}

} // namespace
