// A standing frame before the work and after it: the Quarry built from the generated game folder
// on the headless OpenGL device at 800 x 600, a bulldozer on the dig zone's south side and a fixed
// camera over the zone. Standing frames (the world's step, the level's update, the particle
// effects, the scene's update, the draw and a read-back that waits for the GL) are timed in blocks
// before a minute of pushing across the zone and backing to the start, and again 5 s after it.
// Each block gives the process's processor time and the vertex and index bytes sent to the GL per
// frame; the report is each side's median over the blocks and their ratio, with the target that
// the frame after the work costs within 10 % of the frame before it.
//
// The two sides draw the same view of the same jobsite, with the machine where it stood, on its
// parking brake (set back there after the work): the camera's pose is the same bit for bit, and the
// machine stands within a metre of its place before the work. Otherwise no ratio is printed and the
// program fails. Each side's bytes are printed a frame (the median block) and over all its frames.
//   settled_frame [GAME_FOLDER]   (the generated game folder; the build's by default)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

#include "bench/support/Outcome.h"
#include "bench/support/PairedRuns.h"
#include "physics/PhysicsBody.h"
#include "platform/gfx/CallLog.h"
#include "platform/physics/RigidBody.h"
#include "tests/game/content/DigScenario.h"

namespace {

using bfjobsite::DigScenario;

constexpr int kBlocks = 7;
constexpr int kFramesPerBlock = 20;
// How far over its place before the work the machine is set down again, clear of the ground.
constexpr float kSetDownHeight = 0.2f;

struct Side
{
    std::vector<double> seconds, bytes; // per frame, one a block
    std::uint64_t cameraHash = 0;
    qwVector3 machine;
};

double ProcessSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::uint64_t HashCamera(qwGraphicsManager& g)
{
    const qwCamera* camera = g.GetCamera();
    std::uint64_t hash = 1469598103934665603ull;
    if (!camera)
        return hash;
    const qwVector3 p = camera->GetPosition();
    const math::Matrix& m = camera->GetLocalMatrix();
    auto mix = [&hash](const void* data, std::size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ b[i]) * 1099511628211ull;
    };
    mix(&p, sizeof p);
    mix(&m, sizeof m);
    return hash;
}

Side Measure(DigScenario& scenario, bfjobsite::JobsiteStage& stage)
{
    Side side;
    for (int block = 0; block < kBlocks; ++block) {
        const std::uint64_t bytes0 = gfx::gl::UploadedBufferBytes();
        const double t0 = ProcessSeconds();
        scenario.Run(kFramesPerBlock, 1);
        side.seconds.push_back((ProcessSeconds() - t0) / kFramesPerBlock);
        side.bytes.push_back(double(gfx::gl::UploadedBufferBytes() - bytes0) / kFramesPerBlock);
    }
    side.cameraHash = HashCamera(*stage.graphics);
    side.machine = scenario.Where();
    return side;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : BF_GAME_DIR;
    bfjobsite::JobsiteStage stage(folder, {true, DigScenario::kWidth, DigScenario::kHeight});
    if (gfx::TestControl* control = stage.graphics ? stage.graphics->GetDevice()->GetTestControl() : nullptr)
        control->Log().SetEnabled(false);
    DigScenario scenario(stage);
    std::string problem;
    if (!scenario.Prepare(problem)) {
        std::printf("settled_frame: the Quarry was not set up: %s\n", problem.c_str());
        return 1;
    }
    // Each side is measured with the machine on its parking brake, as the game holds a machine the
    // player has left.
    qwVehicle& machine = *scenario.Machine();
    machine.Park();
    const kit::Transform start = machine.FindBody("body_sim")->GetRigidBody()->GetTransform();
    scenario.Run(DigScenario::kFramesPerSecond, 1);
    const Side before = Measure(scenario, stage);
    machine.SetParkingBrake(false, 0);
    if (!scenario.Dig(60, 4)) {
        std::printf("settled_frame: the bulldozer's blade or throttle is not on the keyboard\n");
        return 1;
    }
    // Backing out of its cut, the machine may stick on the cut's lip a few metres short of where it
    // began: it is set down there again, as a job's script may set a machine down, and parked.
    machine.SetRotationAbout("body_sim", start.rotation.v.x, start.rotation.v.y, start.rotation.v.z, start.rotation.w);
    machine.SetPosition("body_sim", start.position.x, start.position.y + kSetDownHeight, start.position.z);
    machine.Park();
    scenario.Run(5 * DigScenario::kFramesPerSecond, 1);
    const Side after = Measure(scenario, stage);

    const double tb = bfbench::Median(before.seconds), ta = bfbench::Median(after.seconds);
    const double bb = bfbench::Median(before.bytes), ba = bfbench::Median(after.bytes);
    std::printf("standing frame before the work: %.2f ms processor, %.0f bytes sent a frame (%.0f over its %d "
                "frames)\n",
                tb * 1e3, bb, std::accumulate(before.bytes.begin(), before.bytes.end(), 0.0) * kFramesPerBlock,
                kBlocks * kFramesPerBlock);
    std::printf("standing frame 5 s after 60 s of digging: %.2f ms processor, %.0f bytes sent a frame (%.0f over "
                "its %d frames)\n",
                ta * 1e3, ba, std::accumulate(after.bytes.begin(), after.bytes.end(), 0.0) * kFramesPerBlock,
                kBlocks * kFramesPerBlock);
    const float moved = std::hypot(after.machine.x - before.machine.x, after.machine.z - before.machine.z);
    const bool same = before.cameraHash == after.cameraHash && moved < 1.0f;
    const char* check = "the same camera pose bit for bit, the machine within 1 m of its place before";
    if (!same || !(tb > 0) || !(ta > 0)) {
        std::printf("after / before: no ratio: %s did not hold (the machine moved %.2f m%s)\n", check, moved,
                    before.cameraHash == after.cameraHash ? "" : ", the camera moved");
        bfbench::NoteFailedComparison();
        return bfbench::ExitStatus();
    }
    std::printf("after / before: %.3f processor time (target within 1.10), %.2f bytes (target within 2); checked: "
                "%s\n",
                ta / tb, bb > 0 ? ba / bb : 0.0, check);
    return bfbench::ExitStatus();
}
