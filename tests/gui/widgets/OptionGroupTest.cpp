// Option groups: the boxes they are read with, the one chosen box, the events of the boxes and of
// the group for clicks and for SetSelection.

#include "gui/core/guiCreateParams.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "tests/gui/manager/ManagerTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"

namespace {

using managertest::ManagerTest;

// A window with a group of boxes One, Two and Three (20 x 20 at x = 100, 200, 300; y = 100) read
// from a layout file that chooses Two; every event of the boxes and the group is recorded as
// "sender:text".
class OptionGroup : public ManagerTest
{
protected:
    // Sounds are sent to a sink that ignores them. The window and group are both 800 x 600, and
    // each box is a checkbox record with its four state images off.
    void SetUp() override
    {
        ManagerTest::SetUp();
        Gui().SetSoundSink([](const std::string&) {});
        bftest::GlyphFields windowGlyph;
        windowGlyph.name = "screen";
        windowGlyph.size[0] = 800;
        windowGlyph.size[2] = 600;
        windowGlyph.numChildren = 1;
        bftest::LayoutText text;
        text.Section("[Window]").Window({}).Widget(true, "").Glyph(windowGlyph);
        bftest::GlyphFields groupGlyph;
        groupGlyph.name = "group";
        groupGlyph.size[0] = 800;
        groupGlyph.size[2] = 600;
        groupGlyph.numChildren = 3;
        text.Section("[OptionGroup]").Line("Selection", "Two").Widget(true, "").Glyph(groupGlyph);
        const char* names[] = {"One", "Two", "Three"};
        for (int i = 0; i < 3; ++i) {
            bftest::GlyphFields box;
            box.name = names[i];
            box.position[0] = 100.0f * static_cast<float>(i + 1);
            box.position[2] = 100.0f;
            box.size[0] = 20;
            box.size[2] = 20;
            text.Section("[CheckBox]")
                .Line("Checked", "false")
                .Line("RepeatRate", "0")
                .Line("RepeatDelay", "0.4")
                .Line("OnClick", "false")
                .Line("AlphaHitTesting", "false");
            for (int s = 0; s < 4; ++s)
                text.Line("StateImage", std::to_string(s) + " false");
            text.Widget(true, "").Glyph(box);
        }
        // After loading, the group and the three boxes are found by name and watched, and one
        // frame is run so they are laid out before a test clicks them.
        window = scene.AddWindowText(text.Str());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->GetChild("group", group));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(window->GetChild(names[i], boxes[i]));
            Watch(boxes[i]);
        }
        Watch(group);
        scene.RunFrames(1);
    }
    // Records each value-changed event of `widget` as "name:text", in the order the events arrive.
    void Watch(guiWidget* widget)
    {
        widget->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this, widget](guiWidgetEvent e) {
            events.push_back(widget->GetName() + ":" + e.text);
            return true;
        });
    }
    // Returns the boxes' checked states in the order One, Two, Three, for example "010" when only
    // Two is checked.
    std::string Checked() const
    {
        std::string out;
        for (const guiCheckBox* box : boxes)
            out += box->IsChecked() ? '1' : '0';
        return out;
    }
    // Clicks 10 pixels inside the box: index 0 gives (110, 110), inside the 100..120 square, and
    // index 2 gives (310, 110).
    void ClickBox(int index) { input.Click(110 + 100 * index, 110); }

    guiWindow* window = nullptr;
    guiOptionGroup* group = nullptr;
    guiCheckBox* boxes[3] = {};
    std::vector<std::string> events;
};

TEST_F(OptionGroup, TheStoredSelectionIsTheOnlyCheckedBox)
{
    EXPECT_EQ(Checked(), "010");
    EXPECT_EQ(group->GetSelection(), "Two");
    EXPECT_FALSE(group->GetAlwaysNotify());
    EXPECT_EQ(group->GetOptions().size(), 3u);
}

TEST_F(OptionGroup, ClickingTheChosenBoxKeepsItChosenWithoutAGroupEvent)
{
    ClickBox(1);
    EXPECT_EQ(Checked(), "010");
    // Clicking the chosen box makes it send two events of its own, but the group stays silent
    // unless `AlwaysNotify` is set.
    EXPECT_EQ(events, (std::vector<std::string>{"Two:Two", "Two:Two"}));
    events.clear();
    group->SetAlwaysNotify(true);
    ClickBox(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Two:Two", "Two:Two", "group:Two"}));
}

TEST_F(OptionGroup, ClickingAnotherBoxMovesTheChoice)
{
    ClickBox(2);
    EXPECT_EQ(Checked(), "001");
    // The newly chosen box reports first, then the old box as it is unchecked, and then the group
    // with the new selection.
    EXPECT_EQ(events, (std::vector<std::string>{"Three:Three", "Two:Two", "group:Three"}));
}

TEST_F(OptionGroup, SetSelectionReportsOnlyARealChangeWhenAskedTo)
{
    // Choosing the current box gives one box event and no group event while `AlwaysNotify` is off.
    group->SetSelection("Two", true);
    EXPECT_EQ(events, std::vector<std::string>{"Two:Two"});
    events.clear();
    // With false as the second argument, the choice moves and both boxes report, but the group
    // sends nothing.
    group->SetSelection("One", false);
    EXPECT_EQ(Checked(), "100");
    EXPECT_EQ(events, (std::vector<std::string>{"One:One", "Two:Two"}));
    events.clear();
    group->SetAlwaysNotify(true);
    // With `AlwaysNotify` on, choosing the box already chosen still makes the group report.
    group->SetSelection("One", true);
    EXPECT_EQ(events, (std::vector<std::string>{"One:One", "group:One"}));
    events.clear();
    // A name that matches no box changes nothing and sends no event, as the empty list at the end
    // shows.
    group->SetSelection("nope", true);
    // Without a Disabled picture a box cannot show, and so cannot be in, the Disabled state.
    guiImageParams grey;
    grey._Size = guiCoord(1, 1, 1);
    boxes[2]->SetStateImage(guiButton::kDisabled, grey);
    boxes[2]->Enable(false);
    ASSERT_EQ(boxes[2]->GetState(), guiButton::kDisabled);
    // A disabled box cannot be chosen: One stays checked and no event is sent.
    group->SetSelection("Three", true);
    EXPECT_EQ(Checked(), "100");
    EXPECT_TRUE(events.empty());
}

TEST_F(OptionGroup, LeavingAnUncheckedBoxReportsIt)
{
    // The pointer enters One, which is unchecked; leaving it sends One's event without changing
    // which box is checked.
    input.MoveTo(110, 110);
    events.clear();
    input.MoveTo(500, 500);
    EXPECT_EQ(events, std::vector<std::string>{"One:One"});
    EXPECT_EQ(Checked(), "010");
}

TEST_F(OptionGroup, ARemovedBoxLeavesTheOptions)
{
    // The extra reference keeps the box alive after it leaves the group. Its options drop to two,
    // and the remaining boxes can still be chosen.
    boxes[0]->AddRef();
    group->RemoveChild(boxes[0]);
    EXPECT_EQ(group->GetOptions().size(), 2u);
    boxes[0]->Release();
    group->SetSelection("Three", true);
    EXPECT_EQ(group->GetSelection(), "Three");
}

TEST(OptionGroupBuilt, TheFirstBoxJoiningStartsChecked)
{
    // A group built in code rather than read from a record: the first box to join becomes the
    // selection, and `AlwaysNotify` starts off.
    guiOptionGroup group(guiCoord(0, 0), guiCoord(10, 10));
    for (const char* name : {"a", "b"}) {
        auto* box = new guiCheckBox(guiCoord(0, 0), guiCoord(10, 10));
        box->SetName(name);
        group.AddChild(box);
    }
    EXPECT_EQ(group.GetSelection(), "a");
    EXPECT_FALSE(group.GetAlwaysNotify());
}

} // namespace
