// The modding guide's example is a working mod: its jobsite and mission scripts, taken from the
// guide as written, load into the script engine beside the shipped scripts on the game folder's
// content, the jobsite is offered in free play, and the job starts headless and gets through its
// intro without a script error.

#include "tests/game/content/MissionPlayFixture.h"

#include "vehicles/base/qwVehicle.h"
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
    // The countdown was set as the intro ended.
    EXPECT_GT(hud->GetTimeRemaining(), 590.0f);
    EXPECT_LE(hud->GetTimeRemaining(), 600.0f);

    // The bulldozer's bodies cross into the zone one by one and one of them out again: the machine
    // is in the zone all the while.
    qwVehicle* bulldozer = levels.GetVehicle(0);
    ASSERT_NE(bulldozer, nullptr);
    const std::uint64_t serial = job.GetSerial();
    for (int direction : {1, 1, 1, -1})
        missions.DispatchZoneEvent(serial, bulldozer, 1, direction);
    Frames(FramesPerSecond());
    EXPECT_TRUE(job.IsObjectiveComplete(0)) << "the bulldozer is in the dig zone";

    // The countdown at 0 hides itself; the job's Tick fails the job.
    EXPECT_TRUE(page.shown.empty());
    hud->SetTimeRemaining(0.0f);
    Frames(FramesPerSecond());
    ASSERT_EQ(page.shown.size(), 1u) << "the job failed when its time ran out";
    EXPECT_FALSE(page.shown[0].record.passed);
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
