// The game binary itself, on the X server xvfb-run gives it, in a fresh copy of the generated data
// tree: it shows its three splash images in turn, F11 saves what is on the screen, Esc skips the
// logo, and on SIGTERM it shuts down in order, exits 0 and leaves its settings behind. The test
// follows the splash stages by the lines the game writes to its debugger output, never by the clock.

#include "tests/app/Pictures.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/files/CFLWriter.h"
#include "tools/content/ContentMenus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;
using Colour = std::array<int, 3>;

// Generous: a sanitized build on a busy two-core machine starts slowly.
constexpr double kWaitSeconds = 60.0;

// The game binary in its own process, and what the X server does with its window.
class WindowedGame : public GameProcess
{
public:
    explicit WindowedGame(const fs::path& folder) : GameProcess(BRICKFALL_EXE, folder) {}

    // The game's window, once it is visible.
    const std::string& Window()
    {
        if (window_.empty())
            window_ = FindXWindow(kWaitSeconds);
        return window_;
    }

    // Gives the window the keyboard and types one key into it.
    bool Key(const char* key)
    {
        const std::string command =
            "xdotool windowfocus --sync " + Window() + " key " + std::string(key) + " > /dev/null 2>&1";
        return !Window().empty() && std::system(command.c_str()) == 0;
    }

    // Pushes the pointer far up and left (the game reads relative motion, so its cursor stops in
    // the top-left corner) and clicks the first button there.
    bool ClickTopLeftCorner()
    {
        const std::string command = "xdotool windowfocus --sync " + Window() +
                                    " mousemove_relative --sync -- -3000 -3000 > /dev/null 2>&1 && sleep 0.5 && "
                                    "xdotool mousemove_relative -- -3000 -3000 click 1 > /dev/null 2>&1";
        return !Window().empty() && std::system(command.c_str()) == 0;
    }

    // What the X server shows in the window.
    bool Capture(const fs::path& file, Picture& picture)
    {
        const std::string command =
            "import -window " + Window() + " -depth 8 ppm:'" + file.string() + "' > /dev/null 2>&1";
        return !Window().empty() && std::system(command.c_str()) == 0 && LoadPpm(file, picture);
    }

private:
    std::string window_;
};

// The game's cursor starts at the middle of the screen with its tip there, so the splash is read a
// little left of the centre, in the picture and on the screen alike (both are drawn at their own
// size around the centre).
constexpr int kProbeLeftOfCentre = 48;

Colour Probe(const Picture& picture)
{
    return picture.At(picture.width / 2 - kProbeLeftOfCentre, picture.height / 2);
}

// The splash images' dominant colours, read where the game shows them: near their centres.
struct SplashColours
{
    Colour publisher{}, logo{}, title{};
};

// A fresh copy of the data tree the build generated; with packUi the "UI" folder goes into an
// archive of zlib members named as the game asks for them, and leaves the disk.
SplashColours CopyDataTree(const fs::path& to, bool packUi)
{
    const fs::path from = std::getenv("BF_GAME_DIR") ? std::getenv("BF_GAME_DIR") : "";
    fs::copy(from, to, fs::copy_options::recursive);
    SplashColours colours;
    Picture picture;
    EXPECT_TRUE(LoadBmp(to / "UI/Penmark_splash.bmp", picture));
    colours.publisher = Probe(picture);
    EXPECT_TRUE(LoadBmp(to / "UI/BFlogo.bmp", picture));
    colours.logo = Probe(picture);
    EXPECT_TRUE(LoadBmp(to / "UI/splash.bmp", picture));
    colours.title = Probe(picture);

    if (packUi) {
        CFLWriter archive;
        for (const auto& entry : fs::recursive_directory_iterator(to / "UI")) {
            if (!entry.is_regular_file())
                continue;
            std::string name = fs::relative(entry.path(), to).string();
            for (char& c : name)
                c = c == '/' ? '\\' : c;
            CFLMember member;
            member.name = name;
            member.content = ReadFileText(entry.path());
            member.packing = CFLMember::Packing::Zlib;
            archive.Add(member);
        }
        EXPECT_TRUE(archive.WriteFile((to / "ui.cfz").string()));
        fs::remove_all(to / "UI");
    }
    return colours;
}

bool LoadScreenshot(const fs::path& file, Picture& picture)
{
    return WaitUntil([&] { return fs::exists(file); }, kWaitSeconds) && LoadBmp(file, picture);
}

// Near the centre in the splash's colour, corners in the clear colour (opaque black).
void ExpectSplashOnScreen(const Picture& picture, const Colour& splash, const char* what)
{
    EXPECT_TRUE(Near(Probe(picture), splash))
        << what << ": near the centre " << Describe(Probe(picture)) << ", splash " << Describe(splash);
    const Colour black{0, 0, 0};
    for (auto [x, y] :
         {std::pair{0, 0}, {picture.width - 1, 0}, {0, picture.height - 1}, {picture.width - 1, picture.height - 1}})
        EXPECT_TRUE(Near(picture.At(x, y), black))
            << what << ": corner " << x << "," << y << " " << Describe(picture.At(x, y));
}

// The splash stage whose frame was on the screen when the game saved its n-th screenshot (0 first):
// the last stage line before that screenshot's line; -1 when the screenshot was not saved.
int StageAtScreenshot(const std::string& output, int n)
{
    const std::string saved = "Brickfall: screenshot saved\n";
    std::size_t at = output.find(saved);
    for (int k = 0; k < n && at != std::string::npos; ++k)
        at = output.find(saved, at + 1);
    if (at == std::string::npos)
        return -1;
    const std::string prefix = "Brickfall: splash stage ";
    const std::size_t line = output.rfind(prefix, at);
    return line == std::string::npos ? 0 : std::atoi(output.c_str() + line + prefix.size());
}

class BrickfallWindow : public ::testing::TestWithParam<bool>
{
};

TEST_P(BrickfallWindow, SplashesScreenshotsAndShutDownOnSigterm)
{
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    const SplashColours colours = CopyDataTree(game, GetParam());

    WindowedGame process(game);
    ASSERT_TRUE(process.Started());

    // The publisher splash shows while start-up still runs, so only the X server can show it.
    ASSERT_TRUE(process.WaitForStage(0)) << process.Output();
    Picture capture;
    ASSERT_TRUE(process.Capture(dir.Path() / "capture.ppm", capture)) << "no window to capture";
    EXPECT_EQ(capture.width, 800);
    EXPECT_EQ(capture.height, 600);
    ExpectSplashOnScreen(capture, colours.publisher, "publisher splash on the X screen");

    ASSERT_TRUE(process.WaitForStage(1)) << process.Output();
    EXPECT_TRUE(process.Key("F11"));
    Picture logo;
    EXPECT_TRUE(LoadScreenshot(game / "ScreenShots/screenshot.bmp", logo));

    ASSERT_TRUE(process.WaitForStage(2)) << process.Output();
    EXPECT_TRUE(process.Key("F11"));
    Picture title;
    EXPECT_TRUE(LoadScreenshot(game / "ScreenShots/screenshot_1.bmp", title));

    const int status = process.Terminate();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << process.Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << process.Output();

    for (const Picture* shot : {&logo, &title}) {
        EXPECT_EQ(shot->width, 800);
        EXPECT_EQ(shot->height, 600);
        EXPECT_EQ(shot->bitsPerPixel, 24);
    }
    // A loaded machine can be seconds late with a key; each picture must show the stage that was on
    // the screen when it was saved (at an ordinary pace, the logo and then the title splash).
    const Picture* shots[] = {&logo, &title};
    for (int n = 0; n < 2; ++n) {
        const int stage = StageAtScreenshot(process.Output(), n);
        const std::string what = "screenshot " + std::to_string(n + 1) + " in stage " + std::to_string(stage);
        if (stage == 1) {
            ExpectSplashOnScreen(*shots[n], colours.logo, what.c_str());
        } else if (stage == 2) {
            ExpectSplashOnScreen(*shots[n], colours.title, what.c_str());
        } else {
            EXPECT_EQ(stage, 3) << process.Output();
            EXPECT_FALSE(Near(Probe(*shots[n]), colours.logo)) << what;
            EXPECT_FALSE(Near(Probe(*shots[n]), colours.title)) << what;
        }
    }

    const std::string cfg = ReadFileText(game / "Brickfall.cfg");
    EXPECT_NE(cfg.find("[Begin Brickfall Config]\nGraphicDetail=2\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("[Begin Input Config]"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("[Begin Graphics Config]"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("[Begin Font Config]"), std::string::npos) << "the font section is never written";
    const std::string controls = ReadFileText(game / "Data/controls.xml");
    EXPECT_EQ(Count(controls, "<Control ") + Count(controls, "<Control>") + Count(controls, "<Control/"), 58u);
}

INSTANTIATE_TEST_SUITE_P(DataTree, BrickfallWindow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UiInArchive" : "LooseFiles"; });

// Esc in the logo stage goes straight to the intro page: the title splash never shows, and the
// screen no longer shows the logo.
TEST(BrickfallWindowKeys, EscDuringTheLogoSkipsToTheIntro)
{
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    const SplashColours colours = CopyDataTree(game, false);

    WindowedGame process(game);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForStage(1)) << process.Output();
    EXPECT_TRUE(process.Key("Escape"));
    ASSERT_TRUE(process.WaitForStage(3)) << process.Output();
    EXPECT_TRUE(process.Key("F11"));
    Picture after;
    EXPECT_TRUE(LoadScreenshot(game / "ScreenShots/screenshot.bmp", after));
    const int status = process.Terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();

    EXPECT_EQ(process.Output().find("Brickfall: splash stage 2\n"), std::string::npos) << process.Output();
    EXPECT_FALSE(Near(Probe(after), colours.logo)) << Describe(Probe(after));
    EXPECT_FALSE(Near(Probe(after), colours.title)) << Describe(Probe(after));
}

// After the splash the main menu shows its frame with the intro page in the page area; its quit
// button, clicked with the pointer, ends the game by itself with exit code 0 and saved settings.
TEST(BrickfallWindowMenu, TheMainMenuAppearsAndItsQuitButtonEndsTheGame)
{
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    CopyDataTree(game, false);
    const auto colour = [](const qwColor& c) {
        return Colour{static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                      static_cast<int>(c.b * 255.0f + 0.5f)};
    };

    WindowedGame process(game);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForStage(1)) << process.Output();
    EXPECT_TRUE(process.Key("Escape"));
    ASSERT_TRUE(process.WaitForStage(3)) << process.Output();

    // The intro page right of its jobsite picture, and the frame's corner right of the title.
    const int pageX = static_cast<int>(0.2568f * 800 + content::kIntroPreview.x + 320 + 40);
    const int pageY = static_cast<int>(0.302f * 600 + content::kIntroPreview.y + 120);
    Picture screen;
    const bool menuShown = WaitUntil(
        [&] {
            return process.Capture(dir.Path() / "menu.ppm", screen) &&
                   Near(screen.At(pageX, pageY), colour(content::kIntroColour)) &&
                   Near(screen.At(770, 160), colour(content::kMenuFrameColour));
        },
        kWaitSeconds);
    EXPECT_TRUE(menuShown) << "page " << Describe(screen.At(pageX, pageY)) << ", frame "
                           << Describe(screen.At(770, 160));

    EXPECT_TRUE(process.ClickTopLeftCorner());
    int status = 0;
    ASSERT_TRUE(process.WaitForExit(kWaitSeconds, status)) << "still running after the quit button\n"
                                                           << process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();
    EXPECT_TRUE(fs::exists(game / "Brickfall.cfg"));
}

} // namespace
} // namespace bftest
