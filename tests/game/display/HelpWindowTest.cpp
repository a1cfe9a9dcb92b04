// The help window opened with F1 from the display, run through scripted modal frames: the pages in
// free play and in the career, the pause while it has the focus, the controls of a chosen vehicle,
// the objectives greyed as they are done, and layouts that lack any one of its widgets.

#include "game/display/HelpWindow.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiDropDown.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiListBox.h"
#include "tests/game/display/DisplayFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace displaytest {
namespace {

using game::GameWindow;
using game::HelpWindow;

// Fixture for driving the help window through scripted modal frames, recording on each frame
// whether the missions were paused; pausedInside collects those flags across every OpenHelp call
// in a test and is never cleared.
class HelpTest : public DisplayTest
{
protected:
    // F1 on the display; the modal frames run the steps in order (each with the open window) and
    // then close it with Esc.
    void OpenHelp(GameWindow& hud, std::vector<std::function<void(HelpWindow&)>> steps = {})
    {
        // next indexes the step to run; frames counts the frames so a window that never closes
        // cannot keep the modal loop going.
        std::size_t next = 0;
        int frames = 0;
        Gui().SetModalFrame([&] {
            HelpWindow* help = HelpWindow::Find();
            // Returning false ends the modal loop, either because the window has gone or because
            // 20 frames have passed, so a step that fails to close the window cannot hang the
            // test.
            if (!help || ++frames > 20)
                return false;
            // Recorded before the step runs, so pausedInside.front() is the pause state on the
            // first frame the window was open.
            pausedInside.push_back(missions.IsPaused());
            // At most one step runs per frame, so each step sees the effect of the previous step's
            // key press after a frame has passed in between.
            if (next < steps.size())
                steps[next++](*help);
            else
                Gui().OnKey(Special(27));
            // Advances input by 0.01 seconds so the queued key press is processed before the next
            // frame.
            input.Frame(0.01f);
            return true;
        });
        // The steps and counters are captured by reference, so the frames are expected to run
        // inside this key handling; the call must also report the key as handled.
        EXPECT_TRUE(hud.OnKey(Special(112)));
    }
    // A null list yields an empty vector, so a missing widget shows up as a size mismatch rather
    // than a crash.
    static std::vector<std::string> Rows(guiListBox* list, int column)
    {
        std::vector<std::string> rows;
        for (int i = 0; list && i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItemText(i, column));
        return rows;
    }
    template <class T> static T* Child(HelpWindow& help, const char* name)
    {
        // out starts null, which is what is returned when GetChild leaves it unset.
        T* out = nullptr;
        help.GetChild(name, out);
        return out;
    }
    // Null-safe, so a page absent from the layout counts as hidden.
    static bool Shown(guiGlyph* page) { return page && page->IsVisible(); }
    int HelpWindows()
    {
        int n = 0;
        // The bool comparison adds 0 or 1 per window, counting windows named HelpWindow::kName.
        for (guiWindow* window : Gui().GetWindows())
            n += window->GetName() == HelpWindow::kName;
        return n;
    }

    std::vector<bool> pausedInside;
};

TEST_F(HelpTest, F1OpensTheHelpOnceAndItPausesTheMissionWhileItHasTheFocus)
{
    GameWindow* hud = Start(GameWindow::kCareer);
    ASSERT_NE(hud, nullptr);
    RunMission();
    hud->ShowMessage(true, "Get to work!"); // the clock runs
    OpenHelp(*hud);
    ASSERT_FALSE(pausedInside.empty());
    // The mission was running before the help opened, so true here means opening the help paused
    // it.
    EXPECT_TRUE(pausedInside.front());
    EXPECT_EQ(Gui().GetModalResult(), 1);
    EXPECT_FALSE(missions.IsPaused());
    EXPECT_FALSE(hud->IsPaused());
    // After closing, the window remains in the GUI and is only hidden.
    HelpWindow* help = HelpWindow::Find();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->IsVisible());
    OpenHelp(*hud);
    // Opening a second time reuses the hidden window instead of creating another.
    EXPECT_EQ(HelpWindows(), 1);
}

TEST_F(HelpTest, InFreePlayOnlyTheControlsPageWithTheFunctionKeysIsOffered)
{
    GameWindow* hud = Start(GameWindow::kFreePlay);
    ASSERT_NE(hud, nullptr);
    std::vector<std::string> names, keys;
    bool controlsShown = false, missionShown = true;
    int missionButton = -1;
    std::string category;
    // The first frame reads the controls and presses the key again; the second frame checks that
    // this key press did not switch to the mission page.
    OpenHelp(*hud, {[&](HelpWindow& help) {
                        names = Rows(Child<guiListBox>(help, "controls list"), 0);
                        keys = Rows(Child<guiListBox>(help, "controls list"), 1);
                        category = Child<guiDropDown>(help, "control category dropdown")->GetText();
                        missionButton = Child<guiButton>(help, "mission button")->GetState();
                        Gui().OnKey(Special(112)); // no mission page outside the career
                    },
                    [&](HelpWindow& help) {
                        controlsShown = Shown(help.GetControlsPage());
                        missionShown = Shown(help.GetMissionPage());
                    }});
    EXPECT_EQ(category, "Function Keys");
    ASSERT_EQ(names.size(), 8u);
    ASSERT_EQ(keys.size(), 8u);
    // Row i must match kFunctionKeyRows[i]: column 0 holds the name and column 1 the key.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(names[i], HelpWindow::kFunctionKeyRows[i][0]);
        EXPECT_EQ(keys[i], HelpWindow::kFunctionKeyRows[i][1]);
    }
    EXPECT_EQ(missionButton, guiButton::kDisabled);
    EXPECT_TRUE(controlsShown);
    EXPECT_FALSE(missionShown);
}

// A controls page whose columns are each as wide as a large screen (as layouts made before the
// list knew its width had them) would put the keys beyond the list's right edge, and columns made
// for a smaller screen would leave a band of the list empty: the help sizes them from the list's
// width instead, as the options page does.
class HelpColumns : public HelpTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(HelpColumns, TakeTheListsWidthBothWays)
{
    // Rewrites the layout file before Start loads it, replacing the last ColWidths line with the
    // parameter.
    const std::filesystem::path page = dir.Path() / "UI/Hud/help_controls.qwb";
    std::ifstream in(page);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.rfind("ColWidths ");
    ASSERT_NE(at, std::string::npos);
    // given runs from "ColWidths " up to, but not including, the line break, so the replacement
    // keeps the line structure.
    const std::string given = text.substr(at, text.find('\n', at) - at);
    text.replace(at, given.size(), GetParam());
    std::ofstream(page) << text;

    GameWindow* hud = Start(GameWindow::kFreePlay);
    ASSERT_NE(hud, nullptr);
    std::vector<std::int32_t> widths;
    std::int32_t listWidth = 0;
    // The empty first step lets one frame pass before the columns are measured.
    OpenHelp(*hud, {[](HelpWindow&) {},
                    [&](HelpWindow& help) {
                        auto* list = Child<guiListBox>(help, "controls list");
                        ASSERT_NE(list, nullptr);
                        listWidth = list->GetPixelSize().x;
                        for (const guiGridColumn& column : list->GetColumns())
                            widths.push_back(column.Width);
                    }});
    ASSERT_GT(listWidth, 0);
    ASSERT_EQ(widths.size(), 2u);
    // Truncation: for a 598-pixel list, 0.65 × 598 = 388.7 gives 388 and 0.35 × 598 = 209.3 gives
    // 209, for a total of 597, which is no wider than the list.
    EXPECT_EQ(widths[0], static_cast<std::int32_t>(0.65 * listWidth));
    EXPECT_EQ(widths[1], static_cast<std::int32_t>(0.35 * listWidth));
    EXPECT_LE(widths[0] + widths[1], listWidth);
}

// One layout has columns far wider than the list and the other has columns narrower than it; both
// must end up with the same proportional widths.
INSTANTIATE_TEST_SUITE_P(Layouts, HelpColumns, ::testing::Values("ColWidths 768 17 768 17", "ColWidths 120 17 60 17"));

TEST_F(HelpTest, TheGeneratedColumnsShareTheListAtTheDesignSize)
{
    GameWindow* hud = Start(GameWindow::kFreePlay);
    ASSERT_NE(hud, nullptr);
    std::vector<std::int32_t> widths;
    OpenHelp(*hud, {[](HelpWindow&) {},
                    [&](HelpWindow& help) {
                        for (const guiGridColumn& column : Child<guiListBox>(help, "controls list")->GetColumns())
                            widths.push_back(column.Width);
                    }});
    ASSERT_EQ(widths.size(), 2u);
    // The generated page gives the name 65 % of its list's 598 pixels and the key the rest.
    EXPECT_EQ(widths[0], 388);
    // 0.35 × 598 = 209.3 truncates to 209, leaving one of the 598 pixels unused.
    EXPECT_EQ(widths[1], 209);
}

TEST_F(HelpTest, InTheCareerF1TogglesThePagesAndEscClosesWithTheClockRunningAgain)
{
    GameWindow* hud = Start(GameWindow::kCareer);
    ASSERT_NE(hud, nullptr);
    RunMission();
    std::vector<std::pair<bool, bool>> pages; // controls, mission
    std::vector<std::string> titles;
    auto look = [&](HelpWindow& help) {
        pages.emplace_back(Shown(help.GetControlsPage()), Shown(help.GetMissionPage()));
        titles.push_back(Child<guiTextBox>(help, "title")->GetText());
    };
    auto f1 = [&](HelpWindow& help) {
        look(help);
        Gui().OnKey(Special(112));
    };
    int missionButton = -1;
    // The first step only reads the button; each f1 records the pages and then presses the key,
    // and look records once more without pressing, giving three records.
    OpenHelp(*hud, {[&](HelpWindow& help) { missionButton = Child<guiButton>(help, "mission button")->GetState(); }, f1,
                    f1, look});
    EXPECT_NE(missionButton, guiButton::kDisabled);
    ASSERT_EQ(pages.size(), 3u);
    // The first record, taken before any key press, shows that the career opens on the mission
    // page.
    EXPECT_EQ(pages[0], std::make_pair(false, true));
    EXPECT_EQ(pages[1], std::make_pair(true, false));
    EXPECT_EQ(titles[1], "Controls");
    EXPECT_EQ(pages[2], std::make_pair(false, true));
    EXPECT_EQ(titles[2], "Mission");
    EXPECT_FALSE(hud->IsPaused());
    // The clock must advance by the whole update after closing, showing it is no longer held.
    const float before = hud->GetClock();
    Update(*hud, 1.0f);
    EXPECT_NEAR(hud->GetClock() - before, 1.0f, 1e-4f);
}

TEST_F(HelpTest, AVehicleCategoryListsItsBindingsAndTheHiddenCategoryIsNeverOffered)
{
    GameWindow* hud = Start(GameWindow::kFreePlay);
    ASSERT_NE(hud, nullptr);
    std::vector<std::string> categories, names, keys;
    OpenHelp(*hud, {[&](HelpWindow& help) {
        auto* dropDown = Child<guiDropDown>(help, "control category dropdown");
        categories = Rows(dropDown->GetList(), 0);
        // The list is refilled directly after the selection, so the rows can be read within this
        // same frame.
        ASSERT_TRUE(dropDown->Select("Dump Truck"));
        help.FillHelpControls();
        names = Rows(Child<guiListBox>(help, "controls list"), 0);
        keys = Rows(Child<guiListBox>(help, "controls list"), 1);
    }});
    EXPECT_EQ(categories.front(), "Function Keys");
    // The machines under the names the menus give them, never a class name.
    EXPECT_EQ(categories,
              (std::vector<std::string>{"Function Keys", "Common", "Dump Truck", "Loader (Scoop)", "Loader (Fork)",
                                        "Excavator", "Bulldozer", "Crane (Ball)", "Crane (Hook)"}));
    std::vector<std::string> expectedNames, expectedKeys;
    // Expected rows are the app's DumpTruck controls in table order, with key text from
    // input.ToString, which is the order and format the list must show.
    for (const auto& control : app.GetControls())
        if (control->vehicle == "DumpTruck") {
            expectedNames.push_back(control->name);
            expectedKeys.push_back(control->input.ToString());
        }
    // Guards against a vacuous pass in which both sides are empty.
    ASSERT_FALSE(expectedNames.empty());
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(keys, expectedKeys);
}

TEST_F(HelpTest, DoneObjectivesAreGreyAndOneDoneWhileClosedIsGreyAtTheNextOpening)
{
    GameWindow* hud = Start(GameWindow::kCareer);
    ASSERT_NE(hud, nullptr);
    auto mission = RunMission();
    mission->instructions = "<text>Dig the trench</text>";
    std::vector<qwColor> colours;
    std::vector<std::string> texts;
    // Reused across both openings: it switches the mission page to the objectives view, checks
    // that the list replaced the description, and reads each row's text and cell colour.
    auto objectives = [&](HelpWindow& help) {
        auto* category = Child<guiDropDown>(help, "mission category dropdown");
        ASSERT_TRUE(category->Select(HelpWindow::kObjectives));
        help.MissionViewChanged();
        EXPECT_TRUE(Shown(Child<guiListBox>(help, "objectives list")));
        EXPECT_FALSE(Shown(help.FindByName("mission description")));
        guiListBox* list = Child<guiListBox>(help, "objectives list");
        texts = Rows(list, 0);
        // Cleared because the same vector is refilled at the second opening.
        colours.clear();
        for (int i = 0; i < list->GetItemCount(); ++i)
            colours.push_back(
                static_cast<guiText*>(gui::DynamicCast(list->GetCell(i, 0), guiText::TypeRecord()))->GetColor());
    };
    mission->SetObjectiveComplete(0, true);
    mission->SetObjectiveComplete(1, true);
    OpenHelp(*hud, {objectives});
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(texts, (std::vector<std::string>{"objective 0", "objective 1", "objective 2"}));
    for (int i = 0; i < 3; ++i) {
        // Completed objectives 0 and 1 expect red and blue of 0.3; the unfinished objective 2
        // expects 1.0.
        const float grey = i < 2 ? 0.3f : 1.0f;
        EXPECT_NEAR(colours[i].r, grey, 1e-5f) << i;
        EXPECT_NEAR(colours[i].b, grey, 1e-5f) << i;
    }
    // Completed while the window is closed, so this objective turns grey only if the objectives
    // are refreshed when the window opens again.
    mission->SetObjectiveComplete(2, true);
    OpenHelp(*hud, {objectives});
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_NEAR(colours[2].r, 0.3f, 1e-5f);
}

class MissingHelpWidget : public HelpTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // Hands the widget name from the test parameter to the base layout writer; the test then
    // checks that this widget is absent.
    void WriteLayouts(std::string_view) override { DisplayTest::WriteLayouts(GetParam()); }
};
TEST_P(MissingHelpWidget, TheHelpWorksWithWhatIsThere)
{
    // The same checks run in both modes, with a fresh Start each time.
    for (int mode : {GameWindow::kCareer, GameWindow::kFreePlay}) {
        GameWindow* hud = Start(mode);
        ASSERT_NE(hud, nullptr);
        auto mission = RunMission();
        // Calls each public method directly with the widget absent; the test only requires that
        // these calls return.
        OpenHelp(*hud, {[](HelpWindow& help) {
                            EXPECT_EQ(help.FindByName(GetParam()), nullptr);
                            help.TogglePage();
                            help.ShowMissionPage();
                            help.ShowControlsPage();
                            help.FillHelpCategories();
                            help.FillHelpControls();
                            help.RefreshMission();
                        },
                        [](HelpWindow&) { guiManager::GetInstance()->OnKey(Special(112)); }});
        // Changes an objective after the window has closed, between the two modes.
        mission->SetObjectiveComplete(0, true);
    }
    // Whatever widget is missing, closing the help must not leave the missions paused.
    EXPECT_FALSE(missions.IsPaused());
}
// One instance per name in content::kHelpWidgets, named by WidgetTestName.
INSTANTIATE_TEST_SUITE_P(Display, MissingHelpWidget, ::testing::ValuesIn(content::kHelpWidgets), WidgetTestName);

} // namespace
} // namespace displaytest
