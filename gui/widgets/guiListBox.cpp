/*
 * Fills a grid with text glyphs, one item per row, built from shared item params and a fore color.
 * It counts the rows that hold items separately from the grid's row count. AddItem writes column 0
 * through SetCell and selects the first item. RemoveItem selects again when the selected last item
 * goes. The records and properties put the color and the item params ahead of the grid's own
 * fields.
 */
#include "gui/widgets/guiListBox.h"

#include "gui/core/guiProperties.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "services/base/IRefCountable.h"

guiListBox::guiListBox(const guiCoord& position, const guiCoord& size) : guiGrid(ListParams())
{
    SetPosition(position);
    SetSize(size);
    // The grid params give a column 100 wide; Reset then makes one row 18 high and one column as
    // wide as the box in pixels.
    const std::int32_t width[] = {ToPixels(GetSize()).x};
    Reset(1, 18, 1, width);
}

guiListBox::guiListBox(gui::TextReader& in) : guiGrid(FromStream{})
{
    ReadText(in);
}

guiListBox::guiListBox(gui::BinaryReader& in) : guiGrid(FromStream{})
{
    ReadBinary(in);
}

guiListBox::~guiListBox() = default;

void guiListBox::WriteText(gui::TextWriter& out) const
{
    out.Color("ForeColor", m_ForeColor);
    m_ItemParams.WriteText(out);
    guiGrid::WriteText(out);
}

void guiListBox::ReadText(gui::TextReader& in)
{
    in.Color("ForeColor", m_ForeColor);
    // Records older than 1.09 hold no item params, so the defaults stay.
    if (in.Version() >= 1.09f)
        m_ItemParams.ReadText(in);
    guiGrid::ReadText(in);
}

void guiListBox::WriteBinary(gui::BinaryWriter& out) const
{
    out.Color(m_ForeColor);
    m_ItemParams.WriteBinary(out);
    guiGrid::WriteBinary(out);
}

void guiListBox::ReadBinary(gui::BinaryReader& in)
{
    in.Color(m_ForeColor);
    if (in.Version() >= 1.09f)
        m_ItemParams.ReadBinary(in);
    guiGrid::ReadBinary(in);
}

bool guiListBox::GetProperties(gui::PropertyList& list) const
{
    list.Add("Color", gui::ColorText(m_ForeColor), m_ForeColor);
    list.Add("Font", m_ItemParams._Font, gui::ActiveFontName{m_ItemParams._Font});
    return guiGrid::GetProperties(list);
}

bool guiListBox::SetProperties(const gui::PropertyList& list)
{
    // Color text that does not parse leaves the color as it was. A new color or font reaches only
    // items made afterwards; existing texts keep theirs.
    if (const gui::Property* p = list.Find("Color")) {
        qwColor color;
        if (const auto* typed = std::any_cast<qwColor>(&p->value))
            m_ForeColor = *typed;
        else if (gui::ParseColorText(p->text, color))
            m_ForeColor = color;
    }
    if (const gui::Property* p = list.Find("Font")) {
        if (const auto* typed = std::any_cast<gui::ActiveFontName>(&p->value))
            m_ItemParams._Font = typed->name;
        else
            m_ItemParams._Font = p->text;
    }
    return guiGrid::SetProperties(list);
}

bool guiListBox::OnKey(const guiMsgKey& key)
{
    // The arrow keys move the selection, with an event, before the grid sees the key.
    if (HandleArrowKey(key, true))
        return true;
    return guiGrid::OnKey(key);
}

// The flag is ignored, so the columns are always kept.
void guiListBox::Clear(bool)
{
    guiGrid::Clear(false);
    m_ItemCount = 0;
}

guiText* guiListBox::NewItemText(const std::string& text) const
{
    // The params are copied, so one item's text never changes the template.
    guiTextParams params = m_ItemParams;
    params._Text = text;
    params._ForeColor = m_ForeColor;
    auto* glyph = new guiText(params);
    glyph->CreateDeviceObjectsPass();
    glyph->SetCapacity(m_ItemCapacity);
    return glyph;
}

guiText* guiListBox::TextAt(std::int32_t row, std::int32_t column) const
{
    // Null for an empty cell or for a glyph that is not a text.
    return static_cast<guiText*>(gui::DynamicCast(GetCell(row, column), guiText::TypeRecord()));
}

std::int32_t guiListBox::AddItem(const std::string& text, std::any data)
{
    // Example: a new box has one empty row, so the first item fills row 0. The second item targets
    // row 1, which equals the row count, so SetCell appends a row.
    const std::int32_t row = m_ItemCount;
    // Held across SetCell: a refused cell releases the text instead of leaking it.
    const qwRefPtr<guiGlyph> glyph(NewItemText(text));
    SetCell(row, 0, glyph.Get());
    // If SetCell refuses the row (beyond the count or past the record limits), the cell does not
    // hold the new glyph and the caller gets -1.
    if (GetCell(row, 0) != glyph.Get())
        return -1;
    SetCellData(row, 0, std::move(data));
    ++m_ItemCount;
    // The first item added to a box with no selection is selected without an event.
    if (!HasSelection())
        SelectRow(0, false);
    return m_ItemCount - 1;
}

bool guiListBox::RemoveItem(std::int32_t index)
{
    if (index < 0 || index >= m_ItemCount)
        return false;
    // Taken first: the grid clears a selection whose row goes away.
    const std::int32_t selected = GetSelectedIndex();
    RemoveRow(index);
    --m_ItemCount;
    // Example: with three items and row 2 selected, removing row 2 leaves two, and row 1 is
    // selected with an event. A selected row removed from the middle stays cleared.
    if (index == selected && index >= m_ItemCount) {
        SelectRow(m_ItemCount - 1, true);
        return true;
    }
    // An empty box has its selection cleared without an event.
    if (m_ItemCount == 0)
        SelectCell(-1, -1, false);
    return true;
}

void guiListBox::SetItemText(std::int32_t row, std::int32_t column, const std::string& text)
{
    // Rows beyond the item count are refused, even where the grid has rows.
    if (row < 0 || column < 0 || row >= m_ItemCount || static_cast<std::uint32_t>(column) >= GetColumnCount())
        return;
    guiGlyph* cell = GetCell(row, column);
    // An empty cell gets a new text; a cell that holds another kind of glyph is left alone.
    if (!cell) {
        SetCell(row, column, NewItemText(text));
        return;
    }
    if (guiText* glyph = TextAt(row, column))
        glyph->SetText(text);
}

std::string guiListBox::GetItemText(std::int32_t row, std::int32_t column) const
{
    const guiText* glyph = TextAt(row, column);
    return glyph ? glyph->GetText() : std::string();
}

std::string guiListBox::GetSelectedText() const
{
    // The selection is stored as (column, row), so y is the row.
    return HasSelection() ? GetItemText(GetSelection().y, GetSelection().x) : std::string();
}

void guiListBox::SetItemColor(std::int32_t row, std::int32_t column, const qwColor& color)
{
    if (guiText* glyph = TextAt(row, column))
        glyph->SetColor(color);
}

bool guiListBox::SelectItemByText(const std::string& text)
{
    // Empty text clears the selection and counts as found. Otherwise only column 0 is searched and
    // the first match is selected, all without events.
    if (text.empty()) {
        SelectRow(-1, false);
        return true;
    }
    for (std::int32_t row = 0; row < m_ItemCount; ++row) {
        const guiText* glyph = TextAt(row, 0);
        if (glyph && glyph->GetText() == text) {
            SelectRow(row, false);
            return true;
        }
    }
    return false;
}
