// The editor properties of the control kinds: each offers its own entries before the widget's (or
// glyph's), and applying a list changes what the entries name, through the same setters code uses.

#include "gui/core/guiProperties.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiProxy.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiSplitFrame.h"
#include "gui/widgets/guiTextBox.h"
#include "tests/support/gui/GuiScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stops at the list's end, so a short list fails on the size comparison instead of reading past
// its entries.
std::vector<std::string> Names(const gui::PropertyList& list, std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count && i < list.Entries().size(); ++i)
        names.push_back(list.Entries()[i].name);
    return names;
}

class ControlProperties : public ::testing::Test
{
protected:
    // ASSERT in SetUp ends the test when the null device fails to start.
    void SetUp() override { ASSERT_TRUE(scene.StartNull()); }
    bftest::GuiScene scene;
};

TEST_F(ControlProperties, TextBox)
{
    const qwRefPtr<guiTextBox> box(new guiTextBox(guiCoord(0, 0), guiCoord(200, 30)));
    box->SetText("abcdef", 6);
    gui::PropertyList list;
    box->GetProperties(list);
    EXPECT_EQ(Names(list, 9), (std::vector<std::string>{"Buffer", "MultiLine", "Editable", "Scrollable", "Alignment",
                                                        "MaxChars", "Font", "Text", "Notes"}));
    gui::PropertyList set;
    set.Add("Text", "hello world", std::string("hello world"));
    set.Add("MaxChars", "5", std::int32_t{5});
    set.Add("Alignment", "20", gui::ActiveAlign{20});
    set.Add("Editable", "false", false);
    set.Add("Buffer", "4", std::int32_t{4});
    box->SetProperties(set);
    // The text is cut to the five characters MaxChars allows, and the caret ends up at 0.
    EXPECT_EQ(box->GetText(), "hello");
    EXPECT_EQ(box->GetCaretIndex(), 0);
    EXPECT_EQ(box->GetMaxCharacters(), 5u);
    EXPECT_EQ(box->GetAlignment(), 20);
    EXPECT_FALSE(box->IsEditable());
    EXPECT_EQ(box->GetBuffer(), 4);
}

TEST_F(ControlProperties, Slider)
{
    guiImageParams thumb;
    thumb._Size = guiCoord(8, 8);
    const qwRefPtr<guiSlider> slider(new guiSlider(thumb, true));
    gui::PropertyList list;
    slider->GetProperties(list);
    EXPECT_EQ(Names(list, 5), (std::vector<std::string>{"LoadImage", "To", "From", "Horizontal", "Notes"}));
    // The list as offered changes nothing: its file name is empty.
    guiImage* old = slider->GetThumb();
    // Applying the list as offered, with an empty file name, keeps the same thumb object.
    slider->SetProperties(list);
    EXPECT_EQ(slider->GetThumb(), old);

    gui::PropertyList set;
    set.Add("LoadImage", "UI\\knob.tga", gui::ActiveFilename{"UI\\knob.tga", "*.bmp; *.tga"});
    // The applied value follows the text "0.9 1 0 0", not the default guiCoord passed beside it,
    // as GetTo shows below.
    set.Add("To", "0.9 1 0 0", guiCoord());
    set.Add("Horizontal", "false", false);
    slider->SetProperties(set);
    ASSERT_NE(slider->GetThumb(), nullptr);
    EXPECT_NE(slider->GetThumb(), old);
    EXPECT_EQ(slider->GetThumb()->GetFilename(), "UI\\knob.tga");
    // Loading a new thumb replaces the old child rather than adding one.
    EXPECT_EQ(slider->GetChildCount(), 1u);
    EXPECT_EQ(slider->GetTo(), guiCoord(0.9f, 1, 0, 0));
    EXPECT_FALSE(slider->IsHorizontal());
}

TEST_F(ControlProperties, GroupAppliesItsRuleAndAlignment)
{
    const qwRefPtr<guiGroup> group(new guiGroup(guiCoord(400, 300), guiCoord(200, 300)));
    gui::PropertyList list;
    group->GetProperties(list);
    EXPECT_EQ(Names(list, 4), (std::vector<std::string>{"AspectRatio", "AspectSetting", "Alignment", "Notes"}));
    gui::PropertyList set;
    set.Add("AspectRatio", "0.5", 0.5f);
    set.Add("AspectSetting", "1", std::int32_t{1});
    set.Add("Alignment", "18", gui::ActiveAlign{18});
    group->SetProperties(set);
    // With aspect ratio 0.5 and setting 1, the 200 x 300 group becomes 200 x 100.
    EXPECT_EQ(group->GetSize(), guiCoord(200, 100));
    EXPECT_EQ(group->GetAlignment(), 18);
    // (300, 250) is the group's position minus half its new size: 400 − 200/2 and 300 − 100/2.
    EXPECT_EQ(group->ToPixels(group->GetReportedPos()), (gui::Point{300, 250}));
}

TEST_F(ControlProperties, SplitFrameAndProxy)
{
    const qwRefPtr<guiSplitFrame> frame(new guiSplitFrame(guiCoord(0, 0), guiCoord(300, 200)));
    gui::PropertyList list;
    frame->GetProperties(list);
    EXPECT_EQ(Names(list, 4), (std::vector<std::string>{"MasterSize", "Master", "Horiz", "Notes"}));
    // The offered MasterSize text shows the default as "0.5 1".
    EXPECT_EQ(list.Entries()[0].text, "0.5 1");
    gui::PropertyList set;
    set.Add("MasterSize", "40 0", 40.0f);
    set.Add("Master", "1", std::int32_t{1});
    set.Add("Horiz", "false", false);
    frame->SetProperties(set);
    // The "40 0" text sets an absolute size of 40 and a relative part of 0.
    EXPECT_EQ(frame->GetMasterSize(), 40.0f);
    EXPECT_EQ(frame->GetMasterSizeRelative(), 0);
    EXPECT_EQ(frame->GetMaster(), 1);
    EXPECT_FALSE(frame->IsHorizontal());

    const qwRefPtr<guiProxy> proxy(new guiProxy(guiCoord(0, 0), guiCoord(0, 0)));
    gui::PropertyList offered;
    proxy->GetProperties(offered);
    ASSERT_FALSE(offered.Entries().empty());
    EXPECT_EQ(offered.Entries()[0].name, "Filename");
    // The proxy's first entry is a file name whose editor filter is "*.qwb".
    EXPECT_EQ(std::any_cast<gui::ActiveFilename>(offered.Entries()[0].value).filter, "*.qwb");
}

} // namespace
