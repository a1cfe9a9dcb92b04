// What lists cost: a frame (update pass and draw) of a live list box of 1,000 items with 10 in
// view against one of 10 items (every row is walked each frame, so the culled cells must stay
// cheap), and the 1,000th AddItem against the 10th (lines and metrics are rebuilt on each added
// row: linear in the rows, never quadratic). On the null device with its call log off, in the
// "System" font.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/gui/GuiBenchRig.h"
#include "bench/support/RatioReporter.h"
#include "gui/widgets/guiListBox.h"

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
    void Drop(guiListBox* list) { window->RemoveChild(list); }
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

void Register()
{
    const auto reps = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);
    };
    reps(benchmark::RegisterBenchmark("Frame/10", [](benchmark::State& s) { FrameOf(s, 10); }));
    reps(benchmark::RegisterBenchmark("Frame/1000", [](benchmark::State& s) { FrameOf(s, 1000); }));
    reps(benchmark::RegisterBenchmark("AddItem/10", [](benchmark::State& s) { AddAt(s, 9); }));
    reps(benchmark::RegisterBenchmark("AddItem/1000", [](benchmark::State& s) { AddAt(s, 999); }));
}

// Equal results before any ratio: both lists show the same ten rows' worth of items after a
// frame, and the long list culls the rest.
bool SameWork()
{
    const auto shown = [](guiListBox* list) {
        int count = 0;
        for (std::uint32_t row = 0; row < list->GetRowCount(); ++row)
            count += !list->GetCell(static_cast<std::int32_t>(row), 0)->IsCulled();
        return count;
    };
    guiListBox* shortList = g_rig.NewList(10);
    guiListBox* longList = g_rig.NewList(1000);
    g_rig.Frame();
    const bool same = shown(shortList) == 10 && shown(longList) == 10 && longList->GetItemCount() == 1000;
    g_rig.Drop(shortList);
    g_rig.Drop(longList);
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    return bfbench::RunRatioBenchmarks(
        argc, argv, g_rig, g_host, SameWork, Register, [](const bfbench::RatioReporter& r) {
            const auto name = [](const char* base) { return std::string(base) + "/repeats:5"; };
            r.PrintRatio("frame: 1,000 items / 10", name("Frame/1000"), name("Frame/10"), 20.0);
            r.PrintRatio("AddItem: 1,000th / 10th", name("AddItem/1000"), name("AddItem/10"), 150.0);
        });
}
