// The modding guide's example played on the real game as a modder would try it: its two scripts
// taken from docs/modding.md as written, copied into the game folder, the job put in the first
// place of the career as the guide says. Played by a new player on medium by the bulldozer's keys:
// the blade cuts the strip, the objectives close, and the radio-in ends the job on the thumbs-up
// page. Left standing on each difficulty: the job's countdown runs out as the career's clock shows
// "Times up!".

#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"
#include "tests/app/WalkThrough.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bftest {
namespace {

// The guide's Python blocks that open with a comment naming their file, as {file, text}.
std::vector<std::pair<std::string, std::string>> GuideScripts()
{
    const char* source = std::getenv("BF_SOURCE_DIR");
    std::istringstream in(ReadFileText(std::filesystem::path(source ? source : ".") / "docs" / "modding.md"));
    std::vector<std::pair<std::string, std::string>> scripts;
    std::string line, file, text;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (!inBlock && line == "```python") {
            inBlock = true;
            file.clear();
            text.clear();
        } else if (inBlock && line == "```") {
            inBlock = false;
            if (!file.empty())
                scripts.emplace_back(file, text);
        } else if (inBlock) {
            if (text.empty() && line.rfind("# ", 0) == 0 && line.size() > 5 &&
                line.compare(line.size() - 3, 3, ".py") == 0)
                file = line.substr(2);
            text += line + "\n";
        }
    }
    return scripts;
}

// The one change the guide asks for to play the job from the career: its id and place become 1.
bool Replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// The guide's example copied into the run's game folder, its job in the career's first place.
void InstallGuideExample(const EndToEndRun& run)
{
    auto scripts = GuideScripts();
    ASSERT_EQ(scripts.size(), 2u);
    for (auto& [file, text] : scripts) {
        if (file == "Missions/ModJob.py") {
            ASSERT_TRUE(Replace(text, "JOB_ID = 101\n", "JOB_ID = 1\n"));
            ASSERT_TRUE(Replace(text, "detail.missionNumber = -1", "detail.missionNumber = 1"));
        }
        std::ofstream(run.Game() / file, std::ios::binary | std::ios::trunc) << text;
    }
}

TEST(WalkThroughModding, TheGuidesExampleJobIsWonByTheBladeOnMedium)
{
    EndToEndRun run("WalkThroughModding");
    ASSERT_NO_FATAL_FAILURE(InstallGuideExample(run));

    // A new player is on medium.
    const std::string steps = StartSteps() + NewCareerPlayerSteps("Modder") + BeginJob(1, false) +
                              PlaySteps("modding_example") + "click \"Game Window\" \"radio button\"\n" +
                              LeaveResultPage() +
                              "mark end\n"
                              "wait_window \"Career Status Window\" 60\n"
                              "click \"Main Window\" \"quit button\"\n";
    ASSERT_TRUE(run.Run(steps, 600.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("the modding guide's example");

    // The career's first job is the example.
    EXPECT_NE(run.LoggedText("Contract Window", "title").find("Cut the Yard"), std::string::npos) << run.Log();
    const std::string part = Part(run, "modding_example");
    ASSERT_FALSE(part.empty()) << run.Log();
    EXPECT_EQ(ObjectivesDone(part), (std::vector<int>{0, 1})) << part;
    EXPECT_EQ(LoggedTextIn(part, "Mission Complete Window", "icon"), "UI/career/thumbs_up.bmp") << part;
    EXPECT_GT(Money(LoggedTextIn(part, "Mission Complete Window", "money")), 0) << part;
}

// Game seconds between two readings of the display while the job is left to run out.
constexpr double kReadingSeconds = 0.5;
// The display writes its clocks about once a second: the countdown may read 0 for one such second
// before "Times up!" shows, and the readings see each a reading late.
constexpr double kMostZeroBeforeTimesUp = 2.0;

struct Difficulty
{
    const char* name; // as the choose-player page's drop-down offers it
    int stored;       // as the players file keeps it
};

class ExampleClock : public ::testing::TestWithParam<Difficulty>
{
};

// The player changes nothing after the intro: the bulldozer stands, and the display is read every
// half second of game time until the job has failed. The countdown reads 0 when "Times up!" shows,
// and not earlier than a refresh of the display before it.
TEST_P(ExampleClock, TheCountdownRunsOutAsTheCareersClockShowsTimesUp)
{
    const std::string difficulty = GetParam().name;
    EndToEndRun run("WalkThroughModdingClock" + difficulty);
    ASSERT_NO_FATAL_FAILURE(InstallGuideExample(run));
    const std::string steps = StartSteps() + NewCareerPlayerSteps("Modder", difficulty) + BeginJob(1, false) +
                              "mark standing\n"
                              "fast 0.0333 1000\n"
                              "loop\n"
                              "wait_until time > " +
                              std::to_string(kReadingSeconds) +
                              " 10\n"
                              "log_text \"Game Window\" \"time remaining\"\n"
                              "log_text \"Game Window\" \"get started text\"\n"
                              "break_if shown \"Mission Complete Window\"\n"
                              "loop_until shown \"Mission Complete Window\" 2000\n" +
                              LeaveResultPage() +
                              "mark end\n"
                              "wait_window \"Career Status Window\" 60\n"
                              "click \"Main Window\" \"quit button\"\n";
    ASSERT_TRUE(run.Run(steps, 1500.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("the modding guide's example left to run out on " + difficulty);

    const std::string players = ReadFileText(run.Game() / "Data" / "Users.xml");
    EXPECT_NE(players.find("<difficulty>" + std::to_string(GetParam().stored) + "</difficulty>"), std::string::npos)
        << players;

    const std::string part = Part(run, "standing");
    ASSERT_FALSE(part.empty()) << run.Log();
    int firstZero = -1, timesUp = -1;
    bool running = false; // the countdown was seen counting: before, it is hidden by the intro
    std::string countdownAtTimesUp;
    for (int reading = 0;; ++reading) {
        bool ok = false, countdownShown = false, messageShown = false;
        const std::string countdown =
            LoggedTextIn(part, "Game Window", "time remaining", &ok, &countdownShown, reading);
        const std::string message =
            LoggedTextIn(part, "Game Window", "get started text", nullptr, &messageShown, reading);
        if (!ok)
            break;
        // Hidden once it has counted, the countdown has run out: it hides itself at 0.
        const bool zero = countdown == "00:00:00" || !countdownShown;
        if (running && firstZero < 0 && zero)
            firstZero = reading;
        running |= !zero;
        if (messageShown && message == "Times up!") {
            timesUp = reading;
            countdownAtTimesUp = countdown;
            break;
        }
    }
    ASSERT_GE(timesUp, 0) << "\"Times up!\" never showed\n" << part;
    EXPECT_EQ(countdownAtTimesUp, "00:00:00") << "the countdown when \"Times up!\" showed";
    ASSERT_GE(firstZero, 0) << part;
    EXPECT_LE((timesUp - firstZero) * kReadingSeconds, kMostZeroBeforeTimesUp)
        << "the countdown ran out " << (timesUp - firstZero) * kReadingSeconds << " s before \"Times up!\"";
    EXPECT_GT(timesUp * kReadingSeconds, 300.0) << "the job ran for its speed marks' time";
    // Failed for time, the job's page says so.
    EXPECT_EQ(LoggedTextIn(part, "Mission Complete Window", "icon"), "UI/career/thumbs_down.bmp") << part;
}

INSTANTIATE_TEST_SUITE_P(Difficulties, ExampleClock,
                         ::testing::Values(Difficulty{"Easy", 0}, Difficulty{"Medium", 1}, Difficulty{"Hard", 2}),
                         [](const ::testing::TestParamInfo<Difficulty>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
