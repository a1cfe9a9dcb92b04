#pragma once
// Writers of GUI layout fixtures, so each test shows the lines or bytes that matter, and the
// sample layouts the tests and the fuzz seeds share.

#include "tests/support/ByteBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bftest {

// The glyph's fields of a record; coordinates in the text form "x xflag y yflag".
struct GlyphFields
{
    std::string name;
    int id = -1;
    float position[4] = {0, 0, 0, 0};
    float size[4] = {0, 0, 0, 0};
    bool visible = true;
    int childOrder = -1;
    int clipMode = 1;
    int numChildren = 0;
    bool withId = true; // files before 1.04 carry no ID
};

struct WindowFields
{
    float reportedPos[4] = {0, 0, 0, 0};
    bool draggable = false;
    int alignment = 9;
    bool alphaHitTesting = false;
    bool withAlphaHitTesting = true; // files before 1.11 carry none
};

// A text layout, line by line.
class LayoutText
{
public:
    // The header line, "T <version>".
    explicit LayoutText(std::string_view version = "1.11");
    LayoutText& Section(std::string_view word);
    // "key value" and LF.
    LayoutText& Line(std::string_view key, std::string_view value);
    LayoutText& Raw(std::string_view text);
    // Bools as the writer writes them once a record switched to words.
    LayoutText& Window(const WindowFields& w);
    LayoutText& Widget(bool passMouse, std::string_view notes);
    LayoutText& Glyph(const GlyphFields& g);
    // A "[Placeholder]" record with no children of its own unless g says so.
    LayoutText& Placeholder(const GlyphFields& g, std::string_view notes = "");
    const std::string& Str() const { return text_; }

private:
    std::string text_;
};

// A binary layout, field by field.
class LayoutBinary
{
public:
    // 'B', the version text and one LF.
    explicit LayoutBinary(std::string_view version = "1.11");
    LayoutBinary& Kind(std::int32_t number);
    LayoutBinary& Window(const WindowFields& w);
    LayoutBinary& Widget(bool passMouse, std::string_view notes);
    LayoutBinary& Glyph(const GlyphFields& g);
    LayoutBinary& Placeholder(const GlyphFields& g, std::string_view notes = "");
    LayoutBinary& String(std::string_view s);
    ByteBuilder& Bytes() { return bytes_; }
    const std::vector<std::uint8_t>& Data() const { return bytes_.Data(); }
    std::string Str() const { return bytes_.AsString(); }

private:
    ByteBuilder bytes_;
};

// A window of placeholders with relative and pixel sizes, IDs, every ClipMode, Notes, an empty
// Name and a Name with two blanks after the key:
//   [Window] "Main" (0.5 rel, 20 px), ReportedPos (5, 5) in the file
//     (Owner's ChildOrder is 9 in the file; the window numbers it 0)
//     "Owner" 300 x 200 px, ClipMode 2, ID 5, Notes "box"
//       "Half" (0.5 rel, 20 px)                  -> 150 x 20
//     " Two" (Name line "Name  Two"), ClipMode 0
//     "Narrow" 101 x 10 px
//       "" (0.999 rel, 1 rel)                    -> 100 x 10
std::string SampleWindowText();
// The same tree as the writer writes it: ReportedPos (0, 0) and ChildOrder 0.
std::string CanonicalWindowText();
std::vector<std::uint8_t> SampleWindowBinary();

// A window whose glyphs nest depth records deep (the window is level 1), in both forms.
std::string NestedText(int depth);
std::vector<std::uint8_t> NestedBinary(int depth);

// Files every reader must refuse with a clear failure: bad headers, data that ends inside each
// field type, unknown kinds, wild lengths and counts, nesting beyond 32 records.
struct MalformedLayout
{
    const char* name;
    std::string bytes;
};
std::vector<MalformedLayout> MalformedLayouts();

} // namespace bftest
