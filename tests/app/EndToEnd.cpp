/*
 * Runs the game binary on a scratch copy of the game folder, driven by a step file, and keeps its
 * log and screenshots in a per-name artefacts folder under the current directory. It also reads
 * that log, whose lines start with "Autopilot: ". The constructor prepares both folders. Run must
 * come before anything that reads log_, exitCode_ or the copied screenshots. KeepAndRelease
 * deletes the scratch folder, so Game() names a folder that no longer exists afterwards. The free
 * functions parse single log formats, such as logged texts, marks, heap sums, states and money,
 * and compare pictures pixel by pixel through one packed colour key.
 */
#include "tests/app/EndToEnd.h"

#include "tests/app/FreshGameFolder.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unordered_map>

#include <sys/wait.h>

namespace bftest {

namespace fs = std::filesystem;

namespace {

// Packs pixel i's three bytes into one 24-bit value, so that colours can be counted in a map and
// compared with a single test. For example, (10, 20, 30) becomes 0x0A141E. It expects rgb to hold
// at least 3 * (i + 1) bytes.
std::uint32_t Key(const Picture& p, std::size_t i)
{
    return static_cast<std::uint32_t>(p.rgb[i * 3]) << 16 | static_cast<std::uint32_t>(p.rgb[i * 3 + 1]) << 8 |
           p.rgb[i * 3 + 2];
}

} // namespace

// scratch_ owns the temporary folder, and game_ lives inside it, so releasing scratch_ removes the
// game copy.
EndToEndRun::EndToEndRun(const std::string& name) : scratch_(std::make_unique<TempDir>())
{
    game_ = scratch_->Path() / "game";
    artefacts_ = fs::current_path() / "EndToEnd" / name;
    // Empties the artefacts left by an earlier run of the same name, so stale screenshots or logs
    // are never checked.
    fs::remove_all(artefacts_);
    fs::create_directories(artefacts_);

    // A first start: no players, no settings and no screenshots.
    CopyGameTree(game_);
    // With no ScreenShots folder at the start, the pictures Run copies out can only come from this
    // run.
    fs::remove_all(game_ / "ScreenShots");
}

EndToEndRun::~EndToEndRun() = default;

void EndToEndRun::SetWindowSize(int width, int height)
{
    width_ = width;
    height_ = height;
    // Replaces any settings file with one holding only the graphics section. width_ and height_
    // become the size CheckScreenshots demands.
    std::ofstream(game_ / "Brickfall.cfg")
        << "[Begin Graphics Config]\nFSDisplayWidth=" << width << "\nFSDisplayHeight=" << height
        << "\nFS3DDisplayWidth=" << width << "\nFS3DDisplayHeight=" << height << "\n[End Graphics Config]\n";
}

// The inner block ends the GameProcess's lifetime before the log is written out and the
// screenshots are copied.
bool EndToEndRun::Run(const std::string& steps, double timeoutSeconds, const std::function<void(GameProcess&)>& during)
{
    const fs::path stepFile = artefacts_ / "steps.txt";
    std::ofstream(stepFile) << steps;
    const auto start = std::chrono::steady_clock::now();
    bool exited = false;
    {
        GameProcess game(BRICKFALL_EXE, game_, stepFile);
        if (during)
            during(game);
        int status = 0;
        // On timeout the game is stopped within 10 s, status then comes from that stop, and exited
        // stays false so the caller sees the timeout.
        exited = game.WaitForExit(timeoutSeconds, status);
        if (!exited)
            game.TerminateWithin(10.0, status);
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The rest of the log: the game's end of the pipe closes as it exits.
        game.WaitForOutput("\x01 never written", 10.0);
        log_ = game.Output();
        // A signal maps to 128 plus its number, as shells do. SIGTERM (15) gives 143, and a status
        // that is neither an exit nor a signal gives 128.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    std::ofstream(artefacts_ / "game.log") << log_;
    // Errors are ignored: a missing ScreenShots folder yields an empty loop, and a failed copy is
    // skipped.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(game_ / "ScreenShots", ignored))
        fs::copy_file(entry.path(), artefacts_ / entry.path().filename(), fs::copy_options::overwrite_existing,
                      ignored);
    return exited;
}

bool EndToEndRun::KeepAndRelease(const fs::path& file)
{
    std::error_code error;
    const bool kept =
        fs::copy_file(game_ / file, artefacts_ / file.filename(), fs::copy_options::overwrite_existing, error);
    // The scratch folder is released whether or not the copy worked.
    scratch_.reset();
    return kept && !error;
}

void EndToEndRun::ExpectCleanExit(const std::string& journey, bool scriptErrorsExpected) const
{
    EXPECT_EQ(exitCode_, 0) << log_;
    std::cout << "[ duration ] " << journey << ": " << seconds_ << " s\n";
    // Exactly one start-up line is accepted, neither zero nor two.
    EXPECT_EQ(CountLines("Startup: "), 1) << log_;
    if (!scriptErrorsExpected)
        for (const std::string& line : ScriptErrorLines())
            ADD_FAILURE() << "script error: " << line;
}

std::string CheckPicture(const Picture& picture, int width, int height, bool countColours)
{
    std::ostringstream problem;
    if (picture.width != width || picture.height != height) {
        problem << "size " << picture.width << "x" << picture.height;
        return problem.str();
    }
    // The product is taken in size_t so that large sizes cannot overflow int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::unordered_map<std::uint32_t, std::size_t> colours;
    for (std::size_t i = 0; i < count; ++i)
        ++colours[Key(picture, i)];
    std::size_t most = 0;
    for (const auto& [colour, n] : colours)
        most = std::max(most, n);
    // Sixteen or fewer distinct colours is reported only when countColours is set.
    if (countColours && colours.size() <= 16)
        problem << colours.size() << " colours ";
    // At 800 x 600 there are 480000 pixels, so a single colour on more than 432000 of them is
    // reported.
    if (static_cast<double>(most) > 0.9 * static_cast<double>(count))
        problem << "one colour on " << (100.0 * static_cast<double>(most) / static_cast<double>(count)) << " % ";
    return problem.str();
}

double DifferentShare(const Picture& a, const Picture& b)
{
    // A size mismatch or an empty picture counts as entirely different (1.0), which passes the 5 %
    // check in CheckScreenshots.
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 1.0;
    const std::size_t count = a.rgb.size() / 3;
    std::size_t different = 0;
    for (std::size_t i = 0; i < count; ++i)
        different += Key(a, i) != Key(b, i);
    return static_cast<double>(different) / static_cast<double>(count);
}

void EndToEndRun::CheckScreenshots(const std::vector<std::string>& names, std::vector<int> compareWith,
                                   const std::vector<std::string>& flat)
{
    std::vector<Picture> pictures(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path file = artefacts_ / (names[i] + ".bmp");
        if (!LoadBmp(file, pictures[i])) {
            ADD_FAILURE() << "no screenshot " << file;
            continue;
        }
        const bool isFlat = std::find(flat.begin(), flat.end(), names[i]) != flat.end();
        const std::string problem = CheckPicture(pictures[i], width_, height_, !isFlat);
        EXPECT_TRUE(problem.empty()) << names[i] << ": " << problem;
        // Entries past the end of compareWith default to the previous index. Picture 0 then gets
        // -1 and is compared with nothing. For example, with compareWith {-1, 0} and three names,
        // the third picture is compared with picture 1.
        const int previous = i < compareWith.size() ? compareWith[i] : static_cast<int>(i) - 1;
        // Skips the comparison when the earlier picture failed to load and its rgb is empty.
        if (previous >= 0 && !pictures[static_cast<std::size_t>(previous)].rgb.empty()) {
            const double share = DifferentShare(pictures[i], pictures[static_cast<std::size_t>(previous)]);
            EXPECT_GE(share, 0.05) << names[i] << " against " << names[static_cast<std::size_t>(previous)];
        }
    }
}

std::string EndToEndRun::LoggedText(const std::string& window, const std::string& child, bool* ok, bool* shown,
                                    int nth) const
{
    return LoggedTextIn(log_, window, child, ok, shown, nth);
}

std::string LoggedTextIn(const std::string& log, const std::string& window, const std::string& child, bool* ok,
                         bool* shown, int nth)
{
    const std::string head = "Autopilot: text \"" + window + "\" \"" + child + "\"";
    std::size_t at = std::string::npos;
    bool hidden = false;
    // Each pass takes the earlier of the plain and hidden forms and decrements nth. The loop stops
    // once nth goes negative, so nth 0 stops at the first match. With fewer than nth + 1 matches,
    // at ends at npos and ok becomes false.
    for (std::size_t from = 0; nth >= 0;) {
        const std::size_t plain = log.find(head + ": \"", from);
        const std::size_t hid = log.find(head + " hidden: \"", from);
        at = std::min(plain, hid);
        if (at == std::string::npos)
            break;
        hidden = at == hid;
        from = at + 1;
        --nth;
    }
    if (ok)
        *ok = at != std::string::npos;
    if (shown)
        *shown = !hidden;
    if (at == std::string::npos)
        return {};
    // The value runs from the first ': "' after the head to the next quote followed by a newline.
    // Without that closing pair it takes the rest of the log.
    const std::size_t begin = log.find(": \"", at) + 3;
    const std::size_t end = log.find("\"\n", begin);
    return log.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

fs::path FindNoCase(const fs::path& folder, const std::string& relative)
{
    fs::path found = folder;
    std::istringstream parts(relative);
    for (std::string part; std::getline(parts, part, '/');) {
        fs::path next;
        std::error_code ignored;
        // An unreadable folder yields no entries and hence an empty result. If several entries
        // match a part, the last one in iteration order wins.
        for (const auto& entry : fs::directory_iterator(found, ignored)) {
            std::string name = entry.path().filename().string();
            if (name.size() == part.size() && std::equal(name.begin(), name.end(), part.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                next = entry.path();
        }
        if (next.empty())
            return {};
        found = next;
    }
    return found;
}

std::string Part(const EndToEndRun& run, const std::string& mark)
{
    const std::string& log = run.Log();
    const std::string head = "Autopilot: mark " + mark + "\n";
    const std::size_t begin = log.find(head);
    if (begin == std::string::npos)
        return {};
    // The slice includes the mark's own line and stops just before the next mark line.
    const std::size_t end = log.find("Autopilot: mark ", begin + head.size());
    return log.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool ReadHeapSums(const std::string& log, int frames, const char* heading, HeapSums& sums)
{
    // The frame count is part of the head, so sums written for other counts are never matched.
    const std::string head = "Autopilot: heap " + std::to_string(frames) + " frames: ";
    sums.at = log.find(head);
    if (sums.at == std::string::npos)
        return false;
    // The order of the pointers must follow the six groups of the format string.
    HeapShare* shares[] = {&sums.all, &sums.replay, &sums.scripts, &sums.display, &sums.engine, &sums.driver};
    const int read =
        std::sscanf(log.c_str() + sums.at + head.size(),
                    "game thread %llu allocations in %d frames, at most %llu in one; replay %llu allocations in %d "
                    "frames, at most %llu in one; scripts %llu allocations in %d frames, at most %llu in one; display "
                    "%llu allocations in %d frames, at most %llu in one; engine %llu allocations in %d frames, at most "
                    "%llu in one; driver %llu allocations in %d frames, at most %llu in one",
                    &shares[0]->total, &shares[0]->frames, &shares[0]->most, &shares[1]->total, &shares[1]->frames,
                    &shares[1]->most, &shares[2]->total, &shares[2]->frames, &shares[2]->most, &shares[3]->total,
                    &shares[3]->frames, &shares[3]->most, &shares[4]->total, &shares[4]->frames, &shares[4]->most,
                    &shares[5]->total, &shares[5]->frames, &shares[5]->most);
    // All 18 fields must be read. On a partial read the result is false, but sums.at still points
    // at the line.
    if (read != 18)
        return false;
    const char* names[] = {"the game thread", "the replay",   "the scripts' calls", "the display server's answers",
                           "the engine",      "the GL driver"};
    for (int i = 0; i < 6; ++i)
        std::printf("[ heap ] %d frames of %s: %s %.2f allocations a frame in %d frames (at most %llu in one)\n",
                    frames, heading, names[i], static_cast<double>(shares[i]->total) / frames, shares[i]->frames,
                    shares[i]->most);
    return true;
}

std::vector<LoggedState> LoggedStates(const std::string& text)
{
    std::vector<LoggedState> states;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        LoggedState s;
        // Lines with fewer than nine parsed fields are skipped.
        if (std::sscanf(line.c_str(),
                        "Autopilot: state: x %lf y %lf z %lf bearing %lf speed %lf roll %lf pitch %lf most_roll %lf "
                        "most_pitch %lf",
                        &s.x, &s.y, &s.z, &s.bearing, &s.speed, &s.roll, &s.pitch, &s.mostRoll, &s.mostPitch) == 9)
            states.push_back(s);
    }
    return states;
}

bool StateMeasure(const std::string& line, const std::string& measure, double& value)
{
    const std::size_t at = line.find(" " + measure + " ");
    if (at == std::string::npos)
        return false;
    char* end = nullptr;
    // Skips the leading space, the name and the trailing space. For the measure "arm" in "... arm
    // 0.5 ...", strtod starts at "0.5".
    const char* from = line.c_str() + at + measure.size() + 2;
    value = std::strtod(from, &end);
    return end != from;
}

int Money(const std::string& text)
{
    if (text.rfind("$ ", 0) != 0)
        return -999999;
    char* end = nullptr;
    const long value = std::strtol(text.c_str() + 2, &end, 10);
    // The whole rest must be one number. "$ 12x" and a bare "$ " both give the sentinel, while "$
    // -0" gives 0.
    return end && *end == '\0' && end != text.c_str() + 2 ? static_cast<int>(value) : -999999;
}

double EndToEndRun::StepSeconds(const std::string& step, int nth) const
{
    const std::string done = " " + step + " done after ";
    std::istringstream in(log_);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(done);
        // Because of short-circuiting, nth is counted down only on matching "Autopilot: line "
        // lines, so the nth such line is the one returned.
        if (line.rfind("Autopilot: line ", 0) != 0 || at == std::string::npos || nth-- > 0)
            continue;
        // Reads the number written after "done after ".
        return std::strtod(line.c_str() + at + done.size(), nullptr);
    }
    return -1.0;
}

std::vector<std::string> EndToEndRun::ScriptErrorLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(log_);
    // Either word may appear anywhere in the line, not only at its start.
    for (std::string line; std::getline(in, line);)
        if (line.find("Traceback") != std::string::npos || line.find("Error:") != std::string::npos)
            lines.push_back(line);
    return lines;
}

int EndToEndRun::CountLines(const std::string& prefix) const
{
    int n = 0;
    std::istringstream in(log_);
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

} // namespace bftest
