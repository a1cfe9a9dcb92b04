// The level manager: which level is current and listed, leaving a jobsite, input, cameras, the
// jobsite list and the impact volumes.

#include <cmath>
#include <map>
#include <sstream>
#include <typeinfo>

#include "physics/PhantomHandler.h"
#include "render/scene/qwCamera.h"
#include "tests/world/level/LevelFixture.h"
#include "world/props/TreeManager.h"
#include "vehicles/base/VehicleEnvironment.h"
#include "world/base/IHudWindow.h"
#include "world/particles/ParticleManager.h"

namespace bftest {
namespace {

// ---- SetLevel ----

struct SetLevelCase
{
    // Also becomes the name of the parameterised test.
    const char* name;
    // Steps "A-" (SetLevel A, keep previous), "B+" (delete previous), "!C" (C is destroyed as a
    // script would drop it), separated by blanks.
    const char* steps;
    // The letter of the level the manager reports as current at the end.
    char current; // '0' for none
    // Letters of the manager's loaded levels in the order it lists them; '?' marks a level not
    // made by the test.
    const char* loaded;
    // Letters of the destroyed levels in alphabetical order, as the std::map below yields them.
    const char* destroyed;
};

class SetLevelTable : public LevelTest, public ::testing::WithParamInterface<SetLevelCase>
{
};

TEST_P(SetLevelTable, CurrentListedAndDestroyedLevels)
{
    const SetLevelCase& c = GetParam();
    // Three shared levels A, B and C; names maps each address back to its letter for the checks.
    std::map<char, std::shared_ptr<qwLevel>> made;
    std::map<qwLevel*, char> names;
    for (char n : std::string("ABC")) {
        made[n] = MakeLevel();
        names[made[n].get()] = n;
    }
    std::istringstream steps(c.steps);
    std::string step;
    while (steps >> step) {
        // "!X" destroys level X directly; any other step sets that level as current, and a '+'
        // second character asks to delete the previous one.
        if (step[0] == '!')
            made[step[1]]->Destroy();
        else
            levels->SetLevel(made[step[0]].get(), step[1] == '+');
    }

    qwLevel* current = levels->GetCurrentLevel();
    EXPECT_EQ(current ? names[current] : '0', c.current);
    std::string loaded;
    for (qwLevel* level : levels->GetLoadedLevels())
        loaded += names.count(level) ? names[level] : '?';
    EXPECT_EQ(loaded, c.loaded);
    std::string destroyed;
    // std::map iterates its keys in order, so the string is built as A, B, C.
    for (auto& [n, level] : made)
        if (level->IsDestroyed())
            destroyed += n;
    EXPECT_EQ(destroyed, c.destroyed);
    // The manager holds the current level: the test's hold is not the only one.
    if (current) {
        // The test's own shared pointer is one holder, so a count of at least 2 shows the manager
        // holds the level too.
        EXPECT_GE(made[names[current]].use_count(), 2);
    }
}

// For "A- B- C+": A and B are kept and listed, then C+ deletes the previous current B, so C is
// current, only A stays listed, and B is destroyed.
const SetLevelCase kSetLevelCases[] = {
    {"BothKept", "A- B-", 'B', "AB", ""},
    {"DeletePreviousDestroysTheListedCurrent", "A- B- C+", 'C', "A", "B"},
    {"SameLevelWithDeleteKeepsIt", "A- B- C+ A- A+", 'A', "A", "B"},
    {"SameLevelWithDeleteListsItIfAbsent", "A+ A+", 'A', "A", ""},
    {"DeleteWithoutCurrentLists", "A+", 'A', "A", ""},
    {"ReplacedWithDeleteLeavesTheList", "A- C+", 'C', "", "A"},
    {"SameLevelTwiceListedOnce", "A- A- B- A-", 'A', "AB", ""},
    {"DestroyedLevelIsRefused", "A- !B B- B+", 'A', "A", "B"},
    {"DroppedCurrentLeavesNoCurrent", "A- B- !B", '0', "A", "B"},
    {"DroppedListedLevelLeavesTheList", "A- B- !A", 'B', "B", "A"},
};
INSTANTIATE_TEST_SUITE_P(Levels, SetLevelTable, ::testing::ValuesIn(kSetLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A level on the stack has no shared owner, so the manager neither makes it current nor lists it.
TEST_F(LevelTest, ALevelNobodySharesIsRefused)
{
    qwLevel level;
    levels->SetLevel(&level, false);
    EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    EXPECT_TRUE(levels->GetLoadedLevels().empty());
}

TEST_F(LevelTest, TheScriptObjectIsHeldWhileTheLevelIsCurrent)
{
    auto script = std::make_shared<int>(7);
    std::weak_ptr<int> watch = script;
    std::weak_ptr<qwLevel> level;
    {
        auto made = MakeLevel();
        level = made;
        // As the scripting engine makes it: a new strong reference from the living script object.
        made->SetScriptOwner([weak = watch] { return std::static_pointer_cast<void>(weak.lock()); });
        levels->SetLevel(made.get(), false);
    }
    // From here the script object survives only through the reference the manager took when the
    // level became current.
    script.reset();
    EXPECT_FALSE(watch.expired()) << "the manager's hold keeps the script object";
    ASSERT_FALSE(level.expired());
    // Dropping the current level releases both the level and the script object's reference.
    levels->DeleteLevel();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(level.expired());
}

TEST_F(LevelTest, DestroyedListenersHearEveryLevelOnce)
{
    std::vector<qwLevel*> heard;
    // The id that Add returns is what Remove takes later.
    const int id = levels->GetDestroyedListeners().Add([&](qwLevel& level) { heard.push_back(&level); });
    auto a = MakeLevel();
    auto b = MakeLevel();
    qwLevel* bAt = b.get();
    levels->SetLevel(a.get(), false);
    // The true flag destroys the previous current level a, which is the first one heard.
    levels->SetLevel(b.get(), true);
    b.reset(); // the manager still holds it
    EXPECT_EQ(heard, std::vector<qwLevel*>{a.get()});
    // A second Destroy on a level that is already destroyed is not reported again.
    a->Destroy();
    a->Destroy();
    // Deleting the current level destroys b after the test has dropped its pointer, so its address
    // was saved beforehand.
    levels->DeleteLevel();
    EXPECT_EQ(heard, (std::vector<qwLevel*>{a.get(), bAt}));
    levels->GetDestroyedListeners().Remove(id);
    auto c = MakeLevel();
    // After Remove, the listener hears nothing, so the count stays at 2.
    c->Destroy();
    EXPECT_EQ(heard.size(), 2u);
}

// ---- Reset ----

TEST_F(LevelTest, ResetRunsItsStepsInOrderAndClearsTheLevels)
{
    auto listed = MakeLevel();
    auto current = MakeLevel();
    levels->SetLevel(listed.get(), false);
    levels->SetLevel(current.get(), false);
    PhysicalObject* box = AddBox(*current, {0, 5, 0});
    kit::RigidBody* body = Body(box);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetSubspace(), nullptr);

    ParticleManager particles;
    particles.SpawnSmoke(1, {0, 1, 0}, {}, {}, {});
    ASSERT_EQ(particles.GetRecords().size(), 1u);
    TreeManager trees;
    trees.AddTree(*current, {1, 0, 1}, 1.0f, true, "tree.tga", nullptr, nullptr, 2.0f);
    // Each line notes whether the old physics world still holds the box, whether the particle
    // effects are still there, and the trees left.
    std::vector<std::string> seen;
    // Each recorded line is tagged with the state at the moment it is written: which physics world
    // holds the box, whether smoke is left, and the tree count.
    recorder.onLine = [&](const std::string& line) {
        seen.push_back(line + (body->GetSubspace() ? " (old world)" : " (new world)") +
                       (particles.GetRecords().empty() ? "" : " (effects)") + " " +
                       std::to_string(trees.GetTrees().size()));
    };
    levels->Reset();
    // The camera hold and the script call come while the old world still exists; the mission clear
    // comes after the world is remade; smoke and trees are still present at every line and are
    // cleared only afterwards.
    const std::vector<std::string> expected = {
        "camera hold 0 (old world) (effects) 1",
        "run Levels.clearLevels() (old world) (effects) 1",
        "mission clear (new world) (effects) 1",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(particles.GetRecords().empty());
    EXPECT_TRUE(trees.GetTrees().empty());
    EXPECT_TRUE(levels->GetLoadedLevels().empty());
    EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    EXPECT_TRUE(current->IsDestroyed());
    // The listed level is not destroyed by the reset, only dropped from the manager's list.
    EXPECT_FALSE(listed->IsDestroyed()) << "its script object holds it";
}

TEST_F(LevelTest, ResetWithoutALevelRunsEveryStepButTheScriptLine)
{
    const std::uint64_t steps = physics->GetStepCount();
    // A body added straight to the physics world, with no level involved.
    kit::RigidBody* before = physics->CreateBox(1, 1, 1);
    ASSERT_NE(before->GetSubspace(), nullptr);
    TreeManager trees;
    auto gone = MakeLevel();
    trees.AddTree(*gone, {1, 0, 1}, 1.0f, false, "tree.tga", nullptr, nullptr, 0.0f);
    levels->Reset();
    // Without a level the script's clearLevels call is the only line left out.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"camera hold 0", "mission clear"}));
    EXPECT_TRUE(trees.GetTrees().empty());
    // The reset takes no physics step.
    EXPECT_EQ(physics->GetStepCount(), steps);
    std::vector<kit::RigidBody*> bodies;
    physics->CollectAllBodies(bodies);
    // The rebuilt world is empty, so the body made above is no longer in it.
    EXPECT_TRUE(bodies.empty()) << "the world was made again";
}

TEST_F(LevelTest, ALevelOfTheOldWorldGoesCleanlyAfterReset)
{
    auto old = MakeLevel();
    levels->SetLevel(old.get(), false);
    PhysicalObject* box = AddBox(*old, {0, 5, 0});
    kit::RigidBody* zone = old->CreateZoneBody({4, 4, 4}, {0, 0, 0});
    ASSERT_NE(zone, nullptr);
    int calls = 0;
    // A collision callback and a phantom watcher are registered for the old level's box and zone
    // in the old world.
    ASSERT_TRUE(old->Objects().AddCollisionCallback(
        Body(box)->GetPrimitives()[0].get(), [&](CollisionEvent, int32_t) { ++calls; }, 0));
    ASSERT_TRUE(old->Objects().AddPhantomWatcher(zone->GetPrimitives()[0].get(),
                                                 [&](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                                     kit::Primitive*, kit::Primitive*) { ++calls; }));
    auto next = MakeLevel();
    levels->SetLevel(next.get(), false);
    // The old level was only listed, not deleted, so the reset leaves it undestroyed.
    levels->Reset();
    EXPECT_FALSE(old->IsDestroyed());

    // The new world gets registrations of its own; dropping the old level takes none of them.
    auto fresh = MakeLevel();
    levels->SetLevel(fresh.get(), false);
    PhysicalObject* floor = AddBox(*fresh, {0, 0, 0}, "M/Floor.qmf", 0.0f);
    int freshCalls = 0;
    ASSERT_TRUE(fresh->Objects().AddCollisionCallback(
        Body(floor)->GetPrimitives()[0].get(), [&](CollisionEvent, int32_t) { ++freshCalls; }, 0));
    // The handler's entry count is taken once the new world holds only the fresh level's
    // registration.
    const std::size_t entries = physics->GetCollisionHandler()->GetEntryCount();
    // Dropping the old level must not take the fresh level's entries from the new world's handler.
    old.reset();
    EXPECT_EQ(physics->GetCollisionHandler()->GetEntryCount(), entries);
    AddBox(*fresh, {0, 3, 0});
    // The box dropped from 3 m lands on the fixed floor, so only the fresh callback fires; the old
    // world's callbacks never do.
    Play(60);
    EXPECT_GT(freshCalls, 0);
    EXPECT_EQ(calls, 0);
}

// ---- Input ----

TEST_F(LevelTest, InputWithoutALevelThroughTheInputManager)
{
    qwInputManager* input = qwInputManager::GetInstance();
    // With no level a key is not handled, while a device event is reported as handled.
    EXPECT_FALSE(input->GetKeyCallback()(65, true));
    EXPECT_TRUE(input->GetDeviceCallback()(0, 1, 2, false));
    auto level = MakeLevel();
    levels->SetLevel(level.get(), false);
    // With a level but no vehicle, neither the key nor the device event is handled.
    EXPECT_FALSE(input->GetKeyCallback()(65, true)) << "no vehicle takes it";
    EXPECT_FALSE(input->GetDeviceCallback()(0, 1, 2, false));
}

// ---- Cameras ----

class CameraLevel : public qwLevel
{
public:
    // Only these two are overridden; the Last and Auto queries keep qwLevel's own answers.
    std::string NextStaticCamera() override { return "Gate"; }
    std::string NextWatchCamera() override { return "Crane"; }
};

TEST_F(LevelTest, CameraCyclingWithoutALevelTouchesNoCamera)
{
    EXPECT_EQ(levels->NextStaticCamera(), "");
    EXPECT_EQ(levels->LastStaticCamera(), "");
    EXPECT_EQ(levels->NextWatchCamera(), "");
    EXPECT_EQ(levels->LastWatchCamera(), "");
    // No level means the cameras are left untouched, so nothing is recorded.
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(LevelTest, CameraCyclingSetsTheCameraThenAsksTheLevel)
{
    auto level = std::make_shared<CameraLevel>();
    levels->SetLevel(level.get(), false);
    recorder.log.clear();
    EXPECT_EQ(levels->NextStaticCamera(), "Gate");
    // The camera is set up first (still mode 4, zero speeds, smoothing off, no hold, a jump), and
    // only then is the level asked for the name.
    const std::vector<std::string> still = {
        "camera mode 4",
        "camera move speeds 0 0 0",
        "camera turn speeds 0 0 0",
        "camera target smoothing off",
        "camera position smoothing off",
        "camera target delay off 30",
        "camera hold 0",
        "camera jump",
    };
    EXPECT_EQ(recorder.log, still);

    recorder.log.clear();
    EXPECT_EQ(levels->NextWatchCamera(), "Crane");
    std::vector<std::string> watch = still;
    // The watch camera gets the same setup except for releasing the hold.
    std::erase(watch, std::string("camera hold 0"));
    EXPECT_EQ(recorder.log, watch);

    recorder.log.clear();
    // LastStaticCamera is not overridden, so the level returns its default empty name, yet the
    // camera setup still runs.
    EXPECT_EQ(levels->LastStaticCamera(), "") << "the level's own answer";
    EXPECT_EQ(recorder.log, still);
    EXPECT_EQ(level->NextAutoCamera(), "");
}

TEST_F(LevelTest, CameraCyclingMovesTheRenderersCamera)
{
    // With the environment's camera cleared, the cycling acts on the graphics manager's camera, as
    // the checks below show.
    WorldEnvironment::Get().SetCamera(nullptr);
    auto level = std::make_shared<CameraLevel>();
    levels->SetLevel(level.get(), false);
    qwCamera* camera = manager->GetCamera();
    ASSERT_NE(camera, nullptr);
    // Held, moving and not snapping, so each check below sees a value the cycling itself changed.
    camera->Hold(5.0f);
    camera->SetMoveSpeeds(1, 2, 3);
    camera->snap = false;
    EXPECT_EQ(levels->NextStaticCamera(), "Gate");
    EXPECT_EQ(camera->GetMode(), 4);
    EXPECT_EQ(camera->moveSpeeds, qwVector3(0, 0, 0));
    EXPECT_FALSE(camera->holding);
    EXPECT_EQ(camera->holdTime, 0.0f);
    EXPECT_FALSE(camera->angleSpring);
    EXPECT_FALSE(camera->positionSpring);
    EXPECT_TRUE(camera->snap);
}

// ---- The jobsite list ----

TEST_F(LevelTest, EnumAvailableReturnsWhatTheScriptAnnounced)
{
    // An entry added before enumerating is dropped, so only the two the script announces remain.
    levels->AddLevelDetail({"Old", "", "", 9});
    // This stands in for the script announcing its jobsites while the enumerate string runs.
    recorder.onRunString = [&](const std::string&) {
        levels->AddLevelDetail({"Quarry", "quarry.bmp", "Dig it", 1});
        levels->AddLevelDetail({"Town", "town.bmp", "Knock it", 2});
    };
    std::vector<qwLevelMgr::LevelDetail>& available = levels->EnumAvailable();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"run Levels.enumAvailable()\n"});
    ASSERT_EQ(available.size(), 2u);
    EXPECT_EQ(available[0], (qwLevelMgr::LevelDetail{"Quarry", "quarry.bmp", "Dig it", 1}));
    // Each call returns the same stored vector by reference.
    EXPECT_EQ(&available, &levels->EnumAvailable());
}

TEST_F(LevelTest, LevelDetailsAreEqualOnlyWhenEveryFieldIs)
{
    const qwLevelMgr::LevelDetail a{"N", "P", "D", 1};
    EXPECT_EQ(a, (qwLevelMgr::LevelDetail{"N", "P", "D", 1}));
    EXPECT_NE(a, (qwLevelMgr::LevelDetail{"X", "P", "D", 1}));
    EXPECT_NE(a, (qwLevelMgr::LevelDetail{"N", "X", "D", 1}));
    EXPECT_NE(a, (qwLevelMgr::LevelDetail{"N", "P", "X", 1}));
    EXPECT_NE(a, (qwLevelMgr::LevelDetail{"N", "P", "D", 2}));
}

TEST_F(LevelTest, CreateLevelCallsTheScriptThenBindsTheCamera)
{
    auto made = MakeLevel();
    // The call to the script's createLevel sets the new level as current, as a script would.
    recorder.onCallFunction = [&](const std::string&, const std::string&, int) { levels->SetLevel(made.get(), true); };
    levels->CreateLevel({"Quarry", "", "", 3});
    EXPECT_EQ(recorder.log, std::vector<std::string>{"call Levels.createLevel (i) 3"});
    EXPECT_EQ(levels->GetCurrentLevel(), made.get());
    // The camera's collision hook is the manager's: without it the camera stays where it was.
    qwVector3 out;
    // A ray from 10 down to -10 is stopped at the ground height -1.0 plus the manager's clearance,
    // and the call still returns false.
    EXPECT_FALSE(qwCamera::ApplyCollisionHook(out, {0, 10, 0}, {0, -10, 0}));
    EXPECT_FLOAT_EQ(out.y, -1.0f + qwLevelMgr::kCameraClearance);
}

// ---- Impact volumes ----

struct VolumeCase
{
    float strength;
    float volume;
};

class ImpactVolume : public LevelTest, public ::testing::WithParamInterface<VolumeCase>
{
};

TEST_P(ImpactVolume, IsAStepAtFive)
{
    // Exact comparison, since the volume is one of two fixed values.
    EXPECT_EQ(levels->GetImpactVolume(GetParam().strength), GetParam().volume);
}

// Strengths of 5 or more give 0 and all others give -3000; NaN and infinity fall to -3000, while
// 1e30 gives 0.
INSTANTIATE_TEST_SUITE_P(Strengths, ImpactVolume,
                         ::testing::Values(VolumeCase{4.9f, -3000.0f}, VolumeCase{5.0f, 0.0f}, VolumeCase{100.0f, 0.0f},
                                           VolumeCase{-10.0f, -3000.0f}, VolumeCase{1.0f, -3000.0f},
                                           VolumeCase{NAN, -3000.0f}, VolumeCase{INFINITY, -3000.0f},
                                           VolumeCase{1e30f, 0.0f}));

// ---- Hooks for the lower libraries ----

TEST_F(LevelTest, HooksGoBackToTheirDefaultsWithTheManager)
{
    auto level = MakeLevel();
    levels->SetLevel(level.get(), false);
    PhysicalObject* box = AddBox(*level, {0, 5, 0});
    // While the manager lives, a body is traced back to its owning object and the vehicle world
    // services are replaced by a derived type.
    EXPECT_EQ(Physics::FindObject(Body(box)), box);
    VehicleWorldServices& installed = VehicleEnvironment::Get().World();
    EXPECT_NE(typeid(installed), typeid(VehicleWorldServices));
    levels.reset();
    // Once the manager is gone, the lookup finds nothing and the base services are back.
    EXPECT_EQ(Physics::FindObject(Body(box)), nullptr);
    VehicleWorldServices& base = VehicleEnvironment::Get().World();
    EXPECT_EQ(typeid(base), typeid(VehicleWorldServices));
    EXPECT_FALSE(level->IsDestroyed()) << "the test still holds it";
}

// A display that is only an address: the jobsite hands it on and nothing calls it.
class AddressOnlyDisplay : public IHudWindow
{
};

TEST_F(LevelTest, TheWorldAsksTheManagersJobsiteWhileItLivesAndNothingAfter)
{
    auto level = MakeLevel();
    levels->SetLevel(level.get(), false);
    AddressOnlyDisplay display;
    levels->SetGameWindow(&display);
    levels->SetGameMode(IWorldJobsite::kCareer);
    // The jobsite the environment returns forwards every query to the manager: level, display,
    // mode and impact volume.
    const IWorldJobsite& jobsite = WorldEnvironment::Get().Jobsite();
    EXPECT_EQ(jobsite.CurrentLevel(), level.get());
    EXPECT_EQ(jobsite.Hud(), &display);
    EXPECT_EQ(jobsite.GameMode(), IWorldJobsite::kCareer);
    EXPECT_EQ(jobsite.ImpactVolume(4.9f), -3000.0f);
    EXPECT_EQ(jobsite.ImpactVolume(5.0f), 0.0f);
    levels->DeleteLevel();
    // It follows the manager, so once the level is deleted it reports none.
    EXPECT_EQ(jobsite.CurrentLevel(), nullptr);

    levels.reset();
    // With the manager gone, the environment hands out a default jobsite: no level, no display,
    // mode 0 and silent impacts.
    const IWorldJobsite& none = WorldEnvironment::Get().Jobsite();
    EXPECT_EQ(none.CurrentLevel(), nullptr);
    EXPECT_EQ(none.Hud(), nullptr);
    EXPECT_EQ(none.GameMode(), 0);
    EXPECT_EQ(none.ImpactVolume(5.0f), IWorldJobsite::kSilent);
}

TEST_F(LevelTest, AJobsitePutInOverTheManagersStaysWhenTheManagerGoes)
{
    IWorldJobsite other;
    // A jobsite installed over the manager's is not taken out when the manager is destroyed.
    WorldEnvironment::Get().SetJobsite(&other);
    levels.reset();
    EXPECT_EQ(&WorldEnvironment::Get().Jobsite(), &other);
    // Restores the default so later tests do not see this local object.
    WorldEnvironment::Get().SetJobsite(nullptr);
}

TEST_F(LevelTest, AZoneWatcherGetsTheLevelsObjects)
{
    auto level = MakeLevel();
    levels->SetLevel(level.get(), false);
    PhysicalObject* box = AddBox(*level, {0, 3, 0});
    kit::RigidBody* zone = physics->CreateBox(4, 1, 4);
    // A massless phantom slab at the origin detects what enters it without colliding with it.
    zone->SetPhantom(true);
    zone->SetMass(0.0f);
    zone->SetPosition({0, 0, 0});
    std::vector<PhysicalObject*> seen;
    physics->GetPhantomHandler()->AddWatcher(zone->GetPrimitives()[0].get(),
                                             [&](int direction, int32_t, PhysicalObject* a, PhysicalObject* b, bool,
                                                 bool, kit::Primitive*, kit::Primitive*) {
                                                 // A positive direction marks an entry; whichever of
                                                 // the two objects is not null is recorded.
                                                 if (direction > 0)
                                                     seen.push_back(a ? a : b);
                                             });
    // 90 frames let the box fall from 3 m into the zone.
    Frames(90);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], box);
}

} // namespace
} // namespace bftest
