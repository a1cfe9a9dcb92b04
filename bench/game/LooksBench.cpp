// The Quarry as a player sees it, drawn from two generated game folders side by side: the content
// before a change of the models and textures, and after it. Each side builds the Quarry through
// its script on the headless OpenGL device at 1024 x 768, puts a dump truck, an excavator and a
// loader at the start, lets them settle and then times frames of the game's work (the world's
// step, the level's update, the scene's update, the draw, and a read-back of one pixel that waits
// for the GL to finish), looking over the site from its "Overlook". Sides alternate within each
// repetition; the report is the median frame time of each side and their ratio, and the heap's
// peak over what it held before the side's stage was made (the GL driver's memory lives in the
// same heap). The side that runs second in a repetition finds the heap as the first side's stage
// left it, which may shift its peak; each side runs first in half the repetitions (an even count),
// and the growth is the mean of the repetitions' after-minus-before differences, in which that
// shift cancels. The shift itself is printed (second minus first, on the same content). The looks
// change nothing the physics reads, so both sides' machines must end every repetition at the same
// places (a hash of their positions), or no ratio is printed and the program fails.
//   jobsite_looks BEFORE AFTER   (two generated game folders)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/scene/qwCamera.h"
#include "tests/game/content/JobsiteStage.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSettleFrames = 45;
constexpr int kTimedFrames = 60;
constexpr int kRepetitions = 6;
const char* const kMachines[] = {"DumpTruck", "Excavator", "FrontEndLoaderScoop"};

struct SideRun
{
    bool ran = false;
    double frameSeconds = 0;
    std::size_t heapPeak = 0; // bytes over the heap before the stage
    std::uint64_t poses = 0;
};

std::uint64_t HashPoses(qwLevel& level)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < level.Vehicles().Count(); ++i) {
        PhysicsBody* body = level.GetVehicle(i)->FindBody("body_sim");
        const qwVector3 p = body && body->GetRigidBody() ? body->GetRigidBody()->GetPosition() : qwVector3();
        std::uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        for (const std::uint32_t b : bits)
            hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

// One frame as the game runs it, drawn and waited for.
void DrawnFrame(bfjobsite::JobsiteStage& stage)
{
    qwCamera::SetPhysicsStepped(true);
    stage.Frames(1);
    stage.graphics->UpdateScene(bfjobsite::kFrame);
    stage.graphics->Render();
    std::vector<std::uint8_t> pixel;
    stage.graphics->GetDevice()->ReadBackBuffer({kWidth / 2, kHeight / 2, 1, 1}, pixel);
}

SideRun RunSide(const std::string& folder, const bfbench::PairedRuns& clock)
{
    SideRun run;
    const std::size_t base = bfbench::HeapInUse();
    std::size_t peak = base;
    {
        bfjobsite::JobsiteStage stage(folder, {true, kWidth, kHeight});
        // The game stops a script call that holds a frame for more than five seconds; the Quarry's
        // build takes about one on an idle machine, but a machine shared with builds and other
        // benchmarks can stretch it past five, which no player's machine meets while playing. The
        // bench measures the frames after the build, so the build gets the time it needs.
        stage.scripts->SetCallBudget(std::chrono::minutes(2));
        std::string problem;
        if (!stage.graphicsOk || !stage.scriptsOk || !stage.Build("Quarry", problem)) {
            std::printf("%s: the Quarry was not built: %s%s\n", folder.c_str(), problem.c_str(), stage.errors.c_str());
            return run;
        }
        float x = 0, z = 0;
        stage.levels->GetStartPoint(x, z);
        for (int i = 0; i < int(std::size(kMachines)); ++i)
            if (!stage.levels->AddVehicle(kMachines[i], x - 10.0f + 10.0f * float(i), z + 8.0f,
                                          stage.levels->GetStartRotation())) {
                std::printf("%s: no %s\n", folder.c_str(), kMachines[i]);
                return run;
            }
        for (int view = 0; view < 3; ++view)
            stage.levels->NextStaticCamera();
        stage.graphics->SnapCamera();
        for (int f = 0; f < kSettleFrames; ++f) {
            DrawnFrame(stage);
            peak = std::max(peak, bfbench::HeapInUse());
        }
        const double t0 = clock.Now();
        for (int f = 0; f < kTimedFrames; ++f)
            DrawnFrame(stage);
        run.frameSeconds = (clock.Now() - t0) / kTimedFrames;
        peak = std::max(peak, bfbench::HeapInUse());
        run.poses = HashPoses(stage.Level());
        run.ran = true;
    }
    run.heapPeak = peak - base;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: jobsite_looks BEFORE AFTER  (two generated game folders)\n");
        return 2;
    }
    const std::string before = argv[1], after = argv[2];
    // The software rasteriser draws on this thread, unless the caller chose otherwise. The driver
    // holds what each frame hands it (about 3.5 MiB here) and lets it go in batches of about ten
    // frames; with its own threads, whether a batch goes at a given frame depends on their timing,
    // so a side's peak moved in steps of about 36 MiB (a batch kept or let go) between runs of
    // identical content, each step more than the target itself. On this thread the batches go at
    // the same frames every run.
    setenv("LP_NUM_THREADS", "0", 0);
    // The rasteriser's threads draw: real time is what a player waits.
    bfbench::PairedRuns runs(bfbench::PairedRuns::Clock::Real);
    runs.SetCheck("the machines end at the same places on both sides (the looks change no physics)");
    std::vector<double> heapBefore, heapAfter;
    double grownSum = 0, secondOverFirst = 0;
    bool allRan = true;
    for (int r = 0; r < kRepetitions; ++r) {
        SideRun a, b;
        if (r % 2 == 0) {
            a = RunSide(before, runs);
            b = RunSide(after, runs);
        } else {
            b = RunSide(after, runs);
            a = RunSide(before, runs);
        }
        if (!a.ran || !b.ran) {
            allRan = false;
            break;
        }
        // The new content over the old: the share a frame grows by.
        runs.Record(b.frameSeconds, a.frameSeconds, a.poses == b.poses);
        heapBefore.push_back(double(a.heapPeak));
        heapAfter.push_back(double(b.heapPeak));
        grownSum += double(b.heapPeak) - double(a.heapPeak);
        // Before ran first in the even repetitions.
        secondOverFirst +=
            r % 2 == 0 ? double(b.heapPeak) - double(a.heapPeak) : double(a.heapPeak) - double(b.heapPeak);
        std::printf("repetition %d: heap peak before %.1f MiB%s, after %.1f MiB%s\n", r, double(a.heapPeak) / 1048576.0,
                    r % 2 == 0 ? " (first)" : " (second)", double(b.heapPeak) / 1048576.0,
                    r % 2 == 0 ? " (second)" : " (first)");
    }
    if (!allRan) {
        std::printf("quarry frame: a side did not run\n");
        return 1;
    }
    runs.Print("quarry frame at 1024 x 768, after / before", 1.2);
    const double mib = 1024.0 * 1024.0;
    const double grown = grownSum / kRepetitions / mib;
    std::printf("quarry heap peak: before %.1f MiB, after %.1f MiB (medians), grown by %.1f MiB (mean of the %d "
                "repetitions' differences, each side first in half; target <= 30)%s\n",
                bfbench::Median(heapBefore) / mib, bfbench::Median(heapAfter) / mib, grown, kRepetitions,
                grown <= 30.0 ? "" : "  MISSED");
    std::printf("  the side run second peaks %.1f MiB over the side run first (mean; cancels in the growth)\n",
                secondOverFirst / kRepetitions / mib);
    return runs.Agreed() ? 0 : 1;
}
