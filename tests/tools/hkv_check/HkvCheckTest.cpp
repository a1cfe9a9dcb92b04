#include "services/base/qwDiagnostics.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/vehicles/SampleVehicle.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using bftest::ToolRun;

// Everything the checker says must be on standard output: standard error is dropped.
ToolRun Check(const std::string& path)
{
    return bftest::RunTool("BF_HKV_CHECK", {path});
}

std::string ReportInProcess(const std::string& path)
{
    kit::hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture cap;
    if (setup.ReadFile(path))
        setup.Validate();
    return cap.output;
}

struct ToolCase
{
    const char* name;
    const char* fragment; // appended to the sample car
    int status;
};

class HkvCheckTest : public testing::TestWithParam<ToolCase>
{
};

TEST_P(HkvCheckTest, PrintsTheReportAndSaysWhetherItFoundErrors)
{
    ASSERT_NE(std::getenv("BF_HKV_CHECK"), nullptr);
    bftest::TempDir dir;
    const std::string path = dir.Write("Car.hkv", bftest::SampleCarHkv() + GetParam().fragment).string();
    const ToolRun run = Check(path);
    EXPECT_EQ(run.status, GetParam().status) << run.out;
    EXPECT_EQ(run.out, ReportInProcess(path));
    EXPECT_NE(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Files, HkvCheckTest,
                         testing::Values(ToolCase{"Clean", "", 0},
                                         // Outside the soft range is a finding too: a machine tuned there
                                         // may not move at all.
                                         ToolCase{"AWarning", "[Engine]\nMinimumRPM=400\n", 1},
                                         ToolCase{"AnError", "[Chassis]\nCoordinateSystem=12\n", 1},
                                         ToolCase{"AMissingKey", "[Chassis]\nMass=\n", 1}),
                         [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

// A line the reader skipped is a finding like any other of the report.
TEST(HkvCheck, ASkippedOverlongLineIsAFinding)
{
    bftest::TempDir dir;
    const std::string line(kit::hkKeyValueVehicleSetup::kMaxLineLength + 1, 'x');
    const std::string path = dir.Write("Car.hkv", bftest::SampleCarHkv() + line + "\n").string();
    const ToolRun run = Check(path);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, ReportInProcess(path));
    EXPECT_NE(run.out.find("] - line "), std::string::npos) << run.out;
}

struct UnwritableCase
{
    const char* name;
    int overlongLines; // each adds a line to the report; ten make it longer than 4 KiB
};

class HkvCheckUnwritableTest : public testing::TestWithParam<UnwritableCase>
{
};

// A report that cannot be written out, short (left in the stream's buffer until the flush) or long
// (partly written inside the write call), is a failure of the tool, said once on standard error.
TEST_P(HkvCheckUnwritableTest, AReportThatCannotBeWrittenExitsTwo)
{
    ASSERT_NE(std::getenv("BF_HKV_CHECK"), nullptr);
    bftest::TempDir dir;
    std::string text;
    for (int i = 0; i < GetParam().overlongLines; ++i)
        text += std::string(kit::hkKeyValueVehicleSetup::kMaxLineLength + 1, 'x') + "\n";
    const std::string path = dir.Write("Car.hkv", text).string();
    const size_t reportSize = ReportInProcess(path).size();
    EXPECT_EQ(reportSize > 4096, GetParam().overlongLines >= 10) << reportSize;
    const ToolRun run = bftest::RunToolWithOutputTo("BF_HKV_CHECK", {path}, "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Reports, HkvCheckUnwritableTest,
                         testing::Values(UnwritableCase{"Short", 0}, UnwritableCase{"Long", 10}),
                         [](const testing::TestParamInfo<UnwritableCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HkvCheck, AFileThatCannotBeReadSaysSo)
{
    bftest::TempDir dir;
    const std::string path = (dir.Path() / "none.hkv").string();
    const ToolRun run = Check(path);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "File[" + path + "] - cannot be opened for input\n");
}

} // namespace
