// The text box on a running null-device GUI: typing and the editing keys, the character limit,
// fixed and scrolling boxes, mouse selection, the change report, blinking and its records.

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "render/fonts/qwFont.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/GuiScene.h"
#include "tests/gui/widgets/WidgetTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Special-key codes that Press sends with the second guiMsgKey flag set. Backspace, Tab and Enter
// share their values with the ASCII control characters.
constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
              kDown = 40, kDelete = 46;

// A null-device GUI with a full-screen window to hang widgets on.
class TextBoxTest : public bftest::DrawingTest
{
protected:
    // Places a box at (50, 40) in the window and records every value-changed report in changes. It
    // runs one frame so the box is laid out before the test measures it or types into it.
    guiTextBox* AddBox(float width = 300.0f, float height = 30.0f)
    {
        auto* box = new guiTextBox(guiCoord(50, 40), guiCoord(width, height));
        window->AddChild(box);
        // The handler appends each reported text, so a test can check how many reports there were,
        // in what order and with what text.
        box->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED, [this](guiWidgetEvent e) {
            changes.push_back(e.text);
            return true;
        });
        scene.RunFrames(1);
        return box;
    }
    // A typed character goes through the window to its focus widget; a frame follows each key.
    void Type(const std::string& text)
    {
        // Each byte becomes its own character message. It goes through unsigned char so bytes
        // above 127 do not become negative codes.
        for (const char c : text) {
            window->OnKey(guiMsgKey(static_cast<unsigned char>(c), false, false, false, false));
            scene.RunFrames(1);
        }
    }
    // Sends a special key directly to the focus widget rather than through the window. It returns
    // whether that widget took the key, and false when nothing has focus.
    bool Press(int code, bool shift = false)
    {
        guiWidget* focus = window->GetFocusWidget();
        const bool taken = focus && focus->OnKey(guiMsgKey(code, true, shift, false, false));
        scene.RunFrames(1);
        return taken;
    }
    // A screen point on the box's line, at the left edge of character index.
    static gui::Point CharPoint(const guiTextBox& box, int index)
    {
        // The draw origin plus the pixel position gives the text's screen origin. The character
        // entry adds that character's offset.
        const guiText& text = *box.GetInnerText();
        const gui::Point origin = text.GetDrawOrigin() + text.GetPixelPosition();
        const qwFont* font = qwFontRegistry::GetFont(text.GetFont());
        const guiText::CharEntry e = text.GetCharPosition(index);
        // Moving down past the font's top offset and two more pixels puts the point inside the
        // line rather than on its top edge.
        return {origin.x + e.x, origin.y + e.y + font->topOffset + 2};
    }

    // Every text reported by boxes made with AddBox, in order. gtest builds a new fixture for each
    // test, so this starts empty.
    std::vector<std::string> changes;
};

TEST_F(TextBoxTest, TypingEditsAndEnterReportsTheChangeOnceWhenTheFocusGoes)
{
    guiTextBox* box = AddBox();
    window->SetFocus(box);
    Type("abc");
    EXPECT_EQ(box->GetText(), "abc");
    EXPECT_EQ(box->GetInnerText()->GetText(), "abc");
    // The caret follows the typed text, one place per character: three characters put it at 3.
    EXPECT_EQ(box->GetCaretIndex(), 3);
    EXPECT_TRUE(Press(kBackspace));
    EXPECT_EQ(box->GetText(), "ab");
    // Typing and Backspace alone report nothing; the report waits for the focus to go.
    EXPECT_TRUE(changes.empty());

    // No tab order: Enter clears the window's focus, which reports the text once.
    EXPECT_TRUE(Press(kEnter));
    EXPECT_EQ(window->GetFocusWidget(), nullptr);
    EXPECT_FALSE(box->IsFocused());
    EXPECT_EQ(changes, std::vector<std::string>{"ab"});

    // A text set by code is no change of the player's.
    window->SetFocus(box);
    // The second argument is the caret index, so the caret lands at 4, not at the end of the text.
    box->SetText("from code", 4);
    EXPECT_EQ(box->GetCaretIndex(), 4);
    window->SetFocus(nullptr);
    // Still only the "ab" report: losing focus after SetText adds nothing.
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(TextBoxTest, TabMovesTheFocusAlongTheTabOrderAndReports)
{
    guiTextBox* a = AddBox();
    // This box is not made by AddBox, so it has no handler; any report can only come from a.
    auto* b = new guiTextBox(guiCoord(50, 100), guiCoord(200, 30));
    window->AddChild(b);
    window->AddToTabOrder(a);
    window->AddToTabOrder(b);
    window->SetFocus(a);
    EXPECT_TRUE(Press(kTab));
    EXPECT_EQ(window->GetFocusWidget(), b);
    // Tab counts as a change even without an edit.
    EXPECT_EQ(changes, std::vector<std::string>{""});
}

TEST_F(TextBoxTest, TheCharacterLimitAdmitsExactlyItsCount)
{
    // A 600-pixel width keeps the box's edge from refusing characters, so only the limit applies.
    guiTextBox* box = AddBox(600.0f);
    box->SetMaxCharacters(10);
    window->SetFocus(box);
    // Eleven characters go in against a limit of ten; the eleventh, "k", is refused.
    Type("abcdefghijk");
    EXPECT_EQ(box->GetText(), "abcdefghij");
    // The inner text's capacity follows the limit.
    EXPECT_EQ(box->GetInnerText()->GetCapacity(), 10);

    box->SetText("abcdefgh", 8);
    // Lowering the limit below the text's length cuts both the box's text and the inner text to
    // five characters and pulls the caret back inside.
    box->SetMaxCharacters(5);
    EXPECT_EQ(box->GetText(), "abcde");
    EXPECT_EQ(box->GetInnerText()->GetText(), "abcde");
    EXPECT_LE(box->GetCaretIndex(), 5);
    // No limit: never fewer quads than the text holds.
    box->SetMaxCharacters(0);
    // The text holds five characters here and the capacity reads 32, so with no limit the capacity
    // does not shrink to the text's length.
    EXPECT_EQ(box->GetInnerText()->GetCapacity(), 32);
}

TEST_F(TextBoxTest, OnlyPrintableCodesAreTypedAndWithoutALimitTheTextsQuadsAreIt)
{
    guiTextBox* box = AddBox();
    window->SetFocus(box);
    // This covers a byte above 127, control codes including 0, 31 and 127, codes outside a byte
    // and -1. None of them adds a character; 0x1E9 shares its low byte with 0xE9.
    for (const int code : {0xE9, 0, 7, 31, 127, 300, -1, 0x1E9}) {
        window->OnKey(guiMsgKey(code, false, false, false, false));
        EXPECT_EQ(box->GetText(), "") << code;
    }
    // A code beyond a byte is no key at all, not the key of its low byte.
    EXPECT_EQ(guiMsgKey(300, false, false, false, false).code, 0);
    EXPECT_EQ(guiMsgKey(44, false, false, false, false).code, 44);
    // Space (32) and tilde (126) are accepted, while 31 and 127 above were not, which marks both
    // ends of the accepted range.
    Type(" a~");
    EXPECT_EQ(box->GetText(), " a~");

    // Scrolling removes the width check, so only the inner text's maximum capacity can refuse
    // characters.
    box->SetScrollable(true);
    box->SetText(std::string(guiText::kMaxCapacity - 1, 'x'), guiText::kMaxCapacity - 1);
    // Only one slot is left: "a" fills the text to kMaxCapacity, and "b" and "c" are refused.
    Type("abc");
    EXPECT_EQ(box->GetText().size(), static_cast<std::size_t>(guiText::kMaxCapacity));
    EXPECT_EQ(box->GetText().back(), 'a');
}

TEST_F(TextBoxTest, AFixedBoxRefusesTheCharacterThatReachesItsEdgeAScrollingBoxScrolls)
{
    // At 100 pixels wide, forty W characters cannot all fit.
    guiTextBox* fixed = AddBox(100.0f);
    fixed->SetScrollable(false);
    window->SetFocus(fixed);
    const int advance = fixed->GetInnerText()->GetCharAdvance('W');
    ASSERT_GT(advance, 0);
    Type(std::string(40, 'W'));
    const int kept = static_cast<int>(fixed->GetText().size());
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, 40);
    // The x of the character after the last kept one is the pixel width of the kept text.
    const int width = fixed->GetInnerText()->GetCharPosition(kept).x;
    EXPECT_LT(width, 100);
    // The kept text ends before 100, and one more W would reach or pass it. With an advance of 9,
    // for example, 11 W characters end at 99, while a twelfth would end at 108 and is refused.
    EXPECT_GE(width + advance, 100);

    // This box keeps AddBox's default, which these expectations show to be scrolling.
    guiTextBox* scrolling = AddBox(100.0f);
    window->SetFocus(scrolling);
    // One more character than the fixed box kept; the scrolling box accepts every one.
    Type(std::string(kept + 1, 'W'));
    EXPECT_EQ(static_cast<int>(scrolling->GetText().size()), kept + 1);
    // The caret stands at the right inner edge, the text's start left of the box.
    EXPECT_EQ(scrolling->GetCaret()->GetPosition().x, 99.0f);
    EXPECT_LT(scrolling->GetInnerText()->GetPosition().x, 0.0f);
    EXPECT_TRUE(scrolling->GetCaret()->IsVisible());
}

// One key sequence for the parameterised EditAndSelect test. Anchor and end of -1 mean that
// nothing is selected.
struct KeyCase
{
    const char* name;
    // The caret index passed to SetText before any key is pressed.
    int caret;
    std::vector<std::pair<int, bool>> keys; // code, shift
    const char* text;                       // after the keys
    int caretAfter;
    int anchor, end; // the selection after the keys
    // Only the return value of the last Press is kept and compared.
    bool taken;      // the last key
    bool modified;
};

class TextBoxKeys : public TextBoxTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(TextBoxKeys, EditAndSelect)
{
    const KeyCase& c = GetParam();
    guiTextBox* box = AddBox(600.0f);
    window->SetFocus(box);
    // The frame after SetText places the caret before the first key arrives.
    box->SetText("hello world", c.caret);
    scene.RunFrames(1);
    bool taken = false;
    for (const auto& [code, shift] : c.keys)
        taken = Press(code, shift);
    EXPECT_EQ(box->GetText(), c.text);
    EXPECT_EQ(box->GetCaretIndex(), c.caretAfter);
    EXPECT_EQ(box->GetSelectionAnchor(), c.anchor);
    EXPECT_EQ(box->GetSelectionEnd(), c.end);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(box->IsModified(), c.modified);
}

// Each case sets "hello world" (11 characters) with the caret at caret, then presses the keys. For
// example, Shift+Home from 5 selects from anchor 5 back to 0, and Backspace deletes those five
// characters, leaving " world" with the caret at 0. A plain Left or Right while text is selected
// leaves the caret at 5. Down is not taken but still moves the caret to 11. Up and code 112 change
// nothing and are not taken. Every key that leaves the text unchanged leaves IsModified false.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextBoxKeys,
    ::testing::Values(
        KeyCase{"ShiftEnd", 5, {{kEnd, true}}, "hello world", 11, 5, 11, true, false},
        KeyCase{"ShiftEndShiftLeft", 5, {{kEnd, true}, {kLeft, true}}, "hello world", 10, 5, 10, true, false},
        KeyCase{"ShiftHome", 5, {{kHome, true}}, "hello world", 0, 5, 0, true, false},
        KeyCase{"ShiftHomeShiftRight", 5, {{kHome, true}, {kRight, true}}, "hello world", 1, 5, 1, true, false},
        KeyCase{"BackspaceAtStart", 0, {{kBackspace, false}}, "hello world", 0, -1, -1, true, false},
        KeyCase{"BackspaceSelection", 5, {{kHome, true}, {kBackspace, false}}, " world", 0, -1, -1, true, true},
        KeyCase{"DeleteAtEnd", 11, {{kDelete, false}}, "hello world", 11, -1, -1, true, false},
        KeyCase{"DeleteAtCaret", 5, {{kDelete, false}}, "helloworld", 5, -1, -1, true, true},
        KeyCase{"LeftWithSelection", 5, {{kEnd, true}, {kLeft, false}}, "hello world", 5, -1, -1, true, false},
        KeyCase{"RightWithSelection", 5, {{kHome, true}, {kRight, false}}, "hello world", 5, -1, -1, true, false},
        KeyCase{"UpIsNotTaken", 5, {{kUp, false}}, "hello world", 5, -1, -1, false, false},
        KeyCase{"DownGoesToTheEnd", 5, {{kDown, false}}, "hello world", 11, -1, -1, false, false},
        KeyCase{"OtherSpecialKey", 5, {{112, false}}, "hello world", 5, -1, -1, false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(TextBoxTest, ATypedCharacterReplacesTheSelectionDespiteTheLimit)
{
    guiTextBox* box = AddBox(600.0f);
    window->SetFocus(box);
    box->SetText("hello", 5);
    // The limit equals the text's length, so a plain insertion would be refused.
    box->SetMaxCharacters(5);
    // Selects the span of the given substring, from its first character (anchor 2) to just past
    // its last (end 4).
    box->SelectText("ll");
    EXPECT_EQ(box->GetSelectionAnchor(), 2);
    EXPECT_EQ(box->GetSelectionEnd(), 4);
    Type("L");
    // The typed L replaces the two selected characters: 5 - 2 + 1 = 4, which stays within the
    // limit of five. The caret lands just after the L, at 3.
    EXPECT_EQ(box->GetText(), "heLo");
    EXPECT_EQ(box->GetCaretIndex(), 3);
    // A substring that is not in the text, and the empty string, both leave nothing selected.
    box->SelectText("absent");
    EXPECT_FALSE(box->HasSelection());
    box->SelectText("");
    EXPECT_FALSE(box->HasSelection());
}

TEST_F(TextBoxTest, AReadOnlyBoxPassesKeysOnAndShowsNoCaret)
{
    guiTextBox* box = AddBox();
    box->SetEditable(false);
    window->SetFocus(box);
    Type("x");
    EXPECT_EQ(box->GetText(), "");
    // A read-only box returns false for the key, leaving it to whatever handles keys next.
    EXPECT_FALSE(box->OnKey(guiMsgKey(kLeft, true, false, false, false)));
    scene.RunFrames(1);
    EXPECT_FALSE(box->GetCaret()->IsVisible());
}

TEST_F(TextBoxTest, AMouseDragSelectsAndKeepsTheCursorOnItsLine)
{
    guiTextBox* box = AddBox(600.0f);
    // The box is not focused yet; the press below focuses it.
    box->SetText("hello world", 0);
    scene.RunFrames(1);
    const gui::Point at2 = CharPoint(*box, 2);
    const gui::Point at5 = CharPoint(*box, 5);

    gui::MouseData press;
    press.position = at2;
    press.buttons[0] = true;
    // The press both focuses the box and puts the caret at the character under it.
    EXPECT_TRUE(window->OnMouseButton(0, press));
    EXPECT_EQ(window->GetFocusWidget(), box);
    EXPECT_EQ(box->GetCaretIndex(), 2);

    // As the manager does: the cursor moves by the motion, then the move is dispatched.
    guiManager& gui = scene.Gui();
    gui.UpdateScreenBounds();
    gui.SetCursorPos(at2.x, at2.y);
    gui::MouseData drag;
    drag.buttons[0] = true;
    drag.moved = true;
    drag.motion[0] = static_cast<float>(at5.x - at2.x);
    // The drag also moves three pixels down, off the line, which the manager is expected to undo.
    drag.motion[1] = 3.0f;
    drag.position = {at5.x, at2.y + 3};
    gui.SetCursorPos(drag.position.x, drag.position.y);
    window->OnMouseMove(drag);
    EXPECT_EQ(box->GetSelectionAnchor(), 2);
    EXPECT_EQ(box->GetSelectionEnd(), 5);
    EXPECT_EQ(box->GetCaretIndex(), 5);
    // The cursor's y is pulled back to the line where the drag began, while its x follows the
    // drag.
    EXPECT_EQ(gui.GetCursorPos().y, at2.y);
    EXPECT_EQ(gui.GetCursorPos().x, at5.x);
    scene.RunFrames(1);
    EXPECT_TRUE(box->GetHighlight()->IsVisible());
    // The highlight's width is the pixel span from character 2 to character 5.
    EXPECT_EQ(box->GetHighlight()->GetSize().x, static_cast<float>(at5.x - at2.x));

    // Leaving to the right while dragging that way selects to the end.
    box->OnMouseLeave();
    EXPECT_EQ(box->GetSelectionEnd(), 11);
    EXPECT_EQ(box->GetCaretIndex(), 11);
}

TEST_F(TextBoxTest, ARightPressReportsThenPassesOn)
{
    auto* outer = new guiPlaceholder(guiCoord(0, 0), guiCoord(400, 200));
    window->AddChild(outer);
    // The box sits inside a placeholder, so the press has a parent to pass on to.
    auto* box = new guiTextBox(guiCoord(10, 10), guiCoord(200, 30));
    outer->AddChild(box);
    int clicks = 0;
    box->AddEventHandler(guiWidgetEvent::EVENT_BUTTON3_CLICK, [&](guiWidgetEvent e) {
        ++clicks;
        // The box's text is still empty, so the report carries "".
        EXPECT_EQ(e.text, "");
        return true;
    });
    scene.RunFrames(1);
    gui::MouseData data;
    data.position = {20, 20};
    // Index 2 is the right button, which the box reports as a BUTTON3 click.
    data.buttons[2] = true;
    EXPECT_TRUE(window->OnMouseButton(2, data));
    EXPECT_EQ(clicks, 1);
    // Leaving without a drag keeps the caret.
    box->OnMouseLeave();
    EXPECT_EQ(box->GetCaretIndex(), 0);
}

// A box record with a text child: every field of the box, then the widget's and glyph's.
struct RecordCase
{
    const char* name;
    // Compared as a string in the helpers below. Every case has the same 1.dd shape, so that order
    // agrees with the version order; for example, "1.11" >= "1.04".
    const char* version;
    bool binary;
    bool byIndex; // the inner text named by its child index (before 1.07)
};

class TextBoxRecords : public TextBoxTest, public ::testing::WithParamInterface<RecordCase>
{
};

// The glyph fields of the box, of a placeholder (ID 3) and of the text (ID 7) that follow it.
struct RecordGlyphs
{
    // Three glyph records: the box, a placeholder with ID 3 and the text with ID 7.
    bftest::GlyphFields box, other, text;
    explicit RecordGlyphs(bool ids)
    {
        box.name = "field";
        box.size[0] = 200;
        box.size[2] = 30;
        // Two children: the placeholder first, then the text.
        box.numChildren = 2;
        other.name = "first";
        other.id = 3;
        text.name = "label";
        text.id = 7;
        // IDs are written only from version 1.04 on.
        box.withId = other.withId = text.withId = ids;
    }
};

std::string VersionedText(const RecordCase& c)
{
    const std::string v = c.version;
    const RecordGlyphs g(v >= "1.04");
    bftest::LayoutText t(v);
    t.Section("[TextBox]").Line("Scrollable", "false").Line("Editable", "true");
    // MultiLine first appears in 1.01 and Buffer in 1.02. Older versions omit these lines, and the
    // reader must then fall back to false and 0.
    if (v >= "1.01")
        t.Line("MultiLine", "true");
    if (v >= "1.02")
        t.Line("Buffer", "4");
    t.Line("BlinkRate", "0.25").Line("MaxCharacters", "12").Line("Alignment", "20");
    // By index, 1 names the box's second child, the text after the placeholder. Otherwise 7 names
    // the text's ID.
    t.Line("Text", c.byIndex ? "true 1" : "true 7").Widget(true, "").Glyph(g.box).Placeholder(g.other);
    t.Section("[Text]").Line("_Font", "System").Line("_Text", "inner").Line("_ForeColor", "1 1 1 1");
    t.Line("_Name", "").Line("_Position", "0 0 0 0").Glyph(g.text);
    return t.Str();
}

std::string VersionedBinary(const RecordCase& c)
{
    const std::string v = c.version;
    const RecordGlyphs g(v >= "1.04");
    bftest::LayoutBinary b(v);
    // Scrollable false and Editable true as single bytes.
    b.Kind(6).Bytes().U8(0).U8(1);
    // In binary, MultiLine and Buffer both start at 1.01, unlike the text form. That is why
    // Binary101 reads a buffer of 4 while Text101 reads 0.
    if (v >= "1.01")
        b.Bytes().U8(1).I32(4);
    // This is the blink rate, the limit of 12 and alignment 20, followed by the reference flag and
    // then the index or ID, in the same order as the text form.
    b.Bytes().F32(0.25f).I32(12).I32(20).U8(1).I32(c.byIndex ? 1 : 7);
    b.Widget(true, "").Glyph(g.box).Placeholder(g.other);
    // The text record carries its font, its text, four colour floats, its name and four position
    // values.
    b.Kind(20).String("System").String("inner").Bytes().F32(1).F32(1).F32(1).F32(1);
    b.String("").Bytes().F32(0).I32(0).F32(0).I32(0);
    b.Glyph(g.text);
    return b.Str();
}

TEST_P(TextBoxRecords, TheInnerTextAndTheVersionedFieldsAreRead)
{
    const RecordCase& c = GetParam();
    const std::string bytes = c.binary ? VersionedBinary(c) : VersionedText(c);
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "box.qwb");
    // The reference pointer holds the root, so the whole tree is released when the test ends.
    const qwRefPtr<guiGlyph> root(result.root);
    ASSERT_TRUE(result.ok) << result.context.Reason() << " at " << result.context.Where();
    EXPECT_TRUE(result.endsClean);
    auto* box = static_cast<guiTextBox*>(gui::DynamicCast(root.Get(), guiTextBox::TypeRecord()));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetInnerText(), nullptr);
    EXPECT_EQ(box->GetInnerText()->GetName(), "label");
    // With a reference by index the text's ID reads 0, even in 1.06, where the record carries ID
    // 7.
    EXPECT_EQ(box->GetInnerText()->GetID(), c.byIndex ? 0 : 7);
    EXPECT_EQ(box->GetText(), "inner");
    const std::string v = c.version;
    EXPECT_EQ(box->IsMultiLine(), v >= "1.01");
    // Buffer reads 4 from 1.01 in binary and from 1.02 in text, and 0 before that.
    EXPECT_EQ(box->GetBuffer(), (c.binary ? v >= "1.01" : v >= "1.02") ? 4 : 0);
    EXPECT_FALSE(box->IsScrollable());
    EXPECT_FLOAT_EQ(box->GetBlinkPeriod(), 0.25f);
    EXPECT_EQ(box->GetMaxCharacters(), 12u);
    // The inner text's capacity follows the limit of 12 read from the record.
    EXPECT_EQ(box->GetInnerText()->GetCapacity(), 12);
    EXPECT_EQ(box->GetAlignment(), 20);
    EXPECT_EQ(box->GetName(), "field");
    // The caret and the highlight are built, not read.
    EXPECT_EQ(box->GetChildCount(), 4u);
    EXPECT_FALSE(box->GetCaret()->IsSaved());
}

// The versions cover each branch: 1.00 has neither optional field, 1.01 adds MultiLine, 1.06 has
// IDs but a reference by index, and 1.07 and 1.11 refer by ID.
INSTANTIATE_TEST_SUITE_P(
    Versions, TextBoxRecords,
    ::testing::Values(RecordCase{"Text100", "1.00", false, true}, RecordCase{"Text101", "1.01", false, true},
                      RecordCase{"Text106", "1.06", false, true}, RecordCase{"Text107", "1.07", false, false},
                      RecordCase{"Binary100", "1.00", true, true}, RecordCase{"Binary101", "1.01", true, true},
                      RecordCase{"Binary111", "1.11", true, false}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(TextBoxTest, ARecordWhoseTextReferenceIsNotATextBuildsNoInnerTextNorCaret)
{
    // "true 3" names the placeholder's ID, not a text; "false" names nothing; "true 99" matches no
    // child.
    for (const char* ref : {"true 3", "false", "true 99"}) {
        bftest::LayoutText t("1.11");
        t.Section("[TextBox]").Line("Scrollable", "true").Line("Editable", "true").Line("MultiLine", "false");
        // 4294967295 is the largest unsigned 32-bit value.
        t.Line("Buffer", "0").Line("BlinkRate", "0.5").Line("MaxCharacters", "4294967295").Line("Alignment", "17");
        t.Line("Text", ref).Widget(true, "");
        bftest::GlyphFields box;
        box.numChildren = 1;
        t.Glyph(box);
        bftest::GlyphFields other;
        other.id = 3;
        t.Placeholder(other);
        gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(t.Str().data()), t.Str().size()}, "box.qwb");
        const qwRefPtr<guiGlyph> root(result.root);
        ASSERT_TRUE(result.ok) << ref;
        auto* box2 = static_cast<guiTextBox*>(root.Get());
        EXPECT_EQ(box2->GetInnerText(), nullptr) << ref;
        EXPECT_EQ(box2->GetCaret(), nullptr) << ref;
        // The limit is kept as read, even with no inner text to apply it to.
        EXPECT_EQ(box2->GetMaxCharacters(), 4294967295u);
        // Nothing to edit: keys and frames do no harm.
        box2->OnKey(guiMsgKey('a', false, false, false, false));
        box2->OnKey(guiMsgKey(kBackspace, true, false, false, false));
        // The checks below expect no text to appear, whether a key arrives or the caret is placed
        // without an inner text.
        box2->PlaceCaret();
        EXPECT_EQ(box2->GetText(), "") << ref;
    }
}

TEST_F(TextBoxTest, AHugeLimitFromAFileCapsTheQuadCount)
{
    std::string text = VersionedText(RecordCase{"", "1.11", false, false});
    // The 16 characters replaced are "MaxCharacters 12": 13 letters, a space and two digits.
    text.replace(text.find("MaxCharacters 12"), 16, "MaxCharacters 4294967295");
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "box.qwb");
    const qwRefPtr<guiGlyph> root(result.root);
    ASSERT_TRUE(result.ok);
    auto* box = static_cast<guiTextBox*>(root.Get());
    EXPECT_EQ(box->GetMaxCharacters(), 4294967295u);
    // The inner text's capacity is held at kMaxCapacity, while the limit itself keeps the full
    // value.
    EXPECT_EQ(box->GetInnerText()->GetCapacity(), guiText::kMaxCapacity);
    // Writing the layout back gives the limit as read, not the capped capacity.
    EXPECT_EQ(gui::WriteLayout(*box, gui::LayoutForm::Text).find("MaxCharacters 4294967295\n") != std::string::npos,
              true);

    guiTextBox* made = AddBox();
    // Setting the same limit in code caps the capacity the same way as reading it from a file.
    made->SetMaxCharacters(4294967295u);
    EXPECT_EQ(made->GetInnerText()->GetCapacity(), guiText::kMaxCapacity);
}

struct BlinkCase
{
    const char* name;
    const char* period;
    // One expected visibility for each 0.125-second frame that follows the first one.
    std::vector<bool> caret; // visible after each 0.125 s update
};

class TextBoxBlink : public TextBoxTest, public ::testing::WithParamInterface<BlinkCase>
{
};

TEST_P(TextBoxBlink, TheCaretFlipsWhenMoreThanThePeriodHasPassed)
{
    const BlinkCase& c = GetParam();
    bftest::LayoutText t = widgettest::ScreenWindow(1);
    t.Section("[TextBox]").Line("Scrollable", "true").Line("Editable", "true").Line("MultiLine", "false");
    t.Line("Buffer", "0").Line("BlinkRate", c.period).Line("MaxCharacters", "0").Line("Alignment", "17");
    // The 0 matches both the ID given to the text below and its index as the box's only child.
    t.Line("Text", "true 0").Widget(true, "");
    bftest::GlyphFields box;
    box.name = "box";
    box.size[0] = 200;
    box.size[2] = 30;
    box.numChildren = 1;
    t.Glyph(box);
    t.Section("[Text]").Line("_Font", "System").Line("_Text", "blink").Line("_ForeColor", "1 1 1 1");
    t.Line("_Name", "").Line("_Position", "0 0 0 0");
    bftest::GlyphFields text;
    text.id = 0;
    t.Glyph(text);
    guiWindow* screenWindow = scene.AddWindowText(t.Str());
    ASSERT_NE(screenWindow, nullptr);
    guiTextBox* field = nullptr;
    ASSERT_TRUE(screenWindow->GetChild("box", field));
    screenWindow->SetFocus(field);
    scene.RunFrames(1, 0.125f); // the first pass places the caret: on, timer 0
    std::vector<bool> seen;
    for (std::size_t i = 0; i < c.caret.size(); ++i) {
        // Each frame advances time by 0.125 seconds.
        scene.RunFrames(1, 0.125f);
        seen.push_back(field->GetCaret()->IsVisible());
    }
    EXPECT_EQ(seen, c.caret);
}

// Trace for "Half": the timer starts at 0 after the first pass. Four frames bring it to 0.5, which
// is not more than the period, so the caret stays on. The fifth frame (0.625) turns it off, and it
// comes back on at the ninth. A period of zero or less never hides the caret.
INSTANTIATE_TEST_SUITE_P(Periods, TextBoxBlink,
                         ::testing::Values(BlinkCase{"Half",
                                                     "0.5",
                                                     {true, true, true, true, false, false, false, false, true, true,
                                                      true, true}},
                                           BlinkCase{"Zero", "0", {true, true, true, true, true, true}},
                                           BlinkCase{"Negative", "-1", {true, true, true, true, true, true}}),
                         [](const ::testing::TestParamInfo<BlinkCase>& info) { return std::string(info.param.name); });

TEST_F(TextBoxTest, AFocusedBlinkingBoxAllocatesNothingInASteadyFrame)
{
    guiTextBox* box = AddBox();
    box->SetText("steady", 6);
    window->SetFocus(box);
    scene.Log().SetEnabled(false);
    // Warm: the caret has been drawn and hidden once.
    scene.RunFrames(10, 0.125f);
    bool caret[12] = {};
    // Every heap allocation between Start and Stop is counted; the twelve measured frames must
    // make none.
    bftest::HeapCounter::Start();
    for (bool& shown : caret) {
        scene.RunFrames(1, 0.125f);
        shown = box->GetCaret()->IsVisible();
    }
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
    // The caret was both seen shown and seen hidden, so the counted frames really did blink and
    // redraw.
    EXPECT_NE(std::count(std::begin(caret), std::end(caret), true), 0);
    EXPECT_NE(std::count(std::begin(caret), std::end(caret), false), 0);
}

} // namespace
