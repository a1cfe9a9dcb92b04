/*
 * Tests reading sectioned key=value text into hkKeyValueVehicleSetup's Store, a map from section
 * to key to raw value text, and reading values back. ReadFile parses a file into the Store, and
 * GetFloat converts one stored text to a float. GetFloat writes any problems to the diagnostics
 * sink, which qw::DiagnosticsCapture collects, and SetFloat writes values back as "%f" text.
 * ForEachWheel and ForEachGear read their counts from the same store, so anything read or set
 * before them changes what they visit. Every test writes its text to a temporary file first,
 * because ReadFile takes only a path.
 */
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kit::hkKeyValueVehicleSetup;
using Store = hkKeyValueVehicleSetup::Store;

// Reads text as a ".hkv" file of its own.
bool ReadText(hkKeyValueVehicleSetup& setup, std::string_view text)
{
    // The directory lives only for this call, which is enough: ReadFile has put everything into
    // the store before the directory goes out of scope.
    bftest::TempDir dir;
    return setup.ReadFile(dir.Write("v.hkv", text).string());
}

struct ParseCase
{
    const char* name;
    std::string text;
    Store store;         // the whole store after reading
    const char* section; // then one look-up
    const char* key;
    float value;
    std::string output; // what the look-up says on the diagnostics sink
};

class ParseTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTest, ReadsTheStoreAndConvertsOneValue)
{
    const ParseCase& c = GetParam();
    hkKeyValueVehicleSetup setup;
    // Opened before reading, so a parse that reports anything fails the test; every case here must
    // read silently.
    qw::DiagnosticsCapture read;
    ASSERT_TRUE(ReadText(setup, c.text));
    EXPECT_EQ(read.output, "");
    // Store rules these cases fix. A header names its section by the text after '[' with its last
    // character dropped: "[Wheel" gives "Whee" and a lone "[" gives "". The first '=' splits key
    // from value, and neither is trimmed. The " \r" ending of "2.5\t \r" goes but the tab stays.
    // Lines without '=', lines starting with ';' and blank lines are dropped. Keys before any
    // header go to "", and a repeated key keeps its last value.
    EXPECT_EQ(setup.GetStore(), c.store);

    qw::DiagnosticsCapture lookup;
    // GetFloat reads the leading number: blanks, sign, bare fraction and exponent are accepted,
    // and anything after the number is ignored, an embedded NUL included. Text with no number
    // gives 0 silently. nan, inf and values beyond float range such as -1e39 give 0 with "not a
    // finite number". An empty value gives 0 with "not defined", and a missing section reports "*"
    // in place of the key.
    EXPECT_EQ(setup.GetFloat(c.section, c.key), c.value);
    EXPECT_EQ(lookup.output, c.output);
}

// A 200-character value, to show that a long line and the lines after it are read whole.
const std::string k200(200, '7');

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    testing::Values(
        ParseCase{"SectionWithoutClosingBracket", "[Wheel\nx=1\n", {{"Whee", {{"x", "1"}}}}, "Whee", "x", 1.0f, ""},
        ParseCase{"SpaceBeforeEqualsStaysInTheKey",
                  "[Chassis]\nMass = 1200\n",
                  {{"Chassis", {{"Mass ", " 1200"}}}},
                  "Chassis",
                  "Mass",
                  0.0f,
                  "Key[Chassis:Mass] - not defined\n"},
        ParseCase{"TextAfterTheNumber",
                  "[Engine]\nTorque=150;peak\n",
                  {{"Engine", {{"Torque", "150;peak"}}}},
                  "Engine",
                  "Torque",
                  150.0f,
                  ""},
        ParseCase{"TrailingTabStays", "[E]\nx=2.5\t \r\n", {{"E", {{"x", "2.5\t"}}}}, "E", "x", 2.5f, ""},
        ParseCase{
            "KeyBeforeAnySection", "x=3\n[S]\ny=4\n", {{"", {{"x", "3"}}}, {"S", {{"y", "4"}}}}, "", "x", 3.0f, ""},
        ParseCase{"LaterDuplicateWins",
                  "[S]\nx=1\n[T]\nz=0\n[S]\nx=2\n",
                  {{"S", {{"x", "2"}}}, {"T", {{"z", "0"}}}},
                  "S",
                  "x",
                  2.0f,
                  ""},
        ParseCase{"CommentsAndLinesWithoutEqualsAreIgnored",
                  "[S]\n;x=1\nx 2\n  \n\ny=3\n",
                  {{"S", {{"y", "3"}}}},
                  "S",
                  "x",
                  0.0f,
                  "Key[S:x] - not defined\n"},
        ParseCase{"CrLfLikeLf",
                  "[S]\r\nx=1\r\n\r\n[T]\r\ny=2\r\n",
                  {{"S", {{"x", "1"}}}, {"T", {{"y", "2"}}}},
                  "T",
                  "y",
                  2.0f,
                  ""},
        ParseCase{"BracketAloneNamesTheEmptySection", "[S]\n[\nx=1\n", {{"", {{"x", "1"}}}}, "", "x", 1.0f, ""},
        ParseCase{"LongLineAndTheLinesAfterIt",
                  "[S]\nk=" + k200 + "\ny=2\n",
                  {{"S", {{"k", k200}, {"y", "2"}}}},
                  "S",
                  "y",
                  2.0f,
                  ""},
        ParseCase{"LastLineWithoutLineEnd", "[S]\nx=1\ny=5", {{"S", {{"x", "1"}, {"y", "5"}}}}, "S", "y", 5.0f, ""},
        ParseCase{"EmbeddedNulEndsTheNumber",
                  std::string("[S]\nx=6\0zz\n", 11),
                  {{"S", {{"x", std::string("6\0zz", 4)}}}},
                  "S",
                  "x",
                  6.0f,
                  ""},
        ParseCase{
            "KeysAndValuesAreNotTrimmed", "[S]\n\t a =b= c\n", {{"S", {{"\t a ", "b= c"}}}}, "S", "\t a ", 0.0f, ""},
        ParseCase{"NotANumberReadsZeroSilently", "[S]\nx=abc\n", {{"S", {{"x", "abc"}}}}, "S", "x", 0.0f, ""},
        ParseCase{"Nan", "[S]\nx=nan\n", {{"S", {{"x", "nan"}}}}, "S", "x", 0.0f, "Key[S:x] - not a finite number\n"},
        ParseCase{"Inf", "[S]\nx=inf\n", {{"S", {{"x", "inf"}}}}, "S", "x", 0.0f, "Key[S:x] - not a finite number\n"},
        ParseCase{"BeyondTheFloatRange",
                  "[S]\nx=-1e39\n",
                  {{"S", {{"x", "-1e39"}}}},
                  "S",
                  "x",
                  0.0f,
                  "Key[S:x] - not a finite number\n"},
        ParseCase{"BlanksSignAndExponent", "[S]\nx=  -2.5e1\n", {{"S", {{"x", "  -2.5e1"}}}}, "S", "x", -25.0f, ""},
        ParseCase{"PlusSignAndBareFraction", "[S]\nx=+.5x\n", {{"S", {{"x", "+.5x"}}}}, "S", "x", 0.5f, ""},
        ParseCase{
            "EmptyValueIsNotDefined", "[S]\nx=\n", {{"S", {{"x", ""}}}}, "S", "x", 0.0f, "Key[S:x] - not defined\n"},
        ParseCase{"MissingSection",
                  "[S]\nx=1\n",
                  {{"S", {{"x", "1"}}}},
                  "Engine",
                  "x",
                  0.0f,
                  "Key[Engine:*] - not defined\n"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(hkKeyValueVehicleSetup, AMissingKeyStaysBehindEmptyAndReportsAtEveryLookUp)
{
    hkKeyValueVehicleSetup setup;
    ASSERT_TRUE(ReadText(setup, "[Engine]\nTorque=100\n"));
    qw::DiagnosticsCapture cap;
    // A missing key leaves an empty value behind in the store. An empty value also counts as not
    // defined, so every later look-up reports again.
    EXPECT_EQ(setup.GetFloat("Engine", "Power"), 0.0f);
    EXPECT_EQ(setup.GetFloat("Engine", "Power"), 0.0f);
    EXPECT_EQ(cap.output, "Key[Engine:Power] - not defined\nKey[Engine:Power] - not defined\n");
    EXPECT_EQ(setup.GetStore().at("Engine").at("Power"), "");
    // A missing section is not entered.
    EXPECT_EQ(setup.GetFloat("Brakes", "x"), 0.0f);
    // Unlike a missing key, a missing section is not created by the look-up.
    EXPECT_EQ(setup.GetStore().count("Brakes"), 0u);
}

TEST(hkKeyValueVehicleSetup, SetFloatStoresPercentF)
{
    hkKeyValueVehicleSetup setup;
    setup.SetFloat("Wheel", "NumberOfWheels", 4.0f);
    setup.SetFloat("Engine", "Torque", -0.1f);
    setup.SetFloat("Engine", "Torque", 1e-7f); // replaces; "%f" keeps six decimals
    // The -0.1 stored first is replaced. 1e-7 is printed with six decimals, so it is stored as
    // "0.000000".
    EXPECT_EQ(setup.GetStore(),
              (Store{{"Wheel", {{"NumberOfWheels", "4.000000"}}}, {"Engine", {{"Torque", "0.000000"}}}}));
    EXPECT_EQ(setup.GetFloat("Wheel", "NumberOfWheels"), 4.0f);
}

TEST(hkKeyValueVehicleSetup, AMissingFileReportsAndLeavesTheStore)
{
    bftest::TempDir dir;
    hkKeyValueVehicleSetup setup;
    ASSERT_TRUE(ReadText(setup, "[S]\nx=1\n"));
    // Copied before the failing reads, to show that neither read changes the store.
    const Store before = setup.GetStore();
    // Both a file that does not exist and a path that names a directory must fail with the same
    // one-line report.
    for (const std::string& path : {(dir.Path() / "none.hkv").string(), dir.Str()}) {
        qw::DiagnosticsCapture cap;
        EXPECT_FALSE(setup.ReadFile(path));
        EXPECT_EQ(cap.output, "File[" + path + "] - cannot be opened for input\n");
        EXPECT_EQ(setup.GetStore(), before);
    }
}

TEST(hkKeyValueVehicleSetup, ASecondFileMergesLaterValuesWinning)
{
    hkKeyValueVehicleSetup setup;
    ASSERT_TRUE(ReadText(setup, "[S]\nx=1\ny=2\n[T]\nz=3\n"));
    // Key lines before the second file's first section go to "", not to the first file's last one.
    ASSERT_TRUE(ReadText(setup, "w=9\n[S]\ny=20\n"));
    // The second read merges into the first. x stays from the first file, y is overwritten with
    // 20, T is untouched, and w lands in "".
    EXPECT_EQ(setup.GetStore(), (Store{{"", {{"w", "9"}}}, {"S", {{"x", "1"}, {"y", "20"}}}, {"T", {{"z", "3"}}}}));
}

TEST(hkKeyValueVehicleSetup, FindsTheFileWhateverItsSeparatorsAndLetterCase)
{
    bftest::TempDir dir;
    dir.Write("Resources/Car/Car.hkv", "[Chassis]\nMass=1200\n");
    // The relative path below is resolved from the current directory, which cd sets to the
    // temporary folder for this test.
    bftest::ScopedCurrentDir cd(dir.Path());
    hkKeyValueVehicleSetup setup;
    // Lower-case folder names, an upper-case file name and backslash separators still find
    // Resources/Car/Car.hkv.
    ASSERT_TRUE(setup.ReadFile("resources\\car\\CAR.hkv"));
    EXPECT_EQ(setup.GetFloat("Chassis", "Mass"), 1200.0f);
}

TEST(hkKeyValueVehicleSetup, AnOverlongLineIsSkippedWithOneReportAndReadingGoesOn)
{
    const std::size_t limit = hkKeyValueVehicleSetup::kMaxLineLength;
    // The "long" line holds 5 + limit characters, one too many. The "fits" line holds 5 + (limit -
    // 5) = limit characters exactly, so a line of exactly the limit is still read. The last line
    // has no line end.
    std::string text = "[S]\nlong=" + std::string(limit, '1') + "\nfits=" + std::string(limit - 5, '2') + "\ny=3";
    bftest::TempDir dir;
    const std::string path = dir.Write("v.hkv", text).string();
    hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture cap;
    ASSERT_TRUE(setup.ReadFile(path));
    // Only the skipped line is reported, counted from 1, with the limit shown as 65536.
    EXPECT_EQ(cap.output, "File[" + path + "] - line 2 longer than 65536 characters, skipped\n");
    EXPECT_EQ(setup.GetStore().at("S").count("long"), 0u);
    EXPECT_EQ(setup.GetStore().at("S").at("fits").size(), limit - 5);
    // Reading carries on past the skipped line to the last one.
    EXPECT_EQ(setup.GetFloat("S", "y"), 3.0f);
}

TEST(hkKeyValueVehicleSetup, AFileAboveTheSizeCapIsNotRead)
{
    bftest::TempDir dir;
    const std::string path = dir.Write("big.hkv", "[S]\nx=1\n").string();
    // A sparse file: the size without the disk space.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(hkKeyValueVehicleSetup::kMaxFileSize + 1)), 0);
    hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture cap;
    // One byte above kMaxFileSize, the whole file is refused. The report gives the limit as
    // 16777216, and the fresh store stays empty.
    EXPECT_FALSE(setup.ReadFile(path));
    EXPECT_EQ(cap.output, "File[" + path + "] - larger than 16777216 bytes, not read\n");
    EXPECT_TRUE(setup.GetStore().empty());
}

TEST(hkKeyValueVehicleSetup, ReportWritesOneLine)
{
    hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture cap;
    // Report writes "LEVEL: Section.Key(value) message" with the value in "%f" form.
    setup.Report("WARNING", "Engine", "MinimumRPM", 400.0f, "outside range(500.000,1200.000). Suggest 800.000");
    setup.Report("INFO", "Engine", "BreakHorsePowerAtMinRPM", -1.25f, "");
    // An empty message still leaves the space that precedes it.
    EXPECT_EQ(cap.output, "WARNING: Engine.MinimumRPM(400.000000) outside range(500.000,1200.000). Suggest 800.000\n"
                          "INFO: Engine.BreakHorsePowerAtMinRPM(-1.250000) \n");
}

TEST(hkKeyValueVehicleSetup, PerWheelAndPerGearKeys)
{
    // Wheel and gear numbers are written into the key as plain decimals without padding.
    EXPECT_EQ(hkKeyValueVehicleSetup::WheelKey(1, "Radius"), "Wheel1Radius");
    EXPECT_EQ(hkKeyValueVehicleSetup::WheelKey(12, "Mass"), "Wheel12Mass");
    EXPECT_EQ(hkKeyValueVehicleSetup::GearKey(3), "Gear3Ratio");
}

struct WalkCase
{
    const char* count; // the value of both counts, or nullptr for none
    // Wheels the walk should visit, 1 up to this number.
    int wheels;
    // Gears the walk should visit, 1 up to this number.
    int gears;
};

class WalkTest : public testing::TestWithParam<WalkCase>
{
};

TEST_P(WalkTest, WalksWhileTheCountIsAboveTheWheelsDone)
{
    hkKeyValueVehicleSetup setup;
    // The per-wheel and per-gear keys are present in every case, so only the counts decide the
    // walks.
    std::string text = "[Wheel]\nWheel1Radius=1\n[Transmission]\nGear1Ratio=1\n";
    if (GetParam().count) {
        // The counts come in a second [Wheel] and [Transmission] section, which merge into the
        // first ones.
        text += "[Wheel]\nNumberOfWheels=" + std::string(GetParam().count) + "\n";
        text += "[Transmission]\nNumberOfGears=" + std::string(GetParam().count) + "\n";
    }
    ASSERT_TRUE(ReadText(setup, text));
    std::vector<int> wheels, gears;
    setup.ForEachWheel([&](int n) { wheels.push_back(n); });
    setup.ForEachGear([&](int g) { gears.push_back(g); });
    std::vector<int> expectedWheels, expectedGears;
    for (int n = 1; n <= GetParam().wheels; ++n)
        expectedWheels.push_back(n);
    for (int g = 1; g <= GetParam().gears; ++g)
        expectedGears.push_back(g);
    EXPECT_EQ(wheels, expectedWheels);
    EXPECT_EQ(gears, expectedGears);
}

TEST(hkKeyValueVehicleSetup, TheWalkReadsTheCountAgainBeforeEachWheel)
{
    hkKeyValueVehicleSetup setup;
    setup.SetFloat("Wheel", "NumberOfWheels", 5.0f);
    std::vector<int> seen;
    setup.ForEachWheel([&](int n) {
        seen.push_back(n);
        if (n == 2)
            setup.SetFloat("Wheel", "NumberOfWheels", 3.0f);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// A walk goes on while the count is above the number done, so 2.5 visits 1 to 3. Zero, negative,
// NaN or absent counts visit none. Wheels stop at 16 and gears at 20, so 18 gives 16 wheels and 18
// gears, and 1e9 gives 16 and 20.
INSTANTIATE_TEST_SUITE_P(Counts, WalkTest,
                         testing::Values(WalkCase{"4", 4, 4}, WalkCase{"2.5", 3, 3}, WalkCase{"0", 0, 0},
                                         WalkCase{nullptr, 0, 0}, WalkCase{"-3", 0, 0}, WalkCase{"16", 16, 16},
                                         WalkCase{"18", 16, 18}, WalkCase{"1e9", 16, 20}, WalkCase{"nan", 0, 0}));

// Signed zeros show which argument comes back on a tie: the second, for both functions. With NaN
// second SmallerOf gives NaN, and with NaN first it gives 1. The first argument is returned only
// when the comparison strictly holds.
TEST(hkKeyValueVehicleSetup, SmallerAndLargerGiveTheSecondOnATie)
{
    EXPECT_EQ(kit::SmallerOf(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(kit::LargerOf(1.0f, 2.0f), 2.0f);
    EXPECT_TRUE(std::signbit(kit::SmallerOf(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(kit::SmallerOf(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(kit::LargerOf(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(kit::LargerOf(-0.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(kit::SmallerOf(1.0f, NAN)));
    EXPECT_EQ(kit::SmallerOf(NAN, 1.0f), 1.0f);
}

} // namespace
