/*
 * A decorator that shows an image child filling its whole area around the widget it wraps. Its
 * size follows the widget's, and it can repeat the image's texture. The image is a child sized at
 * full relative size. Retile sets its texture coordinates from the background's pixel size divided
 * by the texture size, and SetSize runs it on every resize. Update pushes the background's own
 * position as the origin for what follows, and EndUpdate pops it. Reading a layout restores the
 * image pointer from a child index once the base read is done.
 */
#include "gui/decorators/guiBackground.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiImage.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

guiBackground::guiBackground()
{
    guiImageParams params;
    // A background made without a widget gets a half-transparent image of this colour.
    params._ForeColor = qwColor(0.5f, 0.5f, 0.0f, 0.5f);
    AddImage(params);
}

// Both coordinates are ignored; this builds the same default background.
guiBackground::guiBackground(const guiCoord&, const guiCoord&) : guiBackground() {}

guiBackground::guiBackground(guiWidget* widget, const guiImageParams& params) : guiDecorator(widget)
{
    m_Tiling = params._Tiling;
    // The size is taken from the widget before the image is added, so the Retile below works from
    // the widget's size.
    FollowWidget();
    AddImage(params);
    // Built with tiling, it tiles from the start rather than at its first resize.
    Retile();
}

guiBackground::guiBackground(gui::TextReader& in)
{
    ReadText(in);
}

guiBackground::guiBackground(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiBackground::~guiBackground()
{
    RemoveAllChildren();
}

void guiBackground::AddImage(const guiImageParams& params)
{
    guiImageParams full = params;
    // A relative size of (1, 1) makes the image cover the whole background at any size.
    full._Size = guiCoord(1.0f, 1.0f, 1);
    m_Image = new guiImage(full);
    AddChild(m_Image);
}

void guiBackground::Retile()
{
    if (!m_Image)
        return;
    if (!m_Tiling) {
        // Untiled, the texture spans the image exactly once.
        m_Image->SetTexCoords(1.0f, 1.0f);
        return;
    }
    const gui::Point texture = m_Image->GetTextureSize();
    // Without a texture there is nothing to repeat.
    if (texture.x <= 0 || texture.y <= 0)
        return;
    const gui::Point size = ToPixels(GetSize());
    // For example, a 200 by 100 pixel background with a 64 by 64 texture gives 3.125 by 1.5625
    // repeats.
    m_Image->SetTexCoords(static_cast<float>(size.x) / static_cast<float>(texture.x),
                          static_cast<float>(size.y) / static_cast<float>(texture.y));
}

void guiBackground::SetTiling(bool tiling)
{
    m_Tiling = tiling;
    // Resetting the same size is what reruns Retile with the new setting.
    SetSize(GetSize());
}

void guiBackground::SetPosition(const guiCoord& position)
{
    // The background and its widget move to the same position together.
    SetOwnPosition(position);
    if (m_Widget)
        m_Widget->SetPosition(position);
}

void guiBackground::SetSize(const guiCoord& size)
{
    guiDecorator::SetSize(size);
    Retile();
}

void guiBackground::SetLayer(std::int32_t layer)
{
    guiWidget::SetLayer(layer);
    if (m_Image)
        m_Image->SetLayer(layer);
    // The widget goes one layer above the background and its image.
    if (m_Widget)
        m_Widget->SetLayer(layer + 1);
}

void guiBackground::BeginUpdate(gui::UpdateContext& context)
{
    FollowWidget();
    guiDecorator::BeginUpdate(context);
}

bool guiBackground::Update(gui::UpdateContext& context)
{
    guiDecorator::Update(context);
    // Pushed after the decorator's Update and popped after the decorator's EndUpdate, which keeps
    // the origin stack balanced.
    context.PushOrigin(context.TopOrigin() + ToPixels(GetPosition()));
    return true;
}

void guiBackground::EndUpdate(gui::UpdateContext& context)
{
    guiDecorator::EndUpdate(context);
    context.PopOrigin();
}

void guiBackground::TakeImage(bool set, std::int32_t index)
{
    // Cleared first so that a missing or non-image child leaves no picture rather than a stale
    // pointer.
    m_Image = nullptr;
    if (!set || index < 0)
        return;
    guiGlyph* child = GetChild(static_cast<std::size_t>(index));
    // Only an image child can be the picture, whatever a file says.
    if (child && gui::IsA(&child->GetTypeRecord(), &guiImage::TypeRecord()))
        m_Image = static_cast<guiImage*>(child);
}

void guiBackground::WriteText(gui::TextWriter& out) const
{
    const int index = GetChildIndex(m_Image);
    out.Bool("Tiling", m_Tiling);
    // A background without an image has index -1 and is written as unset.
    out.ChildRef("Image", index >= 0, index);
    guiDecorator::WriteText(out);
}

void guiBackground::ReadText(gui::TextReader& in)
{
    in.Bool("Tiling", m_Tiling);
    // Files at version 1.01 or older hold one more coordinate after Tiling, preceded by its key
    // word. It is read and discarded.
    if (in.Version() <= 1.01f) {
        guiCoord unused;
        std::string key;
        if (in.Word(key))
            in.ReadCoord(unused);
    }
    bool set = false;
    std::int32_t index = -1;
    in.ChildRef("Image", set, index);
    guiDecorator::ReadText(in);
    // Resolved after the base read, so the index is looked up among the children as they were
    // read.
    TakeImage(set, index);
    // A file's own size for a background is only ever its widget's; one that disagrees would
    // hold until the first update and hide the widget's size from whatever wraps the background.
    FollowWidget();
}

void guiBackground::WriteBinary(gui::BinaryWriter& out) const
{
    const int index = GetChildIndex(m_Image);
    out.Bool(m_Tiling);
    out.ChildRef(index >= 0, index);
    guiDecorator::WriteBinary(out);
}

void guiBackground::ReadBinary(gui::BinaryReader& in)
{
    in.Bool(m_Tiling);
    if (in.Version() <= 1.01f) {
        guiCoord unused;
        // The binary form of the discarded old coordinate has no key word.
        in.Coord(unused);
    }
    bool set = false;
    std::int32_t index = -1;
    in.ChildRef(set, index);
    guiDecorator::ReadBinary(in);
    TakeImage(set, index);
    FollowWidget();
}

bool guiBackground::GetProperties(gui::PropertyList& list) const
{
    // The property is named "Tile", while the layout key is "Tiling".
    list.Add("Tile", m_Tiling ? "true" : "false", m_Tiling);
    return guiDecorator::GetProperties(list);
}

bool guiBackground::SetProperties(const gui::PropertyList& list)
{
    bool tiling = false;
    if (list.GetBool("Tile", tiling))
        SetTiling(tiling);
    return guiDecorator::SetProperties(list);
}
