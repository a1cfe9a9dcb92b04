// Loading generated layout trees of 2,000 and 20,000 placeholders in both forms through the file
// manager, beside the time to copy the same bytes out of the file manager's stream. Targets: 20,000
// records take at most 12 x the time of 2,000 (linear in the file), and binary at most the time of
// text for the same tree.

#include "bench/support/RatioReporter.h"
#include "gui/core/guiGlyph.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

bftest::TempDir* g_dir = nullptr;

// A window holding count placeholders: groups of ten, a group's first holding the other nine.
std::string GeneratedTree(int count, gui::LayoutForm form)
{
    guiWindow window("Bench", guiCoord(0, 0), guiCoord(800, 600), 9);
    guiGlyph* group = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* p = new guiPlaceholder(guiCoord(0.01f * (i % 100), 1, static_cast<float>(i % 600), 0),
                                     guiCoord(0.5f, 1, 20, 0));
        p->SetName("slot " + std::to_string(i));
        p->SetID(i);
        p->SetNotes(i % 7 == 0 ? "a note" : "");
        if (i % 10 == 0) {
            window.AddChild(p);
            group = p;
        } else {
            group->AddChild(p);
        }
    }
    return gui::WriteLayout(window, form);
}

std::string PathOf(int count, gui::LayoutForm form)
{
    return (g_dir->Path() / ((form == gui::LayoutForm::Text ? "text_" : "binary_") + std::to_string(count) + ".qwb"))
        .string();
}

void BM_Load(benchmark::State& state, gui::LayoutForm form)
{
    const std::string path = PathOf(static_cast<int>(state.range(0)), form);
    for (auto _ : state) {
        gui::LayoutResult result = gui::LoadLayout(path);
        qwRefPtr<guiGlyph> root(result.root);
        if (!result.ok)
            state.SkipWithError("the layout did not load");
        benchmark::DoNotOptimize(root.Get());
    }
}

void BM_CopyBytes(benchmark::State& state, gui::LayoutForm form)
{
    const std::string path = PathOf(static_cast<int>(state.range(0)), form);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        if (!gui::ReadLayoutFile(path, bytes))
            state.SkipWithError("the file did not open");
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK_CAPTURE(BM_Load, text, gui::LayoutForm::Text)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, binary, gui::LayoutForm::Binary)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyBytes, text, gui::LayoutForm::Text)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyBytes, binary, gui::LayoutForm::Binary)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bftest::TempDir dir;
    g_dir = &dir;
    for (int count : {2000, 20000}) {
        for (gui::LayoutForm form : {gui::LayoutForm::Text, gui::LayoutForm::Binary})
            dir.Write(PathOf(count, form).substr(dir.Str().size() + 1), GeneratedTree(count, form));
        // Both forms must give the same tree before their times mean anything side by side.
        gui::LayoutResult text = gui::LoadLayout(PathOf(count, gui::LayoutForm::Text));
        gui::LayoutResult binary = gui::LoadLayout(PathOf(count, gui::LayoutForm::Binary));
        qwRefPtr<guiGlyph> a(text.root), b(binary.root);
        if (!a || !b || gui::WriteLayout(*a, gui::LayoutForm::Text) != gui::WriteLayout(*b, gui::LayoutForm::Text)) {
            std::fprintf(stderr, "the two forms of %d records do not load the same tree\n", count);
            return 1;
        }
    }
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("text load (20000 / 2000 records)", "BM_Load/text/20000", "BM_Load/text/2000", 12.0);
    reporter.PrintRatio("binary load (20000 / 2000 records)", "BM_Load/binary/20000", "BM_Load/binary/2000", 12.0);
    reporter.PrintRatio("binary / text load (20000 records)", "BM_Load/binary/20000", "BM_Load/text/20000", 1.0);
    reporter.PrintRatio("binary / text load (2000 records)", "BM_Load/binary/2000", "BM_Load/text/2000", 1.0);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}
