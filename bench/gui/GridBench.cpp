// What lists cost: a frame (update pass and draw) of a live list box of 100 to 100,000 items with
// 10 in view, as ratios to the list of 100 (only the rows near the view are laid out, so the
// frame must cost about the same at any length); the 1,000th AddItem against the 10th; the fill of
// 10,000 items against the fill of 1,000 (linear: the lines and the scroll range follow once per
// frame, not once per row); and folding a tree item of 3,000 children against one of 30 (each
// child's row once, the grid laid out once); and the heap a list of 10,000 items holds per item,
// shown and laid out (at most 1 KB each). On the null device with its call log off, in the
// "System" font.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/HeapInUse.h"
#include "bench/gui/GuiBenchRig.h"
#include "bench/support/RatioReporter.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiTreeView.h"

namespace {

struct Rig : bfbench::GuiBenchRig
{
    // A list ten rows high in the window, its device objects made, holding count items.
    guiListBox* NewList(int count)
    {
        auto* list = new guiListBox(guiCoord(10, 10), guiCoord(300, 180));
        window->AddChild(list);
        for (int i = 0; i < count; ++i)
            list->AddItem("player " + std::to_string(i), i);
        return list;
    }
    // A tree whose first item holds count children.
    guiTreeView* NewTree(int count, guiTreeView::Item*& parent)
    {
        auto* tree = new guiTreeView(guiCoord(10, 10), guiCoord(300, 180));
        window->AddChild(tree);
        guiTextParams text;
        text._Text = "machines";
        parent = tree->AddItem(nullptr, text);
        for (int i = 0; i < count; ++i) {
            text._Text = "machine " + std::to_string(i);
            tree->AddItem(parent, text);
        }
        return tree;
    }
    void Drop(guiGlyph* glyph) { window->RemoveChild(glyph); }
};

bfbench::BenchWindow g_host;
Rig g_rig;

void FrameOf(benchmark::State& state, int items)
{
    guiListBox* list = g_rig.NewList(items);
    list->SelectRow(items / 2, false);
    g_rig.Frame();
    g_rig.Frame();
    for (auto _ : state)
        g_rig.Frame();
    g_rig.Drop(list);
}

// The cost of the adds that make the list hold before + 1 .. before + 8 items; the list is
// filled without timing first.
void AddAt(benchmark::State& state, int before)
{
    for (auto _ : state) {
        state.PauseTiming();
        guiListBox* list = g_rig.NewList(before);
        state.ResumeTiming();
        for (int i = 0; i < 8; ++i)
            list->AddItem("player " + std::to_string(before + i), before + i);
        state.PauseTiming();
        g_rig.Drop(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 8);
}

// A whole fill and the frame that shows it.
void FillOf(benchmark::State& state, int items)
{
    for (auto _ : state) {
        guiListBox* list = g_rig.NewList(items);
        g_rig.Frame();
        state.PauseTiming();
        g_rig.Drop(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// One fold and one unfold of the parent.
void FoldOf(benchmark::State& state, int children)
{
    guiTreeView::Item* parent = nullptr;
    guiTreeView* tree = g_rig.NewTree(children, parent);
    g_rig.Frame();
    for (auto _ : state) {
        for (const bool open : {false, true}) {
            parent->Expanded = open;
            tree->SetChildrenVisible(*parent, open);
            tree->RebuildRow(*parent);
        }
    }
    g_rig.Drop(tree);
}

void Register()
{
    const auto reps = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);
    };
    for (const int n : {10, 100, 1000, 10000, 100000})
        reps(benchmark::RegisterBenchmark(("Frame/" + std::to_string(n)).c_str(),
                                          [n](benchmark::State& s) { FrameOf(s, n); }));
    reps(benchmark::RegisterBenchmark("AddItem/10", [](benchmark::State& s) { AddAt(s, 9); }));
    reps(benchmark::RegisterBenchmark("AddItem/1000", [](benchmark::State& s) { AddAt(s, 999); }));
    for (const int n : {1000, 10000})
        reps(benchmark::RegisterBenchmark(("Fill/" + std::to_string(n)).c_str(),
                                          [n](benchmark::State& s) { FillOf(s, n); }));
    for (const int n : {30, 3000})
        reps(benchmark::RegisterBenchmark(("Fold/" + std::to_string(n)).c_str(),
                                          [n](benchmark::State& s) { FoldOf(s, n); }));
}

// Equal results before any ratio: every list shows the same ten rows' worth of items after a
// frame and culls the rest, and both trees fold every child away and show them all again.
bool SameWork()
{
    const auto shown = [](guiListBox* list) {
        int count = 0;
        for (std::uint32_t row = 0; row < list->GetRowCount(); ++row)
            count += !list->GetCell(static_cast<std::int32_t>(row), 0)->IsCulled();
        return count;
    };
    for (const int n : {100, 1000, 10000, 100000}) {
        guiListBox* list = g_rig.NewList(n);
        g_rig.Frame();
        const int count = shown(list);
        const bool whole = list->GetItemCount() == n;
        g_rig.Drop(list);
        if (count != 10 || !whole) {
            std::fprintf(stderr, "a list of %d items shows %d rows\n", n, count);
            return false;
        }
    }
    for (const int n : {30, 3000}) {
        guiTreeView::Item* parent = nullptr;
        guiTreeView* tree = g_rig.NewTree(n, parent);
        g_rig.Frame();
        parent->Expanded = false;
        tree->SetChildrenVisible(*parent, false);
        std::int64_t folded = 0;
        for (const guiGridRow& row : tree->GetRows())
            folded += row.Height;
        parent->Expanded = true;
        tree->SetChildrenVisible(*parent, true);
        std::int64_t open = 0;
        for (const guiGridRow& row : tree->GetRows())
            open += row.Height;
        g_rig.Drop(tree);
        if (folded != guiTreeView::kShownRowHeight ||
            open != static_cast<std::int64_t>(n + 1) * guiTreeView::kShownRowHeight) {
            std::fprintf(stderr, "a tree of %d children folds to %lld and opens to %lld pixels\n", n,
                         static_cast<long long>(folded), static_cast<long long>(open));
            return false;
        }
    }
    return true;
}

// Heap bytes per item of a shown list of 10,000 items, beyond an empty one, with the bytes of the
// item texts themselves; negative when the heap cannot be read.
double g_heapPerItem = -1, g_textPerItem = 0;

void MeasureHeap()
{
    constexpr int kItems = 10000;
    const std::size_t before = bfbench::HeapInUse();
    guiListBox* list = g_rig.NewList(kItems);
    g_rig.Frame();
    g_rig.Frame();
    const std::size_t after = bfbench::HeapInUse();
    std::size_t texts = 0;
    for (int i = 0; i < kItems; ++i)
        texts += ("player " + std::to_string(i)).size();
    g_rig.Drop(list);
    if (before > 0 && after > before) {
        g_heapPerItem = static_cast<double>(after - before) / kItems;
        g_textPerItem = static_cast<double>(texts) / kItems;
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bfbench::RunRatioBenchmarks(
        argc, argv, g_rig, g_host,
        [] {
            if (!SameWork())
                return false;
            MeasureHeap();
            return true;
        },
        Register,
        [](const bfbench::RatioReporter& r) {
            const auto name = [](const std::string& base) { return base + "/repeats:5"; };
            r.PrintRatio("frame: 1,000 items / 10", name("Frame/1000"), name("Frame/10"), 20.0);
            for (const char* n : {"1000", "10000", "100000"})
                r.PrintRatio(("frame: " + std::string(n) + " items / 100").c_str(), name(std::string("Frame/") + n),
                             name("Frame/100"), 1.5);
            r.PrintRatio("AddItem: 1,000th / 10th", name("AddItem/1000"), name("AddItem/10"), 150.0);
            r.PrintRatio("fill: 10,000 items / 1,000", name("Fill/10000"), name("Fill/1000"), 12.0);
            r.PrintRatio("fold: 3,000 children / 30", name("Fold/3000"), name("Fold/30"), 150.0);
            if (g_heapPerItem >= 0)
                std::printf("heap per item of 10,000: %.0f bytes, %.1f of them text (target <= 1024 beyond the "
                            "text)%s\n",
                            g_heapPerItem, g_textPerItem, g_heapPerItem - g_textPerItem <= 1024 ? "" : "  MISSED");
            else
                std::printf("heap per item of 10,000: not measured (no heap statistics)\n");
        });
}
