// Start-up on a damaged copy of the generated data tree: the game starts, shows its splash stages
// and runs its frames, and each problem is one line of debugger output naming the file, with no
// message box to stop the player.

#include "tests/app/AppHarness.h"

#include "services/base/qwDiagnostics.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace bftest {
namespace {

namespace fs = std::filesystem;

struct DamageCase
{
    const char* name;
    const char* file;    // below the data tree
    const char* content; // null: the file is removed
    const char* named;   // what the one diagnostic line names
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class AppBadData : public AppHarness, public ::testing::WithParamInterface<DamageCase>
{
};

std::vector<std::string> LinesNaming(const std::string& output, const std::string& named)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(named) != std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST_P(AppBadData, StartsAndRunsWithOneLineAboutTheProblem)
{
    const DamageCase& c = GetParam();
    const char* tree = std::getenv("BF_GAME_DIR");
    ASSERT_NE(tree, nullptr);
    fs::copy(tree, dir.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (c.content)
        dir.Write(c.file, c.content);
    else
        ASSERT_TRUE(fs::remove(dir.Path() / c.file)) << c.file;

    qw::DiagnosticsCapture capture;
    InitApp();
    FinishSplash();
    FrameAfter(0.1);
    EXPECT_EQ(app->Splash().GetStage(), 3);
    EXPECT_TRUE(app->Shutdown());

    const std::vector<std::string> lines = LinesNaming(capture.output, c.named);
    EXPECT_EQ(lines.size(), 1u) << capture.output;
    EXPECT_TRUE(capture.boxes.empty()) << capture.boxes[0].text;
}

INSTANTIATE_TEST_SUITE_P(Damage, AppBadData,
                         ::testing::Values(DamageCase{"MissingSplashImage", "UI/BFlogo.bmp", nullptr, "BFlogo.bmp"},
                                           DamageCase{"MissingFont", "fg_d18.qwff", nullptr, "fg_d18"},
                                           DamageCase{"CorruptStations", "Data/Stations.xml",
                                                      "<Stations><Station name=\"Ro", "Stations.xml"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
