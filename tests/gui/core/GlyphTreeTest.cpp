// The glyph tree: ownership, order, layers, visibility, coordinates, device passes and the editor
// properties.

#include "GuiTestKinds.h"

#include "gui/core/guiProperties.h"
#include "gui/windows/guiWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Tests guiGlyph trees built from ProbeGlyph, PlainGlyph and guiWindow. It checks how AddChild
// sets parent, owner, window, child order and layer, how RemoveChild releases children, how
// visibility spreads upward, how sizes resolve to pixels, how device passes reach children, and
// how editor property lists go out and come back in. Children made with new belong to their parent
// through its reference count, while roots sit in qwRefPtr or on the stack. The fixture resets the
// shared gui::UpdateContext before and after each test, so state left there cannot reach the next
// one.
class GlyphTree : public ::testing::Test
{
protected:
    void SetUp() override { gui::UpdateContext::Get().Reset(); }
    void TearDown() override { gui::UpdateContext::Get().Reset(); }
};

TEST_F(GlyphTree, ChildrenOfATopLevelWindowAreNumberedOthersKeepTheirOrder)
{
    guiWindow window(guiCoord(0, 0), guiCoord(100, 100));
    ProbeGlyph* children[3];
    for (int i = 0; i < 3; ++i) {
        children[i] = new ProbeGlyph("c" + std::to_string(i));
        children[i]->SetChildOrder(9); // a file's value is overwritten
        window.AddChild(children[i]);
        // A top-level window numbers its direct children 0, 1, 2 in the order they are added, and
        // each is held by exactly one reference.
        EXPECT_EQ(children[i]->GetChildOrder(), i);
        EXPECT_EQ(children[i]->GetRefCount(), 1);
        EXPECT_EQ(children[i]->GetWindow(), &window);
        EXPECT_EQ(children[i]->GetParent(), &window);
        EXPECT_EQ(children[i]->GetOwner(), &window);
    }
    children[1]->SetChildOrder(3);
    auto* grandchild = new ProbeGlyph("g");
    grandchild->SetChildOrder(7);
    children[1]->AddChild(grandchild);
    // Below the window's direct children, an explicitly set child order is kept as given.
    EXPECT_EQ(grandchild->GetChildOrder(), 7);
    EXPECT_EQ(grandchild->GetWindow(), &window);
    // The layer is one more than the parent's, so the window's grandchild sits at 2.
    EXPECT_EQ(grandchild->GetLayer(), 2);
}

TEST_F(GlyphTree, RemoveChildReportsTheCountLeftAndUnhooksASurvivor)
{
    qwRefPtr<guiGlyph> parent(new PlainGlyph());
    qwRefPtr<guiGlyph> kept(new PlainGlyph());
    auto* dropped = new PlainGlyph();
    parent->AddChild(kept.Get());
    parent->AddChild(dropped);
    PlainGlyph stranger;
    // A glyph that is not a child gives -1 and leaves the child list unchanged.
    EXPECT_EQ(parent->RemoveChild(&stranger), -1);
    EXPECT_EQ(parent->GetChildCount(), 2u);
    // The result is the number of children left; kept survives through its qwRefPtr and loses both
    // parent and owner.
    EXPECT_EQ(parent->RemoveChild(kept.Get()), 1);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetOwner(), nullptr);
    EXPECT_EQ(parent->RemoveChild(dropped), 0); // deleted: ASan would report a later use
    EXPECT_EQ(parent->GetChildCount(), 0u);
}

TEST_F(GlyphTree, ADyingWindowForgetsTheChildrenItDeletes)
{
    auto* window = new guiWindow(guiCoord(0, 0), guiCoord(100, 100));
    auto* child = new ProbeGlyph("c", guiCoord(0, 0), guiCoord(10, 10));
    window->AddChild(child);
    // The pass puts the child into the window's draw list; removing the child must clear it from
    // that list before the window is deleted.
    gui::RunWindowPass(*window, 0.0f);
    ASSERT_EQ(window->GetDrawList().size(), 1u);
    window->RemoveChild(child);
    EXPECT_TRUE(window->GetDrawList().empty());
    delete window;
}

TEST_F(GlyphTree, ShowingAGlyphShowsItsParentsHidingTouchesOnlyItself)
{
    qwRefPtr<guiGlyph> root(new PlainGlyph());
    auto* parent = new PlainGlyph();
    auto* child = new PlainGlyph();
    root->AddChild(parent);
    parent->AddChild(child);
    root->SetVisible(false);
    parent->SetVisible(false);
    // Hiding the ancestors leaves the child's own visibility flag as it was.
    EXPECT_TRUE(child->IsVisible());
    child->SetVisible(false);
    child->SetVisible(true);
    // Showing the child makes its parent and the root visible again, while hiding it earlier
    // changed only the child itself.
    EXPECT_TRUE(parent->IsVisible());
    EXPECT_TRUE(root->IsVisible());
}

TEST_F(GlyphTree, SetPositionIsAChangeWhenOnlyTheFlagsDiffer)
{
    PlainGlyph g(guiCoord(0.5f, 0.5f), guiCoord(10, 10));
    g.SetDirty(false);
    g.SetPosition(guiCoord(0.5f, 0.5f));
    // Same values and same flags: no change, so the glyph stays clean.
    EXPECT_FALSE(g.IsDirty());
    // Only the y flag differs from the current position, and that alone marks the glyph dirty.
    g.SetPosition(guiCoord(0.5f, 0.5f, 1));
    EXPECT_TRUE(g.IsDirty());
    g.SetDirty(false);
    g.SetSize(guiCoord(10, 0, 10, 1));
    EXPECT_TRUE(g.IsDirty());
}

TEST_F(GlyphTree, LayersFollowTheParentAndFindSearchesDepthFirst)
{
    qwRefPtr<guiGlyph> root(new PlainGlyph());
    auto* a = new ProbeGlyph("a");
    auto* b = new ProbeGlyph("b");
    auto* deep = new ProbeGlyph("b");
    a->SetID(4);
    deep->SetID(4);
    a->AddChild(deep);
    root->AddChild(a);
    root->AddChild(b);
    // Moving the root to layer 10 moves its descendants too, to 11 and 12.
    root->SetLayer(10);
    EXPECT_EQ(a->GetLayer(), 11);
    EXPECT_EQ(deep->GetLayer(), 12);
    EXPECT_EQ(root->FindByName("b"), deep); // the first in depth-first order
    // The search is pre-order: a is checked before its child deep, although both have the id 4.
    EXPECT_EQ(root->FindById(4), a);
    EXPECT_EQ(root->FindByName("none"), nullptr);
    EXPECT_EQ(root->FindById(99), nullptr);
}

struct PixelCase
{
    const char* what;
    guiCoord size;
    int ownerWidth, ownerHeight; // -1: no owner
    gui::Point expected;
};

class ToPixels : public ::testing::TestWithParam<PixelCase>
{
};

TEST_P(ToPixels, ResolvesAgainstTheOwnerOrTheScreenAndSaturates)
{
    const PixelCase& c = GetParam();
    qwRefPtr<guiGlyph> owner(
        new PlainGlyph(guiCoord(), guiCoord(static_cast<float>(c.ownerWidth), static_cast<float>(c.ownerHeight))));
    auto* glyph = new PlainGlyph();
    qwRefPtr<guiGlyph> alone;
    // A negative width means no owner; alone then holds the glyph, and it resolves against the
    // screen.
    if (c.ownerWidth >= 0)
        owner->AddChild(glyph);
    else
        alone = glyph;
    glyph->SetSize(c.size);
    EXPECT_EQ(glyph->ToPixels(glyph->GetSize()), c.expected) << c.what;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, ToPixels,
    ::testing::Values(PixelCase{"owner", guiCoord(0.5f, 1, 20, 0), 300, 200, {150, 20}},
                      PixelCase{"screen", guiCoord(0.5f, 1, 20, 0), -1, -1, {400, 20}},
                      PixelCase{"truncation", guiCoord(0.999f, 1, 0.999f, 1), 101, 101, {100, 100}},
                      PixelCase{"negative truncates toward zero", guiCoord(-2.5f, 0, -0.5f, 1), 10, 10, {-2, -5}},
                      PixelCase{"NaN", guiCoord(kNaN, 0, kNaN, 1), 10, 10, {0, 0}},
                      PixelCase{"huge", guiCoord(1e30f, 0, -kInf, 0), 10, 10, {16777216, -16777216}},
                      PixelCase{"huge relative", guiCoord(1e30f, 1, kInf, 1), 10, 10, {16777216, 16777216}}));

TEST_F(GlyphTree, AnUnresolvedOwnerResolvesItsOwnSize)
{
    // The owner has not been through an update pass: its pixel size is still (0, 0).
    qwRefPtr<guiGlyph> grand(new PlainGlyph(guiCoord(), guiCoord(400, 300)));
    auto* owner = new PlainGlyph();
    auto* glyph = new PlainGlyph();
    grand->AddChild(owner);
    owner->AddChild(glyph);
    owner->SetSize(guiCoord(0.5f, 0.5f, 1)); // sets PixelSize from the grandparent: 200 x 150
    EXPECT_EQ(glyph->ToPixels(guiCoord(1, 1, 1)), (gui::Point{200, 150}));
    auto* lazyOwner = new PlainGlyph();
    grand->AddChild(lazyOwner);
    auto* lazyChild = new PlainGlyph();
    lazyOwner->AddChild(lazyChild);
    // The owner's size is relative but has no pixels yet, so the child resolves it on demand
    // against the grandparent: 0.25 of 400 is 100, and 1.0 of 300 is 300.
    lazyOwner->SetWidthRelative(0.25f); // no pixels yet
    lazyOwner->SetHeightRelative(1.0f);
    EXPECT_EQ(lazyOwner->GetPixelSize(), (gui::Point{0, 0}));
    EXPECT_EQ(lazyChild->ToPixels(guiCoord(1, 1, 1)), (gui::Point{100, 300}));
}

TEST_F(GlyphTree, DevicePassesReachNewChildrenAtOnce)
{
    qwRefPtr<guiGlyph> root(new PlainGlyph());
    auto* early = new ProbeGlyph("early");
    root->AddChild(early);
    root->CreateDeviceObjectsPass();
    // created, invalidated and restored count the calls each ProbeGlyph receives from the device
    // passes.
    EXPECT_EQ(early->created, 1);
    EXPECT_TRUE(early->IsDeviceReady());
    auto* late = new ProbeGlyph("late");
    auto* lateChild = new ProbeGlyph("lateChild");
    late->AddChild(lateChild);
    // Once the root's device pass has run, adding a subtree creates device objects for all of it
    // at once.
    root->AddChild(late);
    EXPECT_EQ(late->created, 1);
    EXPECT_EQ(lateChild->created, 1);
    root->CreateDeviceObjectsPass(); // already ready: nothing again
    EXPECT_EQ(early->created, 1);
    root->InvalidateDeviceObjectsPass();
    // Invalidating twice still reaches each glyph only once.
    root->InvalidateDeviceObjectsPass();
    EXPECT_EQ(late->invalidated, 1);
    early->SetDirty(false);
    root->RestoreDeviceObjectsPass();
    EXPECT_EQ(lateChild->restored, 1);
    // Restoring marks the glyph dirty again, and it is ready once more afterwards.
    EXPECT_TRUE(early->IsDirty());
    EXPECT_TRUE(early->IsDeviceReady());
}

struct SizePropertyCase
{
    const char* text;
    guiCoord expected;
};

class SizeProperty : public ::testing::TestWithParam<SizePropertyCase>
{
};

TEST_P(SizeProperty, AcceptsTheShortFormsAndTheTextForm)
{
    qwRefPtr<guiGlyph> g(new PlainGlyph(guiCoord(), guiCoord(7, 7)));
    // This first child's size is what the text "x" copies, so that case expects its exact value.
    g->AddChild(new PlainGlyph(guiCoord(), guiCoord(33, 0, 0.25f, 1)));
    gui::PropertyList list;
    list.Add("Size", GetParam().text, {});
    g->SetProperties(list);
    EXPECT_EQ(g->GetSize(), GetParam().expected);
}

// "1" gives full relative size, "0" gives zero, "x" copies the first child's size, four numbers
// give value and flag pairs, and unreadable text leaves the size unchanged at 7 by 7.
INSTANTIATE_TEST_SUITE_P(Texts, SizeProperty,
                         ::testing::Values(SizePropertyCase{"1", guiCoord(1, 1, 1)},
                                           SizePropertyCase{"0", guiCoord(0, 0)},
                                           SizePropertyCase{"x", guiCoord(33, 0, 0.25f, 1)},
                                           SizePropertyCase{"2.5 0 0.5 1", guiCoord(2.5f, 0, 0.5f, 1)},
                                           SizePropertyCase{"nonsense", guiCoord(7, 7)}));

TEST_F(GlyphTree, PropertiesComeOutInOrderAndGoBackIn)
{
    ProbeGlyph g("probe", guiCoord(1, 2), guiCoord(3, 4));
    g.SetNotes("note");
    gui::PropertyList list;
    g.GetProperties(list);
    std::vector<std::string> names;
    for (const gui::Property& p : list.Entries())
        names.push_back(p.name);
    // The list comes out in this fixed order, with Notes first and Name last.
    EXPECT_EQ(names, (std::vector<std::string>{"Notes", "ClipMode", "ChildOrder", "Layer", "Visible", "Size",
                                               "Position", "Name"}));
    // ClipMode is a choice list holding three choices, with the current choice at index 1.
    const auto* clip = std::any_cast<gui::ActiveList>(&list.Find("ClipMode")->value);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->current, 1);
    EXPECT_EQ(clip->choices.size(), 3u);
    // Position is written as value and flag for x, then value and flag for y.
    EXPECT_EQ(list.Find("Position")->text, "1 0 2 0");

    gui::PropertyList change;
    change.Add("ClipMode", "2", {});
    // An entry may carry its value as text or as a typed value: Layer as an int32 and Notes as a
    // string, while ClipMode and Position use text.
    change.Add("Layer", "", std::int32_t{5});
    change.Add("Position", "0", {});
    change.Add("Notes", "", std::string("changed"));
    g.SetDirty(false);
    g.SetProperties(change);
    EXPECT_EQ(g.GetClipMode(), 2);
    EXPECT_EQ(g.GetLayer(), 5);
    EXPECT_EQ(g.GetPosition(), guiCoord(0, 0));
    EXPECT_EQ(g.GetNotes(), "changed");
    // Applying the properties marks the glyph dirty.
    EXPECT_TRUE(g.IsDirty());
}

} // namespace
