#pragma once
// The real game binary on a fresh copy of the generated game folder (no players file, no settings),
// driven only by the input replay's step file. Each run keeps the game's log and its screenshots
// in the test's own folder of the build tree, and checks every screenshot cheaply: the window's
// size, more than 16 colours, no colour over 90 % of the picture, and at least 5 % of its pixels
// different from the picture before it.

#include "tests/app/Pictures.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bftest {

class GameProcess;
class TempDir;

class EndToEndRun
{
public:
    // The copy goes to a scratch folder; the artefacts to <build folder>/EndToEnd/<name>.
    explicit EndToEndRun(const std::string& name);
    ~EndToEndRun();

    const std::filesystem::path& Game() const { return game_; }
    const std::filesystem::path& Artefacts() const { return artefacts_; }
    // A first start at a window size other than 800 x 600: a settings file that names only it, as
    // the options write one; the screenshots are checked at that size.
    void SetWindowSize(int width, int height);

    // Runs the game on the steps until it exits (at most timeoutSeconds); false when it had to be
    // killed. The exit code, the log and the run's seconds are kept. during, when given, runs
    // while the game does (to act on its window from outside), before the wait for its exit.
    bool Run(const std::string& steps, double timeoutSeconds = 300.0,
             const std::function<void(GameProcess&)>& during = {});
    int ExitCode() const { return exitCode_; }
    // Copies a file of the game folder (a path inside it) to the artefacts, then deletes the game
    // folder: a run kept for its log no longer holds a whole game's copy. False when the file could
    // not be copied; the folder goes either way.
    bool KeepAndRelease(const std::filesystem::path& file);
    // What every journey ends with: exit code 0, one "Startup:" line and, unless the journey
    // breaks a script on purpose, no script error in the log. Prints the run's seconds.
    void ExpectCleanExit(const std::string& journey, bool scriptErrorsExpected = false) const;
    const std::string& Log() const { return log_; }
    double Seconds() const { return seconds_; }

    // The screenshots the steps took, in the order given, each one read back from the artefacts.
    // compareWith: for each, the index of the picture it must differ from (-1 none; default the one
    // before it). flat: names of pictures whose colours are not counted (a screen drawn only in the
    // few flat colours of its placeholder art); their other checks stand.
    void CheckScreenshots(const std::vector<std::string>& names, std::vector<int> compareWith = {},
                          const std::vector<std::string>& flat = {});

    // The text the replay logged for a window's child ("log_text"), the nth time (from 0); empty
    // with ok false when none. shown: whether the child and everything above it were visible.
    std::string LoggedText(const std::string& window, const std::string& child, bool* ok = nullptr,
                           bool* shown = nullptr, int nth = 0) const;
    // The seconds the replay took over the nth step of that name (from 0), as its log line says;
    // negative when no such step was done.
    double StepSeconds(const std::string& step, int nth = 0) const;
    // Lines of the log that name a script error ("Traceback", "Error:").
    std::vector<std::string> ScriptErrorLines() const;
    // Count of lines starting with the text.
    int CountLines(const std::string& prefix) const;

private:
    std::unique_ptr<TempDir> scratch_;
    std::filesystem::path game_;
    std::filesystem::path artefacts_;
    int width_ = 800, height_ = 600;
    int exitCode_ = -1;
    std::string log_;
    double seconds_ = 0.0;
};

// The text the replay logged for a window's child in that log (as EndToEndRun::LoggedText).
std::string LoggedTextIn(const std::string& log, const std::string& window, const std::string& child,
                         bool* ok = nullptr, bool* shown = nullptr, int nth = 0);
// A file or folder below the folder (its path from there, parts parted by '/'), found without
// regard to letter case, as the game finds it; empty when there is none.
std::filesystem::path FindNoCase(const std::filesystem::path& folder, const std::string& relative);
// The part of the run's log from the mark to the next mark (or the end); empty without the mark.
std::string Part(const EndToEndRun& run, const std::string& mark);

// One "log_state" line of the replay: where the machine stood, which way it faced (degrees), its
// speed, how far it leaned then and the most it leaned since the last such line.
struct LoggedState
{
    double x = 0, y = 0, z = 0, bearing = 0, speed = 0, roll = 0, pitch = 0, mostRoll = 0, mostPitch = 0;
};
// The states logged in the text (a part of a log), in order.
std::vector<LoggedState> LoggedStates(const std::string& text);
// The value a state line gives the measure ("arm", "tool_x", "dirt"); false when it names none.
bool StateMeasure(const std::string& line, const std::string& measure, double& value);

// The sums a count of the game thread's heap (count_heap) writes once its last frame is counted,
// share by share: the allocations, the frames that allocated, the most in one frame.
struct HeapShare
{
    unsigned long long total = 0, most = 0;
    int frames = -1;
};
struct HeapSums
{
    HeapShare all, replay, scripts, display, engine, driver;
    std::size_t at = std::string::npos; // where the line starts in the log
};
// The sums of the count over that many frames in the log; false (at npos when there is no such
// line) when they cannot be read. Each share is printed a frame, under the heading.
bool ReadHeapSums(const std::string& log, int frames, const char* heading, HeapSums& sums);

// "$ 1234" or "$ -0" as a number; a large negative sentinel when the text is not money.
int Money(const std::string& text);

// The cheap look at one screenshot; an empty string when it passes. countColours false leaves out
// the "more than 16 colours" part.
std::string CheckPicture(const Picture& picture, int width, int height, bool countColours = true);
// The share of pixels that differ between two pictures of one size.
double DifferentShare(const Picture& a, const Picture& b);

} // namespace bftest
