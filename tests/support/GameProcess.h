#pragma once
// The game binary in a process of its own, started in a data-tree folder, with its debugger output
// (standard error) read as it comes: for the tests and benchmarks that follow the start-up by the
// lines the game writes, never by the clock.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

namespace bftest {

class GameProcess
{
public:
    // steps, when given, is the input replay's step file the game plays (BRICKFALL_AUTOPILOT, set in
    // the game's process only).
    GameProcess(const std::filesystem::path& executable, const std::filesystem::path& folder,
                const std::filesystem::path& steps = {});
    // Kills a game that still runs.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    std::string Output() const;

    // Waits until the output holds text; false after seconds, or at once when the game has closed
    // its output without writing it. Generous by default: a sanitized build on a busy two-core
    // machine starts slowly.
    bool WaitForOutput(const std::string& text, double seconds = 60.0) const;
    // Waits for the line the game writes once a splash stage's first frame is on the screen.
    bool WaitForStage(int stage, double seconds = 60.0) const;
    // The id of the game's window on the X server once it is visible, as xdotool names it; empty
    // when it does not show within seconds.
    std::string FindXWindow(double seconds = 60.0) const;

    // Sends SIGTERM and returns the wait status.
    int Terminate();
    // Sends SIGTERM and waits at most seconds for the game to end; false (and the game killed)
    // when it does not. status receives the wait status.
    bool TerminateWithin(double seconds, int& status);
    // Waits at most seconds for the game to end by itself; false when it still runs.
    bool WaitForExit(double seconds, int& status);
    // The game's peak resident memory in kilobytes, once it has ended (0 before).
    long PeakKilobytes() const { return peakKilobytes_; }

private:
    // wait4 with options; true once the game is reaped (status and peak memory kept).
    bool Reap(int options, int& status);

    pid_t pid_ = -1;
    bool reaped_ = false;
    long peakKilobytes_ = 0;
    int readFd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string output_;  // under mutex_
    bool closed_ = false; // under mutex_: the game's end of the pipe is closed
};

} // namespace bftest
