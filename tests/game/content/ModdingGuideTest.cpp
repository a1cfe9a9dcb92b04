// The modding guide's example is a working mod: its jobsite and mission scripts, taken from the
// guide as written, load into the script engine beside the shipped scripts on the game folder's
// content, the jobsite is offered in free play, and the job starts headless and gets through its
// intro without a script error.

#include "tests/game/content/MissionPlayFixture.h"

#include "vehicles/base/qwVehicle.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainZones.h"
#include "world/terrain/LevelTerrain.h"
#include "world/level/qwLevel.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

using game::MissionDetail;

namespace contenttest {
namespace {

constexpr int kExampleId = 101;

std::string GuideText()
{
    std::ifstream in(std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "docs" / "modding.md");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every name of "plus" the guide writes (plus.name, plus.Class.member) is bound, and every call it
// writes out in back quotes with argument names (`plus.fadeFromBlack(duration, delay)`,
// `AddTerrain(heightMap, ...)`) names them as the bound function does, position by position; a
// literal or a tuple in a position is an example value and is not compared. The faults, one a line.
constexpr const char* kNameCheck = R"(
import re
import plus

def _arguments(inside):
    parts, depth, current = [], 0, ''
    for c in inside:
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
        if c == ',' and depth == 0:
            parts.append(current.strip())
            current = ''
        else:
            current += c
    if current.strip():
        parts.append(current.strip())
    return parts

def _parameters(function):
    signature = (function.__doc__ or '').strip().split('\n')[0]
    inside = signature[signature.index('(') + 1:signature.rindex(')')]
    names = [part.split(':')[0].strip() for part in _arguments(inside)]
    return [n for n in names if n != 'self']

def _find(qualified):
    parts = qualified.split('.')
    if parts[0] == 'plus':
        parts = parts[1:]
        places = [plus]
    else:
        places = [plus, plus.Level, plus.Mission]
    for place in places:
        value = place
        for part in parts:
            value = getattr(value, part, None)
            if value is None:
                break
        if value is not None:
            return value
    return None

def check(guide):
    faults = []
    # plus.html and plus.txt in a folder are the reference's files.
    for match in re.finditer(r'(?<![\w/.])plus((?:\.[A-Za-z_]\w*)+)', guide):
        if _find('plus' + match.group(1)) is None:
            faults.append('plus%s is not bound' % match.group(1))
    for match in re.finditer(r'`((?:plus\.)?[A-Za-z_][\w.]*)\(([^`]*)\)`', guide):
        name, inside = match.group(1), match.group(2)
        function = _find(name)
        if function is None or not callable(function) or isinstance(function, type):
            if name.startswith('plus.'):
                faults.append(name + ' is not bound')
            continue
        bound = _parameters(function)
        written = _arguments(inside)
        if written[:1] == ['self']:
            written = written[1:]
        for i, argument in enumerate(written):
            if argument == '...':
                break
            if not re.fullmatch(r'[A-Za-z_]\w*', argument):
                continue
            if i >= len(bound) or bound[i] != argument:
                faults.append('%s(%s): the bound arguments are (%s)' % (name, inside, ', '.join(bound)))
                break
    return '\n'.join(faults)
)";

// Every fenced block of the guide, in order: its info string ("python", or empty) and its text.
struct CodeBlock
{
    std::string language;
    std::string text;
    std::string file; // the first line's "# Levels/ModYard.py" names the script the block is, else empty
};

std::vector<CodeBlock> CodeBlocks()
{
    std::ifstream in(std::filesystem::path(std::getenv("BF_SOURCE_DIR")) / "docs" / "modding.md");
    std::vector<CodeBlock> blocks;
    std::string line;
    bool inBlock = false;
    std::ostringstream text;
    CodeBlock block;
    while (std::getline(in, line)) {
        if (!inBlock && line.rfind("```", 0) == 0) {
            inBlock = true;
            block = CodeBlock{line.substr(3), {}, {}};
            text.str("");
        } else if (inBlock && line == "```") {
            inBlock = false;
            block.text = text.str();
            blocks.push_back(block);
        } else if (inBlock) {
            if (text.tellp() == 0 && line.rfind("# ", 0) == 0 && line.size() > 5 &&
                line.compare(line.size() - 3, 3, ".py") == 0)
                block.file = line.substr(2);
            text << line << '\n';
        }
    }
    EXPECT_FALSE(inBlock) << "a block of the guide is never closed";
    return blocks;
}

// The guide's Python blocks that open with a comment naming their file, as {file, text}.
std::vector<std::pair<std::string, std::string>> ExampleScripts()
{
    std::vector<std::pair<std::string, std::string>> scripts;
    for (const CodeBlock& block : CodeBlocks())
        if (block.language == "python" && !block.file.empty())
            scripts.emplace_back(block.file, block.text);
    return scripts;
}

class ModdingGuide : public MissionPlay
{
protected:
    // The example's scripts installed in the game folder and compiled as the game compiles them.
    void InstallExample()
    {
        const auto example = ExampleScripts();
        ASSERT_EQ(example.size(), 2u) << "the guide's example is a jobsite and a mission";
        for (const auto& [file, text] : example) {
            dir.Write(file, text);
            std::string path = file;
            std::replace(path.begin(), path.end(), '/', '\\');
            const std::string package = file.substr(0, file.find('/'));
            ASSERT_TRUE(scripts->engine->CompileScript(path, package)) << file << "\n" << scripts->AllErrors();
        }
    }
    // The example job begun and its intro played out.
    game::GameWindow* BeginExample()
    {
        game::GameWindow* hud = Begin(Detail(kExampleId));
        if (!hud)
            return nullptr;
        for (int frames = 0; hud->IsIntroPlaying() && frames < 10 * FramesPerSecond(); ++frames)
            Frame();
        return hud;
    }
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
    EXPECT_EQ(levels.GetCurrentLevel()->Vehicles().Count(), 1);
    EXPECT_TRUE(hud->IsIntroPlaying());

    int frames = 0;
    while (hud->IsIntroPlaying() && frames < 10 * FramesPerSecond()) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(hud->IsIntroPlaying()) << "after " << frames << " frames";
    EXPECT_TRUE(FadedIn());
    Frames(FramesPerSecond());
    game::Mission& job = *missions.GetMission();
    EXPECT_FALSE(job.IsObjectiveComplete(0)) << "the bulldozer starts outside the dig zone";
    EXPECT_FALSE(job.instructions.empty()) << "the help's mission page has the job's instructions";
    // The countdown was set as the intro ended, to run out as the career's clock shows "Times up!".
    EXPECT_NEAR(hud->GetTimeRemaining() + hud->GetClock(), hud->Timing().GetClockThresholds()[2], 0.1f);

    // The bulldozer's bodies cross into the zone one by one and one of them out again: the machine
    // is in the zone all the while.
    qwVehicle* bulldozer = levels.GetVehicle(0);
    ASSERT_NE(bulldozer, nullptr);
    const std::uint64_t serial = job.GetSerial();
    for (int direction : {1, 1, 1, -1})
        missions.DispatchZoneEvent(serial, bulldozer, 1, direction);
    Frames(FramesPerSecond());
    EXPECT_TRUE(job.IsObjectiveComplete(0)) << "the bulldozer is in the dig zone";

    // The countdown at 0 hides itself and leaves failing for time to the career's clock.
    EXPECT_TRUE(page.shown.empty());
    hud->SetTimeRemaining(0.0f);
    Frames(FramesPerSecond());
    EXPECT_TRUE(page.shown.empty()) << "the countdown failed the job before the career's clock";
    EXPECT_EQ(scripts->AllErrors(), "");
}

class ExampleCountdown : public ModdingGuide, public ::testing::WithParamInterface<int>
{
};

// On each difficulty the countdown the example sets as its intro ends runs out as the display's job
// clock reaches the moment it shows "Times up!" for that difficulty.
TEST_P(ExampleCountdown, RunsOutAsTheCareersClockShowsTimesUp)
{
    ASSERT_NO_FATAL_FAILURE(InstallExample());
    ASSERT_NE(users.GetCurrentUser(), nullptr);
    users.GetCurrentUser()->SetDifficulty(GetParam());
    game::GameWindow* hud = BeginExample();
    ASSERT_NE(hud, nullptr) << scripts->AllErrors();
    ASSERT_FALSE(hud->IsIntroPlaying());
    Frames(FramesPerSecond());
    const float timesUp = hud->Timing().GetClockThresholds()[2];
    EXPECT_GT(timesUp, 300.0f);
    EXPECT_NEAR(hud->GetTimeRemaining() + hud->GetClock(), timesUp, 0.1f);
    EXPECT_EQ(scripts->AllErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Difficulties, ExampleCountdown,
                         ::testing::Values(game::User::kEasy, game::User::kMedium, game::User::kHard));

// Every block of code in the guide is Python and runs: the example's scripts are compiled into
// the game's packages, every other block runs in the console's module after them.
TEST_F(ModdingGuide, EveryCodeBlockRuns)
{
    const std::vector<CodeBlock> blocks = CodeBlocks();
    ASSERT_GE(blocks.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(InstallExample());
    int snippets = 0;
    for (const CodeBlock& block : blocks) {
        EXPECT_EQ(block.language, "python") << "a block the test cannot run:\n" << block.text;
        if (!block.file.empty())
            continue;
        ++snippets;
        EXPECT_TRUE(scripts->Run(block.text)) << block.text << "\n" << scripts->AllErrors();
    }
    EXPECT_GE(snippets, 1);
    EXPECT_EQ(scripts->AllErrors(), "");
}

// The example's strip lies where its dig map is under its height map: the blade's cut there is
// taken, it closes the job's second objective at a share that passes on medium, and nothing
// outside the cut part of the dig map can be dug.
TEST_F(ModdingGuide, TheExampleStripCanBeCutAndClosesItsObjective)
{
    ASSERT_NO_FATAL_FAILURE(InstallExample());
    const MissionDetail detail = Detail(kExampleId);
    EXPECT_LE(detail.med_accuracyfail, 50) << "the objective's share passes on medium";
    game::GameWindow* hud = BeginExample();
    ASSERT_NE(hud, nullptr) << scripts->AllErrors();
    ASSERT_FALSE(hud->IsIntroPlaying());
    game::Mission& job = *missions.GetMission();
    qwTerrain* terrain = levels.GetCurrentLevel()->Terrain().Built();
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(terrain->Zones().HasDigMap());
    ASSERT_EQ(terrain->Zones().GetDigZones().size(), 1u);

    // Where the demo dig map equals the height map (the old example's zone) the ground holds.
    EXPECT_EQ(terrain->Dig(128.3f, 0.0f, 105.3f, 0.3f), 0.0f);

    qwVehicle* bulldozer = levels.GetVehicle(0);
    ASSERT_NE(bulldozer, nullptr);
    const std::uint64_t serial = job.GetSerial();
    for (int direction : {1, 1, 1})
        missions.DispatchZoneEvent(serial, bulldozer, 1, direction);
    Frames(FramesPerSecond());
    ASSERT_TRUE(job.IsObjectiveComplete(0));
    EXPECT_FALSE(job.IsObjectiveComplete(1)) << "nothing is cut yet";

    // The strip cut 30 cm down, point by point, as a blade's cut lowers the ground.
    float cut = 0.0f;
    for (float z = 60.2f; z < 84.0f; z += 0.5f)
        for (float x = 170.2f; x < 174.0f; x += 0.5f)
            cut += terrain->Dig(x, 0.0f, z, 0.3f);
    EXPECT_GT(cut, 0.0f);
    Frames(FramesPerSecond());
    EXPECT_GE(bftest::ScriptSession::Eval("plus.getTerrainScore()").cast<float>(), 50.0f);
    EXPECT_TRUE(job.IsObjectiveComplete(1)) << "the strip is cut";
    EXPECT_EQ(scripts->AllErrors(), "");
}

TEST_F(ModdingGuide, NamesOnlyWhatPlusBindsWithTheBoundArgumentNames)
{
    const std::string guide = GuideText();
    ASSERT_FALSE(guide.empty());
    ASSERT_TRUE(scripts->Run(kNameCheck)) << scripts->AllErrors();
    pybind11::module_::import("__main__").attr("guide") = guide;
    EXPECT_EQ(bftest::ScriptSession::Eval("check(guide)").cast<std::string>(), "");
    // The check sees the guide's calls at all.
    EXPECT_EQ(bftest::ScriptSession::Eval("check('`plus.addZone(zone, size, position, mission)`')").cast<std::string>(),
              "plus.addZone(zone, size, position, mission): the bound arguments are (zoneId, size, position, mission)");
    EXPECT_EQ(bftest::ScriptSession::Eval("check('plus.noSuchName')").cast<std::string>(),
              "plus.noSuchName is not bound");
}

} // namespace
} // namespace contenttest
