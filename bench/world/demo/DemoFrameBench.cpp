// One frame of the demo jobsite on the null device, at the point of its timeline where the loader
// digs and the hopper pours into the truck:
// - the frame split into the physics step, the level update (objects, clumps, trees), the particle
//   update and the render pass, each as a share of the frame; the machines' final poses of every
//   repetition must hash equal (the same frames each time);
// - the frame with 50 live clumps (falling onto the building's pad) over the same frame of the
//   same site without them; the machines' poses after the timed frames must hash equal on both
//   sides (the clumps changed nothing else) and all 50 clumps must still be alive;
// - the heap's peak during the whole timeline over the heap before the site was built, and the
//   process's peak resident size.
// Every repetition and side builds the site afresh in this process; a site built again replays
// the first frame for frame, so the hashes compare equal work.
//   demo_frame [CONTENT]   (the generated data tree; the build's own by default)
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "services/files/qwFileManager.h"
#include "tools/demo_jobsite/DemoJobsite.h"
#include "vehicles/base/qwVehicle.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"

namespace {

using bfbench::HeapInUse;

// Where the timed frames start: the loader has dug and backs off, the hopper pours.
constexpr int kLeadIn = 300;
constexpr int kTimedFrames = 60;
constexpr int kRepetitions = 5;
constexpr int kClumps = 50;

std::uint64_t HashPoses(demo::DemoSite& site)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < site.GetLevel()->Vehicles().Count(); ++i) {
        const qwVector3 p = demo::DemoSite::ChassisPosition(*site.GetVehicle(i));
        std::uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        for (std::uint32_t b : bits)
            hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

void FrameSplit()
{
    bfbench::PairedRuns clock;
    std::vector<double> shares[4];
    std::vector<double> frames;
    std::uint64_t firstHash = 0;
    bool same = true;
    struct Split
    {
        double phase[4];
        std::uint64_t hash;
    };
    for (int r = 0; r < kRepetitions; ++r) {
        Split split{};
        demo::DemoSite site;
        if (site.Build())
            site.RunTimeline(kLeadIn);
        if (site.GetFrame() != kLeadIn) {
            std::printf("demo frame split: not run (the site could not be built or run)\n");
            bfbench::NoteFailedComparison();
            return;
        }
        double* phase = split.phase;
        for (int f = 0; f < kTimedFrames; ++f) {
            double t = clock.Now();
            site.StepPhysics(demo::kFrame);
            double u = clock.Now();
            phase[0] += u - t;
            site.UpdateLevel(demo::kFrame);
            t = clock.Now();
            phase[1] += t - u;
            site.UpdateParticles(demo::kFrame);
            u = clock.Now();
            phase[2] += u - t;
            site.Render();
            phase[3] += clock.Now() - u;
        }
        split.hash = HashPoses(site);
        const double total = phase[0] + phase[1] + phase[2] + phase[3];
        for (int p = 0; p < 4; ++p)
            shares[p].push_back(total > 0 ? phase[p] / total : 0);
        frames.push_back(total / kTimedFrames);
        const std::uint64_t hash = split.hash;
        if (r == 0)
            firstHash = hash;
        same = same && hash == firstHash;
    }
    if (!same) {
        std::printf("demo frame split: not run (the repetitions' machine poses differ)\n");
        bfbench::NoteFailedComparison();
        return;
    }
    std::printf("demo frame (frames %d to %d of the timeline): %.2f ms processor time, median of %d repetitions\n",
                kLeadIn, kLeadIn + kTimedFrames, bfbench::Median(frames) * 1e3, kRepetitions);
    const char* names[4] = {"physics step", "level update", "particle update", "render pass"};
    for (int p = 0; p < 4; ++p)
        std::printf("  %-16s %5.1f %% of the frame\n", names[p], bfbench::Median(shares[p]) * 100.0);
    std::printf("  check: the machines' poses after the timed frames hashed equal in all %d repetitions\n",
                kRepetitions);
}

// One side's site: built, run to the lead-in, the clumps added on side 0, then timed.
struct ClumpSide
{
    bool ran = false;
    double time = 0;
    std::uint64_t hash = 0;
    bool alive = false;
};

ClumpSide RunClumpSide(int side, const bfbench::PairedRuns& clock)
{
    ClumpSide out;
    demo::DemoSite site;
    if (!site.Build())
        return out;
    site.RunTimeline(kLeadIn);
    if (site.GetFrame() != kLeadIn)
        return out;
    MagicDirt& dirt = *site.GetLevel()->Dirt().Validator();
    const int before = int(dirt.GetClumps().size());
    if (side == 0)
        for (int i = 0; i < kClumps; ++i) {
            // High over the building's pad, so they are all still falling when the timing ends.
            const float x = 46.0f + float(i % 10) * 1.5f;
            const float z = 74.0f + float(i / 10) * 1.5f;
            dirt.AddDirt(x, site.GetLevel()->GetHeight(x, z) + 25.0f, z);
        }
    const double t0 = clock.Now();
    for (int f = 0; f < kTimedFrames / 2; ++f)
        site.Frame(demo::kFrame);
    out.time = (clock.Now() - t0) / (kTimedFrames / 2);
    out.hash = HashPoses(site);
    out.alive = side != 0 || int(dirt.GetClumps().size()) >= before + kClumps;
    out.ran = true;
    return out;
}

void ClumpsOverNone()
{
    bfbench::PairedRuns runs;
    runs.SetCheck("the same site and frames both sides; the machines' poses after them hashed equal, and all 50 "
                  "clumps alive on the one side");
    for (int r = 0; r < kRepetitions; ++r) {
        ClumpSide result[2];
        // Each side goes first in turn.
        for (int k = 0; k < 2; ++k) {
            const int side = (k + r) % 2;
            result[side] = RunClumpSide(side, runs);
            if (!result[side].ran) {
                std::printf("demo frame with 50 live clumps over the frame without them: not run (the site could "
                            "not be built or run)\n");
                bfbench::NoteFailedComparison();
                return;
            }
        }
        runs.Record(result[0].time, result[1].time, result[0].hash == result[1].hash && result[0].alive);
    }
    runs.Print("demo frame with 50 live clumps over the frame without them");
}

void PeakMemory()
{
    const std::size_t base = HeapInUse();
    std::size_t peak = base;
    std::size_t end = base;
    {
        demo::DemoSite site;
        if (!site.Build())
            return;
        site.RunTimeline(-1, [&peak] { peak = std::max(peak, HeapInUse()); });
        end = HeapInUse();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double mib = 1024.0 * 1024.0;
    std::printf("demo run memory: heap peak %.1f MiB over the heap before the site was built (%.1f MiB at the "
                "timeline's end); this program's peak resident size %.1f MiB\n",
                double(peak - base) / mib, double(end - base) / mib, double(usage.ru_maxrss) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string content = argc > 1 ? argv[1] : BF_DEMO_CONTENT;
    std::error_code ec;
    std::filesystem::current_path(content, ec);
    if (ec) {
        std::printf("demo_frame: cannot enter %s\n", content.c_str());
        return 1;
    }
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("BRICKFALL_HEADLESS", "1", 0);
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    qwFileManager* files = qwFileManager::GetInstance();
    FrameSplit();
    ClumpsOverNone();
    PeakMemory();
    delete files;
    return bfbench::ExitStatus();
}
