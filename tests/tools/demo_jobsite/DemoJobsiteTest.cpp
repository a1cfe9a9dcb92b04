// The demo jobsite's whole timeline on the generated data tree, run twice: the same lines both
// times, every measure and counter printed, every machine on the ground and driven in its turn
// while the others stand, the work of the site showing in its numbers, and the loading steps of
// the layout in the diagnostics.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kKinds[] = {"Sedan",     "FlatbedTruck",        "CraneWreckingBall",  "Cow",       "CraneHook",
                              "DumpTruck", "FrontEndLoaderScoop", "FrontEndLoaderFork", "Excavator", "Bulldozer"};

struct DemoRun
{
    int status = -1;
    std::string out;
    std::string log; // the diagnostics sink
};

DemoRun RunDemo(const bftest::TempDir& dir, const std::string& name)
{
    const std::filesystem::path out = dir.Write(name, "");
    const bftest::ToolRun run =
        bftest::RunToolWithOutputTo("BF_DEMO_JOBSITE", {"--content", std::getenv("BF_GAME_DIR")}, out.string());
    return {run.status, bftest::ReadFileText(out), run.out};
}

// "name value" lines; the value as a number where it is one.
std::map<std::string, std::string> Lines(const std::string& text)
{
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string name, value;
    while (in >> name >> value)
        lines[name] = value;
    return lines;
}

double Number(const std::map<std::string, std::string>& lines, const std::string& name)
{
    const auto it = lines.find(name);
    return it == lines.end() ? std::nan("") : std::strtod(it->second.c_str(), nullptr);
}

class DemoJobsite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new bftest::TempDir();
        // Side by side: the two runs share nothing but the data tree they read.
        auto other = std::async(std::launch::async, [] { return RunDemo(*dir, "second.txt"); });
        first = new DemoRun(RunDemo(*dir, "first.txt"));
        second = new DemoRun(other.get());
    }
    static void TearDownTestSuite()
    {
        delete second;
        delete first;
        delete dir;
    }

    static bftest::TempDir* dir;
    static DemoRun* first;
    static DemoRun* second;
};

bftest::TempDir* DemoJobsite::dir = nullptr;
DemoRun* DemoJobsite::first = nullptr;
DemoRun* DemoJobsite::second = nullptr;

TEST_F(DemoJobsite, RunsToItsEndTheSameTwice)
{
    ASSERT_EQ(first->status, 0) << first->log.substr(first->log.size() > 4000 ? first->log.size() - 4000 : 0);
    ASSERT_EQ(second->status, 0);
    EXPECT_EQ(first->out, second->out);
    // Diagnostics stay on their own stream.
    EXPECT_EQ(first->out.find("RotateLoading"), std::string::npos);
}

TEST_F(DemoJobsite, PrintsEveryMeasureAndCounter)
{
    const auto lines = Lines(first->out);
    for (const char* name : {"GetHitSafetyScore",    "GetDemolitionSafetyScore",
                             "GetDamages",           "GetDigZoneAccuracy",
                             "GetDumpZoneAccuracy",  "GetDemolitionAccuracy",
                             "GetPlacementAccuracy", "GetPlacementPointScore",
                             "AreAllBuildingsDown",  "GetRecordedDepthAccuracy",
                             "clumps_made",          "clumps_settled",
                             "clumps_picked_up",     "clumps_timed_out",
                             "hopper_clumps",        "cones",
                             "broken_trees",         "broken_pieces",
                             "loader_load",          "truck_load",
                             "depth_label"})
        EXPECT_EQ(lines.count(name), 1u) << name;
    // Three decimals, as scoring's numbers are shown.
    EXPECT_NE(first->out.find("\nGetPlacementAccuracy 40.000\n"), std::string::npos) << first->out;
}

TEST_F(DemoJobsite, TheWorkOfTheSiteShowsInItsNumbers)
{
    const auto lines = Lines(first->out);
    for (const char* name :
         {"GetDigZoneAccuracy", "GetDumpZoneAccuracy", "GetRecordedDepthAccuracy", "clumps_made", "clumps_settled",
          "hopper_clumps", "truck_load", "loader_load", "cones", "broken_trees", "broken_pieces", "GetDamages"})
        EXPECT_GT(Number(lines, name), 0.0) << name;
    // The mouse over the ground the loader dug: the depth gauge's label reads how deep, one decimal.
    const std::string label = lines.count("depth_label") ? lines.at("depth_label") : "";
    ASSERT_EQ(label.size(), 3u) << label;
    EXPECT_EQ(label[1], '.');
    EXPECT_GT(std::strtod(label.c_str(), nullptr), 0.0) << label;
    // A broken tree costs hit safety; the sedan broke the wall's bricks, not the supports'.
    EXPECT_LT(Number(lines, "GetHitSafetyScore"), 100.0);
    EXPECT_EQ(Number(lines, "GetDemolitionSafetyScore"), 100.0);
    // The hopper's clumps are among those made, and every clump made went one way or is still out.
    EXPECT_LE(Number(lines, "hopper_clumps"), Number(lines, "clumps_made"));
    EXPECT_LE(Number(lines, "clumps_settled") + Number(lines, "clumps_picked_up") + Number(lines, "clumps_timed_out"),
              Number(lines, "clumps_made"));
}

TEST_F(DemoJobsite, EveryMachineRestsAndDrivesAloneInItsTurn)
{
    const auto lines = Lines(first->out);
    for (const char* kind : kKinds) {
        const std::string k(kind);
        const double rest = Number(lines, "rest_" + k);
        EXPECT_TRUE(rest >= 0.3 && rest <= 4.0) << kind << " rests " << rest << " m above the ground";
        EXPECT_GE(Number(lines, "drive_" + k), 0.5) << kind;
        EXPECT_LT(Number(lines, "others_" + k), 0.05) << kind << ": another machine moved in its turn";
    }
}

TEST_F(DemoJobsite, TheLayoutsLoadingStepsReachTheDiagnostics)
{
    const std::string& log = first->log;
    for (const char* step :
         {"AddTerrainEdgeOverlay", "AddSkybox", "AddCloudPlane", "AddSun", "AddOctagon", "SetQMFPlacementBitmap",
          "PlaceQMFs", "PlaceTrees", "AddBuildingPiece", "FindEdges", "FindAdjacencies", "HideEdges"})
        EXPECT_NE(log.find(std::string("RotateLoading() ") + step + ": "), std::string::npos) << step;
    // The terrain's own numbered steps.
    for (int n : {1, 2, 3, 4, 11})
        EXPECT_NE(log.find("RotateLoading() " + std::to_string(n) + ": "), std::string::npos) << n;
}

} // namespace
