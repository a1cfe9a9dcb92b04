// The modding guide's example is a working mod: its jobsite and mission scripts, taken from the
// guide as written, load into the script engine beside the shipped scripts on the game folder's
// content, the jobsite is offered in free play, and the job starts headless and gets through its
// intro without a script error.

#include "tests/game/content/MissionPlayFixture.h"

#include "world/level/qwLevel.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

using game::MissionDetail;

namespace contenttest {
namespace {

constexpr int kExampleId = 101;

// The guide's Python blocks that open with a comment naming their file ("# Levels/ModYard.py"),
// as {file, text}.
std::vector<std::pair<std::string, std::string>> ExampleScripts()
{
    std::ifstream in(std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "docs" / "modding.md");
    std::vector<std::pair<std::string, std::string>> scripts;
    std::string line;
    bool inBlock = false;
    std::ostringstream text;
    std::string file;
    while (std::getline(in, line)) {
        if (!inBlock && line == "```python") {
            inBlock = true;
            file.clear();
            text.str("");
        } else if (inBlock && line == "```") {
            inBlock = false;
            if (!file.empty())
                scripts.emplace_back(file, text.str());
        } else if (inBlock) {
            if (text.tellp() == 0 && line.rfind("# ", 0) == 0 && line.size() > 5 &&
                line.compare(line.size() - 3, 3, ".py") == 0)
                file = line.substr(2);
            text << line << '\n';
        }
    }
    return scripts;
}

class ModdingGuide : public MissionPlay
{
};

TEST_F(ModdingGuide, TheExampleJobsiteAndJobLoadAndStartHeadless)
{
    const auto example = ExampleScripts();
    ASSERT_EQ(example.size(), 2u) << "the guide's example is a jobsite and a mission";
    EXPECT_EQ(example[0].first, "Levels/ModYard.py");
    EXPECT_EQ(example[1].first, "Missions/ModJob.py");
    // Installed and compiled as the game compiles the scripts of its folders.
    for (const auto& [file, text] : example) {
        dir.Write(file, text);
        std::string path = file;
        std::replace(path.begin(), path.end(), '/', '\\');
        const std::string package = file.substr(0, file.find('/'));
        EXPECT_TRUE(scripts->engine->CompileScript(path, package)) << file << "\n" << scripts->AllErrors();
    }

    bool offered = false;
    for (const qwLevelMgr::LevelDetail& site : levels.EnumAvailable())
        offered |= site.id == kExampleId && site.name == "Mod Yard";
    EXPECT_TRUE(offered) << "free play lists the example jobsite";

    const MissionDetail detail = Detail(kExampleId);
    ASSERT_EQ(detail.level_name, "Mod Yard");
    game::GameWindow* hud = Begin(detail);
    ASSERT_NE(hud, nullptr) << scripts->AllErrors();
    ASSERT_NE(missions.GetMission(), nullptr);
    EXPECT_EQ(missions.GetMission()->GetObjectives().size(), 3u);
    ASSERT_NE(levels.GetCurrentLevel(), nullptr);
    EXPECT_EQ(levels.GetCurrentLevel()->GetVehicleCount(), 1);
    EXPECT_TRUE(hud->IsIntroPlaying());

    int frames = 0;
    while (hud->IsIntroPlaying() && frames < 10 * FramesPerSecond()) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(hud->IsIntroPlaying()) << "after " << frames << " frames";
    EXPECT_TRUE(FadedIn());
    Frames(FramesPerSecond());
    EXPECT_FALSE(missions.GetMission()->IsObjectiveComplete(0)) << "the bulldozer starts outside the dig zone";
    EXPECT_EQ(scripts->AllErrors(), "");
}

} // namespace
} // namespace contenttest
