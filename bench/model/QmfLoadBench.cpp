// Model loading against the raw read of the same file. The model is 20 geometry objects of a
// 100 x 50 quad grid each (200,000 faces) with shared corners, smooth normals, texture, colour and
// one mapping channel, written at start-up by the fixture writer.
//
// Counters: load_over_raw is Load time divided by raw-read time (target: no worse than 3);
// heap_per_file_byte is the heap a loaded file holds per byte of the file. The blocks-and-index
// and compile benchmarks show where the rest of the time goes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "model/QM_File.h"
#include "model/QM_Mesh.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"
#include "tests/support/model/ModelFileFixtures.h"

// Live heap bytes of plain new and delete, for the memory counter.
namespace {
std::atomic<std::size_t> g_liveBytes{0};
constexpr std::size_t kHeader = 16;
} // namespace

void* operator new(std::size_t n)
{
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(p) = n;
    g_liveBytes += n;
    return p + kHeader;
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    auto* base = static_cast<unsigned char*>(p) - kHeader;
    g_liveBytes -= *reinterpret_cast<std::size_t*>(base);
    std::free(base);
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

using Clock = std::chrono::steady_clock;

struct Model
{
    bftest::TempDir dir;
    std::string path;
    std::size_t bytes = 0;

    Model()
    {
        auto file = bftest::MakeGridModel(20, 100, 50);
        path = (dir.Path() / "grid.qmf").string();
        if (!file->Save(path.c_str()))
            std::abort();
        bytes = bftest::SaveToBytes(*file).size();
    }
};

Model& TheModel()
{
    static Model model;
    return model;
}

// Open, read every byte into a buffer, close.
std::size_t RawRead(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        std::abort();
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size > 0 ? size : 0));
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    return n;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_RawRead(benchmark::State& state)
{
    const Model& m = TheModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(RawRead(m.path));
    state.SetBytesProcessed(std::int64_t(state.iterations() * m.bytes));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state)
{
    const Model& m = TheModel();
    double raw = 0, load = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(RawRead(m.path));
        const auto t1 = Clock::now();
        QM_File file;
        if (!file.Load(m.path.c_str()) || !file.ReadOk())
            state.SkipWithError("load failed");
        const auto t2 = Clock::now();
        raw += Seconds(t1 - t0);
        load += Seconds(t2 - t1);
    }
    state.counters["load_over_raw"] = raw > 0 ? load / raw : 0;
    const std::size_t before = g_liveBytes;
    auto held = std::make_unique<QM_File>();
    held->Load(m.path.c_str());
    state.counters["heap_per_file_byte"] = double(g_liveBytes - before) / double(m.bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations() * m.bytes));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// The open, header, blocks and indexes, without the compile.
void BM_ReadBlocksAndIndex(benchmark::State& state)
{
    const Model& m = TheModel();
    for (auto _ : state) {
        QM_Stream s;
        s.Open(m.path.c_str(), QM_Stream::kModeBinary);
        s.ReadBinaryHeader();
        QM_File file;
        benchmark::DoNotOptimize(file.Read(&s));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * m.bytes));
}
BENCHMARK(BM_ReadBlocksAndIndex)->Unit(benchmark::kMillisecond);

void BM_CompileMeshes(benchmark::State& state)
{
    const Model& m = TheModel();
    QM_File file;
    file.Load(m.path.c_str());
    for (auto _ : state) {
        file.CompileMeshes();
        benchmark::DoNotOptimize(file.GetFirstMesh()->compiledCount);
    }
}
BENCHMARK(BM_CompileMeshes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
