// What lists cost: a frame (update pass and draw) of a live list box of 1,000 to 100,000 items with
// 10 in view, as ratios to the list of 100 (only the rows near the view are laid out, so the
// frame must cost about the same at any length); the 1,000th AddItem against the 10th; the fill of
// 10,000 items against the fill of 1,000 (linear: the lines and the scroll range follow once per
// frame, not once per row); folding and unfolding a tree item of 3,000 children against one of 30,
// each with the frame that shows it (each child's row once, the grid laid out once); and the heap
// a shown list of 10,000 items holds per item (at most 1 KB each beyond its text). On the null
// device with its call log off, in the "System" font.
//
// Each comparison runs in paired repetitions: inside a repetition both sides are timed in
// alternation on the thread's processor clock, so whatever else the shared machine does falls on
// both alike; a side's work is checked after it ran, and the ratio printed is the median of the
// repetitions' ratios.

#include <cstdio>
#include <functional>
#include <string>

#include "bench/gui/GuiBenchRig.h"
#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiTreeView.h"

namespace {

constexpr int kRepetitions = 15;

// Every item's text is as long as every other's, so lists of any length draw the same quads.
std::string ItemText(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "player %06d", i);
    return text;
}

struct Rig : bfbench::GuiBenchRig
{
    // A window of its own, so that each side of a comparison has its frame to itself.
    guiWindow* NewWindow()
    {
        auto* w = new guiWindow("list", guiCoord(0, 0), guiCoord(800, 600), 9);
        gui->AddWindow(w);
        return w;
    }
    // A list ten rows high in the window, its device objects made, holding count items.
    static guiListBox* NewList(guiWindow* in, int count)
    {
        auto* list = new guiListBox(guiCoord(10, 10), guiCoord(300, 180));
        in->AddChild(list);
        for (int i = 0; i < count; ++i)
            list->AddItem(ItemText(i), i);
        return list;
    }
    // A tree whose first item holds count children.
    static guiTreeView* NewTree(guiWindow* in, int count, guiTreeView::Item*& parent)
    {
        auto* tree = new guiTreeView(guiCoord(10, 10), guiCoord(300, 180));
        in->AddChild(tree);
        guiTextParams text;
        text._Text = "machines";
        parent = tree->AddItem(nullptr, text);
        for (int i = 0; i < count; ++i) {
            text._Text = ItemText(i);
            tree->AddItem(parent, text);
        }
        return tree;
    }
    static void FrameOf(guiWindow* w)
    {
        gui::RunWindowPass(*w, 0.01f);
        w->Draw();
    }
    // Draw calls and primitives the device has drawn so far.
    std::pair<std::uint64_t, std::uint64_t> Drawn() const
    {
        gfx::TestControl* control = graphics->GetDevice()->GetTestControl();
        return {control->DrawCalls(), control->Primitives()};
    }
};

bfbench::BenchWindow g_host;
Rig g_rig;

// Rows of the list whose item is laid out in view.
int Shown(const guiListBox* list)
{
    int count = 0;
    for (std::uint32_t row = 0; row < list->GetRowCount(); ++row)
        count += !list->GetCell(static_cast<std::int32_t>(row), 0)->IsCulled();
    return count;
}

// A frame of a list of `items` against one of `base`: each side in its own window, the middle
// row selected; the draws of each side's frames must be equal in calls and primitives.
void CompareFrames(int items, int base, double target)
{
    guiWindow* a = g_rig.NewWindow();
    guiWindow* b = g_rig.NewWindow();
    guiListBox* big = Rig::NewList(a, items);
    guiListBox* small = Rig::NewList(b, base);
    big->SelectRow(items / 2, false);
    small->SelectRow(base / 2, false);
    for (int i = 0; i < 20; ++i) {
        Rig::FrameOf(a);
        Rig::FrameOf(b);
    }
    bfbench::PairedRuns runs;
    runs.SetCheck("both lists show 10 rows and the frames of both draw as many calls and primitives");
    // Blocks of frames, each timed whole: the processor clock costs a system call a reading.
    constexpr int kRounds = 8, kFrames = 50;
    for (int r = 0; r < kRepetitions; ++r) {
        double time[2] = {0, 0};
        std::pair<std::uint64_t, std::uint64_t> drawn[2] = {};
        for (int round = 0; round < 2 * kRounds; ++round) {
            const int s = (round + r) % 2; // 0: the long list, 1: the base
            guiWindow* w = s == 0 ? a : b;
            const auto before = g_rig.Drawn();
            const double t0 = runs.Now();
            for (int i = 0; i < kFrames; ++i)
                Rig::FrameOf(w);
            time[s] += runs.Now() - t0;
            const auto after = g_rig.Drawn();
            drawn[s].first += after.first - before.first;
            drawn[s].second += after.second - before.second;
        }
        runs.Record(time[0] / (kRounds * kFrames), time[1] / (kRounds * kFrames),
                    drawn[0] == drawn[1] && drawn[0].first > 0 && Shown(big) == 10 && Shown(small) == 10);
    }
    const std::string label = "frame: " + std::to_string(items) + " items / " + std::to_string(base);
    runs.Print(label.c_str(), target, bfbench::PairedRuns::Unit::Micro);
    g_rig.gui->DestroyWindow(a);
    g_rig.gui->DestroyWindow(b);
    g_rig.gui->Update(0.0f);
}

// The adds that make a list hold before + 1 .. before + 8 items, over lists filled without timing.
void CompareAdds()
{
    guiWindow* w = g_rig.NewWindow();
    bfbench::PairedRuns runs;
    runs.SetCheck("each list ends holding its 8 added items");
    constexpr int kLists = 20, kAdds = 8;
    for (int r = 0; r < kRepetitions; ++r) {
        double t[2] = {0, 0};
        bool ok = true;
        for (int l = 0; l < 2 * kLists; ++l) {
            const int s = (l + r) % 2; // 0: the 1,000th, 1: the 10th
            const int before = s == 0 ? 999 : 9;
            guiListBox* list = Rig::NewList(w, before);
            const double t0 = runs.Now();
            for (int i = 0; i < kAdds; ++i)
                list->AddItem(ItemText(before + i), before + i);
            t[s] += runs.Now() - t0;
            ok = ok && list->GetItemCount() == before + kAdds;
            w->RemoveChild(list);
        }
        runs.Record(t[0] / (kLists * kAdds), t[1] / (kLists * kAdds), ok);
    }
    runs.Print("AddItem: 1,000th / 10th", 150.0, bfbench::PairedRuns::Unit::Micro);
    g_rig.gui->DestroyWindow(w);
    g_rig.gui->Update(0.0f);
}

// One fill of 10,000 items with the frame that shows it, against ten fills of 1,000; each list is
// dropped without timing.
void CompareFills()
{
    guiWindow* w = g_rig.NewWindow();
    bfbench::PairedRuns runs;
    runs.SetCheck("every filled list holds all its items and shows 10 rows");
    bool whole = true;
    const auto fill = [w, &whole, &runs](int items, double& time) {
        const double t0 = runs.Now();
        guiListBox* list = Rig::NewList(w, items);
        Rig::FrameOf(w);
        time += runs.Now() - t0;
        whole = whole && list->GetItemCount() == items && Shown(list) == 10;
        w->RemoveChild(list);
    };
    for (int r = 0; r < kRepetitions; ++r) {
        double big = 0, small = 0;
        whole = true;
        bfbench::FillRounds(r, 10000, fill, big, small);
        runs.Record(big / 2, small / 20, whole);
    }
    runs.Print("fill: 10,000 items / 1,000", 12.0);
    g_rig.gui->DestroyWindow(w);
    g_rig.gui->Update(0.0f);
}

// A fold and an unfold of the parent of 3,000 children, each with its frame, against the same of
// 30 children; both trees must fold every child away and show them all again.
void CompareFolds()
{
    guiWindow* a = g_rig.NewWindow();
    guiWindow* b = g_rig.NewWindow();
    guiTreeView::Item *bigParent = nullptr, *smallParent = nullptr;
    guiTreeView* big = Rig::NewTree(a, 3000, bigParent);
    guiTreeView* small = Rig::NewTree(b, 30, smallParent);
    Rig::FrameOf(a);
    Rig::FrameOf(b);
    const auto height = [](const guiTreeView* tree) {
        std::int64_t sum = 0;
        for (const guiGridRow& row : tree->GetRows())
            sum += row.Height;
        return sum;
    };
    bool folds = true;
    const auto foldAndOpen = [&folds, &height](guiWindow* w, guiTreeView* tree, guiTreeView::Item* parent,
                                               int children) {
        return [=, &folds] {
            for (const bool open : {false, true}) {
                parent->Expanded = open;
                tree->SetChildrenVisible(*parent, open);
                tree->RebuildRow(*parent);
                Rig::FrameOf(w);
                const std::int64_t want = guiTreeView::kShownRowHeight * (open ? children + 1 : 1);
                folds = folds && height(tree) == want;
            }
        };
    };
    bfbench::PairedRuns runs;
    runs.SetCheck("each fold leaves one row shown and each unfold every child's");
    for (int r = 0; r < kRepetitions; ++r) {
        folds = true;
        runs.Repetition(10, foldAndOpen(a, big, bigParent, 3000), foldAndOpen(b, small, smallParent, 30),
                        [&folds] { return folds; });
    }
    runs.Print("fold: 3,000 children / 30", 150.0, bfbench::PairedRuns::Unit::Micro);
    g_rig.gui->DestroyWindow(a);
    g_rig.gui->DestroyWindow(b);
    g_rig.gui->Update(0.0f);
}

// Heap bytes per item of a shown list of 10,000 items beyond an empty one, against the bytes of the
// item texts themselves. A small list is shown first, so the renderer's pools already exist as in
// a running game.
void MeasureHeap()
{
    constexpr int kItems = 10000;
    guiWindow* w = g_rig.NewWindow();
    guiListBox* warm = Rig::NewList(w, 20);
    Rig::FrameOf(w);
    w->RemoveChild(warm);
    const std::size_t before = bfbench::HeapInUse();
    guiListBox* list = Rig::NewList(w, kItems);
    Rig::FrameOf(w);
    Rig::FrameOf(w);
    const std::size_t after = bfbench::HeapInUse();
    std::size_t texts = 0;
    for (int i = 0; i < kItems; ++i)
        texts += ItemText(i).size();
    const bool shown = Shown(list) == 10;
    w->RemoveChild(list);
    g_rig.gui->DestroyWindow(w);
    g_rig.gui->Update(0.0f);
    if (before == 0 || after <= before || !shown) {
        std::printf("heap per item of 10,000: not measured (%s)\n", shown ? "no heap statistics" : "list not shown");
        return;
    }
    const double perItem = static_cast<double>(after - before) / kItems;
    const double text = static_cast<double>(texts) / kItems;
    std::printf("heap per item of 10,000: %.0f bytes, %.1f of them text (target <= 1024 beyond the text)%s\n", perItem,
                text, perItem - text <= 1024 ? "" : "  MISSED");
}

} // namespace

int main()
{
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    if (!g_rig.StartGui(g_host)) {
        std::fprintf(stderr, "null device: set-up failed\n");
        return 1;
    }
    // The rig's own window stays out of the frames.
    g_rig.window->SetVisible(false);
    for (const int n : {1000, 10000, 100000})
        CompareFrames(n, 100, 1.5);
    CompareAdds();
    CompareFills();
    CompareFolds();
    MeasureHeap();
    g_rig.StopGui();
    gfx::InstallBackend({});
    return bfbench::ExitStatus();
}
