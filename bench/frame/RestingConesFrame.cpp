// Resting cones against the empty site: the Training Yard built from the generated game folder on
// the headless OpenGL device at 800 x 600, 1,000, 2,000 and 5,000 cones dropped in a field beside
// the coned lane and left to fall asleep, a fixed camera looking away from the field or down over
// it. For each count the yard is built afresh and timed in blocks of standing frames (the world's
// step, the level's update, the particle effects, the scene's update, the draw and a read-back that
// waits for the GL) first empty, then with the cones at rest. Each block gives the main thread's
// processor time and the vertex and index bytes sent to the GL per frame; the report is each
// side's median over the blocks and their ratio, with the targets that 2,000 cones out of view cost
// within 1.3 times the empty yard and that cones in view send nothing in a standing frame.
//
// The two sides of a count draw the same view (the camera's pose is the same bit for bit) and every
// cone lies asleep when its side is timed. Otherwise no ratio is printed and the program fails.
//   resting_cones_frame [GAME_FOLDER]   (the generated game folder; the build's by default)

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/Outcome.h"
#include "bench/support/PairedRuns.h"
#include "platform/gfx/CallLog.h"
#include "tests/game/content/RestingCones.h"

namespace {

using bfjobsite::RestingCones;

constexpr int kBlocks = 7;
constexpr int kFramesPerBlock = 20;

struct Side
{
    double seconds = 0, bytes = 0; // per frame, medians over the blocks
    std::uint64_t cameraHash = 0;
};

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::uint64_t HashCamera(qwGraphicsManager& g)
{
    std::uint64_t hash = 1469598103934665603ull;
    const qwCamera* camera = g.GetCamera();
    if (!camera)
        return hash;
    const math::Matrix& m = camera->GetLocalMatrix();
    const auto* b = reinterpret_cast<const unsigned char*>(&m);
    for (std::size_t i = 0; i < sizeof m; ++i)
        hash = (hash ^ b[i]) * 1099511628211ull;
    return hash;
}

Side Measure(RestingCones& cones, bfjobsite::JobsiteStage& stage)
{
    std::vector<double> seconds, bytes;
    for (int block = 0; block < kBlocks; ++block) {
        const std::uint64_t bytes0 = gfx::gl::UploadedBufferBytes();
        const double t0 = ThreadSeconds();
        cones.Run(kFramesPerBlock, 1);
        seconds.push_back((ThreadSeconds() - t0) / kFramesPerBlock);
        bytes.push_back(double(gfx::gl::UploadedBufferBytes() - bytes0) / kFramesPerBlock);
    }
    return {bfbench::Median(seconds), bfbench::Median(bytes), HashCamera(*stage.graphics)};
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : BF_GAME_DIR;
    bfjobsite::JobsiteStage stage(folder, {true, RestingCones::kWidth, RestingCones::kHeight});
    if (gfx::TestControl* control = stage.graphics ? stage.graphics->GetDevice()->GetTestControl() : nullptr)
        control->Log().SetEnabled(false);
    RestingCones cones(stage);
    const char* check = "the same camera pose bit for bit, every cone asleep";
    for (const bool inView : {false, true})
        for (const int count : {1000, 2000, 5000}) {
            std::string problem;
            if (!cones.Prepare(problem)) {
                std::printf("resting_cones_frame: the Training Yard was not built: %s\n", problem.c_str());
                return 1;
            }
            cones.Look(inView);
            cones.Run(RestingCones::kFramesPerSecond, 1);
            const Side empty = Measure(cones, stage);
            if (!cones.Drop(count)) {
                std::printf("resting_cones_frame: a cone could not be made\n");
                return 1;
            }
            const int awake = cones.Awake();
            const Side full = Measure(cones, stage);
            std::printf("%-11s %5d cones: main thread %.2f ms against %.2f ms empty, %.0f bytes sent a frame "
                        "against %.0f empty",
                        inView ? "in view," : "out of view,", count, full.seconds * 1e3, empty.seconds * 1e3,
                        full.bytes, empty.bytes);
            if (empty.cameraHash != full.cameraHash || awake != 0 || !(empty.seconds > 0)) {
                std::printf("; no ratio: %s did not hold (%d of %d bodies awake%s)\n", check, awake, cones.Count(),
                            empty.cameraHash == full.cameraHash ? "" : ", the camera moved");
                bfbench::NoteFailedComparison();
                continue;
            }
            std::printf("; cones / empty: %.3f main thread%s; checked: %s\n", full.seconds / empty.seconds,
                        !inView && count == 2000 ? " (target within 1.30)"
                        : inView                 ? " (target: no more bytes than empty)"
                                                 : "",
                        check);
        }
    return bfbench::ExitStatus();
}
