/*
 * Runs the game executable as a child process in a given folder, with its stderr piped back to the
 * test. A reader thread appends that output to a buffer under a mutex and signals a condition
 * variable, and WaitForOutput and WaitForStage wait on it. Reap collects the exit through wait4
 * and records peak memory. Terminate, WaitForExit, TerminateWithin and the destructor each check
 * reaped_ before signalling or waiting on the child.
 */
#include "tests/support/GameProcess.h"

#include "tests/support/WaitUntil.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bftest {

GameProcess::GameProcess(const std::filesystem::path& executable, const std::filesystem::path& folder,
                         const std::filesystem::path& steps)
{
    int pipeFds[2];
    // If the pipe cannot be made, no child is started and no reader thread runs.
    if (pipe(pipeFds) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeFds[0]);
        // The child's stderr now writes into the pipe, so the parent reads whatever the game
        // prints there.
        dup2(pipeFds[1], STDERR_FILENO);
        // Exit code 100 reports a folder that could not be entered, and 101 reports a failed exec.
        if (chdir(folder.c_str()) != 0)
            _exit(100);
        if (!steps.empty())
            setenv("BRICKFALL_AUTOPILOT", steps.c_str(), 1);
        // SDL's X11 start-up leaves a buffer of the system's D-Bus library behind, and Mesa's
        // GL driver leaves allocations behind when SDL_Quit unloads it (once unloaded they
        // belong to no module a suppression could name). Leaks of the program's own code are
        // checked by the in-process tests on the null device.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        // Appends detect_leaks=0 to any ASan options already set, adding a colon separator only
        // when some exist.
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
        _exit(101);
    }
    // The parent closes its copy of the write end; without that, read would never see end-of-file
    // once the child exits.
    close(pipeFds[1]);
    readFd_ = pipeFds[0];
    reader_ = std::thread([this] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(readFd_, buffer, sizeof buffer);
            std::lock_guard lock(mutex_);
            // End-of-file or a read error sets closed_, and the notify then wakes waiters, so they
            // stop waiting on a stream that is over.
            if (got <= 0)
                closed_ = true;
            else
                output_.append(buffer, static_cast<std::size_t>(got));
            changed_.notify_all();
            if (closed_)
                break;
        }
    });
}

GameProcess::~GameProcess()
{
    // Killing and waiting on an unreaped child closes the pipe's write end, which lets the reader
    // thread finish before join.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable())
        reader_.join();
    if (readFd_ >= 0)
        close(readFd_);
}

std::string GameProcess::Output() const
{
    std::lock_guard lock(mutex_);
    return output_;
}

bool GameProcess::WaitForOutput(const std::string& text, double seconds) const
{
    std::unique_lock lock(mutex_);
    // Wakes when the text appears, the stream closes, or time runs out; the check after it still
    // reports text that arrived just as the wait timed out.
    changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return closed_ || output_.find(text) != std::string::npos; });
    return output_.find(text) != std::string::npos;
}

bool GameProcess::WaitForStage(int stage, double seconds) const
{
    return WaitForOutput("Brickfall: splash stage " + std::to_string(stage) + "\n", seconds);
}

std::string GameProcess::FindXWindow(double seconds) const
{
    // The timeout is rounded up to whole seconds, so 2.3 becomes 3; xdotool waits for a visible
    // window owned by the process, and the first id it prints is kept.
    const std::string command = "timeout " + std::to_string(static_cast<int>(std::ceil(seconds))) +
                                " xdotool search --sync --onlyvisible --pid " + std::to_string(pid_);
    std::string window;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[256];
        if (std::fgets(buffer, sizeof buffer, out))
            window = buffer;
        pclose(out);
    }
    while (!window.empty() && (window.back() == '\n' || window.back() == '\r'))
        window.pop_back();
    return window;
}

int GameProcess::Terminate()
{
    int status = 0;
    if (pid_ <= 0 || reaped_)
        return status;
    kill(pid_, SIGTERM);
    // Blocks until the child has exited after SIGTERM.
    Reap(0, status);
    return status;
}

bool GameProcess::Reap(int options, int& status)
{
    rusage usage{};
    const pid_t got = wait4(pid_, &status, options, &usage);
    if (got != pid_)
        return false;
    reaped_ = true;
    // Peak resident size of the child as reported by wait4, in kilobytes.
    peakKilobytes_ = usage.ru_maxrss;
    return true;
}

bool GameProcess::WaitForExit(double seconds, int& status)
{
    status = 0;
    if (pid_ <= 0 || reaped_)
        return reaped_;
    // Polls without blocking until the child is reaped or the time runs out.
    return WaitUntil([&] { return Reap(WNOHANG, status); }, seconds);
}

bool GameProcess::TerminateWithin(double seconds, int& status)
{
    status = 0;
    if (pid_ <= 0 || reaped_)
        return reaped_;
    kill(pid_, SIGTERM);
    if (WaitForExit(seconds, status))
        return true;
    // After the timeout, the child is killed and reaped by a blocking wait; false tells the caller
    // it did not exit on SIGTERM.
    kill(pid_, SIGKILL);
    Reap(0, status);
    return false;
}

} // namespace bftest
