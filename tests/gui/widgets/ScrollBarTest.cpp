// Scroll bars on a running null-device GUI: their parts and pictures for each orientation, where
// the parts go, the thumb's travel, the handlers, the "Orientation" property, hiding, their
// records with references checked by kind, and the scroll-bar parameter records.

#include "gui/core/guiCreator.h"
#include "gui/core/guiProperties.h"
#include "gui/decorators/guiBackground.h"
#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutContext.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/widgets/guiSlider.h"
#include "tests/gui/widgets/ScrollTestUtil.h"
#include "tests/support/gui/GuiInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using scrolltest::ScrollTest;

// orientation 1 is vertical and 2 is horizontal. more, track and trackSize are where the parts
// land, from and to are the slider's track ends, and the four strings are picture base names.
struct BarCase
{
    const char* name;
    std::int32_t orientation;
    guiCoord size;
    guiCoord more, track, trackSize, from, to;
    const char* less;
    const char* moreBase;
    const char* thumb;
    const char* back;
};

class ScrollBarParts : public ScrollTest, public ::testing::WithParamInterface<BarCase>
{
};

// The bar has three children: both arrows and the track. The slider is the track's widget, not a
// child of the bar. The "more" arrow is named "Down" in both orientations. For the vertical 16 x
// 200 bar, the more arrow sits at 200 - 16 = 184 and the track from 16 with length 168. The
// slider's ends are 12 in from each side, half the 24-long thumb: 12 and 168 - 12 = 156.
TEST_P(ScrollBarParts, AreBuiltFromTheirPicturesAndPlacedAtTheFirstUpdate)
{
    const BarCase& c = GetParam();
    auto* bar = new guiScrollBar(c.orientation, c.size);
    window->AddChild(bar);
    scene.RunFrames(1);
    ASSERT_TRUE(bar->GetLess() && bar->GetMore() && bar->GetSlider() && bar->GetTrack());
    EXPECT_EQ(bar->GetLess()->GetName(), "Less");
    EXPECT_EQ(bar->GetMore()->GetName(), "Down");
    EXPECT_EQ(bar->GetChildCount(), 3u);
    EXPECT_EQ(bar->GetTrack()->GetWidget(), bar->GetSlider());
    EXPECT_EQ(bar->GetSlider()->IsHorizontal(), c.orientation == guiScrollBar::kHorizontal);
    for (guiButton* arrow : {bar->GetLess(), bar->GetMore()}) {
        EXPECT_FLOAT_EQ(arrow->GetRepeatRate(), 0.05f);
        EXPECT_EQ(arrow->GetSize(), guiCoord(16, 16));
    }
    // The three picture states, indices 0 to 2, take the suffixes N, R and C.
    const std::string states[] = {"_N.bmp", "_R.bmp", "_C.bmp"};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(bar->GetLess()->GetStateImageGlyph(s)->GetFilename(), c.less + states[s]);
        EXPECT_EQ(bar->GetMore()->GetStateImageGlyph(s)->GetFilename(), c.moreBase + states[s]);
    }
    EXPECT_EQ(bar->GetSlider()->GetThumb()->GetFilename(), std::string(c.thumb) + "_N.bmp");
    const auto* track = static_cast<guiBackground*>(bar->GetTrack());
    // The track is a background whose picture tiles.
    EXPECT_EQ(track->GetImage()->GetFilename(), std::string(c.back) + ".bmp");
    EXPECT_TRUE(track->GetTiling());

    EXPECT_EQ(bar->GetLess()->GetPosition(), guiCoord(0, 0));
    EXPECT_EQ(bar->GetMore()->GetPosition(), c.more);
    EXPECT_EQ(bar->GetTrack()->GetPosition(), c.track);
    EXPECT_EQ(bar->GetTrack()->GetSize(), c.trackSize);
    EXPECT_EQ(bar->GetSlider()->GetPosition(), c.track);
    EXPECT_EQ(bar->GetSlider()->GetSize(), c.trackSize);
    EXPECT_EQ(bar->GetSlider()->GetFrom(), c.from);
    EXPECT_EQ(bar->GetSlider()->GetTo(), c.to);

    // The thumb's centre travels between the two ends.
    const bool across = c.orientation == guiScrollBar::kHorizontal;
    bar->SetValue(0.0f, false);
    EXPECT_EQ(bar->GetSlider()->GetThumb()->GetPosition(), guiCoord(0, 0));
    bar->SetValue(1.0f, false);
    // At value 1 the thumb's corner is at 156 - 12 = 144, the far end less half the thumb.
    EXPECT_EQ(bar->GetSlider()->GetThumb()->GetPosition(), across ? guiCoord(144, 0) : guiCoord(0, 144));
}

INSTANTIATE_TEST_SUITE_P(
    Bars, ScrollBarParts,
    ::testing::Values(BarCase{"Vertical", 1, guiCoord(16, 200), guiCoord(0, 184), guiCoord(0, 16), guiCoord(16, 168),
                              guiCoord(0, 12), guiCoord(0, 156), "UI_ScrollUpArrow", "UI_ScrollDownArrow",
                              "UI_ScrollSlider", "UI_ScrollBack"},
                      BarCase{"Horizontal", 2, guiCoord(200, 16), guiCoord(184, 0), guiCoord(16, 0), guiCoord(168, 16),
                              guiCoord(12, 0), guiCoord(156, 0), "UI_ScrollLeftArrow", "UI_ScrollRightArrow",
                              "UI_ScrollHSlider", "UI_ScrollHBack"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, TheCreatorsBarIsVerticalAtItsPlace)
{
    auto* bar = static_cast<guiScrollBar*>(
        gui::CreateDefault(guiScrollBar::TypeRecord(), guiCoord(300, 100), guiCoord(16, 100)));
    ASSERT_NE(bar, nullptr);
    window->AddChild(bar);
    scene.RunFrames(1);
    EXPECT_EQ(bar->GetOrientation(), guiScrollBar::kVertical);
    EXPECT_EQ(bar->GetPosition(), guiCoord(300, 100));
    // The creator's bar is vertical, so its more arrow sits at 100 - 16 = 84 down its 100 height.
    EXPECT_EQ(bar->GetMore()->GetPosition(), guiCoord(0, 84));
}

// The bar is at (100, 100). (108, 108) hits the less arrow, and (108, 292) hits the more arrow
// spanning 284 to 300. The track starts at y 116, so the thumb centre runs from 116 + 12 = 128 to
// 116 + 156 = 272. A click at 116 + 84 = 200 gives (84 - 12) / (156 - 12) = 0.5, reported as
// "slider 50".
TEST_F(ScrollTest, ArrowsAndTheSliderReachTheirHandlersAlsoAfterTheOrientationChanges)
{
    auto* bar = new guiScrollBar(guiScrollBar::kVertical, guiCoord(16, 200));
    bar->SetPosition(guiCoord(100, 100));
    window->AddChild(bar);
    std::vector<std::string> calls;
    bar->SetLessHandler([&](int) { calls.push_back("less"); });
    bar->SetMoreHandler([&](int) { calls.push_back("more"); });
    bar->SetSliderHandler([&](float v) { calls.push_back("slider " + std::to_string(static_cast<int>(v * 100))); });
    bftest::GuiInput input(scene);
    input.Frame();
    input.Click(108, 108);
    input.Click(108, 292);
    // A click on the track halfway between the thumb's ends.
    input.Click(108, 116 + 84);
    EXPECT_EQ(calls, (std::vector<std::string>{"less", "more", "slider 50"}));

    gui::PropertyList list;
    bar->GetProperties(list);
    ASSERT_NE(list.Find("Orientation"), nullptr);
    EXPECT_EQ(list.Find("Orientation")->text, "1");
    // Orientation 2 makes the parts horizontal, with left-arrow pictures and still three children.
    // The size does not turn with it, so the test sets 200 x 16 itself. After a frame the more
    // arrow is at (184, 0), so (292, 108) hits it.
    list.Find("Orientation")->value = std::int32_t{2};
    bar->SetProperties(list);
    bar->SetSize(guiCoord(200, 16));
    EXPECT_EQ(bar->GetChildCount(), 3u);
    EXPECT_EQ(bar->GetLess()->GetStateImageGlyph(0)->GetFilename(), "UI_ScrollLeftArrow_N.bmp");
    input.Frame();
    EXPECT_EQ(bar->GetMore()->GetPosition(), guiCoord(184, 0));
    calls.clear();
    input.Click(292, 108);
    input.Click(108, 108);
    EXPECT_EQ(calls, (std::vector<std::string>{"more", "less"}));
}

TEST_F(ScrollTest, HidingABarHidesItsParts)
{
    auto* bar = new guiScrollBar(guiScrollBar::kVertical, guiCoord(16, 200));
    window->AddChild(bar);
    scene.RunFrames(1);
    bar->SetVisible(false);
    // Hiding the bar hides all four parts with it. Showing it again and running a frame makes them
    // visible again.
    for (const guiGlyph* part : {static_cast<guiGlyph*>(bar->GetLess()), static_cast<guiGlyph*>(bar->GetMore()),
                                 static_cast<guiGlyph*>(bar->GetTrack()), static_cast<guiGlyph*>(bar->GetSlider()),
                                 static_cast<guiGlyph*>(bar)})
        EXPECT_FALSE(part->IsVisible());
    bar->SetVisible(true);
    scene.RunFrames(1);
    EXPECT_TRUE(bar->GetTrack()->IsVisible());
    EXPECT_TRUE(bar->GetLess()->IsVisible());
}

// Reads the bytes under the name "bar" and reports the reader's reason on failure. Callers take
// their own reference on the root before using it.
guiGlyph* Read(const std::string& bytes)
{
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "bar");
    EXPECT_TRUE(result.ok) << result.context.Reason();
    return result.root;
}

class ScrollBarRecords : public ScrollTest, public ::testing::WithParamInterface<gui::LayoutForm>
{
};

TEST_P(ScrollBarRecords, ReadBackWithTheirPartsAndWriteTheSameBytes)
{
    // The bar lives on the stack and never joins a window; only its records are tested.
    guiScrollBar bar(guiScrollBar::kHorizontal, guiCoord(200, 16));
    bar.SetName("across");
    const std::string bytes = gui::WriteLayout(bar, GetParam());
    guiGlyph* root = Read(bytes);
    ASSERT_NE(root, nullptr);
    root->AddRef();
    auto* read = static_cast<guiScrollBar*>(gui::DynamicCast(root, guiScrollBar::TypeRecord()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetOrientation(), guiScrollBar::kHorizontal);
    // Read back, the children keep their order: less at 0, more at 1 and track at 2.
    EXPECT_EQ(read->GetLess(), read->GetChild(0));
    EXPECT_EQ(read->GetMore(), read->GetChild(1));
    EXPECT_EQ(read->GetTrack(), read->GetChild(2));
    ASSERT_NE(read->GetSlider(), nullptr);
    EXPECT_EQ(read->GetSlider()->GetThumb()->GetFilename(), "UI_ScrollHSlider_N.bmp");
    EXPECT_EQ(gui::WriteLayout(*read, GetParam()), bytes);
    root->Release();
}

INSTANTIATE_TEST_SUITE_P(Forms, ScrollBarRecords, ::testing::Values(gui::LayoutForm::Text, gui::LayoutForm::Binary));

// A reference line is the part's name, whether it is set, and the child index. less, more and
// slider say which parts should still resolve after the edit.
struct BadRefCase
{
    const char* name;
    const char* from; // the reference line as written
    const char* to;   // what the file says instead
    bool less, more, slider;
};

class ScrollBarBadReferences : public ScrollTest, public ::testing::WithParamInterface<BadRefCase>
{
};

// A reference names a part only if its index is in range and the child there is of that part's
// kind. Index 2 is the track, not a button; 7 is past the three children; -1 is negative; child 0
// is a button, not a track; "false" names nothing.
TEST_P(ScrollBarBadReferences, NameNothingUnlessTheChildIsOfTheRightKind)
{
    const BadRefCase& c = GetParam();
    guiScrollBar bar(guiScrollBar::kVertical, guiCoord(16, 200));
    std::string text = gui::WriteLayout(bar, gui::LayoutForm::Text);
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    guiGlyph* root = Read(text);
    ASSERT_NE(root, nullptr);
    root->AddRef();
    auto* read = static_cast<guiScrollBar*>(root);
    EXPECT_EQ(read->GetLess() != nullptr, c.less);
    EXPECT_EQ(read->GetMore() != nullptr, c.more);
    EXPECT_EQ(read->GetSlider() != nullptr, c.slider);
    // The slider is found through the track at child 2, so the two resolve or fail together.
    EXPECT_EQ(read->GetTrack() != nullptr, c.slider);
    // Whatever is missing, the bar arranges, takes values and hides without a fault.
    read->SetValue(0.5f, false);
    window->AddChild(read);
    scene.RunFrames(1);
    read->SetVisible(false);
    root->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Records, ScrollBarBadReferences,
    ::testing::Values(BadRefCase{"LessNamesTheTrack", "Less true 0", "Less true 2", false, true, true},
                      BadRefCase{"MoreOutOfRange", "More true 1", "More true 7", true, false, true},
                      BadRefCase{"MoreNegative", "More true 1", "More true -1", true, false, true},
                      BadRefCase{"SliderNamesAButton", "Slider true 2", "Slider true 0", true, true, false},
                      BadRefCase{"LessUnset", "Less true 0", "Less false", false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty names resolve as the prefix plus the part's name, with "UI_Scroll" as the default prefix.
// A name set outright stands as given, so "Own Down" stays, while "Pre_" makes the back
// "Pre_Back".
TEST(ScrollBarParams, ResolveEmptyNamesFromThePrefixAndRoundTripInBothForms)
{
    guiScrollBarParams params;
    EXPECT_EQ(params.GetLess(), "UI_ScrollUpArrow");
    EXPECT_EQ(params.GetMore(), "UI_ScrollDownArrow");
    EXPECT_EQ(params.GetSlider(), "UI_ScrollSlider");
    EXPECT_EQ(params.GetBack(), "UI_ScrollBack");
    params._Prefix = "Pre_";
    params.SetNames("", "Own Down", "", "");
    EXPECT_EQ(params.GetMore(), "Own Down");
    EXPECT_EQ(params.GetBack(), "Pre_Back");
    params._Size = guiCoord(16, 100);
    params._Name = "bars";

    gui::TextWriter text;
    params.WriteText(text);
    // The four names are written already resolved, one "_Bitmap" line each, in the order less,
    // more, slider, back.
    EXPECT_NE(text.Text().find("_Bitmap Pre_UpArrow\n_Bitmap Own Down\n_Bitmap Pre_Slider\n_Bitmap Pre_Back\n"),
              std::string::npos)
        << text.Text();
    const std::string written = text.Text();
    gui::LayoutContext context("params");
    gui::TextReader in({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, context);
    // Params made fresh from the type number read the text back to the same names, size and name.
    std::unique_ptr<guiCreateParams> back = gui::CreateParams(guiScrollBarParams::TypeNumber);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetTypeNumber(), 5);
    back->ReadText(in);
    EXPECT_FALSE(in.Failed());
    const auto& t = static_cast<const guiScrollBarParams&>(*back);
    EXPECT_EQ(t.GetLess(), "Pre_UpArrow");
    EXPECT_EQ(t.GetMore(), "Own Down");
    EXPECT_EQ(t.GetSlider(), "Pre_Slider");
    EXPECT_EQ(t.GetBack(), "Pre_Back");
    EXPECT_EQ(t._Size, guiCoord(16, 100));
    EXPECT_EQ(t._Name, "bars");

    gui::BinaryWriter binary;
    params.WriteBinary(binary);
    const std::string bytes = binary.Take();
    gui::LayoutContext binaryContext("params");
    gui::BinaryReader bin({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 0, binaryContext);
    std::unique_ptr<guiCreateParams> clone = t.Clone();
    auto& b = static_cast<guiScrollBarParams&>(*clone);
    // Every name is set to "x" first, so the binary read must replace each one with the written
    // value.
    b.SetNames("x", "x", "x", "x");
    b.ReadBinary(bin);
    EXPECT_FALSE(bin.Failed());
    EXPECT_EQ(b.GetLess(), "Pre_UpArrow");
    EXPECT_EQ(b.GetMore(), "Own Down");
    EXPECT_EQ(b.GetBack(), "Pre_Back");
    EXPECT_EQ(b._Name, "bars");
}

} // namespace
