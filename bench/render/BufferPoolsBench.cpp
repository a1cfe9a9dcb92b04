// What the buffer pools cost per frame on the null device with its call log off, so that the pool
// bookkeeping and the writer are what is measured. Each case has a twin that copies the same
// bytes into a reused std::vector; the program ends with the three ratios (pools / vector copy).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"

namespace {

constexpr std::uint32_t GuiFormat = 0x144, GuiVertexSize = 28, SystemMem = 2;
constexpr int GuiQuads = 300;
constexpr std::uint32_t ParticleFormat = 0x142, ParticleVertexSize = 24;
constexpr int Emitters = 4, QuadsPerEmitter = 100;
constexpr std::uint16_t QuadIndices[6] = {0, 1, 2, 0, 2, 3};

class BenchWindow final : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

// One manager on the null device for the whole run, made and deleted by main.
BenchWindow g_window;
qwGraphicsManager* g_manager = nullptr;

qwGraphicsManager& Manager()
{
    return *g_manager;
}

void WriteGuiQuad(qwVertexBuffer* w, int q)
{
    const float x = float(q % 20) * 40.0f, y = float(q / 20) * 40.0f;
    const float corners[4][2] = {{x, y}, {x + 32, y}, {x + 32, y + 32}, {x, y + 32}};
    for (int k = 0; k < 4; ++k) {
        w->SetColor(0xFFFFFFFFu);
        w->AddTexCoord(float(k & 1), float(k >> 1));
        w->AddVertex(corners[k][0], corners[k][1], 0.0f, 1.0f);
    }
}

void CopyBytes(benchmark::State& state, std::size_t bytes)
{
    const std::vector<std::uint8_t> source(bytes, 0x5A);
    std::vector<std::uint8_t> target;
    for (auto _ : state) {
        target.assign(source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void GuiRebuild(benchmark::State& state)
{
    qwGraphicsManager& m = Manager();
    std::vector<std::uint32_t> vertices(GuiQuads, 0), indices(GuiQuads, 0);
    for (auto _ : state) {
        for (int q = 0; q < GuiQuads; ++q) {
            const std::uint32_t v = m.AllocVertices(4, GuiFormat, SystemMem);
            const std::uint32_t i = m.AllocIndices(6, SystemMem);
            WriteGuiQuad(m.GetVertexWriter(v), q);
            m.EndVertexWriter(v);
            qwIndexBuffer* iw = m.GetIndexWriter(i);
            for (const std::uint16_t n : QuadIndices)
                iw->AddIndex(n);
            m.EndIndexWriter(i);
            m.FreeVertices(vertices[q]);
            m.FreeIndices(indices[q]);
            vertices[q] = v;
            indices[q] = i;
        }
    }
    for (int q = 0; q < GuiQuads; ++q) {
        m.FreeVertices(vertices[q]);
        m.FreeIndices(indices[q]);
    }
}

void GuiRebuildCopy(benchmark::State& state)
{
    CopyBytes(state, GuiQuads * (4 * GuiVertexSize + 6 * 2));
}

void GuiSteady(benchmark::State& state)
{
    qwGraphicsManager& m = Manager();
    std::vector<std::uint32_t> vertices(GuiQuads);
    for (auto& v : vertices)
        v = m.AllocVertices(4, GuiFormat, SystemMem);
    std::uint8_t quad[4 * GuiVertexSize] = {};
    for (auto _ : state) {
        for (const std::uint32_t v : vertices) {
            std::uint8_t* p = m.LockVertices(v);
            std::memcpy(p, quad, sizeof quad);
            m.UnlockVertices(v);
        }
        benchmark::ClobberMemory();
    }
    for (const std::uint32_t v : vertices)
        m.FreeVertices(v);
}

void GuiSteadyCopy(benchmark::State& state)
{
    CopyBytes(state, GuiQuads * 4 * GuiVertexSize);
}

void Particles(benchmark::State& state)
{
    qwGraphicsManager& m = Manager();
    qwDynamicVertexBuffer stream(m.GetDevice(), ParticleFormat, 4 * QuadsPerEmitter, gfx::Pool::Default);
    qwDynamicIndexBuffer* transparent = m.GetTransparentIndexBuffer();
    std::vector<std::uint16_t> emitterIndices;
    for (int q = 0; q < QuadsPerEmitter; ++q)
        for (const std::uint16_t n : QuadIndices)
            emitterIndices.push_back(static_cast<std::uint16_t>(4 * q + n));
    for (auto _ : state) {
        for (int e = 0; e < Emitters; ++e) {
            stream.BeginWrite(4 * QuadsPerEmitter);
            for (int q = 0; q < QuadsPerEmitter; ++q)
                for (int k = 0; k < 4; ++k) {
                    stream.AddTexCoord(float(k & 1), float(k >> 1));
                    stream.SetColor(0x80FFFFFFu);
                    stream.AddVertex(float(q), float(k), float(e));
                }
            stream.EndWrite();
            std::uint32_t count = static_cast<std::uint32_t>(emitterIndices.size()), first = 0;
            std::uint8_t* p = transparent->Lock(count, first, 0);
            std::memcpy(p, emitterIndices.data(), emitterIndices.size() * 2);
            transparent->Unlock();
        }
        benchmark::ClobberMemory();
    }
}

void ParticlesCopy(benchmark::State& state)
{
    CopyBytes(state, Emitters * QuadsPerEmitter * (4 * ParticleVertexSize + 6 * 2));
}

BENCHMARK(GuiRebuild);
BENCHMARK(GuiRebuildCopy);
BENCHMARK(GuiSteady);
BENCHMARK(GuiSteadyCopy);
BENCHMARK(Particles);
BENCHMARK(ParticlesCopy);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    g_manager = new qwGraphicsManager();
    qwGraphicsManager::Settings settings;
    if (!g_manager->Initialize(&g_window, nullptr, &settings, false) || !g_manager->GetDevice()) {
        std::fprintf(stderr, "no null device\n");
        return 1;
    }
    g_manager->GetDevice()->GetTestControl()->Log().SetEnabled(false);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"GuiRebuild", "GuiSteady", "Particles"})
        if (const double ratio = reporter.Ratio(name, std::string(name) + "Copy"); ratio > 0)
            std::printf("%s: pools / vector copy = %.2f\n", name, ratio);
    delete g_manager;
    gfx::InstallBackend({});
    benchmark::Shutdown();
    return 0;
}
