// The level: its objects, the frame, the roadway debris, zones, showing, billboards, the camera
// hooks and what its destruction takes with it.

#include <cmath>
#include <numbers>

#include "physics/CollisionHandler.h"
#include "physics/PhantomHandler.h"
#include "platform/physics/Subspace.h"
#include "render/billboard/qwBillboard.h"
#include "render/frame/qwLight.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qw3DAlphaSorter.h"
#include "render/scene/qwCamera.h"
#include "tests/world/level/LevelFixture.h"
#include "world/dirt/MagicDirt.h"

namespace bftest {
namespace {

// Logs its name into a shared list whenever it is updated.
class UpdateLog : public GameObject
{
public:
    // Keeps a reference to the caller's vector, so the vector must outlive every UpdateLog; the
    // level's update order can be read back from the vector's contents.
    UpdateLog(const std::string& name, std::vector<std::string>& log) : log_(log) { SetName(name); }
    // dt is ignored: each call only appends the name, so three objects updated once yield exactly
    // three entries.
    void Update(float dt) override { log_.push_back(GetName()); }

private:
    std::vector<std::string>& log_;
};

// Counts by exact name match over the whole list, so several objects sharing one model name are
// all counted.
int Count(const std::vector<GameObject*>& objects, const std::string& name)
{
    return static_cast<int>(
        std::count_if(objects.begin(), objects.end(), [&](GameObject* o) { return o->GetName() == name; }));
}

// Compares each axis on its own, not the distance: an offset of 1e-4 on all three axes still
// passes, although its length is about 1.7e-4.
bool Near(const qwVector3& a, const qwVector3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// ---- Objects ----

TEST_F(LevelTest, ObjectsAreFoundFirstAddedAndRemovedWithTheirModel)
{
    // FindObject returns the first object added under a name, so two objects both named "Twin"
    // resolve to `first` until it is removed, and then to `second`.
    auto level = MakeLevel();
    PhysicalObject* first = AddBox(*level, {0, 0, 0});
    PhysicalObject* second = AddBox(*level, {5, 0, 0});
    ASSERT_TRUE(first && second);
    first->SetName("Twin");
    second->SetName("Twin");
    EXPECT_EQ(level->FindObject("Twin"), first);
    EXPECT_EQ(level->FindObject("Nobody"), nullptr);

    qwScene* root = level->Scene().Root();
    const std::size_t drawn = root->GetObjectCount();
    // The extra reference raises the count from the level's 1 to 2, so `first` outlives its
    // removal and can still be inspected; removal then brings it back to 1.
    qwRefPtr<PhysicalObject> keep(first);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_TRUE(level->RemovePhysicalObject(first));
    EXPECT_EQ(first->GetRefCount(), 1) << "the level's reference went";
    EXPECT_EQ(root->GetObjectCount(), drawn - 1) << "its model left the scene root";
    EXPECT_EQ(level->FindObject("Twin"), second);
    EXPECT_EQ(level->FindObjectByBody(Body(first)), nullptr);
    EXPECT_EQ(level->Objects().Physical().size(), 1u);
    // Removing an object that is no longer held, or a null pointer, returns false instead of
    // touching the level.
    EXPECT_FALSE(level->RemoveObject(first)) << "no longer in the level";
    EXPECT_FALSE(level->RemoveObject(nullptr));
}

TEST_F(LevelTest, FindObjectByBodyTakesABodyOrAPrimitive)
{
    auto level = MakeLevel();
    PhysicalObject* a = AddBox(*level, {0, 0, 0});
    PhysicalObject* b = AddBox(*level, {3, 0, 0});
    EXPECT_EQ(level->FindObjectByBody(Body(b)), b);
    // A primitive of a body resolves to the same owner as the body itself; a null body gives null
    // rather than failing.
    EXPECT_EQ(level->FindObjectByBody(Body(a)->GetPrimitives()[0].get()), a);
    EXPECT_EQ(level->FindObjectByBody(static_cast<const kit::RigidBody*>(nullptr)), nullptr);
    // A body made straight from the physics world, never given to a level, has no owner that the
    // level can find.
    kit::RigidBody* stranger = physics->CreateBox(1, 1, 1);
    EXPECT_EQ(level->FindObjectByBody(stranger), nullptr);
}

// A body names its owner while a level holds the object, and forgets it when the object leaves
// the level or the level goes, so a body kept alive elsewhere names no level that is gone.
TEST_F(LevelTest, ABodyNamesItsOwnerOnlyWhileItsLevelHoldsIt)
{
    auto level = MakeLevel();
    qwRefPtr<PhysicalObject> removed(AddBox(*level, {0, 0, 0}));
    qwRefPtr<PhysicalObject> kept(AddBox(*level, {3, 0, 0}));
    ASSERT_TRUE(removed && kept);
    EXPECT_EQ(Body(removed.Get())->GetOwner(), removed.Get());
    // A non-zero keeper marks that the level's record is held on the body; removal and destruction
    // both reset it to 0.
    EXPECT_NE(Body(removed.Get())->GetOwnerKeeper(), 0u);

    ASSERT_TRUE(level->RemovePhysicalObject(removed.Get()));
    EXPECT_EQ(Body(removed.Get())->GetOwner(), nullptr);
    EXPECT_EQ(Body(removed.Get())->GetOwnerKeeper(), 0u);
    EXPECT_EQ(level->FindObjectByBody(Body(kept.Get())), kept.Get());

    // Destroy clears the owner even of a body whose object is still alive through `kept`, so the
    // body never points at a destroyed level.
    level->Destroy();
    EXPECT_EQ(Body(kept.Get())->GetOwner(), nullptr);
    EXPECT_EQ(Body(kept.Get())->GetOwnerKeeper(), 0u);
    EXPECT_EQ(level->FindObjectByBody(Body(kept.Get())), nullptr);
}

// One object held by two loaded levels: the body carries one level's record, the other level
// keeps its own; either may let go first, and each level answers only for what it holds.
enum class LetGo
{
    // The parameter picks which of the two levels lets go first, and whether it does so by removal
    // or by destruction, so all four orders are covered.
    RemoveFromFirst,  // the level whose record the body carries
    RemoveFromSecond, // the level that recorded it aside
    DestroyFirst,
    DestroySecond,
};

class SharedObjectTest : public LevelTest, public ::testing::WithParamInterface<LetGo>
{
};

TEST_P(SharedObjectTest, EachLevelFindsOnlyWhatItHolds)
{
    auto first = MakeLevel();
    auto second = MakeLevel();
    PhysicalObject* shared = AddBox(*first, {0, 0, 0});
    PhysicalObject* onlyFirst = AddBox(*first, {3, 0, 0});
    PhysicalObject* onlySecond = AddBox(*second, {6, 0, 0});
    // The second level adds an object that the first already holds; the body keeps the first
    // level's record, and the second level must find the object through its own.
    ASSERT_TRUE(second->AddPhysicalObject(shared, false));
    qwRefPtr<PhysicalObject> keep(shared);
    EXPECT_EQ(first->FindObjectByBody(Body(shared)), shared);
    EXPECT_EQ(second->FindObjectByBody(Body(shared)), shared);
    EXPECT_EQ(first->FindObjectByBody(Body(onlySecond)), nullptr);
    EXPECT_EQ(second->FindObjectByBody(Body(onlyFirst)), nullptr);

    // `going` is the level chosen by the parameter and `staying` is the other one; for example,
    // DestroySecond gives going = second and staying = first.
    const bool firstGoes = GetParam() == LetGo::RemoveFromFirst || GetParam() == LetGo::DestroyFirst;
    qwLevel& going = firstGoes ? *first : *second;
    qwLevel& staying = firstGoes ? *second : *first;
    if (GetParam() == LetGo::RemoveFromFirst || GetParam() == LetGo::RemoveFromSecond)
        ASSERT_TRUE(going.RemovePhysicalObject(shared));
    else
        going.Destroy();
    EXPECT_EQ(going.FindObjectByBody(Body(shared)), nullptr);
    EXPECT_EQ(staying.FindObjectByBody(Body(shared)), shared);

    // A third level takes the object in while the staying one still holds it.
    auto third = MakeLevel();
    // Adding the object to a third level after one holder has let go must not disturb the staying
    // level's lookup.
    ASSERT_TRUE(third->AddPhysicalObject(shared, false));
    EXPECT_EQ(third->FindObjectByBody(Body(shared)), shared);
    EXPECT_EQ(staying.FindObjectByBody(Body(shared)), shared);
    EXPECT_EQ(going.FindObjectByBody(Body(shared)), nullptr);

    // Once every holder let go, the body names nobody.
    ASSERT_TRUE(staying.RemovePhysicalObject(shared));
    // Only after the staying level removes the object and the third level is destroyed do both the
    // owner and the keeper on the body return to empty.
    third->Destroy();
    EXPECT_EQ(staying.FindObjectByBody(Body(shared)), nullptr);
    EXPECT_EQ(Body(shared)->GetOwner(), nullptr);
    EXPECT_EQ(Body(shared)->GetOwnerKeeper(), 0u);
}

std::string LetGoName(const ::testing::TestParamInfo<LetGo>& info)
{
    // Indexed by the enum's value, so the order of these names must match the declaration order of
    // LetGo.
    static const char* const names[] = {"RemoveFromFirst", "RemoveFromSecond", "DestroyFirst", "DestroySecond"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedObjectTest,
                         ::testing::Values(LetGo::RemoveFromFirst, LetGo::RemoveFromSecond, LetGo::DestroyFirst,
                                           LetGo::DestroySecond),
                         LetGoName);

TEST_F(LevelTest, CreatePhysicalObjectNamesPlacesAndLightsTheObject)
{
    content::ModelBuilder model;
    model.AddBox("lamp", {1, 1, 1});
    model.AddBody("lamp", 5.0f);
    model.AddLight("glow", {0, 1, 0});
    std::filesystem::create_directories(dir.Path() / "M");
    ASSERT_TRUE(model.Save((dir.Path() / "M/Lamp.qmf").string()));
    // Counts the model's direct children that are qwLight nodes; the dynamic_cast is null for
    // every other kind of child.
    auto lights = [](const PhysicalObject& object) {
        int n = 0;
        for (std::uint32_t i = 0; i < object.GetModel()->GetChildCount(); ++i)
            n += dynamic_cast<qwLight*>(object.GetModel()->GetChild(i)) != nullptr;
        return n;
    };
    // A PhysicalObject built directly, with the light flag down, gets no light nodes from the
    // model's "glow" entry.
    EXPECT_EQ(lights(PhysicalObject("M/Lamp.qmf")), 0) << "no lights without the flag";

    auto level = MakeLevel();
    qwQuaternion turn;
    turn.SetAxisAngle(std::numbers::pi_v<float> / 2, {0, 1, 0});
    PhysicalObject* lamp = level->CreatePhysicalObject("M/Lamp.qmf", {1, 2, 3}, turn, 0, false);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetName(), "M/Lamp.qmf");
    EXPECT_EQ(lights(*lamp), 1) << "built with the flag raised";
    // CreatePhysicalObject raises the flag only while it builds the object; the global flag is
    // down again once it returns.
    EXPECT_FALSE(PhysicalObject::GetLightEffects()) << "lowered after";
    EXPECT_TRUE(Near(Body(lamp)->GetPosition(), {1, 2, 3}));
    const qwQuaternion q = Body(lamp)->GetRotation();
    // q and -q stand for the same rotation, so the absolute value of their 4D dot product is
    // compared with 1.
    EXPECT_NEAR(std::fabs(q.w * turn.w + Dot(q.v, turn.v)), 1.0f, 1e-5f);
    EXPECT_FALSE(Body(lamp)->IsActive()) << "activation 0";
    EXPECT_EQ(level->Objects().Physical(), std::vector<PhysicalObject*>{lamp});
    // The object's model is not attached to the scene root; the root still holds only its two
    // fixed members.
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), 2u)
        << "only the alpha sorter and the HUD arrow: not put in the scene";

    // A model file that does not exist still yields a named object, just with no bodies, so the
    // result must not be taken to mean that loading worked.
    PhysicalObject* missing = level->CreatePhysicalObject("M/Missing.qmf", {0, 0, 0}, {}, 1, true);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetName(), "M/Missing.qmf");
    EXPECT_EQ(missing->GetBodyCount(), 0);
}

TEST_F(LevelTest, NumbersThatAreNotUsableMakeNoObject)
{
    auto level = MakeLevel();
    WriteBox("M/Box.qmf");
    const qwQuaternion zero(0, 0, 0, 0);
    // A NaN position, an infinite position, an all-zero quaternion and a NaN quaternion each
    // return null and add nothing to the level.
    EXPECT_EQ(level->CreatePhysicalObject("M/Box.qmf", {NAN, 0, 0}, {}, 1, true), nullptr);
    EXPECT_EQ(level->CreatePhysicalObject("M/Box.qmf", {0, INFINITY, 0}, {}, 1, true), nullptr);
    EXPECT_EQ(level->CreatePhysicalObject("M/Box.qmf", {0, 0, 0}, zero, 1, true), nullptr);
    EXPECT_EQ(level->CreatePhysicalObject("M/Box.qmf", {0, 0, 0}, {NAN, 0, 0, 0}, 1, true), nullptr);
    EXPECT_TRUE(level->Objects().Objects().empty());
    // With no current level set, the manager's AddPhysicalObject has nowhere to put the object and
    // returns null.
    EXPECT_EQ(levels->AddPhysicalObject("M/Box.qmf", {0, 0, 0}, {}, 1), nullptr) << "no level";
}

TEST_F(LevelTest, RemovePhysicalObjectByFilenameTakesTheFirstMatch)
{
    auto level = MakeLevel();
    WriteBox("M/Other.qmf");
    PhysicalObject* a = AddBox(*level, {0, 0, 0});
    AddBox(*level, {0, 0, 0}, "M/Other.qmf");
    PhysicalObject* b = AddBox(*level, {3, 0, 0});
    // The first match in order of adding is `a`, so it goes and `b` becomes the object found under
    // the name; a second call takes `b`, and a third finds nothing, leaving only "M/Other.qmf".
    EXPECT_TRUE(level->RemovePhysicalObjectByFilename("M/Box.qmf"));
    EXPECT_EQ(level->Objects().Physical().size(), 2u);
    EXPECT_EQ(level->FindObject("M/Box.qmf"), b);
    EXPECT_EQ(std::find(level->Objects().Objects().begin(), level->Objects().Objects().end(), a),
              level->Objects().Objects().end());
    EXPECT_TRUE(level->RemovePhysicalObjectByFilename("M/Box.qmf"));
    EXPECT_FALSE(level->RemovePhysicalObjectByFilename("M/Box.qmf"));
    EXPECT_EQ(level->Objects().Objects().size(), 1u);
}

// ---- Frame ----

TEST_F(LevelTest, UpdateRunsObjectsInOrderAndDrainsTheDirtQueue)
{
    auto level = MakeLevel();
    std::vector<std::string> log;
    // The level takes ownership of each new object; the three are updated in the order in which
    // they were added.
    for (const char* name : {"first", "second", "third"})
        level->AddObject(new UpdateLog(name, log), false);
    level->QueueDirt(1, 2, 3);
    level->QueueDirt(4, 5, 6);
    // A NaN coordinate is refused at queue time, so only two entries are waiting.
    level->QueueDirt(NAN, 0, 0);
    EXPECT_EQ(level->Dirt().Queued().size(), 2u);
    level->Update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(level->Dirt().Queued().empty());
}

TEST_F(LevelTest, TheListenerFollowsTheCameraOnlyWith3DSound)
{
    auto level = MakeLevel();
    levels->SetLevel(level.get(), false);
    // The first update runs while 3D sound is off, so no listener lines are written; the frame
    // counter still counts it, which makes the total 2.
    levels->Update(0.02f);
    EXPECT_TRUE(recorder.Lines("listener").empty());
    recorder.sound3D = true;
    recorder.cameraPosition = {4, 5, 6};
    levels->Update(0.02f);
    EXPECT_EQ(recorder.Lines("listener"),
              (std::vector<std::string>{"listener position 4 5 6", "listener orientation 0 0 1 / 0 1 0"}));
    EXPECT_EQ(levels->GetFrames().count, 2);
    EXPECT_FLOAT_EQ(levels->GetFrames().lastTime, 0.02f);
}

// ---- Roadway debris ----

class RoadwayDebris : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // WriteBox writes a model file with the given extents, mass and part name; the truck has
        // mass 0, and its "body_sim" part is what the cones are placed from.
        WriteBox("Resources/Levels/Models/cone1.qmf", {0.5f, 1, 0.5f}, 2.0f, "cone");
        WriteBox("M/Truck.qmf", {2, 2, 4}, 0.0f, "body_sim");
    }
    // The clock of every update that dropped a cone, over updates of dt until the clock reaches
    // the end.
    std::vector<float> DropTimes(qwLevel& level, float dt, float end)
    {
        std::vector<float> times;
        int cones = 0;
        // Records the level's own debris clock at the update where the cone count rises, not the
        // loop's clock, so float drift in the loop does not change the recorded values.
        for (float clock = 0; clock < end; clock += dt) {
            level.Update(dt);
            const int now = Count(level.Objects().Objects(), qwLevel::kConeModel);
            if (now > cones)
                times.push_back(level.Props().RoadwayDebrisClock());
            cones = now;
        }
        return times;
    }
};

TEST_F(RoadwayDebris, ConesDropEveryThreeQuartersOfASecondUntilTen)
{
    auto level = MakeLevel();
    qwQuaternion tilt;
    tilt.SetAxisAngle(std::numbers::pi_v<float> / 2, {0, 0, 1});
    // The truck is named "DumpTruck" on the next line; a truck under any other name drops nothing,
    // as NoTruckNoCones shows.
    PhysicalObject* truck = level->CreatePhysicalObject("M/Truck.qmf", {10, 1, 20}, tilt, 0, true);
    truck->SetName("DumpTruck");
    level->DumpRoadwayDebris();
    const std::vector<float> times = DropTimes(*level, 0.1f, 12.0f);
    // The expected times are 0.1, 0.9, 1.7 and so on, 0.8 apart; the last, index 12, is 0.1 + 9.6
    // = 9.7, which gives 13 drops before the clock runs out.
    ASSERT_EQ(times.size(), 13u);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], 0.1f + 0.8f * static_cast<float>(i), 1e-3f) << i;
    EXPECT_FALSE(level->Props().IsRoadwayDebrisOn());

    // Each cone at the truck's "body_sim" raised by 12, plus 3 times its local down axis (turned
    // a quarter about z, down is +x).
    const GameObject* cone = level->FindObject(qwLevel::kConeModel);
    ASSERT_NE(cone, nullptr);
    const kit::RigidBody* body = Body(dynamic_cast<const PhysicalObject*>(cone));
    ASSERT_NE(body, nullptr);
    // y = 1 + 12 = 13 and x = 10 + 3 = 13 along the turned down axis, while z stays at 20.
    EXPECT_TRUE(Near(body->GetPosition(), {13, 13, 20}, 1e-3f))
        << body->GetPosition().x << " " << body->GetPosition().y;
}

TEST_F(RoadwayDebris, NoTruckNoCones)
{
    auto level = MakeLevel();
    // The truck model is loaded but named "Sedan", so no object named "DumpTruck" exists and no
    // cone is dropped.
    level->CreatePhysicalObject("M/Truck.qmf", {0, 0, 0}, {}, 0, true)->SetName("Sedan");
    level->DumpRoadwayDebris();
    EXPECT_TRUE(DropTimes(*level, 0.1f, 12.0f).empty());
    EXPECT_FALSE(level->Props().IsRoadwayDebrisOn()) << "the clock still ran out";
}

// ---- Zones ----

class ZoneTyping : public LevelTest
{
protected:
    // Boxes of type 4 at x = 0, 3 and 10 and one of type 0 at x = 1, all at y = 0.
    void SetUp() override
    {
        LevelTest::SetUp();
        level = MakeLevel();
        WriteBox("M/Prop.qmf", {1, 1, 1}, 0.0f);
        for (float x : {0.0f, 3.0f, 10.0f}) {
            PhysicalObject* prop = level->CreatePhysicalObject("M/Prop.qmf", {x, 0, 0}, {}, 0, true);
            // Only the three props get type 4; `plain` keeps whatever type the object starts with.
            prop->SetType(4);
            props.push_back(prop);
        }
        plain = level->CreatePhysicalObject("M/Prop.qmf", {1, 0, 0}, {}, 0, true);
    }
    // The level's scene goes before the renderer it draws with.
    void TearDown() override
    {
        level.reset();
        LevelTest::TearDown();
    }
    // Reads back in the order of `props`, that is x = 0, 3 and 10, so the expected vectors list
    // the props in that order.
    std::vector<bool> Pinned() const
    {
        std::vector<bool> out;
        for (PhysicalObject* p : props)
            out.push_back(Body(p)->IsPinned());
        return out;
    }

    std::shared_ptr<qwLevel> level;
    std::vector<PhysicalObject*> props;
    PhysicalObject* plain = nullptr;
};

TEST_F(ZoneTyping, PinsExactlyTheOverlappingBodiesOfTheType)
{
    // A zone 8 long in x over x = -2 .. 6.
    kit::RigidBody* zone = level->CreateZoneBody({8, 2, 2}, {2, 0, 0});
    ASSERT_NE(zone, nullptr);
    // Pinning touches only bodies that both overlap the zone and have the given type; passing
    // false undoes exactly those pins.
    level->PinTypeInZone(true, 4, zone);
    EXPECT_EQ(Pinned(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(Body(plain)->IsPinned());
    level->PinTypeInZone(false, 4, zone);
    EXPECT_EQ(Pinned(), (std::vector<bool>{false, false, false}));

    level->PhantomTypeInZone(true, 4, zone);
    EXPECT_TRUE(Body(props[0])->IsPhantomBody());
    // The phantom change follows the same overlap rule as pinning: the prop at x = 10 and the
    // untyped `plain` stay solid.
    EXPECT_FALSE(Body(props[2])->IsPhantomBody());
    EXPECT_FALSE(Body(plain)->IsPhantomBody());
}

TEST_F(ZoneTyping, ATurnedZoneStillFindsItsBodies)
{
    // 8 long in z, turned a quarter about y: 8 long in x again.
    kit::RigidBody* zone = level->CreateZoneBody({2, 2, 8}, {2, 0, 0});
    qwQuaternion turn;
    turn.SetAxisAngle(std::numbers::pi_v<float> / 2, {0, 1, 0});
    zone->SetRotation(turn);
    level->PinTypeInZone(true, 4, zone);
    EXPECT_EQ(Pinned(), (std::vector<bool>{true, true, false}));
}

TEST_F(ZoneTyping, LockdownMovesTurnsAndPinsTheUnpinned)
{
    kit::RigidBody* zone = level->CreateZoneBody({8, 2, 2}, {2, 5, 0});
    ASSERT_NE(zone, nullptr);
    // Lift the props into the zone; the first is pinned already and stays where it is.
    for (PhysicalObject* p : props)
        Body(p)->SetPosition(Body(p)->GetPosition() + qwVector3(0, 5, 0));
    Body(props[0])->SetPinned(true);
    // The arguments are an angle of pi/2 about the axis (0, 1, 0), followed by the type 4 and the
    // zone.
    level->LockdownTypeInZone(std::numbers::pi_v<float> / 2, 0, 1, 0, 4, zone);
    // A prop that is already pinned is neither moved nor turned by the lockdown.
    EXPECT_TRUE(Near(Body(props[0])->GetPosition(), {0, 5, 0}));
    // The unpinned prop moves from x = 3 to the zone's centre x of 2 and rises by 0.9 from y = 5.
    EXPECT_TRUE(Near(Body(props[1])->GetPosition(), {2, 5 + 0.45f * 2, 0}));
    const qwQuaternion q = Body(props[1])->GetRotation();
    // A half-angle of pi/4 about y puts sin(pi/4) in the y part of the quaternion; the absolute
    // value allows for either sign.
    EXPECT_NEAR(std::fabs(q.v.y), std::sin(std::numbers::pi_v<float> / 4), 1e-5f);
    EXPECT_EQ(Pinned(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(Near(Body(props[2])->GetPosition(), {10, 5, 0})) << "outside the zone";
}

TEST_F(ZoneTyping, AMissingZoneChangesNothing)
{
    // A null zone makes all three zone operations do nothing, with no pins and no moves.
    level->PinTypeInZone(true, 4, nullptr);
    level->PhantomTypeInZone(true, 4, nullptr);
    level->LockdownTypeInZone(1.0f, 0, 1, 0, 4, nullptr);
    EXPECT_EQ(Pinned(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(Near(Body(props[1])->GetPosition(), {3, 0, 0}));
}

// ---- Showing ----

TEST_F(LevelTest, ShowingAddsTheRootOnceAndTakesOneExtraReference)
{
    auto level = MakeLevel();
    qwScene* root = level->Scene().Root();
    auto listed = [&] {
        int n = 0;
        // Counts the render list entries that are this root; after two SetShown(true) calls the
        // root must still appear exactly once.
        for (const auto& [id, object] : manager->GetRenderList())
            n += object == root;
        return n;
    };
    EXPECT_EQ(root->GetRefCount(), 1);
    level->SetShown(true);
    level->SetShown(true);
    EXPECT_EQ(listed(), 1);
    // Showing adds one level reference on top of the level's own, plus the renderer's, giving 3;
    // hiding drops only the renderer's, giving 2.
    EXPECT_EQ(root->GetRefCount(), 3) << "the level's two and the renderer's";
    level->SetShown(false);
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(root->GetRefCount(), 2);
    level->SetShown(true);
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(root->GetRefCount(), 3) << "no second extra reference";
}

// ---- Billboards ----

TEST_F(LevelTest, BillboardsAreHeldByTheAlphaSorter)
{
    auto level = MakeLevel();
    // The arguments are the texture, a scale of 2.5 and the position; the billboard comes back
    // visible and with blending on.
    qwBillboard* billboard = level->AddBillboard("tree.bmp", 2.5f, {1, 2, 3});
    ASSERT_NE(billboard, nullptr);
    EXPECT_TRUE(billboard->IsVisible());
    EXPECT_EQ(billboard->GetPosition(), qwVector3(1, 2, 3));
    EXPECT_FLOAT_EQ(billboard->GetScale(), 2.5f);
    EXPECT_TRUE(billboard->GetMaterial().blend);
    qw3DAlphaSorter* sorter = level->Scene().Sorter();
    // The billboard lives in the alpha sorter, not in the root, so the root's count of 2 does not
    // change.
    ASSERT_EQ(sorter->GetMemberCount(), 1u);
    EXPECT_EQ(sorter->GetMember(0), billboard);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), 2u) << "the alpha sorter and the HUD arrow";
    // A NaN scale is refused, and so is any billboard once the level is destroyed.
    EXPECT_EQ(level->AddBillboard("tree.bmp", NAN, {0, 0, 0}), nullptr);
    level->Destroy();
    EXPECT_EQ(level->AddBillboard("tree.bmp", 1, {0, 0, 0}), nullptr);
}

// ---- Camera hooks ----

TEST_F(LevelTest, TheCameraHitsStaticPartsAndStaysAboveTheGround)
{
    auto level = MakeLevel();
    WriteBox("M/Wall.qmf", {4, 2, 4}, 0.0f);
    qwRefPtr<PhysicalObject> wall(new PhysicalObject("M/Wall.qmf"));
    // The wall's box is 2 high and centred at y = 3, so its top face is at y = 4, where the
    // downward camera ray is expected to hit.
    wall->Translate(0, 3, 0);
    level->AddStaticPart(wall.Get(), true);
    levels->SetLevel(level.get(), false);

    qwVector3 out;
    qwVector3 normal;
    EXPECT_TRUE(levels->CameraCollisionHook(out, normal, {0, 10, 0}, {0, -10, 0}));
    EXPECT_NEAR(out.y, 4.0f, 1e-3f) << "on the box top";
    EXPECT_NEAR(normal.y, 1.0f, 1e-3f);
    // A ray at x = 20 misses the wall, so the hook reports no hit but still writes a height into
    // `out`.
    EXPECT_FALSE(levels->CameraCollisionHook(out, normal, {20, 10, 0}, {20, -10, 0}));
    EXPECT_FLOAT_EQ(out.y, -1.0f + 0.25f) << "lifted to the ground without terrain";
    // This segment ends at y = 5, and the hook leaves that end height in `out`.
    EXPECT_FALSE(levels->CameraCollisionHook(out, normal, {20, 10, 0}, {20, 5, 0}));
    EXPECT_FLOAT_EQ(out.y, 5.0f);

    qwVector3 position(-5, 100, 600);
    // The bounds hook reports no change and leaves the position as it was.
    EXPECT_FALSE(levels->CameraBoundsHook(position));
    EXPECT_EQ(position, qwVector3(-5, 100, 600));
    // The camera's own hooks are the manager's.
    EXPECT_FALSE(qwCamera::ApplyBoundsHook(position));
}

TEST_F(LevelTest, CameraHooksAnswerNothingWithoutALevel)
{
    // With no current level, the collision hook returns false and leaves `out` as it was.
    levels->BindCameraToLevel();
    qwVector3 out(7, 7, 7);
    qwVector3 normal;
    EXPECT_FALSE(levels->CameraCollisionHook(out, normal, {0, 10, 0}, {0, -10, 0}));
    EXPECT_EQ(out, qwVector3(7, 7, 7));
    EXPECT_FALSE(qwCamera::ApplyBoundsHook(out));
}

// ---- Destruction ----

struct DestructionCase
{
    // Used as the suffix of the test's name.
    const char* name;
    int showings; // 0 never, 1 shown, 2 shown, hidden and shown again
    // Whether the level being destroyed is the manager's current level at that moment.
    bool current;
    bool contents; // objects, a zone, registrations and queued dirt
};

class Destruction : public LevelTest, public ::testing::WithParamInterface<DestructionCase>
{
};

TEST_P(Destruction, TakesEverythingOfTheLevelAndNothingElse)
{
    const DestructionCase& c = GetParam();
    auto other = MakeLevel();
    auto level = MakeLevel();
    std::vector<std::string> log;
    other->AddObject(new UpdateLog("other", log), false);
    // For the not-current case, the level is set first and `other` second, so both are loaded but
    // only `other` is current.
    if (c.current) {
        levels->SetLevel(level.get(), false);
    } else {
        levels->SetLevel(level.get(), false);
        levels->SetLevel(other.get(), false);
    }
    // Before destruction, the dirt validator works in the active physics subspace; afterwards it
    // is expected to be gone.
    ASSERT_EQ(level->Dirt().Validator()->GetSubspace(), physics->GetActiveSubspace());
    if (c.contents) {
        PhysicalObject* box = AddBox(*level, {0, 3, 0});
        kit::RigidBody* zone = level->CreateZoneBody({2, 2, 2}, {0, 0, 0});
        level->Objects().AddCollisionCallback(
            Body(box)->GetPrimitives()[0].get(), [](CollisionEvent, int32_t) {}, 0);
        level->Objects().AddPhantomWatcher(
            zone->GetPrimitives()[0].get(),
            [](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool, kit::Primitive*, kit::Primitive*) {});
        level->QueueDirt(0, 0, 0);
        level->AddBillboard("tree.bmp", 1, {0, 0, 0});
    }
    qwScene* root = level->Scene().Root();
    root->Retain(); // to watch it go
    for (int i = 0; i < c.showings; ++i) {
        if (i > 0)
            level->SetShown(false);
        level->SetShown(true);
    }

    level->Destroy();
    EXPECT_TRUE(level->Objects().Objects().empty());
    EXPECT_EQ(level->Scene().Root(), nullptr);
    EXPECT_EQ(root->GetRefCount(), 1) << "only the test's reference is left";
    for (const auto& [id, object] : manager->GetRenderList())
        EXPECT_NE(object, root);
    root->Release();
    EXPECT_EQ(level->Dirt().Validator(), nullptr);
    // Stepping the world after destruction makes sure that nothing of the level is still
    // registered or still runs.
    Frames(2); // nothing of the level is stepped any more
    EXPECT_EQ(physics->GetCollisionHandler()->GetEntryCount(), 0u);
    EXPECT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), 0u);
    EXPECT_TRUE(level->Objects().ZoneBodies().empty());
    std::vector<kit::RigidBody*> bodies;
    physics->CollectAllBodies(bodies);
    // An empty world means the box was destroyed with the level and the zone body was taken out of
    // the world.
    EXPECT_TRUE(bodies.empty()) << "the box went with the level, the zone left the world";

    if (c.current) {
        EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    } else {
        EXPECT_EQ(levels->GetCurrentLevel(), other.get());
        levels->Update(0.1f);
        EXPECT_EQ(log, std::vector<std::string>{"other"});
    }
    // Only the destroyed level was loaded when it was current, which leaves 0; otherwise `other`
    // remains, which leaves 1.
    EXPECT_EQ(levels->GetLoadedLevels().size(), c.current ? 0u : 1u);

    // A destroyed level is an empty shell.
    level->SetShown(true);
    EXPECT_FALSE(level->Scene().IsShown());
    EXPECT_EQ(AddBox(*level, {0, 0, 0}), nullptr);
    level->Update(0.1f);
    qwRefPtr<GameObject> late(new UpdateLog("late", log));
    EXPECT_FALSE(level->AddObject(late.Get(), false));
    // Its objects keep no building-safe prop handed to them afterwards.
    PhysicalObject* stray = AddBox(*other, {5, 0, 0});
    level->Objects().AddBuildingSafeProp(stray);
    // A building-safe prop handed to the destroyed level is not reported by it.
    EXPECT_FALSE(level->IsBuildingSafeProp(Body(stray)));
    levels->SetLevel(level.get(), false);
    EXPECT_NE(levels->GetCurrentLevel(), level.get());
}

// The six cases cover each number of showings with the level both current and not, with contents
// present in half of them.
const DestructionCase kDestructionCases[] = {
    {"NeverShown", 0, true, false},        {"NeverShownWithContents", 0, false, true},
    {"ShownCurrent", 1, true, true},       {"ShownNotCurrent", 1, false, false},
    {"ShownTwiceCurrent", 2, true, false}, {"ShownTwiceNotCurrent", 2, false, true},
};
// The readable case name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Levels, Destruction, ::testing::ValuesIn(kDestructionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTest, DestroyingOneLevelKeepsTheOthersRegistrations)
{
    auto a = MakeLevel();
    auto b = MakeLevel();
    levels->SetLevel(a.get(), false);
    levels->SetLevel(b.get(), false);
    PhysicalObject* floor = AddBox(*b, {0, 0, 0}, "M/Floor.qmf", 0.0f);
    int bCalls = 0;
    ASSERT_TRUE(b->Objects().AddCollisionCallback(
        Body(floor)->GetPrimitives()[0].get(), [&](CollisionEvent, int32_t) { ++bCalls; }, 0));
    kit::RigidBody* bZone = b->CreateZoneBody({2, 2, 2}, {0, 10, 0});
    int bWatched = 0;
    ASSERT_TRUE(b->Objects().AddPhantomWatcher(bZone->GetPrimitives()[0].get(),
                                               [&](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                                   kit::Primitive*, kit::Primitive*) { ++bWatched; }));

    PhysicalObject* aBox = AddBox(*a, {30, 0, 0}, "M/Floor.qmf", 0.0f);
    kit::RigidBody* aZone = a->CreateZoneBody({2, 2, 2}, {30, 5, 0});
    int aCalls = 0;
    // Two callbacks on the same primitive, with indices 0 and 1, are separate entries, so A adds
    // two collision entries.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(a->Objects().AddCollisionCallback(
            Body(aBox)->GetPrimitives()[0].get(), [&](CollisionEvent, int32_t) { ++aCalls; }, i));
    ASSERT_TRUE(a->Objects().AddPhantomWatcher(aZone->GetPrimitives()[0].get(),
                                               [&](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                                   kit::Primitive*, kit::Primitive*) { ++aCalls; }));
    // Registrations on what the level does not own are refused.
    kit::RigidBody* stranger = physics->CreateBox(1, 1, 1);
    // A's collections refuse a body that A does not own, whether it belongs to no level or to B.
    EXPECT_FALSE(a->Objects().AddCollisionCallback(
        stranger->GetPrimitives()[0].get(), [](CollisionEvent, int32_t) {}, 0));
    EXPECT_FALSE(a->Objects().AddCollisionCallback(
        Body(floor)->GetPrimitives()[0].get(), [](CollisionEvent, int32_t) {}, 0));
    // The totals are 1 from B plus 2 from A collision entries, and 1 plus 1 phantom watchers.
    EXPECT_EQ(physics->GetCollisionHandler()->GetEntryCount(), 3u);
    EXPECT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), 2u);

    // A box standing on A's floor goes with A: the world holds their pair until then.
    AddBox(*a, {30, 1, 0});

    qwRefPtr<PhysicalObject> keepA(aBox); // outlives its level: only the registrations must go
    keepA->FixBodies();                   // no level updates it any more, which would fix its massless body
    const std::size_t bodies = physics->GetActiveSubspace()->GetBodies().size();
    a->Destroy();
    // Destroying A removes exactly its own two entries and its one watcher, leaving B's single
    // entry and single watcher.
    EXPECT_EQ(physics->GetCollisionHandler()->GetEntryCount(), 1u);
    EXPECT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), 1u);
    EXPECT_EQ(aZone->GetSubspace(), nullptr);
    EXPECT_NE(bZone->GetSubspace(), nullptr);
    EXPECT_EQ(physics->GetActiveSubspace()->GetBodies().size(), bodies - 2) << "A's zone and standing box left";
    EXPECT_EQ(Body(aBox)->GetSubspace(), physics->GetActiveSubspace()) << "the kept floor stays in the world";

    // A box dropped through B's zone onto B's floor still reaches both; one dropped onto A's kept
    // floor lands on it.
    AddBox(*b, {0, 12, 0});
    PhysicalObject* onKept = AddBox(*b, {30, 3, 0});
    // 90 frames let the dropped boxes reach B's zone and floor, so that B's counters rise while
    // A's removed callbacks never fire.
    Play(90);
    EXPECT_GT(bCalls, 0);
    EXPECT_GT(bWatched, 0);
    EXPECT_EQ(aCalls, 0);
    // The box is expected to rest on A's kept floor at about y = 1, since the floor stayed in the
    // world after A went.
    EXPECT_NEAR(Body(onKept)->GetPosition().y, 1.0f, 0.05f);
}

TEST_F(LevelTest, RemovingAnObjectTakesItsRegistrations)
{
    auto level = MakeLevel();
    PhysicalObject* box = AddBox(*level, {0, 0, 0});
    qwRefPtr<PhysicalObject> keep(box);
    level->Objects().AddCollisionCallback(
        Body(box)->GetPrimitives()[0].get(), [](CollisionEvent, int32_t) {}, 0);
    level->Objects().AddPhantomWatcher(
        Body(box)->GetPrimitives()[0].get(),
        [](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool, kit::Primitive*, kit::Primitive*) {});
    // One collision callback and one phantom watcher are counted as two registrations.
    EXPECT_EQ(level->Objects().RegistrationCount(), 2u);
    // Removing the object removes its registrations from both the level and the world's handlers,
    // even though `keep` still holds the object.
    EXPECT_TRUE(level->RemoveObject(box));
    EXPECT_EQ(level->Objects().RegistrationCount(), 0u);
    EXPECT_EQ(physics->GetCollisionHandler()->GetEntryCount(), 0u);
    EXPECT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), 0u);
}

} // namespace
} // namespace bftest
