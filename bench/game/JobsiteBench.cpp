// What the shipped jobsites cost, each as a ratio over paired repetitions (medians), on the
// generated game folder with the null graphics device (the jobsite tests' stage):
// - building each jobsite through the level manager, over building the Training Yard; every build
//   of one jobsite must give the same objects (their count and names) or no ratio is printed. The
//   level standing before a build is torn down outside its time, so neither side pays for the
//   other's teardown;
// - a second of frames (1/30 s) of career job 1 with its mission ticking, over the same frames of
//   the same jobsite and dump truck without the mission: the mission scripts' share of a frame.
//   Both sides must run their frames with the truck in the level and the job still running.
//
//   jobsite_build

#include "bench/support/PairedRuns.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "physics/GameObject.h"
#include "tests/game/content/JobsiteStage.h"

#include <cstdint>
#include <cstdio>
#include <string>

using game::Mission;
using game::MissionDetail;
using game::MissionManager;

namespace {

constexpr int kRepetitions = 7;
constexpr int kFrames = 30;
const char* const kBaseline = "Training Yard";

// The objects a build gave, by count and names.
std::uint64_t Fingerprint(const qwLevel& level)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    mix(level.Objects().Objects().size());
    mix(level.Objects().Physical().size());
    for (const GameObject* object : level.Objects().Objects())
        for (const char c : object->GetName())
            mix(static_cast<unsigned char>(c));
    return hash;
}

// Builds the jobsite again; its fingerprint, or 0 when the build failed.
std::uint64_t Rebuild(bfjobsite::JobsiteStage& stage, const char* name)
{
    std::string problem;
    if (!stage.Build(name, problem, true)) {
        std::printf("%s did not build: %s\n", name, problem.c_str());
        return 0;
    }
    return Fingerprint(stage.Level());
}

// One build on an empty level manager: the time of the build alone.
double TimedRebuild(bfjobsite::JobsiteStage& stage, const bfbench::PairedRuns& runs, const char* name,
                    std::uint64_t& fingerprint)
{
    stage.levels->DeleteLevel();
    const double t0 = runs.Now();
    fingerprint = Rebuild(stage, name);
    return runs.Now() - t0;
}

void BuildRatios(bfjobsite::JobsiteStage& stage)
{
    const std::uint64_t baseline = Rebuild(stage, kBaseline);
    for (const char* name : {"Quarry", "Old Town", "Lumber Yard"}) {
        const std::uint64_t expected = Rebuild(stage, name);
        bfbench::PairedRuns runs;
        for (int r = 0; r < kRepetitions; ++r) {
            double ta = 0, tb = 0;
            bool same = true;
            for (int round = 0; round < 2; ++round) {
                std::uint64_t a = 0, b = 0;
                if (round == 0) {
                    ta += TimedRebuild(stage, runs, name, a);
                    tb += TimedRebuild(stage, runs, kBaseline, b);
                } else {
                    tb += TimedRebuild(stage, runs, kBaseline, b);
                    ta += TimedRebuild(stage, runs, name, a);
                }
                same = same && a != 0 && a == expected && b != 0 && b == baseline;
            }
            runs.Record(ta / 2, tb / 2, same);
        }
        runs.SetCheck("every build of each jobsite gave the same objects, by count and names");
        const std::string label = std::string(name) + " build / " + kBaseline + " build";
        runs.Print(label.c_str());
    }
}

void MissionFrameRatio(bfjobsite::JobsiteStage& stage)
{
    MissionManager missions;
    if (!stage.scripts->CompileScript("Missions\\Job01.py", "Missions")) {
        std::printf("career job 1 did not compile: %s\n", stage.errors.c_str());
        std::printf("a second of career job 1 / the same frames without the mission: not run\n");
        bfbench::NoteFailedComparison();
        return;
    }
    const MissionDetail* job = nullptr;
    for (const MissionDetail& detail : missions.EnumAvailable())
        if (detail.id == 1)
            job = &detail;
    if (!job || !missions.CreateMission(*job) || !stage.levels->GetCurrentLevel()) {
        std::printf("career job 1 did not start: %s\n", stage.errors.c_str());
        std::printf("a second of career job 1 / the same frames without the mission: not run\n");
        bfbench::NoteFailedComparison();
        return;
    }
    // Past the intro: the job's own ticks run from here.
    if (Mission* mission = missions.GetMission())
        mission->DoIntro(0);
    bfbench::PairedRuns runs;
    const auto standing = [&] {
        return missions.GetMission() && stage.levels->GetCurrentLevel() &&
               stage.levels->GetCurrentLevel()->Vehicles().Count() == 1;
    };
    for (int r = 0; r < kRepetitions; ++r)
        runs.Repetition(
            4,
            [&] {
                for (int i = 0; i < kFrames; ++i) {
                    stage.Frames(1);
                    missions.Update(bfjobsite::kFrame);
                }
            },
            [&] { stage.Frames(kFrames); }, standing);
    runs.SetCheck("both sides ran 30 frames of the same level with its one truck, the job still running");
    runs.Print("a second of career job 1 / the same frames without the mission");
    missions.ReleaseMission();
    stage.levels->DeleteLevel();
}

} // namespace

int main()
{
    bfjobsite::JobsiteStage stage(BF_GAME_DIR);
    if (!stage.graphicsOk || !stage.scriptsOk) {
        std::printf("the jobsite stage did not start: %s\n", stage.errors.c_str());
        return 1;
    }
    BuildRatios(stage);
    MissionFrameRatio(stage);
    return bfbench::ExitStatus();
}
