// The screen check on small widget logs written here in the replay's form: a window that reads
// well passes, and each fault a new player would meet is named.

#include "tests/app/ScreenCheck.h"

#include <gtest/gtest.h>

namespace bftest {
namespace {

// A 400 x 300 window at the screen's corner holding the lines given.
std::string Log(const std::string& glyphs)
{
    // The window header and its end line frame the glyph lines, and a log without the end line is
    // refused (see the last test). The header's box 0 0 400 300 is the bound that the
    // out-of-window cases cross, such as a button box reaching x 450 and y 310.
    return "Startup: 1.0 s\n"
           "Autopilot: widgets page window \"Page\" box 0 0 400 300\n" +
           glyphs + "Autopilot: widgets page end\n";
}

// An OK button 80 x 30 with its label, and a volume slider with its caption left of it.
const std::string kGood =
    "Autopilot: glyph page #1 in #0 [Button] \"ok button\" box 10 10 90 40 state enabled\n"
    "Autopilot: glyph page #2 in #1 [Text] \"\" box 18 30 90 40 text \"OK\" cut 0 extent 40 18 60 34\n"
    "Autopilot: glyph page #3 in #0 [TextBox] \"volume label\" box 10 60 110 80 text \"Volume\"\n"
    "Autopilot: glyph page #4 in #3 [Text] \"\" box 12 75 110 80 text \"Volume\" cut 0 extent 12 62 70 78\n"
    "Autopilot: glyph page #5 in #0 [Slider] \"volume slider\" box 120 60 320 80\n"
    "Autopilot: glyph page #6 in #5 [Button] \"thumb\" box 120 60 136 80 state enabled\n";

// One parameter row. name becomes the gtest case name through the lambda that closes the
// instantiation, so it must be unique and made only of letters, digits and underscores.
struct Case
{
    const char* name;
    // These glyph lines are appended inside the window by Log. Every case but ReadsWell adds to
    // kGood, so kGood itself must stay free of faults.
    std::string glyphs;
    const char* fault; // a part of the one fault expected; empty: none
};

class ScreenFaultCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(ScreenFaultCases, NameWhatAPlayerWouldMeet)
{
    // Reading must succeed before the faults mean anything, so ASSERT ends the case if the log's
    // "page" window cannot be read.
    ShownWindow window;
    ASSERT_TRUE(ReadShownWindow(Log(GetParam().glyphs), "page", window));
    const std::vector<std::string> faults = ScreenFaults(window);
    if (std::string(GetParam().fault).empty()) {
        // The streamed message is only evaluated when the expectation fails, so front() is only
        // ever called on a non-empty list.
        EXPECT_TRUE(faults.empty()) << faults.front();
        return;
    }
    // Exactly one fault is required. ASSERT stops here so that faults[0] below is never read from
    // an empty list, and the message names the first fault or "none".
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("none") : faults.front() + " ...");
    EXPECT_NE(faults[0].find(GetParam().fault), std::string::npos) << faults[0];
    // rfind with position 0 is a starts-with test: every fault must lead with the window's log
    // name and a colon.
    EXPECT_EQ(faults[0].rfind("page: ", 0), 0u) << faults[0];
}

// Worked limits: OverlappingTexts puts "Paused" at x 20 to 80, y 70 to 86 over "Volume" at x 12 to
// 70, y 62 to 78, which is a fault, while TextsThatTouch shares only x 68 to 70, y 76 to 78 and
// passes. A hit box that clips the box (350 280 400 300 inside a box reaching 450 310) still
// reaches out of the window. Hit 0 0 0 0, scrolled away, passes, and so does a list whose hit box
// lies inside the window.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFaultCases,
    ::testing::Values(
        Case{"ReadsWell", kGood, ""},
        Case{"CutText",
             kGood + "Autopilot: glyph page #7 in #0 [Text] \"\" box 0 0 1 1 text \"Bring the truck\" cut 5 extent 10 "
                     "100 60 116\n",
             "\"Bring the truck\" is cut: 5"},
        Case{"ButtonWithoutLabel",
             kGood + "Autopilot: glyph page #7 in #0 [Button] \"cancel button\" box 300 250 380 280 state enabled\n",
             "[Button] \"cancel button\" carries no caption"},
        Case{"BlankLabel",
             kGood +
                 "Autopilot: glyph page #7 in #0 [CheckBox] \"tab\" box 300 250 380 280 state checked enabled\n"
                 "Autopilot: glyph page #8 in #7 [Text] \"\" box 300 250 380 280 text \"  \" cut 0 extent 0 0 0 0\n",
             "[CheckBox] \"tab\" carries no caption"},
        Case{"CheckBoxCaptionedBeside",
             kGood +
                 "Autopilot: glyph page #7 in #0 [CheckBox] \"sound on\" box 10 200 30 220 state unchecked enabled\n"
                 "Autopilot: glyph page #8 in #0 [Text] \"\" box 40 200 200 220 text \"Sound on\" cut 0 extent 40 202 "
                 "110 218\n",
             ""},
        Case{"SliderAlone", kGood + "Autopilot: glyph page #7 in #0 [Slider] \"music slider\" box 120 200 320 220\n",
             "[Slider] \"music slider\" carries no caption"},
        Case{"CaptionTooFarAway",
             kGood +
                 "Autopilot: glyph page #7 in #0 [Slider] \"music slider\" box 200 200 380 220\n"
                 "Autopilot: glyph page #8 in #0 [Text] \"\" box 0 0 1 1 text \"Music\" cut 0 extent 10 202 60 218\n",
             "[Slider] \"music slider\" carries no caption"},
        Case{"EmptyDropDown",
             kGood +
                 "Autopilot: glyph page #7 in #0 [DropDown] \"category\" box 10 200 210 218 text \"\" arrow 16 16\n",
             "shows no choice"},
        Case{"DropDownWithoutArrow",
             kGood +
                 "Autopilot: glyph page #7 in #0 [DropDown] \"category\" box 10 200 210 218 text \"Common\" arrow 0 0\n"
                 "Autopilot: glyph page #8 in #7 [Button] \"Down Button\" box 210 200 210 200 state enabled\n",
             "has no arrow"},
        Case{"EmptyListWithCaptionAbove",
             kGood +
                 "Autopilot: glyph page #7 in #0 [Text] \"\" box 0 0 1 1 text \"Players\" cut 0 extent 10 150 80 166\n"
                 "Autopilot: glyph page #8 in #0 [ListBox] \"player list\" box 10 170 210 290 rows 0\n",
             ""},
        Case{"ListWithRows",
             kGood + "Autopilot: glyph page #7 in #0 [ListBox] \"controls\" box 10 170 210 290 rows 2 row \"Help\" "
                     "\"F1\" row \"Free Camera\" \"F8\"\n",
             ""},
        Case{"EmptyList",
             kGood + "Autopilot: glyph page #7 in #0 [ListBox] \"controls\" box 10 170 210 290 rows 1 row \"\" \"\"\n",
             "[ListBox] \"controls\" carries no caption"},
        Case{"ControlOutsideTheWindow",
             kGood + "Autopilot: glyph page #7 in #0 [Button] \"far\" box 350 280 450 310 state enabled\n"
                     "Autopilot: glyph page #8 in #7 [Text] \"\" box 350 280 450 310 text \"Far\" cut 0 extent 360 285 "
                     "390 299\n",
             "[Button] \"far\" reaches out of the window"},
        Case{"ListInAScrollingFrame",
             kGood + "Autopilot: glyph page #7 in #0 [ListBox] \"players\" box 10 170 210 1170 hit 10 170 210 290 rows "
                     "1 row \"Tester\"\n",
             ""},
        Case{"ControlCutByTheWindow",
             kGood + "Autopilot: glyph page #7 in #0 [Button] \"far\" box 350 280 450 310 hit 350 280 400 300 state "
                     "enabled\n"
                     "Autopilot: glyph page #8 in #7 [Text] \"\" box 350 280 450 310 text \"Far\" cut 0 extent 360 285 "
                     "390 299\n",
             "[Button] \"far\" reaches out of the window"},
        Case{"ScrolledOutOfSight",
             kGood + "Autopilot: glyph page #7 in #0 [Button] \"gone\" box 10 500 90 530 hit 0 0 0 0 state enabled\n",
             ""},
        Case{"LabelOutOfItsButton",
             kGood + "Autopilot: glyph page #7 in #0 [Button] \"narrow\" box 200 250 230 280 state enabled\n"
                     "Autopilot: glyph page #8 in #7 [Text] \"\" box 200 250 230 280 text \"Narrow\" cut 0 extent 205 "
                     "255 260 271\n",
             "reaches out of [Button] \"narrow\""},
        Case{"OverlappingTexts",
             kGood + "Autopilot: glyph page #7 in #0 [Text] \"\" box 0 0 1 1 text \"Paused\" cut 0 extent 20 70 80 "
                     "86\n",
             "the texts \"Volume\" and \"Paused\" overlap"},
        Case{"TextsThatTouch",
             kGood + "Autopilot: glyph page #7 in #0 [Text] \"\" box 0 0 1 1 text \"Paused\" cut 0 extent 68 76 120 "
                     "92\n",
             ""},
        Case{"SizelessControl", kGood + "Autopilot: glyph page #7 in #0 [Slider] \"gone\" box 10 10 10 10\n",
             "has no size"}),
    [](const auto& info) { return std::string(info.param.name); });

// A group named "roll" holds a text cut by 6 whose extent runs to y 310, past the window's 300.
// Passing the group's name leaves no fault, and without it the check finds two.
TEST(ScreenCheck, TextsThatScrollByArePassedOver)
{
    ShownWindow window;
    ASSERT_TRUE(ReadShownWindow(
        Log(kGood +
            "Autopilot: glyph page #7 in #0 [Group] \"roll\" box 10 100 390 290 hit 10 100 390 290\n"
            "Autopilot: glyph page #8 in #7 [Text] \"\" box 0 0 1 1 text \"Thanks\" cut 6 extent 10 280 60 310\n"),
        "page", window));
    EXPECT_EQ(ScreenFaults(window, {"roll"}).size(), 0u);
    EXPECT_EQ(ScreenFaults(window).size(), 2u);
}

// A log may hold the same window more than once, and the read keeps only the last whole copy. The
// six glyphs of the first copy are therefore replaced by the single "late" slider, not added to.
TEST(ScreenCheck, ReadsTheLastLogOfALabelAndRefusesAnUnfinishedOne)
{
    ShownWindow window;
    const std::string twice = Log(kGood) + Log("Autopilot: glyph page #1 in #0 [Slider] \"late\" box 1 1 50 10\n");
    ASSERT_TRUE(ReadShownWindow(twice, "page", window));
    ASSERT_EQ(window.glyphs.size(), 1u);
    EXPECT_EQ(window.glyphs[0].name, "late");
    // The window's name comes from the header's quoted title, while "page" is the key that the log
    // lines carry.
    EXPECT_EQ(window.name, "Page");

    // Both a key that no line carries and a header with no end line make the read fail.
    EXPECT_FALSE(ReadShownWindow(Log(kGood), "other", window));
    const std::string unfinished = "Autopilot: widgets page window \"Page\" box 0 0 400 300\n" + kGood;
    EXPECT_FALSE(ReadShownWindow(unfinished, "page", window));
    // In the log, the name and text use backslash escapes for quotes and a newline, and the reader
    // turns them back into the characters themselves.
    ASSERT_TRUE(ReadShownWindow(
        Log("Autopilot: glyph page #1 in #0 [Text] \"a \\\"b\\\"\" box 1 1 2 2 text \"say \\\"hi\\\"\\n\" "
            "cut 0 extent 1 1 2 2\n"),
        "page", window));
    EXPECT_EQ(window.glyphs[0].name, "a \"b\"");
    EXPECT_EQ(window.glyphs[0].text, "say \"hi\"\n");
}

} // namespace
} // namespace bftest
