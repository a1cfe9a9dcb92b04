/*
 * Builds one window of grid-like widgets in code and writes it with the GUI's layout writer, in
 * text or in binary form. Write holds the tree; the public functions choose the form and, for
 * binary, copy the writer's string into a byte vector. The list box and tree view are given an
 * item each, whose texts say they do not reach the record, so readers of the fixture can check
 * that items are left out.
 */
#include "tests/support/gui/GridFixtures.h"

#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiTreeView.h"
#include "gui/windows/guiWindow.h"

namespace bftest {

namespace {

std::string Write(gui::LayoutForm form)
{
    guiWindow window("grids", guiCoord(0, 0), guiCoord(400, 300), 9);
    guiGridParams params;
    params._Name = "table";
    params._Position = guiCoord(10, 10);
    params._Size = guiCoord(200, 100);
    // Three rows and two columns, with one width given for each of the two columns.
    params._Rows = 3;
    params._Columns = 2;
    params._BufferWidth = 1;
    params._RowHeight = guiCoord(0, 20);
    params._ColumnWidths = {guiCoord(120, 0), guiCoord(80, 0)};
    // Set to false, so the written record holds a value other than the one the bare grid starts
    // with.
    params._RowSelect = false;
    auto* grid = new guiGrid(params);
    grid->SetBorderColor(qwColor(0.5f, 0.25f, 1.0f, 1.0f));
    grid->SetPermScrolls(true);
    window.AddChild(grid);

    auto* bare = new guiGrid(guiCoord(10, 150), guiCoord(100, 50));
    bare->SetName("bare");
    // Cleared right after construction, so the fixture also holds a grid in whatever state
    // Clear(true) leaves.
    bare->Clear(true);
    window.AddChild(bare);

    auto* list = new guiListBox(guiCoord(220, 10), guiCoord(150, 120));
    list->SetName("list");
    list->SetForeColor(qwColor(0.0f, 1.0f, 0.0f, 1.0f));
    guiTextParams item;
    item._Font = "Arial";
    // Only the font is set in the item parameters; every other field keeps its default.
    list->SetItemParams(item);
    // Added only to show that list items stay out of the written layout.
    list->AddItem("not saved");
    window.AddChild(list);

    auto* tree = new guiTreeView(guiCoord(220, 150), guiCoord(150, 120));
    tree->SetName("tree");
    guiTextParams label;
    label._Text = "not saved either";
    // A top-level item, added only to show that tree items stay out of the written layout too.
    tree->AddItem(nullptr, label);
    window.AddChild(tree);
    return gui::WriteLayout(window, form);
}

} // namespace

std::string GridKindsText()
{
    return Write(gui::LayoutForm::Text);
}

std::vector<std::uint8_t> GridKindsBinary()
{
    const std::string bytes = Write(gui::LayoutForm::Binary);
    // The string carries its own length, so every byte, zero bytes included, reaches the vector.
    return {bytes.begin(), bytes.end()};
}

} // namespace bftest
