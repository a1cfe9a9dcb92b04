/*
 * A scrolling table widget whose rows hold cells, each with an optional child glyph, a data value
 * and a selectable flag, while the columns hold widths and alignments. Row tops are cached as
 * running sums in RowTops with a count of valid entries; while every height is non-negative
 * (m_TopsRise) binary searches find rows, otherwise linear walks do. BeginUpdate places cell
 * glyphs: every row when the frame changed, else only the rows in view widened by the largest
 * overhang plus rows changed since, and ChildrenToUpdate then limits the base update to the
 * non-cell children and those cells. Two hidden rectangles mark the selected and the hovered cell,
 * and an unsaved guiLines child draws the borders. Records store the counts, the widths and the
 * bar IDs; FinishRead rebuilds empty rows and binds the bars again.
 */
#include "gui/widgets/guiGrid.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "services/input/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Record values are any int32; sums and differences of them stay inside the GUI's pixel bound.
std::int32_t Pixels(std::int64_t value)
{
    // Clamped to plus or minus kPixelLimit, so a sum of record values from anywhere in int32 still
    // fits back into an int32 pixel.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -gui::kPixelLimit, gui::kPixelLimit));
}

std::int32_t Add(std::int32_t a, std::int32_t b)
{
    // Widened to 64 bits before adding, so two int32 maxima cannot overflow before the clamp.
    return Pixels(static_cast<std::int64_t>(a) + b);
}

guiCoord PixelCoord(gui::Point p)
{
    return guiCoord(static_cast<float>(p.x), static_cast<float>(p.y));
}

guiRectangle* MakeBar(const char* name, std::int32_t id, const qwColor& color)
{
    // A placeholder size, hidden; PlaceBar gives it a real size and place before showing it.
    auto* bar = new guiRectangle(guiCoord(0, 0), guiCoord(100, 10));
    bar->SetName(name);
    bar->SetID(id);
    bar->SetFillColor(color);
    bar->SetVisible(false);
    return bar;
}

// Whether the columns lay cells out alike: the same widths and alignments.
bool SameColumns(const std::vector<guiGridColumn>& a, const std::vector<guiGridColumn>& b)
{
    // Only width and alignment are compared, the two column values LayoutCell reads.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.Width == y.Width && x.Align == y.Align;
           });
}

// The scroll steps from the row tops at offset: forward to the first row whose bottom is below
// the top, back to the last whose top is above it; each is left as it is where there is none.
void ScrollSteps(const std::vector<std::int64_t>& tops, std::size_t rows, std::int64_t offset, std::int32_t& forward,
                 std::int32_t& back)
{
    // tops[0] is skipped and upper_bound finds the first top past offset. With tops 0, 20, 40, 60
    // and offset 25 that is 40, a forward step of 15; lower_bound over the first rows' tops finds
    // 40, so the row before begins at 20, a back step of 5.
    const auto below = std::upper_bound(tops.begin() + 1, tops.end(), offset);
    if (below != tops.end())
        forward = Pixels(*below - offset);
    const auto above = std::lower_bound(tops.begin(), tops.begin() + static_cast<std::ptrdiff_t>(rows), offset);
    if (above != tops.begin())
        back = Pixels(offset - *(above - 1));
}

} // namespace

guiGrid::guiGrid(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
    // One row record at the default height with one cell, and one column as wide as the grid.
    m_RowList.resize(1);
    m_RowList[0].Height = m_RowHeight;
    m_RowList[0].Cells.resize(1);
    // In LayoutCell's bits, 17 is 16 plus 1: centred vertically, against the left edge.
    m_ColumnList.push_back({GridPixelSize().x, 17});
    CreateBarsAndLines();
}

guiGrid::guiGrid(FromStream) : guiGrid(guiCoord(0, 0), guiCoord(0, 0))
{
    // The record's bars replace these, and the lines are made again after the record: gone now,
    // they leave no gap in the numbering of the children that a glyph with ChildOrder -1 gives
    // the record's own, which then read back as the grid that was written numbered them.
    RemoveChild(m_SelectionBar);
    RemoveChild(m_HighlightBar);
    RemoveChild(m_Lines);
}

// For a grid used as a list: 18-pixel rows and one 100-pixel column.
guiGridParams guiGrid::ListParams()
{
    guiGridParams params;
    params._RowHeight = guiCoord(0, 18);
    params._ColumnWidths = {guiCoord(100, 0)};
    return params;
}

guiGrid::guiGrid(gui::TextReader& in)
{
    ReadText(in);
}

guiGrid::guiGrid(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiGrid::guiGrid(const guiGridParams& params)
{
    m_Name = params._Name;
    SetPosition(params._Position);
    SetSize(params._Size);
    m_BorderWidth = params._BorderWidth;
    m_BufferWidth = params._BufferWidth;
    m_RowSelect = params._RowSelect;
    // Only the vertical pixel count of the coordinate is used.
    m_RowHeight = ToPixels(params._RowHeight).y;
    // A record asking for more than a layout file may hold builds what a file would: nothing.
    const bool fits = static_cast<std::int64_t>(params._Rows) * params._Columns <= kMaxCells &&
                      static_cast<std::int64_t>(params._Rows) + params._Columns + 2 <= kMaxLineSegments;
    m_RowCount = fits ? params._Rows : 0;
    m_Columns = fits ? params._Columns : 0;
    FillRows(m_RowCount, m_RowHeight);
    const std::int32_t share =
        m_Columns ? static_cast<std::int32_t>(static_cast<std::uint32_t>(GridPixelSize().x) / m_Columns) : 0;
    for (std::uint32_t i = 0; i < m_Columns; ++i) {
        std::int32_t width = share;
        if (i < params._ColumnWidths.size()) {
            const guiCoord& entry = params._ColumnWidths[i];
            // A default first entry falls back to the share; a default later entry resolves to its
            // own pixels.
            if (!(i == 0 && entry == guiCoord()))
                width = ToPixels(entry).x;
        }
        m_ColumnList.push_back({width, 17});
    }
    CreateBarsAndLines();
}

guiGrid::~guiGrid()
{
    m_FocusCellWidget = nullptr;
    m_RowList.clear();
    m_SelectionBar = m_HighlightBar = nullptr;
    m_Lines = nullptr;
    RemoveAllChildren();
}

void guiGrid::CreateBarsAndLines()
{
    // The saved bars go before the unsaved lines: a grid that numbers its children (ChildOrder
    // -1) then numbers them as a reader of its record will.
    if (!m_SelectionBar) {
        // Each bar is made only when missing, so bars that FinishRead found among the record's
        // children are kept.
        m_SelectionBar = MakeBar("Sel Bar", kSelectionBarId, qwColor(1.0f, 0.0f, 0.0f, 0.5f));
        AddChild(m_SelectionBar);
    }
    if (!m_HighlightBar) {
        m_HighlightBar = MakeBar("High Bar", kHighlightBarId, qwColor(0.3f, 0.3f, 1.0f, 0.5f));
        AddChild(m_HighlightBar);
    }
    RebuildLines();
    UpdateHorizontalMetrics();
    UpdateVerticalRange();
}

void guiGrid::FillRows(std::uint32_t rows, std::int32_t height)
{
    // The rows are replaced wholesale, and their row-top cache and layout are marked stale before
    // the new rows are sized.
    m_RowList.assign(rows, guiGridRow{});
    RowsChangedFrom(0);
    LayoutAllRows();
    for (guiGridRow& row : m_RowList) {
        row.Height = height;
        row.Cells.resize(m_Columns);
        // Each of the m_Columns cells records its own column index, which LayoutCell uses to look
        // up width and alignment.
        for (std::uint32_t c = 0; c < m_Columns; ++c)
            row.Cells[c].Column = static_cast<std::int32_t>(c);
    }
    m_RowCount = rows;
}

int guiGrid::RemoveChild(guiGlyph* child)
{
    if (child) {
        // A removed bar or line is forgotten so later calls do not touch it; the base removal
        // still follows.
        if (child == m_SelectionBar)
            m_SelectionBar = nullptr;
        if (child == m_HighlightBar)
            m_HighlightBar = nullptr;
        if (child == m_Lines)
            m_Lines = nullptr;
        for (guiGridRow& row : m_RowList)
            for (guiGridCell& cell : row.Cells)
                if (cell.Glyph == child) {
                    cell.Glyph = nullptr;
                    return DropCellGlyph(child);
                }
    }
    return guiScrollable::RemoveChild(child);
}

int guiGrid::DropCellGlyph(guiGlyph* glyph)
{
    // Compared as glyph pointers, so a cell glyph that is the focused widget is recognised.
    if (glyph && static_cast<guiGlyph*>(m_FocusCellWidget) == glyph)
        ForgetFocusCellWidget();
    return guiScrollable::RemoveChild(glyph);
}

void guiGrid::ForgetFocusCellWidget()
{
    guiWidget* widget = m_FocusCellWidget;
    m_FocusCellWidget = nullptr;
    // The window must not send keys to a widget that left the grid (it may outlive the removal).
    if (widget && m_Window && m_Window->GetFocusWidget() == widget)
        m_Window->SetFocus(nullptr);
}

void guiGrid::SetLayer(std::int32_t layer)
{
    // The grid itself sits at layer plus one while both bars are set to layer, one beneath it.
    guiScrollable::SetLayer(layer + 1);
    if (m_SelectionBar)
        m_SelectionBar->SetLayer(layer);
    if (m_HighlightBar)
        m_HighlightBar->SetLayer(layer);
}

// ---- Records ----

void guiGrid::WriteText(gui::TextWriter& out) const
{
    out.Int("Rows", static_cast<std::int32_t>(m_RowCount));
    out.Int("Columns", static_cast<std::int32_t>(m_Columns));
    out.Int("RowHeight", m_RowHeight);
    // The widths go out as one raw line of width and alignment pairs, written only when there are
    // columns, the same condition under which ReadText looks for the key.
    if (m_Columns > 0) {
        out.Raw("ColWidths");
        for (const guiGridColumn& column : m_ColumnList)
            out.Raw(" " + std::to_string(column.Width) + " " + std::to_string(column.Align));
        out.Raw("\n");
    }
    out.Color("BorderColor", m_BorderColor);
    out.Int("BorderWidth", m_BorderWidth);
    out.Int("BufferWidth", m_BufferWidth);
    out.UseBoolWords();
    out.Bool("RowSelect", m_RowSelect);
    // The bars' IDs are saved so a reader can bind the same children again; -1 stands for a
    // missing bar.
    out.Int("Highlight", m_HighlightBar ? m_HighlightBar->GetID() : -1);
    out.Int("Selection", m_SelectionBar ? m_SelectionBar->GetID() : -1);
    out.Bool("PermScrolls", m_PermScrolls);
    guiScrollable::WriteText(out);
}

template <typename Reader> bool guiGrid::CheckCounts(Reader& in, std::int64_t rows, std::int64_t columns)
{
    // An already failed reader gets zero counts and false with no second message; the product is
    // taken in 64 bits, so two int32 counts cannot overflow it.
    if (in.Failed()) {
    } else if (rows < 0 || columns < 0)
        in.Fail("negative grid size " + std::to_string(rows) + " x " + std::to_string(columns));
    else if (rows * columns > kMaxCells || rows + columns + 2 > kMaxLineSegments)
        in.Fail("grid of " + std::to_string(rows) + " x " + std::to_string(columns) + " cells is too large");
    else {
        m_RowCount = static_cast<std::uint32_t>(rows);
        m_Columns = static_cast<std::uint32_t>(columns);
        return true;
    }
    m_RowCount = 0;
    m_Columns = 0;
    return false;
}

void guiGrid::ReadText(gui::TextReader& in)
{
    // A key missing from the record keeps the current counts.
    std::int32_t rows = static_cast<std::int32_t>(m_RowCount);
    std::int32_t columns = static_cast<std::int32_t>(m_Columns);
    in.Int("Rows", rows);
    in.Int("Columns", columns);
    const bool counted = CheckCounts(in, rows, columns);
    in.Int("RowHeight", m_RowHeight);
    m_ColumnList.clear();
    // Widths are read only when the counts passed and the key is present; a pair is kept only when
    // both numbers were read, and reading stops at the first failure.
    if (counted && m_Columns > 0 && in.Key("ColWidths")) {
        for (std::uint32_t i = 0; i < m_Columns && !in.Failed(); ++i) {
            guiGridColumn column;
            if (in.ReadInt(column.Width) && in.ReadInt(column.Align))
                m_ColumnList.push_back(column);
        }
    }
    in.Color("BorderColor", m_BorderColor);
    in.Int("BorderWidth", m_BorderWidth);
    in.Int("BufferWidth", m_BufferWidth);
    in.Bool("RowSelect", m_RowSelect);
    std::int32_t highlight = -1, selection = -1;
    // Bar IDs exist from format 1.05 and PermScrolls from 1.08; an older record leaves the IDs at
    // -1 so FinishRead falls back to the bars' own IDs.
    if (in.Version() >= 1.05f) {
        in.Int("Highlight", highlight);
        in.Int("Selection", selection);
    }
    if (in.Version() >= 1.08f)
        in.Bool("PermScrolls", m_PermScrolls);
    // The base read comes first because it creates the children among which FinishRead looks for
    // the bars.
    guiScrollable::ReadText(in);
    FinishRead(highlight, selection);
}

void guiGrid::WriteBinary(gui::BinaryWriter& out) const
{
    out.Int(static_cast<std::int32_t>(m_RowCount));
    out.Int(static_cast<std::int32_t>(m_Columns));
    out.Int(m_RowHeight);
    // One pair per entry of the column list and no key, so the binary reader reads exactly
    // m_Columns pairs after the counts.
    for (const guiGridColumn& column : m_ColumnList) {
        out.Int(column.Width);
        out.Int(column.Align);
    }
    out.Color(m_BorderColor);
    out.Int(m_BorderWidth);
    out.Int(m_BufferWidth);
    out.Bool(m_RowSelect);
    out.Int(m_HighlightBar ? m_HighlightBar->GetID() : -1);
    out.Int(m_SelectionBar ? m_SelectionBar->GetID() : -1);
    out.Bool(m_PermScrolls);
    guiScrollable::WriteBinary(out);
}

void guiGrid::ReadBinary(gui::BinaryReader& in)
{
    std::int32_t rows = static_cast<std::int32_t>(m_RowCount);
    std::int32_t columns = static_cast<std::int32_t>(m_Columns);
    in.Int(rows);
    in.Int(columns);
    const bool counted = CheckCounts(in, rows, columns);
    in.Int(m_RowHeight);
    m_ColumnList.clear();
    // The binary form has no key to test: valid counts alone decide whether the pairs are read.
    for (std::uint32_t i = 0; counted && i < m_Columns && !in.Failed(); ++i) {
        guiGridColumn column;
        if (in.Int(column.Width) && in.Int(column.Align))
            m_ColumnList.push_back(column);
    }
    in.Color(m_BorderColor);
    in.Int(m_BorderWidth);
    in.Int(m_BufferWidth);
    in.Bool(m_RowSelect);
    std::int32_t highlight = -1, selection = -1;
    if (in.Version() >= 1.05f) {
        in.Int(highlight);
        in.Int(selection);
    }
    if (in.Version() >= 1.08f)
        in.Bool(m_PermScrolls);
    guiScrollable::ReadBinary(in);
    FinishRead(highlight, selection);
}

void guiGrid::FinishRead(std::int32_t highlightId, std::int32_t selectionId)
{
    // A read that stopped inside the widths keeps the columns it has, so every row matches them.
    m_Columns = static_cast<std::uint32_t>(m_ColumnList.size());
    // Rows come back empty: cell glyphs are not saved with the grid, so a read table has no
    // content.
    FillRows(m_RowCount, m_RowHeight);
    m_SelectedCell = {-1, -1};
    // The constructor's bars are taken out through the base removal after their pointers are
    // cleared, leaving room for the record's own bars.
    if (m_SelectionBar)
        guiScrollable::RemoveChild(std::exchange(m_SelectionBar, nullptr));
    if (m_HighlightBar)
        guiScrollable::RemoveChild(std::exchange(m_HighlightBar, nullptr));
    // The first child with the ID that is a rectangle; -1 asks for none.
    const auto find = [this](std::int32_t id) -> guiRectangle* {
        if (id == -1)
            return nullptr;
        for (guiGlyph* child : m_Children)
            if (child->GetID() == id && gui::IsA(&child->GetTypeRecord(), &guiRectangle::TypeRecord()))
                return static_cast<guiRectangle*>(child);
        return nullptr;
    };
    m_HighlightBar = find(highlightId);
    m_SelectionBar = find(selectionId);
    // A bar the record does not name is the child rectangle that carries the bar's own ID, when
    // there is one: a fresh bar with that ID would be written, and read back as the older child.
    if (!m_HighlightBar)
        m_HighlightBar = find(kHighlightBarId);
    if (!m_SelectionBar)
        m_SelectionBar = find(kSelectionBarId);
    // Makes any bar still missing and builds the lines and ranges for the rows just rebuilt.
    CreateBarsAndLines();
}

bool guiGrid::GetProperties(gui::PropertyList& list) const
{
    // The load property is always shown empty; setting it loads a layout into the selected cell.
    list.Add("LoadCell", "", gui::ActiveFilename{"", "*.qwb"});
    list.Add("PermScrolls", m_PermScrolls ? "true" : "false", m_PermScrolls);
    list.Add("RowSelect", m_RowSelect ? "true" : "false", m_RowSelect);
    list.Add("BufferWidth", std::to_string(m_BufferWidth), m_BufferWidth);
    list.Add("BorderWidth", std::to_string(m_BorderWidth), m_BorderWidth);
    list.Add("BorderColor", gui::ColorText(m_BorderColor), m_BorderColor);
    list.Add("DefaultRowHeight", std::to_string(m_RowHeight), m_RowHeight);
    list.Add("Columns", std::to_string(m_Columns), static_cast<std::int32_t>(m_Columns));
    list.Add("Rows", std::to_string(m_RowCount), static_cast<std::int32_t>(m_RowCount));
    return guiScrollable::GetProperties(list);
}

bool guiGrid::SetProperties(const gui::PropertyList& list)
{
    std::int32_t number = 0;
    // A negative count is no size at all.
    const auto count = [](std::int32_t n) { return static_cast<std::uint32_t>(std::max(n, 0)); };
    if (list.GetInt("Rows", number))
        Resize(count(number), m_Columns);
    if (list.GetInt("Columns", number))
        Resize(m_RowCount, count(number));
    if (list.GetInt("DefaultRowHeight", number)) {
        m_RowHeight = number;
        Resize(m_RowCount, m_Columns);
    }
    if (const gui::Property* p = list.Find("BorderColor")) {
        qwColor color;
        // A typed color is used as it is; otherwise the text is parsed, and text that does not
        // parse changes nothing.
        if (const auto* typed = std::any_cast<qwColor>(&p->value))
            SetBorderColor(*typed);
        else if (gui::ParseColorText(p->text, color))
            SetBorderColor(color);
    }
    if (list.GetInt("BorderWidth", number))
        SetBorderWidth(number);
    if (list.GetInt("BufferWidth", number))
        SetBufferWidth(number);
    bool flag = false;
    if (list.GetBool("RowSelect", flag))
        m_RowSelect = flag;
    if (list.GetBool("PermScrolls", flag))
        m_PermScrolls = flag;
    std::string file;
    if (const gui::Property* p = list.Find("LoadCell")) {
        if (const auto* typed = std::any_cast<gui::ActiveFilename>(&p->value))
            file = typed->path;
        else
            file = p->text;
    }
    // A layout loads only into a selected, valid cell; the cell's old glyph is dropped before the
    // load.
    if (!file.empty() && HasSelection() && ValidCell(m_SelectedCell.y, m_SelectedCell.x)) {
        const std::int32_t row = m_SelectedCell.y, column = m_SelectedCell.x;
        SetCell(row, column, nullptr);
        guiGlyph* root = nullptr;
        // The manager's loader is used when a manager exists, the layout loader directly
        // otherwise.
        if (guiManager* manager = guiManager::GetInstance())
            root = manager->LoadLayout(file);
        else
            root = gui::LoadLayout(file).root;
        if (root) {
            // Device objects are created before the glyph enters the cell.
            root->CreateDeviceObjectsPass();
            SetCell(row, column, root);
        }
    }
    return guiScrollable::SetProperties(list);
}

// ---- Cells ----

bool guiGrid::ValidCell(std::int32_t row, std::int32_t column) const
{
    // Negative values are rejected before the casts, so they cannot wrap to large unsigned
    // indexes.
    return row >= 0 && column >= 0 && static_cast<std::uint32_t>(row) < m_RowCount &&
           static_cast<std::uint32_t>(column) < m_Columns;
}

const guiGridCell* guiGrid::FindCell(std::int32_t row, std::int32_t column) const
{
    return ValidCell(row, column) ? &m_RowList[row].Cells[column] : nullptr;
}

void guiGrid::SetCell(std::int32_t row, std::int32_t column, guiGlyph* glyph)
{
    // One past the last row or column is allowed and appends it: with 3 rows, SetCell(3, 0, g)
    // adds a fourth row and fills its first cell.
    if (row < 0 || column < 0 || static_cast<std::uint32_t>(row) > m_RowCount ||
        static_cast<std::uint32_t>(column) > m_Columns)
        return;
    if (static_cast<std::uint32_t>(row) == m_RowCount)
        AddRow();
    if (static_cast<std::uint32_t>(column) == m_Columns)
        AddColumn();
    if (!ValidCell(row, column))
        return; // the append was refused
    guiGridCell& cell = m_RowList[row].Cells[column];
    // The old glyph is taken out of the cell before it is dropped, so RemoveChild does not find it
    // there.
    if (guiGlyph* old = std::exchange(cell.Glyph, nullptr))
        DropCellGlyph(old);
    guiGridCell& fresh = m_RowList[row].Cells[column];
    fresh.Glyph = glyph;
    fresh.Column = column;
    if (!glyph)
        return;
    glyph->SetClipMode(1);
    AddChild(glyph);
    // Cell glyphs are never written with the grid's record.
    glyph->SetSaved(false);
    // The row is queued so the next BeginUpdate places the glyph even outside the view.
    m_ChangedRows.push_back(static_cast<std::uint32_t>(row));
}

guiGlyph* guiGrid::GetCell(std::int32_t row, std::int32_t column) const
{
    const guiGridCell* cell = FindCell(row, column);
    return cell ? cell->Glyph : nullptr;
}

guiGlyph* guiGrid::GetSelectedCell() const
{
    // The selection stores the column in x and the row in y.
    return GetCell(m_SelectedCell.y, m_SelectedCell.x);
}

void guiGrid::SetCellData(std::int32_t row, std::int32_t column, std::any value)
{
    if (ValidCell(row, column))
        m_RowList[row].Cells[column].Data = std::move(value);
}

std::any guiGrid::GetSelectedData() const
{
    const guiGridCell* cell = FindCell(m_SelectedCell.y, m_SelectedCell.x);
    // A copy of the value, or an empty any without a valid selection.
    return cell ? cell->Data : std::any();
}

void guiGrid::SetCellSelectable(std::int32_t row, std::int32_t column, bool selectable)
{
    if (ValidCell(row, column))
        m_RowList[row].Cells[column].Selectable = selectable;
}

void guiGrid::SetColumnSelectable(std::int32_t column, bool selectable)
{
    // An invalid column turns each call into a no-op.
    for (std::uint32_t row = 0; row < m_RowCount; ++row)
        SetCellSelectable(static_cast<std::int32_t>(row), column, selectable);
}

// ---- Structure ----

void guiGrid::Relayout()
{
    RebuildLines();
    UpdateHorizontalMetrics();
    UpdateVerticalRange();
}

void guiGrid::SetColumnWidth(std::int32_t column, std::int32_t width)
{
    // An unchanged width returns before anything is marked dirty.
    if (column < 0 || static_cast<std::uint32_t>(column) >= m_Columns || m_ColumnList[column].Width == width)
        return;
    m_ColumnList[column].Width = width;
    SetDirty(true);
    RebuildLines();
    UpdateHorizontalMetrics();
}

void guiGrid::SetRowHeight(std::int32_t row, std::int32_t height)
{
    if (row < 0 || static_cast<std::uint32_t>(row) >= m_RowCount || m_RowList[row].Height == height)
        return;
    m_RowList[row].Height = height;
    RowsChangedFrom(static_cast<std::size_t>(row));
    SetDirty(true);
    // With device objects the lines are rebuilt now; otherwise BeginUpdate does it when it sees
    // m_RelayoutPending.
    if (m_DeviceReady) {
        RebuildLines();
        UpdateHorizontalMetrics();
    } else
        m_RelayoutPending = true;
}

void guiGrid::SetBorderWidth(std::int32_t width)
{
    m_BorderWidth = width;
    if (m_Lines) {
        m_Lines->SetWidth(static_cast<float>(width));
        // A zero width hides the lines entirely.
        m_Lines->SetVisible(width != 0);
    }
}

void guiGrid::SetBorderColor(const qwColor& color)
{
    m_BorderColor = color;
    if (m_Lines)
        m_Lines->SetColor(color);
}

bool guiGrid::Resize(std::uint32_t rows, std::uint32_t columns)
{
    const std::int32_t share =
        columns ? static_cast<std::int32_t>(static_cast<std::uint32_t>(GridPixelSize().x) / columns) : 0;
    // The widths list is capped at kMaxLineSegments entries, so a huge count allocates little
    // before Reset refuses it.
    const std::vector<std::int32_t> widths(std::min<std::uint32_t>(columns, kMaxLineSegments), share);
    return Reset(rows, m_RowHeight, columns, widths);
}

bool guiGrid::Reset(std::uint32_t rows, std::int32_t rowHeight, std::uint32_t columns,
                    std::span<const std::int32_t> widths)
{
    // A count too large for a layout file returns false and leaves the grid unchanged.
    if (static_cast<std::int64_t>(rows) * columns > kMaxCells ||
        static_cast<std::int64_t>(rows) + columns + 2 > kMaxLineSegments)
        return false;
    Clear(false);
    m_ColumnList.clear();
    for (std::uint32_t i = 0; i < columns; ++i)
        m_ColumnList.push_back({i < widths.size() ? widths[i] : 0, 17});
    m_Columns = columns;
    FillRows(rows, rowHeight);
    Relayout();
    return true;
}

void guiGrid::AddRow()
{
    guiGridRow row;
    // A new row copies the last row's height, or the default height for the first row.
    row.Height = m_RowList.empty() ? m_RowHeight : m_RowList.back().Height;
    row.Cells.resize(m_Columns);
    for (std::uint32_t c = 0; c < m_Columns; ++c)
        row.Cells[c].Column = static_cast<std::int32_t>(c);
    m_RowList.push_back(std::move(row));
    ++m_RowCount;
    // The new row is queued for layout, and the line rebuild waits for the next BeginUpdate.
    m_ChangedRows.push_back(m_RowCount - 1);
    m_RelayoutPending = true;
    UpdateVerticalRange();
}

bool guiGrid::InsertRow(std::int32_t row)
{
    if (row < 0 || static_cast<std::uint32_t>(row) > m_RowCount)
        return false;
    // Only the cell count is checked here; the line-segment limit is not.
    if (static_cast<std::int64_t>(m_RowCount + 1) * m_Columns > kMaxCells)
        return false;
    if (static_cast<std::uint32_t>(row) == m_RowCount) {
        AddRow();
        return true;
    }
    guiGridRow fresh;
    fresh.Height = m_RowHeight;
    fresh.Cells.resize(m_Columns);
    for (std::uint32_t c = 0; c < m_Columns; ++c)
        fresh.Cells[c].Column = static_cast<std::int32_t>(c);
    m_RowList.insert(m_RowList.begin() + row, std::move(fresh));
    ++m_RowCount;
    RowsChangedFrom(static_cast<std::size_t>(row));
    LayoutAllRows();
    // The selection follows its row down: selected row 5 becomes 6 when a row is inserted at 3 or
    // at 5.
    if (m_SelectedCell.y >= row)
        ++m_SelectedCell.y;
    SetDirty(true);
    if (m_DeviceReady)
        Relayout();
    else {
        m_RelayoutPending = true;
        UpdateVerticalRange();
    }
    return true;
}

void guiGrid::SetRowHeightOnly(std::int32_t row, std::int32_t height)
{
    if (row < 0 || static_cast<std::uint32_t>(row) >= m_RowCount || m_RowList[row].Height == height)
        return;
    m_RowList[row].Height = height;
    RowsChangedFrom(static_cast<std::size_t>(row));
    // The grid alone: its next update moves and resizes the cells whose rows moved, and marks
    // those. Marking every cell on each of a fold's thousand rows made a fold quadratic.
    m_Dirty = true;
}

void guiGrid::AddColumn()
{
    // A new column copies the last column's width, or takes the grid's whole width when it is the
    // first.
    const std::int32_t width = m_ColumnList.empty() ? GridPixelSize().x : m_ColumnList.back().Width;
    for (guiGridRow& row : m_RowList) {
        guiGridCell cell;
        cell.Column = static_cast<std::int32_t>(m_Columns);
        row.Cells.push_back(std::move(cell));
    }
    m_ColumnList.push_back({width, 17});
    ++m_Columns;
    SetDirty(true);
}

void guiGrid::RemoveRow(std::int32_t row)
{
    if (row < 0 || static_cast<std::uint32_t>(row) >= m_RowCount)
        return;
    // Every glyph of the row leaves through DropCellGlyph, releasing the focus, before the row is
    // erased.
    for (guiGridCell& cell : m_RowList[row].Cells)
        if (guiGlyph* glyph = std::exchange(cell.Glyph, nullptr))
            DropCellGlyph(glyph);
    m_RowList.erase(m_RowList.begin() + row);
    --m_RowCount;
    RowsChangedFrom(static_cast<std::size_t>(row));
    LayoutAllRows();
    Relayout();
    // The bar would be placed from a row that no longer exists.
    if (m_SelectedCell.y >= 0 && static_cast<std::uint32_t>(m_SelectedCell.y) >= m_RowCount)
        ClearSelection(false);
}

void guiGrid::Clear(bool columns)
{
    for (guiGridRow& row : m_RowList)
        for (guiGridCell& cell : row.Cells)
            if (guiGlyph* glyph = std::exchange(cell.Glyph, nullptr))
                DropCellGlyph(glyph);
    ForgetFocusCellWidget();
    // The selection and highlight are reset before the rows go, so no bar is placed from a row
    // that no longer exists.
    ClearSelection(false);
    HideHighlight();
    m_RowList.clear();
    m_RowCount = 0;
    RowsChangedFrom(0);
    LayoutAllRows();
    m_ChangedRows.clear();
    // With columns false the column list and its widths stay for the next rows.
    if (columns) {
        m_ColumnList.clear();
        m_Columns = 0;
    }
    Relayout();
    // An empty grid is scrolled back to its origin.
    ApplyVerticalPosition(0.0f);
    ApplyHorizontalPosition(0.0f);
}

// ---- Selection ----

void guiGrid::SelectCell(std::int32_t row, std::int32_t column, bool notify)
{
    // MoveSelection clears the selection itself for a non-selectable cell; the bar is placed only
    // for a selectable one.
    if (ValidCell(row, column)) {
        MoveSelection(column, row, notify);
        if (m_RowList[row].Cells[column].Selectable) {
            PlaceSelectionBar();
            return;
        }
    }
    ClearSelection(notify);
}

void guiGrid::SelectRow(std::int32_t row, bool notify)
{
    // Selecting a row selects its first cell; a row out of range clears the selection.
    if (row >= 0 && static_cast<std::uint32_t>(row) < m_RowCount)
        SelectCell(row, 0, notify);
    else
        ClearSelection(notify);
}

void guiGrid::ClearSelection(bool notify)
{
    m_SelectedCell = {-1, -1};
    if (m_SelectionBar)
        m_SelectionBar->SetVisible(false);
    if (notify)
        Notify(guiWidgetEvent(guiWidgetEvent::EVENT_SELECTION_CLEARED, this, ""));
}

void guiGrid::MoveSelection(std::int32_t column, std::int32_t row, bool notify)
{
    // The cell is recorded before the check; a non-selectable cell then clears it again without an
    // event.
    m_SelectedCell = {column, row};
    const guiGridCell& cell = m_RowList[row].Cells[column];
    if (!cell.Selectable) {
        ClearSelection(false);
        return;
    }
    auto* widget = static_cast<guiWidget*>(gui::DynamicCast(cell.Glyph, guiWidget::TypeRecord()));
    // Focus moves only when the cell holds a widget other than the one already focused.
    if (widget && widget != m_FocusCellWidget) {
        m_FocusCellWidget = widget;
        if (m_Window)
            m_Window->SetFocus(widget);
    }
    if (notify) {
        // The handlers may change the grid; the event carries its own copy of the data.
        std::any data = m_RowList[row].Cells[column].Data;
        Notify(guiWidgetEvent(guiWidgetEvent::EVENT_CELL_SELECTED, this, "", std::move(data)));
    }
}

std::int32_t guiGrid::TotalWidth() const
{
    std::int32_t total = 0;
    for (const guiGridColumn& column : m_ColumnList)
        total = Add(total, column.Width);
    return total;
}

void guiGrid::PlaceBar(guiRectangle* bar, std::int32_t column, std::int32_t row)
{
    if (!bar)
        return;
    if (!ValidCell(row, column)) {
        bar->SetVisible(false);
        return;
    }
    // The bar's left is the sum of the earlier columns' widths: with widths 50 and 80, column 2
    // starts at 130.
    std::int32_t left = 0;
    for (std::int32_t c = 0; c < column; ++c)
        left = Add(left, m_ColumnList[c].Width);
    const std::int32_t top = Pixels(RowTops()[static_cast<std::size_t>(row)]);
    // With row select the bar spans every column from x 0; otherwise it covers one cell. Both are
    // shifted by the scroll offset into view coordinates.
    const guiCoord size = PixelCoord({m_RowSelect ? TotalWidth() : m_ColumnList[column].Width, m_RowList[row].Height});
    const guiCoord position = PixelCoord({Pixels(static_cast<std::int64_t>(m_RowSelect ? 0 : left) - m_ScrollOffset.x),
                                          Pixels(static_cast<std::int64_t>(top) - m_ScrollOffset.y)});
    // Size and position are set only when they differ from what the bar holds.
    if (bar->GetSize() != size)
        bar->SetSize(size);
    if (bar->GetPosition() != position)
        bar->SetPosition(position);
    bar->SetVisible(true);
}

void guiGrid::PlaceSelectionBar()
{
    if (!HasSelection()) {
        if (m_SelectionBar)
            m_SelectionBar->SetVisible(false);
        return;
    }
    PlaceBar(m_SelectionBar, m_SelectedCell.x, m_SelectedCell.y);
}

void guiGrid::HighlightCell(std::int32_t column, std::int32_t row)
{
    PlaceBar(m_HighlightBar, column, row);
}

void guiGrid::HideHighlight()
{
    if (m_HighlightBar)
        m_HighlightBar->SetVisible(false);
}

// ---- Layout ----

void guiGrid::RebuildLines()
{
    // One segment per row line and per column line: rows plus columns plus 2, capped at
    // kMaxLineSegments, so 10 rows and 3 columns give 15.
    const std::int32_t count = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(m_RowCount) + m_Columns + 2, kMaxLineSegments));
    if (!m_Lines) {
        m_Lines = new guiLines(count, static_cast<float>(m_BorderWidth));
        // Unsaved, so a record never carries the lines; they are built again after every read.
        m_Lines->SetSaved(false);
        AddChild(m_Lines);
    } else {
        m_Lines->ClearPoints();
        m_Lines->SetSegmentCapacity(count);
        m_Lines->SetWidth(static_cast<float>(m_BorderWidth));
    }
    m_Lines->SetColor(m_BorderColor);
}

void guiGrid::UpdateHorizontalMetrics()
{
    m_ScrollStepForward.x = 0;
    m_ScrollStepBack.x = 0;
    // Without a border, rows or lines the steps stay zero and the horizontal range keeps its last
    // value.
    if (m_BorderWidth == 0 || m_RowCount == 0 || !m_Lines)
        return;
    const std::int32_t total = TotalWidth();
    const gui::Point grid = GridPixelSize();
    const std::int32_t view = grid.x;
    // The range is the width overflowing the view: 500 pixels of columns in a 300-pixel view give
    // 200.
    m_ScrollRange.x = total > view ? total - view : 0;
    const std::vector<std::int64_t>& tops = RowTops();
    const std::int64_t offset = m_ScrollOffset.y;
    // Only the row lines that can show (a long list has ten in view, not every row's), and never so
    // many that the column lines find no room.
    std::size_t first = 0, end = m_RowList.size();
    if (m_TopsRise)
        RowsInView(offset, grid.y, first, end);
    // The room left after the columns plus one column lines; the row lines drawn run from first to
    // last inclusive, last included because it is the bottom line of the last row shown.
    const std::size_t room = static_cast<std::size_t>(
        std::max<std::int64_t>(0, kMaxLineSegments - (static_cast<std::int64_t>(m_Columns) + 1)));
    const std::size_t last = std::min(end, first + (room > 0 ? room - 1 : 0));
    m_Lines->ClearPoints();
    // Lines are drawn in view coordinates, starting at minus the horizontal scroll.
    gui::Point p{Pixels(-static_cast<std::int64_t>(m_ScrollOffset.x)), 0};
    for (std::size_t i = first; i <= last && room > 0; ++i) {
        p.y = Pixels(tops[i] - offset);
        m_Lines->AddSegment(PixelCoord(p), PixelCoord({Add(p.x, total), p.y}));
    }
    // Every column line runs from the top of the view down to the bottom of the last row.
    p.y = Pixels(tops.back() - offset);
    bool remembered = false;
    std::int32_t lastLeft = 0;
    for (std::uint32_t j = 0; j <= m_Columns; ++j) {
        const std::int32_t x = p.x;
        m_Lines->AddSegment(PixelCoord({x, 0}), PixelCoord({x, p.y}));
        if (j < m_Columns)
            p.x = Add(p.x, m_ColumnList[j].Width);
        // The forward step brings the first column line past the view's right edge into view; the
        // back step reveals the last line left of 0 before a visible one: lines at -50, -10 and 40
        // give a back step of 10.
        if (x > view && m_ScrollStepForward.x == 0)
            m_ScrollStepForward.x = x - view;
        else if (x < 0) {
            lastLeft = x;
            remembered = true;
        } else if (remembered) {
            m_ScrollStepBack.x = -lastLeft;
            remembered = false;
        }
    }
}

const std::vector<std::int64_t>& guiGrid::RowTops() const
{
    const std::size_t rows = m_RowList.size();
    // A changed row count resizes the cache, and entries past the new end stop counting as valid.
    if (m_Tops.size() != rows + 1) {
        m_Tops.resize(rows + 1);
        m_TopsValid = std::min(m_TopsValid, rows + 1);
    }
    // The first top is always 0.
    if (m_TopsValid == 0) {
        m_Tops[0] = 0;
        m_TopsValid = 1;
    }
    // A row of negative height among those worked out again may have been mended.
    if (m_FirstFall != kNoFall && m_FirstFall + 1 >= m_TopsValid)
        m_FirstFall = kNoFall;
    // Tops are extended from the first stale entry: heights 20, 20 and -5 give tops 0, 20, 40 and
    // 35, with the fall at row 2 and m_TopsRise false.
    for (std::size_t i = m_TopsValid; i <= rows; ++i) {
        const std::int32_t height = m_RowList[i - 1].Height;
        m_Tops[i] = m_Tops[i - 1] + height;
        if (height < 0)
            m_FirstFall = std::min(m_FirstFall, i - 1);
    }
    m_TopsValid = rows + 1;
    m_TopsRise = m_FirstFall == kNoFall;
    return m_Tops;
}

void guiGrid::RowsInView(std::int64_t offset, std::int64_t height, std::size_t& first, std::size_t& end) const
{
    const std::vector<std::int64_t>& tops = RowTops();
    const std::size_t rows = m_RowList.size();
    // The first row whose bottom lies below the view's top, up to the first whose top lies at or
    // below the view's bottom.
    first = static_cast<std::size_t>(std::upper_bound(tops.begin() + 1, tops.end(), offset) - tops.begin()) - 1;
    end = static_cast<std::size_t>(std::lower_bound(tops.begin(), tops.begin() + static_cast<std::ptrdiff_t>(rows),
                                                    offset + std::max<std::int64_t>(height, 0)) -
                                   tops.begin());
    // Clamped so first never exceeds the row count and end never falls before first.
    first = std::min(first, rows);
    end = std::max(end, first);
}

void guiGrid::UpdateVerticalRange() const
{
    const std::int32_t view = GridPixelSize().y;
    const std::vector<std::int64_t>& tops = RowTops();
    const std::int64_t total = tops.back();
    m_ScrollRange.y = 0;
    if (m_RowList.empty() || total <= view)
        return;
    if (m_TopsRise) {
        // The last row that starts more than a view above the end; the range ends at its bottom.
        const auto it = std::lower_bound(tops.begin(), tops.end() - 1, total - view);
        const std::size_t n = static_cast<std::size_t>(it - tops.begin()) - 1;
        m_ScrollRange.y = Pixels(tops[n + 1]);
        return;
    }
    // Without rising tops the heights are summed from the end until they pass the view; the same
    // rows give 20, 40 and then 60 at row 2, so the range is 100 - 60 + 20, again 60.
    std::int64_t fromEnd = 0;
    for (std::size_t n = m_RowList.size(); n-- > 0;) {
        fromEnd += m_RowList[n].Height;
        if (fromEnd > view) {
            m_ScrollRange.y = Pixels(total - fromEnd + m_RowList[n].Height);
            return;
        }
    }
}

std::int64_t guiGrid::LayoutCell(guiGridCell& cell, std::int32_t height, gui::Point& cursor, const CellFrame& frame)
{
    // A cell whose column index has no column entry gets width 0 and alignment 0.
    const guiGridColumn* column = cell.Column >= 0 && static_cast<std::size_t>(cell.Column) < m_ColumnList.size()
                                      ? &m_ColumnList[cell.Column]
                                      : nullptr;
    const std::int32_t width = column ? column->Width : 0;
    guiGlyph* glyph = cell.Glyph;
    const gui::Point corner = cursor;
    // The cursor advances even past empty cells, so the cells after them keep their columns.
    cursor.x = Add(cursor.x, width);
    if (!glyph)
        return 0;
    // A glyph in a cell without area is culled, not sized.
    if (width <= 0 || height <= 0) {
        glyph->SetOutOfView(true);
        return 0;
    }
    // Border 2 and buffer 3 give inset 4 and margin 8, so a 100 by 20 cell offers 92 by 12 pixels
    // starting 4 pixels in.
    gui::Point origin{Add(corner.x, frame.inset), Add(corner.y, frame.inset)};
    const gui::Point avail{Pixels(width - frame.margin), Pixels(height - frame.margin)};
    // Every cell is laid out every frame: the stored coordinate is compared first, and resolved
    // only when it is not already those pixels.
    const guiCoord size = PixelCoord(avail);
    if (glyph->GetSize() != size && glyph->ToPixels(glyph->GetSize()) != avail)
        glyph->SetSize(size);
    // The glyph's local rectangle may start away from its origin, so alignment works from its
    // edges, not from its size.
    const gui::Rect r = glyph->GetLocalRect();
    const std::int64_t gw = static_cast<std::int64_t>(r.right) - r.left;
    const std::int64_t gh = static_cast<std::int64_t>(r.bottom) - r.top;
    const std::int32_t align = column ? column->Align : 0;
    // Bits 8, 16 and 32 put the glyph at the top, centre or bottom, and bits 1, 2 and 4 at the
    // left, centre or right; with no bit set the origin stays at the inset corner.
    if (align & 8)
        origin.y = Pixels(static_cast<std::int64_t>(origin.y) - r.top);
    else if (align & 16)
        origin.y = Pixels(origin.y - static_cast<std::int64_t>(gui::ToPixelInt(r.top - (avail.y - gh) * 0.5)));
    else if (align & 32)
        origin.y = Pixels(origin.y - (gh + r.top - avail.y));
    if (align & 1)
        origin.x = Pixels(static_cast<std::int64_t>(origin.x) - r.left);
    else if (align & 2)
        origin.x = Pixels(origin.x - static_cast<std::int64_t>(gui::ToPixelInt(r.left - (avail.x - gw) * 0.5)));
    else if (align & 4)
        origin.x = Pixels(origin.x - (gw + r.left - avail.x));
    const guiCoord position = PixelCoord(origin);
    if (glyph->GetPosition() != position && glyph->ToPixels(glyph->GetPosition()) != origin) {
        glyph->SetPosition(position);
        glyph->SetDirty(true);
    }
    const gui::Rect placed{Add(r.left, origin.x), Add(r.top, origin.y), Add(r.right, origin.x),
                           Add(r.bottom, origin.y)};
    // The glyph shows when it has area and overlaps the view from 0 to its width and height.
    const bool meets = placed.left < placed.right && placed.top < placed.bottom && placed.left < frame.view.x &&
                       placed.right > 0 && placed.top < frame.view.y && placed.bottom > 0;
    glyph->SetOutOfView(!meets);
    // The return is how far the glyph reaches above its row's top or below its bottom, 0 when it
    // stays inside; BeginUpdate widens the rows in view by the largest one.
    return std::max<std::int64_t>({0, static_cast<std::int64_t>(corner.y) - placed.top,
                                   static_cast<std::int64_t>(placed.bottom) - corner.y - height});
}

void guiGrid::LayoutRow(std::size_t row, std::int32_t top, std::int32_t left, const CellFrame& frame)
{
    gui::Point cursor{left, top};
    guiGridRow& r = m_RowList[row];
    for (guiGridCell& cell : r.Cells)
        m_Reach = std::max(m_Reach, LayoutCell(cell, r.Height, cursor, frame));
}

void guiGrid::BeginUpdate(gui::UpdateContext& context)
{
    // Lines deferred by row changes before device objects existed are built here.
    if (m_RelayoutPending) {
        RebuildLines();
        UpdateHorizontalMetrics();
        m_RelayoutPending = false;
    }
    PlaceSelectionBar();
    m_ScrollStepForward.y = 0;
    m_ScrollStepBack.y = 0;
    // Half the border when it is wider than 1 pixel, else 1.
    const double b = m_BorderWidth > 1 ? m_BorderWidth * 0.5 : 1.0;
    const CellFrame frame{GridPixelSize(), gui::ToPixelInt(m_BufferWidth + b),
                          static_cast<std::int64_t>(m_BorderWidth) + 2 * static_cast<std::int64_t>(m_BufferWidth)};
    const std::int32_t left = Pixels(-static_cast<std::int64_t>(m_ScrollOffset.x));
    const std::vector<std::int64_t>& tops = RowTops();
    const std::size_t rows = m_RowList.size();
    const std::int64_t offset = m_ScrollOffset.y;
    // The frame is the same when the view size, the inset, the margin, the horizontal scroll and
    // the columns all match the last full layout.
    const bool sameFrame = frame.view == m_LaidFrame.view && frame.inset == m_LaidFrame.inset &&
                           frame.margin == m_LaidFrame.margin && left == m_LaidFrame.left &&
                           SameColumns(m_ColumnList, m_LaidFrame.columns);
    std::size_t first = 0, end = rows;
    // A full layout runs when forced, when the frame differs, or when a negative height makes the
    // binary searches unsound.
    if (m_LayoutAll || !sameFrame || !m_TopsRise) {
        // Every row, as the rows moved, the cells changed size or a row runs backwards.
        m_Reach = 0;
        std::int32_t top = Pixels(-offset);
        for (std::size_t r = 0; r < rows; ++r) {
            LayoutRow(r, top, left, frame);
            const std::int32_t bottom = Add(top, m_RowList[r].Height);
            // Forward is the bottom of the first row reaching into the view; back is the distance
            // to the last row starting above it.
            if (m_ScrollStepForward.y == 0 && bottom > 0)
                m_ScrollStepForward.y = bottom;
            if (top < 0)
                m_ScrollStepBack.y = -top;
            top = bottom;
        }
        if (m_TopsRise)
            RowsInView(offset - m_Reach, frame.view.y + 2 * m_Reach, first, end);
        if (!sameFrame && m_Lines)
            UpdateHorizontalMetrics();
        m_LaidFrame = {frame.view, frame.inset, frame.margin, left, m_ColumnList};
        m_LaidAway.clear();
        // ChildrenToUpdate must find the non-cell children again after a full layout.
        m_OthersStale = true;
    } else {
        // Rows overhanging into the view from either side are included by widening the search by
        // m_Reach.
        RowsInView(offset - m_Reach, frame.view.y + 2 * m_Reach, first, end);
        // Rows that left the view keep their layout, culled.
        const auto cull = [&](std::size_t r) {
            if (r < rows && (r < first || r >= end))
                for (guiGridCell& cell : m_RowList[r].Cells)
                    if (cell.Glyph)
                        cell.Glyph->SetOutOfView(true);
        };
        // Rows laid out last frame, in view or laid away, that now fall outside are culled.
        for (std::size_t r = m_LaidFirst; r < std::min(m_LaidEnd, rows); ++r)
            cull(r);
        for (const std::uint32_t r : m_LaidAway)
            cull(r);
        m_LaidAway.clear();
        for (std::size_t r = first; r < end; ++r)
            LayoutRow(r, Pixels(tops[r] - offset), left, frame);
        // A new or changed cell elsewhere is laid out once: its glyph is placed (culled) and its
        // reach known.
        for (const std::uint32_t r : m_ChangedRows)
            if (r < rows && (r < first || r >= end)) {
                LayoutRow(r, Pixels(tops[r] - offset), left, frame);
                m_LaidAway.push_back(r);
            }
        ScrollSteps(tops, rows, offset, m_ScrollStepForward.y, m_ScrollStepBack.y);
    }
    m_LayoutAll = false;
    // Changed rows are consumed here; those set after this point are picked as they are by
    // ChildrenToUpdate.
    m_ChangedRows.clear();
    m_LaidFirst = first;
    m_LaidEnd = end;
    guiScrollable::BeginUpdate(context);
    // The vertical range is worked out again only when something marked the grid dirty.
    if (m_Dirty)
        UpdateVerticalRange();
}

const std::vector<std::uint32_t>* guiGrid::ChildrenToUpdate()
{
    // The non-cell children are listed again only when marked stale or when the children changed
    // since the last listing.
    if (m_OthersStale || m_OthersAt != ChildChanges()) {
        std::vector<bool> cell(m_Children.size());
        for (const guiGridRow& row : m_RowList)
            for (const guiGridCell& c : row.Cells)
                if (const std::ptrdiff_t at = c.Glyph ? IndexOfChild(c.Glyph) : -1; at >= 0)
                    cell[static_cast<std::size_t>(at)] = true;
        m_OtherChildren.clear();
        for (std::size_t i = 0; i < cell.size(); ++i)
            if (!cell[i])
                m_OtherChildren.push_back(static_cast<std::uint32_t>(i));
        m_OthersAt = ChildChanges();
        m_OthersStale = false;
    }
    // The picks are the non-cell children plus the cells in view, laid away or changed; sorting
    // and removing duplicates passes each child once, in child order.
    m_UpdatePicks.assign(m_OtherChildren.begin(), m_OtherChildren.end());
    const std::size_t rows = m_RowList.size();
    const auto pick = [&](std::size_t r) {
        for (const guiGridCell& c : m_RowList[r].Cells)
            if (c.Glyph && !c.Glyph->IsOutOfView())
                if (const std::ptrdiff_t at = IndexOfChild(c.Glyph); at >= 0)
                    m_UpdatePicks.push_back(static_cast<std::uint32_t>(at));
    };
    for (std::size_t r = m_LaidFirst; r < std::min(m_LaidEnd, rows); ++r)
        pick(r);
    for (const std::uint32_t r : m_LaidAway)
        if (r < rows && (r < m_LaidFirst || r >= m_LaidEnd))
            pick(r);
    // Cells set since this frame's layout have not been placed yet: they take part as they are.
    for (const std::uint32_t r : m_ChangedRows)
        if (r < rows)
            pick(r);
    std::sort(m_UpdatePicks.begin(), m_UpdatePicks.end());
    m_UpdatePicks.erase(std::unique(m_UpdatePicks.begin(), m_UpdatePicks.end()), m_UpdatePicks.end());
    return &m_UpdatePicks;
}

// ---- Scrolling ----

int guiGrid::GetScrollDirections() const
{
    // The range is worked out first; PermScrolls always reports both directions (3), otherwise 1
    // is vertical and 2 horizontal.
    UpdateVerticalRange();
    if (m_PermScrolls)
        return 3;
    return (m_ScrollRange.y > 0 ? 1 : 0) + (m_ScrollRange.x > 0 ? 2 : 0);
}

void guiGrid::ScrollVertical(int step)
{
    // Back moves by the back step, forward only while below the range; the lines are redrawn
    // because the row lines follow the offset.
    if (step == -1)
        m_ScrollOffset.y = Pixels(static_cast<std::int64_t>(m_ScrollOffset.y) - m_ScrollStepBack.y);
    else if (step == 1 && m_ScrollOffset.y < m_ScrollRange.y)
        m_ScrollOffset.y = Pixels(static_cast<std::int64_t>(m_ScrollOffset.y) + m_ScrollStepForward.y);
    UpdateHorizontalMetrics();
    PlaceSelectionBar();
}

void guiGrid::ScrollHorizontal(int step)
{
    if (step == -1)
        m_ScrollOffset.x = Pixels(static_cast<std::int64_t>(m_ScrollOffset.x) - m_ScrollStepBack.x);
    else if (step == 1 && m_ScrollOffset.x < m_ScrollRange.x)
        m_ScrollOffset.x = Pixels(static_cast<std::int64_t>(m_ScrollOffset.x) + m_ScrollStepForward.x);
    UpdateHorizontalMetrics();
    PlaceSelectionBar();
}

void guiGrid::SetVerticalPosition(float fraction)
{
    // The same fraction again changes nothing.
    if (fraction == m_VerticalPosition)
        return;
    // Half of a 60-pixel range is offset 30.
    m_ScrollOffset.y = gui::ToPixelInt(static_cast<double>(fraction) * m_ScrollRange.y);
    UpdateHorizontalMetrics();
    PlaceSelectionBar();
}

void guiGrid::SetHorizontalPosition(float fraction)
{
    if (fraction == m_HorizontalPosition)
        return;
    m_ScrollOffset.x = gui::ToPixelInt(static_cast<double>(fraction) * m_ScrollRange.x);
    UpdateHorizontalMetrics();
    PlaceSelectionBar();
}

float guiGrid::GetVerticalPosition() const
{
    // 0 when there is nothing to scroll.
    return m_ScrollRange.y > 0 ? static_cast<float>(m_ScrollOffset.y) / static_cast<float>(m_ScrollRange.y) : 0.0f;
}

float guiGrid::GetHorizontalPosition() const
{
    return m_ScrollRange.x > 0 ? static_cast<float>(m_ScrollOffset.x) / static_cast<float>(m_ScrollRange.x) : 0.0f;
}

// ---- Input ----

bool guiGrid::CellAtPoint(gui::Point point, std::int32_t& column, std::int32_t& row) const
{
    // The point is moved into content coordinates: less the grid's corner on screen, plus the
    // scroll offset.
    const gui::Point corner = m_DrawOrigin + ToPixels(GetPosition());
    const std::int64_t px = static_cast<std::int64_t>(point.x) - corner.x + m_ScrollOffset.x;
    const std::int64_t py = static_cast<std::int64_t>(point.y) - corner.y + m_ScrollOffset.y;
    const std::vector<std::int64_t>& tops = RowTops();
    std::size_t from = 0, to = m_RowList.size();
    if (m_TopsRise) {
        // The one row whose span can hold py.
        const auto it = std::upper_bound(tops.begin(), tops.end(), py);
        // A point above the first top or at or past the last one lies in no row.
        if (it == tops.begin() || it == tops.end())
            return false;
        from = static_cast<std::size_t>(it - tops.begin()) - 1;
        to = from + 1;
    }
    // Without rising tops every row is tested and the first row whose span holds the point wins.
    for (std::size_t r = from; r < to; ++r) {
        const std::int64_t y = tops[r];
        const std::int64_t bottom = tops[r + 1];
        if (py >= y && py < bottom) {
            std::int64_t x = 0;
            for (std::size_t c = 0; c < m_ColumnList.size(); ++c) {
                const std::int64_t right = x + m_ColumnList[c].Width;
                if (px >= x && px < right) {
                    column = static_cast<std::int32_t>(c);
                    row = static_cast<std::int32_t>(r);
                    return true;
                }
                x = right;
            }
        }
    }
    return false;
}

bool guiGrid::IsRowFullyShown(std::int32_t row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_RowList.size())
        return false;
    const std::vector<std::int64_t>& tops = RowTops();
    const std::int64_t top = tops[static_cast<std::size_t>(row)] - m_ScrollOffset.y;
    const std::int64_t bottom = tops[static_cast<std::size_t>(row) + 1] - m_ScrollOffset.y;
    return top >= 0 && bottom <= GetPixelSize().y;
}

bool guiGrid::OnMouseMove(const gui::MouseData& data)
{
    // One wheel notch is a motion of 120; a smaller one still moves a row.
    if (data.motion[2] != 0.0f && (GetScrollDirections() & 1) != 0) {
        // A motion of 360 moves three rows, 50 still moves one, and positive motion moves up; at
        // most 64 steps are taken.
        const int notches = std::max(1, static_cast<int>(std::abs(data.motion[2]) / 120.0f));
        for (int i = 0; i < notches && i < 64; ++i)
            StepVertical(data.motion[2] > 0.0f ? -1 : 1);
    }
    std::int32_t column = 0, row = 0;
    if (CellAtPoint(data.position, column, row))
        HighlightCell(column, row);
    else
        HideHighlight();
    return guiScrollable::OnMouseMove(data);
}

bool guiGrid::OnMouseButton(int button, const gui::MouseData& data)
{
    std::int32_t column = 0, row = 0;
    if (CellAtPoint(data.position, column, row)) {
        if (button == 0) {
            const float now = guiManager::GetGuiTime();
            // A double click is a left click on the selection, or anywhere on its row with row
            // select, within kDoubleClickTime of the previous left click on a cell; the time is
            // stored on every such click.
            const bool onSelection =
                (m_RowSelect && row == m_SelectedCell.y) || (column == m_SelectedCell.x && row == m_SelectedCell.y);
            const bool quick = now - m_LastClickTime < kDoubleClickTime;
            m_LastClickTime = now;
            if (onSelection && quick)
                Notify(guiWidgetEvent(guiWidgetEvent::EVENT_DOUBLE_CLICK, this, ""));
        } else if (button == 2)
            Notify(guiWidgetEvent(guiWidgetEvent::EVENT_BUTTON3_CLICK, this, ""));
        // A handler may have changed the table under the pointer.
        if (ValidCell(row, column)) {
            MoveSelection(column, row, true);
            if (ValidCell(row, column) && m_RowList[row].Cells[column].Selectable)
                PlaceSelectionBar();
        }
    } else {
        // A click outside every cell clears the selection with an event and takes the focus from a
        // cell widget.
        SelectRow(-1, true);
        if (m_FocusCellWidget) {
            m_FocusCellWidget = nullptr;
            if (m_Window)
                m_Window->SetFocus(nullptr);
        }
    }
    return guiScrollable::OnMouseButton(button, data);
}

void guiGrid::OnFocusLost()
{
    HideHighlight();
    guiScrollable::OnFocusLost();
}

bool guiGrid::OnMouseLeave()
{
    HideHighlight();
    return true;
}

bool guiGrid::HandleArrowKey(const guiMsgKey& key, bool notify)
{
    // Only special keys from kLeft to kDown with a selection; the switch treats any code other
    // than left, up or right as down.
    if (!key.special || key.code < keys::kLeft || key.code > keys::kDown || !HasSelection())
        return false;
    const bool horizontal = key.code == keys::kLeft || key.code == keys::kRight;
    // With row select left and right return false, so the key goes on to the base.
    if (horizontal && m_RowSelect)
        return false;
    std::int32_t column = m_SelectedCell.x, row = m_SelectedCell.y;
    switch (key.code) {
    case keys::kLeft:
        --column;
        break;
    case keys::kUp:
        --row;
        break;
    case keys::kRight:
        ++column;
        break;
    default:
        ++row;
        break;
    }
    // A move off the edge changes nothing but still takes the key.
    if (ValidCell(row, column)) {
        MoveSelection(column, row, notify);
        PlaceSelectionBar();
    }
    return true;
}

bool guiGrid::OnKey(const guiMsgKey& key)
{
    // Keyboard moves select without raising the cell-selected event.
    if (HandleArrowKey(key, false))
        return true;
    return guiScrollable::OnKey(key);
}
