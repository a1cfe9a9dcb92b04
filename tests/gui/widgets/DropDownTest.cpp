// Drop-downs on a running null-device GUI with the arrow pictures on disk: where the parts go at
// the first update, items and choices without events, a pick in the open list, the keys, the
// focus, the mouse buttons it leaves alone, its records, and records whose parts are missing.

#include "gui/core/guiCreator.h"
#include "gui/decorators/guiScroller.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiTextBox.h"
#include "services/base/qwDiagnostics.h"
#include "tests/gui/widgets/ScrollTestUtil.h"
#include "tests/support/gui/GuiInput.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace {

// Drop-down tests share one drop-down in the scroll-test window, a recorder of its value-changed
// events, and an input driver on the scene.
class DropDown : public scrolltest::ScrollTest
{
protected:
    // 200 x 24 at (100, 100), its events recorded.
    guiDropDown* Add()
    {
        // At (100, 100) and 200 by 24, the drop-down spans screen x 100 to 300 and y 100 to 124.
        drop = new guiDropDown(guiCoord(100, 100), guiCoord(200, 24));
        drop->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this](guiWidgetEvent e) {
            events.push_back(e);
            return true;
        });
        window->AddChild(drop);
        // One frame runs the first update, where the drop-down places its parts.
        input.Frame();
        return drop;
    }
    void Fill()
    {
        drop->AddItem("Easy", std::any(0));
        drop->AddItem("Medium", std::any(1));
        drop->AddItem("Hard", std::any(2));
        input.Frame();
    }
    std::string Shown() const { return drop->GetTextBox()->GetText(); }
    // The arguments follow guiMsgKey's order: the code, whether the key is special, Shift, and two
    // further flags left false.
    static guiMsgKey Key(int code, bool special, bool shift) { return guiMsgKey(code, special, shift, false, false); }

    guiDropDown* drop = nullptr;
    std::vector<guiWidgetEvent> events;
    bftest::GuiInput input{scene};
};

TEST_F(DropDown, PlacesItsPartsAtTheFirstUpdate)
{
    Add();
    ASSERT_TRUE(drop->GetDownButton() && drop->GetTextBox() && drop->GetDecoratedList() && drop->GetList());
    EXPECT_TRUE(drop->IsLaidOut());
    EXPECT_EQ(drop->GetDownButton()->GetName(), "Down Button");
    EXPECT_EQ(drop->GetDownButton()->GetStateImageGlyph(guiButton::kNormal)->GetFilename(), "UI_ScrollDownArrow_N.bmp");
    EXPECT_EQ(drop->GetDownButton()->GetStateImageGlyph(guiButton::kRollover)->GetFilename(),
              "UI_ScrollDownArrow_R.bmp");
    EXPECT_EQ(drop->GetDownButton()->GetStateImageGlyph(guiButton::kClicked)->GetFilename(),
              "UI_ScrollDownArrow_C.bmp");
    EXPECT_EQ(drop->GetDownButton()->GetRepeatRate(), 0.0f);
    // The arrow sits at x 184, which is 200 less its width of 16. The field fills the rest: 184
    // wide and 18 high.
    EXPECT_EQ(drop->GetDownButton()->GetPosition(), guiCoord(184, 0));
    EXPECT_EQ(drop->GetTextBox()->GetSize(), guiCoord(184, 18));
    EXPECT_EQ(drop->GetTextBox()->GetID(), guiDropDown::kTextId);
    EXPECT_EQ(drop->GetList()->GetID(), guiDropDown::kListId);
    guiWidget* popup = drop->GetDecoratedList();
    EXPECT_EQ(popup->GetTypeRecord().GetKind(), guiScroller::TypeRecord().GetKind());
    // The open list starts at y 18, just under the field, and spans the drop-down's width with a
    // height of 100.
    EXPECT_EQ(popup->GetPosition(), guiCoord(0, 18));
    EXPECT_EQ(popup->GetSize(), guiCoord(200, 100));
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(popup->GetClipMode(), 2);
    EXPECT_FALSE(popup->GetPassMouse());
    EXPECT_EQ(popup->GetLayer(), drop->GetLayer() + 10);
    EXPECT_EQ(drop->GetList()->GetForeColor().GetARGB(), qwColor(0, 0, 0, 1).GetARGB());
    EXPECT_EQ(drop->GetList()->GetBorderColor().GetARGB(), qwColor(0.5f, 0.5f, 0.5f, 1).GetARGB());
}

// Adding items and choosing in code change what the field shows but never raise the event.
TEST_F(DropDown, ItemsAndChoicesInCodeShowWithoutAnEvent)
{
    Add();
    Fill();
    // The first item added is shown without a Select call.
    EXPECT_EQ(Shown(), "Easy");
    EXPECT_EQ(drop->GetText(), "Easy");
    EXPECT_TRUE(drop->Select("Hard"));
    EXPECT_EQ(Shown(), "Hard");
    EXPECT_EQ(drop->GetText(), "Hard");
    // An unknown item is refused, and the field keeps "Hard".
    EXPECT_FALSE(drop->Select("Impossible"));
    EXPECT_EQ(Shown(), "Hard");
    // The empty string is accepted and empties the field.
    EXPECT_TRUE(drop->Select(""));
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(drop->GetText(), "");
    EXPECT_TRUE(events.empty());
    // Clear(false) removes every item, and the field stays empty.
    drop->Clear(false);
    EXPECT_EQ(drop->GetList()->GetItemCount(), 0);
    EXPECT_EQ(Shown(), "");
}

TEST_F(DropDown, APickInTheOpenListClosesItShowsTheItemAndRaisesTheEvent)
{
    Add();
    Fill();
    // The arrow opens the list below the field.
    input.Click(192, 112);
    ASSERT_TRUE(drop->IsOpen());
    EXPECT_TRUE(drop->GetDecoratedList()->IsVisible());
    // A frame lays out the open list before the pick.
    input.Frame();
    // Row 1, a row's height below the list's top at y 118.
    input.Click(150, 118 + 18 + 9);
    EXPECT_FALSE(drop->IsOpen());
    EXPECT_FALSE(drop->GetDecoratedList()->IsVisible());
    EXPECT_EQ(Shown(), "Medium");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "Medium");
    EXPECT_EQ(events[0].sender, drop);
    ASSERT_TRUE(events[0].value.has_value());
    // The event carries the std::any given to AddItem, here 1 for "Medium".
    EXPECT_EQ(std::any_cast<int>(events[0].value), 1);

    // A click on the field opens it too, and another closes it.
    input.Click(150, 110);
    EXPECT_TRUE(drop->IsOpen());
    input.Click(150, 110);
    EXPECT_FALSE(drop->IsOpen());
}

TEST_F(DropDown, OtherButtonsAreNeitherTakenNorOpenIt)
{
    Add();
    Fill();
    gui::MouseData at;
    at.position = {150, 110};
    // OnMouseButton refuses buttons 1 and 2, and pressing and releasing button 1 through the input
    // path does not open the list either.
    for (int button : {1, 2})
        EXPECT_FALSE(drop->OnMouseButton(button, at));
    input.MoveTo(150, 110);
    input.Press(1);
    input.Release(1);
    EXPECT_FALSE(drop->IsOpen());
}

TEST_F(DropDown, ControlShiftDownTogglesAndLosingTheFocusCloses)
{
    Add();
    Fill();
    // Code 40, special, with Shift opens the list and then closes it again; both calls report the
    // key as taken.
    EXPECT_TRUE(drop->OnKey(Key(40, true, true)));
    EXPECT_TRUE(drop->IsOpen());
    EXPECT_TRUE(drop->OnKey(Key(40, true, true)));
    EXPECT_FALSE(drop->IsOpen());
    // Without Shift, or a typed character of the same code, it stays shut.
    drop->OnKey(Key(40, true, false));
    drop->OnKey(Key(40, false, true));
    EXPECT_FALSE(drop->IsOpen());

    input.Click(150, 110);
    ASSERT_TRUE(drop->IsOpen());
    // A click elsewhere in the window takes the focus away.
    input.Click(600, 500);
    EXPECT_FALSE(drop->IsOpen());
    // Opening, closing and losing the focus raise no value-changed event.
    EXPECT_TRUE(events.empty());
}

// Reads a layout from bytes. EXPECT is used because gtest's ASSERT cannot be used in a function
// that returns a value. The extra reference keeps the root alive after result goes out of scope,
// so each caller must Release it.
guiGlyph* Read(const std::string& bytes)
{
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "drop-down");
    EXPECT_TRUE(result.ok) << result.context.Reason();
    if (result.root)
        result.root->AddRef();
    return result.root;
}

// Runs the record tests once for each layout form.
class DropDownRecords : public DropDown, public ::testing::WithParamInterface<gui::LayoutForm>
{
};

TEST_P(DropDownRecords, ReadBackWithTheirPartsAndWriteTheSameBytes)
{
    guiDropDown made(guiCoord(10, 10), guiCoord(200, 24));
    made.SetName("difficulty");
    // A drop-down built in code and written in the chosen form is the record read back.
    const std::string bytes = gui::WriteLayout(made, GetParam());
    guiGlyph* root = Read(bytes);
    ASSERT_NE(root, nullptr);
    auto* read = static_cast<guiDropDown*>(gui::DynamicCast(root, guiDropDown::TypeRecord()));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsLaidOut());
    // The record keeps the parts as children: the button at 0, the field at 1 and the open list at
    // 2. The list's ID is 10 and the field's is 11.
    EXPECT_EQ(read->GetDownButton(), read->GetChild(0));
    EXPECT_EQ(read->GetTextBox(), read->GetChild(1));
    EXPECT_EQ(read->GetDecoratedList(), read->GetChild(2));
    ASSERT_NE(read->GetList(), nullptr);
    EXPECT_EQ(read->GetList()->GetID(), 10);
    EXPECT_EQ(read->GetTextBox()->GetID(), 11);
    // Written again in the same form, it gives the same bytes.
    EXPECT_EQ(gui::WriteLayout(*read, GetParam()), bytes);

    // It works as the one built in code.
    window->AddChild(read);
    input.Frame();
    read->AddItem("One");
    EXPECT_EQ(read->GetText(), "One");
    read->SetOpen(true, false);
    EXPECT_TRUE(read->IsOpen());
    // Balances the reference Read took.
    root->Release();
}

INSTANTIATE_TEST_SUITE_P(Forms, DropDownRecords, ::testing::Values(gui::LayoutForm::Text, gui::LayoutForm::Binary));

// A named edit of a drop-down's text record: the first match of from is replaced by to.
struct MissingCase
{
    const char* name;
    const char* from;
    const char* to;
};

class DropDownMissingParts : public DropDown, public ::testing::WithParamInterface<MissingCase>
{
};

// With a part gone, items, choices, opening, clicks and the key all run, but the list never opens
// and no text shows. The key is still reported as taken.
TEST_P(DropDownMissingParts, LeaveItInertWithoutAFault)
{
    guiDropDown made(guiCoord(10, 10), guiCoord(200, 24));
    std::string text = gui::WriteLayout(made, gui::LayoutForm::Text);
    // The search includes the newlines, so only a whole line matches.
    const std::size_t at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(GetParam().from).size(), GetParam().to);
    guiGlyph* root = Read(text);
    ASSERT_NE(root, nullptr);
    // A plain static_cast, since the record's root is the drop-down.
    auto* read = static_cast<guiDropDown*>(root);
    window->AddChild(read);
    input.Frame();
    read->AddItem("One");
    EXPECT_EQ(read->GetText(), "");
    EXPECT_FALSE(read->Select("One"));
    read->SetOpen(true, false);
    EXPECT_FALSE(read->IsOpen());
    read->Clear(false);
    input.Click(20, 20);
    input.Click(215, 15);
    EXPECT_TRUE(read->OnKey(Key(40, true, true)));
    EXPECT_FALSE(read->IsOpen());
    root->Release();
}

// 99 names no child and -1 names none. 11 names the field rather than a list, and index 9 lies
// past the three children.
INSTANTIATE_TEST_SUITE_P(Records, DropDownMissingParts,
                         ::testing::Values(MissingCase{"ListIdNamesNothing", "\nList 10\n", "\nList 99\n"},
                                           MissingCase{"TextIdNamesNothing", "\nText 11\n", "\nText -1\n"},
                                           MissingCase{"ListIdNamesTheTextBox", "\nList 10\n", "\nList 11\n"},
                                           MissingCase{"PopupIndexPastTheChildren", "\nDecoratedList 2\n",
                                                       "\nDecoratedList 9\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropDown, AButtonIndexNamingANonButtonLeavesNoButtonButTheRestWorks)
{
    guiDropDown made(guiCoord(10, 10), guiCoord(200, 24));
    std::string text = gui::WriteLayout(made, gui::LayoutForm::Text);
    // DownButton 1 points at child 1, the field, which is not a button.
    const std::size_t at = text.find("\nDownButton 0\n");
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of "\nDownButton 0\n", and the replacement is the same length.
    text.replace(at, 14, "\nDownButton 1\n");
    guiGlyph* root = Read(text);
    ASSERT_NE(root, nullptr);
    auto* read = static_cast<guiDropDown*>(root);
    // No button is set, yet the field and list are, so the first item still shows.
    EXPECT_EQ(read->GetDownButton(), nullptr);
    window->AddChild(read);
    input.Frame();
    read->AddItem("One");
    EXPECT_EQ(read->GetText(), "One");
    root->Release();
}

// A layout whose arrow pictures cannot be found, written by a tool that could not read them either
// (its arrow button and the field got no size), still shows the field, its choice and a small
// arrow, and names the missing picture once however many drop-downs lack it.
TEST_F(DropDown, AMissingArrowPictureLeavesASmallArrowTheFieldAndItsChoiceAndIsNamedOnce)
{
    guiDropDown made(guiCoord(10, 10), guiCoord(200, 24));
    std::string text = gui::WriteLayout(made, gui::LayoutForm::Text);
    for (std::size_t at = 0; (at = text.find("UI_ScrollDownArrow_", at)) != std::string::npos;)
        text.replace(at, 19, "NoSuchArrow_");
    // Every size the code-built parts carry (the button's and its pictures' from the pictures) is
    // lost, as in a file written where the pictures could not be read.
    for (std::size_t at = 0; (at = text.find("Size 16 0 16 0", at)) != std::string::npos;)
        text.replace(at, 14, "Size 0 0 0 0");
    ASSERT_EQ(text.find("UI_ScrollDownArrow_"), std::string::npos);

    // The capture collects the diagnostics from the reads and the frames below.
    qw::DiagnosticsCapture capture;
    std::vector<guiDropDown*> drops;
    for (int i = 0; i < 2; ++i) {
        guiGlyph* root = Read(text);
        ASSERT_NE(root, nullptr);
        auto* read = static_cast<guiDropDown*>(gui::DynamicCast(root, guiDropDown::TypeRecord()));
        ASSERT_NE(read, nullptr);
        // Each drop-down is 24 high, so the second one at y 70 does not overlap the first at y 10.
        read->SetPosition(guiCoord(10, 10.0f + 60.0f * i));
        window->AddChild(read);
        // Balances Read's reference; read stays in use below as a child of the window.
        root->Release();
        drops.push_back(read);
    }
    input.Frame();
    for (guiDropDown* read : drops) {
        read->AddItem("Easy");
        read->AddItem("Hard");
        EXPECT_TRUE(read->Select("Hard"));
    }
    input.Frame();
    for (guiDropDown* read : drops) {
        ASSERT_TRUE(read->GetDownButton() && read->GetTextBox());
        // Even though its size was zeroed in the text, the arrow comes out 16 by 16 at x 184.
        EXPECT_EQ(read->GetDownButton()->GetPixelSize(), (gui::Point{16, 16}));
        EXPECT_EQ(read->GetDownButton()->GetPosition(), guiCoord(184, 0));
        EXPECT_EQ(read->GetDownButton()->GetStateImageGlyph(guiButton::kNormal)->GetPixelSize(), (gui::Point{16, 16}));
        EXPECT_EQ(read->GetTextBox()->GetPixelSize(), (gui::Point{184, 18}));
        EXPECT_EQ(read->GetTextBox()->GetText(), "Hard");
        // Quads in the field's text show that the choice is drawn.
        EXPECT_GT(read->GetTextBox()->GetInnerText()->GetQuadCount(), 0);
    }
    std::size_t named = 0;
    // Each match moves the search one past its start, so every report is counted; the two
    // drop-downs together must give 1.
    for (std::size_t at = 0; (at = capture.output.find("NoSuchArrow_N.bmp is missing", at)) != std::string::npos; ++at)
        ++named;
    EXPECT_EQ(named, 1u) << capture.output;
}

} // namespace

namespace {

// The open list hangs below the field and may reach past the bottom of a short window; its rows
// there are picked as anywhere else.
class DropDownNearTheEdge : public DropDown, public ::testing::WithParamInterface<int>
{
};

TEST_P(DropDownNearTheEdge, TheListsSecondRowIsPickedWhateverTheWindowsHeight)
{
    // The fixture's own window is hidden and window is pointed at the short one, so Add puts the
    // drop-down there.
    window->SetVisible(false);
    auto* shortWindow = new guiWindow("short", guiCoord(0, 0), guiCoord(400, static_cast<float>(GetParam())), 9);
    scene.AddWindow(shortWindow);
    window = shortWindow;
    Add();
    Fill();
    // As before, the arrow opens the list. The pick at y 145 falls below the bottom of the 120 and
    // 130 high windows.
    input.Click(192, 112);
    ASSERT_TRUE(drop->IsOpen());
    input.Frame();
    input.Click(150, 118 + 18 + 9);
    EXPECT_FALSE(drop->IsOpen());
    EXPECT_EQ(Shown(), "Medium");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "Medium");
}

// Heights 120 and 130 end above row 1's middle at y 145, 146 reaches just past it, and 400 holds
// the whole list.
INSTANTIATE_TEST_SUITE_P(WindowHeights, DropDownNearTheEdge, ::testing::Values(120, 130, 146, 400));

} // namespace
