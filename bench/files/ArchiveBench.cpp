// Reading a large packed member through the file manager against zlib alone, and archive entry
// look-up with 100 against 10,000 mounted entries. Prints the two ratios at the end.
//   large member: Open + read / uncompress into a ready buffer (target <= 1.10)
//   look-up: time per look-up at 10,000 entries / at 100 (target <= 2)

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

constexpr std::size_t kLargeSize = std::size_t(64) << 20;
std::size_t g_packedSize = 0; // set once the large member exists
const char* const kLargeName = "Terrain\\big.raw";

// Text-like blocks (words from a small vocabulary) mixed with random ones: about 4:1 under zlib.
std::string MixedContent(std::size_t size)
{
    static const char* const words[] = {"crane ",   "bulldozer ", "jobsite ", "gravel ", "boom ",  "bucket ",
                                        "track ",   "winch ",     "cable ",   "hook ",   "load ",  "dump ",
                                        "\r\n",     "excavator ", "truck ",   "loader ", "fork ",  "scoop ",
                                        "terrain ", "level ",     "mission ", "score ",  "timer ", "0.25 "};
    std::mt19937 rng(12345);
    std::string s;
    s.reserve(size);
    constexpr std::size_t block = 64 << 10;
    for (std::size_t b = 0; s.size() < size; ++b) {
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
    bftest::TempDir dir;
    std::vector<std::uint8_t> zlibStream; // the stored block without its length prefix
    std::size_t packedSize = 0;

    LargeMember()
    {
        const std::string content = MixedContent(kLargeSize);
        bftest::CFLWriter w;
        w.Add(kLargeName, content, 1);
        const std::vector<std::uint8_t> block = bftest::CFLZlibBlock(content);
        zlibStream.assign(block.begin() + 4, block.end());
        w.members[0].block = block;
        packedSize = block.size();
        g_packedSize = packedSize;
        w.WriteFile((dir.Path() / "big.cfz").string());
        qwFileManager::GetInstance()->MountArchive((dir.Path() / "big.cfz").string());
    }

    static LargeMember& Get()
    {
        static LargeMember m;
        return m;
    }
};

void BM_LargeMemberOpen(benchmark::State& state)
{
    LargeMember::Get();
    std::vector<char> out(kLargeSize);
    for (auto _ : state) {
        qwManagedStream s = qwFileManager::GetInstance()->Open(kLargeName, true);
        s.GetStream().read(out.data(), static_cast<std::streamsize>(out.size()));
        if (static_cast<std::size_t>(s.GetStream().gcount()) != kLargeSize)
            state.SkipWithError("short member");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kLargeSize);
}
BENCHMARK(BM_LargeMemberOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeMemberUncompress(benchmark::State& state)
{
    const LargeMember& m = LargeMember::Get();
    std::vector<std::uint8_t> out(kLargeSize);
    for (auto _ : state) {
        uLongf produced = out.size();
        if (uncompress(out.data(), &produced, m.zlibStream.data(), m.zlibStream.size()) != Z_OK ||
            produced != kLargeSize)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kLargeSize);
}
BENCHMARK(BM_LargeMemberUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string EntryName(std::size_t i)
{
    char name[64];
    std::snprintf(name, sizeof name, "Data\\Folder%03zu\\texture%05zu.bmp", i % 97, i);
    return name;
}

// A pack handler holding n entries, mounted from memory: look-ups only, no file is touched.
CFLPackHandler& PackWith(std::size_t n)
{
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
    reporter.PrintRatio("large member ratio (Open + read / uncompress)", "BM_LargeMemberOpen/real_time",
                        "BM_LargeMemberUncompress/real_time", 1.10);
    reporter.PrintRatio("absent-name look-up ratio (10000 / 100 entries)", "BM_LookupAbsent/10000",
                        "BM_LookupAbsent/100", 2.0);
    reporter.PrintRatio("present-name look-up ratio (10000 / 100 entries)", "BM_LookupPresent/10000",
                        "BM_LookupPresent/100", 2.0);
    if (g_packedSize != 0)
        std::printf("large member: %zu bytes packed to %zu\n", kLargeSize, g_packedSize);
    delete qwFileManager::GetInstance();
    benchmark::Shutdown();
    return 0;
}
