// Model loading against the raw read of the same file. The model is 20 geometry objects of a
// 100 x 50 quad grid each (200,000 faces) with shared corners, smooth normals, texture, colour and
// one mapping channel, written at start-up by the fixture writer.
//
// Printed at the end: load time over raw-read time, the median of paired repetitions (target: no
// worse than 3). Counter heap_per_file_byte is the heap a loaded file holds per byte of the file.
// The blocks-and-index and compile benchmarks show where the load's time goes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"

#include "model/QM_File.h"
#include "model/QM_Mesh.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"
#include "tests/support/model/ModelFileFixtures.h"

namespace {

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

// Open, read every byte into the caller's buffer, close.
void RawRead(const std::string& path, std::vector<unsigned char>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        std::abort();
    buffer.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer.resize(done);
}

std::size_t Hash(const std::vector<std::uint8_t>& bytes)
{
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bfbench::PairedRuns g_load;

// Each repetition loads the model and reads its bytes raw, in alternation. Both sides put what they
// read in memory of their own, taken from the heap in their round and given back at its end: the
// loaded file is destroyed, the raw buffer released. A buffer kept from round to round would read
// into memory already touched, which no load of a file the game has not seen gets. The loaded file
// written back must give the raw bytes.
void BM_LoadVsRawRead(benchmark::State& state)
{
    const Model& m = TheModel();
    std::vector<unsigned char> raw;
    std::unique_ptr<QM_File> last;
    bool ok = true;
    auto load = [&] {
        last.reset();
        auto file = std::make_unique<QM_File>();
        ok &= file->Load(m.path.c_str()) && file->ReadOk();
        last = std::move(file);
    };
    auto read = [&] {
        std::vector<unsigned char>().swap(raw);
        RawRead(m.path, raw);
    };
    auto same = [&] {
        const bool equal = ok && Hash(bftest::SaveToBytes(*last)) == Hash(raw);
        last.reset();
        std::vector<unsigned char>().swap(raw);
        return equal;
    };
    for (auto _ : state)
        g_load.Repetition(static_cast<int>(state.range(0)), load, read, same);
    if (!ok)
        state.SkipWithError("load failed");

    // The heap's own count: a counting operator new of ours would tax every allocation of the load
    // side, and only that side, while it is timed.
    const std::size_t before = bfbench::HeapInUse();
    auto held = std::make_unique<QM_File>();
    held->Load(m.path.c_str());
    state.counters["heap_per_file_byte"] = (double(bfbench::HeapInUse()) - double(before)) / double(m.bytes);
}
BENCHMARK(BM_LoadVsRawRead)->Arg(10)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv)
{
    // Memory a round lets go of stays with the process for the next one, on both sides: otherwise
    // whether the allocator hands the loaded file's memory back to the system (and the next load
    // faults in fresh pages) depends on the heap's layout, and the ratio with it.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_load.SetCheck("equal work: each repetition's loaded file, written back, hashes equal to the raw bytes read");
    g_load.Print("model load / raw read of the file", 3.0);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}
