// The hook crane on the generated demo content with loads written by the test: catching a load the
// hook is lowered onto, carrying it, letting it go, the rules on which loads are caught and where,
// and what becomes of the hook when the load or the crane goes.

#include <cstring>
#include <ostream>
#include <sstream>

#include "physics/CollisionHandler.h"
#include "physics/PhantomHandler.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/Subspace.h"
#include "tests/vehicles/cranes/CraneTestFixture.h"
#include "vehicles/cranes/CraneHook.h"

namespace vehicle_test {
namespace {

// The load's point, in its own frame, that hangs from the hook.
const qwVector3 kLoadHookPoint{0.0f, 0.5f, 0.0f};

class HookTest : public CraneTest
{
protected:
    // A hook crane at (x, z), its boom run out 4 m so the hook hangs clear of the carrier, and the
    // hook wound up 2 m.
    CraneHook* Hook(float x = 0.0f, float z = 0.0f)
    {
        CraneHook* v = Make<CraneHook>("CraneHook", x, z);
        if (v) {
            Press(*v, kExtendKey, 60);
            Press(*v, kRaiseCableKey, 20);
            // The hook's swing dies down.
            Run(150);
        }
        return v;
    }

    static kit::RigidBody* HookBody(const CraneHook& v) { return Rigid(v, "hook"); }
    static kit::RigidBody* Body(const PhysicalObject& load) { return load.GetFirstBody()->GetRigidBody(); }

    static qwVector3 HookWorldPoint(const CraneHook& v)
    {
        return kit::TransformPoint(HookBody(v)->GetTransform(), v.GetHookPoint());
    }

    // A 50 kg load with "HookPoint" on its catch's underside, away from the crane.
    PhysicalObject* Crate(const std::string& name, float z = -10.0f)
    {
        return Load(name, 50.0f, {{"HookPoint", kLoadHookPoint}}, {-10.0f, 0.5f, z});
    }

    // Stands the load with its catch around the hook's underside, at rest, and runs the frames
    // that report the overlap.
    void Catch(PhysicalObject& load, const CraneHook& v, const qwVector3& offset = {})
    {
        Place(load, HookBody(v)->GetPosition() - qwVector3(0.0f, 1.0f, 0.0f) + offset);
        Run(2);
    }

    void Away(PhysicalObject& load, float z = -10.0f)
    {
        Place(load, {-10.0f, 0.5f, z});
        Run(2);
    }

    size_t GroupsInWorld() const
    {
        size_t groups = 0;
        for (kit::Action* action : physics->GetActiveSubspace()->GetActions())
            groups += dynamic_cast<kit::ConstraintGroup*>(action) ? 1 : 0;
        return groups;
    }
};

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(HookTest, LoweredOntoALoadTheHookCatchesItCarriesItAndLetsItGoOnDisengage)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetHookStatus(), -1);
    const qwVector3 above = HookBody(*v)->GetPosition();
    ASSERT_GT(above.y, 2.0f);
    PhysicalObject* crate = Load("crate", 50.0f, {{"HookPoint", kLoadHookPoint}}, {above.x, 0.5f, above.z});
    kit::RigidBody* body = Body(*crate);
    Run(10);
    const float mass = body->GetMass();
    ASSERT_EQ(v->GetHookStatus(), -1);

    Key(*v, kLowerCableKey, true);
    for (int frame = 0; frame < 60 && v->GetHookStatus() != 1; ++frame)
        Run(1);
    Key(*v, kLowerCableKey, false);
    ASSERT_EQ(v->GetHookStatus(), 1);
    ASSERT_NE(v->GetHookedLoad(), nullptr);
    EXPECT_EQ(v->GetHookedLoad()->GetBody(), body);
    EXPECT_EQ(body->GetMass(), mass * 10.0f);
    EXPECT_EQ(v->GetHookConstraint()->GetRestLength(), 0.5f);
    if (audioOk) {
        EXPECT_TRUE(Sounds().IsPlaying(v->GetAttachSound()));
    }

    Run(30);
    const float lifted = body->GetPosition().y;
    Press(*v, kRaiseCableKey, 20);
    Run(60);
    // Off the ground, hanging from the hook.
    EXPECT_GT(body->GetPosition().y - lifted, 0.3f);
    const qwVector3 loadPoint = kit::TransformPoint(body->GetTransform(), kLoadHookPoint);
    EXPECT_NEAR((loadPoint - HookWorldPoint(*v)).Length(), 0.5f, 0.05f);

    Key(*v, kDisengageKey, true);
    Key(*v, kDisengageKey, false);
    EXPECT_EQ(v->GetHookStatus(), -1);
    EXPECT_TRUE(SameBits(body->GetMass(), mass));
    EXPECT_EQ(v->GetHookConstraint(), nullptr);
    if (audioOk) {
        EXPECT_TRUE(Sounds().IsPlaying(v->GetReleaseSound()));
    }
    Run(30);
    EXPECT_LT(body->GetPosition().y, 0.6f);
}

// Paid out further than the boom stands high, the hook comes to rest on the ground.
TEST_F(HookTest, LoweredPastTheGroundTheHookRestsOnIt)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    ASSERT_GT(HookBody(*v)->GetAabb().min.y, 1.0f);
    Press(*v, kLowerCableKey, 80);
    Run(60);
    EXPECT_NEAR(HookBody(*v)->GetAabb().min.y, 0.0f, 0.1f);
    EXPECT_LT(HookBody(*v)->GetLinearVelocity().Length(), 0.1f);
}

TEST_F(HookTest, ALoadLetGoIsNotCaughtAgainWithinFiveSecondsWhileAnotherIsCaughtAtOnce)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* first = Crate("first", -10.0f);
    PhysicalObject* second = Crate("second", -14.0f);
    Catch(*first, *v);
    ASSERT_EQ(v->GetHookStatus(), 1);
    ASSERT_TRUE(v->Unhook(1, 0));
    Away(*first);
    Catch(*first, *v);
    EXPECT_EQ(v->GetHookStatus(), -1);
    Away(*first);
    Catch(*second, *v);
    EXPECT_EQ(v->GetHookStatus(), 1);
    EXPECT_EQ(v->GetHookedLoad()->GetBody(), Body(*second));
}

TEST_F(HookTest, AfterFiveSecondsOfFreeTimeTheSameLoadIsCaughtAgain)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* crate = Crate("crate");
    Catch(*crate, *v);
    ASSERT_TRUE(v->Unhook(1, 0));
    Away(*crate);
    Run(140);
    EXPECT_LT(v->GetTimeSinceRelease(), 5.0f);
    Catch(*crate, *v);
    EXPECT_EQ(v->GetHookStatus(), -1);
    Away(*crate);
    Run(10);
    EXPECT_GE(v->GetTimeSinceRelease(), 5.0f);
    Catch(*crate, *v);
    EXPECT_EQ(v->GetHookStatus(), 1);
}

// A load pinned where it stands, as the jobsites place their props, comes loose when the hook
// catches it, and rises with the hook.
TEST_F(HookTest, APinnedLoadComesLooseOnTheHookAndRisesWithIt)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* crate = Crate("crate");
    kit::RigidBody* body = Body(*crate);
    Place(*crate, HookBody(*v)->GetPosition() - qwVector3(0.0f, 1.0f, 0.0f));
    body->SetPinned(true);
    Run(2);
    ASSERT_EQ(v->GetHookStatus(), 1);
    EXPECT_FALSE(body->IsPinned());
    Run(30);
    const float hanging = body->GetPosition().y;
    Press(*v, kRaiseCableKey, 20);
    Run(60);
    EXPECT_GT(body->GetPosition().y - hanging, 0.3f);
}

TEST_F(HookTest, ASecondLoadTouchingTheHookWhileOneHangsThereIsIgnored)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* first = Crate("first");
    // Its catch reaches out sideways, so it touches the hook beside the hanging load.
    PhysicalObject* second =
        Load("second", 50.0f, {{"HookPoint", kLoadHookPoint}}, {-10.0f, 0.5f, -14.0f}, {-1.2f, 0.7f, 0.0f});
    Catch(*first, *v);
    ASSERT_EQ(v->GetHookStatus(), 1);
    Run(30);
    const float mass = Body(*second)->GetMass();
    Catch(*second, *v, {1.2f, 0.0f, 0.0f});
    EXPECT_EQ(v->GetHookedLoad()->GetBody(), Body(*first));
    EXPECT_EQ(Body(*second)->GetMass(), mass);
}

// What else the hook rests on, touched first, while a load it can catch comes to touch it too.
enum class Distractor
{
    FixedLoad,
    LoadJustLetGo,
    LoadWithoutHookPoint,
};

void PrintTo(Distractor d, std::ostream* os)
{
    *os << (d == Distractor::FixedLoad       ? "FixedLoad"
            : d == Distractor::LoadJustLetGo ? "LoadJustLetGo"
                                             : "NoHookPoint");
}

class HookDistractorTest : public HookTest, public ::testing::WithParamInterface<Distractor>
{
};

TEST_P(HookDistractorTest, TheHookCatchesTheLoadItMayCatchBesideOneItMayNot)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* first = nullptr;
    switch (GetParam()) {
    case Distractor::FixedLoad:
        first = Load("fixed", 0.0f, {{"HookPoint", kLoadHookPoint}}, {-10.0f, 0.5f, -10.0f});
        break;
    case Distractor::LoadJustLetGo:
        first = Crate("let_go");
        Catch(*first, *v);
        ASSERT_EQ(v->GetHookStatus(), 1);
        ASSERT_TRUE(v->Unhook(1, 0));
        break;
    case Distractor::LoadWithoutHookPoint:
        first = Load("bare", 50.0f, {}, {-10.0f, 0.5f, -10.0f});
        break;
    }
    Catch(*first, *v);
    ASSERT_EQ(v->GetHookStatus(), -1);
    // Its catch reaches out sideways, so it touches the hook beside the first while that still
    // touches it.
    PhysicalObject* second =
        Load("second", 50.0f, {{"HookPoint", kLoadHookPoint}}, {-10.0f, 0.5f, -14.0f}, {-1.2f, 0.7f, 0.0f});
    Catch(*second, *v, {1.2f, 0.0f, 0.0f});
    ASSERT_EQ(v->GetHookStatus(), 1);
    EXPECT_EQ(v->GetHookedLoad()->GetBody(), Body(*second));
}

INSTANTIATE_TEST_SUITE_P(Overlaps, HookDistractorTest,
                         ::testing::Values(Distractor::FixedLoad, Distractor::LoadJustLetGo,
                                           Distractor::LoadWithoutHookPoint),
                         [](const ::testing::TestParamInfo<Distractor>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

struct PointCase
{
    const char* label;
    std::vector<std::pair<std::string, qwVector3>> points;
    float offset; // of the load along x under the hook
    bool caught;
};

void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.label;
}

class HookPointTest : public HookTest, public ::testing::WithParamInterface<PointCase>
{
};

TEST_P(HookPointTest, NumberedPointsOnlyDecideThatTheLoadHangsFromItsOrigin)
{
    const PointCase& c = GetParam();
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* load = Load("load", 50.0f, c.points, {-10.0f, 0.5f, -10.0f});
    Catch(*load, *v, {c.offset, 0.0f, 0.0f});
    ASSERT_EQ(v->GetHookStatus(), c.caught ? 1 : -1);
    if (!c.caught)
        return;
    EXPECT_EQ(v->GetHookConstraint()->GetPivotB(), qwVector3());
    EXPECT_EQ(v->GetHookConstraint()->GetPivotA(), v->GetHookPoint());
}

INSTANTIATE_TEST_SUITE_P(
    Points, HookPointTest,
    ::testing::Values(PointCase{"HookPointTwoNearer",
                                {{"HookPoint2", {0.3f, 0.5f, 0.0f}}, {"HookPoint5", {-0.3f, 0.5f, 0.0f}}},
                                -0.25f,
                                true},
                      PointCase{"HookPointFiveNearer",
                                {{"HookPoint2", {0.3f, 0.5f, 0.0f}}, {"HookPoint5", {-0.3f, 0.5f, 0.0f}}},
                                0.25f,
                                true},
                      PointCase{"HookPointSixOnly", {{"HookPoint6", {0.0f, 0.5f, 0.0f}}}, 0.0f, true},
                      PointCase{"HookPointSevenOnly", {{"HookPoint7", {0.0f, 0.5f, 0.0f}}}, 0.0f, false},
                      PointCase{"NoHookPoint", {}, 0.0f, false}),
    [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.label); });

TEST_F(HookTest, TheNamedHookPointWinsAndTheLoadHangsFromIt)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* load =
        Load("load", 50.0f, {{"HookPoint2", {0.3f, 0.5f, 0.0f}}, {"HookPoint", kLoadHookPoint}}, {-10, 0.5f, -10});
    Catch(*load, *v);
    ASSERT_EQ(v->GetHookStatus(), 1);
    EXPECT_EQ(v->GetHookConstraint()->GetPivotB(), kLoadHookPoint);
}

TEST_F(HookTest, AFixedLoadAndAnotherHookCranesHookAreNeverCaught)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* fixed = Load("fixed", 0.0f, {{"HookPoint", kLoadHookPoint}}, {-10.0f, 0.5f, -10.0f});
    ASSERT_EQ(Body(*fixed)->GetMass(), 0.0f);
    Catch(*fixed, *v);
    EXPECT_EQ(v->GetHookStatus(), -1);
    Away(*fixed);

    CraneHook* other = Hook(0.0f, 20.0f);
    ASSERT_NE(other, nullptr);
    HookBody(*other)->SetPosition(HookBody(*v)->GetPosition() - qwVector3(0.0f, 0.2f, 0.0f));
    Run(2);
    EXPECT_EQ(v->GetHookStatus(), -1);
    EXPECT_EQ(other->GetHookStatus(), -1);
}

TEST_F(HookTest, UnhookWithNothingOnTheHookIsFalseAndSilent)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->Unhook(1, 0));
    if (audioOk) {
        EXPECT_FALSE(Sounds().IsPlaying(v->GetReleaseSound()));
    }
    // The script's way in: the vehicle slot.
    qwVehicle& vehicle = *v;
    EXPECT_FALSE(vehicle.Unhook(1, 0));
}

TEST_F(HookTest, TwentyCatchesAndReleasesKeepOneHookGroupInTheWorld)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    PhysicalObject* loads2[2] = {Crate("a", -10.0f), Crate("b", -14.0f)};
    const size_t groups = GroupsInWorld();
    kit::ConstraintGroup* group = v->GetHookGroup();
    ASSERT_NE(group, nullptr);
    for (int cycle = 0; cycle < 20; ++cycle) {
        PhysicalObject& load = *loads2[cycle % 2];
        Catch(load, *v);
        ASSERT_EQ(v->GetHookStatus(), 1) << cycle;
        EXPECT_EQ(group->GetConstraints().size(), 1u);
        ASSERT_TRUE(v->Unhook(1, 0));
        EXPECT_TRUE(group->GetConstraints().empty());
        Away(load, cycle % 2 ? -14.0f : -10.0f);
    }
    EXPECT_EQ(v->GetHookGroup(), group);
    EXPECT_EQ(GroupsInWorld(), groups);
}

TEST_F(HookTest, AHangingLoadWhoseObjectIsDestroyedFreesTheHook)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    Catch(*Crate("crate"), *v);
    ASSERT_EQ(v->GetHookStatus(), 1);
    loads.clear();
    EXPECT_EQ(v->GetHookStatus(), -1);
    EXPECT_EQ(v->GetHookConstraint(), nullptr);
    Run(30);
    EXPECT_FALSE(v->Unhook(1, 0));
    EXPECT_TRUE(v->GetHookGroup()->GetConstraints().empty());
    // And the hook catches the next load as ever.
    Catch(*Crate("next"), *v);
    EXPECT_EQ(v->GetHookStatus(), 1);
}

TEST_F(HookTest, ADestroyedHookCraneLeavesNoWatcherNorCallbackBehind)
{
    PhantomHandler* phantoms = physics->GetPhantomHandler();
    CollisionHandler* collisions = physics->GetCollisionHandler();
    const size_t watchers = phantoms->GetWatcherCount(), entries = collisions->GetEntryCount();
    const size_t groups = GroupsInWorld();
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(phantoms->GetWatcherCount(), watchers + 1);
    Catch(*Crate("crate"), *v);
    ASSERT_EQ(v->GetHookStatus(), 1);
    const float mass = loads[0]->GetFirstBody()->GetRigidBody()->GetMass();
    services.ReleaseObjects();
    vehicles.clear();
    EXPECT_EQ(phantoms->GetWatcherCount(), watchers);
    EXPECT_EQ(collisions->GetEntryCount(), entries);
    EXPECT_EQ(GroupsInWorld(), groups);
    // The load it held is let go with its own mass.
    EXPECT_FLOAT_EQ(loads[0]->GetFirstBody()->GetRigidBody()->GetMass(), mass / 10.0f);
    Run(10);
}

// The hook's group belonged to the world a level reset deletes: the crane, destroyed afterwards,
// takes nothing out of the new world and leaves the old world's objects alone (ASan watches).
TEST_F(HookTest, AHookCraneDestroyedAfterAResetTouchesNeitherWorld)
{
    CraneHook* v = Hook();
    ASSERT_NE(v, nullptr);
    Catch(*Crate("crate"), *v);
    ASSERT_EQ(v->GetHookStatus(), 1);
    const uint64_t generation = physics->GetGeneration();
    physics->Reset();
    EXPECT_NE(physics->GetGeneration(), generation);
    EXPECT_EQ(v->GetHookGroup(), nullptr);
    EXPECT_FALSE(v->Unhook(1, 0));
    kit::ConstraintGroup* fresh = physics->CreateConstraintGroup();
    const std::vector<kit::Action*> actions = physics->GetActiveSubspace()->GetActions();
    vehicles.clear();
    EXPECT_EQ(physics->GetActiveSubspace()->GetActions(), actions);
    EXPECT_EQ(fresh->GetSubspace(), physics->GetActiveSubspace());
    physics->StepOnce(1.0f / 30.0f, physics->GetSubsteps());
}

} // namespace
} // namespace vehicle_test
