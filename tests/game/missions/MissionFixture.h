#pragma once
// The stage of the mission tests: the level tests' stage (null graphics, a real physics world, the
// world's environment filled with a recorder, a level manager), the players and the mission manager, a
// recording display as the level manager's game window, a recording result page, and the game's
// scripts with "plus" defined as the game defines it. A script mission class "Counting" appends
// its name to the list "ticks" on every Tick and records its zone events in "zoneEvents".

#include "game/base/GameEnvironment.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "tests/game/missions/RecordingDisplay.h"
#include "tests/game/scripting/ScriptFixture.h"
#include "tests/world/level/LevelFixture.h"

#include <memory>
#include <string>

using game::MissionManager;
using game::UserManager;

namespace bftest {

class MissionTest : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        users = std::make_unique<UserManager>();
        missions = std::make_unique<MissionManager>();
        missions->Pages().SetResultPage(&page);
        game::SetGameDisplay(&*levels, &display);
        scripts = std::make_unique<ScriptSession>();
        ASSERT_TRUE(scripts->StartLikeTheGame(dir)) << scripts->AllErrors();
        ASSERT_TRUE(Run("import Missions\n"
                        "ticks = []\n"
                        "zoneEvents = []\n"
                        "class Counting(plus.Mission):\n"
                        "    def __init__(self, name='m'):\n"
                        "        plus.Mission.__init__(self)\n"
                        "        self.name = name\n"
                        "    def Tick(self):\n"
                        "        ticks.append(self.name)\n"
                        "        return 1\n"
                        "    def ZoneEvent(self, obj, zone, direction):\n"
                        "        zoneEvents.append((obj, zone, direction))\n"
                        "        return 1\n"))
            << Errors();
    }

    void TearDown() override
    {
        scripts.reset();
        game::SetGameDisplay(&*levels, nullptr);
        missions.reset();
        users.reset();
        delete qwSingleton<qwFileManager>::GetInstance();
        LevelTest::TearDown();
    }

    bool Run(const std::string& source) { return scripts->Run(source); }
    bool Raises(const std::string& statement, const std::string& exception)
    {
        return scripts->Raises(statement, exception);
    }
    static py::object Eval(const std::string& expression) { return ScriptSession::Eval(expression); }
    std::string Errors() const { return scripts->AllErrors(); }
    int Ticks() { return Eval("len(ticks)").cast<int>(); }
    // A script-made level current, kept by the script as "lvl".
    void MakeLevelCurrent()
    {
        ASSERT_TRUE(Run("lvl = plus.Level()\nplus.setLevel(lvl, 1)\n")) << Errors();
        ASSERT_NE(levels->GetCurrentLevel(), nullptr);
    }
    // A running "Counting" mission kept by the script as "m".
    void StartMission(const std::string& extra = {})
    {
        ASSERT_TRUE(Run("m = Counting()\n" + extra + "plus.setMission(m)\n")) << Errors();
        ASSERT_NE(missions->GetMission(), nullptr);
    }

    std::unique_ptr<UserManager> users;
    std::unique_ptr<MissionManager> missions;
    RecordingDisplay display;
    RecordingResultPage page;
    std::unique_ptr<ScriptSession> scripts;
};

} // namespace bftest
