// The menus in the running application, on the layouts the game ships: what start-up lists and
// preloads, the main menu with the intro page once the splash is over, the quit button clicked with
// the mouse ending the game in the next frame, and the developer console: its key, its sizes, a
// typed line run as Python with its output and errors, and the "Console" switch.

#include "tests/app/AppHarness.h"
#include "tests/app/RecordingScripts.h"

#include "app/Services.h"
#include "game/display/GameWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "gui/manager/guiManager.h"
#include "gui/richtext/guiCompositor.h"
#include "gui/widgets/guiDisplayBox.h"
#include "gui/widgets/guiTextBox.h"
#include "render/scene/qw3DObject.h"
#include "tests/support/menu/ConsoleLines.h"
#include "tools/content/ContentMenus.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BF_ASAN 1
#endif
#endif
#if !defined(BF_ASAN) && defined(__SANITIZE_ADDRESS__)
#define BF_ASAN 1
#endif
#ifndef BF_ASAN
#define BF_ASAN 0
#endif
#if BF_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace bftest {
namespace {

using standin::CallLog;

class Page : public guiWindow
{
public:
    explicit Page(const std::string& name) : guiWindow(name, guiCoord(0, 0), guiCoord(10, 10), 9) {}
};

class AppMenus : public AppHarness
{
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        ASSERT_TRUE(content::WriteMenuLayouts((dir.Path() / "UI").string()));
    }
    // Typed into whatever has the keys, as the input manager hands typed characters on.
    void Type(const std::string& text)
    {
        for (char c : text)
            app->OnKey(static_cast<unsigned char>(c), false, false, false, false);
    }
    void Enter() { app->OnKey(13, true, false, false, false); }
    DebugWindow& Console() { return *app->Console().GetWindow(); }
};

TEST_F(AppMenus, StartUpListsTheMenusAndPreloadsTheRegisteredScreensInOrder)
{
    // Registered in another order, and one of the six not at all: the game's own start-up registers
    // it, and the preloading keeps its fixed order.
    for (const char* name :
         {"Credits Window", "Contract Window", "Options Window", "Select Vehicle Window", "Choose Player Window"})
        game::RegisterScreen(name, [name] { return new Page(name); });
    InitApp();
    std::vector<std::string> names;
    for (const guiWindow* window : managers->gui.GetWindows())
        names.push_back(window->GetName() + (window->IsVisible() ? "+" : "-"));
    // The message box comes first, from the menus' own layout.
    EXPECT_EQ(names, (std::vector<std::string>{"message box-", "Main Window-", "Debug Window-", "Options Window-",
                                               "Select Vehicle Window-", "Choose Player Window-", "Contract Window-",
                                               "Select Jobsite Window-", "Credits Window-"}));
    EXPECT_EQ(Console().GetRenderObject()->GetSortKey(), 75);

    // Esc on the logo ends the splash: the main menu with the intro as its page.
    while (app->Splash().GetStage() < 1)
        FrameAfter(0.5);
    app->OnKey(27, true, false, false, false);
    FrameAfter(0.02);
    auto* main = dynamic_cast<MainWindow*>(managers->gui.FindWindow("Main Window"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsVisible());
    guiWindow* intro = managers->gui.FindWindow("Intro Window");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(main->GetPage(), intro);
    EXPECT_TRUE(intro->IsVisible());
    EXPECT_GT(main->GetRenderObject()->GetSortKey(), intro->GetRenderObject()->GetSortKey());
}

TEST_F(AppMenus, TheQuitButtonEndsTheGameInTheNextFrame)
{
    const std::string kPlayers = "<User><id>4</id><name>Pat</name></User>";
    dir.Write("Data/Users.xml", kPlayers);
    InitApp();
    FinishSplash();
    FrameAfter(0.02);
    // The quit button is in the top-left corner, where the pointer stops.
    input->mouseRecords.PushMotion(0, -5000);
    input->mouseRecords.PushMotion(1, -5000);
    FrameAfter(0.02);
    ASSERT_EQ(managers->gui.GetCursorPos(), (gui::Point{0, 0}));
    input->mouseRecords.PushButton(0, true);
    FrameAfter(0.02);
    CallLog::Start();
    input->mouseRecords.PushButton(0, false);
    FrameAfter(0.02);
    EXPECT_NE(qwGraphicsManager::GetInstance(), nullptr) << "the frame of the click ends as usual";
    FrameAfter(0.02);
    EXPECT_EQ(qwGraphicsManager::GetInstance(), nullptr);
    FrameAfter(0.02);
    // The players file written at shut-down holds every field of the player read at start.
    const std::string saved = ReadFileText(dir.Path() / "Data/Users.xml");
    EXPECT_NE(saved, kPlayers);
    EXPECT_NE(saved.find("<name>Pat</name>"), std::string::npos) << saved;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Brickfall.cfg"));
}

TEST_F(AppMenus, TheConsoleKeyCyclesItsSizes)
{
    InitApp();
    FinishSplash();
    EXPECT_FALSE(Console().IsVisible());
    const gui::Point sizes[] = {{250, 125}, {500, 125}};
    // The 800 x 600 window holds the small console at its own place; the large one, 500 pixels
    // wide, would run 164 pixels past its right edge there and moves left just enough.
    const gui::Point places[] = {{464, 450}, {300, 450}};
    for (int i = 0; i < 2; ++i) {
        app->OnKey(96, false, false, false, false);
        FrameAfter(0.02);
        EXPECT_TRUE(Console().IsVisible());
        EXPECT_EQ(Console().GetPixelSize(), sizes[i]);
        EXPECT_EQ(Console().ToPixels(Console().GetPosition()), places[i]);
    }
    app->OnKey(96, false, false, false, false);
    EXPECT_FALSE(Console().IsVisible());
}

// A job's display brought to the front while the console is open goes beneath the console, so its
// panels never hide the line being typed; once the console is closed the display is on top again.
TEST_F(AppMenus, TheOpenConsoleStaysOverTheDisplayAJobStartBringsToTheFront)
{
    InitApp();
    FinishSplash();
    app->OnKey(96, false, false, false, false);
    app->OnKey(96, false, false, false, false);
    FrameAfter(0.02);
    ASSERT_TRUE(Console().IsVisible());
    guiWindow* display = game::FindOrCreateScreen("Game Window");
    ASSERT_NE(display, nullptr);
    guiManager& gui = *guiManager::GetInstance();
    gui.ShowWindow(display);
    gui.BringToFront(display);
    FrameAfter(0.02);
    const std::int32_t console = Console().GetRenderObject()->GetSortKey();
    for (guiWindow* window : gui.GetWindows())
        if (window != &Console() && window->IsVisible()) {
            EXPECT_GT(console, window->GetRenderObject()->GetSortKey()) << window->GetName();
        }

    app->OnKey(96, false, false, false, false);
    ASSERT_FALSE(Console().IsVisible());
    gui.BringToFront(display);
    EXPECT_GT(display->GetRenderObject()->GetSortKey(), Console().GetRenderObject()->GetSortKey());
}

TEST_F(AppMenus, ATypedLineRunsAsPythonAndStaysSelected)
{
    // The game's own Main sends script output to the console.
    InstallRecordingScripts(dir, managers->scripting);
    InitApp();
    FinishSplash();
    app->OnKey(96, false, false, false, false);
    FrameAfter(0.02);
    guiTextBox* line = Console().GetInputBox();
    ASSERT_NE(line, nullptr);
    Console().SetFocus(line);

    Type("print(1)");
    Enter();
    FrameAfter(0.02);
    std::vector<ConsoleLine> lines = ConsoleLines(Console());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text.substr(0, 1), "1");
    EXPECT_EQ(lines[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(line->GetText(), "print(1)");
    EXPECT_EQ(std::min(line->GetSelectionAnchor(), line->GetSelectionEnd()), 0);
    EXPECT_EQ(std::max(line->GetSelectionAnchor(), line->GetSelectionEnd()), 8);
    EXPECT_EQ(Console().GetFocusWidget(), line);

    // The next typing replaces the line; an error prints its traceback in red.
    Type("1/0");
    Enter();
    lines = ConsoleLines(Console());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().text.find("ZeroDivisionError"), std::string::npos) << lines.back().text;
    EXPECT_EQ(lines.back().argb, 0xFFFF0000u);

    // The game's module is the main module's: its functions answer by their bare names.
    Type("print(test(), getVehicle(0))");
    Enter();
    lines = ConsoleLines(Console());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text.rfind("3 None", 0), 0u) << lines.back().text;
    Type("cls()");
    Enter();
    for (const ConsoleLine& left : ConsoleLines(Console()))
        ADD_FAILURE() << "left after cls(): " << left.text;

    // A long output keeps its end in view.
    Type("for i in range(300): print(i)");
    Enter();
    FrameAfter(0.02);
    FrameAfter(0.02);
    const guiCompositor* output = Console().GetOutputBox()->GetCompositor();
    const int shown = Console().GetOutputBox()->GetPixelSize().y;
    ASSERT_GT(output->GetScrollHeight(), shown);
    EXPECT_EQ(output->ToPixels(output->GetPosition()).y, -(output->GetScrollHeight() - shown));
}

// A long output is read back with Page Up and Page Down and the wheel, and a size change keeps the
// place it is read at: its end when it was there, the same share of it otherwise.
TEST_F(AppMenus, TheOutputScrollsBackAndKeepsItsPlaceAcrossSizes)
{
    InstallRecordingScripts(dir, managers->scripting);
    InitApp();
    FinishSplash();
    app->OnKey(96, false, false, false, false);
    FrameAfter(0.02);
    Console().SetFocus(Console().GetInputBox());
    Type("for i in range(300): print(i)");
    Enter();
    FrameAfter(0.02);
    FrameAfter(0.02);
    guiDisplayBox* box = Console().GetOutputBox();
    const guiCompositor* output = box->GetCompositor();
    const int shown = box->GetPixelSize().y;
    const auto scrolled = [&] { return -output->ToPixels(output->GetPosition()).y; };
    const int end = output->GetScrollHeight() - shown;
    ASSERT_GT(end, 4 * shown);
    ASSERT_EQ(scrolled(), end);
    ASSERT_TRUE(Console().IsOutputAtEnd());

    const auto key = [&](int code) {
        app->OnKey(code, true, false, false, false);
        FrameAfter(0.02);
    };
    constexpr int kPageUp = 33, kPageDown = 34;
    key(kPageUp);
    const int page = end - scrolled();
    EXPECT_GT(page, shown / 2);
    EXPECT_LT(page, shown);
    EXPECT_FALSE(Console().IsOutputAtEnd());
    key(kPageDown);
    EXPECT_EQ(scrolled(), end);
    for (int i = 0; i < 400 && scrolled() > 0; ++i)
        key(kPageUp);
    EXPECT_EQ(scrolled(), 0) << "the first lines are reached";

    // The wheel over the output: forward, then back.
    gui::MouseData wheel;
    const gui::Rect over = box->GetHitRect();
    wheel.position = {(over.left + over.right) / 2, (over.top + over.bottom) / 2};
    wheel.motion[2] = -1.0f;
    Console().OnMouseMove(wheel);
    const int forward = scrolled();
    EXPECT_GT(forward, 0);
    wheel.motion[2] = 1.0f;
    Console().OnMouseMove(wheel);
    EXPECT_EQ(scrolled(), 0);

    // Half way down, the size changes: the same share of the output is in view.
    for (int i = 0; i < 400 && scrolled() < end / 2; ++i)
        key(kPageDown);
    const float share = output->GetScrollFraction();
    app->OnKey(96, false, false, false, false);
    FrameAfter(0.02);
    FrameAfter(0.02);
    ASSERT_EQ(Console().GetSizeState(), 1);
    EXPECT_NEAR(output->GetScrollFraction(), share, 0.02f);
    EXPECT_FALSE(Console().IsOutputAtEnd());
    // At the end, hidden and shown again: still at the end.
    for (int i = 0; i < 400 && !Console().IsOutputAtEnd(); ++i)
        key(kPageDown);
    app->OnKey(96, false, false, false, false);
    app->OnKey(96, false, false, false, false);
    FrameAfter(0.02);
    FrameAfter(0.02);
    ASSERT_EQ(Console().GetSizeState(), 0);
    EXPECT_TRUE(Console().IsOutputAtEnd());
}

// The memory the program holds for its data: under the address sanitizer the allocator's live
// bytes (its quarantine keeps freed blocks resident on purpose), else the resident size.
long long HeldBytes()
{
#if BF_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoll(line.c_str() + 6, nullptr, 10) * 1024;
    return -1;
#endif
}

// A mission printing every frame for as long as it runs: the console keeps its last texts only, so
// a hundred thousand lines leave the memory where it was; text without line ends is bounded too.
TEST_F(AppMenus, AHundredThousandPrintedLinesKeepTheConsolesMemoryBounded)
{
    InstallRecordingScripts(dir, managers->scripting);
    InitApp();
    FinishSplash();
    // Thousands of prints take longer than a call's budget in an instrumented build.
    managers->scripting.SetCallBudget(std::chrono::minutes(10));
    app->OnKey(96, false, false, false, false);
    FrameAfter(0.02);

    // One line a print, as a mission's Tick prints: the console keeps its last texts.
    ASSERT_EQ(managers->scripting.RunString("for i in range(5000): print('tick', i)\n"), 0);
    FrameAfter(0.02);
    std::vector<ConsoleLine> lines = ConsoleLines(Console());
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), DebugWindow::kScrollbackItems + DebugWindow::kScrollbackItems / 4);
    EXPECT_GE(lines.size(), DebugWindow::kScrollbackItems);
    EXPECT_EQ(lines.back().text, "tick 4999\n");

    // A hundred thousand lines, a hundred to a write, after the console is full: the memory held
    // stays where it was.
    const long long before = HeldBytes();
    ASSERT_GT(before, 0);
    ASSERT_EQ(
        managers->scripting.RunString(
            "import sys\n"
            "for block in range(1000):\n"
            "    sys.stdout.write(''.join('line %d of the mission log\\n' % (block * 100 + i) for i in range(100)))\n"),
        0);
    FrameAfter(0.02);
    FrameAfter(0.02);
    const long long growth = HeldBytes() - before;
    EXPECT_LT(growth, 20ll << 20) << growth << " bytes";
    lines = ConsoleLines(Console());
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back().text;
    EXPECT_EQ(last.substr(last.size() - 30), "line 99999 of the mission log\n") << last.substr(last.size() - 40);
    std::size_t characters = 0;
    for (const ConsoleLine& line : lines)
        characters += line.text.size();
    EXPECT_LE(characters, DebugWindow::kScrollbackChars + DebugWindow::kScrollbackChars / 4);

    // Output without line ends comes in pieces; the console holds a bounded number of characters.
    ASSERT_EQ(managers->scripting.RunString("import sys\nfor i in range(20000): sys.stdout.write('x' * 100)\n"), 0);
    FrameAfter(0.02);
    characters = 0;
    for (const ConsoleLine& line : ConsoleLines(Console()))
        characters += line.text.size();
    EXPECT_LE(characters, DebugWindow::kScrollbackChars + DebugWindow::kScrollbackChars / 4);
    EXPECT_GT(characters, 0u);
    EXPECT_LT(HeldBytes() - before, 20ll << 20);

    // One text longer than a console line keeps its end, after a line that says it was cut.
    Console().Print(std::string(1 << 20, 'a') + "the end\n", 1, 1, 1, 1);
    lines = ConsoleLines(Console());
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.back().text.size(), DebugWindow::kMaxPrintChars + 64);
    EXPECT_EQ(lines.back().text.rfind("[", 0), 0u);
    EXPECT_EQ(lines.back().text.substr(lines.back().text.size() - 8), "the end\n");
}

TEST_F(AppMenus, WithoutTheConsoleSwitchTheKeyGoesToTheGuiAndOutputIsDropped)
{
    InitApp();
    FinishSplash();
    app->Settings().SetConsole(false);
    Recorder* recorder = AddRecorder();
    app->OnKey(96, false, false, false, false);
    EXPECT_EQ(Console().GetSizeState(), 2);
    ASSERT_EQ(recorder->keys.size(), 1u);
    EXPECT_EQ(recorder->keys[0].code, 96);
    // Start-up may have printed (this folder has no scripts for the jobsite page to ask); nothing
    // more is added.
    const std::size_t before = ConsoleLines(Console()).size();
    managers->scripting.RunString("print('dropped')\n");
    EXPECT_EQ(ConsoleLines(Console()).size(), before);
}

TEST_F(AppMenus, AJobStartShowsTheRealDisplayThroughTheCareersHook)
{
    InitApp();
    qwLevel* level = managers->levels.GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    guiWindow* display = game::FindOrCreateScreen("Game Window");
    ASSERT_NE(dynamic_cast<game::GameWindow*>(display), nullptr);
    level->SetShown(false);
    game::ShowGameDisplay(*display, true);
    EXPECT_TRUE(level->Scene().IsShown()) << "the display shows the jobsite with itself";
    game::ShowGameDisplay(*display, false);
    EXPECT_FALSE(level->Scene().IsShown());

    // A window of another kind under the name is not the display: nothing happens to the level.
    Page other("Game Window");
    game::ShowGameDisplay(other, true);
    EXPECT_FALSE(level->Scene().IsShown());
}

} // namespace
} // namespace bftest
