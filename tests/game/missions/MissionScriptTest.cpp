// Script missions with the real level manager, physics world and scripting engine: the tick clock,
// objectives, zones, the life of a mission held by the manager, and the script functions of the
// mission part of "plus" without their objects.

#include "tests/game/missions/MissionFixture.h"

#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/MissionWrap.h"
#include "services/base/qwDiagnostics.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/terrain/TerrainTestFixture.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

using game::Mission;
using game::MissionManager;
using game::User;

namespace bftest {
namespace {

// A vehicle kind of one box body under the name, for the level's addVehicle.
void RegisterMachine(const TempDir& dir, const std::string& name)
{
    content::ModelBuilder model;
    model.AddBox("body_sim", {2, 4, 1});
    model.AddBody("body_sim", 100.0f);
    std::filesystem::create_directories(dir.Path() / "Test");
    ASSERT_TRUE(model.Save((dir.Path() / "Test/Machine.qmf").string()));
    TestKindConfig config;
    config.model = "Test/Machine.qmf";
    config.wheels = 0;
    RegisterTestKind(name, config);
}

TEST_F(MissionTest, TheTickClockTicksOnceForEveryWholeIntervalPast)
{
    StartMission();
    Mission* mission = missions->GetMission();
    missions->Update(0.6f);
    EXPECT_EQ(Ticks(), 2);
    EXPECT_NEAR(mission->GetAccumulator(), 0.1f, 1e-5f);

    // Exactly one interval is not past it: the tick waits for the next frame.
    ASSERT_TRUE(Run("del ticks[:]\nm2 = Counting()\nplus.setMission(m2)\n"));
    mission = missions->GetMission();
    missions->Update(0.25f);
    EXPECT_EQ(Ticks(), 0);
    missions->Update(0.01f);
    EXPECT_EQ(Ticks(), 1);

    // NaN and negative frames count as nothing.
    const float before = mission->GetAccumulator();
    missions->Update(std::numeric_limits<float>::quiet_NaN());
    missions->Update(-5.0f);
    EXPECT_EQ(mission->GetAccumulator(), before);
    EXPECT_EQ(Ticks(), 1);
    EXPECT_EQ(Errors(), "");
}

class BrokenInterval : public MissionTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BrokenInterval, TicksOncePerUpdateAndSaysSoOnce)
{
    StartMission(std::string("m.tickInterval = ") + GetParam() + "\n");
    for (int i = 0; i < 3; ++i)
        missions->Update(0.01f);
    EXPECT_EQ(Ticks(), 3);
    ASSERT_EQ(scripts->errors.size(), 1u) << Errors();
    EXPECT_NE(scripts->errors[0].find("tickInterval"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(NotPositive, BrokenInterval, ::testing::Values("0", "-1", "float('nan')"));
INSTANTIATE_TEST_SUITE_P(Unreachable, BrokenInterval, ::testing::Values("1e30", "90000"));

// An interval far shorter than a frame: the frame ends after a fixed number of ticks, and the job
// is told once that the rest were dropped. 1e-12 s is too short to count down a frame's time at all.
class ShortInterval : public MissionTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ShortInterval, TicksAFixedNumberOfTimesAFrameAndSaysSoOnce)
{
    StartMission(std::string("m.tickInterval = ") + GetParam() + "\n");
    for (int i = 0; i < 3; ++i)
        missions->Update(1.0f / 30.0f);
    EXPECT_EQ(Ticks(), 3 * Mission::kMaxTicksPerFrame);
    ASSERT_EQ(scripts->errors.size(), 1u) << Errors();
    EXPECT_NE(scripts->errors[0].find("ticks in a frame"), std::string::npos) << Errors();
    EXPECT_LT(missions->GetMission()->GetAccumulator(), 1.0f / 30.0f);
}

INSTANTIATE_TEST_SUITE_P(ShorterThanAFrame, ShortInterval, ::testing::Values("1e-12", "1e-30", "0.001"));

TEST_F(MissionTest, ObjectivesCompleteTheJobUnlessItEndsWithARadioIn)
{
    levels->SetGameMode(MissionManager::kCareerMode);
    StartMission("m.missionEndsWithRadioIn = 1\n");
    ASSERT_TRUE(Run("plus.setObjectives(['Dig', 'Dump', 'Radio in'])\n"
                    "plus.objectiveComplete(0, 1)\n"
                    "plus.objectiveComplete(1, 1)\n"));
    EXPECT_TRUE(missions->GetMission()->AllObjectivesComplete());
    EXPECT_TRUE(page.shown.empty());
    EXPECT_EQ(missions->GetMission()->GetCurrentObjective(), 2);
    EXPECT_EQ(display.Count("ShowObjective 2"), 1);
    EXPECT_TRUE(Eval("plus.isObjectiveComplete(1)").cast<bool>());
    EXPECT_FALSE(Eval("plus.isObjectiveComplete(2)").cast<bool>());
    EXPECT_FALSE(Eval("plus.isObjectiveComplete(7)").cast<bool>());

    // Without the radio-in the last objective ends the job at once, and only once.
    ASSERT_TRUE(Run("m.missionEndsWithRadioIn = 0\nplus.objectiveComplete(2, 1)\nplus.failMission()\n")) << Errors();
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_TRUE(missions->HasEnded());

    EXPECT_TRUE(Raises("plus.setObjectives(5)", "TypeError"));
    Mission empty;
    EXPECT_TRUE(empty.AllObjectivesComplete());
}

// A tip of ten megabytes would cost the display hundreds of megabytes of glyphs: script texts are
// cut to their first kMaxScriptText bytes, on a character's start, and a line says so.
TEST_F(MissionTest, AHugeTipIsCutWithALine)
{
    StartMission("");
    qw::DiagnosticsCapture capture;
    ASSERT_TRUE(Run("plus.showTip('x' * 10**7)\n"));
    ASSERT_FALSE(display.log.empty());
    EXPECT_EQ(display.log.back(), "ShowTip " + std::string(qwPython::kMaxScriptText, 'x'));
    EXPECT_NE(capture.output.find("a script's text of 10000000 bytes was cut to its first 32768 bytes"),
              std::string::npos)
        << capture.output;
    // Cut where a character starts: a two-byte letter across the limit goes whole.
    ASSERT_TRUE(Run("plus.showTip('x' * 32767 + '\\u00e9' * 4)\n"));
    EXPECT_EQ(display.log.back(), "ShowTip " + std::string(32767, 'x'));
    // A text at the limit is left as it is.
    ASSERT_TRUE(Run("plus.showTip('y' * 32768)\n"));
    EXPECT_EQ(display.log.back(), "ShowTip " + std::string(32768, 'y'));
}

TEST_F(MissionTest, TheManagerKeepsAMissionTheScriptDropped)
{
    ASSERT_TRUE(Run("plus.setMission(Counting('alone'))\n"));
    missions->Update(0.3f);
    EXPECT_EQ(Eval("ticks").cast<std::vector<std::string>>(), std::vector<std::string>{"alone"});
    EXPECT_TRUE(Raises("plus.setMission(None)", "TypeError"));
    EXPECT_TRUE(Raises("plus.setMission(5)", "TypeError"));
    missions->Update(0.3f);
    EXPECT_EQ(Ticks(), 2);
}

TEST_F(MissionTest, AMissionReplacedInItsOwnTickLivesUntilTheTickReturns)
{
    ASSERT_TRUE(Run("class Switcher(Counting):\n"
                    "    def Tick(self):\n"
                    "        Counting.Tick(self)\n"
                    "        plus.setMission(Counting('second'))\n"
                    "        self.after = 1\n"
                    "        return 1\n"
                    "plus.setMission(Switcher('first'))\n"));
    missions->Update(1.0f); // four intervals: the first mission stops after its first tick
    EXPECT_EQ(Eval("ticks").cast<std::vector<std::string>>(), std::vector<std::string>{"first"});
    missions->Update(0.3f);
    EXPECT_EQ(Eval("ticks").cast<std::vector<std::string>>(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(MissionTest, ClearingRunsTheScriptsClearAndLetsTheMissionGo)
{
    ASSERT_TRUE(Run("import weakref\n"
                    "cleared = []\n"
                    "Missions.clearMission = lambda: cleared.append(1)\n"
                    "plus.setMission(Counting())\n"
                    "gone = weakref.ref(Missions._running[0]) if Missions._running else None\n"));
    ASSERT_TRUE(Run("m = Counting()\nwatch = weakref.ref(m)\nplus.setMission(m)\ndel m\n"));
    missions->ClearMission();
    EXPECT_EQ(Eval("len(cleared)").cast<int>(), 1);
    EXPECT_EQ(missions->GetMission(), nullptr);
    EXPECT_TRUE(Eval("watch() is None").cast<bool>());
    missions->ClearMission(); // nothing runs: the scripts are not asked again
    EXPECT_EQ(Eval("len(cleared)").cast<int>(), 1);
}

TEST_F(MissionTest, AMissionRunningAtShutdownGoesBeforeTheInterpreter)
{
    StartMission("m.tickInterval = 0.1\n");
    ASSERT_TRUE(Run("del m\n"));
    scripts.reset(); // ASan sees any late release of the script object
    EXPECT_EQ(missions->GetMission(), nullptr);
    missions->Update(1.0f);
}

TEST_F(MissionTest, ZonesReportWhatEntersAndLeavesThem)
{
    MakeLevelCurrent();
    StartMission();
    // A zone over y 4 .. 6 that a dropped box falls through.
    ASSERT_TRUE(Run("plus.addZone(3, (4, 2, 4), (0, 5, 0), m)\n")) << Errors();
    qwLevel* level = levels->GetCurrentLevel();
    ASSERT_EQ(level->Objects().ZoneBodies().size(), 1u);
    kit::RigidBody* zone = level->Objects().ZoneBodies()[0];
    EXPECT_TRUE(zone->IsPhantomBody());
    EXPECT_EQ(missions->GetMission()->GetZone(3), zone);

    AddBox(*level, {0, 9, 0});
    Play(120);
    ASSERT_EQ(Eval("len(zoneEvents)").cast<int>(), 2) << Errors();
    EXPECT_TRUE(Eval("zoneEvents[0][1:] == (3, 1) and zoneEvents[1][1:] == (3, -1)").cast<bool>());
    EXPECT_TRUE(
        Eval("type(zoneEvents[0][0]) is plus.PhysicalObject and zoneEvents[0][0] == zoneEvents[1][0]").cast<bool>());

    // None makes no zone.
    ASSERT_TRUE(Run("plus.addZone(4, (1, 1, 1), (0, 0, 0), None)\n"));
    EXPECT_EQ(level->Objects().ZoneBodies().size(), 1u);
}

TEST_F(MissionTest, TheLastObjectiveDoneInAZoneEventEndsTheJobOnce)
{
    levels->SetGameMode(MissionManager::kCareerMode);
    MakeLevelCurrent();
    StartMission("def arrived(self, obj, zone, direction):\n"
                 "    plus.objectiveComplete(0, 1)\n"
                 "    plus.failMission()\n"
                 "    return 1\n"
                 "Counting.ZoneEvent = arrived\n");
    ASSERT_TRUE(Run("plus.setObjectives(['Arrive'])\nplus.addZone(3, (4, 2, 4), (0, 5, 0), m)\n")) << Errors();
    AddBox(*levels->GetCurrentLevel(), {0, 9, 0});
    Play(120);
    ASSERT_EQ(page.shown.size(), 1u) << Errors();
    EXPECT_NE(missions->GetMission(), nullptr); // kept until the next mission or clear
    EXPECT_EQ(Errors(), "");
}

TEST_F(MissionTest, AVehicleInAZoneIsTheVehicleScriptsKnow)
{
    RegisterMachine(dir, "ZoneTestMachine");
    MakeLevelCurrent();
    StartMission();
    ASSERT_TRUE(Run("car = plus.addVehicle('ZoneTestMachine', (10.0, 20.0))\n"
                    "plus.addZone(7, (20, 20, 20), (10, 0, 20), m)\n"))
        << Errors();
    Play(5);
    ASSERT_GE(Eval("len(zoneEvents)").cast<int>(), 1) << Errors();
    EXPECT_TRUE(Eval("zoneEvents[0][0] == plus.getVehicle(0) and zoneEvents[0][1:] == (7, 1)").cast<bool>());
}

// A wheeled machine of the sample car's model, registered under the name.
void RegisterCar(const TempDir& dir, const std::string& name)
{
    const std::filesystem::path folder = dir.Path() / "Test";
    std::filesystem::create_directories(folder);
    WriteVehicleModel((folder / "Car.qmf").string());
    TestKindConfig config;
    config.model = "Test/Car.qmf";
    RegisterTestKind(name, config);
}

// Every machine of the level is watched: the one in use, one parked and not in use, one added
// after the zone was made, and two at once in the zone; a machine set down by code stays where it
// was put, even the one in use, which holds itself where it stands.
TEST_F(MissionTest, AZoneReportsEveryMachineHoweverItCameAndWhicheverIsInUse)
{
    RegisterCar(dir, "ZoneCar");
    MakeLevelCurrent();
    // Flat ground 128 m a side, which a parked machine's hold anchors to.
    dir.Write("height.bmp", terrain_test::HeightMapBmp(33, 33, [](int, int) { return 0; }));
    dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    qwLevel& level = *levels->GetCurrentLevel();
    ASSERT_TRUE(level.AddTerrain("height.bmp", 128, 10, 128, "", "detail.bmp", 1, 3, ""));
    const float ground = level.GetHeight(64, 64);
    StartMission("def tally(self, obj, zone, direction):\n"
                 "    inside.setdefault(obj, 0)\n"
                 "    inside[obj] += direction\n"
                 "    zoneEvents.append((obj, zone, direction))\n"
                 "    return 1\n"
                 "inside = {}\n"
                 "Counting.ZoneEvent = tally\n");
    ASSERT_TRUE(Run("used = plus.addVehicle('ZoneCar', (64.0, 64.0))\n"
                    "parked = plus.addVehicle('ZoneCar', (64.0, 94.0))\n"
                    "plus.addZone(7, (10, 6, 10), (64, " +
                    std::to_string(ground) +
                    ", 64), m)\n"
                    "late = plus.addVehicle('ZoneCar', (64.0, 124.0))\n"))
        << Errors();
    ASSERT_EQ(level.Vehicles().Count(), 3);
    qwVehicle* used = levels->GetVehicle(0);
    qwVehicle* parked = levels->GetVehicle(1);
    qwVehicle* late = levels->GetVehicle(2);
    // Only the first is driven, as the display has it.
    parked->SetControlsEnabled(false);
    late->SetControlsEnabled(false);
    Play(30);
    EXPECT_TRUE(
        Eval("inside.get(used, 0) > 0 and inside.get(parked, 0) == 0 and inside.get(late, 0) == 0").cast<bool>())
        << Errors();

    // The parked one, set down in the zone beside the one in use: both are in it at once.
    parked->Translate(4.0f, 0.0f, -30.0f);
    Play(30);
    EXPECT_TRUE(Eval("inside.get(used, 0) > 0 and inside.get(parked, 0) > 0").cast<bool>()) << Errors();
    // The one added after the zone, set down in it; the parked one taken out again.
    late->Translate(-4.0f, 0.0f, -60.0f);
    parked->Translate(0.0f, 0.0f, 30.0f);
    Play(30);
    EXPECT_TRUE(Eval("inside.get(late, 0) > 0 and inside.get(parked, 0) == 0 and inside.get(used, 0) > 0").cast<bool>())
        << Errors();
    // The one in use, parked and holding where it stood, set down outside: it stays there, and
    // holds again.
    ASSERT_TRUE(used->IsHoldActive());
    used->Translate(0.0f, 0.0f, -30.0f);
    Play(60);
    EXPECT_TRUE(Eval("inside.get(used, 0) == 0 and inside.get(late, 0) > 0").cast<bool>()) << Errors();
    EXPECT_LT(used->GetFirstBody()->GetRigidBody()->GetPosition().z, 40.0f);
    EXPECT_TRUE(used->IsHoldActive());
    EXPECT_EQ(Errors(), "");
}

// Handles of every kind compare and hash as the objects they name, in the zone event itself, with
// a prop, a dirt clump and two machines in the zone at once: nothing raises.
TEST_F(MissionTest, HandlesOfEveryKindCompareAndHashInAZoneEvent)
{
    RegisterCar(dir, "HandleCar");
    MakeLevelCurrent();
    qwLevel& level = *levels->GetCurrentLevel();
    WriteBox("M/Ground.qmf", {200, 1, 200}, 0.0f);
    ASSERT_NE(AddBox(level, {0, -1.5f, 0}, "M/Ground.qmf"), nullptr);
    StartMission("def compare(self, obj, zone, direction):\n"
                 "    kinds.add(type(obj).__name__)\n"
                 "    seen[obj] = seen.get(obj, 0) + 1\n"
                 "    checks.append((obj == crane, crane == obj, obj != crane, {crane: 1}[crane], obj == 5,\n"
                 "                   obj == None, obj == plus.getLevel(), hash(obj) == hash(obj)))\n"
                 "    return 1\n"
                 "kinds = set()\n"
                 "seen = {}\n"
                 "checks = []\n"
                 "Counting.ZoneEvent = compare\n");
    ASSERT_TRUE(Run("crane = plus.addVehicle('HandleCar', (0.0, 0.0))\n"
                    "truck = plus.addVehicle('HandleCar', (3.0, 0.0))\n"
                    "plus.addZone(9, (12, 4, 12), (0, 1.5, 0), m)\n"))
        << Errors();
    PhysicalObject* crate = AddBox(level, {-3, 1.5f, 0});
    ASSERT_NE(crate, nullptr);
    PhysicalObject* clump = AddBox(level, {-3, 1.5f, 3}, "Dirt/Clump.qmf", 20.0f);
    ASSERT_NE(clump, nullptr);
    Play(30);
    ASSERT_TRUE(Eval("kinds == {'Vehicle', 'PhysicalObject'} and len(checks) >= 4").cast<bool>()) << Errors();
    EXPECT_EQ(Errors(), "");
    // The crane equals itself from either side and nothing else; the rest never raised.
    EXPECT_TRUE(Eval("all(c[0] == c[1] and c[0] != c[2] and c[3] == 1 and not c[4] and not c[5] and not c[6] "
                     "and c[7] for c in checks)")
                    .cast<bool>());
    EXPECT_TRUE(Eval("any(c[0] for c in checks) and not all(c[0] for c in checks)").cast<bool>());
    // Each object is one key of the dictionary, whichever handle the zone made for it.
    EXPECT_TRUE(Eval("len(seen) == 4 and crane in seen and truck in seen and crane != truck").cast<bool>());
    // A prop's handle is the prop's however it was made, and never a machine's.
    py::object handles = Eval("[o for o in seen if type(o) is plus.PhysicalObject]");
    ASSERT_EQ(py::len(handles), 2u);
    EXPECT_TRUE(Eval("[o for o in seen if type(o) is plus.PhysicalObject][0] != crane").cast<bool>());
}

TEST_F(MissionTest, AResetLeavesNoZoneAndTheNextMissionsZonesWork)
{
    MakeLevelCurrent();
    StartMission();
    ASSERT_TRUE(Run("plus.addZone(3, (4, 2, 4), (0, 5, 0), m)\n")) << Errors();
    ASSERT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), 1u);
    levels->Reset();
    EXPECT_EQ(missions->GetMission(), nullptr);
    EXPECT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), 0u);

    ASSERT_TRUE(Run("zoneEvents = []\nm = None\n"));
    MakeLevelCurrent();
    StartMission();
    ASSERT_TRUE(Run("plus.addZone(5, (4, 2, 4), (0, 5, 0), m)\n")) << Errors();
    AddBox(*levels->GetCurrentLevel(), {0, 9, 0});
    Play(120);
    using Events = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Eval("[e[1:] for e in zoneEvents]").cast<Events>(), (Events{{5, 1}, {5, -1}}));

    // A mission let go takes its watches along.
    ASSERT_TRUE(Run("plus.addZone(6, (4, 2, 4), (0, 50, 0), m)\nplus.setMission(Counting())\n"));
    EXPECT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), 0u);
}

TEST_F(MissionTest, ScriptsChangeNothingOddLengthPairs)
{
    EXPECT_TRUE(Raises("plus.setAvailableVehicles([0, 'Loader', 1])", "IndexError"));
    EXPECT_EQ(display.Count("SetAvailableVehicles"), 0);
    ASSERT_TRUE(Run("plus.setAvailableVehicles([0, 'Loader', 1, 'Truck'])\n"
                    "plus.setAvailableTools(['Fork', 'Forks', 'Scoop', 'Bucket'])\n"));
    EXPECT_EQ(display.vehicles, (std::map<int, std::string>{{0, "Loader"}, {1, "Truck"}}));
    EXPECT_EQ(display.tools, (std::map<std::string, std::string>{{"Fork", "Forks"}, {"Scoop", "Bucket"}}));
    EXPECT_TRUE(Raises("plus.setAvailableTools(['Fork'])", "IndexError"));
}

// A mission script's wrong input raises an error that names the argument, and changes nothing: no
// objective from the letters of one text, no machine of a misspelt class, no second zone under an
// id, no zone event asked of an id never added, no point cut down from three numbers to two.
struct BadArgument
{
    const char* name;
    const char* statement;
    const char* exception;
    const char* names; // what the error's text names
};

class ABadArgument : public MissionTest, public ::testing::WithParamInterface<BadArgument>
{
};

TEST_P(ABadArgument, RaisesANamedErrorAndChangesNothing)
{
    const BadArgument& c = GetParam();
    RegisterMachine(dir, "BadArgumentMachine");
    MakeLevelCurrent();
    StartMission();
    ASSERT_TRUE(Run("plus.setObjectives(['Arrive'])\nplus.addZone(1, (4, 2, 4), (0, 5, 0), m)\n")) << Errors();
    ASSERT_TRUE(Run(std::string("message = ''\ntry:\n    ") + c.statement + "\nexcept " + c.exception +
                    " as e:\n    message = str(e)\n"))
        << Errors();
    const std::string message = Eval("message").cast<std::string>();
    EXPECT_NE(message.find(c.names), std::string::npos) << c.statement << ": \"" << message << "\"";
    EXPECT_EQ(missions->GetMission()->GetObjectives().size(), 1u);
    EXPECT_EQ(missions->GetMission()->GetZoneCount(), 1u);
    EXPECT_EQ(levels->GetCurrentLevel()->Vehicles().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MissionApi, ABadArgument,
    ::testing::Values(
        BadArgument{"ObjectivesAsOneText", "plus.setObjectives('Dig the trench')", "TypeError", "texts must be a list"},
        BadArgument{"AnObjectiveThatIsNoText", "plus.setObjectives(['Dig', 3])", "TypeError", "texts[1]"},
        BadArgument{"AMisspeltMachine", "plus.addVehicle('BadArgumentMachin', (0.0, 0.0))", "ValueError",
                    "className 'BadArgumentMachin'"},
        BadArgument{"AMisspeltTurnedMachine", "plus.addVehicleWithRotation('Bulldozr', (0.0, 0.0), (0.0, 0.0, 0.0))",
                    "ValueError", "className 'Bulldozr'"},
        BadArgument{"AZoneAddedTwice", "plus.addZone(1, (4, 2, 4), (0, 5, 0), m)", "ValueError", "zoneId 1"},
        BadArgument{"AZoneNeverAdded", "plus.pinTypeInZone(1, 4, 2)", "ValueError", "zoneId 2"},
        BadArgument{"APhantomZoneNeverAdded", "plus.phantomTypeInZone(1, 4, 7)", "ValueError", "zoneId 7"},
        BadArgument{"ALockdownZoneNeverAdded", "plus.lockdownTypeInZone(0.5, 0, 1, 0, 4, 7)", "ValueError", "zoneId 7"},
        BadArgument{"APointOfThreeNumbers", "plus.addVehicle('BadArgumentMachine', (1.0, 2.0, 3.0))", "IndexError",
                    "position must be a sequence of 2 numbers"},
        BadArgument{"APointOfOneNumber", "plus.addVehicle('BadArgumentMachine', (1.0,))", "IndexError",
                    "position must be a sequence of 2 numbers"},
        BadArgument{"APointThatIsNoSequence", "plus.addVehicle('BadArgumentMachine', 5)", "TypeError", "position"},
        BadArgument{"AZoneOfTwoNumbers", "plus.addZone(2, (4, 2), (0, 5, 0), m)", "IndexError",
                    "size must be a sequence of 3 numbers"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every function of the mission part with nothing to act on: no display, no mission, no zone, no
// or a dead vehicle. Each one does nothing and answers its empty value.
struct EmptyCall
{
    const char* call;
    const char* expected; // the repr of the result
};

class WithoutTheirObjects : public MissionTest, public ::testing::WithParamInterface<EmptyCall>
{
};

TEST_P(WithoutTheirObjects, DoNothingAndAnswerEmpty)
{
    game::SetGameDisplay(&*levels, nullptr);
    const EmptyCall& c = GetParam();
    ASSERT_TRUE(Run(std::string("result = repr(") + c.call + ")\n")) << Errors();
    EXPECT_EQ(Eval("result").cast<std::string>(), c.expected) << c.call;
    // Ending a job without a mission scores and records nothing.
    for (const auto& shown : page.shown)
        EXPECT_EQ(shown.record, User::MissionScore{}) << c.call;
}

INSTANTIATE_TEST_SUITE_P(
    MissionApi, WithoutTheirObjects,
    ::testing::Values(
        EmptyCall{"plus.lastSelectedCamera()", "0"}, EmptyCall{"plus.animationCamera()", "None"},
        EmptyCall{"plus.enumMission(plus.MissionDetail())", "None"}, EmptyCall{"plus.endMission()", "None"},
        EmptyCall{"plus.objectiveComplete(0, 1)", "None"}, EmptyCall{"plus.setObjectives(['a'])", "None"},
        EmptyCall{"plus.showObjective()", "None"}, EmptyCall{"plus.showTip('x')", "None"},
        EmptyCall{"plus.isObjectiveComplete(0)", "False"}, EmptyCall{"plus.resetClock()", "None"},
        EmptyCall{"plus.setTimer(5.0)", "None"}, EmptyCall{"plus.showTimer(1)", "None"},
        EmptyCall{"plus.getTimeRemaining()", "0.0"}, EmptyCall{"plus.enableSwitchVehicle(1)", "None"},
        EmptyCall{"plus.getCurrentVehicle()", "0"}, EmptyCall{"plus.setAvailableVehicles([0, 'a'])", "None"},
        EmptyCall{"plus.enableSwitchTool(1)", "None"}, EmptyCall{"plus.setAvailableTools(['a', 'b'])", "None"},
        EmptyCall{"plus.disableEscape(1, 2.0)", "None"}, EmptyCall{"plus.getDirtAmount(None)", "0.0"},
        EmptyCall{"plus.setDirtAmount(None, 3.0)", "None"}, EmptyCall{"plus.getVehicleStatus(None)", "0"},
        EmptyCall{"plus.getBedStatus(None)", "0"}, EmptyCall{"plus.getBladeStatus(None)", "0"},
        EmptyCall{"plus.getArmStatus(None)", "0"}, EmptyCall{"plus.getScoopStatus(None)", "0"},
        EmptyCall{"plus.getExtenderStatus(None)", "0"}, EmptyCall{"plus.getOutriggerStatus(None)", "0"},
        EmptyCall{"plus.getCableStatus(None)", "0"}, EmptyCall{"plus.getHookStatus(None)", "0"},
        EmptyCall{"plus.getCabRotation(None)", "0.0"}, EmptyCall{"plus.raiseArm(None, 1, 5)", "None"},
        EmptyCall{"plus.tiltScoop(None, 1, 5)", "None"}, EmptyCall{"plus.drive(None, 1, 5)", "None"},
        EmptyCall{"plus.brake(None, 1, 5)", "None"}, EmptyCall{"plus.park(None, 1)", "None"},
        EmptyCall{"plus.soundOn(None, 1)", "None"}, EmptyCall{"plus.unhook(None)", "False"},
        EmptyCall{"plus.activateMovementConstraints(None)", "False"}, EmptyCall{"plus.stopAllSounds(None)", "None"},
        EmptyCall{"plus.stopAllControls(None)", "None"}, EmptyCall{"plus.isBuildingDown()", "False"},
        EmptyCall{"plus.getTerrainScore()", "0.0"}, EmptyCall{"plus.pinTypeInZone(1, 4, 3)", "None"},
        EmptyCall{"plus.phantomTypeInZone(1, 4, 3)", "None"},
        EmptyCall{"plus.lockdownTypeInZone(0.5, 0, 1, 0, 4, 3)", "None"}, EmptyCall{"plus.failMission()", "None"},
        EmptyCall{"plus.introComplete()", "None"},
        EmptyCall{"plus.addZone(1, (1, 1, 1), (0, 0, 0), Counting())", "None"}));

// The difficulty names the job details' marks: a script reads the current player's, easy with no
// player (as the career's clock then times the job), medium with no players at all.
TEST_F(MissionTest, GetDifficultyNamesThePlayersDifficultyAsTheMarksAre)
{
    EXPECT_EQ(Eval("plus.getDifficulty()").cast<std::string>(), "easy") << "no current player";
    auto player = std::make_shared<User>(3, "Reader");
    users->AddUser(player);
    users->SelectUser(3);
    const std::pair<int, const char*> cases[] = {{User::kEasy, "easy"}, {User::kMedium, "med"}, {User::kHard, "hard"}};
    for (const auto& [difficulty, prefix] : cases) {
        player->SetDifficulty(difficulty);
        EXPECT_EQ(Eval("plus.getDifficulty()").cast<std::string>(), prefix);
        EXPECT_TRUE(Run("d = plus.MissionDetail()\nd." + std::string(prefix) +
                        "_speedfail = 7\n"
                        "marked = getattr(d, plus.getDifficulty() + '_speedfail')\n"))
            << Errors();
        EXPECT_EQ(Eval("marked").cast<int>(), 7) << prefix;
    }
    users.reset();
    EXPECT_EQ(Eval("plus.getDifficulty()").cast<std::string>(), "med") << "no players";
}

TEST_F(MissionTest, ADeadVehicleHandleActsLikeNone)
{
    RegisterMachine(dir, "DeadTestMachine");
    MakeLevelCurrent();
    ASSERT_TRUE(Run("car = plus.addVehicle('DeadTestMachine', (10.0, 20.0))\nplus.park(car, 1)\n")) << Errors();
    qwVehicle* vehicle = levels->GetVehicle(0);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(vehicle->IsParkingBrakeEngaged());
    qwRefPtr<qwVehicle> keep(vehicle);
    ASSERT_TRUE(Run("plus.removeVehicles()\nplus.park(car, 0)\nstatus = plus.getVehicleStatus(car)\n")) << Errors();
    EXPECT_TRUE(keep->IsParkingBrakeEngaged());
    EXPECT_EQ(Eval("status").cast<int>(), 0);
}

} // namespace
} // namespace bftest
