// The modding guide's example played on the real game as a modder would try it: its two scripts
// taken from docs/modding.md as written, copied into the game folder, the job put in the first
// place of the career as the guide says, and played by a new player on medium by the bulldozer's
// keys: the blade cuts the strip, the objectives close, and the radio-in ends the job on the
// thumbs-up page.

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

TEST(WalkThroughModding, TheGuidesExampleJobIsWonByTheBladeOnMedium)
{
    auto scripts = GuideScripts();
    ASSERT_EQ(scripts.size(), 2u);
    EndToEndRun run("WalkThroughModding");
    for (auto& [file, text] : scripts) {
        if (file == "Missions/ModJob.py") {
            ASSERT_TRUE(Replace(text, "JOB_ID = 101\n", "JOB_ID = 1\n"));
            ASSERT_TRUE(Replace(text, "detail.missionNumber = -1", "detail.missionNumber = 1"));
        }
        std::ofstream(run.Game() / file, std::ios::binary | std::ios::trunc) << text;
    }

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

} // namespace
} // namespace bftest
