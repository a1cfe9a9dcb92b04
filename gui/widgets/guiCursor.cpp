/*
 * A widget that draws one picture it holds by reference rather than as a child, placed so a chosen
 * hotspot pixel lands on the position given to SetPosition. Each constructor ends in BuildImage,
 * so a file name read from a record is what gets loaded. The cursor hands dirtiness, device
 * passes, updates and drawing on to that picture itself.
 */
#include "gui/widgets/guiCursor.h"

#include "gui/drawing/guiImage.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

guiCursor::guiCursor(const std::string& filename, std::int32_t hotspotX, std::int32_t hotspotY)
    : m_Filename(filename), m_Offset{gui::AddPixels(0, -hotspotX), gui::AddPixels(0, -hotspotY)}
{
    BuildImage();
}

guiCursor::guiCursor(const guiCoord&, const guiCoord&)
{
    BuildImage();
}

guiCursor::guiCursor(gui::TextReader& in)
{
    ReadText(in);
    BuildImage();
}

guiCursor::guiCursor(gui::BinaryReader& in)
{
    ReadBinary(in);
    BuildImage();
}

guiCursor::~guiCursor()
{
    if (m_Image)
        m_Image->Release();
    RemoveAllChildren();
}

void guiCursor::BuildImage()
{
    guiImageParams params;
    params._Filename = m_Filename;
    m_Image = new guiImage(params);
    // The cursor's own reference, released in the destructor.
    m_Image->AddRef();
    qwMaterial& material = m_Image->GetMaterial();
    material.blend = true;
    material.sorted = true;
    SetSize(m_Image->GetSize());
    // A picture built after the device is ready gets its device objects at once.
    if (m_DeviceReady)
        m_Image->CreateDeviceObjectsPass();
}

void guiCursor::SetPosition(const guiCoord& position)
{
    // A pointer at (100, 40) with offset (-5, -3) puts the top-left at (95, 37), stored as
    // absolute pixels.
    const gui::Point pixels = ToPixels(position) + m_Offset;
    guiWidget::SetPosition(guiCoord(static_cast<float>(pixels.x), static_cast<float>(pixels.y)));
}

void guiCursor::SetDirty(bool dirty)
{
    guiWidget::SetDirty(dirty);
    if (m_Image)
        m_Image->SetDirty(dirty);
}

void guiCursor::WriteText(gui::TextWriter& out) const
{
    out.Line("Filename", m_Filename);
    out.PointField("Hotspot", m_Offset);
    guiWidget::WriteText(out);
}

// The name is the rest of the line, so a name with blanks reads back as it was written.
void guiCursor::ReadText(gui::TextReader& in)
{
    in.Line("Filename", m_Filename);
    in.PointField("Hotspot", m_Offset);
    guiWidget::ReadText(in);
}

void guiCursor::WriteBinary(gui::BinaryWriter& out) const
{
    out.String(m_Filename);
    out.PointField(m_Offset);
    guiWidget::WriteBinary(out);
}

void guiCursor::ReadBinary(gui::BinaryReader& in)
{
    in.String(m_Filename);
    in.PointField(m_Offset);
    guiWidget::ReadBinary(in);
}

void guiCursor::CreateDeviceObjects()
{
    if (m_Image)
        m_Image->CreateDeviceObjectsPass();
}

void guiCursor::InvalidateDeviceObjects()
{
    if (m_Image)
        m_Image->InvalidateDeviceObjectsPass();
}

void guiCursor::RestoreDeviceObjects()
{
    if (m_Image)
        m_Image->RestoreDeviceObjectsPass();
}

bool guiCursor::Update(gui::UpdateContext& context)
{
    if (m_Image)
        m_Image->UpdateTree(context);
    // Only the picture is updated; the widget's own update is not called.
    return true;
}

bool guiCursor::Draw()
{
    if (m_Image && m_Image->IsVisible())
        m_Image->Draw();
    return true;
}
