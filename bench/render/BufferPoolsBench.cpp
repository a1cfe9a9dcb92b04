// What the buffer pools cost per frame on the null device with its call log off, so that the pool
// bookkeeping and the writer are what is measured. Each case has a twin doing the same work without
// the pools: the GUI rebuild's twin allocates, writes and frees the same blocks with new and delete,
// the steady GUI's copies the same bytes into a reused std::vector. The program ends with the
// ratios (pools / twin), each printed only after the two sides' bytes hashed equal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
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

// Each case's result, the hash of the bytes it left, by case name.
std::map<std::string, std::size_t> g_hashes;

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

std::size_t HashBytes(const void* data, std::size_t size)
{
    return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(data), size));
}

// The bytes every steady GUI quad holds, on both sides.
std::vector<std::uint8_t> SteadyQuad()
{
    std::vector<std::uint8_t> quad(4 * GuiVertexSize);
    for (std::size_t b = 0; b < quad.size(); ++b)
        quad[b] = static_cast<std::uint8_t>(b * 7 + 1);
    return quad;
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
    std::string bytes;
    for (int q = 0; q < GuiQuads; ++q) {
        bytes.append(reinterpret_cast<const char*>(m.LockVertices(vertices[q])), 4 * GuiVertexSize);
        m.UnlockVertices(vertices[q]);
        bytes.append(reinterpret_cast<const char*>(m.LockIndices(indices[q])), 6 * 2);
        m.UnlockIndices(indices[q]);
        m.FreeVertices(vertices[q]);
        m.FreeIndices(indices[q]);
    }
    g_hashes["GuiRebuild"] = std::hash<std::string_view>()(bytes);
}

// One GUI vertex as the writer lays out the GUI format: screen position with its reciprocal w,
// colour, one texture coordinate pair.
struct GuiVertex
{
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(GuiVertex) == GuiVertexSize);

// The baseline of GuiRebuild: the same 300 allocations of a quad's vertices and of its indices,
// written value by value with the same bytes, the previous round's blocks freed after the new ones
// are made, with new and delete.
struct PlainQuads
{
    std::vector<GuiVertex*> vertices = std::vector<GuiVertex*>(GuiQuads, nullptr);
    std::vector<std::uint16_t*> indices = std::vector<std::uint16_t*>(GuiQuads, nullptr);
    ~PlainQuads()
    {
        for (int q = 0; q < GuiQuads; ++q) {
            delete[] vertices[q];
            delete[] indices[q];
        }
    }
};

void GuiRebuildNew(benchmark::State& state)
{
    PlainQuads quads;
    for (auto _ : state) {
        for (int q = 0; q < GuiQuads; ++q) {
            auto* v = new GuiVertex[4];
            auto* i = new std::uint16_t[6];
            const float x = float(q % 20) * 40.0f, y = float(q / 20) * 40.0f;
            const float corners[4][2] = {{x, y}, {x + 32, y}, {x + 32, y + 32}, {x, y + 32}};
            for (int k = 0; k < 4; ++k)
                v[k] = GuiVertex{corners[k][0], corners[k][1], 0.0f, 1.0f, 0xFFFFFFFFu, float(k & 1), float(k >> 1)};
            for (int n = 0; n < 6; ++n)
                i[n] = QuadIndices[n];
            benchmark::DoNotOptimize(v);
            benchmark::DoNotOptimize(i);
            delete[] quads.vertices[q];
            delete[] quads.indices[q];
            quads.vertices[q] = v;
            quads.indices[q] = i;
        }
        benchmark::ClobberMemory();
    }
    std::string bytes;
    for (int q = 0; q < GuiQuads; ++q) {
        bytes.append(reinterpret_cast<const char*>(quads.vertices[q]), 4 * GuiVertexSize);
        bytes.append(reinterpret_cast<const char*>(quads.indices[q]), 6 * 2);
    }
    g_hashes["GuiRebuildNew"] = std::hash<std::string_view>()(bytes);
}

void GuiSteady(benchmark::State& state)
{
    qwGraphicsManager& m = Manager();
    std::vector<std::uint32_t> vertices(GuiQuads);
    for (auto& v : vertices)
        v = m.AllocVertices(4, GuiFormat, SystemMem);
    const std::vector<std::uint8_t> quad = SteadyQuad();
    for (auto _ : state) {
        for (const std::uint32_t v : vertices) {
            std::uint8_t* p = m.LockVertices(v);
            std::memcpy(p, quad.data(), quad.size());
            m.UnlockVertices(v);
        }
        benchmark::ClobberMemory();
    }
    std::string bytes;
    for (const std::uint32_t v : vertices) {
        bytes.append(reinterpret_cast<const char*>(m.LockVertices(v)), quad.size());
        m.UnlockVertices(v);
        m.FreeVertices(v);
    }
    g_hashes["GuiSteady"] = HashBytes(bytes.data(), bytes.size());
}

// The baseline of GuiSteady: the same quads' bytes copied into one reused block.
void GuiSteadyCopy(benchmark::State& state)
{
    const std::vector<std::uint8_t> quad = SteadyQuad();
    std::vector<std::uint8_t> source;
    for (int q = 0; q < GuiQuads; ++q)
        source.insert(source.end(), quad.begin(), quad.end());
    std::vector<std::uint8_t> target;
    for (auto _ : state) {
        target.assign(source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    g_hashes["GuiSteadyCopy"] = HashBytes(target.data(), target.size());
}

// Particle quads as the writer lays out the particle format: position, colour, one texture
// coordinate pair.
struct ParticleVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == ParticleVertexSize);

std::vector<std::uint16_t> EmitterIndices()
{
    std::vector<std::uint16_t> indices;
    for (int q = 0; q < QuadsPerEmitter; ++q)
        for (const std::uint16_t n : QuadIndices)
            indices.push_back(static_cast<std::uint16_t>(4 * q + n));
    return indices;
}

void Particles(benchmark::State& state)
{
    qwGraphicsManager& m = Manager();
    qwDynamicVertexBuffer stream(m.GetDevice(), ParticleFormat, 4 * QuadsPerEmitter, gfx::Pool::Default);
    qwDynamicIndexBuffer* transparent = m.GetTransparentIndexBuffer();
    const std::vector<std::uint16_t> emitterIndices = EmitterIndices();
    std::string last; // the last emitter's bytes of one more, untimed frame
    auto frame = [&](bool keep) {
        for (int e = 0; e < Emitters; ++e) {
            const std::uint8_t* written = stream.BeginWrite(4 * QuadsPerEmitter);
            for (int q = 0; q < QuadsPerEmitter; ++q)
                for (int k = 0; k < 4; ++k) {
                    stream.AddTexCoord(float(k & 1), float(k >> 1));
                    stream.SetColor(0x80FFFFFFu);
                    stream.AddVertex(float(q), float(k), float(e));
                }
            if (keep && e == Emitters - 1 && written)
                last.assign(reinterpret_cast<const char*>(written), 4 * QuadsPerEmitter * ParticleVertexSize);
            stream.EndWrite();
            std::uint32_t count = static_cast<std::uint32_t>(emitterIndices.size()), first = 0;
            std::uint8_t* p = transparent->Lock(count, first, 0);
            std::memcpy(p, emitterIndices.data(), emitterIndices.size() * 2);
            if (keep && e == Emitters - 1 && p)
                last.append(reinterpret_cast<const char*>(p), emitterIndices.size() * 2);
            transparent->Unlock();
        }
    };
    for (auto _ : state) {
        frame(false);
        benchmark::ClobberMemory();
    }
    frame(true);
    g_hashes["Particles"] = HashBytes(last.data(), last.size());
}

// The baseline of Particles: the same vertices written value by value and the same indices copied
// into two reused blocks, emitter after emitter.
void ParticlesPlain(benchmark::State& state)
{
    const std::vector<std::uint16_t> emitterIndices = EmitterIndices();
    std::vector<ParticleVertex> vertices(4 * QuadsPerEmitter);
    std::vector<std::uint16_t> indices(emitterIndices.size());
    auto frame = [&] {
        for (int e = 0; e < Emitters; ++e) {
            ParticleVertex* v = vertices.data();
            for (int q = 0; q < QuadsPerEmitter; ++q)
                for (int k = 0; k < 4; ++k)
                    *v++ = ParticleVertex{float(q), float(k), float(e), 0x80FFFFFFu, float(k & 1), float(k >> 1)};
            benchmark::DoNotOptimize(vertices.data());
            std::memcpy(indices.data(), emitterIndices.data(), emitterIndices.size() * 2);
            benchmark::DoNotOptimize(indices.data());
        }
    };
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    std::string last(reinterpret_cast<const char*>(vertices.data()), vertices.size() * ParticleVertexSize);
    last.append(reinterpret_cast<const char*>(indices.data()), indices.size() * 2);
    g_hashes["ParticlesPlain"] = HashBytes(last.data(), last.size());
}

BENCHMARK(GuiRebuild);
BENCHMARK(GuiRebuildNew);
BENCHMARK(GuiSteady);
BENCHMARK(GuiSteadyCopy);
BENCHMARK(Particles);
BENCHMARK(ParticlesPlain);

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
    struct Pair
    {
        const char* pools;
        const char* twin;
        const char* what;
    };
    const Pair pairs[] = {
        {"GuiRebuild", "GuiRebuildNew", "300 quads allocated, written and freed / the same with new and delete"},
        {"GuiSteady", "GuiSteadyCopy", "300 quads rewritten in place / the same bytes copied into one block"},
        {"Particles", "ParticlesPlain", "4 emitters of 100 quads streamed / the same written into reused blocks"},
    };
    int status = 0;
    for (const Pair& pair : pairs) {
        const auto a = g_hashes.find(pair.pools), b = g_hashes.find(pair.twin);
        const double ratio = reporter.Ratio(pair.pools, pair.twin);
        if (a == g_hashes.end() || b == g_hashes.end() || ratio <= 0) {
            std::printf("%s: %s: not run\n", pair.pools, pair.what);
            status = 1;
            continue;
        }
        if (a->second != b->second) {
            std::printf("%s: %s: the two sides' bytes differ, no ratio\n", pair.pools, pair.what);
            status = 1;
            continue;
        }
        std::printf("%s: %s = %.2f (equal work: both sides' bytes hash equal)\n", pair.pools, pair.what, ratio);
    }
    delete g_manager;
    gfx::InstallBackend({});
    benchmark::Shutdown();
    return status != 0 ? status : bfbench::ExitStatus();
}
