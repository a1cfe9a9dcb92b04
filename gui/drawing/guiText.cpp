/*
 * Lays out a single-byte string in a font from qwFontRegistry as one textured quad per character,
 * written into pooled vertex and index storage and drawn with a material that samples the font's
 * texture. Setters mark the text dirty; Update then runs Layout with the current clip and the
 * text's screen origin. PlaceCharacters fixes every character's pen position, wrapping multi-line
 * text at a blank, and Layout clips each glyph, records the visible range and writes the quads.
 * The per-character pens serve caret queries, the clipped quads serve HitTest, and Units splits
 * the text into words, blanks and breaks.
 */
#include "gui/drawing/guiText.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "render/fonts/qwFont.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Metrics of one character as the registry reports them: its texture range, its drawn size, and
// its advance and bearings in whole pixels.
struct FontGlyph
{
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0, width = 0, height = 0;
    int advance = 0, bearingX = 0, bearingY = 0;
};

// Callers pass the byte as unsigned char, so characters above 127 reach the registry as codes 128
// to 255, not as negative values.
bool GetGlyph(const std::string& font, unsigned char c, FontGlyph& g)
{
    return qwFontRegistry::GetFontGlyph(font, c, g.uMin, g.vMin, g.uMax, g.vMax, g.width, g.height, g.advance,
                                        g.bearingX, g.bearingY);
}

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

bool IsBreakChar(char c)
{
    return c == '\n' || c == '\r';
}

// The smallest rectangle round both; an empty one adds nothing.
gui::Rect Union(const gui::Rect& extent, const gui::Rect& box)
{
    return extent.IsEmpty() ? box
                            : gui::Rect{std::min(extent.left, box.left), std::min(extent.top, box.top),
                                        std::max(extent.right, box.right), std::max(extent.bottom, box.bottom)};
}

// A drawn glyph's screen rectangle and texture range.
struct GlyphQuad
{
    float left, top, right, bottom;
    float u0, v0, u1, v1;
};

// Cuts the quad to the clip, the texture range shrinking in proportion on each axis: false when
// none of it shows; whole says whether all of it does.
bool ClipQuad(GlyphQuad& q, const gui::Rect& clip, bool& whole)
{
    const float l = q.left, t = q.top, rr = q.right, b = q.bottom;
    const float cl = static_cast<float>(clip.left), ct = static_cast<float>(clip.top);
    const float cr = static_cast<float>(clip.right), cb = static_cast<float>(clip.bottom);
    // Touching edges count as outside: a quad ending exactly at the clip's left edge shows
    // nothing.
    if (rr <= cl || l >= cr || b <= ct || t >= cb)
        return false;
    whole = l >= cl && rr <= cr && t >= ct && b <= cb;
    if (whole)
        return true;
    // The texture range is cut by the same fraction as the quad. A quad from x 10 to 20 with u 0
    // to 1, clipped at x 15, keeps u 0.5 to 1.
    const float w = rr - l, h = b - t;
    const float nl = std::max(l, cl), nr = std::min(rr, cr);
    const float nt = std::max(t, ct), nb = std::min(b, cb);
    const float uMin = q.u0, vMin = q.v0, du = q.u1 - q.u0, dv = q.v1 - q.v0;
    q = {nl,
         nt,
         nr,
         nb,
         uMin + du * (nl - l) / w,
         vMin + dv * (nt - t) / h,
         uMin + du * (nr - l) / w,
         vMin + dv * (nb - t) / h};
    return true;
}

} // namespace

guiText::guiText(const guiTextParams& params)
{
    SetPosition(params._Position);
    m_Color = params._ForeColor;
    SetText(params._Text);
    m_Font = params._Font;
    m_RectStale = true;
    // InitMaterial comes after the font is stored, so the material samples that font's texture.
    InitMaterial();
}

guiText::guiText(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
    InitMaterial();
}

guiText::guiText(gui::TextReader& in)
{
    ReadText(in);
    InitMaterial();
}

guiText::guiText(gui::BinaryReader& in)
{
    ReadBinary(in);
    InitMaterial();
}

guiText::~guiText()
{
    RemoveAllChildren();
}

void guiText::InitMaterial()
{
    m_Material.ClearTextureStages();
    m_Material.lighting = false;
    m_Material.depthTest = false;
    m_Material.depthWrite = false;
    // The colour Layout writes into each vertex provides the ambient, and the font texture is
    // modulated by it, so a colour change needs a new layout but not a new material.
    m_Material.ambientFromVertexColor = true;
    m_Material.blend = true;
    m_Material.blendMode = 0;
    m_Material.AddTextureStage(qwFontRegistry::GetFontTexture(m_Font), 0, qwTextureStage::Modulate, 0, false, false);
}

void guiText::SetText(const std::string& text)
{
    // Capacity only grows, to twice the text's length but no more than kMaxCapacity: a
    // 10-character text over a capacity of 8 gets 20.
    if (static_cast<std::size_t>(m_Capacity) < text.size())
        SetCapacity(static_cast<std::int32_t>(std::min<std::size_t>(text.size() * 2, kMaxCapacity)));
    m_Text = text;
    // Units and the cached local rectangle depend on the text, so both are recomputed on their
    // next use.
    m_UnitsKnown = false;
    m_RectStale = true;
    SetDirty(true);
}

void guiText::SetFont(const std::string& name)
{
    m_Font = name;
    m_RectStale = true;
    // The material samples the font's texture, so a new font needs the material rebuilt.
    InitMaterial();
    SetDirty(true);
}

void guiText::SetColor(const qwColor& color)
{
    m_Color = color;
    SetDirty(true);
}

void guiText::SetCapacity(std::int32_t capacity)
{
    capacity = std::clamp(capacity, 0, kMaxCapacity);
    m_RectStale = true;
    // While device objects are live, the storage is dropped and RestoreDeviceObjects leaves
    // nothing allocated; the next Layout then allocates again within the new capacity.
    if (m_DeviceReady) {
        m_Storage.Release();
        m_Capacity = capacity;
        RestoreDeviceObjects();
    } else {
        m_Capacity = capacity;
    }
    SetDirty(true);
}

void guiText::RestoreDeviceObjects()
{
    // Nothing is allocated before the first layout, which allocates the text's own length (not
    // the whole capacity): the items of a long list that never come into view are never laid out
    // and hold no vertices at all.
    m_Storage.Release();
    m_Allocated = 0;
    m_RectStale = true;
}

void guiText::Allocate(std::int32_t quads)
{
    // Never more than the capacity; each quad takes 4 vertices and 6 indices.
    m_Allocated = std::clamp(quads, 0, m_Capacity);
    const auto n = static_cast<std::uint32_t>(m_Allocated);
    m_Storage.Release();
    m_Storage.Resize(n * 4, n * 6);
    m_Storage.Allocate();
}

void guiText::InvalidateDeviceObjects()
{
    m_Storage.Release();
    // With zero allocated, the next Layout on a ready device allocates again.
    m_Allocated = 0;
}

int guiText::GetCharAdvance(int character) const
{
    FontGlyph g;
    // A character the font lacks advances 0.
    return GetGlyph(m_Font, static_cast<unsigned char>(character), g) ? g.advance : 0;
}

gui::Rect guiText::Measure(const std::string& text) const
{
    std::int32_t width = 0;
    // A glyph may draw past its advance (a closing quote, an italic): the width covers its ink too,
    // so a word laid out at the end of a line is not cut by the edge its advance just reaches.
    std::int32_t ink = 0;
    std::int32_t top = 999;
    std::int32_t bottom = 0;
    bool anyBottom = false;
    std::int32_t counted = 0;
    for (const char c : text) {
        FontGlyph g;
        if (!GetGlyph(m_Font, static_cast<unsigned char>(c), g))
            continue;
        // With advance 10, bearingX 1 and width 12, a single character gives width 10 but ink 13,
        // so the result is 13 wide.
        if (g.width > 0.0f)
            ink = std::max(ink, gui::ToPixelInt(std::ceil(static_cast<double>(width) + g.bearingX + g.width)));
        width = gui::AddPixels(width, g.advance);
        top = std::min(top, -g.bearingY);
        const std::int32_t below = gui::ToPixelInt(g.height) - g.bearingY;
        // bottom takes the first glyph's value, then the largest seen.
        bottom = anyBottom ? std::max(bottom, below) : below;
        anyBottom = true;
        // Only drawn glyphs count toward the capacity; once it is reached, measuring stops.
        if (g.width > 0.0f && ++counted >= m_Capacity)
            break;
    }
    width = std::max(width, ink);
    // A registered font's line metrics give top and bottom; the glyph-derived values are used only
    // when the registry has no such font.
    if (const qwFont* font = qwFontRegistry::GetFont(m_Font))
        return {0, font->topOffset, width, font->topOffset + font->lineHeight};
    return {0, top, width, bottom};
}

gui::Point guiText::PlaceCharacters(const gui::Rect& clip, gui::Point origin, std::vector<Record>& records) const
{
    records.clear();
    const qwFont* font = qwFontRegistry::GetFont(m_Font);
    const std::int32_t lineHeight = font ? font->lineHeight : 0;
    std::int32_t penX = 0;
    std::int32_t penY = 0;
    std::size_t lineStart = 0; // first record of the current line
    const auto n = static_cast<std::int32_t>(m_Text.size());
    for (std::int32_t i = 0; i < n; ++i) {
        FontGlyph g;
        // A character without a glyph is kept with zero metrics and counts as blank, so it takes
        // no width but can still end a wrapped line.
        const bool has = GetGlyph(m_Font, static_cast<unsigned char>(m_Text[static_cast<std::size_t>(i)]), g);
        if (!has)
            g = FontGlyph{};
        Record r{};
        r.index = i;
        r.width = g.width;
        r.height = g.height;
        r.uMin = g.uMin;
        r.vMin = g.vMin;
        r.uMax = g.uMax;
        r.vMax = g.vMax;
        r.advance = g.advance;
        r.blank = !has || g.width == 0.0f;
        const auto place = [&] {
            r.left = gui::ToPixelInt(static_cast<double>(origin.x) + penX + g.bearingX);
            r.top = gui::ToPixelInt(static_cast<double>(origin.y) + penY - g.bearingY);
            r.penX = penX;
            r.penY = penY;
        };
        place();
        // In multi-line text with a non-empty clip, a glyph the font has whose right edge reaches
        // the clip's right edge starts a new line.
        if (m_MultiLine && has && !clip.IsEmpty() && static_cast<double>(clip.right) <= r.left + r.width) {
            std::size_t blank = records.size();
            for (std::size_t k = records.size(); k-- > lineStart;)
                if (records[k].blank) {
                    blank = k;
                    break;
                }
            penX = 0;
            penY = gui::AddPixels(penY, lineHeight);
            // With glyphs 10 wide that advance 10, a zero-width space and a clip ending at 30, "ab
            // cd" puts a, b and the space at 0, 10 and 20. c would end at 40, so the records after
            // the space are dropped, i returns to the space, and the loop's ++i lays c out at pen
            // 0 on the next line.
            if (blank != records.size()) {
                // The blank ends the first line; layout resumes after it.
                records.resize(blank + 1);
                lineStart = records.size();
                i = records[blank].index;
                continue;
            }
            // With no blank since the line began, only this character moves down, so a long word
            // is split where it meets the edge.
            lineStart = records.size();
            place();
        }
        records.push_back(r);
        penX = gui::AddPixels(penX, g.advance);
    }
    return {penX, penY};
}

std::int32_t guiText::CountLines(std::int32_t width) const
{
    std::vector<Record> records;
    // Wrapping reads only the clip's right edge, so a clip one pixel high and at least one pixel
    // wide is enough.
    PlaceCharacters(gui::Rect{0, 0, std::max(width, 1), 1}, gui::Point{}, records);
    std::int32_t lines = records.empty() ? 0 : 1;
    for (std::size_t i = 1; i < records.size(); ++i)
        lines += records[i].penY != records[i - 1].penY;
    return lines;
}

void guiText::Layout(const gui::Rect& clip, gui::Point origin)
{
    m_QuadCount = 0;
    m_CharLayout.clear();
    m_Quads.clear();
    m_Records.clear();
    m_FirstVisible = -1;
    m_LastVisible = 0;
    m_CutCount = 0;
    m_LaidOutExtent = {};

    const gui::Point pen = PlaceCharacters(clip, origin, m_Records);
    const qwFont* font = qwFontRegistry::GetFont(m_Font);
    const std::int32_t lineHeight = font ? font->lineHeight : 0;

    // More characters than the allocations hold: they grow (at least doubling, so a text typed
    // one character at a time reallocates seldom), never beyond the capacity.
    const auto wanted = static_cast<std::int32_t>(std::min<std::size_t>(m_Records.size(), kMaxCapacity));
    // With 8 allocated and 9 records, 16 are allocated; from nothing, 5 records allocate 5.
    // Allocate then clamps the number to the capacity.
    if (m_DeviceReady && wanted > m_Allocated && m_Allocated < m_Capacity)
        Allocate(std::max(wanted, 2 * m_Allocated));
    qwVertexBuffer* vertices = m_Storage.BeginVertices();
    qwIndexBuffer* indices = m_Storage.BeginIndices();
    const std::uint32_t argb = m_Color.GetARGB();
    for (const Record& r : m_Records) {
        // The extent covers every drawn glyph, including those cut by the clip or lying past the
        // capacity.
        if (r.width > 0.0f) {
            const gui::Rect box{r.left, r.top, gui::ToPixelInt(r.left + static_cast<double>(r.width)),
                                gui::ToPixelInt(r.top + static_cast<double>(r.height))};
            m_LaidOutExtent = Union(m_LaidOutExtent, box);
        }
        // Past the capacity a character gets no quad and no CharEntry, and only drawn glyphs add
        // to the cut count.
        if (m_QuadCount >= m_Capacity) {
            m_CutCount += r.width > 0.0f;
            continue;
        }
        // Across, a character fits by its advance (a 'T' may reach a pixel past its pen); down,
        // by its drawn glyph.
        if (r.width > 0.0f) {
            const std::int32_t penLeft = gui::AddPixels(origin.x, r.penX);
            const bool fits = penLeft >= clip.left && gui::AddPixels(penLeft, r.advance) <= clip.right &&
                              r.top >= clip.top &&
                              gui::ToPixelInt(r.top + static_cast<double>(r.height)) <= clip.bottom;
            m_CutCount += !fits;
        }
        // The entry is pushed before the clip tests, so m_CharLayout[k] holds character k's pen
        // even when k is not shown.
        m_CharLayout.push_back({r.penX, r.penY, r.blank});
        const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
        GlyphQuad q{l, t, l + r.width, t + r.height, r.uMin, r.vMin, r.uMax, r.vMax};
        bool whole = false;
        // A zero-width character shows when the last pixel of its advance lies inside the clip;
        // its quad is still written, with no area.
        if (r.width == 0.0f) {
            const gui::Point probe{gui::AddPixels(gui::AddPixels(origin.x, r.penX), r.advance - 1), r.top};
            if (!clip.Contains(probe))
                continue;
            whole = true;
        } else if (!ClipQuad(q, clip, whole)) {
            continue;
        }
        // Only characters shown whole widen the visible index range.
        if (whole) {
            if (m_FirstVisible < 0 || r.index < m_FirstVisible)
                m_FirstVisible = r.index;
            m_LastVisible = std::max(m_LastVisible, r.index);
        }
        // The clipped rectangle is kept for HitTest; the vertices below sit half a pixel right of
        // it and below it.
        m_Quads.push_back({q.left, q.top, q.right, q.bottom});
        const gui::QuadVertex quad[4] = {{q.left + 0.5f, q.top + 0.5f, q.u0, q.v0},
                                         {q.right + 0.5f, q.bottom + 0.5f, q.u1, q.v1},
                                         {q.left + 0.5f, q.bottom + 0.5f, q.u0, q.v1},
                                         {q.right + 0.5f, q.top + 0.5f, q.u1, q.v0}};
        // Nothing is written when either buffer could not be begun, and only slots within the
        // allocation are filled.
        if (vertices && indices && m_QuadCount < m_Allocated)
            gui::WriteQuad(*vertices, *indices, static_cast<std::uint32_t>(m_QuadCount), quad, argb);
        ++m_QuadCount;
    }
    if (vertices)
        m_Storage.EndVertices();
    if (indices)
        m_Storage.EndIndices();
    // A final entry after the last character gives the caret position at the end of the text,
    // which GetCharPosition returns for index m_Text.size().
    m_CharLayout.push_back({pen.x, pen.y, true});
    // The measured width is the pen's end x, which for wrapped text is the length of the last
    // line, and the height is one line.
    m_Measured = guiCoord(static_cast<float>(pen.x), static_cast<float>(lineHeight));
}

bool guiText::Update(gui::UpdateContext& context)
{
    // Layout runs only when the text is dirty, using the innermost clip and the text's screen
    // origin.
    if (m_Dirty)
        Layout(context.TopClip(), m_DrawOrigin + m_PixelPosition);
    return true;
}

bool guiText::Draw()
{
    if (m_QuadCount >= 1) {
        const auto quads = static_cast<std::uint32_t>(m_QuadCount);
        // Each quad is drawn as two triangles.
        m_Storage.DrawIndexed(m_Material, quads * 4, quads * 2);
    }
    return true;
}

bool guiText::HitTest(gui::Point point, guiWidget*&)
{
    if (!m_Visible)
        return false;
    const auto x = static_cast<float>(point.x), y = static_cast<float>(point.y);
    // Points are tested against the clipped glyph boxes, half-open on the right and bottom, so
    // gaps between characters do not hit.
    return std::any_of(m_Quads.begin(), m_Quads.end(),
                       [&](const QuadRect& q) { return x >= q.left && x < q.right && y >= q.top && y < q.bottom; });
}

guiCoord guiText::GetSize() const
{
    // With a clip mode, the size set on the text is returned; otherwise the size measured at the
    // last layout.
    return m_ClipMode != 0 ? m_Size : m_Measured;
}

gui::Rect guiText::GetLocalRect() const
{
    // Asked several times a frame for every text (its clip, a grid laying out each of its cells);
    // measured again only after the text, font name or capacity changed or the device objects
    // were made again (the fonts may have been loaded or replaced meanwhile).
    if (m_RectStale) {
        const qwFont* font = qwFontRegistry::GetFont(m_Font);
        // Top and bottom come from the font's topOffset and descent, or 0 each without a
        // registered font; the width is Measure's, ink included.
        m_LocalRect = {0, font ? font->topOffset : 0, Measure(m_Text).right, font ? font->descent : 0};
        m_RectStale = false;
    }
    return m_LocalRect;
}

int guiText::GetCharIndexAt(gui::Point point) const
{
    const qwFont* font = qwFontRegistry::GetFont(m_Font);
    const std::int32_t topOffset = font ? font->topOffset : 0;
    const std::int32_t lineHeight = font ? font->lineHeight : 0;
    const gui::Point origin = m_DrawOrigin + m_PixelPosition;
    int best = 0;
    std::int64_t bestDistance = -1;
    for (std::size_t i = 0; i < m_CharLayout.size(); ++i) {
        const CharEntry& e = m_CharLayout[i];
        // Each entry's line spans lineHeight, starting at its pen y plus the font's topOffset; the
        // 64-bit sums keep large coordinates from overflowing.
        const std::int64_t top = static_cast<std::int64_t>(e.y) + origin.y + topOffset;
        if (point.y < top || point.y >= top + lineHeight)
            continue;
        const std::int64_t distance = std::llabs(static_cast<std::int64_t>(e.x) + origin.x - point.x);
        // The nearest pen x on the line the point falls in wins, the first one on a tie. The
        // result may be m_Text.size() for the end entry, and is 0 when no line contains the point.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

guiText::CharEntry guiText::GetCharPosition(int index) const
{
    // Any index at or past the end of the text gives the end-of-text entry.
    if (index >= static_cast<int>(m_Text.size()) && !m_CharLayout.empty())
        return m_CharLayout.back();
    // Characters never laid out, whether past the capacity or before any layout, give -1, -1.
    if (index < 0 || static_cast<std::size_t>(index) >= m_CharLayout.size())
        return {-1, -1, false};
    return m_CharLayout[static_cast<std::size_t>(index)];
}

const std::vector<std::pair<std::size_t, std::size_t>>& guiText::Units() const
{
    if (m_UnitsKnown)
        return m_Units;
    std::vector<std::pair<std::size_t, std::size_t>>& units = m_Units;
    units.clear();
    std::size_t i = 0;
    while (i < m_Text.size()) {
        const char c = m_Text[i];
        // Each blank or break is a unit of its own, and other characters run together: "hi
        // there\n" gives (0,2), (2,1), (3,1), (4,5), (9,1).
        if (IsBlankChar(c) || IsBreakChar(c)) {
            units.emplace_back(i, 1);
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < m_Text.size() && !IsBlankChar(m_Text[end]) && !IsBreakChar(m_Text[end]))
            ++end;
        units.emplace_back(i, end - i);
        i = end;
    }
    // The result is cached until SetText clears m_UnitsKnown, and the returned reference points
    // into that cache.
    m_UnitsKnown = true;
    return units;
}

int guiText::GetUnitCount() const
{
    return static_cast<int>(Units().size());
}

gui::Rect guiText::GetUnitExtent(int index) const
{
    const auto& units = Units();
    if (index < 0 || static_cast<std::size_t>(index) >= units.size())
        return {};
    // The unit is measured on its own from pen 0, with the capacity limit applied.
    return Measure(m_Text.substr(units[index].first, units[index].second));
}

bool guiText::IsSpaceUnit(int index) const
{
    const auto& units = Units();
    // A tab is not a space unit and '\r' is not a line-break unit, though each still forms a unit
    // of its own.
    return index >= 0 && static_cast<std::size_t>(index) < units.size() && m_Text[units[index].first] == ' ';
}

bool guiText::IsLineBreakUnit(int index) const
{
    const auto& units = Units();
    return index >= 0 && static_cast<std::size_t>(index) < units.size() && m_Text[units[index].first] == '\n';
}

std::shared_ptr<guiCreateParams> guiText::CreateUnitRangeParams(int first, int last) const
{
    const auto& units = Units();
    auto params = std::make_shared<guiTextParams>();
    // Units first to last are joined, both ends included. A negative first starts at 0, a last
    // past the end stops there, and first greater than last gives empty text. Capacity is not
    // carried over.
    for (int i = std::max(first, 0); i <= last && static_cast<std::size_t>(i) < units.size(); ++i)
        params->_Text.append(m_Text, units[i].first, units[i].second);
    params->_Font = m_Font;
    params->_Position = m_Position;
    params->_ForeColor = m_Color;
    return params;
}

namespace {

guiTextParams ParamsOf(const std::string& font, const std::string& text, const qwColor& color, const guiCoord& position)
{
    guiTextParams params;
    params._Font = font;
    params._Text = text;
    params._ForeColor = color;
    params._Position = position;
    return params;
}

} // namespace

void guiText::WriteText(gui::TextWriter& out) const
{
    // Written through the same params type the first constructor reads, followed by the glyph's
    // own part.
    ParamsOf(m_Font, m_Text, m_Color, m_Position).WriteText(out);
    guiGlyph::WriteText(out);
}

void guiText::ReadText(gui::TextReader& in)
{
    guiTextParams params;
    params.ReadText(in);
    SetPosition(params._Position);
    m_Color = params._ForeColor;
    SetText(params._Text);
    // The font is set without InitMaterial; the reading constructors build the material once the
    // read is done.
    m_Font = params._Font;
    m_RectStale = true;
    guiGlyph::ReadText(in);
}

void guiText::WriteBinary(gui::BinaryWriter& out) const
{
    ParamsOf(m_Font, m_Text, m_Color, m_Position).WriteBinary(out);
    guiGlyph::WriteBinary(out);
}

void guiText::ReadBinary(gui::BinaryReader& in)
{
    guiTextParams params;
    params.ReadBinary(in);
    SetPosition(params._Position);
    m_Color = params._ForeColor;
    SetText(params._Text);
    // Fields are taken in the same order as in ReadText.
    m_Font = params._Font;
    m_RectStale = true;
    guiGlyph::ReadBinary(in);
}

bool guiText::GetProperties(gui::PropertyList& list) const
{
    list.Add("MaxChars", std::to_string(m_Capacity), m_Capacity);
    list.Add("Color", gui::ColorText(m_Color), m_Color);
    list.Add("Font", m_Font, gui::ActiveFontName{m_Font});
    list.Add("Text", m_Text, gui::ActiveMultiLine{m_Text});
    return guiGlyph::GetProperties(list);
}

bool guiText::SetProperties(const gui::PropertyList& list)
{
    // Text is applied before Font, and each setter marks the text dirty and its rectangle stale.
    if (const gui::Property* p = list.Find("Text"))
        SetText(p->text);
    if (const gui::Property* p = list.Find("Font"))
        SetFont(p->text);
    qwColor color;
    // The colour is applied only when its text parses; like SetColor, it needs only a new layout.
    if (const gui::Property* p = list.Find("Color"); p && gui::ParseColorText(p->text, color)) {
        m_Color = color;
        SetDirty(true);
    }
    return guiGlyph::SetProperties(list);
}
