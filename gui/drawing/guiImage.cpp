/*
 * Builds, saves and draws the image glyph, one textured or plain quad. Every constructor first
 * sets up an unlit material without depth test, then fills the glyph from parameters, a texture or
 * a record. ApplyParams is the common path for parameters and records: it loads the texture by
 * name, and when a margin is given it grows Size by twice the margin and remembers both the given
 * and the framed size, so GetParams can hand the given size back. Update turns the picture
 * rectangle, clipped to the context's top clip, into one quad whose texture coordinates are cut to
 * the drawn part; Draw issues it unless culled. HitTest relies on the rectangle the last Update
 * drew.
 */
#include "gui/drawing/guiImage.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/textures/qwTexture.h"
#include "render/pools/qwVertexBuffer.h"

#include <algorithm>
#include <cmath>

guiImage::guiImage(const guiImageParams& params)
{
    // The material is set up before the parameters, since ApplyParams and SetFilename add texture
    // stages to it and set its blending.
    InitMaterial();
    ApplyParams(params);
}

guiImage::guiImage(const guiCoord& position, const guiCoord& size)
{
    InitMaterial();
    SetPosition(position);
    SetSize(size);
}

guiImage::guiImage(qwTexture* texture, float x, float y, float width, float height, const float (&rect)[4])
{
    InitMaterial();
    // The texture goes in directly as stage 0 rather than by name, so m_Filename stays empty and
    // the given rectangle is used as it is.
    m_Material.AddTextureStage(texture, 0, qwTextureStage::Modulate, 0, false, false);
    std::copy(std::begin(rect), std::end(rect), m_TexRect);
    SetSize(guiCoord(width, height));
    SetPosition(guiCoord(x, y));
}

guiImage::guiImage(gui::TextReader& in)
{
    InitMaterial();
    ReadText(in);
}

guiImage::guiImage(gui::BinaryReader& in)
{
    InitMaterial();
    ReadBinary(in);
}

guiImage::~guiImage()
{
    // The storage and the material free themselves; children go while this kind still exists.
    RemoveAllChildren();
}

void guiImage::InitMaterial()
{
    // Unlit, with no depth test or depth writes, coloured from the vertices; blending starts from
    // the alpha flag, which is false unless changed.
    m_Material.lighting = false;
    m_Material.depthTest = false;
    m_Material.depthWrite = false;
    m_Material.ambientFromVertexColor = true;
    m_Material.blendMode = 0;
    m_Material.blend = m_Alpha;
}

// Whether a record of this size and margin gets its margin when read: the margin must be finite
// pixels (a relative one depends on an owner the image may not have yet) and the framed size must
// stay inside the pixel limit, or the margin could not be taken off again the same way.
bool guiImage::MarginSurvivesARecord(const guiCoord& size, const guiCoord& margin) const
{
    // With no margin there is nothing to take off again, whatever the size.
    if (margin.x == 0.0f && margin.y == 0.0f)
        return true;
    if (margin.xRelative != 0 || margin.yRelative != 0 || !std::isfinite(margin.x) || !std::isfinite(margin.y))
        return false;
    const gui::Point s = ToPixels(size);
    const gui::Point m = ToPixels(margin);
    const auto fits = [](std::int64_t v) { return v > -gui::kPixelLimit && v < gui::kPixelLimit; };
    // Example: a size of 100 by 50 with a margin of 4 gives 108 by 58, well inside the limit, so
    // the margin survives.
    return fits(s.x) && fits(s.y) && fits(m.x) && fits(m.y) && fits(std::int64_t{s.x} + 2 * std::int64_t{m.x}) &&
           fits(std::int64_t{s.y} + 2 * std::int64_t{m.y});
}

void guiImage::ApplyParams(const guiImageParams& params)
{
    SetPosition(params._Position);
    SetSize(params._Size);
    // SetFilename can set the size from the texture when the size just set is zero, and that
    // happens before the margin is added below.
    SetFilename(params._Filename);
    // The flag is stored before SetColor, which can only switch it on, for a colour with alpha
    // below 1.
    m_Alpha = params._Alpha;
    m_AlphaHitTesting = params._AlphaHitTesting;
    SetColor(params._ForeColor);
    m_BufferWidth = params._BufferWidth;
    if (m_BufferWidth.x != 0.0f || m_BufferWidth.y != 0.0f) {
        const gui::Point size = ToPixels(GetSize());
        const gui::Point margin = ToPixels(m_BufferWidth);
        // The sums are done in 64 bits, so a large size and margin cannot overflow before
        // MarginSurvivesARecord checks them. Example: 100 by 50 with margin 4 by 2 becomes 108 by
        // 54.
        const std::int64_t width = std::int64_t{size.x} + 2 * std::int64_t{margin.x};
        const std::int64_t height = std::int64_t{size.y} + 2 * std::int64_t{margin.y};
        // The saved size is the picture without its margin. A margin that would take the size to the
        // pixel limit, or one relative to an owner the image may not have yet, could not be taken off
        // again the same way, so such a margin is dropped rather than kept wrong.
        if (MarginSurvivesARecord(GetSize(), m_BufferWidth)) {
            // This is kept so that GetParams can return the size exactly as given for as long as
            // Size still equals m_FramedSize.
            m_GivenSize = params._Size;
            SetSize(guiCoord(static_cast<float>(width), static_cast<float>(height)));
            m_FramedSize = GetSize();
        } else
            m_BufferWidth = guiCoord();
    }
    // Blending follows the alpha flag as it finally stands, and the filter is set on stage 0 only.
    m_Material.blend = m_Alpha;
    m_Material.SetStageFilter(0, params._Filtering);
}

void guiImage::SetFilename(const std::string& name)
{
    m_Filename = name;
    // A new name drops every stage and resets the rectangle to the whole texture, so an empty name
    // leaves an untextured quad.
    m_Material.ClearTextureStages();
    m_TexRect[0] = m_TexRect[1] = 0.0f;
    m_TexRect[2] = m_TexRect[3] = 1.0f;
    if (!name.empty()) {
        const std::int32_t filter = 0;
        if (qwTexture* texture = m_Material.AddTextureStageByName(name, true, filter, 0, 0, false, false)) {
            // When the texture reports that it is on a page, the rectangle is taken from the
            // texture's own coordinates instead of the full 0 to 1 range.
            if (texture->IsOnPage())
                texture->GetTexCoords(m_TexRect[0], m_TexRect[1], m_TexRect[2], m_TexRect[3]);
            // An image with no size takes the texture's pixel size; a size with only one axis at
            // zero is kept as it is.
            if (m_Size.x == 0.0f && m_Size.y == 0.0f)
                SetSize(guiCoord(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight())));
        }
    }
    SetDirty(true);
}

void guiImage::SetColor(const qwColor& color)
{
    m_Color = color;
    // A translucent colour switches blending on, but an opaque one never switches it off; only
    // SetAlpha does that.
    if (color.a < 1.0f)
        m_Alpha = true;
    m_Material.blend = m_Alpha;
    SetDirty(true);
}

void guiImage::SetAlpha(bool alpha)
{
    m_Alpha = alpha;
    m_Material.blend = alpha;
    SetDirty(true);
}

void guiImage::SetFiltering(std::int32_t mode)
{
    // Every stage gets the mode, while ApplyParams and SetProperties set stage 0 only.
    for (std::uint32_t i = 0; i < m_Material.GetStageCount(); ++i)
        m_Material.SetStageFilter(i, mode);
}

void guiImage::SetTexCoords(float right, float bottom)
{
    // When the rectangle is unchanged there is nothing to rebuild, so the glyph stays clean.
    if (m_TexRect[0] == 0.0f && m_TexRect[1] == 0.0f && m_TexRect[2] == right && m_TexRect[3] == bottom)
        return;
    m_TexRect[0] = m_TexRect[1] = 0.0f;
    m_TexRect[2] = right;
    m_TexRect[3] = bottom;
    SetDirty(true);
}

gui::Point guiImage::GetTextureSize() const
{
    const qwTexture* texture = m_Material.GetTexture(0);
    if (!texture)
        return {};
    // Each side is capped at the pixel limit so that the unsigned texture size fits the signed
    // point.
    return {static_cast<std::int32_t>(std::min<std::uint32_t>(texture->GetWidth(), gui::kPixelLimit)),
            static_cast<std::int32_t>(std::min<std::uint32_t>(texture->GetHeight(), gui::kPixelLimit))};
}

gui::Point guiImage::PictureSize() const
{
    const gui::Point size = ToPixels(GetSize());
    const gui::Point margin = ToPixels(m_BufferWidth);
    // The picture is Size less the margin on both sides; for example, 108 by 54 with a margin of 4
    // by 2 gives 100 by 50.
    return {gui::AddPixels(size.x, -gui::AddPixels(margin.x, margin.x)),
            gui::AddPixels(size.y, -gui::AddPixels(margin.y, margin.y))};
}

guiImageParams guiImage::GetParams() const
{
    guiImageParams params;
    params._Position = m_Position;
    if (m_BufferWidth.x == 0.0f && m_BufferWidth.y == 0.0f) {
        // Without a margin the size is saved as it was given, relative parts included.
        params._Size = GetSize();
    } else if (GetSize() == m_FramedSize) {
        params._Size = m_GivenSize;
    } else {
        // Size has changed since the margin was applied, so the picture's pixel size (Size less
        // both margins) is saved in its place.
        const gui::Point picture = PictureSize();
        params._Size = guiCoord(static_cast<float>(picture.x), static_cast<float>(picture.y));
    }
    params._BufferWidth = m_BufferWidth;
    // A size set relative to an owner after the record was applied has no fixed picture size to save.
    const bool relative = GetSize().xRelative != 0 || GetSize().yRelative != 0;
    if ((relative && GetSize() != m_FramedSize) || !MarginSurvivesARecord(params._Size, params._BufferWidth)) {
        // Read back, this margin would be dropped: save the size as it stands, without one.
        params._Size = GetSize();
        params._BufferWidth = guiCoord();
    }
    params._ForeColor = m_Color;
    params._Filename = m_Filename;
    params._Alpha = m_Alpha;
    params._AlphaHitTesting = m_AlphaHitTesting;
    // GetStage is not const, so the const material is cast; with no stage the filter is saved as
    // 0.
    const qwTextureStage* stage = const_cast<qwMaterial&>(m_Material).GetStage(0);
    params._Filtering = stage ? stage->filter : 0;
    return params;
}

std::shared_ptr<guiCreateParams> guiImage::CreateUnitRangeParams(int, int) const
{
    auto params = std::make_shared<guiImageParams>(GetParams());
    // These parameters always carry filter 0, whatever filter the stage has.
    params->_Filtering = 0;
    return params;
}

qwColor guiImage::GetPixelColor(gui::Point point) const
{
    qwTexture* texture = m_Material.GetTexture(0);
    if (!texture)
        return qwColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The point is scaled by the image's pixel size into 0 to 1 coordinates, and a zero side gives
    // 0 on that axis. Example: point (25, 10) in a 100 by 40 image reads the texel at (0.25,
    // 0.25).
    const float width = static_cast<float>(m_PixelSize.x);
    const float height = static_cast<float>(m_PixelSize.y);
    const float u = width > 0.0f ? static_cast<float>(point.x) / width : 0.0f;
    const float v = height > 0.0f ? static_cast<float>(point.y) / height : 0.0f;
    return texture->GetPixel(u, v);
}

bool guiImage::HitTest(gui::Point point, guiWidget*&)
{
    // Visibility, culling and the rectangle the last Update drew are checked first, so a point
    // outside the drawn part misses.
    if (!m_Visible || m_Culled || !m_Drawn.Contains(point))
        return false;
    // Without alpha hit testing, or without a texture, any point in the drawn rectangle hits.
    if (!m_AlphaHitTesting || !m_Material.GetTexture(0))
        return true;
    const gui::Point topLeft = m_DrawOrigin + m_PixelPosition;
    // The point is made relative to the image's top-left, with negative offsets held at 0.
    const gui::Point local{std::max(0, gui::AddPixels(point.x, -topLeft.x)),
                           std::max(0, gui::AddPixels(point.y, -topLeft.y))};
    return GetPixelColor(local).a > 0.0f;
}

void guiImage::RestoreDeviceObjects()
{
    // One quad needs four vertices and six indices.
    m_Storage.Resize(4, 6);
    m_Storage.Allocate();
}

void guiImage::InvalidateDeviceObjects()
{
    m_Storage.Release();
}

bool guiImage::Update(gui::UpdateContext& context)
{
    // A clean image keeps the quad from the last pass, and the clip is not looked at again.
    if (!m_Dirty)
        return true;
    const gui::Point topLeft = m_DrawOrigin + m_PixelPosition;
    const gui::Point size = ToPixels(GetSize());
    const gui::Point margin = ToPixels(m_BufferWidth);
    gui::Rect picture;
    // The picture lies inside Size, inset by the margin on every side.
    picture.left = gui::AddPixels(topLeft.x, margin.x);
    picture.top = gui::AddPixels(topLeft.y, margin.y);
    picture.right = gui::AddPixels(topLeft.x, gui::AddPixels(size.x, -margin.x));
    picture.bottom = gui::AddPixels(topLeft.y, gui::AddPixels(size.y, -margin.y));
    const gui::Rect drawn = gui::Intersect(picture, context.TopClip());
    // A picture that is empty, or wholly outside the clip, draws nothing and clears the drawn
    // rectangle, so it also takes no hits.
    m_Culled = picture.IsEmpty() || drawn.IsEmpty();
    m_Drawn = m_Culled ? gui::Rect{} : drawn;
    if (m_Culled)
        return true;

    // The texture range follows the drawn part of the picture on each axis.
    const double pw = static_cast<double>(picture.right) - picture.left;
    const double ph = static_cast<double>(picture.bottom) - picture.top;
    // Example: with the picture's left edge at 10, a width of 100 and a texture range of 0 to 1, a
    // drawn part starting at 30 gets u = 0.2.
    const auto cutU = [&](std::int32_t x) {
        return static_cast<float>(m_TexRect[0] + (m_TexRect[2] - m_TexRect[0]) * ((x - picture.left) / pw));
    };
    const auto cutV = [&](std::int32_t y) {
        return static_cast<float>(m_TexRect[1] + (m_TexRect[3] - m_TexRect[1]) * ((y - picture.top) / ph));
    };
    // Every corner is placed half a pixel up and to the left of the drawn rectangle's edges.
    const float l = static_cast<float>(drawn.left) - 0.5f, t = static_cast<float>(drawn.top) - 0.5f;
    const float r = static_cast<float>(drawn.right) - 0.5f, b = static_cast<float>(drawn.bottom) - 0.5f;
    const float ul = cutU(drawn.left), ur = cutU(drawn.right), vt = cutV(drawn.top), vb = cutV(drawn.bottom);
    // The corner order is top-left, bottom-right, bottom-left, top-right.
    const gui::QuadVertex quad[4] = {{l, t, ul, vt}, {r, b, ur, vb}, {l, b, ul, vb}, {r, t, ur, vt}};

    qwVertexBuffer* vertices = m_Storage.BeginVertices();
    qwIndexBuffer* indices = m_Storage.BeginIndices();
    // When either buffer cannot be opened, no quad is written, but whichever buffer was opened is
    // still closed.
    if (vertices && indices)
        gui::WriteQuad(*vertices, *indices, 0, quad, m_Color.GetARGB());
    if (vertices)
        m_Storage.EndVertices();
    if (indices)
        m_Storage.EndIndices();
    return true;
}

bool guiImage::Draw()
{
    // The quad is four vertices and two triangles.
    if (!m_Culled)
        m_Storage.DrawIndexed(m_Material, 4, 2);
    return true;
}

void guiImage::WriteText(gui::TextWriter& out) const
{
    GetParams().WriteText(out);
    // After the parameter record, the texture rectangle follows as four floats on one raw line,
    // before the glyph's part.
    out.Raw(gui::TextWriter::FormatFloat(m_TexRect[0]) + ' ' + gui::TextWriter::FormatFloat(m_TexRect[1]) + ' ' +
            gui::TextWriter::FormatFloat(m_TexRect[2]) + ' ' + gui::TextWriter::FormatFloat(m_TexRect[3]) + '\n');
    guiGlyph::WriteText(out);
}

namespace {

// The rectangle stored with an image replaces the texture's only where the texture is its own.
void TakeRect(const qwMaterial& material, const float (&rect)[4], float (&out)[4])
{
    // Without a texture (a picture that cannot be found, or a tool that loads none) the rectangle
    // is kept as read, so writing the record back changes nothing.
    const qwTexture* texture = material.GetTexture(0);
    if (!texture || !texture->IsOnPage())
        std::copy(std::begin(rect), std::end(rect), out);
}

} // namespace

void guiImage::ReadText(gui::TextReader& in)
{
    guiImageParams params;
    params.ReadText(in);
    ApplyParams(params);
    // Records older than 1.06 carry no rectangle, so the one ApplyParams set stays.
    if (in.Version() >= 1.06f) {
        float rect[4] = {};
        // A rectangle that fails to read in full is ignored.
        if (in.ReadFloat(rect[0]) && in.ReadFloat(rect[1]) && in.ReadFloat(rect[2]) && in.ReadFloat(rect[3]))
            TakeRect(m_Material, rect, m_TexRect);
    }
    guiGlyph::ReadText(in);
}

void guiImage::WriteBinary(gui::BinaryWriter& out) const
{
    GetParams().WriteBinary(out);
    for (const float v : m_TexRect)
        out.Float(v);
    guiGlyph::WriteBinary(out);
}

void guiImage::ReadBinary(gui::BinaryReader& in)
{
    guiImageParams params;
    params.ReadBinary(in);
    ApplyParams(params);
    if (in.Version() >= 1.06f) {
        float rect[4] = {};
        // As in ReadText, the rectangle is replaced only when all four floats are read.
        if (in.Float(rect[0]) && in.Float(rect[1]) && in.Float(rect[2]) && in.Float(rect[3]))
            TakeRect(m_Material, rect, m_TexRect);
    }
    guiGlyph::ReadBinary(in);
}

bool guiImage::GetProperties(gui::PropertyList& list) const
{
    // The filter is listed only when there is a stage to read it from.
    if (m_Material.GetStageCount() > 0) {
        const qwTextureStage* stage = const_cast<qwMaterial&>(m_Material).GetStage(0);
        list.Add("Filtering", std::to_string(stage->filter), stage->filter);
    }
    list.Add("Alpha", m_Alpha ? "1" : "0", m_Alpha);
    list.Add("AlphaHitTesting", m_AlphaHitTesting ? "1" : "0", m_AlphaHitTesting);
    list.Add("Color", gui::ColorText(m_Color), m_Color);
    list.Add("Buffer", gui::CoordText(m_BufferWidth), m_BufferWidth);
    list.Add("Filename", m_Filename, gui::ActiveFilename{m_Filename, "*.bmp; *.tga"});
    return guiGlyph::GetProperties(list);
}

bool guiImage::SetProperties(const gui::PropertyList& list)
{
    // Colour is applied before Alpha, so an Alpha of 0 in the same list can switch off the
    // blending that a translucent colour switched on.
    qwColor color;
    if (const gui::Property* p = list.Find("Color"); p && gui::ParseColorText(p->text, color))
        SetColor(color);
    std::string name;
    if (list.GetString("Filename", name))
        SetFilename(name);
    bool flag = false;
    if (list.GetBool("Alpha", flag))
        SetAlpha(flag);
    if (list.GetBool("AlphaHitTesting", flag))
        m_AlphaHitTesting = flag;
    std::int32_t filter = 0;
    if (list.GetInt("Filtering", filter))
        m_Material.SetStageFilter(0, filter);
    guiCoord margin;
    if (const gui::Property* p = list.Find("Buffer"); p && gui::ParseCoordText(p->text, margin)) {
        // A new margin is stored as given, without growing Size as ApplyParams does.
        m_BufferWidth = margin;
        SetDirty(true);
    }
    return guiGlyph::SetProperties(list);
}
