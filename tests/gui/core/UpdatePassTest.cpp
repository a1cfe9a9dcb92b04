// The update pass: origins, clips, listing and the balance of the stacks.

#include "GuiTestKinds.h"

#include "gui/windows/guiWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The update context is a shared singleton. It is reset before and after each test so that stack
// depths and the remembered window do not carry over between tests.
class UpdatePass : public ::testing::Test
{
protected:
    void SetUp() override { gui::UpdateContext::Get().Reset(); }
    void TearDown() override { gui::UpdateContext::Get().Reset(); }
};

struct ClipCase
{
    int clipMode;
    // The clip expected on top of the stack while the probe, a child of the box, runs its own
    // update.
    gui::Rect expected; // the top clip while a child of the glyph updates
};

class ClipModes : public UpdatePass, public ::testing::WithParamInterface<ClipCase>
{
};

// The window's clip is (0, 0, 120, 120) and the box covers (100, 100, 150, 150). Mode 0 leaves the
// window's clip in force. Mode 1 intersects the two, giving (100, 100, 120, 120). Mode 2 uses the
// box's own rectangle, even where it lies outside the window.
TEST_P(ClipModes, TheChildSeesTheClipItsParentsModeLeaves)
{
    // The window clips to (0, 0, 120, 120); the box reaches outside it.
    guiWindow window(guiCoord(0, 0), guiCoord(120, 120));
    auto* box = new ProbeGlyph("box", guiCoord(100, 100), guiCoord(50, 50));
    box->SetClipMode(GetParam().clipMode);
    auto* probe = new ProbeGlyph("probe", guiCoord(5, 5), guiCoord(10, 10));
    probe->SetClipMode(0);
    box->AddChild(probe);
    window.AddChild(box);
    gui::UpdateContext& context = gui::UpdateContext::Get();
    // The depths are taken before the pass, so the checks below show that the pass pops every
    // origin and clip it pushes.
    const std::size_t origins = context.OriginDepth(), clips = context.ClipDepth();
    ASSERT_TRUE(gui::RunWindowPass(window, 0.25f));
    EXPECT_EQ(probe->clipDuringUpdate, GetParam().expected);
    // The probe's draw origin is its parent's, (100, 100). The origin on top during its own update
    // already adds the probe's position, giving (105, 105).
    EXPECT_EQ(probe->GetDrawOrigin(), (gui::Point{100, 100}));
    EXPECT_EQ(probe->originDuringUpdate, (gui::Point{105, 105}));
    EXPECT_EQ(context.OriginDepth(), origins);
    EXPECT_EQ(context.ClipDepth(), clips);
    // The context still names the window and the elapsed time after the pass has returned.
    EXPECT_EQ(context.window, &window);
    EXPECT_FLOAT_EQ(context.elapsed, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ClipModes,
                         ::testing::Values(ClipCase{0, {0, 0, 120, 120}}, ClipCase{1, {100, 100, 120, 120}},
                                           ClipCase{2, {100, 100, 150, 150}}));

TEST_F(UpdatePass, TheFirstWindowPushesTheOutermostClipOnce)
{
    EXPECT_EQ(gui::UpdateContext::Get().ClipDepth(), 0u);
    // Only the first window constructed pushes the outermost 2048x1536 clip. The second window
    // finds a clip already on the stack, so the depth stays at 1.
    guiWindow first(guiCoord(0, 0), guiCoord(10, 10));
    guiWindow second(guiCoord(0, 0), guiCoord(10, 10));
    EXPECT_EQ(gui::UpdateContext::Get().ClipDepth(), 1u);
    EXPECT_EQ(gui::UpdateContext::Get().TopClip(), (gui::Rect{0, 0, 2048, 1536}));
}

TEST_F(UpdatePass, HiddenSubtreesAreNeitherUpdatedNorListed)
{
    guiWindow window(guiCoord(0, 0), guiCoord(800, 600));
    // The size is relative, half of the 800x600 window, which gives 400x300 pixels. So the hit
    // rectangle runs from (10, 20) to (410, 320).
    auto* shown = new ProbeGlyph("shown", guiCoord(10, 20), guiCoord(0.5f, 0.5f, 1));
    auto* hidden = new ProbeGlyph("hidden");
    auto* inside = new ProbeGlyph("inside");
    hidden->AddChild(inside);
    window.AddChild(shown);
    window.AddChild(hidden);
    hidden->SetVisible(false);
    gui::RunWindowPass(window, 0.0f);
    // The hidden glyph and its child are left out of the list, and the child is not updated
    // either.
    EXPECT_EQ(window.GetDrawList(), (std::vector<guiGlyph*>{shown}));
    EXPECT_EQ(inside->updates, 0);
    EXPECT_EQ(shown->GetPixelSize(), (gui::Point{400, 300}));
    EXPECT_EQ(shown->GetPixelPosition(), (gui::Point{10, 20}));
    EXPECT_EQ(shown->GetHitRect(), (gui::Rect{10, 20, 410, 320}));
    EXPECT_FALSE(shown->IsDirty());
    // The next pass lists afresh.
    gui::RunWindowPass(window, 0.0f);
    // The list is rebuilt on each pass rather than appended to, so it still holds a single entry.
    EXPECT_EQ(window.GetDrawList().size(), 1u);
}

TEST_F(UpdatePass, AnOutOfViewSubtreeIsSkippedAndComesBackDirty)
{
    guiWindow window(guiCoord(0, 0), guiCoord(800, 600));
    auto* cell = new ProbeGlyph("cell", guiCoord(10, 20), guiCoord(50, 50));
    auto* inside = new ProbeGlyph("inside", guiCoord(5, 5), guiCoord(10, 10));
    cell->AddChild(inside);
    window.AddChild(cell);
    gui::RunWindowPass(window, 0.0f);
    ASSERT_EQ(inside->updates, 1);

    // Once the cell is out of view, it is moved. The pass then skips the whole subtree: no updates
    // run, nothing is listed, and the child keeps the (10, 20) origin from the first pass.
    cell->SetOutOfView(true);
    EXPECT_TRUE(cell->IsCulled());
    cell->SetPosition(guiCoord(30, 20));
    gui::RunWindowPass(window, 0.0f);
    EXPECT_EQ(cell->updates, 1);
    EXPECT_EQ(inside->updates, 1);
    EXPECT_TRUE(window.GetDrawList().empty());
    EXPECT_EQ(inside->GetDrawOrigin(), (gui::Point{10, 20}));

    // Coming back into view marks the subtree dirty, so the next pass updates the child again and
    // gives it the new (30, 20) origin.
    cell->SetOutOfView(false);
    EXPECT_FALSE(cell->IsCulled());
    EXPECT_TRUE(inside->IsDirty());
    gui::RunWindowPass(window, 0.0f);
    EXPECT_EQ(inside->updates, 2);
    EXPECT_EQ(window.GetDrawList(), (std::vector<guiGlyph*>{cell, inside}));
    EXPECT_EQ(inside->GetDrawOrigin(), (gui::Point{30, 20}));
    EXPECT_FALSE(inside->IsDirty());
    // Staying in view does not make the subtree dirty again.
    cell->SetOutOfView(false);
    EXPECT_FALSE(inside->IsDirty());
}

TEST_F(UpdatePass, AGlyphTakenFromItsOwnerWhileOutOfViewTakesPartWhereverItGoes)
{
    guiWindow window(guiCoord(0, 0), guiCoord(800, 600));
    auto* owner = new ProbeGlyph("owner", guiCoord(0, 0), guiCoord(100, 100));
    window.AddChild(owner);
    // The test holds its own reference to the glyph, which keeps it alive between RemoveChild and
    // being added to the window.
    qwRefPtr<guiGlyph> moved(new ProbeGlyph("moved", guiCoord(0, 0), guiCoord(10, 10)));
    owner->AddChild(moved.Get());
    moved->SetOutOfView(true);
    // Removing the glyph from its owner clears its out-of-view mark. Once re-added to the window,
    // it is updated and listed like any other child.
    owner->RemoveChild(moved.Get());
    EXPECT_FALSE(moved->IsOutOfView());
    EXPECT_FALSE(moved->IsCulled());
    window.AddChild(moved.Get());
    gui::RunWindowPass(window, 0.0f);
    EXPECT_EQ(static_cast<ProbeGlyph*>(moved.Get())->updates, 1);
    EXPECT_EQ(window.GetDrawList(), (std::vector<guiGlyph*>{owner, moved.Get()}));
}

TEST_F(UpdatePass, AGlyphThatDoesNotPlaceChildrenLeavesTheOriginToItsParent)
{
    guiWindow window(guiCoord(0, 0), guiCoord(800, 600));
    auto* outer = new ProbeGlyph("outer", guiCoord(30, 40), guiCoord(100, 100));
    // With placing turned off, the inner glyph's origin stays at the window's (0, 0) and not the
    // outer glyph's (30, 40). So its hit rectangle is its own (1, 2) with size 5: (1, 2, 6, 7).
    outer->SetPlacesChildren(false);
    outer->SetClipMode(0);
    auto* inner = new ProbeGlyph("inner", guiCoord(1, 2), guiCoord(5, 5));
    outer->AddChild(inner);
    window.AddChild(outer);
    gui::RunWindowPass(window, 0.0f);
    EXPECT_EQ(inner->GetDrawOrigin(), (gui::Point{0, 0}));
    EXPECT_EQ(inner->GetHitRect(), (gui::Rect{1, 2, 6, 7}));
}

TEST_F(UpdatePass, HugeCoordinatesSaturateInsteadOfWrapping)
{
    guiWindow window(guiCoord(0, 0), guiCoord(800, 600));
    guiGlyph* parent = &window;
    // 32 levels at the pixel bound each.
    for (int i = 0; i < 32; ++i) {
        // Each level asks for an offset of 1e30 and -1e30, far past the pixel bound. Each level
        // also uses clip mode 2, as in the ClipModes cases.
        auto* g = new ProbeGlyph("deep", guiCoord(1e30f, -1e30f), guiCoord(1e30f, 1e30f));
        g->SetClipMode(2);
        parent->AddChild(g);
        parent = g;
    }
    gui::RunWindowPass(window, 0.0f);
    const auto* last = static_cast<ProbeGlyph*>(parent);
    // Each of the 32 levels adds kPixelLimit, so the sum is 32 * kPixelLimit on x and -32 *
    // kPixelLimit on y, with no wrap into the other sign.
    EXPECT_EQ(last->originDuringUpdate.x, 32 * gui::kPixelLimit);
    EXPECT_EQ(last->originDuringUpdate.y, -32 * gui::kPixelLimit);
}

} // namespace
