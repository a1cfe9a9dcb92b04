// One running game per game folder: two copies on one folder would each keep their own players list,
// and the one that quit last would write over the other's new player. A second copy started on a
// folder where the game runs is refused at once with its message and ends, having written nothing;
// the first keeps its player. Once the first has ended, by its quit or killed, the folder is free
// for the next start.

#include "tests/app/FreshGameFolder.h"
#include "tests/app/MenuSteps.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;

// Generous: a sanitized build on a busy two-core machine starts slowly.
constexpr double kWaitSeconds = 120.0;
constexpr double kQuitSeconds = 10.0;

constexpr const char* kRefused = "Brickfall is already running in the game folder";

// The steps that type a new player in on the career's first page (its last step, the ninth, ends the
// popup) and go on to the career status.
std::string NewPlayer(const std::string& name)
{
    return "key 1\nwait_window \"Main Window\" 120\n" + NewCareerPlayerSteps(name);
}
constexpr const char* kPlayerTyped = "Autopilot: line 9 wait_hidden done";

// The game started on the folder with the steps.
std::unique_ptr<GameProcess> Start(const TempDir& dir, const fs::path& game, const std::string& name,
                                   const std::string& steps)
{
    return std::make_unique<GameProcess>(BRICKFALL_EXE, game, WriteSteps(dir, steps, name));
}

TEST(OneCopyPerFolder, ASecondCopyIsRefusedAndNoPlayerIsLost)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    auto first = Start(dir, game, "first", NewPlayer("Anna"));
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(first->WaitForOutput(kPlayerTyped, kWaitSeconds)) << first->Output();

    // The second copy would type its own player in: it never gets that far.
    auto second = Start(dir, game, "second", NewPlayer("Ben"));
    ASSERT_TRUE(second->Started());
    int status = 0;
    ASSERT_TRUE(second->WaitForExit(kWaitSeconds, status)) << second->Output();
    const std::string refused = second->Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << refused;
    EXPECT_NE(refused.find(kRefused), std::string::npos) << refused;
    // Through the message-box path (logged here, where no box can be shown).
    EXPECT_NE(refused.find(std::string("[MessageBox] Brickfall: ") + kRefused), std::string::npos) << refused;
    EXPECT_EQ(refused.find("Autopilot: line"), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(game / "Data/Users.xml")) << "the refused copy wrote the players file";

    ASSERT_TRUE(first->TerminateWithin(kQuitSeconds, status)) << first->Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first->Output();
    EXPECT_NE(ReadFileText(game / "Data/Users.xml").find("<name>Anna</name>"), std::string::npos);

    // The folder is free again: the next copy types its player in beside the first's.
    auto third = Start(dir, game, "third", NewPlayer("Ben"));
    ASSERT_TRUE(third->Started());
    ASSERT_TRUE(third->WaitForOutput(kPlayerTyped, kWaitSeconds)) << third->Output();
    ASSERT_TRUE(third->TerminateWithin(kQuitSeconds, status)) << third->Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << third->Output();
    const std::string players = ReadFileText(game / "Data/Users.xml");
    EXPECT_NE(players.find("<name>Anna</name>"), std::string::npos) << players;
    EXPECT_NE(players.find("<name>Ben</name>"), std::string::npos) << players;
}

// A copy that dies without its shut-down (killed) leaves no lock behind.
TEST(OneCopyPerFolder, ACopyKilledLeavesTheFolderFree)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    auto first = Start(dir, game, "first", "key 1\nwait_window \"Main Window\" 120\n");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(first->WaitForOutput("Autopilot: line 2 wait_window done", kWaitSeconds)) << first->Output();
    kill(first->Pid(), SIGKILL);
    int status = 0;
    ASSERT_TRUE(first->WaitForExit(kQuitSeconds, status));
    EXPECT_TRUE(WIFSIGNALED(status));

    auto next = Start(dir, game, "next", "key 1\nwait_window \"Main Window\" 120\n");
    ASSERT_TRUE(next->Started());
    ASSERT_TRUE(next->WaitForOutput("Autopilot: line 2 wait_window done", kWaitSeconds)) << next->Output();
    EXPECT_EQ(next->Output().find(kRefused), std::string::npos) << next->Output();
    ASSERT_TRUE(next->TerminateWithin(kQuitSeconds, status)) << next->Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << next->Output();
}

} // namespace
} // namespace bftest
