/*
 * Builds the gallery window in code: a full-window background image first, then one named instance
 * of each kind, placed in consecutive cells of a five by five grid. Composite kinds (scroller,
 * border, background, caption) are built by handing the wrapped glyph to the wrapper's constructor
 * or setter. GalleryKinds lists the kinds in the same order as the cells, after the window, and
 * GalleryName gives the name every instance is set to and later found by. BuildGalleryPanel makes
 * the tree the proxy's file holds. FillGallery adds list items, grid cells and tree items after
 * loading, finding each target by name and skipping any it cannot find.
 */
#include "tests/support/gui/Gallery.h"

#include "gui/decorators/guiBackground.h"
#include "gui/decorators/guiBorder.h"
#include "gui/decorators/guiCaption.h"
#include "gui/decorators/guiScroller.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiCursor.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/widgets/guiProxy.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiSplitFrame.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/widgets/guiTreeView.h"
#include "gui/windows/guiWindow.h"

namespace bftest {

namespace {

namespace kinds = gui::kinds;

// The cells: five across and five down, 160 x 120 each; an instance stands 10 pixels in.
constexpr float kCellWidth = 160, kCellHeight = 120, kInset = 10;

// Column is index % 5 and row is index / 5; index 7 gives column 2, row 1, so (2*160 + 10, 120 +
// 10) = (330, 130). The last index used, 23, gives (490, 490), and a 100-pixel-high instance there
// ends at 590, inside the 600-pixel window.
guiCoord Cell(int index, float dx = 0, float dy = 0)
{
    return guiCoord(static_cast<float>(index % 5) * kCellWidth + kInset + dx,
                    static_cast<float>(index / 5) * kCellHeight + kInset + dy);
}

// Returns the same pointer it was given, so construction, naming and AddChild fit in one
// expression.
template <typename T> T* Named(T* glyph, const qwTypeRecord& kind)
{
    glyph->SetName(GalleryName(kind));
    return glyph;
}

// Only the file, size and colour are set; every other field keeps the parameter block's default.
guiImageParams Picture(const char* file, float w, float h, const qwColor& color = qwColor(1, 1, 1, 1))
{
    guiImageParams params;
    params._Filename = file;
    params._Size = guiCoord(w, h);
    params._ForeColor = color;
    return params;
}

// Made at the origin; each caller moves it into its cell with SetPosition afterwards.
guiPlaceholder* Inner(const char* name, float w, float h)
{
    auto* placeholder = new guiPlaceholder(guiCoord(0, 0), guiCoord(w, h));
    placeholder->SetName(name);
    return placeholder;
}

// Filled with no border, so only the fill colour shows.
guiRectangle* Box(float x, float y, float w, float h, const qwColor& fill)
{
    auto* box = new guiRectangle(guiCoord(x, y), guiCoord(w, h));
    box->SetFilled(true);
    box->SetFillColor(fill);
    box->SetBorderWidth(0);
    return box;
}

} // namespace

std::vector<const qwTypeRecord*> GalleryKinds()
{
    // The order after the window matches the order BuildGallery fills its cells in, Image in cell
    // 0 through Cursor in cell 23, so a kind's cell index is its place in this list minus one.
    return {&kinds::Window(),   &kinds::Image(),      &kinds::Text(),        &kinds::TextBox(),    &kinds::DisplayBox(),
            &kinds::Button(),   &kinds::CheckBox(),   &kinds::OptionGroup(), &kinds::Slider(),     &kinds::ScrollBar(),
            &kinds::Scroller(), &kinds::ListBox(),    &kinds::DropDown(),    &kinds::Grid(),       &kinds::TreeView(),
            &kinds::Lines(),    &kinds::Rectangle(),  &kinds::Border(),      &kinds::Background(), &kinds::Caption(),
            &kinds::Group(),    &kinds::SplitFrame(), &kinds::Placeholder(), &kinds::Proxy(),      &kinds::Cursor()};
}

std::string GalleryName(const qwTypeRecord& kind)
{
    // The first and last characters of the kind's name are dropped, so a name such as "[Button]"
    // gives "gallery Button".
    const std::string& section = kind.GetName();
    return "gallery " + section.substr(1, section.size() - 2);
}

guiWindow* BuildGallery()
{
    auto* window = new guiWindow(kGalleryWindowName, guiCoord(0, 0), guiCoord(800, 600), 9);
    // The window's background picture, behind every cell.
    guiImageParams backdrop = Picture("", 0, 0, qwColor(0.12f, 0.16f, 0.22f, 1));
    // An empty file name and zero size from Picture, then the size replaced by guiCoord's
    // three-value form; the split frame's two slots are built the same way.
    backdrop._Size = guiCoord(1, 1, 1);
    auto* back = new guiImage(backdrop);
    back->SetName("gallery background");
    window->AddChild(back);

    int cell = 0;
    guiImageParams icon = Picture("Icon_Plus.tga", 64, 64);
    // cell++ hands out the current index and moves on, so the instances take cells 0, 1, 2 and so
    // on in the order they are added.
    icon._Position = Cell(cell++);
    window->AddChild(Named(new guiImage(icon), kinds::Image()));

    guiTextParams text;
    text._Text = "Some text";
    text._Position = Cell(cell++);
    auto* words = Named(new guiText(text), kinds::Text());
    // The text's size is set after construction, because guiTextParams gives only its position
    // here.
    words->SetSize(guiCoord(140, 20));
    window->AddChild(words);

    guiTextBoxParams box;
    box._Text = "A text box";
    box._Size = guiCoord(140, 24);
    box._Position = Cell(cell++);
    box._ForeColor = qwColor(1, 0.9f, 0.5f, 1);
    window->AddChild(Named(new guiTextBox(box), kinds::TextBox()));

    auto* display = Named(new guiDisplayBox(Cell(cell++), guiCoord(140, 100)), kinds::DisplayBox());
    // The display string mixes text runs and an image in the display box's own markup, so one
    // instance shows several runs.
    display->SetDisplay("<text color 1 0 0 1>A red run</text><text> and </text>"
                        "<image filename \"Icon_Minus.tga\" align 1>");
    window->AddChild(display);

    window->AddChild(Named(new guiButton(Cell(cell++), guiCoord(140, 40)), kinds::Button()));

    auto* check = Named(new guiCheckBox(Cell(cell++), guiCoord(20, 20)), kinds::CheckBox());
    check->SetChecked(true, false);
    window->AddChild(check);

    auto* options = Named(new guiOptionGroup(Cell(cell++), guiCoord(140, 100)), kinds::OptionGroup());
    for (int i = 0; i < 3; ++i) {
        auto* option = new guiCheckBox(guiCoord(0, static_cast<float>(i) * 30), guiCoord(20, 20));
        option->SetName("option " + std::to_string(i + 1));
        options->AddChild(option);
    }
    // The three options are named "option 1" to "option 3" from i + 1, so "option 2" is the middle
    // one, at y = 30.
    options->SetSelection("option 2", false);
    window->AddChild(options);

    // The slider takes its picture at construction; its position, size, range and value are set
    // afterwards.
    auto* slider = Named(new guiSlider(Picture("UI_ScrollHSlider_N.bmp", 24, 16), true), kinds::Slider());
    slider->SetPosition(Cell(cell++));
    slider->SetSize(guiCoord(140, 16));
    slider->SetRange(guiCoord(12, 0), guiCoord(128, 0));
    slider->SetValue(0.5f, false);
    window->AddChild(slider);

    window->AddChild(Named(new guiScrollBar(Cell(cell++), guiCoord(16, 100)), kinds::ScrollBar()));

    // The cell position goes to the scroller's parameters, while the wrapped list stands at (0, 0)
    // and carries its own name so FillGallery can find it through the wrapper.
    guiScrollBarParams bars;
    bars._Position = Cell(cell++);
    auto* scrolled = new guiListBox(guiCoord(0, 0), guiCoord(140, 100));
    scrolled->SetName(kGalleryScrolledList);
    scrolled->SetForeColor(qwColor(1, 1, 1, 1));
    window->AddChild(Named(new guiScroller(scrolled, bars), kinds::Scroller()));

    auto* list = Named(new guiListBox(Cell(cell++), guiCoord(140, 100)), kinds::ListBox());
    list->SetForeColor(qwColor(1, 1, 1, 1));
    window->AddChild(list);

    window->AddChild(Named(new guiDropDown(Cell(cell++), guiCoord(140, 24)), kinds::DropDown()));

    auto* grid = Named(new guiGrid(Cell(cell++), guiCoord(140, 60)), kinds::Grid());
    grid->Resize(3, 3);
    grid->SetBorderColor(qwColor(0.7f, 0.7f, 0.7f, 1));
    window->AddChild(grid);

    window->AddChild(Named(new guiTreeView(Cell(cell++), guiCoord(140, 100)), kinds::TreeView()));

    // The points count from the lines' own place.
    auto* lines = Named(new guiLines(2, 3.0f), kinds::Lines());
    // With the points counted from the lines' own place, the two segments run corner to corner of
    // the 140 x 100 area: (0, 0) to (140, 100) and (0, 100) to (140, 0).
    lines->SetPosition(Cell(cell++));
    lines->SetSize(guiCoord(140, 100));
    lines->SetColor(qwColor(1, 1, 0, 1));
    lines->AddSegment(guiCoord(0, 0), guiCoord(140, 100));
    lines->AddSegment(guiCoord(0, 100), guiCoord(140, 0));
    window->AddChild(lines);

    auto* rectangle = Named(new guiRectangle(Cell(cell++), guiCoord(140, 100)), kinds::Rectangle());
    rectangle->SetFilled(true);
    rectangle->SetFillColor(qwColor(0.2f, 0.6f, 0.9f, 1));
    rectangle->SetBorderColor(qwColor(1, 0.5f, 0, 1));
    rectangle->SetBorderWidth(4);
    window->AddChild(rectangle);

    auto* border = Named(new guiBorder(), kinds::Border());
    guiPlaceholder* framed = Inner("gallery Border widget", 120, 80);
    // The extra 10 pixels in each direction centre the 120 x 80 placeholder in the usual 140 x 100
    // area: 10 + 120 + 10 = 140 and 10 + 80 + 10 = 100.
    framed->SetPosition(Cell(cell++, 10, 10));
    border->SetWidget(framed);
    border->SetWidth(3);
    border->SetColor(qwColor(0.9f, 0.9f, 0.9f, 1));
    window->AddChild(border);

    guiPlaceholder* behind = Inner("gallery Background widget", 140, 100);
    behind->SetPosition(Cell(cell++));
    // Zero size and tiling on: the picture is repeated behind the wrapped placeholder.
    guiImageParams tile = Picture("UI_ScrollBack.bmp", 0, 0);
    tile._Tiling = true;
    window->AddChild(Named(new guiBackground(behind, tile), kinds::Background()));

    guiPlaceholder* labelled = Inner("gallery Caption widget", 140, 100);
    labelled->SetPosition(Cell(cell++));
    guiTextParams label;
    label._Text = "Caption";
    label._Position = guiCoord(40, 40);
    // The caption's text sits at (40, 40).
    window->AddChild(Named(new guiCaption(labelled, label), kinds::Caption()));

    auto* group = Named(new guiGroup(Cell(cell++), guiCoord(140, 100)), kinds::Group());
    group->AddChild(Box(10, 10, 60, 40, qwColor(0.3f, 0.8f, 0.3f, 1)));
    window->AddChild(group);

    auto* split = Named(new guiSplitFrame(Cell(cell++), guiCoord(140, 100)), kinds::SplitFrame());
    guiImageParams left = Picture("", 0, 0, qwColor(0.8f, 0.2f, 0.6f, 1));
    left._Size = guiCoord(1, 1, 1);
    guiImageParams right = left;
    right._ForeColor = qwColor(0.2f, 0.8f, 0.6f, 1);
    // Both slots get a solid image of the same shape; the right one is a copy of the left with
    // only its colour changed.
    split->SetSlot(0, new guiImage(left));
    split->SetSlot(1, new guiImage(right));
    window->AddChild(split);

    auto* placeholder = Named(new guiPlaceholder(Cell(cell++), guiCoord(140, 100)), kinds::Placeholder());
    placeholder->AddChild(Box(20, 20, 100, 60, qwColor(0.9f, 0.3f, 0.2f, 1)));
    window->AddChild(placeholder);

    auto* proxy = Named(new guiProxy(Cell(cell++), guiCoord(140, 100)), kinds::Proxy());
    // The loaded tree is never saved: the record holds the name.
    proxy->SetFilename(kGalleryPanelFile);
    window->AddChild(proxy);

    // The cursor is made from its file name and two numbers; its cell is set afterwards.
    auto* cursor = Named(new guiCursor("Cursor.tga", 0, 0), kinds::Cursor());
    cursor->SetPosition(Cell(cell++));
    window->AddChild(cursor);
    // The caller receives the window; nothing here keeps a pointer to it.
    return window;
}

guiGlyph* BuildGalleryPanel()
{
    auto* panel = new guiPlaceholder(guiCoord(0, 0), guiCoord(140, 100));
    panel->SetName("gallery panel");
    // The filled rectangle covers the whole 140 x 100 panel.
    auto* box = Box(0, 0, 140, 100, qwColor(0.5f, 0.4f, 0.8f, 1));
    panel->AddChild(box);
    // The label hangs from the filled rectangle, ordered after its fill, so it draws over the fill.
    guiTextParams text;
    text._Text = "Loaded panel";
    text._Position = guiCoord(10, 40);
    auto* label = new guiText(text);
    box->AddChild(label);
    label->SetChildOrder(1);
    return panel;
}

namespace {

template <typename T> T* Find(guiWindow& window, const std::string& name)
{
    // Looks the glyph up by name, then casts it to T's type record; the callers take a null result
    // as "not found" and skip that fill.
    return static_cast<T*>(gui::DynamicCast(window.FindByName(name), T::TypeRecord()));
}

} // namespace

void FillGallery(guiWindow& window)
{
    // Twelve rows of 18 pixels: more than the scroller's 100 show, so it needs its bar.
    if (auto* list = Find<guiListBox>(window, kGalleryScrolledList))
        for (int i = 1; i <= 12; ++i)
            list->AddItem("Item " + std::to_string(i), std::any(i));
    if (auto* list = Find<guiListBox>(window, GalleryName(kinds::ListBox())))
        for (const char* item : {"First", "Second", "Third"})
            list->AddItem(item);
    if (auto* drop = Find<guiDropDown>(window, GalleryName(kinds::DropDown())))
        for (const char* item : {"Easy", "Medium", "Hard"})
            drop->AddItem(item);
    if (auto* grid = Find<guiGrid>(window, GalleryName(kinds::Grid())))
        for (std::int32_t row = 0; row < 3; ++row)
            for (std::int32_t column = 0; column < 3; ++column) {
                guiTextParams cell;
                // A column letter and a one-based row number: row 0, column 2 gives "C1".
                cell._Text = std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
                grid->SetCell(row, column, new guiText(cell));
            }
    // A parent and its two children, added depth first.
    if (auto* tree = Find<guiTreeView>(window, GalleryName(kinds::TreeView()))) {
        guiTextParams label;
        label._Text = "Machines";
        // A null parent adds a top-level item; the returned item is the parent of the next two.
        // The one parameter block is reused, with only its text changed before each call.
        guiTreeView::Item* machines = tree->AddItem(nullptr, label);
        label._Text = "Crane";
        tree->AddItem(machines, label);
        label._Text = "Loader";
        tree->AddItem(machines, label);
    }
}

guiGlyph* FindGalleryInstance(guiWindow& window, const qwTypeRecord& kind)
{
    // The window is matched by address because it is the root, not a named child; every other kind
    // is looked up by its gallery name.
    if (&kind == &kinds::Window())
        return &window;
    return window.FindByName(GalleryName(kind));
}

} // namespace bftest
