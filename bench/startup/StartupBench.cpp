// Start-up cost, memory and per-frame allocations of the splash, on a copy of the generated data
// tree. Prints its figures; run it by hand, under an X server for the figures of the real window:
//
//   xvfb-run -a -s "-screen 0 1024x768x24" bench/startup/startup_bench [data-tree folder] [pairs]
//
// The game binary in its window (skipped without DISPLAY):
// - first splash frame against a bare window's first frame of the same picture: from the fork of
//   each program to its marker line (the game's stage-0 line of debugger output, written once the
//   publisher splash has been presented; the bare program's line once it has drawn that splash
//   from the same file as the game's textured quad, swapped and finished). The two are started by
//   the same launcher in alternation, a fresh copy of the data tree for each pair; printed are
//   each side's median, the ratio of the medians (target 1.3) and the median and spread of the
//   pairs' own ratios over the pairs (11 unless given, at least 9), once every pair's two programs
//   reached their presented frame and, read back from the X server untimed while the program is
//   held still at that frame (before the game shows its menu cursor), both windows showed the same
//   lit splash (otherwise, or without DISPLAY, the ratio is not printed and the program
//   fails);
// - peak resident memory (VmHWM) once the three splash images have been shown.
// The application object in-process, on the real renderer over the headless OpenGL device:
// - the static managers as the game builds them before its entry point, the interpreter's start
//   among them: work the bare window has none of; here, with the libraries already loaded and
//   warm, less than the game's own process pays for it;
// - Init without the splash wait: the clock the program reads is moved on by the splash's 3 s
//   right after the first splash frame, so Init returns as soon as its own work is done;
// - operator-new calls per splash frame, in the first second and after it (a frame that changes
//   the splash image loads that image, and is counted apart).
// The start-up's phases with the shipped data, in-process on the null device: each phase of Init
// (interpreter and Main, compiling the shipped scripts, GUI and fonts, the menu, console and
// message box, the preloaded screens, the players and stations files, ...), showing the main
// menu, and one enumeration of the jobsites and missions, each as a share of their total; the
// splash waits are left out.
//
// A count of pairs below 9 (the smoke test runs 1) gives no figure worth reading, only the check
// that every part runs.

#include "app/Brickfall.h"
#include "app/Services.h"
#include "bench/support/Outcome.h"
#include "bench/support/PairedRuns.h"
#include "app/StaticManagers.h"
#include "platform/gfx/gl/GlBackend.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwTimer.h"
#include "tests/app/Pictures.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/heap/HeapCounter.h"
#include "tests/support/input/FakeInputBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>

using game::MissionManager;

// The system's D-Bus library, which the sound and GL drivers may load, keeps a buffer to the end:
// not a leak of the program's (the tests check those), and it must not fail a measuring run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Kilobytes of a "Vm..." line of /proc/<pid>/status.
long StatusKb(const std::string& pid, const char* key)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::string(key).size() + 1, nullptr, 10);
    return -1;
}

struct FrameAllocations
{
    int frames = 0;
    std::size_t allocations = 0;
    std::size_t maximum = 0;
    int allocatingFrames = 0;

    void Add(std::size_t count)
    {
        ++frames;
        allocations += count;
        maximum = count > maximum ? count : maximum;
        allocatingFrames += count ? 1 : 0;
    }
    void Print(const char* what) const
    {
        std::printf("  %-34s %5d frames, %.2f allocations per frame (max %zu, %d frames allocate)\n", what, frames,
                    frames ? static_cast<double>(allocations) / frames : 0.0, maximum, allocatingFrames);
    }
};

// A program's first frame: seconds from its start to its marker line (negative when it does not
// write it) and, untimed, what its window showed right after. The program is ended then.
struct Shown
{
    double seconds = -1.0;
    bftest::Picture picture; // empty when the window could not be read
};

Shown FirstFrame(const char* executable, const std::filesystem::path& folder, const std::string& marker,
                 const char* captureName)
{
    Shown shown;
    const Clock::time_point start = Clock::now();
    bftest::GameProcess program(executable, folder);
    const bool ok = program.Started() && program.WaitForOutput(marker);
    const double seconds = Since(start);
    if (ok) {
        shown.seconds = seconds;
        // Held still at its first frame while its window is read: the game goes on with its
        // start-up and draws its menu cursor over the splash from its preload phase on, which the
        // bare window never does, so a window read later (on a loaded machine, much later) would
        // compare a cursor against none.
        kill(program.Pid(), SIGSTOP);
        const std::string window = program.FindXWindow(20.0);
        const std::filesystem::path file = folder / captureName;
        const std::string command =
            "import -window " + window + " -depth 8 ppm:'" + file.string() + "' > /dev/null 2>&1";
        if (window.empty() || std::system(command.c_str()) != 0 || !bftest::LoadPpm(file, shown.picture))
            shown.picture = {};
        kill(program.Pid(), SIGCONT);
    }
    program.Terminate();
    return shown;
}

// Pixels whose channels differ by more than kChannelSlack count as different (the two programs'
// filtering may round a texel apart); at most kDifferentPixels of them pass.
constexpr int kChannelSlack = 2;
constexpr int kDifferentPixels = 16;
// The splash fills 512 x 512 of the window: a picture with fewer lit pixels drew something else.
constexpr int kLitPixels = 512 * 512 * 9 / 10;

// Pixels apart in two pictures of one size; every pixel when they are not alike in size.
int DifferentPixels(const bftest::Picture& a, const bftest::Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.empty() || a.rgb.size() != b.rgb.size())
        return std::max(1, std::max(a.width * a.height, b.width * b.height));
    int different = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > kChannelSlack) {
                ++different;
                break;
            }
    return different;
}

int LitPixels(const bftest::Picture& picture)
{
    int lit = 0;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        lit += (picture.rgb[i] | picture.rgb[i + 1] | picture.rgb[i + 2]) != 0 ? 1 : 0;
    return lit;
}

// The game's peak resident memory once its three splash images have been shown; -1 when it does
// not get that far.
long PeakAtTitle(const std::filesystem::path& folder)
{
    bftest::GameProcess game(BRICKFALL_EXE, folder);
    const bool ok = game.Started() && game.WaitForStage(3);
    const long peakKb = ok ? StatusKb(std::to_string(game.Pid()), "VmHWM:") : -1;
    game.Terminate();
    return peakKb;
}

struct Phase
{
    std::string name;
    double seconds = 0.0;
};

// The real clock, moved on by the splash's 3 s right after the first splash frame, so Init does
// not wait for the publisher splash.
class SplashSkippingClock
{
public:
    explicit SplashSkippingClock(const qw::DiagnosticsCapture& capture) : capture_(capture)
    {
        qw::SetTimerClock([this]() -> std::int64_t {
            const std::int64_t now =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            if (!firstFrame_ && capture_.output.find("Brickfall: splash stage 0\n") != std::string::npos)
                firstFrame_ = true;
            // The splash's own reset and first read come right after its frame; the jump follows them.
            if (firstFrame_ && ++readsAfterFirstFrame_ == 3)
                offset_ = 3'050'000'000;
            return now + offset_;
        });
    }
    ~SplashSkippingClock() { qw::SetTimerClock({}); }

private:
    const qw::DiagnosticsCapture& capture_;
    bool firstFrame_ = false;
    int readsAfterFirstFrame_ = 0;
    std::int64_t offset_ = 0;
};

// The start-up's phases on the null device in the folder; empty when Init fails.
std::vector<Phase> StartupPhases(const std::filesystem::path& folder)
{
    bftest::ScopedCurrentDir cwd(folder);
    setenv("BRICKFALL_GFX", "null", 1);
    gfx::gl::HeadlessWindowHost host;
    auto managers = std::make_unique<StaticManagers>();
    auto app = std::make_unique<Brickfall>();
    app->SetGraphicsWindow(&host);
    app->SetDeviceCallLog(false);
    qwInputManager::GetInstance()->SetBackend(std::make_unique<bftest::FakeInputBackend>());

    qw::DiagnosticsCapture capture;
    SplashSkippingClock clock(capture);
    std::vector<Phase> phases;
    Clock::time_point last = Clock::now();
    app->SetPhaseHook([&](const char* phase) {
        const Clock::time_point now = Clock::now();
        phases.push_back({phase, std::chrono::duration<double>(now - last).count()});
        last = now;
    });
    const bool started = app->Init("");
    if (started) {
        // Init's last part is the splash wait; the menu comes after it.
        last = Clock::now();
        app->ShowIntro();
        const Clock::time_point enumStart = Clock::now();
        const std::size_t jobsites = managers->levels.EnumAvailable().size();
        const std::size_t missions = MissionManager::GetInstance()->EnumAvailable().size();
        phases.push_back({"one enumeration of " + std::to_string(jobsites) + " jobsites and " +
                              std::to_string(missions) + " missions",
                          Since(enumStart)});
    } else {
        std::fprintf(stderr, "startup_bench: Init on the null device failed\n%s", capture.output.c_str());
        phases.clear();
    }
    app->SetPhaseHook({});
    app->Shutdown();
    app.reset();
    managers.reset();
    unsetenv("BRICKFALL_GFX");
    return phases;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path source = argc > 1 ? argv[1] : BF_GAME_DIR_DEFAULT;
    if (!std::filesystem::exists(source / "UI/Penmark_splash.bmp")) {
        std::fprintf(stderr, "startup_bench: %s holds no generated data tree (build bf_data)\n", source.c_str());
        return 1;
    }
    bftest::TempDir dir;
    setenv("BRICKFALL_HEADLESS", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const auto copyOfTree = [&](const char* name) {
        std::filesystem::copy(source, dir.Path() / name, std::filesystem::copy_options::recursive);
        return dir.Path() / name;
    };

    const int pairs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 11);
    std::vector<double> game, bare;
    bool reached = true;
    bool equal = true;
    int worstPixels = 0;
    int leastLit = 800 * 600;
    long gamePeakKb = 0;
    const bool window = std::getenv("DISPLAY") != nullptr;
    if (window) {
        const std::string gameMarker = "Brickfall: splash stage 0\n";
        const std::string bareMarker = "bare window: first frame presented\n";
        for (int pair = 0; pair < pairs && reached && equal; ++pair) {
            // Each game starts on a tree no earlier run has written to.
            const std::filesystem::path folder = copyOfTree(("window-" + std::to_string(pair)).c_str());
            Shown g, b;
            if (pair % 2 == 0) {
                g = FirstFrame(BRICKFALL_EXE, folder, gameMarker, "game.ppm");
                b = FirstFrame(BARE_WINDOW_EXE, folder, bareMarker, "bare.ppm");
            } else {
                b = FirstFrame(BARE_WINDOW_EXE, folder, bareMarker, "bare.ppm");
                g = FirstFrame(BRICKFALL_EXE, folder, gameMarker, "game.ppm");
            }
            reached = g.seconds > 0 && b.seconds > 0;
            game.push_back(g.seconds);
            bare.push_back(b.seconds);
            // Equal work: both windows show the same splash, pixel for pixel.
            const int different = DifferentPixels(g.picture, b.picture);
            const int lit = std::min(LitPixels(g.picture), LitPixels(b.picture));
            worstPixels = std::max(worstPixels, different);
            leastLit = std::min(leastLit, lit);
            if (reached && (different > kDifferentPixels || lit < kLitPixels)) {
                equal = false;
                std::fprintf(stderr,
                             "startup_bench: pair %d: the two windows did not show the same splash (%d pixels "
                             "differ, %d lit; %d x %d against %d x %d)\n",
                             pair, different, lit, g.picture.width, g.picture.height, b.picture.width,
                             b.picture.height);
            }
            std::filesystem::remove_all(folder);
        }
        if (!reached) {
            std::fprintf(stderr, "startup_bench: %s did not present its first frame\n",
                         game.back() > 0 ? "the bare window" : "the game");
            return 1;
        }
        gamePeakKb = PeakAtTitle(copyOfTree("window"));
        if (gamePeakKb < 0) {
            std::fprintf(stderr, "startup_bench: the game did not show its splash\n");
            return 1;
        }
    }

    bftest::ScopedCurrentDir cwd(copyOfTree("in-process"));
    gfx::gl::InstallHeadless();
    gfx::gl::HeadlessWindowHost host;
    const Clock::time_point managersStart = Clock::now();
    auto managers = std::make_unique<StaticManagers>();
    const double managersSeconds = Since(managersStart);
    auto app = std::make_unique<Brickfall>();
    app->SetGraphicsWindow(&host);
    app->SetDeviceCallLog(false); // as the game runs
    qwInputManager::GetInstance()->SetBackend(std::make_unique<bftest::FakeInputBackend>());

    // The program's clock is the real one, moved on by the splash's 3 s once the first splash
    // frame is out, so Init does not wait for it.
    qw::DiagnosticsCapture capture;
    auto clock = std::make_unique<SplashSkippingClock>(capture);

    const Clock::time_point initStart = Clock::now();
    const bool started = app->Init("");
    const double initSeconds = Since(initStart);
    if (!started) {
        std::fprintf(stderr, "startup_bench: Init failed\n%s", capture.output.c_str());
        return 1;
    }

    // The splash frames as the main loop runs them, until the intro page.
    FrameAllocations firstSecond, later, stageChanges;
    const Clock::time_point framesStart = Clock::now();
    while (app->Splash().GetStage() != 3 && Since(framesStart) < 30.0) {
        const int stage = app->Splash().GetStage();
        bftest::HeapCounter::Start();
        app->Frame();
        const std::size_t count = bftest::HeapCounter::Stop();
        if (app->Splash().GetStage() != stage)
            stageChanges.Add(count);
        else if (Since(framesStart) < 1.0)
            firstSecond.Add(count);
        else
            later.Add(count);
    }
    app->Shutdown();
    app.reset();
    managers.reset();
    clock.reset();

    const std::vector<Phase> phases = StartupPhases(copyOfTree("phases"));
    if (phases.empty())
        return 1;

    if (window && !equal) {
        std::printf("game / bare window: not equal work (the two windows showed different pictures)\n");
        bfbench::NoteFailedComparison();
    } else if (window) {
        const double ratio = bfbench::Median(game) / bfbench::Median(bare);
        std::vector<double> pairRatios;
        for (std::size_t i = 0; i < game.size(); ++i)
            pairRatios.push_back(game[i] / bare[i]);
        const auto [low, high] = std::minmax_element(pairRatios.begin(), pairRatios.end());
        std::printf("The game in its window, %d pairs started in alternation with a bare window:\n", pairs);
        std::printf("  %-34s %.3f s (median)\n", "game: first splash frame after", bfbench::Median(game));
        std::printf("  %-34s %.3f s (median)\n", "bare window: first frame after", bfbench::Median(bare));
        std::printf("  %-34s %.3f (target <= 1.30)%s\n", "game / bare window", ratio, ratio <= 1.3 ? "" : "  MISSED");
        std::printf("  %-34s median %.3f, spread %.3f to %.3f\n", "each pair's game / bare window",
                    bfbench::Median(pairRatios), *low, *high);
        if (pairs < 9)
            std::printf("  (only %d pairs: a check that every part runs, not a figure)\n", pairs);
        std::printf("  check: both programs wrote their line after a presented frame in all %d pairs, and both\n"
                    "  windows showed the same splash (at most %d pixels off by more than %d; worst %d; at least %d\n"
                    "  lit pixels, least %d)\n",
                    pairs, kDifferentPixels, kChannelSlack, worstPixels, kLitPixels, leastLit);
        std::printf("  %-34s %.1f MB (target <= 150)\n", "peak resident memory at the title", gamePeakKb / 1024.0);
    } else {
        std::printf("game / bare window: not run (no DISPLAY; run under xvfb-run)\n");
        bfbench::NoteFailedComparison();
    }
    std::printf("In-process, headless OpenGL device:\n");
    std::printf("  %-34s %.3f s\n", "the static managers", managersSeconds);
    std::printf("  %-34s %.3f s\n", "Init without the splash wait", initSeconds);
    std::printf("Splash frames, operator new calls:\n");
    firstSecond.Print("in the first second");
    later.Print("after the first second");
    stageChanges.Print("changing the splash image");
    double total = 0.0;
    for (const Phase& phase : phases)
        total += phase.seconds;
    std::printf("Start-up phases with the shipped data, null device, splash waits left out (%.3f s in all):\n", total);
    for (const Phase& phase : phases)
        std::printf("  %-52s %5.1f %%\n", phase.name.c_str(), total > 0.0 ? 100.0 * phase.seconds / total : 0.0);
    std::fflush(stdout);
    return bfbench::ExitStatus();
}
