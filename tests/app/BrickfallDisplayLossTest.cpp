// The game binary on an X server of the test's own, killed under it while the splash runs: the
// game ends at once, without a sanitizer report (no destructor runs on a static object that is
// already gone), and the files on disk stay as they were.

#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;

constexpr double kWaitSeconds = 60.0;

// An Xvfb of its own on a free display number, killed when it goes.
class OwnXServer
{
public:
    OwnXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(101);
        }
        close(fds[1]);
        char buffer[32] = {};
        std::size_t got = 0;
        while (got < sizeof buffer - 1) {
            const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
            if (n <= 0 || buffer[got + static_cast<std::size_t>(n) - 1] == '\n') {
                got += n > 0 ? static_cast<std::size_t>(n) : 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        close(fds[0]);
        const std::string number(buffer, got);
        if (!number.empty() && number[0] >= '0' && number[0] <= '9')
            display_ = ":" + number.substr(0, number.find('\n'));
    }
    ~OwnXServer() { Kill(); }

    const std::string& Display() const { return display_; }
    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

TEST(BrickfallDisplayLoss, KillingTheXServerEndsTheGameCleanly)
{
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    const char* tree = std::getenv("BF_GAME_DIR");
    ASSERT_NE(tree, nullptr);
    fs::copy(tree, game, fs::copy_options::recursive);
    const std::string settings = "[Begin Brickfall Config]\nSoundVolume=-700\n[End Brickfall Config]\n";
    dir.Write("game/Brickfall.cfg", settings);

    OwnXServer server;
    ASSERT_FALSE(server.Display().empty()) << "no X server";
    ScopedEnv display("DISPLAY", server.Display());
    GameProcess process(BRICKFALL_EXE, game);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForStage(1, kWaitSeconds)) << process.Output();

    server.Kill();
    int status = 0;
    ASSERT_TRUE(process.WaitForExit(kWaitSeconds, status)) << "still running\n" << process.Output();
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status) << "\n" << process.Output();
    EXPECT_EQ(process.Output().find("Sanitizer"), std::string::npos) << process.Output();
    EXPECT_NE(process.Output().find("display connection is lost"), std::string::npos) << process.Output();
    EXPECT_EQ(ReadFileText(game / "Brickfall.cfg"), settings);
}

} // namespace
} // namespace bftest
