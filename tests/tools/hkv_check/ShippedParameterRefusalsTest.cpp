// The shipped dump truck's and loader's parameter files with one value a modder got wrong: a value
// that is no number, not finite, or builds a machine that cannot be driven (no torque, no wheels, no
// driven wheel, a wheel or suspension far out of size, gravity of a planet). Each is refused under
// the key the file wrote, by the check the game refuses a machine with (its first finding),
// hkv_check exits 1 on it, and the driving check will not drive a machine the game refuses.

#include "services/base/qwDiagnostics.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/vehicles/MachineContent.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kMachines[] = {"DumpTruck", "FrontEndLoader"};

std::string ShippedText(const std::string& machine)
{
    const bftest::TempDir* content = bftest::GeneratedContent();
    if (!content)
        return {};
    std::ostringstream text;
    text << std::ifstream(content->Path() / "Resources" / machine / (machine + ".hkv")).rdbuf();
    return text.str();
}

// The first finding of the check the game runs on the file.
std::string FirstFinding(const std::string& path)
{
    kit::hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture quiet;
    if (!setup.ReadFile(path))
        return "unread";
    setup.Validate();
    return setup.GetFirstFinding();
}

bool NamesKey(const std::string& finding, const std::string& section, const std::string& key)
{
    return finding.find(section + "." + key + "(") != std::string::npos ||
           finding.find("Key[" + section + ":" + key + "]") != std::string::npos;
}

struct Absurd
{
    const char* name;
    const char* section;
    const char* key;   // the key the finding must name
    const char* lines; // appended to the shipped file
};

void PrintTo(const Absurd& a, std::ostream* out)
{
    *out << a.name;
}

// Every wheel's share of the drive set to 0.
std::string NoDrivenWheel()
{
    std::string lines = "\n[Transmission]\n";
    for (int w = 1; w <= kit::hkKeyValueVehicleSetup::kMaxWheels; ++w)
        lines += "Wheel" + std::to_string(w) + "TorqueRatio=0\n";
    return lines;
}

class AbsurdValues : public testing::TestWithParam<std::pair<const char*, Absurd>>
{
};

TEST_P(AbsurdValues, AreRefusedUnderTheKeyTheFileWroteAndHkvCheckSaysSo)
{
    const auto& [machine, a] = GetParam();
    const std::string shipped = ShippedText(machine);
    ASSERT_FALSE(shipped.empty());
    bftest::TempDir dir;
    const std::string lines = std::string(a.lines) == "no driven wheel" ? NoDrivenWheel() : std::string(a.lines);
    const std::string path = dir.Write("Machine.hkv", shipped + lines).string();
    ASSERT_EQ(FirstFinding(dir.Write("Shipped.hkv", shipped).string()), "") << "the shipped file passes";
    const std::string finding = FirstFinding(path);
    EXPECT_TRUE(NamesKey(finding, a.section, a.key)) << finding;
    EXPECT_EQ(bftest::RunTool("BF_HKV_CHECK", {path}).status, 1);
}

const Absurd kAbsurd[] = {
    {"TorqueZero", "Engine", "Torque", "\n[Engine]\nTorque=0\n"},
    {"TorqueNoNumber", "Engine", "Torque", "\n[Engine]\nTorque=abc\n"},
    {"TorqueNegative", "Engine", "Torque", "\n[Engine]\nTorque=-1e6\n"},
    {"NoWheels", "General", "NumberOfWheels", "\n[General]\nNumberOfWheels=0\n"},
    {"NoDrivenWheel", "Transmission", "Wheel1TorqueRatio", "no driven wheel"},
    {"SuspensionLengthHuge", "Suspension", "Wheel1Length", "\n[Suspension]\nWheel1Length=1e30\n"},
    {"SuspensionLengthNegative", "Suspension", "Wheel2Length", "\n[Suspension]\nWheel2Length=-0.5\n"},
    {"ExtraGravityHuge", "Aerodynamics", "ExtraGravityZ", "\n[Aerodynamics]\nExtraGravityZ=1e30\n"},
    {"ExtraGravityFourG", "Aerodynamics", "ExtraGravityX", "\n[Aerodynamics]\nExtraGravityX=39.3\n"},
    {"WheelRadiusZero", "Wheel", "Wheel1Radius", "\n[Wheel]\nWheel1Radius=0\n"},
    {"WheelRadiusHuge", "Wheel", "Wheel3Radius", "\n[Wheel]\nWheel3Radius=40\n"},
    {"BuilderOnlyKeyNaN", "Wheel", "Wheel1Width", "\n[Wheel]\nWheel1Width=nan\n"},
    {"BuilderOnlyKeyInfinite", "AngularDriving", "Power", "\n[AngularDriving]\nPower=-inf\n"},
    {"MassLight", "Chassis", "Mass", "\n[Chassis]\nMass=50\n"},
};

std::vector<std::pair<const char*, Absurd>> AbsurdCases()
{
    std::vector<std::pair<const char*, Absurd>> cases;
    for (const char* machine : kMachines)
        for (const Absurd& a : kAbsurd)
            cases.push_back({machine, a});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shipped, AbsurdValues, testing::ValuesIn(AbsurdCases()),
                         [](const auto& info) { return std::string(info.param.first) + "_" + info.param.second.name; });

// Every key of the shipped files the vehicle builder reads (all but "Application", which the
// machine's parts read for themselves) refuses a value that is no number and one that is not
// finite, by its own name; hkv_check exits 1 on each.
TEST(EveryBuilderKey, RefusesNoNumberAndNaNByItsName)
{
    for (const char* machine : kMachines) {
        const std::string shipped = ShippedText(machine);
        ASSERT_FALSE(shipped.empty());
        std::vector<std::pair<std::string, std::string>> keys;
        std::istringstream lines(shipped);
        std::string section;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.front() == '[')
                section = line.substr(1, line.find(']') - 1);
            else if (const std::size_t eq = line.find('='); eq != std::string::npos && section != "Application")
                keys.push_back({section, line.substr(0, eq)});
        }
        ASSERT_GT(keys.size(), 100u) << machine;
        bftest::TempDir dir;
        for (const auto& [s, k] : keys) {
            for (const char* value : {"nan", "abc"}) {
                const std::string path =
                    dir.Write("Machine.hkv", shipped + "\n[" + s + "]\n" + k + "=" + value + "\n").string();
                const std::string finding = FirstFinding(path);
                EXPECT_EQ(finding, "Key[" + s + ":" + k + "] - " +
                                       (std::string(value) == "nan" ? "not a finite number" : "not a number"))
                    << machine << " " << s << ":" << k << "=" << value;
                if (std::string(value) == "nan") {
                    EXPECT_EQ(bftest::RunTool("BF_HKV_CHECK", {path}).status, 1) << machine << " " << s << ":" << k;
                }
            }
        }
    }
}

// The driving check drives what the game drives and refuses, with the game's file and cause, what
// the game refuses.
TEST(DriveCheckRefusals, AMachineTheGameRefusesIsNotDriven)
{
    bftest::TempDir root;
    ASSERT_TRUE(bftest::CopyGeneratedContent(root.Path()));
    const fs::path parameters = root.Path() / "Resources/DumpTruck/DumpTruck.hkv";
    const std::string shipped = ShippedText("DumpTruck");
    const std::vector<std::string> args = {"--kind",    "DumpTruck", "--root",         root.Str(),
                                           "--seconds", "1",         "Throttle Up@0-1"};
    const bftest::ToolRun whole = bftest::RunTool("BF_DRIVE_CHECK", args, bftest::ToolErrors::Merge);
    EXPECT_EQ(whole.status, 0) << whole.out;
    for (const char* lines : {"\n[Chassis]\nMass=50\n", "\n[Engine]\nTorque=0\n"}) {
        std::ofstream(parameters, std::ios::trunc) << shipped << lines;
        const std::string finding = FirstFinding(parameters.string());
        ASSERT_FALSE(finding.empty()) << lines;
        const bftest::ToolRun run = bftest::RunTool("BF_DRIVE_CHECK", args, bftest::ToolErrors::Merge);
        EXPECT_EQ(run.status, 3) << run.out;
        EXPECT_NE(run.out.find("drive_check: the game refuses this machine: Resources/DumpTruck/DumpTruck.hkv: it "
                               "fails its check (" +
                               finding + ")"),
                  std::string::npos)
            << run.out;
    }
}

} // namespace
