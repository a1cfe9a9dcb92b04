#pragma once
// The glyph that draws one string in one bitmap font of the renderer: every label, list item,
// caption and the inside of every text box. It lays its characters out itself (optionally wrapping
// at blanks), cuts each character quad to the clip rectangle, keeps the quads in pooled storage
// and draws them in one indexed call. It remembers where each character landed (the text box's
// caret and selection) and splits its string into words, blanks and line breaks for flow layout.
// Its origin is the left end of the first line's baseline.

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiGlyph.h"
#include "gui/drawing/guiVertexStorage.h"
#include "render/frame/qwMaterial.h"

#include <vector>

class guiText : public guiGlyph
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Text(); }
    // 16-bit indices address at most this many quads.
    static constexpr std::int32_t kMaxCapacity = 16384;

    // Where one character was laid out, relative to the text's origin.
    struct CharEntry
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool blank = false;
        bool operator==(const CharEntry&) const = default;
    };

    explicit guiText(const guiTextParams& params);
    // Font "System", empty text.
    guiText(const guiCoord& position, const guiCoord& size);
    explicit guiText(gui::TextReader& in);
    explicit guiText(gui::BinaryReader& in);
    ~guiText() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // In any quad of the last layout.
    bool HitTest(gui::Point point, guiWidget*& out) override;
    // Size, or with ClipMode 0 the measured size.
    guiCoord GetSize() const override;
    // From the font's top offset to its descent, as wide as the whole text.
    gui::Rect GetLocalRect() const override;
    int GetUnitCount() const override;
    gui::Rect GetUnitExtent(int index) const override;
    bool IsSpaceUnit(int index) const override;
    bool IsLineBreakUnit(int index) const override;
    std::shared_ptr<guiCreateParams> CreateUnitRangeParams(int first, int last) const override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    void CreateDeviceObjects() override { RestoreDeviceObjects(); }
    void InvalidateDeviceObjects() override;
    void RestoreDeviceObjects() override;
    // Lays the text out again when dirty.
    bool Update(gui::UpdateContext& context) override;
    bool Draw() override;

    // Raises Capacity to twice the length first when it is smaller.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }
    void SetFont(const std::string& name);
    std::string GetFont() const { return m_Font; }
    void SetColor(const qwColor& color);
    const qwColor& GetColor() const { return m_Color; }
    void SetMultiLine(bool on) { m_MultiLine = on; }
    // Clamped to 0..kMaxCapacity. The allocations are made by the layout and hold as many quads as
    // the text has characters (up to Capacity), not Capacity itself; a text never laid out (a list
    // item never in view) holds none.
    void SetCapacity(std::int32_t capacity);
    std::int32_t GetCapacity() const { return m_Capacity; }
    int GetCharAdvance(int character) const;
    // The string's rectangle in this font, relative to the baseline.
    gui::Rect Measure(const std::string& text) const;
    // The index of the laid-out character nearest to a screen point on its line; 0 off every line.
    int GetCharIndexAt(gui::Point point) const;
    // The entry of that index; the end entry at or beyond the text's length; {-1, -1, false} past
    // the layout.
    CharEntry GetCharPosition(int index) const;
    int GetFirstVisibleChar() const { return m_FirstVisible; }
    int GetLastVisibleChar() const { return m_LastVisible; }
    int GetQuadCount() const { return m_QuadCount; }
    // The lines the text takes when it wraps inside a box this many pixels wide, as a multi-line
    // layout places them (1 for a one-line text); 0 for an empty text.
    std::int32_t CountLines(std::int32_t width) const;
    // Of the last layout: the characters that draw something but did not land inside the clip
    // rectangle (across by their advance, down by their glyph: cut, left out or past the
    // capacity), and the rectangle on the screen that all those glyphs cover before clipping. The
    // whole text's laid-out width and height fit its box exactly when the count is 0.
    std::int32_t GetCutCount() const { return m_CutCount; }
    const gui::Rect& GetLaidOutExtent() const { return m_LaidOutExtent; }
    const std::vector<CharEntry>& GetCharLayout() const { return m_CharLayout; }
    const guiVertexStorage& GetStorage() const { return m_Storage; }
    const qwMaterial& GetMaterial() const { return m_Material; }

private:
    // One character's place before clipping.
    struct Record
    {
        std::int32_t index;
        std::int32_t left, top;
        float width, height;
        float uMin, vMin, uMax, vMax;
        std::int32_t penX, penY;
        std::int32_t advance;
        bool blank;
    };
    struct QuadRect
    {
        float left, top, right, bottom;
    };

    void InitMaterial();
    // Allocations for quads quads (at most Capacity).
    void Allocate(std::int32_t quads);
    void Layout(const gui::Rect& clip, gui::Point origin);
    // Where each character goes before clipping: a multi-line text wraps where a character would
    // reach the clip's right edge, after the line's last blank when it has one. Answers the pen's
    // place after the last character.
    gui::Point PlaceCharacters(const gui::Rect& clip, gui::Point origin, std::vector<Record>& records) const;
    // Start and length of each unit, worked out once per text: a compositor asks about every unit
    // on each layout.
    const std::vector<std::pair<std::size_t, std::size_t>>& Units() const;

    std::string m_Font = "System";
    std::string m_Text;
    std::vector<CharEntry> m_CharLayout;
    std::int32_t m_Capacity = 32;
    std::int32_t m_QuadCount = 0;
    std::int32_t m_CutCount = 0;
    gui::Rect m_LaidOutExtent;
    std::int32_t m_Allocated = 0; // quads the allocations hold: the text's length, up to Capacity
    guiVertexStorage m_Storage{guiVertexStorage::kQuadFormat};
    qwColor m_Color;
    bool m_MultiLine = false;
    qwMaterial m_Material;
    guiCoord m_Measured;
    std::int32_t m_FirstVisible = -1;
    std::int32_t m_LastVisible = 0;
    std::vector<Record> m_Records; // layout scratch, kept between layouts
    std::vector<QuadRect> m_Quads; // the drawn quads, for hit tests
    mutable std::vector<std::pair<std::size_t, std::size_t>> m_Units;
    mutable bool m_UnitsKnown = false;
    // GetLocalRect's last answer, and whether it must be measured again: every change of the
    // text, font name or capacity and every making of the device objects sets it.
    mutable gui::Rect m_LocalRect;
    mutable bool m_RectStale = true;
};
