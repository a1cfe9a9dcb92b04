// The kinds' records and the factory.

#include "gui/core/guiCreator.h"
#include "gui/core/guiGlyph.h"
#include "gui/core/guiKinds.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Gives a byte view over the string's own storage without copying, so the string must stay alive
// for as long as a reader uses the span.
std::span<const std::uint8_t> Bytes(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Records are numbered 0 to 29 with 11 unused, which makes 29 records. Each one maps to its
// section word and to its parent's word. Only [Glyph] has an empty parent word because it is the
// root of the chain.
TEST(GuiKinds, TwentyNineRecordsWithTheirNumbersAndParents)
{
    // number -> (section word, parent's section word)
    const std::map<int, std::pair<std::string, std::string>> expected = {
        {0, {"[Glyph]", ""}},
        {1, {"[Image]", "[Glyph]"}},
        {2, {"[Background]", "[Decorator]"}},
        {3, {"[Border]", "[Decorator]"}},
        {4, {"[Cursor]", "[Widget]"}},
        {5, {"[DisplayBox]", "[Scrollable]"}},
        {6, {"[TextBox]", "[Widget]"}},
        {7, {"[Grid]", "[Scrollable]"}},
        {8, {"[ScrollBar]", "[Widget]"}},
        {9, {"[Button]", "[Widget]"}},
        {10, {"[Window]", "[Widget]"}},
        {12, {"[Slider]", "[Widget]"}},
        {13, {"[DropDown]", "[Widget]"}},
        {14, {"[Lines]", "[Glyph]"}},
        {15, {"[ListBox]", "[Grid]"}},
        {16, {"[Widget]", "[Glyph]"}},
        {17, {"[Decorator]", "[Widget]"}},
        {18, {"[Scrollable]", "[Widget]"}},
        {19, {"[Caption]", "[Decorator]"}},
        {20, {"[Text]", "[Glyph]"}},
        {21, {"[Group]", "[Widget]"}},
        {22, {"[SplitFrame]", "[Widget]"}},
        {23, {"[CheckBox]", "[Button]"}},
        {24, {"[TreeView]", "[Grid]"}},
        {25, {"[Proxy]", "[Glyph]"}},
        {26, {"[Placeholder]", "[Widget]"}},
        {27, {"[OptionGroup]", "[Widget]"}},
        {28, {"[Scroller]", "[Decorator]"}},
        {29, {"[Rectangle]", "[Glyph]"}},
    };
    // The count is checked first, so that the loop below visits every expected record exactly
    // once.
    ASSERT_EQ(gui::kinds::All().size(), 29u);
    std::set<int> seen;
    for (const qwTypeRecord* r : gui::kinds::All()) {
        SCOPED_TRACE(r->GetName());
        // A record whose number is not in the table stops the test here, before its name or parent
        // is compared.
        const auto it = expected.find(r->GetKind());
        ASSERT_NE(it, expected.end());
        EXPECT_EQ(r->GetName(), it->second.first);
        // A record with no parent compares as the empty string, which matches only the [Glyph]
        // entry.
        EXPECT_EQ(r->GetParent() ? r->GetParent()->GetName() : "", it->second.second);
        // The insert fails on a second record with the same number, so duplicate numbers are
        // caught here.
        EXPECT_TRUE(seen.insert(r->GetKind()).second);
    }
    // Number 11 is the gap in the numbering, and no record may claim it.
    EXPECT_EQ(seen.count(11), 0u);
}

TEST(GuiKinds, IsAWalksTheParentChain)
{
    using namespace gui::kinds;
    // The table gives the chain [CheckBox] -> [Button] -> [Widget] -> [Glyph], so all three
    // ancestors count. [Window] is on a sibling branch, and the chain is never walked downwards. A
    // null record is never any kind.
    EXPECT_TRUE(gui::IsA(&CheckBox(), &Button()));
    EXPECT_TRUE(gui::IsA(&CheckBox(), &Widget()));
    EXPECT_TRUE(gui::IsA(&CheckBox(), &Glyph()));
    EXPECT_FALSE(gui::IsA(&CheckBox(), &Window()));
    EXPECT_FALSE(gui::IsA(&Widget(), &CheckBox()));
    EXPECT_FALSE(gui::IsA(nullptr, &Glyph()));
}

TEST(GuiKinds, QueryTypeAndDynamicCastFollowTheGlyphsRecord)
{
    qwRefPtr<guiGlyph> p(new guiPlaceholder(guiCoord(), guiCoord()));
    // The output pointer starts null, so the check after a refused query shows that no pointer
    // came back.
    guiGlyph* out = nullptr;
    EXPECT_TRUE(p->QueryType(gui::kinds::Widget(), out));
    EXPECT_EQ(out, p.Get());
    out = nullptr;
    EXPECT_FALSE(p->QueryType(gui::kinds::Window(), out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(gui::DynamicCast(p.Get(), gui::kinds::Placeholder()), p.Get());
    EXPECT_EQ(gui::DynamicCast(p.Get(), gui::kinds::Button()), nullptr);
    EXPECT_EQ(p->GetTypeName(), "[Placeholder]");
    // 26 is the [Placeholder] number in the record table above.
    EXPECT_EQ(p->GetTypeId(), 26);
}

// One text case: what the reader is fed, whether a glyph should be made, and which word should
// follow once the call has failed.
struct TextWordCase
{
    const char* text;
    bool creates;
    const char* rest; // the first word left after the call
};

class CreateFromTextWord : public ::testing::TestWithParam<TextWordCase>
{
};

TEST_P(CreateFromTextWord, OnlyRegisteredWordsCreateAndTheWordIsConsumed)
{
    const std::string text = GetParam().text;
    gui::LayoutContext context;
    context.SetVersion(1.11f);
    gui::TextReader in(Bytes(text), context);
    qwRefPtr<guiGlyph> made(gui::CreateFromText(in));
    EXPECT_EQ(made.Get() != nullptr, GetParam().creates);
    if (!GetParam().creates) {
        EXPECT_TRUE(context.Failed());
        gui::LayoutContext scratch;
        // Tell() gives how far the failed call read, and the rest of the text goes to a fresh
        // reader. The fresh reader has its own scratch context so that the first context's failure
        // does not block the read. This shows that exactly one word was consumed.
        const std::string left = text.substr(in.Tell());
        gui::TextReader after(Bytes(left), scratch);
        std::string word;
        after.Word(word);
        EXPECT_EQ(word, GetParam().rest);
    }
}

// The first four cases cover a base kind, an unknown word, a lowercase spelling and the [Glyph]
// root, and all of them fail. Only the full [Placeholder] record, with every field line, creates a
// glyph.
INSTANTIATE_TEST_SUITE_P(
    Words, CreateFromTextWord,
    ::testing::Values(TextWordCase{"[Scrollable]\nnext", false, "next"}, TextWordCase{"[Nothing] next", false, "next"},
                      TextWordCase{"[placeholder] next", false, "next"}, TextWordCase{"[Glyph] next", false, "next"},
                      TextWordCase{"[Placeholder]\nPassMouse true\nNotes \nName n\nID 1\nPosition 0 0 0 0\n"
                                   "Size 0 0 0 0\nVisible true\nChildOrder 0\nClipMode 1\nNumChildren 0\n",
                                   true, ""}));

TEST(GuiFactory, UnusedAndUnregisteredKindNumbersCreateNothing)
{
    // 11 is the unused number. 16 to 18 and 0 are base kinds. -1 and 30 fall outside the
    // numbering.
    for (int kind : {11, 16, 17, 18, 0, -1, 30}) {
        SCOPED_TRACE(kind);
        // A 32-bit kind number, followed by 64 zero bytes so that a reader that goes on past the
        // number still finds data.
        const auto bytes = bftest::ByteBuilder().I32(kind).Fill(0, 64).Data();
        gui::LayoutContext context;
        context.SetVersion(1.11f);
        gui::BinaryReader in(bytes, 0, context);
        EXPECT_EQ(gui::CreateFromBinary(in), nullptr);
        EXPECT_TRUE(context.Failed());
    }
}

TEST(GuiFactory, CreateDefaultBuildsTheKindAtPositionAndSize)
{
    qwRefPtr<guiGlyph> window(gui::CreateDefault(gui::kinds::Window(), guiCoord(5, 6), guiCoord(70, 80)));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetTypeName(), "[Window]");
    // 9 is the alignment a default-built window is expected to carry.
    EXPECT_EQ(static_cast<guiWindow*>(window.Get())->GetAlignment(), 9);
    EXPECT_EQ(window->GetSize(), guiCoord(70, 80));
    // A window is its own window, so glyphs under it can reach it through the same call.
    EXPECT_EQ(window->GetWindow(), window.Get());
    // The scrollable is only a base: it has no creator.
    EXPECT_EQ(gui::CreateDefault(gui::kinds::Scrollable(), guiCoord(), guiCoord()), nullptr);
}

} // namespace
