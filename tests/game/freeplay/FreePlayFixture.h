#pragma once
// The free-play and training pages on the menus' running GUI (null renderer, 800 x 600), with the
// game's scripts in the temporary folder: three level scripts A, B and C (ids 1, 2, 3) under
// "Levels" and five training missions (training 0 to 4, ids 100 to 104) under "Missions", compiled
// as the game compiles them; the real pages, in-game display, players and mission manager; and an
// application that records the loading tire. The jobs' tests add the generated machines.

#include "game/base/GameEnvironment.h"
#include "game/display/DisplayScreens.h"
#include "game/display/GameWindow.h"
#include "game/freeplay/FreePlayScreens.h"
#include "game/freeplay/SelectJobsiteWindow.h"
#include "game/freeplay/SelectVehicleWindow.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "tests/game/career/CareerFixture.h"
#include "tests/game/missions/RecordingDisplay.h"
#include "tools/content/ContentFreePlay.h"
#include "tools/content/ContentHud.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace freeplaytest {

// The menus' application, recording the loading tire, the loading frames and DefaultCam.
class TireApp : public menutest::RecordingApp
{
public:
    bool RenderLoadingFrame() override
    {
        calls.push_back("frame");
        return true;
    }
    void ShowLoadingTire() override { calls.push_back("show tire"); }
    void SpinLoadingTire() override { calls.push_back("spin tire"); }
    void HideLoadingTire() override { calls.push_back("hide tire"); }
    char GetDefaultCamera() const override { return defaultCamera; }
    void SetDefaultCamera(char camera) override
    {
        defaultCamera = camera;
        cameraWrites += camera;
    }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
    std::vector<std::string> calls;
    char defaultCamera = 'q';
    std::string cameraWrites; // every DefaultCam write, in order
};

// The text with every key replaced by its value.
inline std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [key, value] : values)
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

// A level script: its jobsite "Jobsite N" with the id, a preview and a start point and heading; its
// level names its static and watch cameras, and its build adds the name to the main module's list
// "built".
inline std::string LevelScript(const std::string& name, int id, float x, float z, float yaw)
{
    return Filled("import __main__\n"
                  "import plus\n"
                  "import Levels\n"
                  "class Site(plus.Level):\n"
                  "    def __init__(self):\n"
                  "        plus.Level.__init__(self)\n"
                  "    def NextStaticCamera(self):\n"
                  "        return '@N static'\n"
                  "    def NextWatchCamera(self):\n"
                  "        return '@N watch'\n"
                  "def build():\n"
                  "    lvl = Site()\n"
                  "    plus.setLevel(lvl, 1)\n"
                  "    plus.setStartPoint((@X, @Z))\n"
                  "    plus.setStartRotation((@YAW, 0.0, 0.0))\n"
                  "    __main__.built.append('@N')\n"
                  "    return lvl\n"
                  "d = plus.LevelDetail()\n"
                  "d.id = @ID\n"
                  "d.name = 'Jobsite @N'\n"
                  "d.description = 'The @N site'\n"
                  "d.preview = 'preview_@N.tga'\n"
                  "Levels.register(d, build)\n",
                  {{"@ID", std::to_string(id)},
                   {"@N", name},
                   {"@X", std::to_string(x)},
                   {"@Z", std::to_string(z)},
                   {"@YAW", std::to_string(yaw)}});
}

// The training mission of one vehicle (id 100 + its training number): a jobsite with no vehicle and
// a mission of one objective. Esc in the intro ends the intro; the next tick completes the objective
// and ends the job.
inline std::string TrainingScript(int training)
{
    return Filled("import plus\n"
                  "import Missions\n"
                  "class Training(plus.Mission):\n"
                  "    def __init__(self):\n"
                  "        plus.Mission.__init__(self)\n"
                  "        self.missionID = 10@T\n"
                  "        self.missionEndsWithRadioIn = 1\n"
                  "        self.introDone = 0\n"
                  "    def DoIntro(self, start):\n"
                  "        if start == 0:\n"
                  "            self.introDone = 1\n"
                  "            plus.introComplete()\n"
                  "        return 1\n"
                  "    def Tick(self):\n"
                  "        if self.introDone and not plus.isObjectiveComplete(0):\n"
                  "            plus.objectiveComplete(0, 1)\n"
                  "            plus.endMission()\n"
                  "        return 1\n"
                  "held = []\n"
                  "def build():\n"
                  "    lvl = plus.Level()\n"
                  "    plus.setLevel(lvl, 1)\n"
                  "    m = Training()\n"
                  "    plus.setMission(m)\n"
                  "    plus.setObjectives(['Drive'])\n"
                  "    held[:] = [lvl, m]\n"
                  "    return m\n"
                  "d = plus.MissionDetail()\n"
                  "d.id = 10@T\n"
                  "d.training = @T\n"
                  "d.name = 'Training @T'\n"
                  "Missions.register(d, build)\n",
                  {{"@T", std::to_string(training)}});
}

class FreePlayTest : public careertest::ScriptedCareerTest
{
protected:
    void SetUp() override
    {
        ScriptedCareerTest::SetUp();
        if (HasFatalFailure())
            return;
        game::Environment::Get().SetApp(&tireApp);
        ASSERT_TRUE(content::WriteFreePlayLayouts(dir.Str() + "/UI"));
        ASSERT_TRUE(content::WriteHudLayouts(dir.Str() + "/UI"));
        // The display's layout is named from the game folder.
        qwFileManager::GetInstance()->AddSearchPath(dir.Str());
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        game::RegisterDisplayScreens();
        game::RegisterFreePlayScreens();
        missions->Pages().SetResultPage(&result);
        ASSERT_TRUE(scripts->Run("built = []\n"));
        for (const auto& [name, id, x, z, yaw] : kJobsites)
            ASSERT_TRUE(AddScript("Levels", std::string(name), LevelScript(name, id, x, z, yaw)));
        for (int t = 0; t < 5; ++t)
            ASSERT_TRUE(AddScript("Missions", "training" + std::to_string(t), TrainingScript(t)));
    }
    void TearDown() override
    {
        missions->ReleaseMission();
        game::SetGameDisplay(&levels, nullptr);
        levels.Reset();
        ScriptedCareerTest::TearDown();
        meshes->Clear();
        meshes.reset();
        physics.reset();
    }

    // Writes and compiles a script as the game's start-up does; false with the errors reported.
    bool AddScript(const char* folder, const std::string& name, const std::string& source)
    {
        dir.Write(std::string(folder) + "/" + name + ".py", source);
        const bool ok = scripts->engine->CompileScript(std::string(folder) + "\\" + name + ".py", folder);
        EXPECT_TRUE(ok) << scripts->AllErrors();
        return ok;
    }

    template <class T> T* Screen(const char* name) { return dynamic_cast<T*>(game::FindOrCreateScreen(name)); }
    game::SelectJobsiteWindow* Jobsites()
    {
        return Screen<game::SelectJobsiteWindow>(game::SelectJobsiteWindow::kName);
    }
    game::SelectVehicleWindow* Vehicles()
    {
        return Screen<game::SelectVehicleWindow>(game::SelectVehicleWindow::kName);
    }
    // Shows a page through the main menu and lets the door run.
    void Switch(guiWindow* page)
    {
        ASSERT_NE(page, nullptr);
        main->ShowPage(page, false);
        Run(1.5f);
        ASSERT_EQ(main->GetPage(), page);
    }
    static std::string Text(guiWindow& window, const char* name)
    {
        guiTextBox* box = nullptr;
        return window.GetChild(name, box) ? box->GetText() : std::string("<none>");
    }
    static guiOptionGroup* Group(guiWindow& window, const char* name)
    {
        guiOptionGroup* group = nullptr;
        window.GetChild(name, group);
        return group;
    }
    static bool Shown(guiWindow& window, const char* name)
    {
        guiGlyph* glyph = window.FindByName(name);
        return glyph && glyph->IsVisible();
    }
    // The jobsites the level scripts built so far, in order.
    std::vector<std::string> Built() { return bftest::ScriptSession::Eval("built").cast<std::vector<std::string>>(); }

    struct Jobsite
    {
        const char* name;
        int id;
        float x, z, yaw;
    };
    static constexpr Jobsite kJobsites[] = {
        {"A", 1, 0.0f, 0.0f, 0.0f}, {"B", 2, 4.0f, -6.0f, 1.5707964f}, {"C", 3, -3.0f, 2.0f, 0.0f}};

    TireApp tireApp;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    bftest::RecordingResultPage result;
};

} // namespace freeplaytest
