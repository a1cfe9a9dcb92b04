// Records of buttons, check boxes, option groups and cursors: canonical round trips in both forms,
// the bool forms of a root button record, version gates and state lines that name nothing usable.

#include "gui/core/guiProperties.h"
#include "gui/drawing/guiImage.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiCursor.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/windows/guiWindow.h"
#include "tests/gui/layout/LayoutTestUtil.h"
#include "tests/support/gui/ControlFixtures.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

namespace {

using layouttest::Loaded;

// Both fixtures hold the same widgets. The text form and the binary form must each read back and
// write out unchanged, and the binary form written as text must equal the text fixture, which ties
// the two forms to one content.
TEST(ControlRecords, TheCanonicalFixtureReadsBackToTheSameBytesInBothForms)
{
    const std::string text = bftest::ControlKindsText();
    // Inside a window, whose record switched the file to bool words.
    for (const char* line : {"[Button]\nRepeatRate 0.1\nRepeatDelay 0.5\nOnClick true\nAlphaHitTesting false\n"
                             "StateImage 0 true 0\n",
                             "[CheckBox]\nChecked true\n", "[OptionGroup]\nSelection Two\n",
                             "[Cursor]\nFilename UI\\pointer.tga\nHotspot -3 -2\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Loaded parses the text. result.ok must hold before root is used, and Reason() gives the
    // cause of a failure.
    const Loaded fromText(text);
    ASSERT_TRUE(fromText.result.ok) << fromText.result.context.Reason();
    EXPECT_EQ(gui::WriteLayout(*fromText.root, gui::LayoutForm::Text), text);

    const std::vector<std::uint8_t> binary = bftest::ControlKindsBinary();
    const Loaded fromBinary(binary);
    ASSERT_TRUE(fromBinary.result.ok) << fromBinary.result.context.Reason();
    // WriteLayout returns a std::string in the binary form too, so its bytes are copied into a
    // vector before they are compared with the fixture.
    const std::string again = gui::WriteLayout(*fromBinary.root, gui::LayoutForm::Binary);
    EXPECT_EQ(std::vector<std::uint8_t>(again.begin(), again.end()), binary);
    EXPECT_EQ(gui::WriteLayout(*fromBinary.root, gui::LayoutForm::Text), text);

    // The cast relies on the fixture's root being the window. GetChild finds each widget by name
    // and fills the typed pointer.
    auto* window = static_cast<guiWindow*>(fromBinary.root.Get());
    guiButton* button = nullptr;
    guiCheckBox* box = nullptr;
    guiOptionGroup* group = nullptr;
    guiCursor* cursor = nullptr;
    ASSERT_TRUE(window->GetChild("ok", button));
    ASSERT_TRUE(window->GetChild("sound", box));
    ASSERT_TRUE(window->GetChild("choices", group));
    ASSERT_TRUE(window->GetChild("pointer", cursor));
    EXPECT_TRUE(button->GetOnClick());
    EXPECT_FLOAT_EQ(button->GetRepeatRate(), 0.1f);
    EXPECT_EQ(button->GetState(), guiButton::kNormal);
    // The fixture's state lines name the button's children by index, so each state slot i resolves
    // to child i.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(button->GetStateImageGlyph(i), button->GetChild(static_cast<std::size_t>(i))) << i;
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(group->GetSelection(), "Two");
    // The record's "Hotspot -3 -2" is kept as the offset, with no change of sign.
    EXPECT_EQ(cursor->GetHotspotOffset(), (gui::Point{-3, -2}));
}

// A button written as the root, with no window record before it, writes 0 for its flags while its
// StateImage lines keep the word true. The default repeat delay is 0.4.
TEST(ControlRecords, ARootButtonWritesItsFlagsAsDigitsAndItsStateLinesAsWords)
{
    guiButton button(guiCoord(0, 0), guiCoord(10, 10));
    button.AddRef();
    const std::string text = gui::WriteLayout(button, gui::LayoutForm::Text);
    // rfind from position 0 can match only at the very start, so the check passes only if the text
    // begins with this prefix.
    EXPECT_EQ(text.rfind("T 1.11\n[Button]\nRepeatRate 0\nRepeatDelay 0.4\nOnClick 0\nAlphaHitTesting 0\n"
                         "StateImage 0 true 0\nStateImage 1 true 1\nStateImage 2 true 2\nStateImage 3 true 3\n",
                         0),
              0u)
        << text;
}

// One version of the button record, and whether its text carries an OnClick line and an
// AlphaHitTesting line.
struct VersionCase
{
    const char* version;
    bool onClickLine;
    bool alphaLine;
};

class ButtonVersions : public ::testing::TestWithParam<VersionCase>
{
};

// Builds a button record in the given version with only the lines that version holds. It then
// checks that each flag reads true exactly when its line was written, and that nothing is left
// unread.
TEST_P(ButtonVersions, OnClickAndAlphaHitTestingAreReadOnlyFromTheirVersions)
{
    const VersionCase& c = GetParam();
    bftest::GlyphFields g;
    g.name = "b";
    // Versions of the form "1.NN" compare correctly as strings, so "1.02" and "1.03" sort before
    // "1.04" and their glyph fields carry no ID.
    g.withId = std::string(c.version) >= "1.04";
    bftest::LayoutText text(c.version);
    text.Section("[Button]").Line("RepeatRate", "0.5").Line("RepeatDelay", "0.25");
    if (c.onClickLine)
        text.Line("OnClick", "1");
    if (c.alphaLine)
        text.Line("AlphaHitTesting", "1");
    // Four state lines, one for each slot, none naming a picture.
    for (int s = 0; s < 4; ++s)
        text.Line("StateImage", std::to_string(s) + " false");
    text.Widget(true, "").Glyph(g);
    const Loaded loaded(text.Str());
    ASSERT_TRUE(loaded.result.ok) << loaded.result.context.Reason() << " at " << loaded.result.context.Where();
    // endsClean shows the reader consumed every line, so no line was left over as belonging to
    // another version.
    EXPECT_TRUE(loaded.result.endsClean);
    // DynamicCast gives null when the root is not a button.
    auto* button = static_cast<guiButton*>(gui::DynamicCast(loaded.root.Get(), guiButton::TypeRecord()));
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->GetRepeatRate(), 0.5f);
    EXPECT_FLOAT_EQ(button->GetRepeatDelay(), 0.25f);
    EXPECT_EQ(button->GetOnClick(), c.onClickLine);
    EXPECT_EQ(button->GetAlphaHitTesting(), c.alphaLine);
    EXPECT_EQ(button->GetName(), "b");
}

// 1.02 has neither line, 1.03 adds OnClick, and 1.10 and 1.11 add AlphaHitTesting too.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonVersions,
                         ::testing::Values(VersionCase{"1.02", false, false}, VersionCase{"1.03", true, false},
                                           VersionCase{"1.10", true, true}, VersionCase{"1.11", true, true}));

// A button record of two children, an image and a placeholder, with the given state lines.
std::string ButtonWithStates(const std::vector<std::string>& stateLines)
{
    bftest::LayoutText text;
    text.Section("[Button]").Line("RepeatRate", "0").Line("RepeatDelay", "0.4").Line("OnClick", "0");
    text.Line("AlphaHitTesting", "0");
    for (const std::string& line : stateLines)
        text.Line("StateImage", line);
    bftest::GlyphFields g;
    g.name = "b";
    g.numChildren = 2;
    // The glyph declares two children: the image record and the placeholder that follow it.
    text.Widget(true, "").Glyph(g);
    text.Section("[Image]");
    guiImageParams params;
    params._Size = guiCoord(10, 10);
    gui::TextWriter writer;
    params.WriteText(writer);
    // The image's params are written by the library's own text writer, followed by the raw line
    // the image record carries after them.
    text.Raw(writer.Text()).Raw("0 0 1 1\n");
    bftest::GlyphFields image;
    image.name = "picture";
    image.clipMode = 0;
    text.Glyph(image);
    bftest::GlyphFields other;
    other.name = "not a picture";
    text.Placeholder(other);
    return text.Str();
}

// Slot 0 names child 0, the image. "7 true 0" names a slot past the four. Slot 2 names child 1,
// the placeholder. Slot 3 names child 99, which does not exist, and slot 1 is never named. Only
// slot 0 gets a glyph, and the load still succeeds.
TEST(ControlRecords, StateLinesNamingNoImageLeaveTheirSlotEmpty)
{
    const Loaded loaded(ButtonWithStates({"0 true 0", "7 true 0", "2 true 1", "3 true 99"}));
    ASSERT_TRUE(loaded.result.ok) << loaded.result.context.Reason() << " at " << loaded.result.context.Where();
    auto* button = static_cast<guiButton*>(gui::DynamicCast(loaded.root.Get(), guiButton::TypeRecord()));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetStateImageGlyph(0), button->GetChild(0));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(button->GetStateImageGlyph(i), nullptr) << i;

    // Slots 0 and 1 say false, slot 2 names the placeholder and slot -1 is out of range, so every
    // slot stays empty.
    const Loaded noNormal(ButtonWithStates({"0 false", "1 false", "2 true 1", "-1 true 0"}));
    ASSERT_TRUE(noNormal.result.ok);
    button = static_cast<guiButton*>(gui::DynamicCast(noNormal.root.Get(), guiButton::TypeRecord()));
    ASSERT_NE(button, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(button->GetStateImageGlyph(i), nullptr) << i;
    // State and enable changes on a button with no state glyphs; the test needs only that these
    // calls return.
    button->SetState(guiButton::kClicked);
    button->Enable(false);
}

// The first six properties are the four state pictures and the two flags, in this order.
TEST(ControlRecords, PropertiesListThePicturesAndFlags)
{
    guiButton button(guiCoord(0, 0), guiCoord(10, 10));
    button.AddRef();
    gui::PropertyList list;
    button.GetProperties(list);
    std::vector<std::string> names;
    for (const gui::Property& p : list.Entries())
        names.push_back(p.name);
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"Disabled", "Clicked", "Rollover", "Normal", "OnClick", "AlphaHitTesting"}));
    gui::PropertyList change;
    // Rollover "-1" clears that slot and Clicked "2" names child 2. Each entry carries both its
    // text and its typed value.
    change.Add("Rollover", "-1", std::string("-1"));
    change.Add("Clicked", "2", std::string("2"));
    change.Add("OnClick", "1", std::string("1"));
    button.SetProperties(change);
    EXPECT_EQ(button.GetStateImageGlyph(guiButton::kRollover), nullptr);
    EXPECT_NE(button.GetStateImageGlyph(guiButton::kClicked), nullptr);
    EXPECT_TRUE(button.GetOnClick());
    // A new button's state lines name children 0 to 3, and the count expected after the change is
    // one fewer.
    EXPECT_EQ(button.GetChildCount(), 3u);
}

} // namespace

namespace {

// Setting Checked or Selection through properties raises EVENT_VALUE_CHANGED as a click would.
// Each handler logs "name:text" and returns true.
TEST(ControlRecords, CheckedAndSelectionPropertiesNotifyLikeAClick)
{
    const Loaded loaded(bftest::ControlKindsText());
    ASSERT_TRUE(loaded.result.ok);
    auto* window = static_cast<guiWindow*>(loaded.root.Get());
    guiCheckBox* box = nullptr;
    guiOptionGroup* group = nullptr;
    ASSERT_TRUE(window->GetChild("sound", box));
    ASSERT_TRUE(window->GetChild("choices", group));
    std::vector<std::string> events;
    for (guiWidget* widget : {static_cast<guiWidget*>(box), static_cast<guiWidget*>(group)})
        widget->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [&, widget](guiWidgetEvent e) {
            events.push_back(widget->GetName() + ":" + e.text);
            return true;
        });

    gui::PropertyList list;
    box->GetProperties(list);
    ASSERT_FALSE(list.Entries().empty());
    EXPECT_EQ(list.Entries().front().name, "Checked");
    gui::PropertyList uncheck;
    // Unchecking raises the box's event, whose text is the box's own name.
    uncheck.Add("Checked", "false", false);
    box->SetProperties(uncheck);
    EXPECT_FALSE(box->IsChecked());

    gui::PropertyList groupList;
    group->GetProperties(groupList);
    ASSERT_NE(groupList.Find("Selection"), nullptr);
    EXPECT_EQ(groupList.Find("Selection")->text, "Two");
    gui::PropertyList choose;
    choose.Add("Selection", "Three", std::string("Three"));
    group->SetProperties(choose);
    EXPECT_EQ(group->GetSelection(), "Three");
    // One event each, in the order of the calls: the box's text is its name and the group's is the
    // new selection.
    EXPECT_EQ(events, (std::vector<std::string>{"sound:sound", "choices:Three"}));
}

} // namespace

namespace {

// Choosing the box that is already chosen (as a group does when the box joins) must not show it.
TEST(ControlRecords, AHiddenChosenBoxStaysHiddenThroughARoundTrip)
{
    guiWindow window("w", guiCoord(0, 0), guiCoord(100, 100), 9);
    auto* group = new guiOptionGroup(guiCoord(0, 0), guiCoord(50, 50));
    auto* box = new guiCheckBox(guiCoord(0, 0), guiCoord(10, 10));
    box->SetName("only");
    // The group chooses a box as it joins, which is why the only box is checked below.
    group->AddChild(box);
    window.AddChild(group);
    // The box is hidden after it joined, so reading the layout, which chooses the box again, must
    // not show it.
    box->SetVisible(false);
    ASSERT_TRUE(box->IsChecked());
    const std::string text = gui::WriteLayout(window, gui::LayoutForm::Text);
    const Loaded loaded(text);
    ASSERT_TRUE(loaded.result.ok);
    // The text written after reading equals the first, so the read kept the hidden, chosen state.
    EXPECT_EQ(gui::WriteLayout(*loaded.root, gui::LayoutForm::Text), text);
    guiCheckBox* read = nullptr;
    ASSERT_TRUE(static_cast<guiWindow*>(loaded.root.Get())->GetChild("only", read));
    EXPECT_FALSE(read->IsVisible());
}

} // namespace
