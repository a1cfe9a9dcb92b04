// Texts on the null device in the application's "System" font: flow-layout units, wrapping,
// capacity, character positions, clipping and the single draw.

#include "gui/drawing/guiText.h"
#include "gui/widgets/guiPlaceholder.h"
#include "render/fonts/qwFont.h"
#include "tests/gui/drawing/DrawingTestUtil.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

class Text : public bftest::DrawingTest
{
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        const qwFont* font = qwFontRegistry::GetFont("System");
        ASSERT_NE(font, nullptr);
        lineHeight = font->lineHeight;
        ASSERT_GT(lineHeight, 0);
    }
    // A text at (x, y) inside a box that clips it to clipWidth pixels.
    guiText* AddClipped(const std::string& s, int clipWidth, int x = 0, bool multiLine = true)
    {
        auto* box = new guiPlaceholder(guiCoord(0, 0), guiCoord(static_cast<float>(clipWidth), 400));
        window->AddChild(box);
        guiTextParams params;
        params._Text = s;
        params._Position = guiCoord(static_cast<float>(x), 20);
        auto* text = new guiText(params);
        text->SetMultiLine(multiLine);
        box->AddChild(text);
        return text;
    }
    int lineHeight = 0;
};

struct UnitCase
{
    const char* text;
    std::vector<std::string> units;
    std::vector<int> spaces, breaks;
};

class TextUnits : public Text, public ::testing::WithParamInterface<UnitCase>
{
};

TEST_P(TextUnits, TheTextSplitsIntoWordsBlanksAndBreaks)
{
    const UnitCase& c = GetParam();
    guiText text(guiCoord(0, 0), guiCoord(0, 0));
    text.SetText(c.text);
    ASSERT_EQ(text.GetUnitCount(), static_cast<int>(c.units.size()));
    for (int i = 0; i < text.GetUnitCount(); ++i) {
        SCOPED_TRACE(i);
        const auto params = std::static_pointer_cast<guiTextParams>(text.CreateUnitRangeParams(i, i));
        EXPECT_EQ(params->_Text, c.units[i]);
        EXPECT_EQ(text.IsSpaceUnit(i), std::count(c.spaces.begin(), c.spaces.end(), i) == 1);
        EXPECT_EQ(text.IsLineBreakUnit(i), std::count(c.breaks.begin(), c.breaks.end(), i) == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextUnits,
                         ::testing::Values(UnitCase{"xy  z", {"xy", " ", " ", "z"}, {1, 2}, {}},
                                           UnitCase{"a \nb", {"a", " ", "\n", "b"}, {1}, {2}},
                                           UnitCase{" lead", {" ", "lead"}, {0}, {}},
                                           UnitCase{"a\tb\rc", {"a", "\t", "b", "\r", "c"}, {}, {}}));

TEST_F(Text, AMultiLineTextWrapsAtTheLastBlankThatStaysOnLineOne)
{
    guiText probe(guiCoord(0, 0), guiCoord(0, 0));
    const int m = probe.GetCharAdvance('m'), blank = probe.GetCharAdvance(' ');
    ASSERT_GT(m, 0);
    // Words of three letters in a clip about 100 pixels wide that holds two words and a blank.
    const int n = 3;
    const int clip = std::max(100, 2 * n * m + blank + m / 2 + 1);
    ASSERT_LT(2 * n * m + blank + m, clip + m);
    ASSERT_GT(3 * n * m + 2 * blank, clip);
    const std::string word(static_cast<std::size_t>(n), 'm');
    guiText* text = AddClipped(word + " " + word + " " + word, clip);
    scene.RunFrames(1);
    const std::size_t secondBlank = 2 * word.size() + 1;
    EXPECT_EQ(text->GetCharPosition(static_cast<int>(secondBlank)).y, 0);
    EXPECT_TRUE(text->GetCharPosition(static_cast<int>(secondBlank)).blank);
    const auto third = text->GetCharPosition(static_cast<int>(secondBlank + 1));
    EXPECT_EQ(third.x, 0);
    EXPECT_EQ(third.y, lineHeight);
}

TEST_F(Text, AWordWiderThanTheClipBreaksBeforeTheCharacterThatReachesTheEdge)
{
    guiText* text = AddClipped(std::string(40, 'm'), 100);
    scene.RunFrames(1);
    std::vector<int> firsts; // index of the first character of each line
    int y = -1;
    for (int i = 0; i < 40; ++i) {
        const auto e = text->GetCharPosition(i);
        if (e.y != y) {
            EXPECT_EQ(e.x, 0) << i;
            EXPECT_EQ(e.y, y + (y < 0 ? 1 : lineHeight)) << i;
            firsts.push_back(i);
            y = e.y;
        }
    }
    ASSERT_GE(firsts.size(), 3u);
    const int perLine = firsts[1];
    EXPECT_EQ(firsts[2] - firsts[1], perLine);
    // The character that broke would have reached the clip's right edge.
    const int m = text->GetCharAdvance('m');
    EXPECT_GE(perLine * m + m, 100 - m);
}

struct DegenerateCase
{
    int clipWidth;
    int x;
};

class TextDegenerate : public Text, public ::testing::WithParamInterface<DegenerateCase>
{
};

TEST_P(TextDegenerate, LayoutEndsWithOneCharacterPerLine)
{
    guiText* text = AddClipped("mmm mm", GetParam().clipWidth, GetParam().x);
    scene.RunFrames(1);
    // Each letter reaches the edge even at the start of a line: it goes to a line of its own.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text->GetCharPosition(i).x, 0) << i;
        EXPECT_EQ(text->GetCharPosition(i).y, (i + 1) * lineHeight) << i;
    }
    EXPECT_EQ(text->GetCharPosition(5).x, 0);
    EXPECT_GT(text->GetCharPosition(5).y, text->GetCharPosition(4).y);
}

// A clip narrower than one glyph; a clip whose right edge lies left of the text's origin.
INSTANTIATE_TEST_SUITE_P(Clips, TextDegenerate, ::testing::Values(DegenerateCase{3, 0}, DegenerateCase{50, 60}));

TEST_F(Text, SetTextDoublesTheCapacityAndClampsIt)
{
    guiText text(guiCoord(0, 0), guiCoord(0, 0));
    EXPECT_EQ(text.GetCapacity(), 32);
    text.SetText(std::string(40, 'a'));
    EXPECT_EQ(text.GetCapacity(), 80);
    text.SetText(std::string(20000, 'a'));
    EXPECT_EQ(text.GetCapacity(), guiText::kMaxCapacity);
}

TEST_F(Text, ALongTextDrawsAtMostItsCapacityAndCapacityZeroNothing)
{
    guiTextParams params;
    params._Text = std::string(20000, 'i');
    auto* text = new guiText(params);
    text->SetClipMode(0);
    window->SetClipMode(0);
    window->AddChild(text);
    scene.RunFrames(1);
    EXPECT_EQ(text->GetCapacity(), 16384);
    EXPECT_LE(text->GetQuadCount(), 16384);
    text->SetCapacity(0);
    scene.RunFrames(1);
    EXPECT_EQ(text->GetQuadCount(), 0);
    EXPECT_EQ(text->GetCharLayout().size(), 1u);
}

// The allocations hold the text's own length, not its capacity, and grow with it up to the
// capacity; every character still draws, with the same vertices as a text allocated whole.
TEST_F(Text, TheAllocationsHoldTheTextsLengthAndGrowWithIt)
{
    guiText* text = AddClipped("player 7", 400);
    scene.RunFrames(1);
    EXPECT_EQ(text->GetCapacity(), 32);
    EXPECT_EQ(text->GetStorage().GetVertexCount(), 8u * 4);
    EXPECT_EQ(text->GetStorage().GetIndexCount(), 8u * 6);
    for (const std::size_t length : {9u, 20u, 31u, 40u}) {
        SCOPED_TRACE(length);
        const std::string s(length, 'W');
        text->SetText(s);
        scene.RunFrames(1);
        const auto quads = static_cast<std::uint32_t>(text->GetQuadCount());
        EXPECT_EQ(quads, length);
        EXPECT_GE(text->GetStorage().GetVertexCount(), quads * 4);
        EXPECT_LE(text->GetStorage().GetVertexCount(), static_cast<std::uint32_t>(text->GetCapacity()) * 4);
        guiText* whole = AddClipped(s, 400);
        whole->SetCapacity(text->GetCapacity());
        scene.RunFrames(1);
        EXPECT_EQ(scene.Vertices(text->GetStorage().GetVertexHandle(), quads * 4),
                  scene.Vertices(whole->GetStorage().GetVertexHandle(), quads * 4));
        window->RemoveChild(whole->GetParent());
    }
}

TEST_F(Text, PositionsMeasuresAndTheEndEntry)
{
    guiTextParams params;
    params._Text = "Hello";
    params._Position = guiCoord(50, 100);
    auto* text = new guiText(params);
    EXPECT_EQ(text->GetCharPosition(0), (guiText::CharEntry{-1, -1, false}));
    window->AddChild(text);
    scene.RunFrames(1);
    int sum = 0;
    for (const char c : std::string("Hello"))
        sum += text->GetCharAdvance(c);
    EXPECT_EQ(text->GetCharPosition(5), (guiText::CharEntry{sum, 0, true}));
    EXPECT_EQ(text->GetCharPosition(99), (guiText::CharEntry{sum, 0, true}));
    EXPECT_EQ(text->GetCharPosition(1).x, text->GetCharAdvance('H'));
    text->SetClipMode(0);
    EXPECT_EQ(text->GetSize(), guiCoord(static_cast<float>(sum), static_cast<float>(lineHeight)));
    EXPECT_EQ(text->Measure("Hello").right, sum);
    // Nearest entry on the line; off every line 0.
    const int mid = 50 + text->GetCharPosition(2).x + 1;
    EXPECT_EQ(text->GetCharIndexAt({mid, 100 - 2}), 2);
    EXPECT_EQ(text->GetCharIndexAt({mid, 500}), 0);
}

// A word is as wide as its letters' advances, or as far as its last letter's strokes reach when
// they reach further (a closing quote): laid out at the end of a line, no part of it is cut.
TEST_F(Text, AWordMeasuresToTheInkOfItsLastLetter)
{
    guiTextParams params;
    auto* text = new guiText(params);
    window->AddChild(text);
    int overhanging = 0;
    for (int c = 33; c < 127; ++c) {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0, width = 0, height = 0;
        int advance = 0, bearingX = 0, bearingY = 0;
        ASSERT_TRUE(
            qwFontRegistry::GetFontGlyph("System", c, u0, v0, u1, v1, width, height, advance, bearingX, bearingY));
        const std::string word = std::string("ab") + static_cast<char>(c);
        const int pen = text->GetCharAdvance('a') + text->GetCharAdvance('b');
        const int ink = width > 0.0f ? static_cast<int>(std::ceil(pen + bearingX + width)) : 0;
        EXPECT_EQ(text->Measure(word).right, std::max(pen + advance, ink)) << static_cast<char>(c);
        overhanging += ink > pen + advance;
    }
    // Some of the system font's letters draw past their advance: without one, the ink case above
    // was never tried.
    EXPECT_GT(overhanging, 0) << "no letter of the font draws past its advance";
}

TEST_F(Text, AQuadHalfOutsideTheClipIsCutAndDoesNotCountAsVisible)
{
    guiText* text = AddClipped("WW", 400, -6, false);
    scene.RunFrames(1);
    ASSERT_EQ(text->GetQuadCount(), 2);
    EXPECT_EQ(text->GetFirstVisibleChar(), 1);
    EXPECT_EQ(text->GetLastVisibleChar(), 1);
    const auto v = scene.Vertices(text->GetStorage().GetVertexHandle(), 8);
    EXPECT_FLOAT_EQ(v[0].x, 0.5f);
    // The second quad is whole: its texture range is the glyph's; the first keeps the same right
    // edge and a cut left one.
    EXPECT_FLOAT_EQ(v[1].u, v[5].u);
    EXPECT_GT(v[0].u, v[4].u);
    EXPECT_LT(v[0].u, v[1].u);
}

// What a reader of the screen learns from a laid-out text: how many of its characters the clip cuts
// or leaves out, where all of them lie, and how many lines it takes wrapped at a width.
struct CutCase
{
    const char* name;
    std::string text;
    int clipWidth;
    int x;
    bool multiLine;
    int capacity; // 0: the default
    int cut;      // -1: some, without saying how many
};

class TextCuts : public Text, public ::testing::WithParamInterface<CutCase>
{
};

TEST_P(TextCuts, AreCountedAndTheLinesMatchTheLayout)
{
    const CutCase& c = GetParam();
    guiText* text = AddClipped(c.text, c.clipWidth, c.x, c.multiLine);
    if (c.capacity > 0)
        text->SetCapacity(c.capacity);
    scene.RunFrames(1);
    if (c.cut >= 0)
        EXPECT_EQ(text->GetCutCount(), c.cut);
    else
        EXPECT_GT(text->GetCutCount(), 0);

    // The extent holds every character that draws something, drawn or not.
    // The entries of the characters laid out (the last entry is the pen's end).
    int lines = 0, lastY = -1, lastRight = 0;
    for (std::size_t i = 0; i + 1 < text->GetCharLayout().size(); ++i) {
        const auto entry = text->GetCharLayout()[i];
        lines += entry.y != lastY;
        lastY = entry.y;
        lastRight = std::max(lastRight, c.x + entry.x);
    }
    const gui::Rect extent = text->GetLaidOutExtent();
    EXPECT_LE(extent.left, c.x + 2);
    EXPECT_GE(extent.right, lastRight);
    if (c.multiLine && c.capacity == 0) {
        EXPECT_EQ(text->CountLines(c.clipWidth - c.x), lines);
        EXPECT_GE(extent.bottom - extent.top, (lines - 1) * lineHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextCuts,
                         ::testing::Values(CutCase{"Fits", "Hello", 400, 0, false, 0, 0},
                                           CutCase{"HalfOutOnTheLeft", "WW", 400, -6, false, 0, 1},
                                           CutCase{"RunsPastTheRight", std::string(60, 'm'), 100, 0, false, 0, -1},
                                           CutCase{"WrapsWithoutACut", "mmm mmm mmm mmm mmm mmm", 100, 0, true, 0, 0},
                                           CutCase{"LongWordWraps", std::string(40, 'm'), 100, 0, true, 0, 0},
                                           CutCase{"PastTheCapacity", std::string(20, 'i'), 400, 0, false, 5, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Text, CountsTheLinesOfAWrappedTextWithoutALayout)
{
    guiText probe(guiCoord(0, 0), guiCoord(0, 0));
    probe.SetMultiLine(true);
    EXPECT_EQ(probe.CountLines(100), 0);
    probe.SetText("Hold Raise Bed until the bed stands all the way up");
    const int oneLine = static_cast<int>(probe.Measure(probe.GetText()).right);
    EXPECT_EQ(probe.CountLines(oneLine + 10), 1);
    EXPECT_GE(probe.CountLines(oneLine / 2), 2);
    EXPECT_LE(probe.CountLines(oneLine / 2), 3);
    probe.SetMultiLine(false);
    EXPECT_EQ(probe.CountLines(oneLine / 2), 1);
}

TEST_F(Text, TheTextDrawsWithOneIndexedCall)
{
    guiTextParams params;
    params._Text = "Hg Hg";
    params._Position = guiCoord(10, 30);
    window->AddChild(new guiText(params));
    scene.RunFrames(1);
    scene.Log().Clear();
    scene.RunFrames(1);
    const auto draws = Lines(gfx::Op::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    // Five quads: the blank is a zero-width quad inside the clip.
    EXPECT_NE(draws[0].find(" 20 "), std::string::npos) << draws[0];
    EXPECT_EQ(draws[0].substr(draws[0].rfind(' ') + 1), "10") << draws[0];
}

} // namespace
