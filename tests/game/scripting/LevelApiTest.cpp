// The jobsite part of the script module "plus" with the real level manager, levels, physics world
// and vehicle factory: jobsite scripts listed and built, script subclasses naming cameras, the
// joint life of a script-made level, vehicle handles, rotations and argument errors.

#include "tests/game/scripting/ScriptFixture.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/level/LevelFixture.h"
#include "tests/world/terrain/TerrainTestFixture.h"

#include "game/missions/IntroCameras.h"
#include "game/scripting/bindings/LevelWrap.h"
#include "platform/physics/Types.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwCameraAnimation.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/dirt/DirtClump.h"
#include "world/dirt/MagicDirt.h"
#include "world/props/qwModelHandler.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "world/sky/qwArrow.h"
#include "world/sky/qwFlare.h"
#include "world/sky/qwOctagon.h"
#include "world/sky/qwSkyBox.h"
#include "world/sky/qwSun.h"
#include "world/terrain/qwTerrain.h"

#include <chrono>

namespace bftest {
namespace {

// The kind registered in SetUp under this name is the one the jobsite scripts, the vehicle calls
// and the argument-error cases add by name. Several of those cases spell it out literally, so
// renaming it means changing them too.
constexpr const char* kMachine = "ScriptTestMachine";

// A jobsite script: a Level subclass with the given class body, registered under the id with a
// build function that makes it current, shows it and adds one machine.
std::string SiteScript(int id, const std::string& name, const std::string& classBody = "    pass\n")
{
    // The id, as text, names the subclass (Site1, Site2, …) and is also the detail's id. The name
    // fills level.name, detail.name, the preview "<name>.bmp" and the description "The <name>
    // jobsite". For example, SiteScript(2, "Beta") gives class Site2 with preview Beta.bmp and
    // description "The Beta jobsite", which is what the listing test expects.
    const std::string n = std::to_string(id);
    // classBody is pasted straight after __init__, so every line of it must be indented by four
    // spaces, as the default "    pass\n" is. build() makes the level current with setLevel(level,
    // 1), shows it and adds the machine at (10, 20) before returning the level to the manager.
    return "import plus, Levels\n"
           "class Site" +
           n +
           "(plus.Level):\n"
           "    def __init__(self):\n"
           "        plus.Level.__init__(self)\n" +
           classBody +
           "def build():\n"
           "    level = Site" +
           n +
           "()\n"
           "    level.name = '" +
           name +
           "'\n"
           "    plus.setLevel(level, 1)\n"
           "    plus.showLevel(level)\n"
           "    plus.addVehicle('" +
           kMachine +
           "', (10.0, 20.0))\n"
           "    return level\n"
           "detail = plus.LevelDetail()\n"
           "detail.id = " +
           n +
           "\n"
           "detail.name = '" +
           name +
           "'\n"
           "detail.preview = '" +
           name +
           ".bmp'\n"
           "detail.description = 'The " +
           name +
           " jobsite'\n"
           "Levels.register(detail, build)\n";
}

// Adds to the level fixture a script session started like the game over the test folder, plus
// helpers that compile jobsite scripts and make a script subclass of plus.Level current.
class LevelApi : public LevelTest
{
protected:
    // The base SetUp runs first so the test folder, level manager and physics world exist before
    // the machine model is written and its kind registered. The session is started last, after the
    // kind and the model files it uses are in place.
    void SetUp() override
    {
        LevelTest::SetUp();
        content::ModelBuilder model;
        // The machine has two boxed bodies. The 100 kg "body_sim" is the one whose rotation the
        // rotation test compares. The 50 kg "base_body" is lowered by 1 along z, and the jobsite
        // test reads its position.
        model.AddBox("body_sim", {2, 4, 1});
        model.AddBody("body_sim", 100.0f);
        model.AddBox("base_body", {2, 4, 0.5f}, {0, 0, -1});
        model.AddBody("base_body", 50.0f, {0, 0, -1});
        // Creates the Test folder before Save writes Machine.qmf into it.
        std::filesystem::create_directories(dir.Path() / "Test");
        ASSERT_TRUE(model.Save((dir.Path() / "Test/Machine.qmf").string()));
        TestKindConfig config;
        config.model = "Test/Machine.qmf";
        config.wheels = 0;
        RegisterTestKind(kMachine, config);
        // m.qmf is the model the physical-object calls add.
        WriteBox("m.qmf");
        scripts = std::make_unique<ScriptSession>();
        ASSERT_TRUE(scripts->StartLikeTheGame(dir)) << scripts->AllErrors();
    }

    // The session is ended first, while the levels its script objects may still refer to exist.
    // The file manager singleton is then deleted, before the base teardown takes down the levels.
    void TearDown() override
    {
        scripts.reset();
        delete qwSingleton<qwFileManager>::GetInstance();
        LevelTest::TearDown();
    }

    bool Run(const std::string& source) { return scripts->Run(source); }
    static py::object Eval(const std::string& expression) { return ScriptSession::Eval(expression); }
    // All the errors the session has reported. Most tests expect this to be empty, to show that
    // nothing failed quietly along the way.
    std::string Errors() const { return scripts->AllErrors(); }

    // Writes the script and compiles it as the game does.
    void Compile(const std::string& file, const std::string& source)
    {
        // The file is written with a forward slash but compiled under a backslash path with the
        // module name "Levels", which is the form the game passes to the engine.
        dir.Write("Levels/" + file, source);
        ASSERT_TRUE(scripts->engine->CompileScript("Levels\\" + file, "Levels")) << Errors();
    }

    // A level of a subclass with that body, made current by the script (kept as "lvl").
    void MakeCurrent(const std::string& classBody, int deletePrevious = 1)
    {
        // Each call defines the class Sub afresh and rebinds lvl, so a test can call this more
        // than once. deletePrevious goes through as setLevel's second argument: 1 replaces the
        // current level, 0 keeps it loaded.
        ASSERT_TRUE(Run("class Sub(plus.Level):\n" + classBody + "lvl = Sub()\nplus.setLevel(lvl, " +
                        std::to_string(deletePrevious) + ")\n"))
            << Errors();
    }

    // Held by pointer so that TearDown can end the session before the fixture's levels go.
    std::unique_ptr<ScriptSession> scripts;
};

// B.py is compiled before A.py, yet Alpha, with id 1, is listed first.
TEST_F(LevelApi, JobsitesAreListedAndBuiltByTheirScripts)
{
    Compile("B.py", SiteScript(2, "Beta"));
    Compile("A.py", SiteScript(1, "Alpha"));
    const auto& available = levels->EnumAvailable();
    ASSERT_EQ(available.size(), 2u);
    EXPECT_EQ(available[0], (qwLevelMgr::LevelDetail{"Alpha", "Alpha.bmp", "The Alpha jobsite", 1}));
    EXPECT_EQ(available[1], (qwLevelMgr::LevelDetail{"Beta", "Beta.bmp", "The Beta jobsite", 2}));

    // Creating the second entry runs Beta's build(), which sets the current level, shows it and
    // adds one machine.
    levels->CreateLevel(available[1]);
    qwLevel* level = levels->GetCurrentLevel();
    ASSERT_NE(level, nullptr) << Errors();
    EXPECT_EQ(level->name, "Beta");
    EXPECT_TRUE(level->Scene().IsShown());
    ASSERT_EQ(level->Vehicles().Count(), 1);
    const qwVector3 base = level->GetVehicle(0)->FindBody("base_body")->GetRigidBody()->GetPosition();
    EXPECT_NEAR(base.x, 10.0f, 1e-4f);
    // The machine's base body rests 0.2 above the ground height at the spot the script gave.
    EXPECT_NEAR(base.y, level->GetHeight(10.0f, 20.0f) + 0.2f, 1e-4f);
    EXPECT_NEAR(base.z, 20.0f, 1e-4f);
    EXPECT_TRUE(Eval("plus.getLevel().name == 'Beta'").cast<bool>());
    EXPECT_EQ(Errors(), "");
}

// C.py registers an object that is not a LevelDetail, so the registration raises. Alpha, announced
// before it, must stay listed.
TEST_F(LevelApi, AnAnnouncementThatFailsHalfwayKeepsWhatCameBefore)
{
    Compile("A.py", SiteScript(1, "Alpha"));
    Compile("C.py", "import plus, Levels\n"
                    "class Bad:\n    id = 3\n"
                    "Levels.register(Bad(), None)\n");
    EXPECT_EQ(levels->EnumAvailable().size(), 1u);
    EXPECT_NE(Errors().find("TypeError"), std::string::npos) << "enumLevel refuses what is not a LevelDetail";
    // After that failure the interpreter still runs new code.
    EXPECT_TRUE(Run("before = len(plus.LevelDetail.__name__)\n"));
}

// One override case of NextStaticCamera. name becomes the test's suffix, classBody is Sub's body,
// expected is what the manager returns, and reported says whether a traceback must appear in the
// errors.
struct CameraCase
{
    const char* name;
    const char* classBody;
    const char* expected;
    bool reported;
};

class CameraNames : public LevelApi, public ::testing::WithParamInterface<CameraCase>
{
};

// The manager asks its current level, and that call reaches the Python override. A raised
// exception gives "", a returned 42 gives "42", None gives "" without a report, and the base
// method gives "", so "Base" is returned.
TEST_P(CameraNames, ComeFromTheScriptSubclass)
{
    MakeCurrent(GetParam().classBody);
    EXPECT_EQ(levels->NextStaticCamera(), GetParam().expected);
    if (GetParam().reported)
        EXPECT_NE(Errors().find("Traceback"), std::string::npos);
    else
        EXPECT_EQ(Errors(), "");
    // Even when the override raised, no Python error may be left pending after the manager's call.
    EXPECT_FALSE(PyErr_Occurred());
}

INSTANTIATE_TEST_SUITE_P(
    Overrides, CameraNames,
    ::testing::Values(
        CameraCase{"Overridden", "    def NextStaticCamera(self):\n        return 'Gate'\n", "Gate", false},
        CameraCase{"NotOverridden", "    pass\n", "", false},
        CameraCase{"CallsTheBase",
                   "    def NextStaticCamera(self):\n"
                   "        return plus.Level.NextStaticCamera(self) + 'Base'\n",
                   "Base", false},
        CameraCase{"Raises", "    def NextStaticCamera(self):\n        raise RuntimeError('no camera')\n", "", true},
        CameraCase{"NotAString", "    def NextStaticCamera(self):\n        return 42\n", "42", false},
        CameraCase{"None", "    def NextStaticCamera(self):\n        return None\n", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only LastWatchCamera is overridden here, so NextWatchCamera falls back to the level's own "".
TEST_F(LevelApi, OtherCameraNamesAndTheBaseMethods)
{
    MakeCurrent("    def LastWatchCamera(self):\n        return 'Crane'\n");
    EXPECT_EQ(levels->LastWatchCamera(), "Crane");
    EXPECT_EQ(levels->NextWatchCamera(), "");
    // Called on the script object, the base methods give the level's own "" without recursion.
    EXPECT_TRUE(Eval("lvl.NextStaticCamera() == '' and lvl.LastWatchCamera() == 'Crane'").cast<bool>());
    EXPECT_EQ(Errors(), "");
}

// The script drops both of its names and forces a collection. The level object and the camera
// attribute set on it must survive because the manager holds the object it was given by setLevel.
TEST_F(LevelApi, TheManagerKeepsTheScriptObjectOfItsCurrentLevel)
{
    MakeCurrent("    def NextStaticCamera(self):\n        return self.camera\n");
    EXPECT_TRUE(Run("lvl.camera = 'Tower'\nkept = lvl\ndel lvl\nimport gc\ngc.collect()\n"));
    EXPECT_TRUE(Eval("plus.getLevel() is kept").cast<bool>()) << "the object passed to setLevel";
    EXPECT_TRUE(Run("del kept\ngc.collect()\n"));
    ASSERT_NE(levels->GetCurrentLevel(), nullptr);
    EXPECT_EQ(levels->NextStaticCamera(), "Tower") << "the overrides still run";
    EXPECT_EQ(Errors(), "");
}

// Reset clears the manager's current level but must not free the C++ level while the script's lvl
// refers to it. The level is marked destroyed instead, and calls on it do nothing: GetHeight
// returns -1.0, and DumpRoadwayDebris leaves the debris off.
TEST_F(LevelApi, ALevelTheScriptKeepsIsTornDownOnceByTheManager)
{
    MakeCurrent("    pass\n");
    std::weak_ptr<qwLevel> level = levels->GetCurrentLevel()->weak_from_this();
    levels->Reset();
    EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    ASSERT_FALSE(level.expired()) << "the script still holds it";
    EXPECT_TRUE(level.lock()->IsDestroyed());
    EXPECT_TRUE(Run("height = lvl.GetHeight(1.0, 1.0)\nlvl.AddHopper(1.0, 2.0, 30.0)\nlvl.DumpRoadwayDebris()\n"));
    EXPECT_FLOAT_EQ(Eval("height").cast<float>(), -1.0f);
    EXPECT_FALSE(level.lock()->Props().IsRoadwayDebrisOn());
    EXPECT_TRUE(Eval("plus.getLevel() is None").cast<bool>());
    // Once lvl is deleted and collected, the weak pointer expires, so the script held the last
    // reference.
    EXPECT_TRUE(Run("del lvl\nimport gc\ngc.collect()\n"));
    EXPECT_TRUE(level.expired());
    EXPECT_EQ(Errors(), "");
}

// The __del__ writes a file. It can only do so if Shutdown drops the manager's hold on the current
// level while the interpreter still runs Python code.
TEST_F(LevelApi, ShutdownReleasesTheCurrentLevelsScriptObjectBeforeFinalising)
{
    MakeCurrent("    def __del__(self):\n"
                "        open('released.txt', 'w').write('level released')\n");
    ASSERT_TRUE(Run("del lvl\n"));
    ASSERT_NE(levels->GetCurrentLevel(), nullptr) << "the manager's hold keeps it";
    scripts->engine->Shutdown();
    EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    EXPECT_EQ(ReadFileText(dir.Path() / "released.txt"), "level released");
}

// Replacing a with b (flag 1) tears a down, so a's height query gives -1.0.
TEST_F(LevelApi, ReplacingTheCurrentLevelTearsItDown)
{
    EXPECT_TRUE(Run("a = plus.Level()\nb = plus.Level()\nplus.setLevel(a, 1)\nplus.setLevel(b, 1)\n"
                    "height = a.GetHeight(0.0, 0.0)\n"));
    EXPECT_FLOAT_EQ(Eval("height").cast<float>(), -1.0f);
    EXPECT_TRUE(Eval("plus.getLevel() is b").cast<bool>());

    // Kept: both stay alive and listed.
    EXPECT_TRUE(Run("c = plus.Level()\nd = plus.Level()\nplus.setLevel(c, 0)\nplus.setLevel(d, 0)\n"));
    EXPECT_TRUE(Eval("plus.getLevel() is d").cast<bool>());
    EXPECT_EQ(levels->GetLoadedLevels().size(), 2u) << "c and d; b replaced a and was not listed";
    EXPECT_FALSE(levels->GetLoadedLevels()[0]->IsDestroyed());
    EXPECT_TRUE(Eval("b.GetHeight(0.0, 0.0) == -1.0 and plus.getLevel() is d").cast<bool>());
    EXPECT_EQ(Errors(), "");
}

// Two handles to one vehicle compare equal and hash alike. An index past the end gives None from
// getVehicle, and removeVehicle(7) on a level with one vehicle reports nothing.
TEST_F(LevelApi, VehicleHandlesActLikeNoneOnceTheirVehicleIsGone)
{
    MakeCurrent("    pass\n");
    ASSERT_TRUE(Run("v = plus.addVehicle('" + std::string(kMachine) +
                    "', (0.0, 0.0))\n"
                    "same = plus.getVehicle(0)\n"
                    "equal = (v == same, hash(v) == hash(same))\n"
                    "missing = plus.getVehicle(5)\n"
                    "plus.removeVehicle(7)\n"))
        << Errors();
    EXPECT_TRUE(Eval("equal == (True, True)").cast<bool>());
    EXPECT_TRUE(Eval("missing is None").cast<bool>());
    // A class the factory does not know is the script's mistake, said by name.
    EXPECT_TRUE(scripts->Raises("plus.addVehicle('NoSuchKind', (0.0, 0.0))", "ValueError"));
    qwVehicle* vehicle = levels->GetVehicle(0);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(levels->GetCurrentLevel()->Vehicles().Count(), 1);

    // The enable flag is taken as 0 or as True.
    EXPECT_TRUE(Run("plus.enableVehicleControls(v, 0)\n"));
    EXPECT_FALSE(vehicle->GetControlsEnabled());
    EXPECT_TRUE(Run("plus.enableVehicleControls(v, True)\n"));
    EXPECT_TRUE(vehicle->GetControlsEnabled());

    // Removed from its level: the kept handle still holds the vehicle, and changes nothing.
    EXPECT_TRUE(Run("plus.removeVehicle(0)\n"
                    "plus.enableVehicleControls(v, 0)\nplus.setPinned(v, 1)\nplus.setPhantom(same, 1)\n"
                    "plus.enableVehicleControls(None, 0)\n"));
    EXPECT_EQ(levels->GetCurrentLevel()->Vehicles().Count(), 0);
    EXPECT_TRUE(vehicle->GetControlsEnabled());
    EXPECT_TRUE(Run("del v, same\n"));
    EXPECT_EQ(Errors(), "");
}

// Two unit quaternions describe the same rotation when their dot product is +1 or −1, because q
// and −q are the same turn; the absolute value covers both signs.
void ExpectSameRotation(const qwQuaternion& a, const qwQuaternion& b)
{
    EXPECT_NEAR(std::fabs(a.w * b.w + Dot(a.v, b.v)), 1.0f, 1e-5f);
}

// Physical objects take degrees. 90 × 0.017453289 ≈ 1.5707964 rad is a quarter yaw turn about y.
// Both objects are raised by 0.1, so y = 2 becomes 2.1. The object added with a rotation is left
// inactive, and the plain one is active.
TEST_F(LevelApi, RotationsAreYawPitchRollInTheirUnits)
{
    MakeCurrent("    pass\n");
    qwLevel& level = *levels->GetCurrentLevel();
    ASSERT_TRUE(Run("plus.addPhysicalObjectWithEulerRotation('m.qmf', (1, 2, 3), (90, 0, 0))\n"
                    "plus.addPhysicalObject('m.qmf', [4, 5, 6])\n"))
        << Errors();
    ASSERT_EQ(level.Objects().Physical().size(), 2u);
    kit::RigidBody* turned = Body(level.Objects().Physical()[0]);
    kit::RigidBody* plain = Body(level.Objects().Physical()[1]);
    ASSERT_TRUE(turned && plain);
    const qwVector3 at = turned->GetPosition();
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.1f, 1e-5f) << "raised by 0.1";
    EXPECT_NEAR(at.z, 3.0f, 1e-5f);
    ExpectSameRotation(turned->GetRotation(),
                       FromXyzw(math::QuaternionRotationYawPitchRoll(90 * 0.017453289f, 0.0f, 0.0f)));
    qwQuaternion quarter;
    quarter.SetAxisAngle(1.5707964f, {0, 1, 0});
    ExpectSameRotation(turned->GetRotation(), quarter);
    EXPECT_FALSE(turned->IsActive()) << "activation off";
    ExpectSameRotation(plain->GetRotation(), qwQuaternion());
    EXPECT_TRUE(plain->IsActive()) << "activation on";

    // Vehicles and the start rotation take radians.
    qwRefPtr<GameObject> probe = qwVehicleFactory::GetInstance().Create(kMachine);
    auto* loadedVehicle = dynamic_cast<qwVehicle*>(probe.Get());
    ASSERT_NE(loadedVehicle, nullptr);
    loadedVehicle->OnLoaded();
    const qwQuaternion loaded = loadedVehicle->FindBody("body_sim")->GetRigidBody()->GetRotation();
    ASSERT_TRUE(Run("v = plus.addVehicleWithRotation('" + std::string(kMachine) +
                    "', (0, 0), (90, 0, 0))\nplus.setStartRotation((0.5, 0, 0))\nplus.setStartPoint((7, 8))\n"))
        << Errors();
    // The vehicle's (90, 0, 0) is taken as 90 radians of yaw, composed with the loaded rotation.
    // The start rotation's 0.5 is likewise half a radian.
    qwQuaternion yaw90;
    yaw90.SetAxisAngle(90.0f, {0, 1, 0});
    ExpectSameRotation(levels->GetVehicle(0)->FindBody("body_sim")->GetRigidBody()->GetRotation(),
                       kit::Multiply(yaw90, loaded));
    qwQuaternion yawHalf;
    yawHalf.SetAxisAngle(0.5f, {0, 1, 0});
    ExpectSameRotation(levels->GetStartRotation(), yawHalf);
    float x = 0, z = 0;
    levels->GetStartPoint(x, z);
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(7.0f, 8.0f));
    EXPECT_TRUE(Run("del v\n"));
}

// A call that must fail, and the name of the exception it must raise.
struct LevelErrorCase
{
    const char* call;
    const char* exception;
};

class LevelArgumentErrors : public LevelApi, public ::testing::WithParamInterface<LevelErrorCase>
{
};

// A start point of (3, 4) and a spare level are set up first. After the failing call, the start
// point, the current level, the number of available levels, the vehicles, the physical objects and
// the error log must all be as before. A tuple one short raises IndexError; a wrong type, a float
// flag or an extra argument raises TypeError.
TEST_P(LevelArgumentErrors, RaiseAndChangeNothing)
{
    MakeCurrent("    pass\n", 1);
    ASSERT_TRUE(Run("plus.setStartPoint((3, 4))\nother = plus.Level()\n"));
    const std::size_t available = levels->GetAvailable().size();
    EXPECT_TRUE(scripts->Raises(GetParam().call, GetParam().exception)) << Errors();
    float x = 0, z = 0;
    levels->GetStartPoint(x, z);
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(3.0f, 4.0f));
    EXPECT_TRUE(Eval("plus.getLevel() is lvl").cast<bool>());
    EXPECT_EQ(levels->GetAvailable().size(), available);
    EXPECT_EQ(levels->GetCurrentLevel()->Vehicles().Count(), 0);
    EXPECT_TRUE(levels->GetCurrentLevel()->Objects().Physical().empty());
    EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LevelArgumentErrors,
    ::testing::Values(
        LevelErrorCase{"plus.setStartPoint((1.0,))", "IndexError"},
        LevelErrorCase{"plus.setStartPoint(1.0)", "TypeError"},
        LevelErrorCase{"plus.setStartRotation((1.0, 'x', 0))", "TypeError"},
        LevelErrorCase{"plus.setLevel(other, 1.0)", "TypeError"}, LevelErrorCase{"plus.setLevel(other)", "TypeError"},
        LevelErrorCase{"plus.setLevel(3, 1)", "TypeError"}, LevelErrorCase{"plus.enumLevel(5)", "TypeError"},
        LevelErrorCase{"plus.addVehicle('ScriptTestMachine', (1.0,))", "IndexError"},
        LevelErrorCase{"plus.addVehicle(b'ScriptTestMachine', (1.0, 2.0))", "TypeError"},
        LevelErrorCase{"plus.getVehicle(0.0)", "TypeError"},
        LevelErrorCase{"plus.addPhysicalObject('m.qmf', (1, 2))", "IndexError"},
        LevelErrorCase{"plus.addPhysicalObjectWithEulerRotation('m.qmf', (1, 2, 3), (90, 0))", "IndexError"},
        LevelErrorCase{"plus.setPinned(lvl, 1)", "TypeError"},
        LevelErrorCase{"plus.addBillboard('t.tga', 1.0, (0, 0, 0), 5, 0)", "TypeError"},
        LevelErrorCase{"lvl.GetHeight(1.0)", "TypeError"},
        LevelErrorCase{"lvl.AddDigZone(0, 0, 1, 1, 2, 3)", "TypeError"},
        LevelErrorCase{"lvl.AddTerrain('h.bmp', 512, 40, 512, 'c.bmp', 'd.tga', 1.5, 3, 'o.tga')", "TypeError"},
        LevelErrorCase{"lvl.AssignTreeToColor('t.tga', (1, 2), 1, 2, 1, 0.5)", "IndexError"},
        LevelErrorCase{"lvl.SetMaxModelsHitAllowed(2.5)", "TypeError"}, LevelErrorCase{"lvl.name = 5", "TypeError"},
        LevelErrorCase{"plus.Vehicle()", "TypeError"}));

// Every level operation is called with arguments of the right kinds. The count of 54 public names
// (52 operations plus name and preview) makes any added or removed binding fail here.
TEST_F(LevelApi, EveryLevelOperationTakesItsArguments)
{
    MakeCurrent("    pass\n");
    // The whole script interface of a level with arguments of the right kinds, as a jobsite calls it.
    EXPECT_TRUE(Run("lvl.addDirt(1.0, 2.0, 3.0)\nlvl.removeAllDirt()\n"
                    "lvl.AddTerrain('h.bmp', 512, 40.0, 512, 'c.bmp', 'd.tga', 1, 3, 'o.tga')\n"
                    "lvl.SetForceLODMap('l.bmp')\nlvl.SetDigMap('d.bmp')\nlvl.AddTerrainPanels('p.tga')\n"
                    "lvl.AddTerrainEdgeOverlay('e.tga', (0, 0, 0), (1, 0, 1), 2.0)\n"
                    "lvl.AddDigZone(0, 0, 10, 10, 2.5)\nlvl.AddDumpZone(0, 0, 10, 10)\n"
                    "lvl.AddBuildingZone(-1, (1, 1, 1), (0, 0, 0))\nlvl.AddPlacementZone(2, (1, 1, 1), (0, 0, 0))\n"
                    "lvl.SetPlacementsAsked(1)\n"
                    "lvl.AddSkybox('f', 'b', 'l', 'r', 't')\nlvl.AddCloudPlane('c.tga', 100.0, 0.1)\n"
                    "lvl.AddSun(12.0, 's.tga', 10.0, 1.0, 0.9, 0.8)\nlvl.AddLensFlareLayer('f.tga', 0.5, 2.0)\n"
                    "lvl.SetTreePlacementBitmap('t.bmp')\nlvl.AssignTreeToColor('t.tga', (0, 255, 0), 1, 2, 1, 0.5)\n"
                    "lvl.PlaceTrees()\nremoved = lvl.RemovePhysicalObjectByFilename('none.qmf')\n"
                    "lvl.SetMaxModelsHitAllowed(4)\nlvl.RecordDepthAccuracy()\nlvl.AddOctagon(8, 10.0, 1.0)\n"
                    "lvl.SetOctagonTexture(0, 'o.tga')\nlvl.SetQMFPlacementBitmap('q.bmp')\n"
                    "lvl.AssignQMFToColor('m.qmf', [1, 2, 3], [0, 90, 0], 1.0, 2.0, 0.5, 1, 3.0)\nlvl.PlaceQMFs()\n"
                    "lvl.CreateNewBuilding(1.0, 2.0, 45.0)\n"
                    "lvl.AddBuildingPiece('w.qmf', 'w1', 'base', 'top', 'bottom', 0.0, 1.0)\n"
                    "lvl.AddBuildingSupport('s.qmf', 's1', 'w1', 'side', 'end', 90.0)\n"
                    "lvl.UseAltBuildingTexture('alt.tga')\nlvl.EnableBuildingEdgeDetection()\n"
                    "lvl.DisableBuildingEdgeDetection()\nlvl.EnableSupportDetection()\n"
                    "lvl.DisableSupportDetection()\nlvl.AttachSupports()\nlvl.DisableAllBuildingCollisions()\n"
                    "lvl.AddHopper(5.0, 5.0, 90.0)\nlvl.DumpHopperDirt()\nlvl.AddDepthGuage()\n"
                    "lvl.KillHelpArrow(1)\nlvl.SetHelpArrowPosition(1, 0.0, 1.0, 2.0, 5.0)\nlvl.HideHUDArrow()\n"
                    "lvl.SetHUDArrowTarget(1.0, 2.0, 3.0)\nlvl.DumpRoadwayDebris()\n"
                    "cameras = [lvl.NextStaticCamera(), lvl.NextWatchCamera(), lvl.NextAutoCamera(),\n"
                    "           lvl.LastStaticCamera(), lvl.LastWatchCamera()]\n"
                    "lvl.name = 'Quarry'\nlvl.preview = 'q.bmp'\nlvl.reset()\n"))
        << Errors();
    qwLevel& level = *levels->GetCurrentLevel();
    EXPECT_EQ(level.Buildings().MaxModelsHit(), 4);
    EXPECT_TRUE(level.Props().IsRoadwayDebrisOn());
    EXPECT_EQ(level.name, "Quarry");
    EXPECT_EQ(level.preview, "q.bmp");
    EXPECT_TRUE(Eval("removed is False").cast<bool>());
    // Sub overrides none of the cameras, so all five names are the level's own "".
    EXPECT_TRUE(Eval("cameras == [''] * 5").cast<bool>());
    EXPECT_EQ(level.Props().ModelHandler()->GetPlacementsAsked(), 1);
    EXPECT_TRUE(Eval("len([m for m in dir(plus.Level) if not m.startswith('_')])").cast<int>() == 54)
        << "52 operations and two data members";
}

// Arrow 3 is set and then killed, and killing arrow 9, which does not exist, is ignored, so only
// arrow 5 is left. Adding the depth gauge twice still leaves one gauge in place.
TEST_F(LevelApi, AScriptPointsItsArrowsAndAddsItsDepthGauge)
{
    MakeCurrent("    pass\n");
    ASSERT_TRUE(Run("lvl.SetHelpArrowPosition(3, 1.0, 2.0, 3.0, 4.0)\nlvl.SetHelpArrowPosition(5, 4.0, 5.0, 6.0, 0)\n"
                    "lvl.KillHelpArrow(3)\nlvl.KillHelpArrow(9)\nlvl.SetHUDArrowTarget(7.0, 8.0, 9.0)\n"
                    "lvl.AddDepthGuage()\nlvl.AddDepthGuage()\n"))
        << Errors();
    qwLevel& level = *levels->GetCurrentLevel();
    ASSERT_EQ(level.Sky().HelpArrows().size(), 1u);
    const qwArrow& help = *level.Sky().HelpArrows()[0];
    EXPECT_EQ(help.GetId(), 5);
    EXPECT_EQ(help.GetTarget(), qwVector3(4, 5, 6));
    EXPECT_TRUE(help.Stays());
    ASSERT_NE(level.Sky().Arrow(), nullptr);
    EXPECT_EQ(level.Sky().Arrow()->GetTarget(), qwVector3(7, 8, 9));
    EXPECT_TRUE(level.Sky().Arrow()->GetArrowVisible());
    EXPECT_NE(level.Sky().DepthGuage(), nullptr);
    ASSERT_TRUE(Run("lvl.HideHUDArrow()\n")) << Errors();
    EXPECT_FALSE(level.Sky().Arrow()->GetArrowVisible());
}

// Column i of the 65 × 65 map has the value i*255/64, so it runs from 0 to 255. Over 64 m with a
// height of 20 m, x = 0 to x = 63 should climb about 20 × 63/64 ≈ 19.69 m; the test allows 1 m
// either way.
TEST_F(LevelApi, AScriptBuildsTheGroundItsMachinesStandOn)
{
    // A ramp rising along x from 0 to the full height of 20 m.
    dir.Write("ramp.bmp", terrain_test::HeightMapBmp(65, 65, [](int i, int) { return i * 255 / 64; }));
    dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    WriteBox("Resources/Levels/Models/world_barrier.qmf", {1, 20, 100}, 0.0f, "barrier");
    MakeCurrent("    pass\n");
    // The empty colour map and overlay names and the missing LOD map must not stop the terrain
    // from being built.
    ASSERT_TRUE(Run("lvl.AddTerrain('ramp.bmp', 64, 20.0, 64, '', 'detail.bmp', 0, 3, '')\n"
                    "lvl.SetForceLODMap('missing.bmp')\nlvl.AddTerrainPanels('p.tga')\n"
                    "lvl.AddTerrainEdgeOverlay('e.tga', (0, 0, 0), (64, 0, 0), 2.0)\n"
                    "low, high = lvl.GetHeight(0.0, 32.0), lvl.GetHeight(63.0, 32.0)\n"))
        << Errors();
    qwLevel& level = *levels->GetCurrentLevel();
    ASSERT_NE(level.Terrain().Built(), nullptr);
    EXPECT_EQ(level.FindObject("Terrain"), level.Terrain().Built());
    const float low = Eval("low").cast<float>();
    const float high = Eval("high").cast<float>();
    EXPECT_LT(low, high);
    EXPECT_NEAR(high - low, 20.0f * 63.0f / 64.0f, 1.0f);
    // The script's height and the C++ height at the same point are the same value.
    EXPECT_FLOAT_EQ(high, level.GetHeight(63.0f, 32.0f));
}

// The sky operations reach the level: the box with a cloud layer, the sun with a flare, the octagon
// around the terrain's centre with a texture on one segment.
TEST_F(LevelApi, AScriptDressesTheSkyAndMarksTheGround)
{
    // A flat map of value 100 on a 33 × 33 grid gives the octagon and the sky a terrain to
    // surround.
    dir.Write("flat.bmp", terrain_test::HeightMapBmp(33, 33, [](int, int) { return 100; }));
    dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    WriteBox("Resources/Levels/Models/world_barrier.qmf", {1, 20, 100}, 0.0f, "barrier");
    MakeCurrent("    pass\n");
    ASSERT_TRUE(Run("lvl.AddTerrain('flat.bmp', 64, 10.0, 64, '', 'detail.bmp', 1, 3, '')\n"
                    "lvl.AddSkybox('w.tga', 'n.tga', 'e.tga', 's.tga', 'detail.bmp')\n"
                    "lvl.AddCloudPlane('detail.bmp', 300.0, 0.02)\n"
                    "lvl.AddSun(0.35, 'detail.bmp', 1.0, 0.4, 0.4, 0.45)\n"
                    "lvl.AddLensFlareLayer('detail.bmp', 2.0, 3.0)\n"
                    "lvl.AddOctagon(8, 10.0, 1.5)\nlvl.SetOctagonTexture(2, 'detail.bmp')\n"))
        << Errors();
    qwLevel& level = *levels->GetCurrentLevel();
    auto* sky = dynamic_cast<qwSkyBox*>(level.FindObject("SkyBox"));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetCloudPlanes().size(), 1u);
    auto* sun = dynamic_cast<qwSun*>(level.FindObject("Sun"));
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->GetTimeOfDay(), 0.35f);
    ASSERT_NE(sun->GetFlareHolder(), nullptr);
    EXPECT_EQ(sun->GetFlareHolder()->GetLayers().size(), 1u);
    ASSERT_NE(level.Sky().Octagon(), nullptr);
    EXPECT_EQ(level.Sky().Octagon()->GetSegmentCount(), 8);
    // Only segment 2 was given a texture; its material has one stage.
    EXPECT_EQ(level.Sky().Octagon()->GetMesh()->GetSubset(2)->GetMaterial().GetStageCount(), 1u);
}

// The loose-dirt and hopper operations reach the level's validator and put up the hopper.
TEST_F(LevelApi, ScriptsDropDirtAndPutUpTheHopper)
{
    // The nine dirt models that addDirt picks from are written under Resources/Dirt.
    for (int n = 1; n <= 9; ++n)
        WriteBox("Resources/Dirt/dirtmodel_" + std::to_string(n) + ".qmf", {0.4f, 0.4f, 0.4f}, 20.0f);
    content::ModelBuilder hopper;
    QM_HavokRigidBody& bin = hopper.AddBoxBody("large_hopper", {4, 0.2f, 4}, {}, {0, 5, 0});
    // The hopper's bin carries a "dirtzone" box raised 1 m above it.
    hopper.AddBoxPrimitive(bin, "dirtzone", {3, 3, 3}, {0, 1, 0}, true);
    std::filesystem::create_directories(dir.Path() / "Resources/Levels/Models");
    ASSERT_TRUE(hopper.Save((dir.Path() / "Resources/Levels/Models/large_hopper.qmf").string()));
    MakeCurrent("    pass\n");
    qwLevel& level = *levels->GetCurrentLevel();
    ASSERT_TRUE(Run("made = [lvl.addDirt(1.0, 20.0, 3.0), lvl.addDirt(2.0, 20.0, 3.0),\n"
                    "        lvl.addDirt(float('nan'), 2.0, 3.0), lvl.addDirt(1.0, float('inf'), 3.0)]\n"))
        << Errors();
    // Finite positions each add a clump and return True. A NaN or infinite coordinate returns
    // False and adds nothing, so two clumps remain.
    EXPECT_TRUE(Eval("made == [True, True, False, False]").cast<bool>());
    ASSERT_EQ(level.Dirt().Validator()->GetClumps().size(), 2u);
    ASSERT_TRUE(Run("lvl.removeAllDirt()\n")) << Errors();
    EXPECT_TRUE(level.Dirt().Validator()->GetClumps().empty());
    // Removing all the dirt empties the validator and leaves no "Dirt" object in the level.
    EXPECT_EQ(level.FindObject("Dirt"), nullptr);

    // The second hopper has a NaN position and must not raise.
    ASSERT_TRUE(Run("lvl.AddHopper(5.0, 6.0, 90.0)\nlvl.AddHopper(float('nan'), 6.0, 0.0)\n")) << Errors();
    GameObject* hopperObject = level.FindObject("Hopper");
    ASSERT_NE(hopperObject, nullptr);
    const std::size_t objects = level.Objects().Objects().size();
    const std::size_t queued = level.Dirt().Queued().size();
    // In this setup, dumping the hopper's dirt keeps the same hopper object and changes neither
    // the object count nor the dirt queue.
    ASSERT_TRUE(Run("lvl.DumpHopperDirt()\n")) << Errors();
    EXPECT_EQ(level.FindObject("Hopper"), hopperObject);
    EXPECT_EQ(level.Objects().Objects().size(), objects);
    EXPECT_EQ(level.Dirt().Queued().size(), queued);
}

TEST_F(LevelApi, ShowAndHideAndAddBillboard)
{
    MakeCurrent("    pass\n");
    qwLevel& level = *levels->GetCurrentLevel();
    EXPECT_TRUE(Run("plus.showLevel(lvl)\n"));
    EXPECT_TRUE(level.Scene().IsShown());
    // Hiding or showing None is accepted and does nothing.
    EXPECT_TRUE(Run("plus.hideLevel(lvl)\nplus.hideLevel(None)\nplus.showLevel(None)\n"));
    EXPECT_FALSE(level.Scene().IsShown());
    const std::size_t before = level.Objects().Physical().size();
    WriteBox("Resources/Levels/Models/tree_box.qmf");
    // Billboards take the level or None, and a solid flag as 1 or False. Only the solid one gets
    // the tree_box model as a physical object, raised by 0.1, so y = 2 becomes 2.1.
    EXPECT_TRUE(Run("plus.addBillboard('tree.tga', 2.0, (1, 2, 3), None, 1)\n"
                    "plus.addBillboard('tree.tga', 2.0, (1, 2, 3), lvl, False)\n"))
        << Errors();
    ASSERT_EQ(level.Objects().Physical().size(), before + 1) << "only the solid one has a box";
    const qwVector3 at = Body(level.Objects().Physical().back())->GetPosition();
    EXPECT_NEAR(at.y, 2.1f, 1e-5f);
}

TEST_F(LevelApi, AnimateCameraFliesUnderTheSceneRoot)
{
    MakeCurrent("    pass\n");
    qwCamera& camera = *manager->GetCamera();
    qwScene* root = levels->GetSceneRoot();
    const std::uint32_t children = root->GetChildCount();
    // The animation is added as the scene root's last child. The camera switches to mode 4 with
    // its move and turn speeds zeroed and its field of view set from the third argument.
    EXPECT_TRUE(Run("plus.animateCamera((0, 1, 2), (0.2, 0.1), 0.9, (3, 4, 5), (0.3, 6.2), 1.1, 0.0, 4.0, 1)\n"))
        << Errors();
    ASSERT_EQ(game::GetCameraAnimations().size(), 1u);
    qwCameraAnimation* animation = game::GetCameraAnimations()[0];
    EXPECT_EQ(root->GetChildCount(), children + 1);
    EXPECT_EQ(root->GetChild(children), animation);
    EXPECT_EQ(camera.mode, 4);
    EXPECT_EQ(camera.moveSpeeds, qwVector3(0, 0, 0));
    EXPECT_EQ(camera.turnSpeeds, qwVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(camera.fieldOfView, 0.9f);
    // The shortest turn: the end yaw moves by a whole turn to within half a turn of the start.
    auto* target = dynamic_cast<qwRotationTrack*>(animation->tracks[1].get());
    ASSERT_NE(target, nullptr);
    // The start yaw is 0.1 and the end yaw is 6.2. They differ by more than half a turn (π), so
    // the end moves by −2π to 6.2 − 6.2831855 ≈ −0.083. The pitch, 0.2 to 0.3, is already within
    // half a turn and is left as it is.
    EXPECT_NEAR(target->to.y, 6.2f - 6.2831855f, 1e-5f);
    EXPECT_NEAR(target->to.x, 0.3f, 1e-6f) << "within half a turn already";

    // Huge angles come back at once.
    const auto start = std::chrono::steady_clock::now();
    // An end yaw of 1e30 must still return within five seconds and add a second animation.
    EXPECT_TRUE(Run("plus.animateCamera((0, 0, 0), (0, 0), 1, (0, 0, 0), (0, 1e30), 1, 0, 1, 1)\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(game::GetCameraAnimations().size(), 2u);

    // Clearing the animations also removes them from the scene root, bringing its child count back
    // to where it started.
    game::ClearCameraAnimations();
    EXPECT_EQ(root->GetChildCount(), children);
    EXPECT_EQ(Errors(), "");
}

} // namespace
} // namespace bftest
