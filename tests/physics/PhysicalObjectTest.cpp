// Physical objects built from a working model: bodies, primitives, display nodes, springs,
// dashpots, joints with their controllers, disabled pairs, lights, the movers and destruction.

#include <cmath>
#include <cstring>

#include "model/QM_File.h"
#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "render/frame/qwLight.h"
#include "render/scene/qw3DObject.h"
#include "render/textures/qwTextureCache.h"
#include "render/images/qwBmpWriter.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "tests/physics/ObjectTestUtil.h"
#include "tests/support/physics/PhysicsModels.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

using content::ModelBuilder;

// Fixture for objects loaded from the rig model written into the temporary folder. `ActionCount`
// reads the active subspace's action list, so tests can check that an object adds its actions and
// removes them again.
class PhysicalObjectTest : public ObjectTest
{
protected:
    std::unique_ptr<PhysicalObject> BuildFixture()
    {
        ModelBuilder m;
        physics_test::MakeRigModel(m);
        return Build(m);
    }
    size_t ActionCount() const { return physics->GetActiveSubspace()->GetActions().size(); }
};

TEST_F(PhysicalObjectTest, FixtureBuildsItsBodiesPrimitivesAndDisplayNodes)
{
    auto object = BuildFixture();
    // The rig's nine bodies come in record order. The loop checks that `FindBody` returns the same
    // pointer, that each body lives in the active subspace, and that each body's node hangs under
    // the object's root model.
    ASSERT_EQ(object->GetBodyCount(), 9);
    const char* names[] = {"Base", "Arm", "Weight", "Sled", "PairA", "PairB", "Lid", "Cab", "Ground"};
    for (int i = 0; i < 9; ++i) {
        PhysicsBody* body = object->GetBody(i);
        EXPECT_EQ(body->GetName(), names[i]);
        EXPECT_EQ(object->FindBody(names[i]), body);
        ASSERT_NE(body->GetRigidBody(), nullptr);
        EXPECT_EQ(body->GetRigidBody()->GetSubspace(), physics->GetActiveSubspace());
        EXPECT_EQ(body->GetModel()->GetParent(), object->GetModel());
    }
    // One convex primitive per box body, shown by one model under the body's node.
    for (int i = 0; i < 7; ++i) {
        // Indices 0..6 stop before Cab, which carries two primitives, and Ground, which is a plane
        // with no listed primitive.
        PhysicsBody* body = object->GetBody(i);
        ASSERT_EQ(body->GetPrimitives().size(), 1u) << names[i];
        EXPECT_EQ(body->GetPrimitives()[0]->GetPrimitive()->GetKind(), kit::KindConvexMesh);
        EXPECT_EQ(body->GetPrimitives()[0]->GetName(), names[i]);
        EXPECT_EQ(body->GetModel()->GetChildCount(), 1u);
        EXPECT_EQ(body->GetPrimitives()[0]->GetDisplayObject(), body->GetModel()->GetChild(0));
    }
    // Compared exactly: before any step, the body keeps the position given in the record.
    EXPECT_EQ(object->FindBody("Weight")->GetRigidBody()->GetPosition(), qwVector3(1.8f, 3.9f, 0));
    // Expected counts of the rig's records: the hinge and slide controllers, one spring, the
    // spring and dashpot actions, one solver group and one disabled pair.
    EXPECT_EQ(object->GetControllers().size(), 2u);
    EXPECT_EQ(object->GetSprings().size(), 1u);
    EXPECT_EQ(object->GetActions().size(), 2u);
    EXPECT_EQ(object->GetConstraintGroups().size(), 1u);
    EXPECT_EQ(object->GetDisabledPairs().size(), 1u);
    EXPECT_NE(object->FindSpring("WeightSpring"), nullptr);
    // Spring lookup is case-sensitive.
    EXPECT_EQ(object->FindSpring("weightspring"), nullptr);
    EXPECT_NE(object->GetModelFile(), nullptr);
    EXPECT_EQ(object->GetType(), PhysicalObject::kTypePlain);
}

TEST_F(PhysicalObjectTest, DisplayProxiedCabShowsItsShellAndTrimButNotItsRoof)
{
    auto object = BuildFixture();
    PhysicsBody* cab = object->FindBody("Cab");
    ASSERT_EQ(cab->GetPrimitives().size(), 2u);
    // The shell is shown in place of the cab, with the trim in a group under it.
    qw3DObject* shell = cab->GetPrimitives()[0]->GetDisplayObject();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->IsModel());
    ASSERT_EQ(shell->GetChildCount(), 1u);
    // The shell's single child is the trim group, which holds one trim model.
    EXPECT_EQ(shell->GetChild(0)->GetChildCount(), 1u);
    // The roof collides but shows nothing of its own.
    EXPECT_EQ(cab->GetPrimitives()[1]->GetName(), "CabRoof");
    EXPECT_EQ(cab->GetPrimitives()[1]->GetDisplayObject(), nullptr);
    // The body node holds only the shell, so the roof adds no node at all.
    EXPECT_EQ(cab->GetModel()->GetChildCount(), 1u);
    // The roof keeps its offset of 0.6 above the cab body.
    EXPECT_EQ(cab->GetPrimitives()[1]->GetPrimitive()->GetLocalTransform().position, qwVector3(0, 0.6f, 0));
}

TEST_F(PhysicalObjectTest, HingeGetsTheRecordLimitsNegatedAndSwapped)
{
    auto object = BuildFixture();
    auto* hinge = dynamic_cast<HingeController*>(object->FindController("ArmHinge"));
    ASSERT_NE(hinge, nullptr);
    // The controller found as a `HingeController` is taken to wrap a hinge constraint, so the cast
    // is static.
    auto* joint = static_cast<kit::HingeConstraint*>(hinge->GetConstraint());
    EXPECT_TRUE(joint->IsLimited());
    // The joint and the controller must report the same range, -1..0.5.
    EXPECT_FLOAT_EQ(joint->GetMin(), -1.0f);
    EXPECT_FLOAT_EQ(joint->GetMax(), 0.5f);
    float min = 0, max = 0;
    hinge->GetLimits(min, max);
    EXPECT_FLOAT_EQ(min, -1.0f);
    EXPECT_FLOAT_EQ(max, 0.5f);
    EXPECT_FALSE(joint->IsMotorOn());
}

// Driven the way a machine's handler drives it, the rig's arm lifts its spring-hung weight to the
// upper limit the builder gave the hinge and locks there.
TEST_F(PhysicalObjectTest, ModelHingeDrivenUpLocksAtItsUpperLimit)
{
    auto object = BuildFixture();
    auto* hinge = dynamic_cast<HingeController*>(object->FindController("ArmHinge"));
    ASSERT_NE(hinge, nullptr);
    // One update already locks the hinge, so it has to be unlocked before it can be driven.
    Run(*object, 1);
    EXPECT_TRUE(hinge->IsLocked());
    hinge->SetLocked(false);
    // A negative speed still ends at the +0.5 limit, matching the negated limits.
    hinge->SetSpeedAndGain(-1.0f, 4.0f);
    hinge->SetDrive(100);
    // The loop stops as soon as the hinge locks, or after 120 updates at most.
    for (int i = 0; i < 120 && !hinge->IsLocked(); ++i)
        Run(*object, 1);
    ASSERT_TRUE(hinge->IsLocked());
    EXPECT_NEAR(hinge->GetAngle(), 0.5f, 0.02f);
    EXPECT_GT(object->FindBody("Arm")->GetRigidBody()->GetPosition().y, 5.2f);
}

TEST_F(PhysicalObjectTest, SpringHungWeightSettlesAtItsLoadedLength)
{
    auto object = BuildFixture();
    SpringNamedAction* spring = object->FindSpring("WeightSpring");
    ASSERT_NE(spring, nullptr);
    EXPECT_FLOAT_EQ(spring->GetRestLength(), 1.0f);
    EXPECT_EQ(spring->GetBodyA(), object->FindBody("Arm")->GetRigidBody());
    EXPECT_EQ(spring->GetBodyB(), object->FindBody("Weight")->GetRigidBody());
    Run(*object, 300);
    const float length = (spring->GetWorldEndB() - spring->GetWorldEndA()).Length();
    // Expected length: the rest length 1 plus 9.8·10/980 = 0.1, giving about 1.1, within 0.022.
    EXPECT_NEAR(length, 1.0f + 9.8f * 10.0f / 980.0f, 0.022f);
}

TEST_F(PhysicalObjectTest, SlideHoldsTheSledAndTheDashpotPullsItToTheLimit)
{
    auto object = BuildFixture();
    auto* slide = dynamic_cast<PrismaticController*>(object->FindController("SledSlide"));
    ASSERT_NE(slide, nullptr);
    EXPECT_FLOAT_EQ(slide->GetMin(), 0.0f);
    EXPECT_FLOAT_EQ(slide->GetMax(), 2.0f);
    // The first limit is the 2.0 end of the 0..2 range, and the dashpot pulls toward it.
    EXPECT_FLOAT_EQ(slide->GetFirstLimit(), 2.0f);
    Run(*object, 150);
    const qwVector3 sled = object->FindBody("Sled")->GetRigidBody()->GetPosition();
    // The sled ends at the x limit of 2 while its y stays at 7.
    EXPECT_NEAR(sled.x, 2.0f, 0.05f);
    EXPECT_NEAR(sled.y, 7.0f, 0.05f);
}

TEST_F(PhysicalObjectTest, DisabledPairInterpenetratesWhileTheLidStillLandsOnIt)
{
    auto object = BuildFixture();
    Run(*object, 90);
    const qwVector3 a = object->FindBody("PairA")->GetRigidBody()->GetPosition();
    const qwVector3 b = object->FindBody("PairB")->GetRigidBody()->GetPosition();
    const qwVector3 lid = object->FindBody("Lid")->GetRigidBody()->GetPosition();
    // Less than 0.5 apart in x: the pair overlap because collision between them is disabled.
    EXPECT_LT(std::fabs(b.x - a.x), 0.5f);
    // Both rest on the ground, and the lid rests on them.
    EXPECT_NEAR(a.y, 0.5f, 0.05f);
    EXPECT_NEAR(b.y, 0.5f, 0.05f);
    // The lid at 1.25 rests above the pair, so the pair still collides with other bodies.
    EXPECT_NEAR(lid.y, 1.25f, 0.05f);
}

TEST_F(PhysicalObjectTest, MasslessBaseIsFixedAtTheFirstUpdate)
{
    auto object = BuildFixture();
    PhysicsBody* base = object->FindBody("Base");
    // A primitive without mass gets the marker mass `kMasslessMass`, which flags the body for
    // fixing.
    EXPECT_FLOAT_EQ(base->GetPrimitives()[0]->GetPrimitive()->GetMass(), PhysicsBody::kMasslessMass);
    EXPECT_TRUE(base->GetFixOnUpdate());
    // The first update fixes the body and clears the flag, so the fixing happens only once.
    object->Update(0.0f);
    EXPECT_FALSE(base->GetFixOnUpdate());
    EXPECT_TRUE(base->GetRigidBody()->IsFixed());
    const qwVector3 before = base->GetRigidBody()->GetPosition();
    auto box = physics_test::MakeBox(0.5f, 500.0f);
    // A 500-unit box dropped onto the base must not move it once the base is fixed.
    physics->AddRigidBody(box.get(), qwVector3(0, 6.5f, 0), qwQuaternion());
    Run(*object, 60);
    // Compared exactly: a fixed body is not integrated at all.
    EXPECT_EQ(base->GetRigidBody()->GetPosition(), before);
    EXPECT_NEAR(box->GetPosition().y, 5.75f, 0.05f);
}

// The node holds the body's own matrix, which is the local matrix a node given the body's pose from
// scratch makes, within float rounding; its position and orientation are the body's.
void ExpectNodeOnItsBody(const PhysicsBody& body)
{
    const qw3DObject& node = *body.GetModel();
    // A byte comparison: the node's matrix must be the body's matrix copied over, not rebuilt from
    // pose parts.
    EXPECT_EQ(std::memcmp(&node.GetLocalMatrix(), &body.GetRigidBody()->GetMatrix(), sizeof(math::Matrix)), 0)
        << body.GetName();
    const kit::Transform pose = body.GetRigidBody()->GetTransform();
    qw3DObject fresh;
    fresh.SetPosition(pose.position);
    fresh.SetOrientation(ToXyzw(pose.rotation));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float want = fresh.GetLocalMatrix().m[r][c];
            // The tolerance scales with each entry's size, to allow for float rounding in large
            // terms.
            EXPECT_NEAR(node.GetLocalMatrix().m[r][c], want, 1e-6f + 1e-6f * std::fabs(want))
                << body.GetName() << " [" << r << "][" << c << "]";
        }
    EXPECT_EQ(node.GetPosition(), pose.position) << body.GetName();
    // The same rotation (a quaternion and its negative are one turn).
    const math::Quaternion q = node.GetOrientation(), want = ToXyzw(pose.rotation);
    // A dot product near ±1 accepts either q or -q, which are the same rotation.
    EXPECT_NEAR(std::fabs(q.x * want.x + q.y * want.y + q.z * want.z + q.w * want.w), 1.0f, 1e-5f) << body.GetName();
}

TEST_F(PhysicalObjectTest, NodesFollowMovingRestingAndPlacedBodies)
{
    auto object = BuildFixture();
    Run(*object, 30);
    for (const auto& body : object->GetBodies())
        ExpectNodeOnItsBody(*body);
    // A body put to sleep and then placed by hand moves its node on the next update.
    PhysicsBody* arm = object->FindBody("Arm");
    ASSERT_NE(arm, nullptr);
    // The body is asleep, so `Update` has to pick up the hand placement even though the body does
    // not move on its own.
    arm->SetActive(false);
    const qwVector3 at = arm->GetRigidBody()->GetPosition() + qwVector3(0.0f, 3.0f, 0.0f);
    arm->SetPosition(at.x, at.y, at.z);
    object->Update(0.0f);
    EXPECT_EQ(arm->GetModel()->GetPosition(), at);
    ExpectNodeOnItsBody(*arm);
    // A node whose matrix was written by hand is put back on its unmoved body.
    arm->GetModel()->SetLocalMatrix(math::Identity());
    object->Update(0.0f);
    ExpectNodeOnItsBody(*arm);
}

// What a vehicle does every frame: every body awake and every node on its body after one pass, the
// massless base fixed on the first, and a body placed by hand while asleep woken where it was put.
TEST_F(PhysicalObjectTest, WakingUpdateWakesEveryBodyAndPosesItsNode)
{
    auto object = BuildFixture();
    // A fixed body counts as awake, because a fixed body is never active.
    auto awake = [&] {
        for (const auto& body : object->GetBodies())
            EXPECT_TRUE(body->GetRigidBody()->IsFixed() || body->GetRigidBody()->IsActive()) << body->GetName();
    };
    PhysicsBody* base = object->FindBody("Base");
    ASSERT_TRUE(base->GetFixOnUpdate());
    object->WakeAndUpdate(0.0f);
    EXPECT_TRUE(base->GetRigidBody()->IsFixed());
    for (int f = 0; f < 30; ++f) {
        physics->StepOnce(physics->GetFixedStep(), physics->GetSubsteps());
        // Every body is put to sleep before each pass, so any wake-up can only come from
        // `WakeAndUpdate`.
        object->ActivateBodies(false);
        object->WakeAndUpdate(0.0f);
        awake();
    }
    for (const auto& body : object->GetBodies())
        ExpectNodeOnItsBody(*body);
    PhysicsBody* arm = object->FindBody("Arm");
    arm->SetActive(false);
    const qwVector3 at = arm->GetRigidBody()->GetPosition() + qwVector3(0.0f, 3.0f, 0.0f);
    arm->SetPosition(at.x, at.y, at.z);
    object->WakeAndUpdate(0.0f);
    EXPECT_EQ(arm->GetModel()->GetPosition(), at);
    ExpectNodeOnItsBody(*arm);
    awake();
}

TEST_F(PhysicalObjectTest, PlaneRecordIsOnePlaneAtTheOrigin)
{
    ModelBuilder m;
    // A plane through (0, 2, 0), tilted by 0.3 rad.
    m.AddPlane("Slope", {0, 2, 0}, 0.3f);
    auto object = Build(m);
    PhysicsBody* body = object->FindBody("Slope");
    ASSERT_NE(body, nullptr);
    // The plane is not among the `PhysicsBody`'s listed primitives and has no node; it exists only
    // on the rigid body.
    EXPECT_TRUE(body->GetPrimitives().empty());
    EXPECT_EQ(body->GetModel()->GetChildCount(), 0u);
    kit::RigidBody* rigid = body->GetRigidBody();
    EXPECT_EQ(rigid->GetPosition(), qwVector3());
    ASSERT_EQ(rigid->GetPrimitives().size(), 1u);
    const kit::Primitive& plane = *rigid->GetPrimitives()[0];
    EXPECT_EQ(plane.GetKind(), kit::KindPlane);
    auto* geometry = dynamic_cast<kit::PlaneGeometry*>(plane.GetGeometry());
    ASSERT_NE(geometry, nullptr);
    // The up normal turned by 0.3 rad about z. The offset is the dot product of that normal with
    // (0, 2, 0): 2·cos 0.3 ≈ 1.911.
    const qwVector3 normal(-std::sin(0.3f), std::cos(0.3f), 0);
    EXPECT_NEAR((geometry->GetNormal() - normal).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(geometry->GetOffset(), 2.0f * std::cos(0.3f), 1e-5f);
}

TEST_F(PhysicalObjectTest, SetPositionMovesEveryBodyByTheReferenceBodysOffset)
{
    auto object = BuildFixture();
    std::vector<qwVector3> before;
    for (const auto& body : object->GetBodies())
        before.push_back(body->GetRigidBody()->GetPosition());
    // An unknown reference name leaves every body exactly where it was.
    object->SetPosition("Nobody", 10, 10, 10);
    for (int i = 0; i < object->GetBodyCount(); ++i)
        EXPECT_EQ(object->GetBody(i)->GetRigidBody()->GetPosition(), before[size_t(i)]);
    // An empty name selects body 0, Base. Moving it to (3, 4, 5) shifts every other body by the
    // same offset.
    object->SetPosition("", 3, 4, 5);
    const qwVector3 offset = qwVector3(3, 4, 5) - before[0];
    for (int i = 0; i < object->GetBodyCount(); ++i) {
        if (object->GetBody(i)->GetName() == "Ground")
            continue; // a plane never moves
        EXPECT_NEAR((object->GetBody(i)->GetRigidBody()->GetPosition() - (before[size_t(i)] + offset)).Length(), 0.0f,
                    1e-5f)
            << object->GetBody(i)->GetName();
    }
    qwVector3 position;
    // Reports the reference body's position, which now sits at the requested point.
    object->GetPosition(position);
    EXPECT_NEAR((position - qwVector3(3, 4, 5)).Length(), 0.0f, 1e-5f);
}

TEST_F(PhysicalObjectTest, RotationsKeepEveryBodyWhereItWasRelativeToTheReference)
{
    auto object = BuildFixture();
    kit::RigidBody* arm = object->FindBody("Arm")->GetRigidBody();
    // Each body's pose is expressed in the arm's frame, so a rotation about the arm must leave
    // these poses unchanged.
    auto relative = [&](kit::RigidBody* body) {
        const kit::Transform ref = arm->GetTransform();
        const kit::Transform t = body->GetTransform();
        const qwQuaternion inv = kit::Conjugate(ref.rotation);
        return kit::Transform{kit::Multiply(inv, t.rotation), kit::Rotate(inv, t.position - ref.position)};
    };
    std::vector<kit::Transform> before;
    // The first eight bodies are checked; Ground, at index 8, is left out.
    for (int i = 0; i < 8; ++i)
        before.push_back(relative(object->GetBody(i)->GetRigidBody()));
    const qwVector3 armAt = arm->GetPosition();
    auto check = [&](const char* step) {
        EXPECT_NEAR((arm->GetPosition() - armAt).Length(), 0.0f, 1e-5f) << step;
        for (int i = 0; i < 8; ++i) {
            const kit::Transform now = relative(object->GetBody(i)->GetRigidBody());
            EXPECT_NEAR((now.position - before[size_t(i)].position).Length(), 0.0f, 1e-5f) << step << " " << i;
            EXPECT_NEAR(std::fabs(now.rotation.w * before[size_t(i)].rotation.w +
                                  Dot(now.rotation.v, before[size_t(i)].rotation.v)),
                        1.0f, 1e-5f)
                << step << " " << i;
        }
    };
    // The components are x, y, z, w: a turn of 0.8 rad about y.
    object->SetRotationAbout("Arm", 0, std::sin(0.4f), 0, std::cos(0.4f));
    check("SetRotationAbout");
    // Not a unit quaternion: made one first.
    object->RotateAbout(object->FindBody("Arm"), 2 * std::sin(0.2f), 0, 0, 2 * std::cos(0.2f));
    check("RotateAbout");
    const kit::Transform was = arm->GetTransform();
    // A zero quaternion cannot be normalised and a NaN component is unusable. Both calls have to
    // leave the rotation exactly as it was.
    object->RotateAbout(object->FindBody("Arm"), 0, 0, 0, 0);
    object->RotateAbout(object->FindBody("Arm"), NAN, 0, 0, 1);
    EXPECT_EQ(arm->GetRotation(), was.rotation);
}

TEST_F(PhysicalObjectTest, GetBodyOutsideTheListIsNull)
{
    auto object = BuildFixture();
    // Indices outside 0..count-1 on either side give null rather than an out-of-range access.
    EXPECT_EQ(object->GetBody(-1), nullptr);
    EXPECT_EQ(object->GetBody(object->GetBodyCount()), nullptr);
    EXPECT_NE(object->GetBody(object->GetBodyCount() - 1), nullptr);
}

TEST_F(PhysicalObjectTest, BodyWideSettersReachEveryBody)
{
    auto object = BuildFixture();
    auto all = [&](auto predicate) {
        for (const auto& body : object->GetBodies())
            if (!predicate(*body->GetRigidBody()))
                return false;
        return true;
    };
    object->SetPinned(true);
    EXPECT_TRUE(all([](const kit::RigidBody& b) { return b.IsPinned(); }));
    object->SetPinned(false);
    EXPECT_TRUE(all([](const kit::RigidBody& b) { return !b.IsPinned(); }));
    object->SetPhantom(true);
    // Bodies with no listed primitives, such as the plane, are exempt from the phantom check.
    EXPECT_TRUE(all([](const kit::RigidBody& b) { return b.GetPrimitives().empty() || b.IsPhantomBody(); }));
    object->SetPhantom(false);
    EXPECT_TRUE(all([](const kit::RigidBody& b) { return !b.IsPhantomBody(); }));
    object->ActivateBodies(false);
    object->ActivateBodies(true);
    // Sleeping and then waking every body leaves each one either active or fixed.
    EXPECT_TRUE(all([](const kit::RigidBody& b) { return b.IsFixed() || b.IsActive(); }));
    object->FixBodies();
    EXPECT_TRUE(all([](const kit::RigidBody& b) { return b.IsFixed(); }));
}

TEST_F(PhysicalObjectTest, DestroyingTheObjectLeavesTheWorldAsItWas)
{
    const size_t before = ActionCount();
    auto object = BuildFixture();
    // Two springs-or-dashpots, one group and two controllers.
    EXPECT_EQ(ActionCount(), before + 5);
    // The object is stepped first, so its actions have run before it is destroyed.
    Run(*object, 10);
    object.reset();
    // All five actions and every body have to be gone. The frames that follow run the world
    // without them.
    EXPECT_EQ(ActionCount(), before);
    EXPECT_TRUE(physics->GetActiveSubspace()->GetBodies().empty());
    Frames(60);
}

TEST_F(PhysicalObjectTest, TwoSolversOfOneNameBothBuildAndBothGo)
{
    const size_t before = ActionCount();
    ModelBuilder m;
    m.AddBox("A", {1, 1, 1});
    m.AddBody("A", 1.0f, {0, 1, 0});
    m.AddBox("B", {1, 1, 1});
    m.AddBody("B", 1.0f, {0, 3, 0});
    // Two solvers share the name "Twice", and each becomes its own group.
    m.AddPointToPoint(m.AddSolver("Twice"), "First", "A", "B", {0, 1, 0}, {0, -1, 0});
    m.AddPointToPoint(m.AddSolver("Twice"), "Second", "A", "B", {0.5f, 1, 0}, {0.5f, -1, 0});
    auto object = Build(m);
    ASSERT_EQ(object->GetConstraintGroups().size(), 2u);
    // A lookup by the shared name returns the first group.
    EXPECT_EQ(object->FindConstraintGroup("Twice"), object->GetConstraintGroups()[0].get());
    for (const auto& group : object->GetConstraintGroups()) {
        EXPECT_EQ(group->GetSubspace(), physics->GetActiveSubspace());
        EXPECT_EQ(group->GetConstraints().size(), 1u);
    }
    object.reset();
    // Both groups are removed with the object.
    EXPECT_EQ(ActionCount(), before);
}

TEST_F(PhysicalObjectTest, LightsAreBuiltOnlyWhileTheFlagIsRaised)
{
    // Counts the lights hanging directly under the object's root model.
    auto countLights = [](const PhysicalObject& object) {
        int lights = 0;
        for (std::uint32_t i = 0; i < object.GetModel()->GetChildCount(); ++i)
            lights += dynamic_cast<qwLight*>(object.GetModel()->GetChild(i)) != nullptr;
        return lights;
    };
    // The flag is read when an object is built. SetUp and TearDown both lower it, so this first
    // build has no lights.
    EXPECT_EQ(countLights(*BuildFixture()), 0);
    PhysicalObject::SetLightEffects(true);
    EXPECT_EQ(countLights(*BuildFixture()), 2);
}

TEST_F(PhysicalObjectTest, ModelFileRegistryKeepsOneFilePerPath)
{
    ModelBuilder m;
    physics_test::MakeRigModel(m);
    ASSERT_TRUE(m.Save((dir.Path() / "Once.qmf").string()));
    // The registry loads one `QM_File` per path. A repeat request returns the same pointer, and a
    // missing file gives null.
    QM_File* first = manager->GetModelFile("Once.qmf");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->GetModelFile("Once.qmf"), first);
    EXPECT_EQ(manager->GetModelFile("Missing.qmf"), nullptr);
    auto a = std::make_unique<PhysicalObject>("Once.qmf");
    auto b = std::make_unique<PhysicalObject>("Once.qmf");
    // Both objects share the registry's file instead of loading their own.
    EXPECT_EQ(a->GetModelFile(), first);
    EXPECT_EQ(b->GetModelFile(), first);
}

TEST_F(PhysicalObjectTest, MissingModelLeavesAnEmptyObject)
{
    // A missing model leaves an empty object that still remembers the requested path.
    PhysicalObject object("Nowhere/None.qmf");
    EXPECT_EQ(object.GetBodyCount(), 0);
    EXPECT_EQ(object.GetModelFile(), nullptr);
    EXPECT_EQ(object.GetModelFileName(), "Nowhere/None.qmf");
    EXPECT_EQ(object.GetPosition(), qwVector3());
}

TEST_F(PhysicalObjectTest, LoadFindsTexturesInTheMapsFolderAndPutsTheSearchListBack)
{
    // A 4×4 uniform grey image, stored as 24-bit BMP data.
    const std::vector<std::uint8_t> pixels(4 * 4 * 3, 0x80);
    // The texture sits in `Maps/Graphics` under the model's own folder, `T`.
    dir.Write("T/Maps/Graphics/Box.bmp", qw::EncodeBmp24(4, 4, pixels));
    ModelBuilder m;
    QM_GeoObject& geo = m.AddBox("Box", {1, 1, 1});
    m.SetTexture(geo, "Box.bmp");
    m.AddBody("Box", 1.0f, {0, 1, 0});
    ASSERT_TRUE(m.Save((dir.Path() / "T/Box.qmf").string()));

    qwFileManager* files = qwFileManager::GetInstance();
    const std::vector<std::string> searchPaths = files->GetSearchPaths();
    const size_t textures = qwTextureCache::Count();
    // Loading finds the texture, so the cache grows by exactly one, and the search list comes back
    // unchanged.
    auto object = std::make_unique<PhysicalObject>("T/Box.qmf");
    EXPECT_EQ(qwTextureCache::Count(), textures + 1);
    EXPECT_EQ(files->GetSearchPaths(), searchPaths);

    // An equal entry someone else added stays.
    files->AddSearchPath("T/Maps");
    // With the same entry already present, the load must not remove the one added here.
    const std::vector<std::string> withMaps = files->GetSearchPaths();
    auto again = std::make_unique<PhysicalObject>("T/Box.qmf");
    EXPECT_EQ(files->GetSearchPaths(), withMaps);
    // Removes the entry added here, so later tests see the original list.
    files->RemoveOneSearchPath("T/Maps");
}

} // namespace
