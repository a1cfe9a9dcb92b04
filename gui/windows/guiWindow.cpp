#include "gui/windows/guiWindow.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/layout/guiLayout.h"

#include <algorithm>

guiWindow::guiWindow(const std::string& layoutPath)
{
    BeginWindow();
    gui::LoadLayoutInto(*this, layoutPath);
    m_AnchorPos = m_ReportedPos = m_Position;
}

guiWindow::guiWindow(gui::TextReader& in)
{
    BeginWindow();
    ReadText(in);
    m_AnchorPos = m_ReportedPos = m_Position;
}

guiWindow::guiWindow(gui::BinaryReader& in)
{
    BeginWindow();
    ReadBinary(in);
    m_AnchorPos = m_ReportedPos = m_Position;
}

guiWindow::guiWindow(std::string name, const guiCoord& position, const guiCoord& size, std::int32_t alignment)
    : guiWidget(std::move(name))
{
    BeginWindow();
    SetSize(size);
    SetPosition(position);
    ApplyAlignment(alignment);
}

guiWindow::guiWindow(const guiCoord& position, const guiCoord& size)
{
    BeginWindow();
    SetPosition(position);
    SetSize(size);
    ApplyAlignment(9);
}

guiWindow::~guiWindow()
{
    // While the window's own lists still exist, so the dying children can be forgotten.
    RemoveAllChildren();
}

void guiWindow::BeginWindow()
{
    m_Window = this;
    gui::UpdateContext::Get().EnsureOutermostClip();
}

void guiWindow::ApplyAlignment(std::int32_t flags)
{
    m_Alignment = flags;
    m_AnchorPos = m_ReportedPos = m_Position;
    SetDirty(true);
}

void guiWindow::SetWindow(guiWindow*)
{
    m_Window = this;
}

void guiWindow::ForgetGlyph(guiGlyph* glyph)
{
    m_DrawList.erase(std::remove(m_DrawList.begin(), m_DrawList.end(), glyph), m_DrawList.end());
}

bool guiWindow::Update(gui::UpdateContext& context)
{
    m_DrawList.clear();
    context.window = this;
    return true;
}

void guiWindow::WriteText(gui::TextWriter& out) const
{
    out.Coord("ReportedPos", m_ReportedPos);
    out.UseBoolWords();
    out.Bool("Draggable", m_Draggable);
    out.Int("Alignment", m_Alignment);
    out.Bool("AlphaHitTesting", m_AlphaHitTesting);
    guiWidget::WriteText(out);
}

void guiWindow::ReadText(gui::TextReader& in)
{
    in.Coord("ReportedPos", m_ReportedPos);
    in.Bool("Draggable", m_Draggable);
    in.Int("Alignment", m_Alignment);
    if (in.Version() >= 1.11f)
        in.Bool("AlphaHitTesting", m_AlphaHitTesting);
    guiWidget::ReadText(in);
}

void guiWindow::WriteBinary(gui::BinaryWriter& out) const
{
    out.Coord(m_ReportedPos);
    out.Bool(m_Draggable);
    out.Int(m_Alignment);
    out.Bool(m_AlphaHitTesting);
    guiWidget::WriteBinary(out);
}

void guiWindow::ReadBinary(gui::BinaryReader& in)
{
    in.Coord(m_ReportedPos);
    in.Bool(m_Draggable);
    in.Int(m_Alignment);
    if (in.Version() >= 1.11f)
        in.Bool(m_AlphaHitTesting);
    guiWidget::ReadBinary(in);
}
