// The real game on a game folder whose Training Yard a modder got wrong: a map of another size than
// its ground (the dig map, the force-LOD map, a placement map, the height map itself), a prop model
// the jobsite's script names taken away, and the jobsite's script with a syntax error. Each is
// refused with a message box that names the file (and both sizes where they differ), and the dump
// truck's training is never shown.

#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"
#include "tests/support/render/ImageWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kYard = "Resources/Levels/TrainingYard/";

// Writes over the game folder's file (found whatever its case).
void Replace(const fs::path& game, const std::string& relative, const std::vector<std::uint8_t>& bytes)
{
    fs::path file = FindNoCase(game, relative);
    ASSERT_FALSE(file.empty()) << relative;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Fault
{
    const char* name;
    std::function<void(const fs::path& game)> damage;
    const char* told; // what the box says
};

void PrintTo(const Fault& f, std::ostream* out)
{
    *out << f.name;
}

class JobsiteFaults : public ::testing::TestWithParam<Fault>
{
};

TEST_P(JobsiteFaults, AreRefusedWithABoxNamingTheFileAndTheJobIsNotShown)
{
    const Fault& f = GetParam();
    EndToEndRun run(std::string("JobsiteFault") + f.name);
    ASSERT_NO_FATAL_FAILURE(f.damage(run.Game()));
    const bool exited = run.Run("key 1\n"
                                "wait_window \"Main Window\" 120\n" +
                                RefusedTruckTrainingSteps("refused", 300) + "click \"Main Window\" \"quit button\"\n");
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit(f.name);
    const std::string told = run.LoggedText("message box", "text box");
    EXPECT_NE(told.find(f.told), std::string::npos) << told;
    EXPECT_EQ(run.Log().find("Autopilot: shown \"Game Window\""), std::string::npos) << run.Log();
}

const Fault kFaults[] = {
    {"DigMapOneRowShort", [](const fs::path& g) { Replace(g, std::string(kYard) + "dig.bmp", GreyBmp(129, 128, 8)); },
     "The jobsite could not be built: Resources\\Levels\\TrainingYard\\dig.bmp: it is 129 x 128 pixels; its "
     "ground's height map is 129 x 129."},
    // The ground 129 x 77 (with its force-LOD map), the dig map as shipped.
    {"DigMapOfOtherGround",
     [](const fs::path& g) {
         Replace(g, std::string(kYard) + "height.bmp", GreyBmp(129, 77, 8));
         Replace(g, std::string(kYard) + "forcelod.bmp", GreyBmp(129, 77, 8));
     },
     "The jobsite could not be built: Resources\\Levels\\TrainingYard\\dig.bmp: it is 129 x 129 pixels; its "
     "ground's height map is 129 x 77."},
    {"ForceLodMapOfOtherSize",
     [](const fs::path& g) { Replace(g, std::string(kYard) + "forcelod.bmp", GreyBmp(128, 129, 8)); },
     "The jobsite could not be built: Resources\\Levels\\TrainingYard\\forcelod.bmp: it is 128 x 129 pixels; its "
     "ground's height map is 129 x 129."},
    {"PropsMapOfOtherGround",
     [](const fs::path& g) { Replace(g, std::string(kYard) + "props.bmp", GreyBmp(520, 520, 24)); },
     "The jobsite could not be built: Resources\\Levels\\TrainingYard\\props.bmp: it is 520 x 520 pixels, its "
     "ground's height map 129 x 129; a placement map is drawn at its height map's size (half to twice it a side)."},
    {"TreesMapOfOnePixel", [](const fs::path& g) { Replace(g, std::string(kYard) + "trees.bmp", GreyBmp(1, 1, 24)); },
     "The jobsite could not be built: Resources\\Levels\\TrainingYard\\trees.bmp: it is 1 x 1 pixels; a placement "
     "map is 2 to 4096 pixels a side."},
    {"HeightMapOfOnePixel", [](const fs::path& g) { Replace(g, std::string(kYard) + "height.bmp", GreyBmp(1, 1, 8)); },
     "The jobsite could not be built: Resources\\Levels\\TrainingYard\\height.bmp: it is 1 x 1 pixels; a height map "
     "is 2 to 2049 pixels a side."},
    {"PropModelMissing",
     [](const fs::path& g) {
         const fs::path model = FindNoCase(g, "Resources/Levels/Models/plywood_skid.qmf");
         ASSERT_FALSE(model.empty());
         fs::remove(model);
     },
     "The jobsite could not be built: Resources\\Levels\\Models\\plywood_skid.qmf: the file is missing."},
};

INSTANTIATE_TEST_SUITE_P(TrainingYard, JobsiteFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A jobsite script that does not compile registers no jobsite: the menu says which file and line at
// once, and a job on that jobsite is refused.
TEST(EndToEnd, AJobsiteScriptThatDoesNotCompileIsNamedOverTheMenuAndItsJobIsNotStarted)
{
    EndToEndRun run("JobsiteScriptSyntax");
    const fs::path script = FindNoCase(run.Game(), "Levels/TrainingYard.py");
    ASSERT_FALSE(script.empty());
    {
        std::ostringstream text;
        text << std::ifstream(script).rdbuf();
        // Line 3 of the script no longer parses.
        std::string source = text.str();
        const std::size_t third = source.find('\n', source.find('\n') + 1) + 1;
        source.insert(third, "def broken(:\n");
        std::ofstream(script, std::ios::trunc) << source;
    }
    const bool exited = run.Run("key 1\n"
                                "wait_window \"Main Window\" 120\n" +
                                ShownBoxSteps("compile", 60) +
                                "click \"message box\" \"ok button\"\n"
                                "wait_hidden \"message box\"\n" +
                                RefusedTruckTrainingSteps("refused", 300) + "click \"Main Window\" \"quit button\"\n");
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("jobsite script syntax", true);
    const std::string told = run.LoggedText("message box", "text box");
    EXPECT_NE(told.find("A script could not be compiled"), std::string::npos) << told;
    EXPECT_NE(told.find("SyntaxError"), std::string::npos) << told;
    EXPECT_NE(told.find("Levels/TrainingYard.py, line 3"), std::string::npos) << told;
    bool refused = false;
    run.LoggedText("message box", "text box", &refused, nullptr, 1);
    EXPECT_TRUE(refused) << run.Log();
    EXPECT_EQ(run.Log().find("Autopilot: shown \"Game Window\""), std::string::npos) << run.Log();
}

} // namespace
} // namespace bftest
