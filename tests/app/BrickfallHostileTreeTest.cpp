// The game binary on damaged copies of the generated data tree, under Xvfb: a data file that is a
// folder, a FIFO or a device, a font setting naming a folder, a settings file far too large. The
// game reaches its splash and goes on, says one line about each problem, ends in order on SIGTERM
// (nothing waits on a FIFO at shut-down either) and stays small. It follows the game by the lines
// it writes, never by the clock.

#include "tests/support/GameProcess.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace bftest {
namespace {

namespace fs = std::filesystem;

// Generous: a sanitized build on a busy two-core machine starts slowly.
constexpr double kWaitSeconds = 60.0;
// How long the game may take to end once asked to.
constexpr double kShutdownSeconds = 5.0;
// The game's peak memory on a damaged tree. A sanitized game holds far more for itself (shadow
// memory, freed blocks kept back) than the game proper, so there the bound is the undamaged tree's
// peak and a margin that a runaway read or a settings file taken apart line by line exceeds many
// times over. A tree whose UI archive cannot be opened was seen up to 76 MB over the undamaged
// peak on a loaded machine, so the margin leaves room for that.
[[maybe_unused]] constexpr long kPeakKilobytes = 200 * 1024;
[[maybe_unused]] constexpr long kSanitizedMarginKilobytes = 128 * 1024;
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BF_SANITIZED 1
#endif
#endif

struct HostileTree
{
    const char* name;
    std::function<void(const fs::path& game)> damage;
    const char* named; // what the one line about the problem names
};

void PrintTo(const HostileTree& tree, std::ostream* out)
{
    *out << tree.name;
}

void Replace(const fs::path& file, Hostile kind)
{
    fs::remove(file);
    ASSERT_TRUE(MakeHostile(file, kind)) << file;
}

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Junk setting lines, as a runaway writer might leave them.
void WriteHugeSettings(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    const std::string line = "Junk=0123456789012345678901234567890123456789\n";
    for (std::size_t written = 0; written < 20u * 1024 * 1024; written += line.size())
        out << line;
}

// The lines of the output naming what, leaving out the renderer's usual report on its settings
// (it says the same when there is no settings file at all).
std::vector<std::string> LinesNaming(const std::string& output, const std::string& what)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos && line.rfind("[ qwGraphicsManager::Initialize ]", 0) != 0)
            lines.push_back(line);
    return lines;
}

// A run of the game in a copy of the data tree, damaged or not: up to the logo stage, then SIGTERM.
struct GameRun
{
    std::string running; // the output up to the logo stage
    std::string output;
    bool ended = false;
    int status = 0;
    long peakKilobytes = 0;
};

GameRun RunGame(const fs::path& game)
{
    GameRun run;
    GameProcess process(BRICKFALL_EXE, game);
    EXPECT_TRUE(process.Started());
    // The splash, and the game still running when the next stage comes.
    if (process.WaitForStage(0, kWaitSeconds) && process.WaitForStage(1, kWaitSeconds)) {
        run.running = process.Output();
        run.ended = process.TerminateWithin(kShutdownSeconds, run.status);
    } else {
        ADD_FAILURE() << "no splash\n" << process.Output();
    }
    run.output = process.Output();
    run.peakKilobytes = process.PeakKilobytes();
    return run;
}

fs::path CopyTree(const TempDir& dir)
{
    const fs::path game = dir.Path() / "game";
    const char* tree = std::getenv("BF_GAME_DIR");
    EXPECT_NE(tree, nullptr);
    if (tree)
        fs::copy(tree, game, fs::copy_options::recursive);
    return game;
}

class HostileStart : public ::testing::TestWithParam<HostileTree>
{
protected:
    static long PeakBound()
    {
#ifdef BF_SANITIZED
        static const long bound = [] {
            TempDir dir;
            return RunGame(CopyTree(dir)).peakKilobytes + kSanitizedMarginKilobytes;
        }();
        return bound;
#else
        return kPeakKilobytes;
#endif
    }
};

TEST_P(HostileStart, ReachesTheSplashSaysOneLineAndEndsOnSigterm)
{
    const long bound = PeakBound();
    TempDir dir;
    const fs::path game = CopyTree(dir);
    GetParam().damage(game);

    const GameRun run = RunGame(game);
    ASSERT_TRUE(run.ended) << "did not end on SIGTERM\n" << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_LT(run.peakKilobytes, bound);
    const std::string& running = run.running;

    EXPECT_EQ(LinesNaming(running, GetParam().named).size(), 1u) << running;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
}

HostileTree Trees[] = {
    {"FontFileIsAFolder", [](const fs::path& g) { Replace(g / "fg_d18.qwff", Hostile::Folder); }, "fg_d18.qwff"},
    {"FontSettingNamesAFolder",
     [](const fs::path& g) {
         WriteText(g / "Brickfall.cfg", "[Begin Font Config]\nLoadFont=b,UI\n[End Font Config]\n");
     },
     "Font file UI"},
    {"SettingsFileIsAFifo", [](const fs::path& g) { Replace(g / "Brickfall.cfg", Hostile::Fifo); }, "Brickfall.cfg"},
    {"SplashIsAFifo", [](const fs::path& g) { Replace(g / "UI/Penmark_splash.bmp", Hostile::Fifo); }, "Penmark_splash"},
    {"ControlsFileIsAFifo", [](const fs::path& g) { Replace(g / "Data/controls.xml", Hostile::Fifo); }, "controls.xml"},
    {"SplashLinksToDevZero", [](const fs::path& g) { Replace(g / "UI/Penmark_splash.bmp", Hostile::DeviceLink); },
     "Penmark_splash"},
    {"ArchiveIsAFifo", [](const fs::path& g) { Replace(g / "extra.cfz", Hostile::Fifo); }, "extra.cfz"},
    {"SettingsFileOf20MB", [](const fs::path& g) { WriteHugeSettings(g / "Brickfall.cfg"); }, "Brickfall.cfg"},
};

INSTANTIATE_TEST_SUITE_P(Trees, HostileStart, ::testing::ValuesIn(Trees),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
