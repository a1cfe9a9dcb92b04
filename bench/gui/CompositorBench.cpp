// What rich text costs: appending one-line runs to a live display box (an append lays out its own
// run), with an item limit of 200 (the 2,000th append against the 200th: the limit bounds the
// work) and without one (the 2,000th against the 100th); filling a box with 4,000 lines against
// ten fills of 400; and setting a 10 KB help text against a 1 KB one (the parse and one layout stay
// linear). All on the null device with its call log off, in the "System" font.
//
// Each comparison runs in paired repetitions: inside a repetition both sides are timed in
// alternation on the thread's processor clock, their work is checked, and the ratio printed is the
// median of the repetitions' ratios.

#include <cstdio>
#include <string>

#include "bench/gui/GuiBenchRig.h"
#include "bench/support/PairedRuns.h"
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
constexpr int kRepetitions = 15;

guiTextParams Line(int n)
{
    guiTextParams params;
    params._Text = "[console] line " + std::to_string(n) + ": value ok\n";
    return params;
}

// A box holding `before` runs (fewer with a limit), filled and laid out without timing.
guiDisplayBox* FilledBox(int limit, int before)
{
    guiDisplayBox* box = g_rig.NewBox(limit);
    guiCompositor* c = box->GetCompositor();
    c->HoldLayout(true);
    for (int i = 0; i < before; ++i)
        c->AddItem(Line(i), 0);
    c->HoldLayout(false);
    c->Layout();
    return box;
}

// The appends that make a box hold before + 1 .. before + 8 runs against those after `base`, each
// over boxes filled without timing; with a limit, every box must end holding exactly the limit.
void CompareAppends(const char* label, int limit, int before, int base, double target)
{
    bfbench::PairedRuns runs;
    runs.SetCheck(limit > 0 ? "every box ends holding exactly its limit of runs"
                            : "every box ends holding its runs and its 8 appended ones");
    constexpr int kBoxes = 6, kAppends = 8;
    for (int r = 0; r < kRepetitions; ++r) {
        double t[2] = {0, 0};
        bool ok = true;
        for (int b = 0; b < 2 * kBoxes; ++b) {
            const int s = (b + r) % 2;
            const int held = s == 0 ? before : base;
            guiDisplayBox* box = FilledBox(limit, held);
            const double t0 = runs.Now();
            for (int i = 0; i < kAppends; ++i)
                box->Append(Line(held + i), 0);
            t[s] += runs.Now() - t0;
            const std::size_t want = limit > 0 ? static_cast<std::size_t>(limit) : std::size_t(held + kAppends);
            ok = ok && box->GetCompositor()->GetItems().size() == want;
            g_rig.Drop(box);
        }
        runs.Record(t[0] / (kBoxes * kAppends), t[1] / (kBoxes * kAppends), ok);
    }
    runs.Print(label, target, bfbench::PairedRuns::Unit::Micro);
}

// One box filled with 4,000 lines appended one at a time against ten boxes of 400: each append
// lays out only its own run, so both cost about the same. Every fill must end as many lines down
// as it holds.
void CompareFills()
{
    bfbench::PairedRuns runs;
    runs.SetCheck("every filled box ends exactly as many lines down as it holds");
    std::int32_t line = 0;
    {
        guiDisplayBox* box = g_rig.NewBox(0);
        box->Append(Line(0), 0);
        line = box->GetCompositor()->GetScrollHeight();
        g_rig.Drop(box);
    }
    bool ok = line > 0;
    const auto fill = [&ok, &runs, line](int lines, double& time) {
        const double t0 = runs.Now();
        guiDisplayBox* box = g_rig.NewBox(0);
        for (int i = 0; i < lines; ++i)
            box->Append(Line(i), 0);
        time += runs.Now() - t0;
        ok = ok && box->GetCompositor()->GetScrollHeight() == lines * line;
        g_rig.Drop(box);
    };
    for (int r = 0; r < kRepetitions; ++r) {
        double big = 0, small = 0;
        bfbench::FillRounds(r, 4000, fill, big, small);
        runs.Record(big / 2, small / 2, ok);
    }
    runs.Print("fill: 4,000 lines / 400 lines ten times", 2.0);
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

// Setting a 10 KB help page against setting a 1 KB one: both must be laid out to their ends.
void CompareSetDisplay()
{
    const std::string large = HelpText(10240), small = HelpText(1024);
    guiDisplayBox* a = g_rig.NewBox(0);
    guiDisplayBox* b = g_rig.NewBox(0);
    bfbench::PairedRuns runs;
    runs.SetCheck("both pages are laid out to their ends, the large one over 1,000 pixels down");
    for (int r = 0; r < kRepetitions; ++r)
        runs.Repetition(
            6, [&] { a->SetDisplay(large); }, [&] { b->SetDisplay(small); },
            [&] {
                return a->GetCompositor()->GetScrollHeight() > 1000 &&
                       a->GetCompositor()->GetScrollHeight() > b->GetCompositor()->GetScrollHeight() &&
                       b->GetCompositor()->GetScrollHeight() > 0;
            });
    runs.Print("SetDisplay: 10 KB / 1 KB", 12.0, bfbench::PairedRuns::Unit::Micro);
    g_rig.Drop(a);
    g_rig.Drop(b);
}

} // namespace

int main()
{
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    if (!g_rig.StartGui(g_host)) {
        std::fprintf(stderr, "null device: set-up failed\n");
        return 1;
    }
    CompareAppends("limit 200: 2,000th append / 200th", 200, 1999, 199, 1.5);
    CompareAppends("no limit: 2,000th append / 100th", 0, 1999, 99, -1);
    CompareFills();
    CompareSetDisplay();
    g_rig.StopGui();
    gfx::InstallBackend({});
    return bfbench::ExitStatus();
}
