// What digging costs, on the headless OpenGL device: one dig; a frame of a loader's 13 digs inside
// one quad and of a bulldozer's 22 across a quad border, each drawn, with the buffer bytes sent to
// the GL per frame over the size of the touched quads' vertex buffers (ground and overlay, so 2 or
// less when each touched buffer goes up once); settling dirt over a 5 x 5 box and applying its 150
// records; and the two scoring measures that walk every sample of a 1025 x 1025 terrain.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/world/terrain/TerrainBenchMap.h"
#include "physics/Physics.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "services/base/qwDiagnostics.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

qwGraphicsManager* g_manager = nullptr;

qwTerrain* MakeTerrain(int side)
{
    auto* t = new qwTerrain();
    t->AddRef();
    qw::DiagnosticsCapture quiet;
    t->Build(bfbench::TerrainBenchMap(side), float(side - 1), 20.0f, float(side - 1), "", "", true, 3, "");
    return t;
}

// The drawn jobsite: a 257 x 257 terrain (8 x 8 quads of 1 m cells) seen from above its quads
// (2, 2) and (3, 2), where the vehicles dig.
qwTerrain* g_site = nullptr;

gfx::TestControl* Control()
{
    return g_manager->GetDevice()->GetTestControl();
}

void DrawFrame()
{
    g_manager->UpdateScene(1.0f / 60.0f);
    g_manager->Render();
    std::vector<std::uint8_t> pixel;
    g_manager->GetDevice()->ReadBackBuffer({0, 0, 1, 1}, pixel);
}

std::uint32_t QuadBytes(int quads)
{
    const std::uint32_t vertices = 33 * 33;
    return std::uint32_t(quads) * vertices *
           (g_site->Vertices().GetLayout(qwTerrain::kGround).stride +
            g_site->Vertices().GetLayout(qwTerrain::kOverlay).stride);
}

// Frames of the given digs, each drawn; the counters give the bytes sent per frame against the
// touched quads' buffers.
void DigFrames(benchmark::State& state, const std::vector<std::pair<float, float>>& points, int touchedQuads)
{
    // A first frame forces the worked quads to full detail, so later frames restitch nothing.
    for (const auto& [x, z] : points)
        g_site->Dig(x, 0.0f, z, 1e-5f);
    DrawFrame();
    std::uint64_t bytes = 0, frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = gfx::gl::UploadedBufferBytes();
        for (const auto& [x, z] : points)
            benchmark::DoNotOptimize(g_site->Dig(x, 0.0f, z, 1e-5f));
        DrawFrame();
        bytes += gfx::gl::UploadedBufferBytes() - before;
        ++frames;
    }
    const double perFrame = frames ? double(bytes) / double(frames) : 0.0;
    state.counters["bytes/frame"] = perFrame;
    state.counters["bytes/touched"] = perFrame / double(QuadBytes(touchedQuads));
}

void DrawnFrameWithoutDigs(benchmark::State& state)
{
    DigFrames(state, {}, 1);
}

void LoaderFrame13DigsInOneQuad(benchmark::State& state)
{
    std::vector<std::pair<float, float>> points;
    for (int k = 0; k < 13; ++k)
        points.push_back({70.3f + float(k) * 0.9f, 75.3f + float(k % 3) * 0.4f});
    DigFrames(state, points, 1);
}

void BulldozerFrame22DigsAcrossAQuadBorder(benchmark::State& state)
{
    std::vector<std::pair<float, float>> points;
    for (int k = 0; k < 22; ++k)
        points.push_back({90.2f + float(k) * 0.5f, 80.3f + float(k % 2) * 0.5f});
    DigFrames(state, points, 2);
}

void OneDig(benchmark::State& state)
{
    int k = 0;
    for (auto _ : state) {
        const float x = 40.3f + float(k % 64) * 0.7f;
        benchmark::DoNotOptimize(g_site->Dig(x, 0.0f, 140.6f, 1e-5f));
        ++k;
    }
}

// A clump settling: a 5 x 5 vertex box beside a vehicle's dead-zone polygon that holds none of
// it, so all 25 vertices share the amount (150 records).
void SettleDirt5x5(benchmark::State& state)
{
    const qwVector3 polygon[4] = {{10, 0, 10}, {14, 0, 10}, {14, 0, 14}, {10, 0, 14}};
    float sign = 1.0f;
    for (auto _ : state) {
        g_site->SettleDirt(sign * 0.01f, {150.2f, 0, 150.2f}, {154.9f, 0, 154.9f}, polygon, 4);
        sign = -sign;
    }
}

void ApplyVertexChanges150(benchmark::State& state)
{
    std::vector<qwVertexChange> up, down;
    const int corners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 150; i < 155; ++i)
        for (int j = 150; j < 155; ++j)
            for (int c = 0; c < 6; ++c) {
                up.push_back({i + corners[c][0], j + corners[c][1], c == 0 ? 0.0004f : 0.0f, 0.01f});
                down.push_back({i + corners[c][0], j + corners[c][1], c == 0 ? -0.0004f : 0.0f, 0.01f});
            }
    bool raise = true;
    for (auto _ : state) {
        g_site->ApplyVertexChanges(raise ? up : down);
        raise = !raise;
    }
    state.counters["records"] = double(up.size());
}

// The measures walk every sample once, at scoring.
qwTerrain* g_large = nullptr;

void PrepareLarge()
{
    if (g_large)
        return;
    g_large = MakeTerrain(1025);
    g_large->AddDigZone(100, 100, 400, 300, 2.0f);
    g_large->AddDigZone(600, 500, 900, 1000, 1.0f);
    g_large->AddDumpZone(0, 0, 200, 1024);
    for (int j = 120; j < 280; j += 3)
        for (int i = 120; i < 380; i += 2)
            g_large->MoveVertex(-0.7f, i, j);
    for (int j = 10; j < 1000; j += 7)
        for (int i = 10; i < 1000; i += 11)
            g_large->MoveVertex(0.4f, i, j);
}

void DumpAccuracy1025(benchmark::State& state)
{
    PrepareLarge();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_large->GetDumpAccuracy());
    state.counters["accuracy"] = g_large->GetDumpAccuracy();
}

void DigZoneFill1025(benchmark::State& state)
{
    PrepareLarge();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_large->GetDigZoneFill());
    state.counters["fill m2"] = g_large->GetDigZoneFill();
}

BENCHMARK(OneDig)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawnFrameWithoutDigs)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoaderFrame13DigsInOneQuad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulldozerFrame22DigsAcrossAQuadBorder)->Unit(benchmark::kMicrosecond);
BENCHMARK(SettleDirt5x5)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApplyVertexChanges150)->Unit(benchmark::kMicrosecond);
BENCHMARK(DumpAccuracy1025)->Unit(benchmark::kMillisecond);
BENCHMARK(DigZoneFill1025)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    gfx::gl::InstallHeadless();
    gfx::gl::HeadlessWindowHost host;
    static Physics physics;
    g_manager = new qwGraphicsManager();
    if (!g_manager->Initialize(&host, nullptr, nullptr, false) || !g_manager->GetDevice() || !Control()) {
        std::fprintf(stderr, "no headless OpenGL device\n");
        delete g_manager;
        gfx::InstallBackend({});
        return 1;
    }
    Control()->Log().SetEnabled(false);
    g_site = MakeTerrain(257);
    auto* root = new qwScene();
    root->AddObject(g_site->Drawing().GetRender());
    g_manager->AddObject(root);
    g_manager->SetCamera(nullptr, false);
    gfx::Device* device = g_manager->GetDevice();
    device->SetTransform(gfx::ts::View, math::LookAtLH({96, 60, 40}, {96, g_site->GetHeight(96, 80), 80}, {0, 1, 0}));
    device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
    DrawFrame();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_large)
        g_large->Release();
    g_site->Release();
    delete g_manager;
    gfx::InstallBackend({});
    return 0;
}
