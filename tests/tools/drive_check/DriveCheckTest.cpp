// The driving check: its arguments and script, a run of a test kind in-process, the tool's exit
// codes, and the tool on the generated machines: what it prints, and each kind's own controls.

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "tools/content/ContentJobsites.h"
#include "tools/drive_check/DriveCheck.h"
#include "vehicles/base/VehicleEnvironment.h"

namespace vehicle_test {
namespace {

// ---- Arguments ----

struct ItemCase
{
    // One script item as the tool takes it after its options, in the form "control@start-end".
    const char* text;
    // When ok is false, ParseScriptItem must reject the text, and control, start and end are left
    // unset and unchecked.
    bool ok;
    const char* control;
    float start, end;
};

class ScriptItemTest : public testing::TestWithParam<ItemCase>
{
};

TEST_P(ScriptItemTest, Parses)
{
    drive::ScriptItem item;
    ASSERT_EQ(drive::ParseScriptItem(GetParam().text, item), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(item.control, GetParam().control);
        EXPECT_FLOAT_EQ(item.start, GetParam().start);
        EXPECT_FLOAT_EQ(item.end, GetParam().end);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, ScriptItemTest,
                         testing::Values(ItemCase{"Throttle Up@0-10", true, "Throttle Up", 0, 10},
                                         ItemCase{"Steer Left@3-6", true, "Steer Left", 3, 6},
                                         ItemCase{"Brake@2.5-2.5", true, "Brake", 2.5f, 2.5f},
                                         ItemCase{"Mail@Home@1-2", true, "Mail@Home", 1, 2},
                                         ItemCase{"Throttle Up", false}, ItemCase{"@0-1", false},
                                         ItemCase{"Brake@5-3", false}, ItemCase{"Brake@-1-2", false},
                                         ItemCase{"Brake@1-nan", false}, ItemCase{"Brake@1-2x", false},
                                         ItemCase{"Brake@1", false}));

TEST(DriveArguments, ReadOptionsAndScript)
{
    drive::DriveOptions o;
    std::string error;
    // Every argument that is not an option, or an option's value, becomes a script item, and the
    // items keep their order. "slope10" gives the slope directly in degrees.
    ASSERT_TRUE(drive::ParseDriveArguments(
        {"--kind", "Sedan", "--root", "/data", "--ground", "slope10", "--seconds", "4", "Brake@0-1", "Honk Horn@1-2"},
        o, error));
    EXPECT_EQ(o.kind, "Sedan");
    EXPECT_EQ(o.root, "/data");
    EXPECT_FLOAT_EQ(o.slopeDegrees, 10.0f);
    EXPECT_FLOAT_EQ(o.seconds, 4.0f);
    EXPECT_EQ(o.script, (std::vector<std::string>{"Brake@0-1", "Honk Horn@1-2"}));
    // The defaults are no jobsite, no "--at" spot and a frame step of 1/30 s.
    EXPECT_TRUE(o.jobsite.empty());
    EXPECT_FALSE(o.at);
    EXPECT_FLOAT_EQ(o.frame, 1.0f / 30.0f);
    // A 10 % grade rises 10 m in 100.
    ASSERT_TRUE(drive::ParseDriveArguments({"--kind", "Sedan", "--ground", "grade10"}, o, error));
    EXPECT_NEAR(std::tan(o.slopeDegrees * 3.14159265f / 180.0f), 0.1f, 1e-6f);
    // "--at" takes two numbers, x then z, and "--frame" sets the step used in place of 1/30 s.
    ASSERT_TRUE(drive::ParseDriveArguments(
        {"--kind", "Sedan", "--jobsite", "Quarry", "--at", "100.5", "-3", "--frame", "0.0167", "Brake@0-1"}, o, error));
    EXPECT_EQ(o.jobsite, "Quarry");
    EXPECT_TRUE(o.at);
    EXPECT_FLOAT_EQ(o.atX, 100.5f);
    EXPECT_FLOAT_EQ(o.atZ, -3.0f);
    EXPECT_FLOAT_EQ(o.frame, 0.0167f);
    EXPECT_EQ(o.script, (std::vector<std::string>{"Brake@0-1"}));

    // Each of these lines must fail. The reasons are: no kind, a script with no kind, "--kind"
    // with no value, an unknown ground, negative or infinite seconds, an unknown option,
    // "--jobsite" with no value, a jobsite combined with a ground, "--at" with one value or a
    // non-number or NaN, and frame steps of 0 and 0.05.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"Brake@0-1"},
                                               {"--kind"},
                                               {"--kind", "Sedan", "--ground", "hill"},
                                               {"--kind", "Sedan", "--seconds", "-1"},
                                               {"--kind", "Sedan", "--seconds", "inf"},
                                               {"--kind", "Sedan", "--fast"},
                                               {"--kind", "Sedan", "--jobsite"},
                                               {"--kind", "Sedan", "--jobsite", "Quarry", "--ground", "slope10"},
                                               {"--kind", "Sedan", "--at", "1"},
                                               {"--kind", "Sedan", "--at", "1", "north"},
                                               {"--kind", "Sedan", "--at", "nan", "1"},
                                               {"--kind", "Sedan", "--frame", "0"},
                                               {"--kind", "Sedan", "--frame", "0.05"}}) {
        // A failed parse must give a reason and leave the options untouched, which the preset kind
        // that no bad line could supply makes visible.
        drive::DriveOptions kept;
        kept.kind = "Kept";
        EXPECT_FALSE(drive::ParseDriveArguments(bad, kept, error)) << bad.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(kept.kind, "Kept");
    }
}

// ---- Runs ----

std::vector<std::vector<std::string>> Rows(std::FILE* f)
{
    // Drive leaves the file position at the end of what it wrote, so the file is rewound before it
    // is read from its start.
    std::rewind(f);
    std::vector<std::vector<std::string>> rows;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::stringstream s{std::string(line)};
        std::vector<std::string> cells;
        std::string cell;
        while (std::getline(s, cell, ','))
            cells.push_back(cell);
        // fgets keeps the line's '\n', which ends up on the last cell, so it is stripped so that
        // the final value compares cleanly.
        if (!cells.empty() && !cells.back().empty() && cells.back().back() == '\n')
            cells.back().pop_back();
        rows.push_back(cells);
    }
    return rows;
}

// Runs drive::Drive in-process on a kind registered just for the test, on top of the services
// VehicleTest installs.
class DriveTest : public VehicleTest
{
protected:
    // Writes a vehicle model with the given options and registers it as "TestDriven". It then
    // drives that kind on the given slope for the given seconds. The table goes to the out file
    // and messages go to the err file, both temporary and closed in TearDown. The result is
    // Drive's exit code.
    int Run(std::vector<std::string> script, float seconds = 10.0f, float slope = 0.0f,
            const bftest::ModelOptions& model = {})
    {
        bftest::TestKindConfig config;
        config.model = "Vehicles/Driven.qmf";
        bftest::WriteVehicleModel(config.model, model);
        bftest::RegisterTestKind("TestDriven", config);
        drive::DriveOptions options;
        options.kind = "TestDriven";
        options.seconds = seconds;
        options.slopeDegrees = slope;
        options.script = std::move(script);
        out = std::tmpfile();
        err = std::tmpfile();
        // Bindings() comes from VehicleTest and gives the control bindings that Drive checks the
        // script against.
        return drive::Drive(options, Bindings(), out, err);
    }
    void TearDown() override
    {
        // Either file may still be null when a test never called Run, so each is closed only if it
        // was opened.
        if (out)
            std::fclose(out);
        if (err)
            std::fclose(err);
        VehicleTest::TearDown();
    }
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
};

// The rows come half a second apart, so 0.00 to 10.00 inclusive gives 21 rows. The first cell of
// each row is the time.
TEST_F(DriveTest, ThrottleForTenSecondsPrintsTwentyOneLinesAndGoesTenMetres)
{
    ASSERT_EQ(Run({"Throttle Up@0-10"}), drive::kExitDone);
    const auto rows = Rows(out);
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows.front()[0], "0.00");
    EXPECT_EQ(rows.back()[0], "10.00");
    ASSERT_GE(rows.back().size(), 6u);
    // The distance is measured on the ground plane from the origin, using the x and z columns and
    // leaving out y.
    const float x = std::stof(rows.back()[1]), z = std::stof(rows.back()[3]);
    EXPECT_GE(std::hypot(x, z), 10.0f);
    // rows[10] is the row at t = 5.00 s, and its cell 5 is the speed.
    EXPECT_GT(std::stof(rows[10][5]), 5.0f); // km/h at 5 s
    // The services the test installed are back.
    EXPECT_EQ(&VehicleEnvironment::Get().World(), &services);
}

// The model with the outrigger, run for 1 s on a 10 degree slope, gives three rows (0, 0.5 and 1
// s). Each row has the eight fixed cells followed by one name-value pair, so the joint's name sits
// at index 8.
TEST_F(DriveTest, JointsAreListedByName)
{
    bftest::ModelOptions model;
    model.outrigger = true;
    ASSERT_EQ(Run({}, 1.0f, 10.0f, model), drive::kExitDone);
    const auto rows = Rows(out);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 10u);
    EXPECT_EQ(rows[0][8], "Outrigger1_Hinge");
}

// An unknown control, an unknown kind and an item with a single time all return kExitUnknown
// without writing a row. The direct Drive call reuses the out and err files that the first Run
// opened.
TEST_F(DriveTest, UnknownKindsAndControlsStopBeforeTheRun)
{
    EXPECT_EQ(Run({"Warp Drive@0-1"}), drive::kExitUnknown);
    EXPECT_TRUE(Rows(out).empty());
    drive::DriveOptions options;
    options.kind = "NoSuchKind";
    EXPECT_EQ(drive::Drive(options, Bindings(), out, err), drive::kExitUnknown);
    EXPECT_EQ(Run({"Throttle Up@1"}), drive::kExitUnknown);
}

// "Raise Bed" is bound for DumpTruck but not for the test kind. The run must still stop before any
// row is written, and the first line on err must name both kinds.
TEST_F(DriveTest, AControlOnlyAnotherKindBindsStopsBeforeTheRunNamingTheKind)
{
    EXPECT_EQ(Run({"Throttle Up@0-1", "Raise Bed@0-1"}), drive::kExitUnknown);
    EXPECT_TRUE(Rows(out).empty());
    std::rewind(err);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
    const std::string text = line;
    EXPECT_NE(text.find("TestDriven"), std::string::npos) << text;
    EXPECT_NE(text.find("DumpTruck"), std::string::npos) << text;
}

// The built tool is run through the shell with its errors discarded, so only its exit status is
// checked.
TEST(DriveCheckTool, AnUnknownKindExitsWithTwo)
{
    const char* tool = std::getenv("BF_DRIVE_CHECK");
    ASSERT_NE(tool, nullptr);
    const std::string command = std::string(tool) + " --kind NoSuchKind \"Throttle Up@0-10\" 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// TMPDIR names a folder that does not exist, and the tool must then exit with 2 as well.
TEST(DriveCheckTool, WithoutAScratchFolderItExitsWithTwo)
{
    const char* tool = std::getenv("BF_DRIVE_CHECK");
    ASSERT_NE(tool, nullptr);
    const std::string command =
        "TMPDIR=/nonexistent/drive_check " + std::string(tool) + " --kind Sedan \"Throttle Up@0-1\" 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// A jobsite the game does not ship stops the run before a machine is made, naming the name asked
// for and the jobsites there are; a shipped jobsite whose height map the game would refuse stops
// it naming the map and why.
TEST(DriveCheckTool, AJobsiteItCannotDriveOnIsNamedWithItsCause)
{
    // The temporary root holds only an unreadable height map for Quarry. TrainingYard is listed
    // even though it is absent from this root, so the list of jobsites does not come from the root
    // folder.
    const bftest::TempDir root;
    root.Write("Resources/Levels/Quarry/height.bmp", "BM not a picture");
    const bftest::ToolRun unknown = bftest::RunTool(
        "BF_DRIVE_CHECK", {"--kind", "DumpTruck", "--root", root.Str(), "--jobsite", "Moonbase", "Throttle Up@0-1"},
        bftest::ToolErrors::Merge);
    EXPECT_EQ(unknown.status, drive::kExitUnknown) << unknown.out;
    EXPECT_NE(unknown.out.find("unknown jobsite: Moonbase"), std::string::npos) << unknown.out;
    EXPECT_NE(unknown.out.find("TrainingYard"), std::string::npos) << unknown.out;

    const bftest::ToolRun damaged = bftest::RunTool(
        "BF_DRIVE_CHECK", {"--kind", "DumpTruck", "--root", root.Str(), "--jobsite", "Quarry", "Throttle Up@0-1"},
        bftest::ToolErrors::Merge);
    // A jobsite that is known but whose map fails to load is refused (kExitRefused) with the map's
    // path and the reason, not reported as unknown.
    EXPECT_EQ(damaged.status, drive::kExitRefused) << damaged.out;
    EXPECT_NE(damaged.out.find("Resources/Levels/Quarry/height.bmp: it is not a BMP image"), std::string::npos)
        << damaged.out;
    const bftest::ToolRun missing = bftest::RunTool(
        "BF_DRIVE_CHECK", {"--kind", "DumpTruck", "--root", root.Str(), "--jobsite", "OldTown", "Throttle Up@0-1"},
        bftest::ToolErrors::Merge);
    // OldTown has no height map in this root, which is also refused, and the message starts with
    // the path it looked for.
    EXPECT_EQ(missing.status, drive::kExitRefused) << missing.out;
    EXPECT_NE(missing.out.find("Resources/Levels/OldTown/height.bmp: "), std::string::npos) << missing.out;

    // A spot off the shipped ground.
    const bftest::TempDir shipped;
    // Writes the shipped jobsites' data into a fresh root, so the spot is checked against real
    // ground.
    ASSERT_TRUE(content::WriteJobsites(shipped.Str()));
    const bftest::ToolRun outside = bftest::RunTool("BF_DRIVE_CHECK",
                                                    {"--kind", "DumpTruck", "--root", shipped.Str(), "--jobsite",
                                                     "TrainingYard", "--at", "300", "20", "Throttle Up@0-1"},
                                                    bftest::ToolErrors::Merge);
    // A spot outside the ground counts as an unknown input (kExitUnknown), not a refused map.
    EXPECT_EQ(outside.status, drive::kExitUnknown) << outside.out;
    EXPECT_NE(outside.out.find("300 20 is outside the jobsite"), std::string::npos) << outside.out;
}

// ---- The tool on the generated machines ----

const std::string& GeneratedRoot()
{
    // Computed once on first use; it is empty when no generated content exists, and each test
    // below asserts that before running the tool.
    static const std::string root = GeneratedContent() ? GeneratedContent()->Str() : std::string();
    return root;
}

// A line counts as a table row when its first six comma-separated fields all read as numbers. An
// "INFO: " line fails at the first field.
bool IsCsvLine(const std::string& line)
{
    float time = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f, heading = 0.0f, speed = 0.0f;
    return std::sscanf(line.c_str(), "%f,%f,%f,%f,%f,%f", &time, &x, &y, &z, &heading, &speed) == 6;
}

// The example run of the README prints its table and the parameter file's report, and finds
// every texture through the model's own folder.
TEST(DriveCheckContent, TheExampleRunPrintsOnlyItsTableAndTheParameterReport)
{
    ASSERT_FALSE(GeneratedRoot().empty());
    const bftest::ToolRun run = bftest::RunTool(
        "BF_DRIVE_CHECK", {"--kind", "Sedan", "--root", GeneratedRoot(), "--seconds", "1", "Throttle Up@0-1"},
        bftest::ToolErrors::Merge);
    // A 1 s run gives three rows (0, 0.5 and 1 s), and every other line, with stderr merged in,
    // must start with "INFO: ".
    ASSERT_EQ(run.status, 0) << run.out;
    std::stringstream lines(run.out);
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        if (IsCsvLine(line))
            ++rows;
        else
            EXPECT_EQ(line.rfind("INFO: ", 0), 0u) << line;
    }
    EXPECT_EQ(rows, 3);
}

// The joint columns of a CSV row: name to value.
std::vector<std::pair<std::string, float>> Joints(const std::string& line)
{
    // Cells from index 8 onward are read in pairs, name then value, and an unpaired last cell is
    // ignored.
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');)
        cells.push_back(cell);
    std::vector<std::pair<std::string, float>> joints;
    for (size_t i = 8; i + 1 < cells.size(); i += 2)
        joints.push_back({cells[i], std::stof(cells[i + 1])});
    return joints;
}

struct OwnControlCase
{
    const char* kind;
    const char* control;
    const char* joint;
    // The smallest change in the joint's value over the 2 s run for the control to count as moving
    // it.
    float least; // degrees for a hinge, metres for the slide
};

// Lets gtest name a failing case by its kind and control instead of printing the struct's bytes.
void PrintTo(const OwnControlCase& c, std::ostream* os)
{
    *os << c.kind << " " << c.control;
}

class OwnControlTest : public ::testing::TestWithParam<OwnControlCase>
{
};

// Each kind's own tool control, pressed through the tool, moves its own joint, as the statuses
// read it.
TEST_P(OwnControlTest, MovesItsOwnJoint)
{
    const OwnControlCase& c = GetParam();
    ASSERT_FALSE(GeneratedRoot().empty());
    // The control is held for the whole 2 s run, which gives rows at 0, 0.5, 1, 1.5 and 2 s, and
    // run.out must hold exactly those five lines.
    const bftest::ToolRun run = bftest::RunTool("BF_DRIVE_CHECK", {"--kind", c.kind, "--root", GeneratedRoot(),
                                                                   "--seconds", "2", std::string(c.control) + "@0-2"});
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> rows;
    std::stringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 5u) << run.out;
    // NaN stays in place when the joint is missing from a row, and that is what the assertion
    // below catches.
    float first = NAN, last = NAN;
    for (const auto& [name, value] : Joints(rows.front()))
        if (name == c.joint)
            first = value;
    for (const auto& [name, value] : Joints(rows.back()))
        if (name == c.joint)
            last = value;
    ASSERT_FALSE(std::isnan(first) || std::isnan(last)) << c.joint << " not printed: " << rows.back();
    EXPECT_GE(std::fabs(last - first), c.least) << rows.back();
}

// Each instance is named after its kind, so a failure names the machine.
INSTANTIATE_TEST_SUITE_P(Kinds, OwnControlTest,
                         ::testing::Values(OwnControlCase{"CraneWreckingBall", "Raise Arm", "Arm_Hinge", 10.0f},
                                           OwnControlCase{"Cow", "Cab Left", "Cab_Hinge", 10.0f},
                                           OwnControlCase{"CraneHook", "Extend Arm", "PrismaticLowerArm", 0.5f},
                                           OwnControlCase{"DumpTruck", "Raise Bed", "bed_hinge", 10.0f},
                                           OwnControlCase{"FrontEndLoaderScoop", "Raise Arm", "scoop_arm_hinge", 10.0f},
                                           OwnControlCase{"FrontEndLoaderFork", "Tilt Fork Up", "scoop_hinge", 10.0f},
                                           OwnControlCase{"Excavator", "Raise Arm", "upperarm_hinge", 10.0f},
                                           OwnControlCase{"Bulldozer", "Raise Scoop", "blade_hinge", 10.0f}),
                         [](const auto& info) { return std::string(info.param.kind); });

} // namespace
} // namespace vehicle_test
