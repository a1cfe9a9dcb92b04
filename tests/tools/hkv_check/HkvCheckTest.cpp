#include "services/base/qwDiagnostics.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/vehicles/SampleVehicle.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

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
                                         ToolCase{"WarningsOnly", "[Engine]\nMinimumRPM=400\n", 0},
                                         ToolCase{"AnError", "[Chassis]\nCoordinateSystem=12\n", 1},
                                         ToolCase{"AMissingKey", "[Chassis]\nMass=\n", 1}),
                         [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

TEST(HkvCheck, AFileThatCannotBeReadSaysSo)
{
    bftest::TempDir dir;
    const std::string path = (dir.Path() / "none.hkv").string();
    const ToolRun run = Check(path);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "File[" + path + "] - cannot be opened for input\n");
}

} // namespace
