/*
 * Tests reading and writing the joystick records kept in the input section of a Brickfall.cfg in
 * the fixture's temporary directory. WriteCfg sets the file's text, Cfg returns it, and Read
 * parses it into a fresh JoystickConfigMap. Reading tests check which lines inside the section
 * become records or diagnostics. Writing tests check that records come out in GUID order, that
 * only the input section is replaced, and that a missing file or a failed write leaves the disk
 * unchanged.
 */
#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/control/JoystickConfig.h"
#include "tests/support/TempDir.h"
#include "tests/support/control/ControlFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using bftest::ConfigSectionText;
using qw::Guid;
using qw::JoystickConfig;
using qw::JoystickConfigMap;

// Only Data1 and the last Data4 byte are set; the other fields keep a default Guid's values, which
// the written lines show as zeros.
Guid MakeGuid(std::uint32_t d1, std::uint8_t last = 0)
{
    Guid g;
    g.Data1 = d1;
    g.Data4[7] = last;
    return g;
}

const std::string appSection = "[Begin Brickfall Config]\nGraphicDetail=1\nDefaultCam=r\n[End Brickfall Config]\n";
const std::string graphicsSection = "[Begin Graphics Config]\nWidth=800\n[End Graphics Config]\n";

class InputConfig : public testing::Test
{
protected:
    std::string CfgPath() const { return (dir.Path() / "Brickfall.cfg").string(); }
    void WriteCfg(std::string_view text) const { dir.Write("Brickfall.cfg", text); }
    std::string Cfg() const { return bftest::ReadFileText(CfgPath()); }

    JoystickConfigMap Read() const
    {
        JoystickConfigMap map;
        qw::ReadInputConfig(CfgPath(), map);
        return map;
    }

    bftest::TempDir dir;
};

TEST_F(InputConfig, ReadsRecordsAndSkipsEverythingElse)
{
    // device2 has no spaces around '=' and still parses. The leading space of device5 and the ';'
    // of device6 make those lines non-records, and "junk" is skipped silently. device7 has ten
    // GUID numbers instead of eleven, so it is a bad record. device8 and device9 share one GUID.
    // device10 follows the end line, so it lies outside the section.
    WriteCfg(appSection +
             ConfigSectionText(qw::INPUT_CONFIG_BEGIN,
                               {
                                   "device2=guid 1 2 3 4 5 6 7 8 9 a b; deadzone 250",
                                   " device5 = guid 5 0 0 0 0 0 0 0 0 0 0",
                                   ";device6 = guid 6 0 0 0 0 0 0 0 0 0 0",
                                   "junk",
                                   "device7 = guid 7 0 0 0 0 0 0 0 0 0",
                                   "device8 = guid 2 0 0 0 0 0 0 0 0 0 1",
                                   "device9 = guid 2 0 0 0 0 0 0 0 0 0 1; deadzone 1",
                                   "",
                               },
                               qw::INPUT_CONFIG_END) +
             "device10 = guid a 0 0 0 0 0 0 0 0 0 0\n");
    JoystickConfigMap map;
    qw::DiagnosticsCapture capture;
    EXPECT_TRUE(qw::ReadInputConfig(CfgPath(), map));
    ASSERT_EQ(map.size(), 2u);
    Guid first;
    first.Data1 = 1;
    first.Data2 = 2;
    first.Data3 = 3;
    first.Data4 = {4, 5, 6, 7, 8, 9, 0x0a, 0x0b};
    EXPECT_EQ(map.at(first), (JoystickConfig{2, 250}));
    // The first line for a GUID wins.
    EXPECT_EQ(map.at(MakeGuid(2, 1)), (JoystickConfig{8, 500}));
    // Only the bad record line is reported.
    EXPECT_NE(capture.output.find("device7"), std::string::npos);
    EXPECT_EQ(capture.output.find("junk"), std::string::npos);
}

TEST_F(InputConfig, ACrlfFileReadsLikeAnLfFile)
{
    // The section is written with CRLF line ends and must still yield device 1 with dead zone 300,
    // while the device2 line after the end line stays outside the section.
    WriteCfg(ConfigSectionText(qw::INPUT_CONFIG_BEGIN, {"device1 = guid 1 0 0 0 0 0 0 0 0 0 0; deadzone 300"},
                               qw::INPUT_CONFIG_END, "\r\n") +
             "device2 = guid 2 0 0 0 0 0 0 0 0 0 0\r\n");
    const JoystickConfigMap map = Read();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(MakeGuid(1)), (JoystickConfig{1, 300}));
}

TEST_F(InputConfig, NoFileOrNoSection)
{
    JoystickConfigMap map;
    EXPECT_FALSE(qw::ReadInputConfig(CfgPath(), map));
    WriteCfg(appSection);
    EXPECT_FALSE(qw::ReadInputConfig(CfgPath(), map));
    EXPECT_TRUE(map.empty());
}

TEST_F(InputConfig, WritesInGuidOrderAndReadsBackTheSameRecords)
{
    // An empty file must exist first, since writing into a missing file fails; with no section
    // present, the output is the new section alone.
    WriteCfg("");
    JoystickConfigMap map;
    // GUID 0x80000000 sorts last because Data1 compares unsigned, and the two GUIDs with Data1 7
    // order by their last byte, 1 before 0xff; device numbers come from the values, not from map
    // order.
    map[MakeGuid(0x80000000)] = {0, 500};
    map[MakeGuid(7, 0xff)] = {2, 0};
    map[MakeGuid(7, 1)] = {1, 10000};
    ASSERT_TRUE(qw::WriteInputConfig(CfgPath(), map));
    EXPECT_EQ(Cfg(), ConfigSectionText(qw::INPUT_CONFIG_BEGIN,
                                       {
                                           "device1 = guid 7 0 0 0 0 0 0 0 0 0 1; deadzone 10000",
                                           "device2 = guid 7 0 0 0 0 0 0 0 0 0 ff; deadzone 0",
                                           "device0 = guid 80000000 0 0 0 0 0 0 0 0 0 0; deadzone 500",
                                       },
                                       qw::INPUT_CONFIG_END));
    EXPECT_EQ(Read(), map);
}

struct RewriteCase
{
    const char* what;
    std::string before;
    std::string after;
};

class InputConfigRewrite : public InputConfig, public testing::WithParamInterface<RewriteCase>
{
};

const std::string oneRecord = "device3 = guid 3 0 0 0 0 0 0 0 0 0 0; deadzone 500\n";
// This is what writing {3, 500} for GUID 3 produces, with LF line breaks even when the rest of the
// file uses CRLF.
const std::string newSection = "[Begin Input Config]\n" + oneRecord + "[End Input Config]\n";

TEST_P(InputConfigRewrite, KeepsTheOtherSections)
{
    WriteCfg(GetParam().before);
    JoystickConfigMap map;
    map[MakeGuid(3)] = {3, 500};
    ASSERT_TRUE(qw::WriteInputConfig(CfgPath(), map));
    EXPECT_EQ(Cfg(), GetParam().after);
    EXPECT_EQ(Read(), map);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InputConfigRewrite,
    testing::Values(
        RewriteCase{"BetweenSections",
                    appSection +
                        "\n[Begin Input Config]\ndevice0 = guid 9 0 0 0 0 0 0 0 0 0 0\n[End Input Config]\n\n" +
                        graphicsSection,
                    appSection + newSection + graphicsSection},
        RewriteCase{"NoSection", appSection + graphicsSection, appSection + graphicsSection + newSection},
        RewriteCase{"NoEndLine",
                    appSection + "[Begin Input Config]\ndevice0 = guid 9 0 0 0 0 0 0 0 0 0 0\n" + graphicsSection,
                    appSection + newSection + graphicsSection},
        RewriteCase{"EndLineWithoutLineBreak", appSection + "[Begin Input Config]\n[End Input Config]",
                    appSection + newSection},
        RewriteCase{"Crlf",
                    "[Begin Brickfall Config]\r\nConsole=1\r\n[End Brickfall Config]\r\n"
                    "[Begin Input Config]\r\n[End Input Config]\r\n",
                    "[Begin Brickfall Config]\r\nConsole=1\r\n[End Brickfall Config]\r\n" + newSection}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.what; });

TEST_F(InputConfig, AMissingFileGetsNothing)
{
    JoystickConfigMap map;
    map[MakeGuid(1)] = {0, 500};
    EXPECT_FALSE(qw::WriteInputConfig(CfgPath(), map));
    EXPECT_FALSE(std::filesystem::exists(CfgPath()));
}

TEST_F(InputConfig, AFailedWriteLeavesTheFileAsItWas)
{
    const std::string original = appSection + graphicsSection;
    WriteCfg(original);
    JoystickConfigMap map;
    map[MakeGuid(1)] = {0, 500};
    // The injected failure is switched off again before the check, so it cannot reach later tests;
    // the file must keep its original text byte for byte.
    qw::FailSafeFileWrite(1);
    EXPECT_FALSE(qw::WriteInputConfig(CfgPath(), map));
    qw::FailSafeFileWrite(0);
    EXPECT_EQ(Cfg(), original);
}

} // namespace
