#pragma once
// A table of glyphs in rows and columns: the player list with its difficulty drop-downs, the
// option and help lists, the drop-down's pop-up. Every cell may hold one glyph (a child of the
// grid, which holds its reference) and one data value; the grid sizes and aligns each cell glyph
// in its cell every frame, culls those outside the view, draws grid lines, shows the selection and
// the cell under the pointer with two translucent bars, raises selection, double-click and
// right-click events, moves the selection with the arrow keys and scrolls by whole rows and
// columns. The list box and the tree view derive from it.

#include "gui/core/guiCreateParams.h"
#include "gui/widgets/guiScrollable.h"
#include "render/math/qwColor.h"

#include <any>
#include <cstdint>
#include <span>
#include <vector>

class guiLines;
class guiRectangle;

struct guiGridCell
{
    guiGlyph* Glyph = nullptr; // a child of the grid; the child list holds the reference
    std::any Data;             // passed with the selection event
    std::int32_t Column = 0;
    bool Selectable = true;
};

struct guiGridRow
{
    std::int32_t Height = 0;
    std::vector<guiGridCell> Cells; // one per column
};

struct guiGridColumn
{
    std::int32_t Width = 0;
    std::int32_t Align = 17; // 1 left, 2 centre, 4 right; 8 top, 16 middle, 32 bottom
};

class guiGrid : public guiScrollable
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Grid(); }
    // A record may ask for no more cells and line segments than these.
    static constexpr std::int64_t kMaxCells = 65536;
    static constexpr std::int64_t kMaxLineSegments = 16384;
    static constexpr std::int32_t kSelectionBarId = 100;
    static constexpr std::int32_t kHighlightBarId = 101;
    // Two first-button presses on the selection closer than this (GUI seconds) are a double click.
    static constexpr float kDoubleClickTime = 0.3f;

    // One row 18 high and one column as wide as the grid, with bars and lines.
    guiGrid(const guiCoord& position, const guiCoord& size);
    explicit guiGrid(gui::TextReader& in);
    explicit guiGrid(gui::BinaryReader& in);
    explicit guiGrid(const guiGridParams& params);
    ~guiGrid() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // A cell glyph, bar or the lines removed by anyone leaves the grid's records too.
    int RemoveChild(guiGlyph* child) override;
    // The grid one layer above n, its bars at n: beneath the cells.
    void SetLayer(std::int32_t layer) override;

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // Lays the table out: cell sizes, places, alignment and culling, and the vertical steps. Only
    // the rows that meet the view are laid out each frame, with the rows whose cells changed and
    // those whose glyphs reach beyond their cells; a row out of view keeps its last layout (its
    // glyphs culled) until it comes into view. A change of the rows' order, the columns or the
    // view lays every row out once.
    void BeginUpdate(gui::UpdateContext& context) override;
    void OnFocusLost() override;
    // The wheel steps a grid that needs vertical scrolling by a row a notch, up for a roll away.
    bool OnMouseMove(const gui::MouseData& data) override;
    bool OnMouseButton(int button, const gui::MouseData& data) override;
    bool OnMouseLeave() override;
    bool OnKey(const guiMsgKey& key) override;

    int GetScrollDirections() const override;
    // Offsets are not clamped: a step forward may pass the range by less than a row.
    void ScrollVertical(int step) override;
    void SetVerticalPosition(float fraction) override;
    float GetVerticalPosition() const override;
    void ScrollHorizontal(int step) override;
    void SetHorizontalPosition(float fraction) override;
    float GetHorizontalPosition() const override;

    // Every cell glyph, the selection and the rows; with columns also every column.
    virtual void Clear(bool columns);

    // ---- Cells ----
    // Row Rows or column Columns first appends one; beyond that nothing. The old glyph leaves.
    void SetCell(std::int32_t row, std::int32_t column, guiGlyph* glyph);
    guiGlyph* GetCell(std::int32_t row, std::int32_t column) const;
    guiGlyph* GetSelectedCell() const;
    void SetCellData(std::int32_t row, std::int32_t column, std::any value);
    // Empty without a selection.
    std::any GetSelectedData() const;
    void SetCellSelectable(std::int32_t row, std::int32_t column, bool selectable);
    void SetColumnSelectable(std::int32_t column, bool selectable);
    const guiGridCell* FindCell(std::int32_t row, std::int32_t column) const;

    // ---- Structure ----
    void SetColumnWidth(std::int32_t column, std::int32_t width);
    void SetRowHeight(std::int32_t row, std::int32_t height);
    void SetBorderWidth(std::int32_t width);
    void SetBorderColor(const qwColor& color);
    void SetBufferWidth(std::int32_t width) { m_BufferWidth = width; }
    // Empty cells; every column an equal share of the grid's width. False, with nothing changed,
    // beyond the record limits.
    bool Resize(std::uint32_t rows, std::uint32_t columns);
    // As Resize with its own row height and one width per column (0 for a missing one).
    bool Reset(std::uint32_t rows, std::int32_t rowHeight, std::uint32_t columns, std::span<const std::int32_t> widths);
    // The lines and the scroll range follow at the next update, so a fill of many rows lays the
    // grid out once.
    void AddRow();
    // A column as wide as the last, or as the grid when it has none.
    void AddColumn();
    // A selection whose row is gone is cleared silently.
    void RemoveRow(std::int32_t row);

    // ---- Selection ----
    void SelectCell(std::int32_t row, std::int32_t column, bool notify);
    void SelectRow(std::int32_t row, bool notify);
    void ClearSelection(bool notify);

    std::uint32_t GetColumnCount() const { return m_Columns; }
    std::uint32_t GetRowCount() const { return m_RowCount; }
    const std::vector<guiGridRow>& GetRows() const { return m_RowList; }
    const std::vector<guiGridColumn>& GetColumns() const { return m_ColumnList; }
    gui::Point GetSelection() const { return m_SelectedCell; } // (column, row); -1 for none
    bool HasSelection() const { return m_SelectedCell.y >= 0; }
    std::int32_t GetRowHeight() const { return m_RowHeight; }
    void SetDefaultRowHeight(std::int32_t height) { m_RowHeight = height; }
    std::int32_t GetBorderWidth() const { return m_BorderWidth; }
    const qwColor& GetBorderColor() const { return m_BorderColor; }
    std::int32_t GetBufferWidth() const { return m_BufferWidth; }
    bool GetRowSelect() const { return m_RowSelect; }
    void SetRowSelect(bool on) { m_RowSelect = on; }
    bool GetPermScrolls() const { return m_PermScrolls; }
    void SetPermScrolls(bool on) { m_PermScrolls = on; }
    guiRectangle* GetSelectionBar() const { return m_SelectionBar; }
    guiRectangle* GetHighlightBar() const { return m_HighlightBar; }
    guiLines* GetLines() const { return m_Lines; }
    guiWidget* GetFocusCellWidget() const { return m_FocusCellWidget; }
    gui::Point GetScrollOffset() const { return m_ScrollOffset; }
    gui::Point GetScrollStepForward() const { return m_ScrollStepForward; }
    gui::Point GetScrollStepBack() const { return m_ScrollStepBack; }
    gui::Point GetScrollRange() const { return m_ScrollRange; }
    bool IsRelayoutPending() const { return m_RelayoutPending; }
    // The row's whole height lies inside the grid's own frame as it is scrolled now.
    bool IsRowFullyShown(std::int32_t row) const;

protected:
    // The stream constructors of the kinds derived from the grid build it from position and size
    // (0, 0) first.
    struct FromStream
    {
    };
    explicit guiGrid(FromStream);
    // The grid part of a new list box or tree view: one row of 18 and one column of 100.
    static guiGridParams ListParams();

    // An empty row at index row (Rows appends), as high as the default row height; a selection at
    // or below it moves down with its row. False, with nothing changed, beyond the record limits.
    bool InsertRow(std::int32_t row);
    // The height alone, for a caller that changes many rows and lays the grid out once after.
    void SetRowHeightOnly(std::int32_t row, std::int32_t height);
    void Relayout();
    // The top of every row from the grid's top, the content's height last: kept as rows change, so
    // placing the bars, finding the cell under the pointer and the scroll range walk no rows.
    const std::vector<std::int64_t>& RowTops() const;

    // The arrow keys (control-key flag, 37 to 40) with a selection; true when taken.
    bool HandleArrowKey(const guiMsgKey& key, bool notify);

    void RebuildLines();
    void UpdateHorizontalMetrics();
    void UpdateVerticalRange() const;
    // The selection moves to the cell (indexes valid); an unselectable cell clears it silently.
    void MoveSelection(std::int32_t column, std::int32_t row, bool notify);
    void PlaceSelectionBar();
    void HighlightCell(std::int32_t column, std::int32_t row);
    void HideHighlight();
    // (column, row) under a screen point, or false.
    bool CellAtPoint(gui::Point point, std::int32_t& column, std::int32_t& row) const;
    // The children other than cell glyphs, and the cell glyphs of the rows the last update laid
    // out that are in view: every other child is out of view, so a frame visits about as many
    // children at any length.
    const std::vector<std::uint32_t>* ChildrenToUpdate() override;

private:
    // Lines, metrics, missing bars, vertical range: every constructor but the stream ones.
    void CreateBarsAndLines();
    // Rows of empty cells and the bars named by the record, after the whole record was read.
    void FinishRead(std::int32_t highlightId, std::int32_t selectionId);
    // Fails the read for counts beyond the limits or below 0; the grid keeps no rows or columns.
    template <typename Reader> bool CheckCounts(Reader& in, std::int64_t rows, std::int64_t columns);
    void FillRows(std::uint32_t rows, std::int32_t height);
    // Drops a cell glyph from the children; the focus cell widget goes with it.
    int DropCellGlyph(guiGlyph* glyph);
    void ForgetFocusCellWidget();
    void PlaceBar(guiRectangle* bar, std::int32_t column, std::int32_t row);
    // What every cell of one frame's layout shares: the view's pixel size, the inset of a glyph
    // from its cell's corner and what the border and buffers take from a cell's width and height.
    struct CellFrame
    {
        gui::Point view;
        std::int32_t inset = 0;
        std::int64_t margin = 0;
    };
    // How far the glyph reaches above or below its cell (0 inside it).
    std::int64_t LayoutCell(guiGridCell& cell, std::int32_t height, gui::Point& cursor, const CellFrame& frame);
    // The row's cells; the reach grows to what its glyphs reach beyond it.
    void LayoutRow(std::size_t row, std::int32_t top, std::int32_t left, const CellFrame& frame);
    // The rows [first, end) that meet a view of that height at the vertical offset.
    void RowsInView(std::int64_t offset, std::int64_t height, std::size_t& first, std::size_t& end) const;
    // Rows from row on changed height or place: the kept tops from there are worked out again.
    void RowsChangedFrom(std::size_t row) const { m_TopsValid = std::min(m_TopsValid, row + 1); }
    // Every row is laid out at the next update.
    void LayoutAllRows() { m_LayoutAll = true; }
    std::int32_t TotalWidth() const;
    gui::Point GridPixelSize() const { return ToPixels(GetSize()); }
    bool ValidCell(std::int32_t row, std::int32_t column) const;

    std::uint32_t m_RowCount = 1;
    std::uint32_t m_Columns = 1;
    std::vector<guiGridRow> m_RowList;
    std::vector<guiGridColumn> m_ColumnList;
    bool m_RowSelect = true;
    gui::Point m_SelectedCell{-1, -1}; // (column, row)
    std::int32_t m_RowHeight = 18;
    std::int32_t m_BorderWidth = 2;
    qwColor m_BorderColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t m_BufferWidth = 0;
    guiRectangle* m_SelectionBar = nullptr; // a child
    guiRectangle* m_HighlightBar = nullptr; // a child
    guiWidget* m_FocusCellWidget = nullptr; // a cell glyph, not counted
    gui::Point m_ScrollOffset;
    gui::Point m_ScrollStepForward;
    gui::Point m_ScrollStepBack;
    mutable gui::Point m_ScrollRange; // the vertical part is recomputed whenever it is asked for
    guiLines* m_Lines = nullptr;      // a child
    float m_LastClickTime = 0.0f;
    bool m_RelayoutPending = false;
    bool m_PermScrolls = false;

    mutable std::vector<std::int64_t> m_Tops; // see RowTops
    mutable std::size_t m_TopsValid = 0;      // entries of m_Tops still right
    mutable bool m_TopsRise = true;           // no row has a negative height
    static constexpr std::size_t kNoFall = static_cast<std::size_t>(-1);
    mutable std::size_t m_FirstFall = kNoFall; // the first row of negative height
    bool m_LayoutAll = true;
    std::size_t m_LaidFirst = 0, m_LaidEnd = 0;   // the rows laid out by the last update
    std::vector<std::uint32_t> m_ChangedRows;     // rows whose cells changed since the last layout
    std::vector<std::uint32_t> m_LaidAway;        // rows outside [m_LaidFirst, m_LaidEnd) laid out then
    std::vector<std::uint32_t> m_OtherChildren;   // indexes of the children that are no cell glyphs
    std::uint64_t m_OthersAt = ~std::uint64_t{0}; // the children's change count they were found at
    bool m_OthersStale = true;                    // the rows were replaced since
    std::vector<std::uint32_t> m_UpdatePicks;     // see ChildrenToUpdate
    // The most any glyph laid out since the last whole layout reaches beyond its cell: rows that
    // near the view are laid out with those in it, as their glyphs may show there.
    std::int64_t m_Reach = 0;
    struct LaidFrame
    {
        gui::Point view;
        std::int32_t inset = 0;
        std::int64_t margin = 0;
        std::int32_t left = 0;
        std::vector<guiGridColumn> columns;
    } m_LaidFrame; // what the last layout was made for
};
