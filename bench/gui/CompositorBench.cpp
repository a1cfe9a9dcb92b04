// What rich text costs: appending one-line runs to a live display box (an append lays out its own
// run), with an item limit of 200 (the 2,000th append against the 200th: the
// limit bounds the work) and without one (the 2,000th against the 100th); filling a box with
// 4,000 lines against ten fills of 400; and setting a 10 KB help text against a 1 KB one (the parse and one layout stay
// linear). All on the null device with its call log off, in the "System" font.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/gui/GuiBenchRig.h"
#include "bench/support/RatioReporter.h"
#include "gui/widgets/guiDisplayBox.h"

namespace {

struct Rig : bfbench::GuiBenchRig
{
    // A live console-like box: in the window, its device objects made, with the item limit.
    guiDisplayBox* NewBox(int limit)
    {
        auto* box = new guiDisplayBox(guiCoord(10, 10), guiCoord(500, 300));
        box->GetCompositor()->SetParamLimit(limit);
        window->AddChild(box);
        return box;
    }
    void Drop(guiDisplayBox* box) { window->RemoveChild(box); }
};

bfbench::BenchWindow g_host;
Rig g_rig;

guiTextParams Line(int n)
{
    guiTextParams params;
    params._Text = "[console] line " + std::to_string(n) + ": value ok\n";
    return params;
}

// The cost of the append that makes the box hold `before + 1` runs (fewer with a limit), averaged
// over a few appends from there; the box is filled without timing first.
void AppendAt(benchmark::State& state, int limit, int before)
{
    for (auto _ : state) {
        state.PauseTiming();
        guiDisplayBox* box = g_rig.NewBox(limit);
        guiCompositor* c = box->GetCompositor();
        c->HoldLayout(true);
        for (int i = 0; i < before; ++i)
            c->AddItem(Line(i), 0);
        c->HoldLayout(false);
        c->Layout();
        state.ResumeTiming();
        for (int i = 0; i < 8; ++i)
            box->Append(Line(before + i), 0);
        state.PauseTiming();
        g_rig.Drop(box);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 8);
}

// Whole fills: `boxes` live boxes, each filled with `lines` appended one at a time (each append
// lays out only its own run, so 4,000 lines cost about ten fills of 400).
void FillOf(benchmark::State& state, int boxes, int lines)
{
    for (auto _ : state) {
        for (int b = 0; b < boxes; ++b) {
            guiDisplayBox* box = g_rig.NewBox(0);
            for (int i = 0; i < lines; ++i)
                box->Append(Line(i), 0);
            state.PauseTiming();
            g_rig.Drop(box);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * boxes * lines);
}

// A help page of about `bytes` characters: centred headings and paragraphs with breaks.
std::string HelpText(std::size_t bytes)
{
    std::string out;
    for (int i = 0; out.size() < bytes; ++i) {
        out += "<text color .8 .8 0 1 align 2>Section " + std::to_string(i) + "\\n</text>";
        out += "<text>Drive the loader to the pile, lower the bucket and push forward to fill it. "
               "Lift with care and watch the depth gauge.\\n\\n</text>";
    }
    return out;
}

void SetDisplayOf(benchmark::State& state, std::size_t bytes)
{
    const std::string markup = HelpText(bytes);
    guiDisplayBox* box = g_rig.NewBox(0);
    for (auto _ : state)
        box->SetDisplay(markup);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markup.size()));
    g_rig.Drop(box);
}

void Register()
{
    const auto reps = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(false);
    };
    reps(benchmark::RegisterBenchmark("Limit200/Append200", [](benchmark::State& s) { AppendAt(s, 200, 199); }));
    reps(benchmark::RegisterBenchmark("Limit200/Append2000", [](benchmark::State& s) { AppendAt(s, 200, 1999); }));
    reps(benchmark::RegisterBenchmark("NoLimit/Append100", [](benchmark::State& s) { AppendAt(s, 0, 99); }));
    reps(benchmark::RegisterBenchmark("NoLimit/Append2000", [](benchmark::State& s) { AppendAt(s, 0, 1999); }));
    reps(benchmark::RegisterBenchmark("Fill/10x400", [](benchmark::State& s) { FillOf(s, 10, 400); }));
    reps(benchmark::RegisterBenchmark("Fill/4000", [](benchmark::State& s) { FillOf(s, 1, 4000); }));
    reps(benchmark::RegisterBenchmark("SetDisplay/1KB", [](benchmark::State& s) { SetDisplayOf(s, 1024); }));
    reps(benchmark::RegisterBenchmark("SetDisplay/10KB", [](benchmark::State& s) { SetDisplayOf(s, 10240); }));
}

// Equal results before any ratio: a limited box keeps exactly its limit, the 10 KB page is laid
// out to the end (its last run placed below the first), and fills of 400 and 4,000 lines end
// 400 and 4,000 lines down.
bool SameWork()
{
    const auto fill = [](int lines) {
        guiDisplayBox* box = g_rig.NewBox(0);
        for (int i = 0; i < lines; ++i)
            box->Append(Line(i), 0);
        const std::int32_t height = box->GetCompositor()->GetScrollHeight();
        g_rig.Drop(box);
        return height;
    };
    const std::int32_t line = fill(1), short_ = fill(400), long_ = fill(4000);
    if (line <= 0 || short_ != 400 * line || long_ != 4000 * line) {
        std::fprintf(stderr, "unequal work: 400 lines reach %d pixels, 4,000 lines %d\n", short_, long_);
        return false;
    }
    guiDisplayBox* box = g_rig.NewBox(200);
    for (int i = 0; i < 300; ++i)
        box->Append(Line(i), 0);
    const bool limited = box->GetCompositor()->GetItems().size() == 200;
    g_rig.Drop(box);
    box = g_rig.NewBox(0);
    box->SetDisplay(HelpText(10240));
    const bool placed = box->GetCompositor()->GetScrollHeight() > 1000;
    g_rig.Drop(box);
    return limited && placed;
}

} // namespace

int main(int argc, char** argv)
{
    return bfbench::RunRatioBenchmarks(
        argc, argv, g_rig, g_host, SameWork, Register, [](const bfbench::RatioReporter& r) {
            // Each case's best repetition, by its full name.
            const auto name = [](const char* base) { return std::string(base) + "/repeats:5"; };
            r.PrintRatio("limit 200: 2,000th append / 200th", name("Limit200/Append2000"), name("Limit200/Append200"),
                         1.5);
            if (const double ratio = r.Ratio(name("NoLimit/Append2000"), name("NoLimit/Append100")); ratio > 0)
                std::printf("no limit: 2,000th append / 100th: %.3f\n", ratio);
            r.PrintRatio("fill: 4,000 lines / 400 lines ten times", name("Fill/4000"), name("Fill/10x400"), 2.0);
            r.PrintRatio("SetDisplay: 10 KB / 1 KB", name("SetDisplay/10KB"), name("SetDisplay/1KB"), 12.0);
        });
}
