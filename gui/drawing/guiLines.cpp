/*
 * Draws a set of straight segments of one colour and width, each as its own quad, in vertex
 * storage that the glyph holds itself and fills through its own Resize, BeginVertices and
 * DrawIndexed. Points are kept in pairs in m_Points. Capacity is four vertices and six indices per
 * segment, capped at kMaxSegments, and AddSegment refuses a segment beyond it. Update turns each
 * pair into a quad widened across the segment by half the width on each side, clamps the corners
 * to the top clip and counts how many segments it wrote; Draw draws just that many. Records hold
 * the colour, the width and the point list, and both readers size the capacity to the points read.
 */
#include "gui/drawing/guiLines.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t ClampSegments(std::int64_t segments)
{
    // A negative count gives 0 segments and anything above kMaxSegments gives kMaxSegments.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(segments, 0, guiLines::kMaxSegments));
}

} // namespace

guiLines::guiLines() : guiLines(1, 1.0f) {}

// Position and size are ignored, which gives one segment of width 1.
guiLines::guiLines(const guiCoord&, const guiCoord&) : guiLines() {}

guiLines::guiLines(std::int32_t segments, float width) : m_Width(width)
{
    InitMaterial();
    const std::uint32_t n = ClampSegments(segments);
    Resize(4 * n, 6 * n);
}

guiLines::guiLines(gui::TextReader& in)
{
    InitMaterial();
    // This leaves room for one segment while reading; ReserveForPoints then sizes the storage to
    // the points read.
    Resize(4, 6);
    ReadText(in);
    ReserveForPoints();
}

guiLines::guiLines(gui::BinaryReader& in)
{
    InitMaterial();
    Resize(4, 6);
    ReadBinary(in);
    ReserveForPoints();
}

guiLines::~guiLines()
{
    RemoveAllChildren();
}

void guiLines::InitMaterial()
{
    m_Material.lighting = false;
    m_Material.depthTest = false;
    m_Material.depthWrite = false;
    m_Material.ambientFromVertexColor = true;
    m_Material.blendMode = 0;
    m_Material.blend = false;
}

void guiLines::ReserveForPoints()
{
    // An odd last point does not count toward a segment.
    const std::uint32_t n = ClampSegments(static_cast<std::int64_t>(m_Points.size() / 2));
    Resize(4 * n, 6 * n);
}

bool guiLines::AddSegment(const guiCoord& from, const guiCoord& to)
{
    // Example: with capacity for 4 vertices and no points, (0 + 1) * 4 = 4 fits; a second segment
    // would need 8 and is refused.
    if ((m_Points.size() / 2 + 1) * 4 > GetVertexCount())
        return false;
    m_Points.push_back(from);
    m_Points.push_back(to);
    SetDirty(true);
    return true;
}

void guiLines::SetSegment(std::size_t index, const guiCoord& from, const guiCoord& to)
{
    // An index past the stored pairs changes no point but still marks the glyph dirty.
    if (2 * index + 1 < m_Points.size()) {
        m_Points[2 * index] = from;
        m_Points[2 * index + 1] = to;
    }
    SetDirty(true);
}

void guiLines::ClearPoints()
{
    m_Points.clear();
    SetDirty(true);
}

void guiLines::SetSegmentCapacity(std::int32_t segments)
{
    const std::uint32_t n = ClampSegments(segments);
    // Points beyond the new capacity are kept; Update draws only as many segments as fit.
    Resize(4 * n, 6 * n);
    SetDirty(true);
}

void guiLines::SetColor(const qwColor& color)
{
    m_Color = color;
    // An opaque colour switches blending back off, and a translucent one switches it on.
    m_Material.blend = color.a < 1.0f;
    SetDirty(true);
}

void guiLines::SetWidth(float width)
{
    m_Width = width;
    SetDirty(true);
}

bool guiLines::Update(gui::UpdateContext& context)
{
    if (!m_Dirty)
        return true;
    const gui::Point base = m_DrawOrigin + m_PixelPosition;
    const gui::Rect clip = context.TopClip();
    // The segments drawn are limited both by the stored pairs and by the vertex capacity.
    const std::size_t segments = std::min<std::size_t>(m_Points.size() / 2, GetVertexCount() / 4);
    qwVertexBuffer* vertices = BeginVertices();
    qwIndexBuffer* indices = BeginIndices();
    const std::uint32_t argb = m_Color.GetARGB();
    // Corners are clamped into the clip rather than culled, so a segment that lies partly outside
    // is squashed onto the clip edge.
    const auto clampX = [&](float x) {
        return std::clamp(x, static_cast<float>(clip.left), static_cast<float>(clip.right));
    };
    const auto clampY = [&](float y) {
        return std::clamp(y, static_cast<float>(clip.top), static_cast<float>(clip.bottom));
    };
    for (std::size_t i = 0; i < segments && vertices && indices; ++i) {
        const gui::Point a = ToPixels(m_Points[2 * i]);
        const gui::Point b = ToPixels(m_Points[2 * i + 1]);
        float dx = static_cast<float>(b.x) - static_cast<float>(a.x);
        float dy = static_cast<float>(b.y) - static_cast<float>(a.y);
        // A zero-length segment keeps d zero: a quad of no width instead of NaN corners.
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 1e-6f) {
            dx /= length;
            dy /= length;
        }
        // This is the normal across the segment, half the width long. Example: from (0, 0) to (10,
        // 0) with width 4 gives d = (1, 0) and a normal of (0, 2), so the quad spans y from -2 to
        // 2.
        const float nx = -dy * (m_Width * 0.5f);
        const float ny = dx * (m_Width * 0.5f);
        const float ax = static_cast<float>(base.x) + static_cast<float>(a.x);
        const float ay = static_cast<float>(base.y) + static_cast<float>(a.y);
        const float bx = static_cast<float>(base.x) + static_cast<float>(b.x);
        const float by = static_cast<float>(base.y) + static_cast<float>(b.y);
        // The corners are a minus, b minus, a plus and b plus, so indices 0, 1, 2 and 2, 1, 3 make
        // the two triangles.
        const float corners[4][2] = {{ax - nx, ay - ny}, {bx - nx, by - ny}, {ax + nx, ay + ny}, {bx + nx, by + ny}};
        for (const auto& c : corners) {
            vertices->SetColor(argb);
            vertices->AddVertex(clampX(c[0]), clampY(c[1]), 1.0f, 1.0f);
        }
        // Indices are 16-bit, offset by four per segment.
        const auto first = static_cast<std::uint16_t>(4 * i);
        for (const std::uint16_t n : {0, 1, 2, 2, 1, 3})
            indices->AddIndex(static_cast<std::uint16_t>(first + n));
    }
    if (vertices)
        EndVertices();
    if (indices)
        EndIndices();
    // Draw uses this count, so when a buffer could not be opened nothing is drawn.
    m_Written = vertices && indices ? static_cast<std::int32_t>(segments) : 0;
    return true;
}

bool guiLines::Draw()
{
    const auto segments = static_cast<std::uint32_t>(m_Written);
    DrawIndexed(m_Material, 4 * segments, 2 * segments, true);
    return true;
}

void guiLines::WriteText(gui::TextWriter& out) const
{
    out.Color("Color", m_Color);
    out.Float("Width", m_Width);
    // The count comes first so the reader knows how many Point entries follow.
    out.Int("Points", static_cast<std::int32_t>(m_Points.size()));
    for (const guiCoord& p : m_Points)
        out.Coord("Point", p);
    guiGlyph::WriteText(out);
}

void guiLines::ReadText(gui::TextReader& in)
{
    // The colour only: blending stays off until SetColor.
    in.Color("Color", m_Color);
    in.Float("Width", m_Width);
    std::int32_t count = 0;
    in.Count("Points", count);
    m_Points.clear();
    // Reading stops once the reader fails, and a point that does not read is skipped.
    for (std::int32_t i = 0; i < count && !in.Failed(); ++i) {
        guiCoord p;
        if (in.Coord("Point", p))
            m_Points.push_back(p);
    }
    guiGlyph::ReadText(in);
}

void guiLines::WriteBinary(gui::BinaryWriter& out) const
{
    out.Color(m_Color);
    out.Float(m_Width);
    out.Int(static_cast<std::int32_t>(m_Points.size()));
    for (const guiCoord& p : m_Points)
        out.Coord(p);
    guiGlyph::WriteBinary(out);
}

void guiLines::ReadBinary(gui::BinaryReader& in)
{
    in.Color(m_Color);
    in.Float(m_Width);
    std::int32_t count = 0;
    // A coordinate is two floats and two ints.
    in.Count(count, 16);
    m_Points.clear();
    for (std::int32_t i = 0; i < count && !in.Failed(); ++i) {
        guiCoord p;
        if (in.Coord(p))
            m_Points.push_back(p);
    }
    guiGlyph::ReadBinary(in);
}
