// What particles cost in a frame on the headless OpenGL device: six emitters of 100 live particles
// each (the most the jobsite's particle manager starts at once) against the same frame with the
// emitters hidden and not updated. The program ends with the ratio of the two frame times.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/particles/qwParticleEmitter.h"

namespace {

constexpr int Emitters = 6;
constexpr int ParticlesPerEmitter = 100;
constexpr float FrameTime = 1.0f / 60.0f;

qwGraphicsManager* g_manager = nullptr;
std::vector<qwParticleEmitter*> g_emitters; // held by the render list

// Emitters spread across the view, each with a full, still cloud that lives for the whole run.
bool MakeEmitters()
{
    math::Matrix view = math::Identity();
    g_manager->UpdateScene(0.0f);
    g_manager->Render();
    g_manager->GetDevice()->GetTransform(gfx::ts::View, &view);
    math::Matrix eye;
    if (!math::Inverse(view, eye))
        return false;
    const qwVector3 forward = qwVector3{eye.m[2][0], eye.m[2][1], eye.m[2][2]}.Normalized();
    const qwVector3 right = qwVector3{eye.m[0][0], eye.m[0][1], eye.m[0][2]}.Normalized();
    qwParticleEmitterParams p;
    p.emissionRate = 0.0f;
    p.burst = ParticlesPerEmitter;
    p.velocity = p.acceleration = {0.0f, 0.0f, 0.0f};
    p.velocitySpread = {0.0f, 0.0f, 0.0f};
    p.life = 1e9f;
    p.lifeSpread = 0.0f;
    p.spawnBox = {12.0f, 12.0f, 12.0f};
    p.startSize = 2.0f;
    for (int i = 0; i < Emitters; ++i) {
        auto* e = new qwParticleEmitter(std::string(), &p);
        e->SetPosition(math::GetTranslation(eye) + forward * 80.0f + right * (static_cast<float>(i) - 2.5f) * 15.0f);
        g_manager->AddObject(e);
        g_emitters.push_back(e);
    }
    g_manager->UpdateScene(FrameTime);
    for (qwParticleEmitter* e : g_emitters)
        if (e->GetParticleCount() != ParticlesPerEmitter)
            return false;
    return true;
}

void ShowEmitters(bool on)
{
    for (qwParticleEmitter* e : g_emitters) {
        e->SetVisible(on);
        e->SetUpdateFlag(on);
    }
}

void Frame(benchmark::State& state, bool withParticles)
{
    ShowEmitters(withParticles);
    std::vector<std::uint8_t> pixel;
    for (auto _ : state) {
        g_manager->UpdateScene(FrameTime);
        g_manager->Render();
        // Reading a pixel back waits for the frame, so both cases pay for the drawing they queued.
        g_manager->GetDevice()->ReadBackBuffer({0, 0, 1, 1}, pixel);
    }
    state.counters["particles"] = withParticles ? Emitters * ParticlesPerEmitter : 0;
}

void FrameWithoutParticles(benchmark::State& state)
{
    Frame(state, false);
}

void FrameWithParticles(benchmark::State& state)
{
    Frame(state, true);
}

BENCHMARK(FrameWithoutParticles)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameWithParticles)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    gfx::gl::InstallHeadless();
    gfx::gl::HeadlessWindowHost host;
    g_manager = new qwGraphicsManager();
    if (!g_manager->Initialize(&host, nullptr, nullptr, false) || !g_manager->GetDevice() || !MakeEmitters()) {
        std::fprintf(stderr, "no headless OpenGL device or no particles\n");
        delete g_manager;
        gfx::InstallBackend({});
        return 1;
    }
    if (gfx::TestControl* control = g_manager->GetDevice()->GetTestControl())
        control->Log().SetEnabled(false); // the call log would be most of what is measured
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.RatioOrNotRun("frame with particles / frame without", "FrameWithParticles",
                                                    "FrameWithoutParticles");
        ratio > 0)
        std::printf("frame with %d particles / frame without = %.2f\n", Emitters * ParticlesPerEmitter, ratio);
    g_emitters.clear();
    delete g_manager;
    gfx::InstallBackend({});
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}
