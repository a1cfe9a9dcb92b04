// The options page of the real game on a 1024 x 768 desktop whose screen lists that one mode, as a
// new player meets it: rebinding a machine's keys (backing out with Esc, a key the game keeps, a key
// another control has, a capture left by a click, Cancel after changes), one set of keys for a
// machine's list and the Common list together, a tip naming a control left with no key, and the
// window sizes the resolution row offers, clicked and dragged. On a 640 x 480 desktop, the first
// start's window and the page fit the screen.

#include "tests/app/EndToEnd.h"
#include "tests/app/ScreenCheck.h"
#include "services/control/ControlBindings.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bftest {
namespace {

// Key numbers: Esc, F1, numpad 9 (the dump truck's Raise Bed), W, numpad 3 (its Lower Bed), A,
// Pause.
constexpr int kEsc = 1, kF1 = 59, kPad9 = 73, kW = 17, kPad3 = 81, kA = 30, kPause = 197;

class Journey
{
public:
    std::string steps;
    void Line(const std::string& line) { steps += line + "\n"; }
    void Key(int code) { Line("key " + std::to_string(code)); }
    // Through the splash to the main menu, and on to the options page.
    void ToOptions()
    {
        Key(kEsc);
        Line("wait_window \"Main Window\" 120");
        Line("click \"Main Window\" \"options button\"");
        Line("wait_window \"Options Window\"");
    }
    void Row(const std::string& row, const std::string& button = "")
    {
        Line("click_row \"Options Window\" \"controls list\" \"" + row + "\"" + (button.empty() ? "" : " " + button));
    }
    void Category(const std::string& category)
    {
        Line("choose \"Options Window\" \"control category dropdown\" \"" + category + "\"");
    }
    void Log(const std::string& label) { Line("log_widgets \"Options Window\" " + label); }
};

// The rows of the list on show (the dump truck's, or another) as the page showed them under the
// label: control name to key.
std::map<std::string, std::string> TruckRows(const EndToEndRun& run, const std::string& label)
{
    std::map<std::string, std::string> rows;
    ShownWindow window;
    if (!ReadShownWindow(run.Log(), label, window))
        return rows;
    if (const ShownGlyph* list = window.Named("controls list"))
        for (const auto& cells : list->cells)
            if (cells.size() == 2)
                rows[cells[0]] = cells[1];
    return rows;
}

std::string Message(const EndToEndRun& run, const std::string& label)
{
    ShownWindow window;
    if (!ReadShownWindow(run.Log(), label, window))
        return "(not logged)";
    const ShownGlyph* line = window.Named("controls message");
    return line ? line->text : "(no line)";
}

TEST(EndToEndOptions, AKeyCaptureThePlayerCanBackOutOfAndCancelUndoes)
{
    Journey j;
    j.ToOptions();
    j.Line("click \"Options Window\" \"controls tab\"");
    j.Line("choose \"Options Window\" \"control category dropdown\" \"Dump Truck\"");
    j.Log("opened");
    // Esc backs out of a capture.
    j.Row("Lower Bed");
    j.Key(kEsc);
    j.Log("after_esc");
    // F1 is the game's: refused with a line, and the capture goes on until Esc.
    j.Row("Lower Bed");
    j.Key(kF1);
    j.Log("after_f1");
    j.Key(kEsc);
    j.Log("after_f1_esc");
    // A click elsewhere on the list ends the capture without a change, and starts one on its row.
    j.Row("Lower Bed");
    j.Row("Raise Bed");
    j.Key(kEsc);
    j.Log("after_click");
    // Raise Bed's key given to Lower Bed moves, and the line names the control that lost it; then
    // a second change.
    j.Row("Lower Bed");
    j.Key(kPad9);
    j.Log("after_move");
    j.Row("Raise Bed");
    j.Key(kW);
    j.Log("after_second");
    // Cancel puts the opening bindings back; the page opened again shows them.
    j.Line("click \"Options Window\" \"cancel button\"");
    j.Line("wait_hidden \"Options Window\"");
    j.Line("click \"Main Window\" \"options button\"");
    j.Line("wait_window \"Options Window\"");
    j.Line("click \"Options Window\" \"controls tab\"");
    j.Line("choose \"Options Window\" \"control category dropdown\" \"Dump Truck\"");
    j.Log("reopened");
    j.Line("click \"Main Window\" \"quit button\"");

    EndToEndRun run("OptionsKeys");
    ASSERT_TRUE(run.Run(j.steps, 600.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("key capture");

    const auto opened = TruckRows(run, "opened");
    ASSERT_EQ(opened.count("Lower Bed"), 1u) << run.Log();
    ASSERT_EQ(opened.count("Raise Bed"), 1u);
    const std::string raiseKey = opened.at("Raise Bed"), lowerKey = opened.at("Lower Bed");
    EXPECT_EQ(raiseKey, "9 (numpad)");
    EXPECT_EQ(lowerKey, "3 (numpad)");

    EXPECT_EQ(TruckRows(run, "after_esc"), opened) << "Esc changed a binding";
    EXPECT_EQ(TruckRows(run, "after_f1"), opened) << "F1 was bound";
    EXPECT_NE(Message(run, "after_f1").find("F1"), std::string::npos) << Message(run, "after_f1");
    EXPECT_EQ(TruckRows(run, "after_f1_esc"), opened);
    EXPECT_EQ(TruckRows(run, "after_click"), opened) << "a capture left by a click changed a binding";

    const auto moved = TruckRows(run, "after_move");
    EXPECT_EQ(moved.at("Lower Bed"), raiseKey);
    EXPECT_EQ(moved.at("Raise Bed"), "") << "two controls on one key";
    const std::string message = Message(run, "after_move");
    EXPECT_NE(message.find("Raise Bed"), std::string::npos) << message;
    EXPECT_EQ(TruckRows(run, "after_second").at("Raise Bed"), "W");

    EXPECT_EQ(TruckRows(run, "reopened"), opened) << "Cancel kept the changes";

    // What the game saved at its exit is what Cancel put back.
    qw::ControlBindings saved;
    saved.LoadControls((run.Game() / "Data/controls.xml").string());
    EXPECT_EQ(saved.GetControl("DumpTruck", "Raise Bed").code, kPad9);
    EXPECT_EQ(saved.GetControl("DumpTruck", "Lower Bed").code, 81);
    run.KeepAndRelease("Data/controls.xml");
}

// A machine's driver holds its own keys and the Common list's at once: a key set in one list is
// taken from the other with the line saying so, and Cancel puts both back. Right and middle
// buttons end a capture as the left one does, Pause is the game's, and a control left with no key
// says so in the training's tip.
TEST(EndToEndOptions, OneSetOfKeysAcrossTheCommonListAndTheMachinesList)
{
    Journey j;
    j.ToOptions();
    j.Line("click \"Options Window\" \"controls tab\"");
    j.Log("common_opened");
    j.Category("Dump Truck");
    j.Log("truck_opened");
    // Right and middle buttons on the row being captured end the capture: the key after binds
    // nothing.
    for (const std::string button : {"right", "middle"}) {
        j.Row("Lower Bed");
        j.Row("Lower Bed", button);
        j.Key(kA);
        j.Log("after_" + button);
    }
    // Pause is the game's: refused with a line, and the capture goes on until Esc.
    j.Row("Lower Bed");
    j.Key(kPause);
    j.Log("after_pause");
    j.Key(kEsc);
    // Raise Bed set to Throttle Up's key takes it from the Common list.
    j.Row("Raise Bed");
    j.Key(kW);
    j.Log("truck_w");
    j.Category("Common");
    j.Log("common_w");
    // Steer Left set to a key the dump truck's bed uses takes it from the bed.
    j.Row("Steer Left");
    j.Key(kPad3);
    j.Log("common_steer");
    j.Category("Dump Truck");
    j.Log("truck_steer");
    // Cancel puts every list back.
    j.Line("click \"Options Window\" \"cancel button\"");
    j.Line("wait_hidden \"Options Window\"");
    j.Line("click \"Main Window\" \"options button\"");
    j.Line("wait_window \"Options Window\"");
    j.Line("click \"Options Window\" \"controls tab\"");
    j.Log("common_reopened");
    j.Category("Dump Truck");
    j.Log("truck_reopened");
    // Kept with OK this time: the training's first tip names Throttle Up, now without a key.
    j.Row("Raise Bed");
    j.Key(kW);
    j.Line("click \"Options Window\" \"ok button\"");
    j.Line("click \"Options Window\" \"cancel button\"");
    j.Line("wait_hidden \"Options Window\"");
    j.Line("click \"Main Window\" \"training button\"");
    j.Line("wait_window \"Select Vehicle Window\"");
    j.Line("click \"Select Vehicle Window\" \"dump truck\"");
    j.Line("click \"Select Vehicle Window\" \"begin button\"");
    j.Line("wait_window \"Game Window\" 300");
    j.Key(kEsc);
    j.Line("log_text \"Game Window\" tips");
    j.Key(kEsc);
    j.Line("wait_window \"Quit Popup\"");
    j.Line("click \"Quit Popup\" yes");
    j.Line("wait_hidden \"Game Window\" 60");
    j.Line("wait_window \"Select Vehicle Window\" 60");
    j.Line("click \"Main Window\" \"quit button\"");

    EndToEndRun run("OptionsOneSetOfKeys");
    ASSERT_TRUE(run.Run(j.steps, 900.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("one set of keys");

    const auto common = TruckRows(run, "common_opened"), truck = TruckRows(run, "truck_opened");
    ASSERT_EQ(common.count("Throttle Up"), 1u) << run.Log();
    ASSERT_EQ(common.count("Steer Left"), 1u);
    ASSERT_EQ(truck.count("Raise Bed"), 1u);
    ASSERT_EQ(common.at("Throttle Up"), "W");
    ASSERT_EQ(truck.at("Lower Bed"), "3 (numpad)");

    for (const char* button : {"right", "middle"})
        EXPECT_EQ(TruckRows(run, std::string("after_") + button), truck)
            << "a key after a " << button << " click bound";
    EXPECT_EQ(TruckRows(run, "after_pause"), truck) << "Pause was bound";
    EXPECT_NE(Message(run, "after_pause").find("Pause"), std::string::npos) << Message(run, "after_pause");

    EXPECT_EQ(TruckRows(run, "truck_w").at("Raise Bed"), "W");
    EXPECT_EQ(Message(run, "truck_w"), "W was taken from Throttle Up (Common).");
    auto commonW = common;
    commonW["Throttle Up"] = "";
    EXPECT_EQ(TruckRows(run, "common_w"), commonW) << "W kept by Throttle Up too, or another control changed";

    EXPECT_EQ(TruckRows(run, "common_steer").at("Steer Left"), "3 (numpad)");
    EXPECT_EQ(Message(run, "common_steer").rfind("3 (numpad) was taken from ", 0), 0u) << Message(run, "common_steer");
    EXPECT_NE(Message(run, "common_steer").find("Lower Bed (Dump Truck)"), std::string::npos)
        << Message(run, "common_steer");
    EXPECT_EQ(TruckRows(run, "truck_steer").at("Lower Bed"), "") << "numpad 3 both steers and lowers the bed";

    EXPECT_EQ(TruckRows(run, "common_reopened"), common) << "Cancel kept a change to the Common list";
    EXPECT_EQ(TruckRows(run, "truck_reopened"), truck) << "Cancel kept a change to the dump truck's list";

    bool ok = false, shown = false;
    const std::string tip = run.LoggedText("Game Window", "tips", &ok, &shown, 0);
    ASSERT_TRUE(ok && shown) << run.Log();
    EXPECT_NE(tip.find("Throttle Up [no key: set one in Options]"), std::string::npos) << tip;
    EXPECT_EQ(tip.find('{'), std::string::npos) << tip;

    // What the game saved at its exit is what OK kept.
    qw::ControlBindings saved;
    saved.LoadControls((run.Game() / "Data/controls.xml").string());
    EXPECT_EQ(saved.GetControl("DumpTruck", "Raise Bed").code, kW);
    EXPECT_EQ(saved.GetControl("Common", "Throttle Up").code, 0);
    EXPECT_NE(saved.GetControl("Common", "Steer Left").code, kPad3);
    EXPECT_EQ(saved.GetControl("DumpTruck", "Lower Bed").code, kPad3);
    run.KeepAndRelease("Data/controls.xml");
}

// Dragging the resolution slider's thumb goes through every size in order, to the last and back to
// the first.
TEST(EndToEndOptions, DraggingTheResolutionSliderReachesEverySize)
{
    Journey j;
    j.ToOptions();
    j.Line("click_at \"Options Window\" \"resolution slider\" 0 0.5");
    j.Line("log_text \"Options Window\" \"resolution text\"");
    constexpr int kSteps = 12;
    for (int i = 0; i < kSteps; ++i) {
        j.Line("drag_thumb \"Options Window\" \"resolution slider\" 0.1");
        j.Line("log_text \"Options Window\" \"resolution text\"");
    }
    j.Line("drag_thumb \"Options Window\" \"resolution slider\" -1.5");
    j.Line("log_text \"Options Window\" \"resolution text\"");
    j.Line("drag_thumb \"Options Window\" \"resolution slider\" 1.5");
    j.Line("log_text \"Options Window\" \"resolution text\"");
    j.Line("click \"Options Window\" \"cancel button\"");
    j.Line("wait_hidden \"Options Window\"");
    j.Line("click \"Main Window\" \"quit button\"");

    EndToEndRun run("OptionsDrag");
    ASSERT_TRUE(run.Run(j.steps, 600.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("slider drag");
    std::vector<std::string> seen;
    for (int i = 0; i <= kSteps; ++i) {
        const std::string text = run.LoggedText("Options Window", "resolution text", nullptr, nullptr, i);
        if (seen.empty() || seen.back() != text)
            seen.push_back(text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"640x480", "800x600", "1024x768"}));
    EXPECT_EQ(run.LoggedText("Options Window", "resolution text", nullptr, nullptr, kSteps + 1), "640x480");
    EXPECT_EQ(run.LoggedText("Options Window", "resolution text", nullptr, nullptr, kSteps + 2), "1024x768");
}

// The screen lists 1024 x 768 alone; a window can still be any of the game's sizes that fit.
TEST(EndToEndOptions, EveryWindowSizeThatFitsTheDesktopCanBeChosenAndChosenBack)
{
    Journey j;
    j.ToOptions();
    j.Line("log_text \"Options Window\" \"resolution text\"");
    // Left end, right end, the middle: 640 x 480, 1024 x 768, 800 x 600; each applied with OK.
    const std::vector<std::pair<double, std::string>> choices = {
        {0.0, "640x480"}, {1.0, "1024x768"}, {0.55, "800x600"}, {0.0, "640x480"}, {0.55, "800x600"}};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        j.Line("click_at \"Options Window\" \"resolution slider\" " + std::to_string(choices[i].first) + " 0.5");
        j.Line("log_text \"Options Window\" \"resolution text\"");
        j.Line("click \"Options Window\" \"ok button\"");
        j.Line("screenshot size_" + std::to_string(i));
    }
    j.Line("click \"Main Window\" \"quit button\"");

    EndToEndRun run("OptionsSizes");
    ASSERT_TRUE(run.Run(j.steps, 600.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("window sizes");
    EXPECT_EQ(run.LoggedText("Options Window", "resolution text", nullptr, nullptr, 0), "800x600")
        << "the first start's window";
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::string& text = choices[i].second;
        EXPECT_EQ(run.LoggedText("Options Window", "resolution text", nullptr, nullptr, static_cast<int>(i) + 1), text);
        Picture picture;
        ASSERT_TRUE(LoadBmp(run.Artefacts() / ("size_" + std::to_string(i) + ".bmp"), picture)) << i;
        EXPECT_EQ(std::to_string(picture.width) + "x" + std::to_string(picture.height), text) << i;
    }
}

// Run on a desktop of 640 x 480 whose screen lists that one mode: the first start opens a window
// that fits it, and the options page's buttons stand on the screen.
TEST(OnSmallDesktop, TheFirstWindowFitsAndTheOptionsButtonsAreOnScreen)
{
    Journey j;
    j.ToOptions();
    j.Line("screenshot options");
    j.Log("options");
    j.Line("log_text \"Options Window\" \"resolution text\"");
    j.Line("click \"Options Window\" \"ok button\"");
    j.Line("click \"Options Window\" \"cancel button\"");
    j.Line("wait_hidden \"Options Window\"");
    j.Line("click \"Main Window\" \"quit button\"");

    EndToEndRun run("OptionsSmallDesktop");
    ASSERT_TRUE(run.Run(j.steps, 600.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("small desktop");
    Picture picture;
    ASSERT_TRUE(LoadBmp(run.Artefacts() / "options.bmp", picture));
    EXPECT_EQ(std::to_string(picture.width) + "x" + std::to_string(picture.height), "640x480");
    EXPECT_EQ(run.LoggedText("Options Window", "resolution text"), "640x480");
    ShownWindow window;
    ASSERT_TRUE(ReadShownWindow(run.Log(), "options", window)) << run.Log();
    const ScreenRect screen{0, 0, 640, 480};
    for (const char* name : {"ok button", "cancel button"}) {
        const ShownGlyph* button = window.Named(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->hit.Empty()) << name;
        EXPECT_TRUE(button->hit.Inside(screen)) << name << " at " << button->hit.left << "," << button->hit.top << " - "
                                                << button->hit.right << "," << button->hit.bottom;
    }
    // The game keeps the window it opened for the next start.
    const std::string settings = ReadFileText(run.Game() / "Brickfall.cfg");
    EXPECT_NE(settings.find("FSDisplayWidth=640"), std::string::npos) << settings;
}

} // namespace
} // namespace bftest
