// The game binary itself, started in an empty folder on the X server xvfb-run gives it: it opens
// its window, runs its frames and, on SIGTERM, shuts down in order and exits 0, leaving its
// settings behind.

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bftest {
namespace {

bool WindowExists(pid_t pid)
{
    std::string command = "xdotool search --sync --onlyvisible --pid " + std::to_string(pid) + " >/dev/null 2>&1";
    // --sync waits; bound it so a game that never opens its window fails instead of hanging.
    std::string bounded = "timeout 60 " + command;
    return std::system(bounded.c_str()) == 0;
}

TEST(BrickfallWindow, RunsFramesAndShutsDownOnSigterm)
{
    TempDir dir;
    // SDL's X11 start-up leaves a buffer of the system's D-Bus library behind; not ours.
    std::string suppressions = dir.Write("lsan.supp", "leak:libdbus-1.so\n").string();

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.Str().c_str()) != 0)
            _exit(100);
        setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
        // Mesa's GL driver leaves allocations behind when SDL_Quit unloads it, and once unloaded
        // they belong to no module a suppression could name. Leaks of the program's own code are
        // checked by the in-process tests on the null device.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        execl(BRICKFALL_EXE, BRICKFALL_EXE, static_cast<char*>(nullptr));
        _exit(101);
    }

    bool opened = WindowExists(pid);
    if (opened) {
        // The publisher splash holds start-up for 3 s; give the frame loop time after it.
        std::this_thread::sleep_for(std::chrono::seconds(6));
    }
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(opened) << "no window appeared";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::string cfg = ReadFileText(dir.Path() / "Brickfall.cfg");
    EXPECT_NE(cfg.find("[Begin Brickfall Config]\nGraphicDetail=2\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("Console=1\n[End Brickfall Config]\n"), std::string::npos) << cfg;
    // The renderer ran on the window's device and kept its display settings.
    EXPECT_NE(cfg.find("[Begin Graphics Config]"), std::string::npos) << cfg;
}

} // namespace
} // namespace bftest
