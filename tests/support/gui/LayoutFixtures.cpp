/*
 * Builds GUI layout fixtures in two parallel forms. LayoutText appends "key value" lines to a
 * string, and LayoutBinary appends the same fields to a ByteBuilder. Both write each record as the
 * same parts in the same order: kind, window fields (root only), widget fields, then glyph fields.
 * WriteSample states the sample tree once and drives either writer through a small adapter struct.
 * Nested and malformed layouts are derived from these; MalformedLayouts truncates or patches the
 * canonical text and the binary sample at computed offsets.
 */
#include "tests/support/gui/LayoutFixtures.h"

#include <cstdio>
#include <cstring>

namespace bftest {

namespace {

// "%g" prints at most six significant digits and drops trailing zeros, so 0.5f gives "0.5", 20
// gives "20" and 0.999f gives "0.999".
std::string Num(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// The value parts go through Num and the flag parts are truncated to int. For example {0.5f, 1,
// 20, 0} becomes "0.5 1 20 0", the exact text MalformedLayouts searches for in the Size line.
std::string CoordText(const float (&c)[4])
{
    return Num(c[0]) + ' ' + std::to_string(static_cast<int>(c[1])) + ' ' + Num(c[2]) + ' ' +
           std::to_string(static_cast<int>(c[3]));
}

// Writes float, int32, float, int32, which is 16 bytes per coordinate, the figure MalformedLayouts
// counts for each coordinate field.
void Coord(ByteBuilder& b, const float (&c)[4])
{
    b.F32(c[0]).I32(static_cast<std::int32_t>(c[1])).F32(c[2]).I32(static_cast<std::int32_t>(c[3]));
}

} // namespace

// The header ends in LF, so the first Section starts on a line of its own.
LayoutText::LayoutText(std::string_view version)
{
    text_ = "T " + std::string(version) + "\n";
}

// The word is written as given, so callers include the brackets, as in "[Window]".
LayoutText& LayoutText::Section(std::string_view word)
{
    text_.append(word);
    text_.push_back('\n');
    return *this;
}

// The value is written verbatim. An empty value leaves "Notes " with a trailing blank, and a name
// " Two" gives "Name  Two".
LayoutText& LayoutText::Line(std::string_view key, std::string_view value)
{
    text_.append(key);
    text_.push_back(' ');
    text_.append(value);
    text_.push_back('\n');
    return *this;
}

// No line end is added; the caller supplies any LF.
LayoutText& LayoutText::Raw(std::string_view text)
{
    text_.append(text);
    return *this;
}

// Field order matches LayoutBinary::Window. The AlphaHitTesting line is left out when
// withAlphaHitTesting is false, as for files before 1.11.
LayoutText& LayoutText::Window(const WindowFields& w)
{
    Line("ReportedPos", CoordText(w.reportedPos));
    Line("Draggable", w.draggable ? "true" : "false");
    Line("Alignment", std::to_string(w.alignment));
    if (w.withAlphaHitTesting)
        Line("AlphaHitTesting", w.alphaHitTesting ? "true" : "false");
    return *this;
}

LayoutText& LayoutText::Widget(bool passMouse, std::string_view notes)
{
    Line("PassMouse", passMouse ? "true" : "false");
    return Line("Notes", notes);
}

// The ID line appears only when withId is set. NumChildren comes last and tells how many records
// follow as this glyph's children.
LayoutText& LayoutText::Glyph(const GlyphFields& g)
{
    Line("Name", g.name);
    if (g.withId)
        Line("ID", std::to_string(g.id));
    Line("Position", CoordText(g.position));
    Line("Size", CoordText(g.size));
    Line("Visible", g.visible ? "true" : "false");
    Line("ChildOrder", std::to_string(g.childOrder));
    Line("ClipMode", std::to_string(g.clipMode));
    return Line("NumChildren", std::to_string(g.numChildren));
}

// Always writes PassMouse true. The children this glyph declares in numChildren must be written
// right after it by further Placeholder calls.
LayoutText& LayoutText::Placeholder(const GlyphFields& g, std::string_view notes)
{
    Section("[Placeholder]");
    Widget(true, notes);
    return Glyph(g);
}

// For "1.11" this header is 6 bytes: 'B', four version characters and LF.
LayoutBinary::LayoutBinary(std::string_view version)
{
    bytes_.Str("B").Str(version).U8('\n');
}

// An int32 record kind, taking the place of the text form's section line.
LayoutBinary& LayoutBinary::Kind(std::int32_t number)
{
    bytes_.I32(number);
    return *this;
}

// A uint32 length, then the bytes with no terminator, so "Main" takes 8 bytes and an empty string
// takes 4.
LayoutBinary& LayoutBinary::String(std::string_view s)
{
    bytes_.U32(static_cast<std::uint32_t>(s.size())).Str(s);
    return *this;
}

// Bools are one byte, 0 or 1. With alpha hit testing the window part is 16 + 1 + 4 + 1 = 22 bytes.
LayoutBinary& LayoutBinary::Window(const WindowFields& w)
{
    Coord(bytes_, w.reportedPos);
    bytes_.U8(w.draggable ? 1 : 0).I32(w.alignment);
    if (w.withAlphaHitTesting)
        bytes_.U8(w.alphaHitTesting ? 1 : 0);
    return *this;
}

// One byte for PassMouse, then a length-prefixed string; empty notes make 5 bytes.
LayoutBinary& LayoutBinary::Widget(bool passMouse, std::string_view notes)
{
    bytes_.U8(passMouse ? 1 : 0);
    return String(notes);
}

// With an ID and the name "Main" this writes 8 + 4 + 16 + 16 + 1 + 4 + 4 + 4 = 57 bytes.
LayoutBinary& LayoutBinary::Glyph(const GlyphFields& g)
{
    String(g.name);
    if (g.withId)
        bytes_.I32(g.id);
    Coord(bytes_, g.position);
    Coord(bytes_, g.size);
    bytes_.U8(g.visible ? 1 : 0).I32(g.childOrder).I32(g.clipMode).I32(g.numChildren);
    return *this;
}

// Kind 26 is what the binary form writes where the text form writes "[Placeholder]".
LayoutBinary& LayoutBinary::Placeholder(const GlyphFields& g, std::string_view notes)
{
    Kind(26);
    Widget(true, notes);
    return Glyph(g);
}

namespace {

// The sample tree's records, in file order, shared by both forms.
struct SampleRecord
{
    GlyphFields glyph;
    std::string notes;
};

// Callers pass four values per list, in the order x, xflag, y, yflag. visible and withId keep
// their defaults of true.
GlyphFields Fields(std::string name, int id, std::initializer_list<float> pos, std::initializer_list<float> size,
                   int childOrder, int clipMode, int numChildren)
{
    GlyphFields g;
    g.name = std::move(name);
    g.id = id;
    std::copy(pos.begin(), pos.end(), g.position);
    std::copy(size.begin(), size.end(), g.size);
    g.childOrder = childOrder;
    g.clipMode = clipMode;
    g.numChildren = numChildren;
    return g;
}

// The tree is written depth first, each record followed by its children. Main declares 3 (Owner, "
// Two", Narrow), Owner 1 (Half) and Narrow 1 (the unnamed one). When canonical is false, the
// window is written as a hand-made file would be; when true, it is written as the writer emits it.
template <typename Writer> void WriteSample(Writer& w, bool canonical)
{
    WindowFields window;
    window.alignment = 9;
    if (!canonical) // replaced by the position on loading
        window.reportedPos[0] = window.reportedPos[2] = 5;
    w.Section("[Window]");
    w.Window(window);
    w.Widget(true, "");
    w.Glyph(Fields("Main", -1, {0, 0, 0, 0}, {0.5f, 1, 20, 0}, -1, 1, 3));
    // A window numbers its children itself.
    w.Placeholder(Fields("Owner", 5, {10, 0, 20, 0}, {300, 0, 200, 0}, canonical ? 0 : 9, 2, 1), "box");
    w.Placeholder(Fields("Half", 6, {0.25f, 1, 0, 0}, {0.5f, 1, 20, 0}, 4, 1, 0));
    w.Placeholder(Fields(" Two", 7, {0, 0, 300, 0}, {50, 0, 50, 0}, 1, 0, 0), "two lines");
    w.Placeholder(Fields("Narrow", -1, {0, 0, 400, 0}, {101, 0, 10, 0}, 2, 1, 1));
    w.Placeholder(Fields("", -1, {0, 0, 0, 0}, {0.999f, 1, 1, 1}, 3, 0, 0));
}

// The default notes on Placeholder let WriteSample omit them, which the binary form then writes as
// a zero length.
struct TextSample
{
    LayoutText text;
    bool canonical;
    void Section(std::string_view w) { text.Section(w); }
    void Window(const WindowFields& f) { text.Window(f); }
    void Widget(bool p, std::string_view n) { text.Widget(p, n); }
    void Glyph(const GlyphFields& g) { text.Glyph(g); }
    void Placeholder(const GlyphFields& g, std::string_view n = "") { text.Placeholder(g, n); }
};

// Section ignores its word and always writes kind 10. WriteSample calls Section only for
// "[Window]", because child kinds come from Placeholder.
struct BinarySample
{
    LayoutBinary bin;
    void Section(std::string_view) { bin.Kind(10); }
    void Window(const WindowFields& f) { bin.Window(f); }
    void Widget(bool p, std::string_view n) { bin.Widget(p, n); }
    void Glyph(const GlyphFields& g) { bin.Glyph(g); }
    void Placeholder(const GlyphFields& g, std::string_view n = "") { bin.Placeholder(g, n); }
};

} // namespace

std::string SampleWindowText()
{
    TextSample s{LayoutText("1.11"), false};
    WriteSample(s, false);
    return s.text.Str();
}

std::string CanonicalWindowText()
{
    TextSample s{LayoutText("1.11"), true};
    WriteSample(s, true);
    return s.text.Str();
}

// Built in canonical form, so it matches CanonicalWindowText rather than SampleWindowText.
std::vector<std::uint8_t> SampleWindowBinary()
{
    BinarySample s{LayoutBinary("1.11")};
    WriteSample(s, true);
    return s.bin.Data();
}

// Level 1 is the window's own glyph and each later level is a placeholder. Every level but the
// last declares one child, so depth 3 gives window "level1" (1 child), then "level2" (1 child),
// then "level3" (0 children). A depth below 1 writes the window's section and widget lines with no
// glyph lines.
std::string NestedText(int depth)
{
    LayoutText t;
    t.Section("[Window]").Window({}).Widget(true, "");
    for (int level = 1; level <= depth; ++level) {
        GlyphFields g;
        g.name = "level" + std::to_string(level);
        g.numChildren = level < depth ? 1 : 0;
        if (level > 1)
            t.Section("[Placeholder]").Widget(true, "");
        t.Glyph(g);
    }
    return t.Str();
}

// Same chain as NestedText, with kind 10 for the window and kind 26 for each deeper level.
std::vector<std::uint8_t> NestedBinary(int depth)
{
    LayoutBinary b;
    b.Kind(10).Window({}).Widget(true, "");
    for (int level = 1; level <= depth; ++level) {
        GlyphFields g;
        g.name = "level" + std::to_string(level);
        g.numChildren = level < depth ? 1 : 0;
        if (level > 1)
            b.Kind(26).Widget(true, "");
        b.Glyph(g);
    }
    return b.Data();
}

namespace {

// substr clamps the count, so an offset at or beyond the end returns the whole string.
std::string Cut(const std::string& s, std::size_t at)
{
    return s.substr(0, at);
}

// Keeps everything up to and including the first occurrence of marker.
std::string CutAfter(const std::string& s, std::string_view marker)
{
    return s.substr(0, s.find(marker) + marker.size());
}

// Replaces only the first occurrence of from.
std::string Replace(std::string s, std::string_view from, std::string_view to)
{
    s.replace(s.find(from), from.size(), to);
    return s;
}

} // namespace

std::vector<MalformedLayout> MalformedLayouts()
{
    const std::string text = CanonicalWindowText();
    const std::vector<std::uint8_t> binaryBytes = SampleWindowBinary();
    // The bytes are copied into a string so that text and binary cases share one type.
    const std::string binary(binaryBytes.begin(), binaryBytes.end());
    // The binary root record: "B1.11\n" (6), kind (4), ReportedPos (16), Draggable (1), Alignment (4),
    // AlphaHitTesting (1), PassMouse (1), Notes (4 + 0), Name (4 + 4), ID (4), ...
    const std::size_t nameAt = 6 + 4 + 16 + 1 + 4 + 1 + 1 + 4;
    // nameAt is 37, the root's Name length field. numChildrenAt adds Name (8), ID (4), Position
    // and Size (16 each), Visible (1), ChildOrder and ClipMode (4 each): 37 + 53 = 90.
    const std::size_t numChildrenAt = nameAt + 8 + 4 + 16 + 16 + 1 + 4 + 4;
    // Patches a copy, writing the value in host byte order over the four bytes at the offset.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string b = binary;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // In the binary cases, 6 + 4 + 8 stops after ReportedPos's x value and flag, and nameAt + 6
    // stops two bytes into "Main". Offset 6 holds the root kind 10, and numChildrenAt + 4 = 94 is
    // the kind field of Owner, the first child record.
    std::vector<MalformedLayout> cases = {
        {"header is neither T nor B", Replace(text, "T 1.11", "X 1.11")},
        {"empty file", ""},
        {"T with no version", "T"},
        {"T with a word for a version", "T one\n[Window]\n"},
        {"B with no line end after the version", "B1.11"},
        {"text ends inside a coordinate", CutAfter(text, "ReportedPos 0 0")},
        {"text ends before a bool", CutAfter(text, "Draggable ")},
        {"text ends before an int", CutAfter(text, "Alignment")},
        {"text ends before a string", CutAfter(text, "Notes")},
        {"text with a malformed int", Replace(text, "Alignment 9", "Alignment nine")},
        {"text with a malformed bool", Replace(text, "Draggable false", "Draggable 2")},
        {"text with a float beyond the float range", Replace(text, "Size 0.5 1 20 0", "Size 1e39 1 20 0")},
        {"text with an unknown root kind", Replace(text, "[Window]", "[Bogus]")},
        {"text with an unknown child kind", Replace(text, "[Placeholder]", "[Scrollable]")},
        {"text with NumChildren -1", Replace(text, "NumChildren 3", "NumChildren -1")},
        {"text with NumChildren 2^31-1", Replace(text, "NumChildren 3", "NumChildren 2147483647")},
        {"text nested 40 deep", NestedText(40)},
        {"text nested 33 deep", NestedText(33)},
        {"binary ends inside a coordinate", Cut(binary, 6 + 4 + 8)},
        {"binary ends before a bool", Cut(binary, 6 + 4 + 16)},
        {"binary ends inside an int", Cut(binary, 6 + 4 + 16 + 1 + 2)},
        {"binary ends inside a string length", Cut(binary, nameAt + 2)},
        {"binary ends inside a string", Cut(binary, nameAt + 6)},
        {"binary with an unknown root kind", patched(6, 11)},
        {"binary with an unknown child kind", patched(numChildrenAt + 4, 99)},
        {"binary with string length 0xFFFFFFFF", patched(nameAt, 0xFFFFFFFFu)},
        {"binary with NumChildren -1", patched(numChildrenAt, 0xFFFFFFFFu)},
        {"binary with NumChildren 2^31-1", patched(numChildrenAt, 0x7FFFFFFFu)},
    };
    // Appended after the list, because NestedBinary returns a byte vector that has to be copied
    // into a string.
    const auto nested = NestedBinary(40);
    cases.push_back({"binary nested 40 deep", std::string(nested.begin(), nested.end())});
    return cases;
}

} // namespace bftest
