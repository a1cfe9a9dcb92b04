// The options page of the real game on a 1024 x 768 desktop whose screen lists that one mode, as a
// new player meets it: rebinding a machine's keys (backing out with Esc, a key the game keeps, a key
// another control has, a capture left by a click, Cancel after changes) and the window sizes the
// resolution row offers.

#include "tests/app/EndToEnd.h"
#include "tests/app/ScreenCheck.h"
#include "services/control/ControlBindings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bftest {
namespace {

// Key numbers: Esc, F1, numpad 9 (the dump truck's Raise Bed), W.
constexpr int kEsc = 1, kF1 = 59, kPad9 = 73, kW = 17;

class Journey
{
public:
    std::string steps;
    void Line(const std::string& line) { steps += line + "\n"; }
    void Key(int code) { Line("key " + std::to_string(code)); }
    void Row(const std::string& row) { Line("click_row \"Options Window\" \"controls list\" \"" + row + "\""); }
    void Log(const std::string& label) { Line("log_widgets \"Options Window\" " + label); }
};

// The dump truck's rows as the page showed them under the label: control name to key.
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
    j.Key(kEsc);
    j.Line("wait_window \"Main Window\" 120");
    j.Line("click \"Main Window\" \"options button\"");
    j.Line("wait_window \"Options Window\"");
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

// The screen lists 1024 x 768 alone; a window can still be any of the game's sizes that fit.
TEST(EndToEndOptions, EveryWindowSizeThatFitsTheDesktopCanBeChosenAndChosenBack)
{
    Journey j;
    j.Key(kEsc);
    j.Line("wait_window \"Main Window\" 120");
    j.Line("click \"Main Window\" \"options button\"");
    j.Line("wait_window \"Options Window\"");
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

} // namespace
} // namespace bftest
