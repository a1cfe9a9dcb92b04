// The real game from a first start through every screen a new player meets, in one run driven by
// the player's controls: the main menu, each options page, the credits, the training list, the
// free-play jobsite and machine pages, the player page with its prompt, the career status, job 1's
// contract, its in-game display with the console over it, the help on each of its pages, the quit
// popup, and the result pages of a failed and a passed job. Each screen is kept as a picture, and
// the widgets the game shows on it are read back and judged as a new player would meet them
// (tests/app/ScreenCheck.h); the help's key column, the closed drop-downs, job 1's description,
// the console's place over the display, every machine's controls list scrolled through, a new
// player's accented name of the longest length, the contrast of every text of the menu, the display
// and the result pages, and a failed job's money against the career status are checked on top.

#include "tests/app/EndToEnd.h"
#include "tests/app/ScreenCheck.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace bftest {
namespace {

// Key numbers: Esc, F1, the console's key.
constexpr int kEsc = 1, kF1 = 59, kConsole = 41;
// A line typed into the console; it runs as Python when the console closes.
constexpr const char* kConsoleLine = "2 + 2 == 4";
// A new player's name as typed, of the longest length a name may have and with letters the game's
// fonts do not draw, and as the game keeps it: each such letter as its base letter.
constexpr const char* kTypedName = "Zoë Ørsted-Ångströms";
constexpr const char* kKeptName = "Zoe Orsted-Angstroms";
constexpr const char* kRefusedLetter = "Ж";
// The lowest pixel row of the console's line to type into, at its place and size in any window.
constexpr int kConsoleBottom = 575;

// The help's categories as a first start has them: the function keys, then each section of the
// default bindings but the hidden one, under the names the menus give the machines.
std::vector<std::string> HelpCategories()
{
    return {"Function Keys", "Common",    "Dump Truck",   "Loader (Scoop)", "Loader (Fork)",
            "Excavator",     "Bulldozer", "Crane (Ball)", "Crane (Hook)"};
}

// The machines of the options' controls page, as a first start lists them.
std::vector<std::string> MachineCategories()
{
    return {"Common",    "Dump Truck", "Loader (Scoop)", "Loader (Fork)",
            "Excavator", "Bulldozer",  "Crane (Ball)",   "Crane (Hook)"};
}

// One screen: its picture and what its window shows, under one name.
struct Shot
{
    std::string window;
    std::string label;
};

class ScreenJourney
{
public:
    std::string steps;
    std::vector<Shot> shots;
    std::vector<std::string> pictures; // the labels with a picture of their own, in order

    void Line(const std::string& line) { steps += line + "\n"; }
    void Show(const std::string& window, const std::string& label)
    {
        Line("screenshot " + label);
        Read(window, label);
        if (std::find(pictures.begin(), pictures.end(), label) == pictures.end())
            pictures.push_back(label);
    }
    // What a window shows, without a picture of its own (it shares the screen's).
    void Read(const std::string& window, const std::string& label)
    {
        Line("log_widgets \"" + window + "\" " + label);
        shots.push_back({window, label});
    }
};

std::string Quote(const std::string& text)
{
    return "\"" + text + "\"";
}

// sRGB to linear light, and the contrast of two colours as the accessibility guidelines weigh them.
double Luminance(const std::array<int, 3>& c)
{
    double l = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double v = c[i] / 255.0;
        l += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return l;
}

double Contrast(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text's contrast as a reader meets it: the colour most of its box shows is what it stands on,
// its letters are the pixels that differ from that most.
double TextContrast(const Picture& picture, const ScreenRect& at)
{
    std::map<std::array<int, 3>, int> counts;
    for (int y = std::max(0, at.top); y < std::min(picture.height, at.bottom); ++y)
        for (int x = std::max(0, at.left); x < std::min(picture.width, at.right); ++x)
            ++counts[picture.At(x, y)];
    if (counts.empty())
        return 0.0;
    const auto back = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    double most = 1.0;
    for (const auto& [colour, n] : counts)
        most = std::max(most, Contrast(colour, back->first));
    return most;
}

class ScreensAtSize : public ::testing::TestWithParam<WindowSize>
{
};

TEST_P(ScreensAtSize, EveryScreenReadsWellToANewPlayer)
{
    const int width = GetParam().width, height = GetParam().height;
    const std::vector<std::string> categories = HelpCategories();
    ScreenJourney j;
    j.Line("key " + std::to_string(kEsc));
    j.Line("wait_window \"Main Window\" 120");
    j.Show("Main Window", "main_menu");
    j.Read("Intro Window", "main_intro");

    j.Line("click \"Main Window\" \"options button\"");
    j.Line("wait_window \"Options Window\"");
    j.Show("Options Window", "options_video");
    j.Line("click \"Options Window\" \"audio tab\"");
    j.Show("Options Window", "options_audio");
    j.Line("click \"Options Window\" \"controls tab\"");
    j.Show("Options Window", "options_controls");
    j.Line("choose \"Options Window\" \"control category dropdown\" \"Dump Truck\"");
    j.Show("Options Window", "options_controls_truck");
    // Every machine's list, at its top and rolled by the wheel to its end.
    const std::vector<std::string> machines = MachineCategories();
    for (std::size_t i = 0; i < machines.size(); ++i) {
        j.Line("choose \"Options Window\" \"control category dropdown\" " + Quote(machines[i]));
        j.Read("Options Window", "controls_top_" + std::to_string(i));
        j.Line("wheel \"Options Window\" \"controls list\" 20");
        j.Read("Options Window", "controls_end_" + std::to_string(i));
    }

    j.Line("click \"Main Window\" \"credits button\"");
    j.Line("wait_window \"Credits Window\"");
    j.Show("Credits Window", "credits");

    j.Line("click \"Main Window\" \"training button\"");
    j.Line("wait_window \"Select Vehicle Window\"");
    j.Show("Select Vehicle Window", "training");

    j.Line("click \"Main Window\" \"free play button\"");
    j.Line("wait_window \"Select Jobsite Window\"");
    j.Show("Select Jobsite Window", "jobsites");
    j.Line("click \"Select Jobsite Window\" \"continue button\"");
    j.Line("wait_window \"Select Vehicle Window\"");
    j.Show("Select Vehicle Window", "machines");

    j.Line("click \"Main Window\" \"career button\"");
    j.Line("wait_window \"Choose Player Window\"");
    j.Show("Choose Player Window", "players_none");
    j.Line("click \"Choose Player Window\" \"new player button\"");
    j.Line("wait_window \"Player Popup\"");
    j.Line("type " + Quote(kTypedName));
    // A letter no base letter stands for: refused, with a line under the name.
    j.Line("type " + Quote(kRefusedLetter));
    j.Show("Player Popup", "player_prompt");
    j.Line("click \"Player Popup\" \"ok button\"");
    j.Line("wait_hidden \"Player Popup\"");
    j.Show("Choose Player Window", "players");
    j.Line("click \"Choose Player Window\" \"continue button\"");
    j.Line("wait_window \"Career Status Window\"");
    j.Show("Career Status Window", "career_status");
    j.Line("click \"Career Status Window\" \"continue button\"");
    j.Line("wait_window \"Contract Window\"");
    j.Show("Contract Window", "contract");

    // Job 1, its intro skipped: the display with the first tip, then the console over it.
    j.Line("click \"Contract Window\" \"begin button\"");
    j.Line("wait_window \"Game Window\" 300");
    j.Line("key " + std::to_string(kEsc));
    j.Show("Game Window", "job");
    // The console keeps its place and size at every size of the window: its line to type into lies
    // below a 480-pixel screen, where no pointer reaches it.
    const bool consoleInView = height >= kConsoleBottom;
    if (consoleInView) {
        j.Line("key " + std::to_string(kConsole));
        j.Line("key " + std::to_string(kConsole));
        j.Line("click \"Debug Window\" InputBox");
        j.Line("type " + Quote(kConsoleLine));
        j.Show("Debug Window", "console");
        j.Line("key " + std::to_string(kConsole));
        j.Line("wait_hidden \"Debug Window\"");
    }
    // The player clicks back into the job.
    j.Line("click \"Game Window\" \"orbit button\"");

    // The help: in the career it opens on the mission page.
    j.Line("key " + std::to_string(kF1));
    j.Line("wait_window \"Help Window\"");
    j.Show("Help Window", "help_mission");
    j.Line("choose \"Help Window\" \"mission category dropdown\" \"Mission Objectives\"");
    j.Show("Help Window", "help_objectives");
    j.Line("key " + std::to_string(kF1));
    for (std::size_t i = 0; i < categories.size(); ++i) {
        j.Line("choose \"Help Window\" \"control category dropdown\" " + Quote(categories[i]));
        j.Show("Help Window", "help_keys_" + std::to_string(i));
    }
    j.Line("key " + std::to_string(kEsc));
    j.Line("wait_hidden \"Help Window\"");

    // Quitting fails the job; the result page of the failure, and back to the career status.
    j.Line("key " + std::to_string(kEsc));
    j.Line("wait_window \"Quit Popup\"");
    j.Show("Quit Popup", "quit_popup");
    j.Read("Game Window", "quit_popup_display");
    j.Line("click \"Quit Popup\" yes");
    j.Line("wait_window \"Mission Complete Window\" 60");
    j.Show("Mission Complete Window", "result_failed");
    j.Line("click \"Mission Complete Window\" \"continue button\"");
    j.Line("wait_window \"Career Status Window\" 60");
    j.Read("Career Status Window", "career_status_after_failure");

    // Job 1 again, driven to its end: the result page of a pass.
    j.Line("click \"Career Status Window\" \"continue button\"");
    j.Line("wait_window \"Contract Window\"");
    j.Line("click \"Contract Window\" \"begin button\"");
    j.Line("wait_window \"Game Window\" 300");
    j.Line("key " + std::to_string(kEsc));
    j.Line("hold_control Common \"Throttle Up\" until shown \"Mission Complete Window\" 300");
    j.Show("Mission Complete Window", "result_passed");
    j.Line("click \"Mission Complete Window\" \"continue button\"");
    j.Line("wait_window \"Career Status Window\" 60");
    j.Line("click \"Main Window\" \"quit button\"");

    EndToEndRun run("Screens" + std::to_string(width) + "x" + std::to_string(height));
    if (width != 800 || height != 600)
        run.SetWindowSize(width, height);
    ASSERT_TRUE(run.Run(j.steps, 900.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("every screen");

    std::map<std::string, ShownWindow> shown;
    for (const Shot& shot : j.shots) {
        ShownWindow& window = shown[shot.label];
        if (!ReadShownWindow(run.Log(), shot.label, window)) {
            ADD_FAILURE() << shot.label << ": \"" << shot.window << "\" was not read back";
            continue;
        }
        // The credits roll through their frame; the options' controls list scrolls through its own,
        // its rows judged below as the player scrolls them into view.
        const bool controlsPage = shot.label.rfind("controls_", 0) == 0 || shot.label.rfind("options_controls", 0) == 0;
        const std::vector<std::string> scrolling = controlsPage
                                                       ? std::vector<std::string>{"credits group", "controls list"}
                                                       : std::vector<std::string>{"credits group"};
        for (const std::string& fault : ScreenFaults(window, scrolling))
            ADD_FAILURE() << fault;
    }

    // The buttons' captions stand in the middle of their faces.
    for (const auto& [label, window] : shown)
        for (const ShownGlyph& g : window.glyphs) {
            const ShownGlyph* owner = window.Find(g.owner);
            if (g.kind != "[Text]" || !owner || (owner->kind != "[Button]" && owner->kind != "[CheckBox]"))
                continue;
            const int left = g.extent.left - owner->box.left, right = owner->box.right - g.extent.right;
            EXPECT_LE(std::abs(left - right), 3) << label << ": \"" << g.text << "\" on " << owner->name;
        }

    // On a desktop of the window's size and depth, the options show the window's size.
    const ShownGlyph* resolution = shown["options_video"].Named("resolution text");
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->text, std::to_string(width) + "x" + std::to_string(height));

    // The quit popup leaves the display's "Paused" in view.
    const ShownGlyph* paused = shown["quit_popup_display"].Named("paused text");
    ASSERT_NE(paused, nullptr);
    for (const ShownGlyph* text : shown["quit_popup_display"].TextsIn(*paused)) {
        const ScreenRect& a = text->extent;
        const ScreenRect& popup = shown["quit_popup"].box;
        EXPECT_TRUE(a.right <= popup.left || a.left >= popup.right || a.bottom <= popup.top || a.top >= popup.bottom)
            << "\"" << text->text << "\" under the quit popup";
    }

    // The display's panels stand clear of each other, with and without the quit popup over them.
    for (const char* label : {"job", "quit_popup_display"}) {
        std::vector<const ShownGlyph*> panels;
        for (const ShownGlyph& g : shown[label].glyphs)
            if (g.kind == "[Group]" && g.owner == 0 && !g.hit.Empty())
                panels.push_back(&g);
        EXPECT_GE(panels.size(), 4u) << label;
        for (std::size_t i = 0; i < panels.size(); ++i)
            for (std::size_t k = i + 1; k < panels.size(); ++k) {
                const ScreenRect& a = panels[i]->hit;
                const ScreenRect& b = panels[k]->hit;
                EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
                    << label << ": " << panels[i]->name << " and " << panels[k]->name << " overlap";
            }
    }

    // The new player's name is typed into a box that shows as one: light against the dark popup,
    // its letters dark on it.
    {
        Picture prompt;
        ASSERT_TRUE(LoadBmp(run.Artefacts() / "player_prompt.bmp", prompt));
        const ShownGlyph* name = shown["player_prompt"].Named("player name");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text, kKeptName);
        const ShownGlyph* refused = shown["player_prompt"].Named("name message");
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->text, "That letter cannot be typed.");
        std::map<std::array<int, 3>, int> inside;
        for (int y = name->box.top + 2; y < name->box.bottom - 2; ++y)
            for (int x = name->box.left + 2; x < name->box.right - 2; ++x)
                ++inside[prompt.At(x, y)];
        ASSERT_FALSE(inside.empty());
        const auto field = std::max_element(inside.begin(), inside.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
        const ScreenRect& popup = shown["player_prompt"].box;
        EXPECT_GE(Contrast(field->first, prompt.At(popup.left + 3, popup.top + 3)), 3.0) << "no field to be seen";
        for (const ShownGlyph* typed : shown["player_prompt"].TextsIn(*name))
            EXPECT_GE(TextContrast(prompt, typed->extent), 4.5) << "the typed name";
    }

    // Every text of the main menu and its first page, the in-game display, the result pages and the
    // career status stands out from what is drawn behind it.
    const std::pair<const char*, const char*> readOn[] = {
        {"main_menu", "main_menu"},         {"main_intro", "main_menu"},        {"job", "job"},
        {"career_status", "career_status"}, {"result_failed", "result_failed"}, {"result_passed", "result_passed"}};
    for (const auto& [label, pictureName] : readOn) {
        Picture picture;
        ASSERT_TRUE(LoadBmp(run.Artefacts() / (std::string(pictureName) + ".bmp"), picture)) << label;
        const ShownWindow& window = shown[label];
        for (const ShownGlyph& g : window.glyphs) {
            const ShownGlyph* owner = window.Find(g.owner);
            if (g.kind != "[Text]" || g.cut > 0 || g.text.find_first_not_of(" \n") == std::string::npos ||
                (owner && owner->disabled))
                continue;
            EXPECT_GE(TextContrast(picture, g.extent), 4.5) << label << ": \"" << g.text << "\"";
        }
    }

    // The name shows whole wherever the game shows it.
    for (const char* label : {"player_prompt", "players", "career_status"}) {
        const auto& glyphs = shown[label].glyphs;
        const bool whole = std::any_of(glyphs.begin(), glyphs.end(), [&](const ShownGlyph& g) {
            return g.kind == "[Text]" && g.text == kKeptName && g.cut == 0 && !g.extent.Empty();
        });
        EXPECT_TRUE(whole) << label << ": the name \"" << kKeptName << "\" is not shown whole";
    }

    // A failed job's money earned is what it did to the player's money.
    {
        const ShownGlyph* before = shown["career_status"].Named("money");
        const ShownGlyph* after = shown["career_status_after_failure"].Named("money");
        const ShownGlyph* earned = shown["result_failed"].Named("money");
        ASSERT_TRUE(before && after && earned);
        EXPECT_EQ(Money(earned->text), Money(after->text) - Money(before->text))
            << earned->text << " earned, " << before->text << " before, " << after->text << " after";
    }

    // Every machine's controls list can be read row by row: each row stands whole in the list's
    // frame at its top or at its end, its key beside it.
    for (std::size_t i = 0; i < machines.size(); ++i) {
        const ShownWindow& top = shown["controls_top_" + std::to_string(i)];
        const ShownWindow& end = shown["controls_end_" + std::to_string(i)];
        const ShownGlyph* topList = top.Named("controls list");
        const ShownGlyph* endList = end.Named("controls list");
        const ShownGlyph* drop = top.Named("control category dropdown");
        ASSERT_TRUE(topList && endList && drop) << machines[i];
        EXPECT_EQ(drop->text, machines[i]);
        ASSERT_FALSE(topList->cells.empty()) << machines[i];
        const auto readable = [](const ShownWindow& window, const ShownGlyph& list, const std::string& text) {
            const std::vector<const ShownGlyph*> texts = window.TextsIn(list);
            return std::any_of(texts.begin(), texts.end(), [&](const ShownGlyph* t) {
                return t->text == text && t->cut == 0 && t->extent.Inside(list.hit);
            });
        };
        for (const auto& row : topList->cells) {
            ASSERT_EQ(row.size(), 2u) << machines[i];
            const bool inTop = readable(top, *topList, row[0]) && readable(top, *topList, row[1]);
            const bool inEnd = readable(end, *endList, row[0]) && readable(end, *endList, row[1]);
            EXPECT_TRUE(inTop || inEnd) << machines[i] << ": \"" << row[0] << "\" cannot be read";
        }
    }

    // Every category of the help lists its controls with a key beside each, shown in the list.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const ShownWindow& help = shown["help_keys_" + std::to_string(i)];
        const ShownGlyph* drop = help.Named("control category dropdown");
        const ShownGlyph* list = help.Named("controls list");
        ASSERT_TRUE(drop && list) << categories[i];
        EXPECT_EQ(drop->text, categories[i]);
        EXPECT_FALSE(list->cells.empty()) << categories[i];
        const std::vector<const ShownGlyph*> texts = help.TextsIn(*list);
        for (const auto& row : list->cells) {
            ASSERT_EQ(row.size(), 2u) << categories[i];
            EXPECT_FALSE(row[1].empty()) << categories[i] << ": " << row[0] << " has no key";
            const bool shownInList = std::any_of(texts.begin(), texts.end(), [&](const ShownGlyph* t) {
                return t->text == row[1] && t->cut == 0 && t->extent.Inside(list->hit);
            });
            EXPECT_TRUE(shownInList) << categories[i] << ": the key of " << row[0] << " does not show";
        }
    }

    // Job 1's whole description shows in its box.
    const ShownGlyph* description = shown["contract"].Named("description");
    ASSERT_NE(description, nullptr);
    EXPECT_GT(description->text.size(), 100u) << description->text;
    const std::vector<const ShownGlyph*> lines = shown["contract"].TextsIn(*description);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->cut, 0);
    // Wrapped over more than one line at every size: one line of the description's 14-pixel face
    // stands under 20 pixels high, two at 30 or more.
    EXPECT_GT(lines[0]->extent.bottom - lines[0]->extent.top, 22) << "one line";

    // The line typed into the console shows over the display's panels: its characters are drawn
    // white, not behind the radio panel's tint.
    if (consoleInView) {
        const ShownGlyph* input = shown["console"].Named("InputBox");
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->text, kConsoleLine);
        const std::vector<const ShownGlyph*> typed = shown["console"].TextsIn(*input);
        ASSERT_EQ(typed.size(), 1u);
        Picture console;
        ASSERT_TRUE(LoadBmp(run.Artefacts() / "console.bmp", console));
        int bright = 0;
        const ScreenRect& at = typed[0]->extent;
        for (int y = at.top; y < at.bottom; ++y)
            for (int x = at.left; x < at.right; ++x) {
                const auto c = console.At(x, y);
                bright += c[0] > 200 && c[1] > 200 && c[2] > 200;
            }
        EXPECT_GT(bright, 30) << "the typed line is hidden";
    }

    std::vector<int> none(j.pictures.size(), -1);
    run.CheckScreenshots(j.pictures, none);
}

INSTANTIATE_TEST_SUITE_P(Offered, ScreensAtSize, ::testing::ValuesIn(GameWindowSizes()),
                         [](const auto& info) { return info.param.Text(); });

// The "Autopilot: cursor" lines of the log, in order.
std::vector<std::pair<int, int>> CursorLines(const std::string& log)
{
    std::vector<std::pair<int, int>> cursors;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "Autopilot: cursor %d %d", &x, &y) == 2)
            cursors.emplace_back(x, y);
    }
    return cursors;
}

// An input tool places the pointer at absolute positions over the window, as a tablet, a remote
// desktop or a virtual machine's pointer does: no raw motion, only a new place. The game's cursor
// follows it by as much as it moved.
TEST(EndToEnd, APointerPlacedAtAbsolutePositionsMovesTheCursor)
{
    constexpr int kFirstX = 200, kFirstY = 150, kSecondX = 350, kSecondY = 250;
    EndToEndRun run("Pointer");
    const std::string steps = "key " + std::to_string(kEsc) +
                              "\n"
                              "wait_window \"Main Window\" 120\n"
                              "log_cursor\n"
                              "wait_cursor_moved 40 120\n"
                              "log_cursor\n"
                              "wait_cursor_moved 40 120\n"
                              "log_cursor\n"
                              "click \"Main Window\" \"quit button\"\n";
    bool moved = false;
    const bool exited = run.Run(steps, 300.0, [&](GameProcess& game) {
        if (!game.WaitForOutput("Autopilot: cursor", 180.0))
            return;
        const std::string window = game.FindXWindow(60.0);
        if (window.empty())
            return;
        const auto move = [&](int x, int y) {
            const std::string command = "xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                                        std::to_string(y) + " > /dev/null 2>&1";
            return std::system(command.c_str()) == 0;
        };
        // The window takes the focus, and a frame passes with the pointer where it is.
        std::system(("xdotool windowfocus --sync " + window + " > /dev/null 2>&1; sleep 1").c_str());
        if (!move(kFirstX, kFirstY))
            return;
        const auto seen = [&](std::size_t n) {
            for (int i = 0; i < 600; ++i) {
                if (CursorLines(game.Output()).size() >= n)
                    return true;
                usleep(100000);
            }
            return false;
        };
        if (!seen(2))
            return;
        moved = move(kSecondX, kSecondY);
    });
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("absolute pointer");
    EXPECT_TRUE(moved);
    const std::vector<std::pair<int, int>> cursors = CursorLines(run.Log());
    ASSERT_EQ(cursors.size(), 3u) << run.Log();
    EXPECT_EQ(cursors[2].first - cursors[1].first, kSecondX - kFirstX);
    EXPECT_EQ(cursors[2].second - cursors[1].second, kSecondY - kFirstY);
}

} // namespace
} // namespace bftest
