// Reading a large packed member through the file manager against zlib alone, and archive entry
// look-up with 100 against 10,000 mounted entries. Prints the ratios at the end.
//   large member: Open + read / uncompress into a reused buffer, paired repetitions of 8 rounds
//   each, median ratio (target <= 1.10)
//   look-up: time per look-up at 10,000 entries / at 100 (target <= 2)

#include "bench/support/PairedRuns.h"
#include "bench/support/RatioReporter.h"
#include "services/files/CFLPackHandler.h"
#include "services/files/qwFileManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/files/CFLWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <istream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// 64 shifted left by 20 bits is 64 × 1,048,576 = 67,108,864 bytes. That is the member's content
// size and the size of both read buffers.
constexpr std::size_t kLargeSize = std::size_t(64) << 20;
// Zero means the large member was never built, for example when the benchmark was filtered out,
// and main then skips its size line.
std::size_t g_packedSize = 0; // set once the large member exists
const char* const kLargeName = "Terrain\\big.raw";

// Text-like blocks (words from a small vocabulary) mixed with random ones: about 4:1 under zlib.
std::string MixedContent(std::size_t size)
{
    static const char* const words[] = {"crane ",   "bulldozer ", "jobsite ", "gravel ", "boom ",  "bucket ",
                                        "track ",   "winch ",     "cable ",   "hook ",   "load ",  "dump ",
                                        "\r\n",     "excavator ", "truck ",   "loader ", "fork ",  "scoop ",
                                        "terrain ", "level ",     "mission ", "score ",  "timer ", "0.25 "};
    // A fixed seed makes the content, and so its packed size, the same on every run.
    std::mt19937 rng(12345);
    std::string s;
    s.reserve(size);
    // Content is built in 64 KiB blocks. Each eighth block (b % 8 == 7) is random bytes that zlib
    // cannot shrink, and the other seven are words. For 64 MiB that gives 1,024 blocks, 128 of
    // them random.
    constexpr std::size_t block = 64 << 10;
    for (std::size_t b = 0; s.size() < size; ++b) {
        // Clamping to size makes the last block stop exactly at the requested length, so the word
        // loop may cut a word short there.
        const std::size_t end = std::min(size, s.size() + block);
        if (b % 8 == 7) {
            while (s.size() < end)
                s.push_back(static_cast<char>(rng()));
        } else {
            while (s.size() < end) {
                const char* w = words[rng() % std::size(words)];
                for (; *w && s.size() < end; ++w)
                    s.push_back(*w);
            }
        }
    }
    return s;
}

struct LargeMember
{
    // The directory lives as long as this object, which is a function static, so the archive stays
    // on disk for the whole run.
    bftest::TempDir dir;
    std::vector<std::uint8_t> zlibStream; // the stored block without its length prefix
    std::size_t packedSize = 0;

    LargeMember()
    {
        const std::string content = MixedContent(kLargeSize);
        bftest::CFLWriter w;
        w.Add(kLargeName, content, 1);
        const std::vector<std::uint8_t> block = bftest::CFLZlibBlock(content);
        // Skipping the 4-byte length prefix leaves the bare zlib stream that uncompress takes, so
        // both sides start from the same compressed bytes.
        zlibStream.assign(block.begin() + 4, block.end());
        // The member's stored block is replaced with this one, so the archive holds exactly the
        // bytes the zlib side uncompresses.
        w.members[0].block = block;
        packedSize = block.size();
        g_packedSize = packedSize;
        w.WriteFile((dir.Path() / "big.cfz").string());
        // Mounting into the file manager singleton is what lets Open find kLargeName later.
        qwFileManager::GetInstance()->MountArchive((dir.Path() / "big.cfz").string());
    }

    static LargeMember& Get()
    {
        // Built on first use, so the 64 MiB content is generated only when this benchmark runs.
        static LargeMember m;
        return m;
    }
};

bfbench::PairedRuns g_largeMember;

// Each repetition opens and reads the member, and uncompresses the same stream, in alternation,
// several times: both sides write into a buffer of their own that every round reuses.
void BM_LargeMemberOpenVsUncompress(benchmark::State& state)
{
    const LargeMember& m = LargeMember::Get();
    // Both buffers are allocated once per benchmark call and reused by every round, so neither
    // side's timing includes allocation.
    std::vector<char> opened(kLargeSize);
    std::vector<std::uint8_t> inflated(kLargeSize);
    bool ok = true;
    auto open = [&] {
        qwManagedStream s = qwFileManager::GetInstance()->Open(kLargeName, true);
        s.GetStream().read(opened.data(), static_cast<std::streamsize>(opened.size()));
        // A short read clears ok instead of stopping the run; the error is reported after the
        // loop.
        ok &= static_cast<std::size_t>(s.GetStream().gcount()) == kLargeSize;
        benchmark::DoNotOptimize(opened.data());
    };
    auto uncompressed = [&] {
        // uncompress takes the buffer's capacity in produced and writes back the number of bytes
        // it produced.
        uLongf produced = inflated.size();
        ok &= uncompress(inflated.data(), &produced, m.zlibStream.data(), m.zlibStream.size()) == Z_OK &&
              produced == kLargeSize;
        benchmark::DoNotOptimize(inflated.data());
    };
    auto same = [&] {
        auto crc = [](const void* p, std::size_t n) { return crc32(0, static_cast<const Bytef*>(p), uInt(n)); };
        // Equal CRC-32s over both 64 MiB buffers show that the two sides did the same work.
        return ok && crc(opened.data(), opened.size()) == crc(inflated.data(), inflated.size());
    };
    for (auto _ : state)
        g_largeMember.Repetition(static_cast<int>(state.range(0)), open, uncompressed, same);
    if (!ok)
        state.SkipWithError("a read failed");
    // Each side handles the member range(0) times, so one iteration counts 1 × 8 × 2 × 67,108,864
    // = 1,073,741,824 bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2 * std::int64_t(kLargeSize));
}
// One iteration in each of nine repetitions gives nine paired samples.
BENCHMARK(BM_LargeMemberOpenVsUncompress)->Arg(8)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

std::string EntryName(std::size_t i)
{
    char name[64];
    // i % 97 spreads the names over 97 folders; for example, i = 250 gives
    // Data\Folder056\texture00250.bmp.
    std::snprintf(name, sizeof name, "Data\\Folder%03zu\\texture%05zu.bmp", i % 97, i);
    return name;
}

// A pack handler holding n entries, mounted from memory: look-ups only, no file is touched.
CFLPackHandler& PackWith(std::size_t n)
{
    // Handlers are cached by entry count, so each size is built once however often the benchmark
    // body runs.
    static std::map<std::size_t, std::unique_ptr<CFLPackHandler>> packs;
    auto& pack = packs[n];
    if (!pack) {
        bftest::CFLWriter w;
        for (std::size_t i = 0; i < n; ++i)
            w.Add(EntryName(i), "x", 0);
        pack = std::make_unique<CFLPackHandler>();
        pack->Mount("memory.cfz", CFLMemoryOpener(std::make_shared<const std::vector<std::uint8_t>>(w.Build())));
    }
    return *pack;
}

constexpr std::size_t kProbeCount = 1024;

void BM_LookupAbsent(benchmark::State& state)
{
    CFLPackHandler& pack = PackWith(static_cast<std::size_t>(state.range(0)));
    std::vector<std::string> probes;
    // Indices from 1,000,000 up lie beyond any mounted entry (at most 10,000), so every probe
    // misses.
    for (std::size_t i = 0; i < kProbeCount; ++i)
        probes.push_back(EntryName(1000000 + i));
    std::size_t i = 0;
    for (auto _ : state) {
        CFLBuffer data;
        benchmark::DoNotOptimize(pack.open(probes[i++ % kProbeCount], data));
    }
}
BENCHMARK(BM_LookupAbsent)->Arg(100)->Arg(10000);

void BM_LookupPresent(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    CFLPackHandler& pack = PackWith(n);
    std::vector<std::string> probes;
    for (std::size_t i = 0; i < kProbeCount; ++i)
        probes.push_back(EntryName((i * 7919) % n));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pack.FindEntry(probes[i++ % kProbeCount]));
}
BENCHMARK(BM_LookupPresent)->Arg(100)->Arg(10000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The check and the report come after all benchmarks have run, because PairedRuns collects its
    // samples while they run.
    g_largeMember.SetCheck("equal work: the member read and the stream uncompressed have equal CRC-32s");
    g_largeMember.Print("large member (Open + read / uncompress into a reused buffer)", 1.10);
    reporter.PrintRatio("absent-name look-up ratio (10000 / 100 entries)", "BM_LookupAbsent/10000",
                        "BM_LookupAbsent/100", 2.0);
    reporter.PrintRatio("present-name look-up ratio (10000 / 100 entries)", "BM_LookupPresent/10000",
                        "BM_LookupPresent/100", 2.0);
    if (g_packedSize != 0)
        std::printf("large member: %zu bytes packed to %zu\n", kLargeSize, g_packedSize);
    // Deletes the file manager singleton that the large member mounted into, before static objects
    // such as that member's directory are destroyed after main returns.
    delete qwFileManager::GetInstance();
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}
