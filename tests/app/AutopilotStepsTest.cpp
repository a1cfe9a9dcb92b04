// The replay's step files: every step form with its arguments, quoted names with blanks, comments,
// and each fault a step file can have, refused with its line number.

#include "app/autopilot/AutopilotSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace bftest {
namespace {

using autopilot::ConditionKind;
using autopilot::ParseError;
using autopilot::Step;
using autopilot::StepKind;

// Parses text that must be valid: a failure is recorded with the parser's line and message but the
// test goes on, and the caller's size check then stops it on whatever steps were returned.
std::vector<Step> Parse(const std::string& text)
{
    std::vector<Step> steps;
    ParseError error;
    EXPECT_TRUE(autopilot::ParseSteps(text, steps, error)) << error.line << ": " << error.message;
    return steps;
}

TEST(AutopilotSteps, EveryFormReadsItsArguments)
{
    const std::vector<Step> steps = Parse("# the splash\n"
                                          "key 1\n"
                                          "\n"
                                          "wait_window \"Main Window\" 90\n"
                                          "  click \"Main Window\" \"training button\"  \r\n"
                                          "hold_control Common \"Throttle Up\" until objective 0 45.5\n"
                                          "hold_control DumpTruck \"Raise Bed\" until shown \"Quit Popup\"\n"
                                          "hold_control Common \"Throttle Up\" until hidden \"Game Window\"\n"
                                          "hold_control Common \"Throttle Up\" until moved 3\n"
                                          "type Tester\n"
                                          "type \"a \\\"quoted\\\" \\\\ text\"\n"
                                          "wait_objective 2\n"
                                          "expect_text \"Career Status Window\" money \"$ 1000\" 5\n"
                                          "log_text \"Contract Window\" \"bonus pay\"\n"
                                          "wait_hidden \"Game Window\"\n"
                                          "screenshot menu_1\n"
                                          "log_widgets \"Options Window\" options_video\n"
                                          "choose \"Help Window\" \"control category dropdown\" DumpTruck\n"
                                          "log_cursor\n"
                                          "wait_cursor_moved 40 20\n"
                                          "tip_keys\n");
    ASSERT_EQ(steps.size(), 19u);

    EXPECT_EQ(steps[0].kind, StepKind::Key);
    EXPECT_EQ(steps[0].number, 1);
    EXPECT_EQ(steps[0].line, 2);

    EXPECT_EQ(steps[1].kind, StepKind::WaitWindow);
    EXPECT_EQ(steps[1].window, "Main Window");
    EXPECT_EQ(steps[1].timeout, 90.0);
    EXPECT_EQ(steps[1].line, 4);

    EXPECT_EQ(steps[2].kind, StepKind::Click);
    EXPECT_EQ(steps[2].window, "Main Window");
    EXPECT_EQ(steps[2].child, "training button");
    // A click given no timeout of its own takes autopilot::DEFAULT_TIMEOUT.
    EXPECT_EQ(steps[2].timeout, autopilot::DEFAULT_TIMEOUT);

    EXPECT_EQ(steps[3].kind, StepKind::HoldControl);
    EXPECT_EQ(steps[3].window, "Common");
    EXPECT_EQ(steps[3].child, "Throttle Up");
    ASSERT_EQ(steps[3].conditions.size(), 1u);
    EXPECT_EQ(steps[3].conditions[0].kind, ConditionKind::Objective);
    EXPECT_EQ(steps[3].conditions[0].objective, 0);
    // After "until objective 0", the 0 is the objective's number and the 45.5 that follows is the
    // step's timeout, not part of the condition.
    EXPECT_EQ(steps[3].timeout, 45.5);

    EXPECT_EQ(steps[4].conditions[0].kind, ConditionKind::Shown);
    EXPECT_EQ(steps[4].conditions[0].window, "Quit Popup");
    EXPECT_EQ(steps[5].conditions[0].kind, ConditionKind::Hidden);
    EXPECT_EQ(steps[5].conditions[0].window, "Game Window");
    EXPECT_EQ(steps[6].conditions[0].kind, ConditionKind::Moved);
    // "until moved 3" keeps its distance in metres; the fault table below refuses nan there.
    EXPECT_EQ(steps[6].conditions[0].metres, 3.0);

    EXPECT_EQ(steps[7].kind, StepKind::Type);
    EXPECT_EQ(steps[7].text, "Tester");
    EXPECT_EQ(steps[8].text, "a \"quoted\" \\ text");

    EXPECT_EQ(steps[9].kind, StepKind::WaitObjective);
    EXPECT_EQ(steps[9].number, 2);

    EXPECT_EQ(steps[10].kind, StepKind::ExpectText);
    EXPECT_EQ(steps[10].child, "money");
    EXPECT_EQ(steps[10].text, "$ 1000");
    EXPECT_EQ(steps[10].timeout, 5.0);

    EXPECT_EQ(steps[11].kind, StepKind::LogText);
    EXPECT_EQ(steps[11].child, "bonus pay");
    EXPECT_EQ(steps[12].kind, StepKind::WaitHidden);
    EXPECT_EQ(steps[13].kind, StepKind::Screenshot);
    EXPECT_EQ(steps[13].text, "menu_1");
    EXPECT_EQ(steps[13].line, 16);

    EXPECT_EQ(steps[14].kind, StepKind::LogWidgets);
    EXPECT_EQ(steps[14].window, "Options Window");
    EXPECT_EQ(steps[14].text, "options_video");
    EXPECT_EQ(steps[15].kind, StepKind::Choose);
    EXPECT_EQ(steps[15].window, "Help Window");
    EXPECT_EQ(steps[15].child, "control category dropdown");
    EXPECT_EQ(steps[15].text, "DumpTruck");
    EXPECT_EQ(steps[16].kind, StepKind::LogCursor);
    EXPECT_EQ(steps[17].kind, StepKind::WaitCursorMoved);
    // The 40 is the number of pixels the cursor must move, kept in number, and the 20 after it is
    // the timeout; the fault table refuses 0 pixels.
    EXPECT_EQ(steps[17].number, 40);
    EXPECT_EQ(steps[17].timeout, 20.0);
    EXPECT_EQ(steps[18].kind, StepKind::TipKeys);
}

TEST(AutopilotSteps, MachineStepsReadTheirPointsAndConditions)
{
    using autopilot::Compare;
    using autopilot::Measure;
    // Indentation inside the loop is only blanks and carries no meaning. The loop's extent comes
    // from the loop and loop_until pair, checked further down.
    const std::vector<Step> steps =
        Parse("fast 0.0333 10\n"
              "press Common \"Throttle Up\"\n"
              "drive_to 128 -90.5 3 60\n"
              "aim_cab Excavator 70 100 2.5\n"
              "reach CraneHook 128 66 0.5\n"
              "loop\n"
              "  hold_control Excavator \"Lower Arm\" until tool_height < -0.3 or arm = -1 20\n"
              "  wait_until tool_distance 128 66 <= 1.5\n"
              "loop_until dirt >= 20 40\n"
              "mark \"job 1\"\n"
              "log_point 128 136 0.5\n"
              "log_point ahead 100 1\n"
              "log_point pinned 1.5\n"
              "count_heap 300\n"
              "log_point machine -2.3 1.1 0.55\n");
    ASSERT_EQ(steps.size(), 15u);
    EXPECT_EQ(steps[0].kind, StepKind::Fast);
    // 0.0333 has no exact binary form, so this compares within a few units in the last place
    // rather than exactly. The first number is the frame length in seconds and the second the draw
    // interval; the fault table refuses 2 and 0 for them.
    EXPECT_DOUBLE_EQ(steps[0].value, 0.0333);
    EXPECT_EQ(steps[0].number, 10);
    EXPECT_EQ(steps[1].kind, StepKind::Press);
    EXPECT_EQ(steps[1].child, "Throttle Up");

    // drive_to reads x, z, an arrival radius in metres, then a timeout.
    EXPECT_EQ(steps[2].kind, StepKind::DriveTo);
    EXPECT_EQ(steps[2].x, 128.0);
    EXPECT_EQ(steps[2].z, -90.5);
    EXPECT_EQ(steps[2].metres, 3.0);
    EXPECT_EQ(steps[2].timeout, 60.0);

    EXPECT_EQ(steps[3].kind, StepKind::AimCab);
    EXPECT_EQ(steps[3].window, "Excavator");
    // aim_cab's third number lands in the metres field; the fault table refuses 200 there as a
    // "bad number for degrees".
    EXPECT_EQ(steps[3].metres, 2.5);
    EXPECT_EQ(steps[4].kind, StepKind::Reach);
    EXPECT_EQ(steps[4].x, 128.0);
    EXPECT_EQ(steps[4].z, 66.0);
    // log_point has four forms, told apart by the first word. A plain point is x, z, metres.
    // "ahead" takes a value and metres, "pinned" takes metres only, and "machine" takes value,
    // left and metres. The word itself is kept in text.
    EXPECT_EQ(steps[10].kind, StepKind::LogPoint);
    EXPECT_EQ(steps[10].x, 128.0);
    EXPECT_EQ(steps[10].z, 136.0);
    EXPECT_EQ(steps[11].kind, StepKind::LogPoint);
    EXPECT_EQ(steps[11].text, "ahead");
    EXPECT_EQ(steps[11].value, 100.0);
    EXPECT_EQ(steps[11].metres, 1.0);
    EXPECT_EQ(steps[12].kind, StepKind::LogPoint);
    EXPECT_EQ(steps[12].text, "pinned");
    EXPECT_EQ(steps[12].metres, 1.5);
    EXPECT_EQ(steps[13].kind, StepKind::CountHeap);
    // count_heap keeps its frame count in number and takes no timeout; a trailing 60 is refused as
    // too many arguments.
    EXPECT_EQ(steps[13].number, 300);
    EXPECT_EQ(steps[14].kind, StepKind::LogPoint);
    EXPECT_EQ(steps[14].text, "machine");
    EXPECT_EQ(steps[14].value, -2.3);
    EXPECT_EQ(steps[14].left, 1.1);
    EXPECT_EQ(steps[14].metres, 0.55);

    // A line step reads its start x0, z0, then its end x, z, then metres and an optional timeout.
    // Here the ends are 46 m and 22 m apart. The fault table refuses ends only 0.5 m apart, which
    // are less than a metre.
    const std::vector<Step> lines = Parse("drive_along 110 99.5 64 99.5 0.25 90\nreverse_along 64 99.5 86 99.5 1\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, StepKind::DriveAlong);
    EXPECT_EQ(lines[0].x0, 110.0);
    EXPECT_EQ(lines[0].z0, 99.5);
    EXPECT_EQ(lines[0].x, 64.0);
    EXPECT_EQ(lines[0].z, 99.5);
    EXPECT_EQ(lines[0].metres, 0.25);
    EXPECT_EQ(lines[0].timeout, 90.0);
    EXPECT_EQ(lines[1].kind, StepKind::ReverseAlong);
    EXPECT_EQ(lines[1].x0, 64.0);
    EXPECT_EQ(lines[1].x, 86.0);
    EXPECT_EQ(lines[1].timeout, autopilot::DEFAULT_TIMEOUT);
    // Checks step 10's height from the first text, the 0.5 after "log_point 128 136".
    EXPECT_EQ(steps[10].metres, 0.5);

    // Either of two conditions.
    ASSERT_EQ(steps[6].conditions.size(), 2u);
    // "or" joins conditions, and any one of them ends the step. The trailing 20 is the timeout,
    // not a third condition's value.
    EXPECT_EQ(steps[6].conditions[0].kind, ConditionKind::Measure);
    EXPECT_EQ(steps[6].conditions[0].measure, Measure::ToolHeight);
    EXPECT_EQ(steps[6].conditions[0].compare, Compare::Less);
    EXPECT_EQ(steps[6].conditions[0].value, -0.3);
    EXPECT_EQ(steps[6].conditions[1].measure, Measure::Arm);
    EXPECT_EQ(steps[6].conditions[1].value, -1.0);
    EXPECT_EQ(steps[6].timeout, 20.0);
    EXPECT_EQ(steps[7].kind, StepKind::WaitUntil);
    EXPECT_EQ(steps[7].conditions[0].measure, Measure::ToolDistance);
    // tool_distance reads a point x, z before its comparison; a distance measure given no point is
    // refused as a "bad number for x".
    EXPECT_EQ(steps[7].conditions[0].x, 128.0);
    EXPECT_EQ(steps[7].conditions[0].z, 66.0);
    EXPECT_EQ(steps[7].conditions[0].compare, Compare::LessEqual);

    // The loop and its end know each other.
    EXPECT_EQ(steps[5].kind, StepKind::Loop);
    // Each end of a loop stores the other's step index: the loop at index 5 points to 8 and the
    // loop_until at 8 points back to 5. The 40 after the condition is the loop's round count, kept
    // in number.
    EXPECT_EQ(steps[5].partner, 8u);
    EXPECT_EQ(steps[8].kind, StepKind::LoopUntil);
    EXPECT_EQ(steps[8].partner, 5u);
    EXPECT_EQ(steps[8].conditions[0].measure, Measure::Dirt);
    EXPECT_EQ(steps[8].number, 40);
    // mark keeps its quoted name, blank included, in text.
    EXPECT_EQ(steps[9].text, "job 1");
}

// A click presses the left button unless its line names another; a drag goes either way.
TEST(AutopilotSteps, ClicksNameTheirButtonAndADragItsLength)
{
    // Buttons are numbered 0 for left (the default when none is named), 1 for right and 2 for
    // middle. click_at reads two fractions before its button.
    const std::vector<Step> steps = Parse("click Options \"ok button\"\n"
                                          "click Options \"ok button\" right\n"
                                          "click_row Options \"controls list\" \"Lower Bed\" middle\n"
                                          "click_at Options \"resolution slider\" 0.5 0.5 right\n"
                                          "drag_thumb Options \"resolution slider\" -0.25\n");
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].button, 0);
    EXPECT_EQ(steps[1].button, 1);
    EXPECT_EQ(steps[2].kind, StepKind::ClickRow);
    EXPECT_EQ(steps[2].text, "Lower Bed");
    EXPECT_EQ(steps[2].button, 2);
    EXPECT_EQ(steps[3].button, 1);
    EXPECT_EQ(steps[4].kind, StepKind::DragThumb);
    EXPECT_EQ(steps[4].child, "resolution slider");
    // A drag's fraction may be negative and is kept in x; the fault table refuses 11 as past its
    // limit.
    EXPECT_DOUBLE_EQ(steps[4].x, -0.25);
}

// Each comparison is checked at or near the value 2.0, so a strict form and its "or equal" form
// differ exactly at equality.
TEST(AutopilotSteps, ComparisonsAreThoseTheirNamesSay)
{
    using autopilot::Compare;
    EXPECT_TRUE(autopilot::Compares(1.0, Compare::Less, 2.0));
    EXPECT_FALSE(autopilot::Compares(2.0, Compare::Less, 2.0));
    EXPECT_TRUE(autopilot::Compares(2.0, Compare::LessEqual, 2.0));
    EXPECT_TRUE(autopilot::Compares(3.0, Compare::Greater, 2.0));
    EXPECT_TRUE(autopilot::Compares(2.0, Compare::GreaterEqual, 2.0));
    EXPECT_TRUE(autopilot::Compares(-1.0, Compare::Equal, -1.0));
    EXPECT_TRUE(autopilot::Compares(1.0, Compare::NotEqual, -1.0));
}

// A text with no step lines still parses successfully; Parse would flag a failure.
TEST(AutopilotSteps, AnEmptyFileIsNoSteps)
{
    // The second text has only a blank line, a comment and a line of spaces, so none of them makes
    // a step.
    EXPECT_TRUE(Parse("").empty());
    EXPECT_TRUE(Parse("\n# nothing\n   \n").empty());
}

// One step text that must be refused, with the line and the message fragment the refusal has to
// carry.
struct BadCase
{
    const char* name;
    std::string text;
    // 0 for a fault of the whole text rather than of one line, as with the file that is too large.
    int line;
    const char* message; // a part of the message
};

class AutopilotStepFaults : public ::testing::TestWithParam<BadCase>
{
};

// Every case must fail to parse and report its line, and its message must contain the given
// fragment.
TEST_P(AutopilotStepFaults, AreRefusedWithTheirLine)
{
    const BadCase& c = GetParam();
    std::vector<Step> steps;
    ParseError error;
    EXPECT_FALSE(autopilot::ParseSteps(c.text, steps, error));
    EXPECT_EQ(error.line, c.line);
    // The fragment need only appear somewhere in the message, so its wording around the fragment
    // may change freely.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AutopilotStepFaults,
    ::testing::Values(BadCase{"UnknownStep", "key 1\nwait_window Main\nfly away\n", 3, "unknown step \"fly\""},
                      BadCase{"MissingChild", "click \"Main Window\"\n", 1, "missing argument: child"},
                      BadCase{"MissingCondition", "key 1\nhold_control Common \"Throttle Up\" until\n", 2, "condition"},
                      BadCase{"UntilMisspelt", "hold_control Common W till objective 0\n", 1, "until"},
                      BadCase{"UnknownCondition", "hold_control Common W until forever\n", 1, "unknown condition"},
                      BadCase{"KeyNotANumber", "key W\n", 1, "bad number"},
                      BadCase{"KeyOutOfRange", "key 256\n", 1, "bad number"},
                      BadCase{"KeyTrailingText", "key 17x\n", 1, "bad number"},
                      BadCase{"ArrowLogTakesNothing", "log_arrow head\n", 1, "too many arguments"},
                      BadCase{"TimeoutNotANumber", "wait_window Main soon\n", 1, "bad number for timeout"},
                      BadCase{"TimeoutInfinite", "wait_window Main inf\n", 1, "bad number"},
                      BadCase{"TimeoutNegative", "wait_objective 1 -5\n", 1, "bad number"},
                      BadCase{"MovedNan", "hold_control Common W until moved nan\n", 1, "bad number"},
                      BadCase{"TooManyArguments", "log_text a b c\n", 1, "too many arguments"},
                      BadCase{"OpenQuote", "wait_window \"Main Window\n", 1, "not closed"},
                      BadCase{"QuoteRunsIntoWord", "wait_window \"Main\"Window\n", 1, "no blank"},
                      BadCase{"TypeControlCharacter", "type \"a\tb\"\n", 1, "printable"},
                      BadCase{"ScreenshotClimbsOut", "screenshot ../../etc/x\n", 1, "screenshot name"},
                      BadCase{"WidgetLogWithoutName", "log_widgets \"Main Window\"\n", 1, "missing argument: name"},
                      BadCase{"WidgetLogClimbsOut", "log_widgets Main ../x\n", 1, "widget log name"},
                      BadCase{"ChooseWithoutItem", "choose Help dropdown\n", 1, "missing argument: item"},
                      BadCase{"CursorTakesNothing", "log_cursor now\n", 1, "too many arguments"},
                      BadCase{"TipKeysTakeNothing", "tip_keys all\n", 1, "too many arguments"},
                      BadCase{"CursorMovedByNothing", "wait_cursor_moved 0\n", 1, "bad number for pixels"},
                      BadCase{"LineTooLong", "key 1\n# " + std::string(autopilot::MAX_LINE_BYTES, 'x') + "\n", 2,
                              "longer than"},
                      BadCase{"FileTooLarge", std::string(autopilot::MAX_FILE_BYTES + 1, '\n'), 0, "larger than"},
                      BadCase{"UnknownComparison", "wait_until dirt => 3\n", 1, "unknown comparison"},
                      BadCase{"MeasureWithoutValue", "wait_until speed <\n", 1, "missing argument: value"},
                      BadCase{"DistanceWithoutPoint", "wait_until distance < 3\n", 1, "bad number for x"},
                      BadCase{"FastFrameTooLong", "fast 2 1\n", 1, "bad number for frame seconds"},
                      BadCase{"FastNeverDraws", "fast 0.03 0\n", 1, "bad number for draw interval"},
                      BadCase{"DriveWithoutRadius", "drive_to 1 2\n", 1, "missing argument: metres"},
                      BadCase{"LineWithoutItsEnd", "drive_along 1 2 3\n", 1, "missing argument: z"},
                      BadCase{"LineOfOnePoint", "reverse_along 1 2 1.5 2 0.5\n", 1, "less than a metre apart"},
                      BadCase{"PointWithoutHeight", "log_point 1 2\n", 1, "missing argument: metres"},
                      BadCase{"AheadWithoutHeight", "log_point ahead 100\n", 1, "missing argument: metres"},
                      BadCase{"MachinePointWithoutHeight", "log_point machine 1 2\n", 1, "missing argument: metres"},
                      BadCase{"HeapCountedOverNoFrames", "count_heap 0\n", 1, "bad number for frames"},
                      BadCase{"HeapCountWithATimeout", "count_heap 300 60\n", 1, "too many arguments"},
                      BadCase{"WheelOfNoNotches", "wheel Options List 0\n", 1, "at least one notch"},
                      BadCase{"ClickOfAnUnknownButton", "click Options ok left\n", 1, "too many arguments"},
                      BadCase{"DragWithoutLength", "drag_thumb Options slider\n", 1, "missing argument: fraction"},
                      BadCase{"DragPastItsLimit", "drag_thumb Options slider 11\n", 1, "bad number for fraction"},
                      BadCase{"AimPastHalfATurn", "aim_cab Excavator 1 2 200\n", 1, "bad number for degrees"},
                      BadCase{"LoopLeftOpen", "key 1\nloop\nkey 1\n", 2, "without a loop_until"},
                      BadCase{"LoopUntilAlone", "key 1\nloop_until time > 1 5\n", 2, "without a loop"},
                      BadCase{"LoopWithoutRounds", "loop\nloop_until time > 1\n", 2, "rounds"},
                      BadCase{"OrWithoutCondition", "wait_until dirt > 1 or\n", 1, "missing argument: condition"},
                      BadCase{"TooManyOrs", "wait_until x > 1 or x > 2 or x > 3 or x > 4 or x > 5\n", 1, "more than"},
                      BadCase{"BreakOutsideALoop", "key 1\nbreak_if time > 1\n", 2, "outside a loop"},
                      BadCase{"LoopsTooDeep", "loop\nloop\nloop\nloop\nloop\nloop\nloop\nloop\nloop\n", 9, "deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

// LoadStepFile reports faults as one message that begins with the file's path.
TEST(AutopilotStepFile, ReadsAFileAndNamesItInEveryFault)
{
    TempDir dir;
    const std::filesystem::path good = dir.Path() / "good.steps";
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before it is read.
    std::ofstream(good) << "key 1\nwait_window \"Main Window\"\n";
    std::vector<Step> steps;
    std::string message;
    EXPECT_TRUE(autopilot::LoadStepFile(good.string(), steps, message)) << message;
    EXPECT_EQ(steps.size(), 2u);

    const std::filesystem::path bad = dir.Path() / "bad.steps";
    std::ofstream(bad) << "key 1\n\nkey\n";
    EXPECT_FALSE(autopilot::LoadStepFile(bad.string(), steps, message));
    EXPECT_EQ(message, bad.string() + ":3: missing argument: key number");

    // Not a regular file, and no file at all.
    EXPECT_FALSE(autopilot::LoadStepFile(dir.Path().string(), steps, message));
    // rfind at position 0 tests for a prefix: the message must begin with the directory's path and
    // ": ".
    EXPECT_EQ(message.rfind(dir.Path().string() + ": ", 0), 0u) << message;
    EXPECT_FALSE(autopilot::LoadStepFile((dir.Path() / "none.steps").string(), steps, message));
    EXPECT_NE(message.find("none.steps"), std::string::npos) << message;
}

// The walk-throughs' step files all read, and each is played by a walk-through: the names in the
// tables of WalkThroughTrainingTest.cpp and WalkThroughCareerTest.cpp and the modding guide's example
// in WalkThroughModdingTest.cpp, kept here by hand.
TEST(AutopilotStepFile, EveryWalkThroughStepFileReadsAndIsPlayed)
{
    // The stems of the step files the walk-through tests play; this list is kept by hand.
    const std::set<std::string> played = {
        "job01",
        "job02",
        "job03",
        "job04",
        "job05",
        "job06",
        "job07",
        "job08",
        "job09",
        "job10",
        "modding_example",
        "training_bulldozer",
        "training_crane",
        "training_dump_truck",
        "training_excavator",
        "training_loader",
    };
    // The walk-through files are read from the source tree, so the environment must name it.
    const char* source = std::getenv("BF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::set<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(source) / "tests/app/walkthroughs")) {
        // Other files in the directory are skipped and are not compared with the list.
        if (entry.path().extension() != ".steps")
            continue;
        found.insert(entry.path().stem().string());
        std::vector<Step> steps;
        std::string message;
        // Each walk-through file must load and hold at least one step.
        EXPECT_TRUE(autopilot::LoadStepFile(entry.path().string(), steps, message)) << message;
        EXPECT_FALSE(steps.empty()) << entry.path();
    }
    // Equal sets fail both ways: a file no walk-through plays, or a listed name with no file.
    EXPECT_EQ(found, played);
}

} // namespace
} // namespace bftest
