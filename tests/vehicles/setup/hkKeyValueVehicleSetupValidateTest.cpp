/*
 * Tests hkKeyValueVehicleSetup::Validate and its CheckRange helper by the exact diagnostics text
 * they write. Most tests read the sample car, append a fragment that overrides some of its values,
 * and run Validate with qw::DiagnosticsCapture open. They then compare the output line by line.
 * Validate also writes into the store, copying the wheel count to Wheel/NumberOfWheels and setting
 * Transmission/NumberOfGears, which later per-wheel walks read. Other tests pin CheckRange's hard
 * and soft range reports, the figures left out when they would not be finite, and the 16-wheel
 * cap. One shows that a decimal-comma locale changes no text.
 */
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"
#include "tests/support/vehicles/SampleVehicle.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kit::hkKeyValueVehicleSetup;

// Splits at each '\n'. A final line end adds no empty entry, so a report maps to exactly its
// lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads text as a ".hkv" file into setup and validates it; what the validation said.
std::string Validate(hkKeyValueVehicleSetup& setup, const std::string& text)
{
    bftest::TempDir dir;
    // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value. A failed read still goes on to validate whatever the store holds.
    EXPECT_TRUE(setup.ReadFile(dir.Write("v.hkv", text).string()));
    // Opened after reading, so only what Validate writes is returned.
    qw::DiagnosticsCapture cap;
    setup.Validate();
    return cap.output;
}

std::string Validate(const std::string& text)
{
    // A fresh setup each call, so no earlier read leaks into the store.
    hkKeyValueVehicleSetup setup;
    return Validate(setup, text);
}

bool HasNonNumber(const std::string& report)
{
    // "%f" prints non-finite floats as lower-case nan or inf, so either text in a report means a
    // non-finite figure was printed.
    return report.find("nan") != std::string::npos || report.find("inf") != std::string::npos;
}

// The sample car with three values moved out of range. Figures, in single precision:
//   G0 = |(0, 0, -9.81)| = 9.81; W = Mass x G0 = 1000 x 9.81 = 9810.
//   Torque before wheel slip, gear k: only the rear wheels take torque (TorqueRatio 0.5 each):
//     t = Radius x Friction x (W / 4) / 0.5 / (Primary 4 x r_k) = 0.5 x 1.5 x 2452.5 / 0.5 / (4 r_k)
//       = 3678.75 / (4 r_k); figure = 0.8 x t / ResistanceFactorOptimumRPM 0.1:
//     r = 3: 306.5625 -> 2452.5; r = 1.4: 656.9196 -> 5255.3574; r = 0.65: 1414.9038 -> 11319.2314.
//   Brake horsepower, c = 3.1415927 x 0.000045289857 = 1.4228234e-4:
//     min: 200 x (0.8 - 0.05) x 400 x c = 60000 c = 8.536937; opt: 200 x (1 - 0.1) x 4000 x c =
//     720000 c = 102.443245; max: 200 x (0.8 - 0.3) x 5000 x c = 500000 c = 71.141144.
//   Speed per gear: driven radius R = 0.5 x 0.5 + 0.5 x 0.5 = 0.5;
//     v = R x rpm x 2 pi / (r_k x 4 x 60); gear 1 at 2000 rpm: 8.726646 m/s = 31.415926 km/h =
//     19.573868 mph; at 4500: 19.634954 m/s = 70.685837 km/h = 44.041203 mph; gears 2 and 3
//     scale by 3 / 1.4 and 3 / 0.65.
//   Ray length: Length 0.3 + Radius 0.5 = 0.8 per wheel.
//   Checks that pass: S = 1.5 sqrt(G0 / (30 deg in rad) x E 3 x F 1.5) = 13.773, so
//   MaxSpeedFullSteeringAngle 15 sits in (0.7 S, 2.5 S); brake lock torque L = 0.5 x 1.5 x 1000 / 4
//   x 9.81 = 1839.375, MaxBrakingTorque 1500 in (0.5 L, 1.2 L); hardpoint distance D = 1.7, the
//   inertias 3, 3, 1 in (D, 5D), (D, 5D), (0.3D, 2D); ExtraTorqueFactor 0.5 below 10 D.
const char kFindings[] = "[Engine]\nMinimumRPM=400\n"
                         "[Transmission]\nClutchDelayTime=0.6\n"
                         "[AngularVelocityDamper]\nCollisionThreshold=7\n";

// Exact lines in exact order. The three moved values give one report each, the derived figures
// follow as the INFO lines worked out above, and the ray-length note appears once per wheel, four
// times.
TEST(Validate, ReportsTheSampleLineByLine)
{
    const std::vector<std::string> expected = {
        "WARNING: Engine.MinimumRPM(400.000000) outside range(500.000,1200.000). Suggest 800.000",
        "INFO: Engine.Gear1TorqueBeforeWheelSlip(2452.500000) ",
        "INFO: Engine.Gear2TorqueBeforeWheelSlip(5255.357422) ",
        "INFO: Engine.Gear3TorqueBeforeWheelSlip(11319.231445) ",
        "INFO: Engine.BreakHorsePowerAtMinRPM(8.536937) ",
        "INFO: Engine.BreakHorsePowerAtOptRPM(102.443245) ",
        "INFO: Engine.BreakHorsePowerAtMaxRPM(71.141144) ",
        "WARNING: Transmission.ClutchDelayTime(0.600000) outside range(0.000,0.400). Suggest 0.000",
        "INFO: Transmission.Gear1MinKPH(31.415926) ",
        "INFO: Transmission.Gear1MaxKPH(70.685837) ",
        "INFO: Transmission.Gear1MinMPH(19.573868) ",
        "INFO: Transmission.Gear1MaxMPH(44.041203) ",
        "INFO: Transmission.Gear2MinKPH(67.319839) ",
        "INFO: Transmission.Gear2MaxKPH(151.469635) ",
        "INFO: Transmission.Gear2MinMPH(41.944004) ",
        "INFO: Transmission.Gear2MaxMPH(94.374008) ",
        "INFO: Transmission.Gear3MinKPH(144.996582) ",
        "INFO: Transmission.Gear3MaxKPH(326.242310) ",
        "INFO: Transmission.Gear3MinMPH(90.340927) ",
        "INFO: Transmission.Gear3MaxMPH(203.267090) ",
        "INFO: Suspension.SuspensionRaycastLength(0.800000) Ensure ray starts inside chassis and ends outside",
        "INFO: Suspension.SuspensionRaycastLength(0.800000) Ensure ray starts inside chassis and ends outside",
        "INFO: Suspension.SuspensionRaycastLength(0.800000) Ensure ray starts inside chassis and ends outside",
        "INFO: Suspension.SuspensionRaycastLength(0.800000) Ensure ray starts inside chassis and ends outside",
        "ERROR: AngularVelocityDamper.CollisionThreshold(7.000000) outside range(0.100,6.283). Suggest 1.571",
    };
    // kFindings comes after the sample, so its three keys override the sample's.
    EXPECT_EQ(Lines(Validate(bftest::SampleCarHkv() + kFindings)), expected);
}

struct CopyCase
{
    const char* general; // "General"/"NumberOfWheels" as the file gives it
    const char* stored;  // "Wheel"/"NumberOfWheels" after validation
    int wheels;          // what a per-wheel walk then sees
};

class CopyTest : public testing::TestWithParam<CopyCase>
{
};

// The sample has no "Wheel"/"NumberOfWheels" line: the builder's walks see the copied count.
TEST_P(CopyTest, ChangesNothingButTheTwoCopiedCounts)
{
    hkKeyValueVehicleSetup setup;
    bftest::TempDir dir;
    const std::string text = bftest::SampleCarHkv() + "[General]\nNumberOfWheels=" + GetParam().general + "\n";
    ASSERT_TRUE(setup.ReadFile(dir.Write("v.hkv", text).string()));
    // Guard: the copied count must come from General, not from a Wheel line already in the sample.
    ASSERT_EQ(setup.GetStore().at("Wheel").count("NumberOfWheels"), 0u);
    // Expected store: everything read, plus the two counts Validate writes. The gear count is
    // "3.000000" in every case.
    hkKeyValueVehicleSetup::Store expected = setup.GetStore();
    // General's count comes back in "%f" form, and an empty value becomes "0.000000".
    expected["Wheel"]["NumberOfWheels"] = GetParam().stored;
    expected["Transmission"]["NumberOfGears"] = "3.000000";
    setup.Validate();
    EXPECT_EQ(setup.GetStore(), expected);
    int wheels = 0;
    // 2.5 walks three wheels, because the walk goes on while the count is above the wheels done.
    setup.ForEachWheel([&](int) { ++wheels; });
    EXPECT_EQ(wheels, GetParam().wheels);
}

INSTANTIATE_TEST_SUITE_P(Counts, CopyTest,
                         testing::Values(CopyCase{"4", "4.000000", 4}, CopyCase{"2.5", "2.500000", 3},
                                         CopyCase{"0", "0.000000", 0}, CopyCase{"", "0.000000", 0}));

TEST(Validate, GoesOnToTheEndWithNothingInTheStore)
{
    // With an empty store every look-up reports not defined. Validate still runs through to its
    // last section rather than stopping at the first.
    const std::vector<std::string> lines = Lines(Validate(""));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Key[General:*] - not defined");
    EXPECT_EQ(lines[lines.size() - 2], "Key[Framework:*] - not defined");
    EXPECT_EQ(lines.back(), "Key[Framework:*] - not defined");
}

struct EdgeCase
{
    const char* name;
    const char* fragment; // appended to the sample car
    const char* line;     // a whole report line, or (absent) a text no line may contain
    bool present;
};

class EdgeCaseTest : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(EdgeCaseTest, ReportsOrStaysSilent)
{
    const EdgeCase& c = GetParam();
    const std::string report = Validate(bftest::SampleCarHkv() + c.fragment);
    const std::vector<std::string> lines = Lines(report);
    if (c.present) {
        // A present line must appear exactly once as a whole line; an absent text must appear
        // nowhere, not even inside another line.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1) << report;
    } else {
        EXPECT_EQ(report.find(c.line), std::string::npos) << report;
    }
    // No case may print a non-finite figure.
    EXPECT_FALSE(HasNonNumber(report)) << report;
}

// Gear boundaries: a ratio exactly half the previous is accepted, and one above the previous is an
// error. A torque split summing to exactly 1 is silent, while 1.2 warns. Extra gravity straight
// down is silent, sideways warns on direction and 100 warns on size. Coordinate system 11 passes
// and 12 fails. Wheel2MaxBrakingTorque's hard upper bound is 2 × L = 2 × 1839.375 = 3678.75, with
// 0.8 × L = 1471.5 suggested.
INSTANTIATE_TEST_SUITE_P(
    Fragments, EdgeCaseTest,
    testing::Values(
        EdgeCase{"MinimumRpmBelowTheSoftRange", "[Engine]\nMinimumRPM=400\n",
                 "WARNING: Engine.MinimumRPM(400.000000) outside range(500.000,1200.000). Suggest 800.000", true},
        EdgeCase{"AxleTwo", "[Wheel]\nWheel1AttachedToAxle=2\n",
                 "ERROR: Wheel.Wheel1AttachedToAxle(2.000000) Number of axles exceeds 2", true},
        EdgeCase{"GearAboveHalfThePrevious", "[Transmission]\nGear1Ratio=3\nGear2Ratio=2\nGear3Ratio=1\n",
                 "WARNING: Transmission.Gear2Ratio(2.000000) Should be less than half previous gear ratio", true},
        EdgeCase{"GearExactlyHalfThePrevious", "[Transmission]\nGear1Ratio=3\nGear2Ratio=2\nGear3Ratio=1\n",
                 "Gear3Ratio(1.000000) Should be less", false},
        EdgeCase{"GearAboveThePrevious", "[Transmission]\nGear2Ratio=3.5\n",
                 "ERROR: Transmission.Gear2Ratio(3.500000) Must be less than previous gear ratio", true},
        EdgeCase{"TorqueSplitOfOne",
                 "[Transmission]\nWheel1TorqueRatio=0.25\nWheel2TorqueRatio=0.25\nWheel3TorqueRatio=0.25\n"
                 "Wheel4TorqueRatio=0.25\n",
                 "TotalWheelTorqueRatio", false},
        EdgeCase{"TorqueSplitAboveOne",
                 "[Transmission]\nWheel1TorqueRatio=0.3\nWheel2TorqueRatio=0.3\nWheel3TorqueRatio=0.3\n"
                 "Wheel4TorqueRatio=0.3\n",
                 "WARNING: Transmission.TotalWheelTorqueRatio(1.200000) Total wheel torque ratio not equal to 1", true},
        EdgeCase{"ExtraGravitySideways", "[Aerodynamics]\nExtraGravityY=-1\n",
                 "WARNING: Aerodynamics.ExtraGravity(1.000000) Check extra gravity against subspace gravity for "
                 "direction",
                 true},
        EdgeCase{"ExtraGravityStraightDown", "[Aerodynamics]\nExtraGravityZ=-1\n", "ExtraGravity(", false},
        EdgeCase{"ExtraGravityTooStrong", "[Aerodynamics]\nExtraGravityZ=-100\n",
                 "WARNING: Aerodynamics.ExtraGravity(100.000000) Check extra gravity against subspace gravity for size",
                 true},
        EdgeCase{"CoordinateSystemTwelve", "[Chassis]\nCoordinateSystem=12\n",
                 "ERROR: Chassis.CoordinateSystem(12.000000) This co-ordinate system is not defined", true},
        EdgeCase{"CoordinateSystemEleven", "[Chassis]\nCoordinateSystem=11\n", "CoordinateSystem", false},
        EdgeCase{"LargeFrontalArea", "[Aerodynamics]\nFrontalArea=30\n",
                 "WARNING: Aerodynamics.FrontalArea(30.000000) Check again chassis AABB extents", true},
        EdgeCase{"ManySkidPoints", "[Framework]\nNumberOfSkidPoints=250\n",
                 "WARNING: Framework.NumberOfSkidPoints(250.000000) Large amount of skidpoints", true},
        EdgeCase{"MinimumAboveMaximumRpm", "[Engine]\nMinimumRPM=5500\n",
                 "ERROR: Engine.MinimumRPM(5500.000000) Minimum RPM more than maximum RPM", true},
        EdgeCase{"DownShiftAboveUpShift", "[Transmission]\nDownShiftRPM=4600\n",
                 "ERROR: Transmission.DownShiftRPM(4600.000000) Downshift RPM must be less than Upshift RPM", true},
        EdgeCase{"OptimumRpmAboveMaximum", "[Engine]\nOptimumRPM=5200\n",
                 "ERROR: Engine.OptimumRPM(5200.000000) Optimum RPM must be between minimum and maximum RPM", true},
        EdgeCase{"HardRangeOfADerivedCheck", "[Brakes]\nWheel2MaxBrakingTorque=4000\n",
                 "ERROR: Brakes.Wheel2MaxBrakingTorque(4000.000000) outside range(0.000,3678.750). Suggest 1471.500",
                 true},
        EdgeCase{"AMissingKeyIsReportedByTheStore", "[Framework]\nMaximumSkidmarkEnergy=\n",
                 "Key[Framework:MaximumSkidmarkEnergy] - not defined", true},
        EdgeCase{"ZeroOptimumResistanceLeavesTheSlipFiguresOut", "[Engine]\nResistanceFactorOptimumRPM=0\n",
                 "TorqueBeforeWheelSlip", false},
        EdgeCase{"AZeroGearRatioLeavesItsSpeedsOut", "[Transmission]\nGear3Ratio=0\n", "Gear3MinKPH", false},
        EdgeCase{"AZeroGearRatioKeepsTheOtherSpeeds", "[Transmission]\nGear3Ratio=0\n",
                 "INFO: Transmission.Gear2MinKPH(67.319839) ", true},
        EdgeCase{"HugeValuesOverflowNothingIntoTheReport",
                 "[Chassis]\nMass=3e38\n[Engine]\nTorque=3e38\nMaximumRPM=3e38\n[Suspension]\nWheel1HardpointX=-3e38\n"
                 "[Aerodynamics]\nExtraGravityX=3e38\nExtraGravityY=3e38\n",
                 "BreakHorsePowerAtOptRPM", false}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(Validate, WithoutWheelsEveryPerWheelStepIsSkipped)
{
    // The wheel count is set to zero through General, the key Validate copies into Wheel.
    const std::string report = Validate(bftest::SampleCarHkv() + "[General]\nNumberOfWheels=0\n");
    // No wheel is walked, so neither per-wheel keys nor ray lengths are reported.
    EXPECT_EQ(report.find("Wheel1"), std::string::npos) << report;
    EXPECT_EQ(report.find("SuspensionRaycastLength"), std::string::npos) << report;
    EXPECT_FALSE(HasNonNumber(report)) << report;
    // The slip figures keep their start value: 0.8 x 1000000000 / 0.1, in single precision.
    const float figure = 0.8f * (1000000000.0f / 0.1f);
    char expected[200];
    for (int k = 1; k <= 3; ++k) {
        // Each gear's expected line is built with the same "%f" the report uses.
        std::snprintf(expected, sizeof expected, "INFO: Engine.Gear%dTorqueBeforeWheelSlip(%f) ", k, figure);
        const std::vector<std::string> lines = Lines(report);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected << "\n" << report;
    }
    // Zero driven radius: every gear's speeds are 0.
    EXPECT_NE(report.find("INFO: Transmission.Gear2MaxMPH(0.000000) "), std::string::npos) << report;
    // No shares at all.
    EXPECT_NE(
        report.find("WARNING: Transmission.TotalWheelTorqueRatio(0.000000) Total wheel torque ratio not equal to 1"),
        std::string::npos);
}

// A zero steering angle or no wheels leave out the figures that would divide by zero or take the
// root of a negative number; every other line stays as it was.
TEST(Validate, FiguresWithoutAValueAreLeftOutAndTheRestStays)
{
    const std::string angleLine =
        "WARNING: Steering.MaxSteeringAngle(0.000000) outside range(5.700,45.000). Suggest 30.000";
    // Run once with the sample's wheels and once with none; in both, the zero angle must add only
    // its own warning.
    for (const char* base : {"", "[General]\nNumberOfWheels=0\n"}) {
        const std::string before = Validate(bftest::SampleCarHkv() + base);
        const std::string after = Validate(bftest::SampleCarHkv() + base + "[Steering]\nMaxSteeringAngle=0\n");
        EXPECT_FALSE(HasNonNumber(after)) << after;
        std::vector<std::string> lines = Lines(after);
        auto it = std::find(lines.begin(), lines.end(), angleLine);
        ASSERT_NE(it, lines.end()) << after;
        // Removing that one warning must leave all other lines identical and in the same order.
        lines.erase(it);
        EXPECT_EQ(lines, Lines(before)) << base;
    }
}

TEST(Validate, AHugeWheelCountIsReportedOnceAndWalksSixteenWheels)
{
    const std::string report = Validate(bftest::SampleCarHkv() + "[General]\nNumberOfWheels=1e9\n");
    const std::vector<std::string> lines = Lines(report);
    // The 1e9 count is reported once, naming the cap of 16.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "ERROR: General.NumberOfWheels(1000000000.000000) More wheels than supported (16)"),
              1);
    std::set<int> named;
    const std::regex wheel("Wheel([0-9]+)");
    // Every number following "Wheel" anywhere in the report is collected. The largest must be 16,
    // so wheels past the cap never get a line.
    for (std::sregex_iterator it(report.begin(), report.end(), wheel), end; it != end; ++it)
        named.insert(std::stoi((*it)[1]));
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(*named.rbegin(), 16);
    EXPECT_FALSE(HasNonNumber(report));
}

struct RangeCase
{
    // Value handed to CheckRange.
    float value;
    // Expected return value.
    bool passes;
    // Exact expected diagnostics text.
    const char* output;
};

class CheckRangeTest : public testing::TestWithParam<RangeCase>
{
};

// The bounds are inclusive: hard (1, 9), soft (3, 6), suggested 4.
TEST_P(CheckRangeTest, ReportsAgainstTheHardThenTheSoftRange)
{
    hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture cap;
    // After the value come hard low 1, soft low 3, suggested 4, soft high 6 and hard high 9. The
    // final false makes CheckRange check the value given here instead of reading it from the
    // store.
    EXPECT_EQ(setup.CheckRange("S", "K", GetParam().value, 1.0f, 3.0f, 4.0f, 6.0f, 9.0f, false), GetParam().passes);
    EXPECT_EQ(cap.output, GetParam().output);
}

// Inside the soft range, bounds included, passes silently. Outside soft but inside hard gives a
// WARNING citing the soft range, and outside hard gives an ERROR citing the hard range. Both
// failures return false.
INSTANTIATE_TEST_SUITE_P(
    Values, CheckRangeTest,
    testing::Values(RangeCase{3.0f, true, ""}, RangeCase{6.0f, true, ""},
                    RangeCase{2.0f, false, "WARNING: S.K(2.000000) outside range(3.000,6.000). Suggest 4.000\n"},
                    RangeCase{1.0f, false, "WARNING: S.K(1.000000) outside range(3.000,6.000). Suggest 4.000\n"},
                    RangeCase{9.0f, false, "WARNING: S.K(9.000000) outside range(3.000,6.000). Suggest 4.000\n"},
                    RangeCase{0.5f, false, "ERROR: S.K(0.500000) outside range(1.000,9.000). Suggest 4.000\n"},
                    RangeCase{-12345678.0f, false,
                              "ERROR: S.K(-12345678.000000) outside range(1.000,9.000). Suggest 4.000\n"}));

TEST(CheckRange, ReadsTheValueAndBuildsLongLinesWhole)
{
    hkKeyValueVehicleSetup setup;
    const std::string section(150, 's');
    const std::string key(150, 'k');
    setup.SetFloat(section, key, 3e30f);
    qw::DiagnosticsCapture cap;
    // The final true makes CheckRange read the stored 3e30, so the 0 passed as the value is not
    // what gets checked.
    EXPECT_FALSE(setup.CheckRange(section, key, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 1e30f, true));
    char value[64];
    // The expected value text is made with the same "%f" the report uses, so the test does not
    // spell out 3e30f's full decimal form.
    std::snprintf(value, sizeof value, "%f", static_cast<double>(3e30f));
    // The bound 1e30f prints with three decimals as the float nearest 1e30. The 150-character
    // section and key are kept whole in the line.
    EXPECT_EQ(cap.output, "ERROR: " + section + "." + key + "(" + value + ") outside range(0.000," +
                              "1000000015047466219876688855040.000). Suggest 2.000\n");
}

TEST(CheckRange, BoundsThatAreNoNumbersCheckNothingButTheValueIsStillRead)
{
    hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture cap;
    // The value is read from an empty store, so the only output is its not-defined report. The NaN
    // soft low and infinite hard high add no range line, yet the result is still false.
    EXPECT_FALSE(setup.CheckRange("S", "K", 0.0f, 0.0f, 1.0f, NAN, 3.0f, INFINITY, true));
    EXPECT_EQ(cap.output, "Key[S:*] - not defined\n");
}

TEST(Validate, ADecimalCommaLocaleChangesNoText)
{
    // Compile a locale with a decimal comma into a folder of our own, so the case never depends on
    // what the machine has generated.
    bftest::TempDir dir;
    // localedef builds a decimal-comma locale into the temporary folder.
    const std::string cmd = "localedef -c -i de_DE -f UTF-8 '" + dir.Str() + "/de_DE.UTF-8' >/dev/null 2>&1";
    // The command's result is not used; the LC_NUMERIC check below decides whether the build
    // worked.
    std::system(cmd.c_str());
    ASSERT_TRUE(std::filesystem::exists(dir.Path() / "de_DE.UTF-8" / "LC_NUMERIC")) << cmd;

    // The Extra values test an exponent and leading blanks being parsed under the other locale.
    const std::string text = bftest::SampleCarHkv() + kFindings + "[Extra]\nA=1.5e0\nB=  -0.25\n";
    // Reads and validates, reads two floats, sets one, and collects every text that could depend
    // on the decimal separator.
    auto run = [&text]() {
        hkKeyValueVehicleSetup setup;
        std::string out = Validate(setup, text);
        qw::DiagnosticsCapture cap;
        // Scaled by 4 and cut to int (1.5 → 6, -0.25 → -1), so the parsed numbers are compared
        // without any locale-dependent formatting.
        out += std::to_string(static_cast<int>(setup.GetFloat("Extra", "A") * 4.0f)) + " " +
               std::to_string(static_cast<int>(setup.GetFloat("Extra", "B") * 4.0f)) + " ";
        setup.SetFloat("Extra", "C", 2.75f);
        // The stored "%f" texts of the value just set and of the wheel count Validate copied.
        out += setup.GetStore().at("Extra").at("C") + setup.GetStore().at("Wheel").at("NumberOfWheels");
        return out + cap.output;
    };
    const std::string inC = run();

    // Copied into a string, because the pointer setlocale returns can be overwritten by the next
    // setlocale call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", dir.Str().c_str(), 1);
    // With LOCPATH set to the temporary folder, setlocale finds the locale built there.
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    char probe[16] = "";
    // The probe shows whether the C library now writes a decimal comma.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string inGerman = switched ? run() : std::string();
    // The old locale and LOCPATH are restored before any ASSERT, since a failing ASSERT returns at
    // once and would leave the process in the German locale.
    std::setlocale(LC_ALL, previous.c_str());
    ::unsetenv("LOCPATH");

    ASSERT_TRUE(switched);
    ASSERT_STREQ(probe, "1,5");
    // Every collected text must be the same in both locales.
    EXPECT_EQ(inGerman, inC);
}

} // namespace
