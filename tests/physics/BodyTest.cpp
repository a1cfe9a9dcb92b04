// Body states through the world: fixed, pinned, sleeping, placement, centre of mass, collisions
// switched off, disabled pairs and refreshing.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/physics/PhysicsTestUtil.h"

#include "platform/physics/Intersection.h"
#include "platform/physics/Subspace.h"

namespace {

// Two cubes of masses 1 and 3 either side of the origin: the centre of mass lies off the origin.
// Along the x axis the body's axes of inertia are the origin's; across the diagonal they are turned.
std::unique_ptr<kit::RigidBody> MakeOffCentreBody(bool diagonal = false)
{
    auto body = std::make_unique<kit::RigidBody>();
    auto cube = physics_test::BoxGeometry({0.5f, 0.5f, 0.5f});
    for (auto [x, m] : {std::pair{-1.0f, 1.0f}, std::pair{1.0f, 3.0f}}) {
        kit::PrimitiveDesc desc;
        desc.geometry = cube;
        desc.mass = m;
        desc.local.position = {x, diagonal ? x * 0.5f : 0.0f, 0};
        body->AddPrimitive(desc);
    }
    return body;
}

TEST_F(PhysicsTest, AFixedBodyHoldsUnderGravityAndImpact)
{
    kit::RigidBody* base = AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    base->SetMass(0.0f);
    AddBox(1.0f, 100.0f, {0, 3, 0});
    Frames(60);
    EXPECT_EQ(base->GetPosition(), qwVector3(0, 0.5f, 0));
    EXPECT_EQ(base->GetMass(), 0.0f);
    EXPECT_TRUE(base->IsFixed());
}

TEST_F(PhysicsTest, APinnedBoxHoldsAndCarriesALoad)
{
    kit::RigidBody* pinned = AddBox(1.0f, 25.0f, {0, 5, 0});
    pinned->SetLinearVelocity({1, 2, 3});
    pinned->SetPinned(true);
    Frames(60);
    EXPECT_EQ(pinned->GetPosition(), qwVector3(0, 5, 0));
    EXPECT_EQ(pinned->GetMass(), 25.0f);
    EXPECT_EQ(pinned->GetLinearVelocity(), qwVector3());
    EXPECT_EQ(pinned->GetAngularVelocity(), qwVector3());
    kit::RigidBody* load = AddBox(1.0f, 10.0f, {0, 7, 0});
    Frames(60);
    EXPECT_NEAR(load->GetPosition().y, 6.0f, 0.02f);
    EXPECT_EQ(pinned->GetPosition(), qwVector3(0, 5, 0));
    pinned->SetPinned(false);
    Frames(10);
    EXPECT_LT(pinned->GetPosition().y, 4.9f);
}

TEST_F(PhysicsTest, ARestingBoxSleepsAndWakes)
{
    physics->AddPlane(0.0f, {0, 1, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 0.6f, 0});
    bool slept = false;
    for (int f = 0; f < 150 && !slept; ++f) {
        Frames(1);
        slept = !box->IsActive();
    }
    ASSERT_TRUE(slept);
    box->SetActive(true);
    EXPECT_TRUE(box->IsActive());
    for (int f = 0; f < 150 && box->IsActive(); ++f)
        Frames(1);
    ASSERT_FALSE(box->IsActive());
    AddBox(1.0f, 10.0f, {0, 3, 0});
    bool woke = false;
    for (int f = 0; f < 30 && !woke; ++f) {
        Frames(1);
        woke = box->IsActive();
    }
    EXPECT_TRUE(woke);
}

struct RotationCase
{
    qwQuaternion given;
    qwQuaternion placed;
};

class PlacementTest : public PhysicsTest, public ::testing::WithParamInterface<RotationCase>
{
};

TEST_P(PlacementTest, RotationIsNormalised)
{
    auto body = physics_test::MakeBox(1.0f, 1.0f);
    physics->AddRigidBody(body.get(), {1, 2, 3}, GetParam().given);
    const qwQuaternion q = body->GetRotation();
    EXPECT_FLOAT_EQ(q.w, GetParam().placed.w);
    EXPECT_FLOAT_EQ(q.v.x, GetParam().placed.v.x);
    EXPECT_FLOAT_EQ(q.v.y, GetParam().placed.v.y);
    EXPECT_FLOAT_EQ(q.v.z, GetParam().placed.v.z);
    EXPECT_EQ(body->GetPosition(), qwVector3(1, 2, 3));
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Quaternions, PlacementTest,
                         ::testing::Values(RotationCase{{0, 0, 0, 0}, {1, 0, 0, 0}},
                                           RotationCase{{2, 0, 0, 0}, {1, 0, 0, 0}},
                                           RotationCase{{0, 0, 3, 0}, {0, 0, 1, 0}},
                                           RotationCase{{kNaN, 0, 0, 0}, {1, 0, 0, 0}}));

TEST_F(PhysicsTest, OriginIsNotTheCentreOfMass)
{
    auto body = MakeOffCentreBody();
    const qwQuaternion turned(0.0f, 0.0f, 1.0f, 0.0f);
    physics->AddRigidBody(body.get(), {1, 2, 3}, turned);
    const kit::Transform pose = body->GetTransform();
    EXPECT_EQ(pose.position, qwVector3(1, 2, 3));
    EXPECT_EQ(pose.rotation, turned);
    EXPECT_EQ(body->GetMass(), 4.0f);
    const qwVector3 com = body->GetCenterOfMassLocal();
    EXPECT_NEAR(com.x, 0.5f, 1e-6);
    EXPECT_NEAR(com.y, 0.0f, 1e-6);
    EXPECT_NEAR(com.z, 0.0f, 1e-6);
    // Turning it keeps the origin in place.
    const float h = std::sqrt(0.5f);
    body->SetRotation(qwQuaternion(h, 0, h, 0));
    const qwVector3 p = body->GetPosition();
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.y, 2.0f, 1e-5);
    EXPECT_NEAR(p.z, 3.0f, 1e-5);
}

// The matrix scene nodes take: a given pose's exactly, a pose the library moved within float rounding
// of its quaternion, its position the pose's to the bit, and the new pose after every move.
class MatrixTest : public PhysicsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MatrixTest, TheMatrixIsThePoseAsGivenOrWithinRounding)
{
    physics->AddPlane(0.0f, {0, 1, 0});
    // Off-centre mass, so that the origin is not the centre the library moves.
    auto body = MakeOffCentreBody(GetParam());
    const qwQuaternion tilted = kit::NormalizedOrIdentity(qwQuaternion(0.9f, 0.2f, 0.3f, 0.1f));
    physics->AddRigidBody(body.get(), {1, 4, 3}, tilted);
    auto expectPose = [&](float tolerance, const char* when) {
        const kit::Transform pose = body->GetTransform();
        math::Matrix want = math::RotationQuaternion(ToXyzw(pose.rotation));
        math::SetTranslation(want, pose.position);
        const math::Matrix& m = body->GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m.m[r][c], want.m[r][c], tolerance * (1.0f + std::fabs(want.m[r][c])))
                    << when << " [" << r << "][" << c << "]";
        EXPECT_EQ(body->GetPosition(), pose.position) << when;
        EXPECT_EQ(math::GetTranslation(m), pose.position) << when;
    };
    expectPose(0.0f, "placed");
    // Tumbling onto the plane: the library moves it every step.
    body->SetAngularVelocity({2, 1, 3});
    math::Matrix last = body->GetMatrix();
    for (int f = 0; f < 20; ++f) {
        Frames(1);
        expectPose(2e-6f, "falling");
        EXPECT_NE(std::memcmp(&last, &body->GetMatrix(), sizeof last), 0) << "frame " << f;
        last = body->GetMatrix();
    }
    // Put to sleep and placed by hand: the given pose again, exactly.
    body->SetActive(false);
    body->SetTransform({5, 6, 7}, tilted);
    expectPose(0.0f, "placed asleep");
}

// What an object that keeps its bodies awake reads every frame: GetMatrix's matrix, and the body
// awake after it, whether it was asleep, placed by hand or moved by the library.
TEST_P(MatrixTest, WakingAndReadingGivesTheMatrixAndAWakeBody)
{
    physics->AddPlane(0.0f, {0, 1, 0});
    auto body = MakeOffCentreBody(GetParam());
    const qwQuaternion tilted = kit::NormalizedOrIdentity(qwQuaternion(0.9f, 0.2f, 0.3f, 0.1f));
    physics->AddRigidBody(body.get(), {1, 4, 3}, tilted);
    auto expectMatrix = [&](const char* when) {
        const kit::Transform pose = body->GetTransform();
        math::Matrix want = math::RotationQuaternion(ToXyzw(pose.rotation));
        math::SetTranslation(want, pose.position);
        const math::Matrix m = body->WakeAndGetMatrix();
        EXPECT_TRUE(body->IsActive()) << when;
        EXPECT_EQ(std::memcmp(&m, &body->GetMatrix(), sizeof m), 0) << when;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m.m[r][c], want.m[r][c], 2e-6f * (1.0f + std::fabs(want.m[r][c])))
                    << when << " [" << r << "][" << c << "]";
        EXPECT_EQ(math::GetTranslation(m), pose.position) << when;
    };
    body->SetActive(false);
    expectMatrix("placed asleep");
    EXPECT_EQ(std::memcmp(&body->GetMatrix(), &body->WakeAndGetMatrix(), sizeof(math::Matrix)), 0);
    body->SetAngularVelocity({2, 1, 3});
    math::Matrix last = body->WakeAndGetMatrix();
    for (int f = 0; f < 20; ++f) {
        Frames(1);
        // Read without GetTransform first, as a node reads it; the pose is checked after.
        const math::Matrix m = body->WakeAndGetMatrix();
        EXPECT_NE(std::memcmp(&last, &m, sizeof last), 0) << "frame " << f;
        expectMatrix("falling");
        last = m;
    }
    body->SetActive(false);
    body->SetTransform({5, 6, 7}, tilted);
    const math::Matrix placed = body->WakeAndGetMatrix();
    const kit::Transform pose = body->GetTransform();
    EXPECT_EQ(pose.position, qwVector3(5, 6, 7));
    math::Matrix given = math::RotationQuaternion(ToXyzw(pose.rotation));
    math::SetTranslation(given, pose.position);
    EXPECT_EQ(std::memcmp(&given, &placed, sizeof given), 0);
    EXPECT_TRUE(body->IsActive());
    // A fixed body is read and stays fixed.
    body->SetMass(0.0f);
    EXPECT_EQ(math::GetTranslation(body->WakeAndGetMatrix()), qwVector3(5, 6, 7));
    EXPECT_FALSE(body->IsActive());
}

INSTANTIATE_TEST_SUITE_P(InertiaAxes, MatrixTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Turned") : std::string("TheOrigins");
                         });

// Damping against a point of a moving, turning carrier (given in its frame, or in the world as the
// carrier stands) or against the world does what the turn's impulse and the relative force did as
// separate calls, on a twin body far away with the same velocities; a fixed body is left alone.
struct DampCase
{
    const char* name;
    bool carried;
    bool atWorldPoint;
};

void PrintTo(const DampCase& c, std::ostream* os)
{
    *os << c.name;
}

class DampTest : public PhysicsTest, public ::testing::WithParamInterface<DampCase>
{
};

TEST_P(DampTest, DampingIsTheImpulseAndTheRelativeForce)
{
    const bool carried = GetParam().carried;
    auto carrier = MakeOffCentreBody(true);
    const auto damp = [&](kit::RigidBody& body, const qwVector3& point) {
        if (GetParam().atWorldPoint)
            body.DampAtWorldPoint(*carrier, kit::TransformPoint(carrier->GetMatrix(), point));
        else
            body.Damp(carried ? carrier.get() : nullptr, point);
    };
    physics->AddRigidBody(carrier.get(), {0, 50, 0}, kit::NormalizedOrIdentity(qwQuaternion(0.8f, 0.3f, 0.4f, 0.2f)));
    carrier->SetLinearVelocity({3, -1, 2});
    carrier->SetAngularVelocity({0.5f, 2, -1});
    const qwVector3 point(0.7f, -2.0f, 0.4f);
    kit::RigidBody* damped = AddBox(1.0f, 150.0f, {40, 50, 0});
    kit::RigidBody* twin = AddBox(1.0f, 150.0f, {-40, 50, 0});
    kit::RigidBody* free = AddBox(1.0f, 150.0f, {0, 50, 40});
    for (kit::RigidBody* b : {damped, twin, free}) {
        b->SetLinearVelocity({-2, 4, 1});
        b->SetAngularVelocity({1, -3, 0.5f});
    }
    Frames(1);
    for (int f = 0; f < 5; ++f) {
        damp(*damped, point);
        const qwVector3 reference =
            carried ? carrier->GetVelocityAtPoint(kit::TransformPoint(carrier->GetMatrix(), point)) : qwVector3();
        twin->ApplyAngularImpulse(-twin->GetAngularVelocity());
        twin->ApplyForce((twin->GetLinearVelocity() - reference) * -twin->GetMass());
        Frames(1);
        const qwVector3 v = damped->GetLinearVelocity(), w = damped->GetAngularVelocity();
        const qwVector3 tv = twin->GetLinearVelocity(), tw = twin->GetAngularVelocity();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR((&v.x)[i], (&tv.x)[i], 1e-5f * (1.0f + std::fabs((&tv.x)[i]))) << "frame " << f << " v" << i;
            EXPECT_NEAR((&w.x)[i], (&tw.x)[i], 1e-5f) << "frame " << f << " w" << i;
        }
    }
    // Both were braked: a third twin left alone has drifted away from them.
    EXPECT_GT((free->GetLinearVelocity() - damped->GetLinearVelocity()).Length(), 0.1f);
    kit::RigidBody* fixed = AddBox(1.0f, 10.0f, {0, 0, 40});
    fixed->SetMass(0.0f);
    if (GetParam().atWorldPoint)
        damp(*fixed, point);
    else
        fixed->Damp(carrier.get(), point);
    Frames(1);
    EXPECT_EQ(fixed->GetPosition(), qwVector3(0, 0, 40));
    EXPECT_EQ(fixed->GetLinearVelocity(), qwVector3());
}

INSTANTIATE_TEST_SUITE_P(Reference, DampTest,
                         ::testing::Values(DampCase{"ACarrier", true, false}, DampCase{"TheWorld", false, false},
                                           DampCase{"ACarriersPointInTheWorld", true, true}),
                         [](const ::testing::TestParamInfo<DampCase>& info) { return std::string(info.param.name); });

// The motion serial rises with whatever may move, remove or retire a body, and only then: what was
// worked out from poses at one reading holds while the reading is the same.
class MotionSerialTest;

struct MotionCase
{
    const char* name;
    bool moves;
    void (*change)(MotionSerialTest& test, kit::RigidBody& body);
};

void PrintTo(const MotionCase& c, std::ostream* os)
{
    *os << c.name;
}

class MotionSerialTest : public PhysicsTest, public ::testing::WithParamInterface<MotionCase>
{
public:
    void Step() { Frames(1); }
    void Reset() { physics->Reset(); }
    // A second box, destroyed at once.
    void AddAndDestroy()
    {
        auto other = physics_test::MakeBox(1.0f, 1.0f);
        physics->AddRigidBody(other.get(), {9, 9, 9}, qwQuaternion());
        const std::uint64_t serial = kit::RigidBody::GetMotionSerial();
        other.reset();
        EXPECT_NE(kit::RigidBody::GetMotionSerial(), serial);
    }
};

TEST_P(MotionSerialTest, RisesWhenABodyMayHaveMoved)
{
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 5, 0});
    box->SetAngularVelocity({0.3f, 1, 0.2f});
    Frames(3);
    const math::Matrix before = box->GetMatrix();
    const std::uint64_t serial = kit::RigidBody::GetMotionSerial();
    GetParam().change(*this, *box);
    EXPECT_EQ(kit::RigidBody::GetMotionSerial() != serial, GetParam().moves);
    if (!GetParam().moves) {
        EXPECT_EQ(std::memcmp(&before, &box->GetMatrix(), sizeof before), 0) << "moved without the serial rising";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MotionSerialTest,
    ::testing::Values(MotionCase{"Step", true, [](MotionSerialTest& t, kit::RigidBody&) { t.Step(); }},
                      MotionCase{"Teleport", true,
                                 [](MotionSerialTest&, kit::RigidBody& b) {
                                     b.SetPosition({3, 4, 5});
                                 }},
                      MotionCase{"Turn", true,
                                 [](MotionSerialTest&, kit::RigidBody& b) {
                                     b.SetRotation(qwQuaternion(0.8f, 0.6f, 0.0f, 0.0f));
                                 }},
                      MotionCase{"Mass", true, [](MotionSerialTest&, kit::RigidBody& b) { b.SetMass(20.0f); }},
                      MotionCase{"Phantom", true, [](MotionSerialTest&, kit::RigidBody& b) { b.SetPhantom(true); }},
                      MotionCase{"Destroyed", true, [](MotionSerialTest& t, kit::RigidBody&) { t.AddAndDestroy(); }},
                      MotionCase{"Reset", true, [](MotionSerialTest& t, kit::RigidBody&) { t.Reset(); }},
                      MotionCase{"Reading", false,
                                 [](MotionSerialTest&, kit::RigidBody& b) {
                                     b.GetMatrix();
                                     b.GetTransform();
                                     b.GetLinearVelocity();
                                 }},
                      MotionCase{"Pushing", false,
                                 [](MotionSerialTest&, kit::RigidBody& b) {
                                     b.ApplyForce({0, 100, 0});
                                     b.ApplyLinearImpulse({1, 0, 0});
                                     b.Damp(nullptr, {});
                                 }}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return std::string(info.param.name); });

// A body found asleep may be passed over while its probe holds: the probe holds through steps that
// leave it asleep and fails once it may have moved, woken or been put back to sleep elsewhere.
class RestProbeTest;

struct RestCase
{
    const char* name;
    bool holds;
    void (*change)(RestProbeTest& test, kit::RigidBody& box);
};

void PrintTo(const RestCase& c, std::ostream* os)
{
    *os << c.name;
}

class RestProbeTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase>
{
public:
    void Step(int n) { Frames(n); }
    void DropBoxOnto() { AddBox(1.0f, 10.0f, {0, 3, 0}); }
};

TEST_P(RestProbeTest, HoldsWhileTheBodySleepsWhereItLay)
{
    physics->AddPlane(0.0f, {0, 1, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 0.6f, 0});
    Frames(1);
    EXPECT_EQ(box->GetRestProbe().body, nullptr) << "an awake body gave a probe";
    for (int f = 0; f < 150 && box->IsActive(); ++f)
        Frames(1);
    ASSERT_FALSE(box->IsActive());
    const kit::RestProbe probe = box->GetRestProbe();
    ASSERT_NE(probe.body, nullptr);
    const math::Matrix before = box->GetMatrix();
    GetParam().change(*this, *box);
    EXPECT_EQ(kit::RigidBody::StillResting(probe), GetParam().holds);
    if (GetParam().holds) {
        EXPECT_EQ(std::memcmp(&before, &box->GetMatrix(), sizeof before), 0) << "moved while the probe held";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RestProbeTest,
    ::testing::Values(RestCase{"Steps", true, [](RestProbeTest& t, kit::RigidBody&) { t.Step(30); }},
                      RestCase{"Woken", false, [](RestProbeTest&, kit::RigidBody& b) { b.SetActive(true); }},
                      RestCase{"Placed", false,
                               [](RestProbeTest&, kit::RigidBody& b) {
                                   b.SetPosition({2, 0.6f, 0});
                               }},
                      RestCase{"PushedAndPutBackToSleep", false,
                               [](RestProbeTest& t, kit::RigidBody& b) {
                                   b.SetActive(true);
                                   b.SetLinearVelocity({3, 0, 0});
                                   t.Step(2);
                                   b.SetActive(false);
                               }},
                      RestCase{"HitByAFallingBox", false,
                               [](RestProbeTest& t, kit::RigidBody&) {
                                   t.DropBoxOnto();
                                   t.Step(30);
                               }}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

// A body that has fallen since it was placed reports where it is, not where it was placed, after a
// change that rebuilds its library side.
class RebuiltPoseTest : public PhysicsTest, public ::testing::WithParamInterface<void (*)(kit::RigidBody&)>
{
};

TEST_P(RebuiltPoseTest, AFallenBodyKeepsItsPlace)
{
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 5, 0});
    Frames(20);
    const kit::Transform fallen = box->GetTransform();
    ASSERT_LT(fallen.position.y, 4.5f);
    GetParam()(*box);
    const kit::Transform after = box->GetTransform();
    EXPECT_NEAR(after.position.y, fallen.position.y, 1e-5);
    EXPECT_NEAR(after.rotation.w, fallen.rotation.w, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Changes, RebuiltPoseTest,
                         ::testing::Values([](kit::RigidBody& b) { b.SetMass(20.0f); },
                                           [](kit::RigidBody& b) { b.SetMass(0.0f); },
                                           [](kit::RigidBody& b) { b.SetPhantom(true); },
                                           [](kit::RigidBody& b) { b.SetPinned(true); }));

TEST_F(PhysicsTest, NewBodiesHaveDefaultMaterial)
{
    kit::RigidBody body;
    EXPECT_EQ(body.GetFriction(), 0.5f);
    EXPECT_EQ(body.GetElasticity(), 0.2f);
    EXPECT_TRUE(body.IsFixed());
}

TEST_F(PhysicsTest, ABodyOutOfCollisionsHoldsAndIsPassedThrough)
{
    kit::RigidBody* wheel = AddBox(1.0f, 10.0f, {0, 3, 0});
    physics->RemoveBodyFromCollisions(wheel);
    physics->AddCastBody(wheel);
    kit::RigidBody* faller = AddBox(1.0f, 10.0f, {0, 6, 0});
    Frames(60);
    EXPECT_EQ(wheel->GetPosition(), qwVector3(0, 3, 0));
    EXPECT_LT(faller->GetPosition().y, 2.0f);
    qwVector3 hit, normal;
    EXPECT_FALSE(physics->CastSegment(hit, normal, {0, 10, 0}, {0, 2, 0}));
    std::vector<kit::RigidBody*> all;
    physics->CollectAllBodies(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(PhysicsTest, ADisabledPairPassesThroughUntilOneIsDestroyed)
{
    auto wide = physics_test::MakeBody(physics_test::BoxGeometry({4, 1, 4}), 1.0f);
    physics->AddRigidBody(wide.get(), {0, 0.5f, 0}, qwQuaternion());
    wide->SetMass(0.0f);
    kit::RigidBody* a = AddBox(1.0f, 10.0f, {-1, 3, 0});
    kit::RigidBody* c = AddBox(1.0f, 10.0f, {1, 3, 0});
    physics->DisableCollisionPair(a, wide.get());
    Frames(60);
    EXPECT_LT(a->GetPosition().y, -1.0f);
    EXPECT_NEAR(c->GetPosition().y, 1.5f, 0.02f);
    wide.reset();
    auto floor = physics_test::MakeBody(physics_test::BoxGeometry({4, 1, 4}), 1.0f);
    physics->AddRigidBody(floor.get(), {0, -20.5f, 0}, qwQuaternion());
    floor->SetMass(0.0f);
    a->SetPosition({-1, -17, 0});
    a->SetLinearVelocity({0, 0, 0});
    Frames(60);
    EXPECT_NEAR(a->GetPosition().y, -19.5f, 0.02f);
}

// A body that goes takes its pairs with it: whoever takes its place in the pair records later is
// a stranger to its old partners, and the partners' other pairs stay as they were.
TEST_F(PhysicsTest, PairsOfAGoneBodyDoNotPassToTheNextBody)
{
    kit::RigidBody* keeper = AddBox(1.0f, 10.0f, {0, 3, 0});
    kit::RigidBody* friendOfKeeper = AddBox(1.0f, 10.0f, {3, 3, 0});
    std::vector<std::unique_ptr<kit::RigidBody>> gone;
    for (int i = 0; i < 70; ++i) { // past one word of pair bits
        gone.push_back(physics_test::MakeBox(1.0f, 10.0f));
        physics->AddRigidBody(gone.back().get(), {float(i) * 2.0f, 10, 5}, qwQuaternion());
        physics->DisableCollisionPair(keeper, gone.back().get());
    }
    physics->DisableCollisionPair(friendOfKeeper, keeper);
    EXPECT_TRUE(gone[69]->IsCollisionDisabledWith(*keeper));
    gone.clear();
    std::vector<std::unique_ptr<kit::RigidBody>> next;
    for (int i = 0; i < 70; ++i) {
        next.push_back(physics_test::MakeBox(1.0f, 10.0f));
        physics->AddRigidBody(next.back().get(), {float(i) * 2.0f, 10, 5}, qwQuaternion());
        physics->DisableCollisionPair(next.back().get(), friendOfKeeper);
    }
    for (const auto& body : next) {
        EXPECT_FALSE(keeper->IsCollisionDisabledWith(*body));
        EXPECT_FALSE(body->IsCollisionDisabledWith(*keeper));
        EXPECT_TRUE(body->IsCollisionDisabledWith(*friendOfKeeper));
    }
    EXPECT_TRUE(keeper->IsCollisionDisabledWith(*friendOfKeeper));
    EXPECT_TRUE(friendOfKeeper->IsCollisionDisabledWith(*keeper));
}

// Pair slots go back with their bodies, the lowest taken first: a world built again numbers its
// pairs from where the first began, so a jobsite played over and over keeps its pair sets short.
TEST_F(PhysicsTest, PairSlotsGoBackWithTheirBodiesAndTheLowestIsTakenFirst)
{
    const std::size_t before = kit::RigidBody::GetPairSlotCount();
    kit::RigidBody* keeper = AddBox(1.0f, 10.0f, {0, 3, 0});
    for (int build = 0; build < 3; ++build) {
        std::vector<std::unique_ptr<kit::RigidBody>> bodies;
        for (int i = 0; i < 100; ++i) {
            bodies.push_back(physics_test::MakeBox(1.0f, 10.0f));
            physics->AddRigidBody(bodies.back().get(), {float(i) * 2.0f, 10, 5}, qwQuaternion());
            physics->DisableCollisionPair(bodies.back().get(), keeper);
        }
        ASSERT_EQ(kit::RigidBody::GetPairSlotCount(), before + 101) << "build " << build;
        // A slot given back in the middle is the next one taken, and its pairs do not come with it.
        bodies[40].reset();
        auto stranger = physics_test::MakeBox(1.0f, 10.0f);
        physics->AddRigidBody(stranger.get(), {0, 10, 9}, qwQuaternion());
        physics->DisableCollisionPair(stranger.get(), bodies[0].get());
        EXPECT_EQ(kit::RigidBody::GetPairSlotCount(), before + 101);
        EXPECT_FALSE(stranger->IsCollisionDisabledWith(*keeper));
        EXPECT_TRUE(stranger->IsCollisionDisabledWith(*bodies[0]));
        EXPECT_TRUE(keeper->IsCollisionDisabledWith(*bodies[99]));
        bodies.clear();
        stranger.reset();
        EXPECT_EQ(kit::RigidBody::GetPairSlotCount(), before + 1) << "only the keeper's";
    }
}

// A body taken out of the world leaves as a destroyed one would for everyone else (listeners told,
// pairs gone), keeps its shape and settings, and put back takes part as a new body.
TEST_F(PhysicsTest, ABodyTakenOutAndPutBackIsNewToTheOthers)
{
    struct Listener final : kit::BodyListener
    {
        int told = 0;
        void OnBodyRemoved(kit::RigidBody&) override { ++told; }
    } listener;
    kit::RigidBody* floor = AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    floor->SetMass(0.0f);
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {5, 0.5f, 0});
    box->SetFriction(1.5f);
    physics->DisableCollisionPair(box, floor);
    box->AddListener(&listener);
    const auto count = [this] {
        std::vector<kit::RigidBody*> all;
        physics->CollectAllBodies(all);
        return all.size();
    };
    const std::size_t bodies = count();

    physics->TakeBodyOut(box);
    EXPECT_EQ(listener.told, 1);
    EXPECT_EQ(box->GetSubspace(), nullptr);
    EXPECT_EQ(count(), bodies - 1);
    EXPECT_FALSE(box->IsCollisionDisabledWith(*floor));
    EXPECT_FALSE(floor->IsCollisionDisabledWith(*box));

    box->SetTransform({0, 3, 0}, qwQuaternion());
    physics->AddBodyToSubspace(box);
    EXPECT_EQ(count(), bodies);
    EXPECT_EQ(box->GetFriction(), 1.5f);
    Frames(60);
    EXPECT_NEAR(box->GetPosition().y, 1.5f, 0.02f) << "it lands on the body it passed through before";
    EXPECT_EQ(listener.told, 1);
}

// Bodies of one collision group pass through each other and still land on everything else; the
// pairs inside a group need no disabling of their own.
TEST_F(PhysicsTest, BodiesOfOneGroupPassThroughEachOtherOnly)
{
    physics->AddPlane(0.0f, {0, 1, 0});
    const uint32_t group = physics->CreateCollisionGroup();
    EXPECT_NE(group, 0u);
    EXPECT_NE(physics->CreateCollisionGroup(), group);
    kit::RigidBody* lower = AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    kit::RigidBody* upper = AddBox(1.0f, 10.0f, {0, 3, 0});
    kit::RigidBody* other = AddBox(1.0f, 10.0f, {0.2f, 6, 0});
    physics->SetCollisionGroup(lower, group);
    physics->SetCollisionGroup(upper, group);
    physics->DisableCollisionPair(lower, upper);
    EXPECT_TRUE(lower->IsCollisionDisabledWith(*upper));
    EXPECT_FALSE(lower->IsCollisionDisabledWith(*other));
    Frames(90);
    EXPECT_NEAR(lower->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(upper->GetPosition().y, 0.5f, 0.02f); // through the lower box onto the ground
    EXPECT_GT(other->GetPosition().y, 1.3f);          // on the two, which it may push about
    // Leaving the group makes them solid to each other again.
    physics->SetCollisionGroup(upper, 0);
    EXPECT_FALSE(lower->IsCollisionDisabledWith(*upper));
}

struct RestingPairCase
{
    const char* label;
    bool byGroup; // both join one group, else the pair is disabled
};

class RestingPairTest : public PhysicsTest, public ::testing::WithParamInterface<RestingPairCase>
{
};

// A pair the library found while the bodies rested on each other goes the moment they are kept
// apart: the upper box sinks through the lower onto the ground.
TEST_P(RestingPairTest, KeepingARestingPairApartDropsItsContact)
{
    physics->AddPlane(0.0f, {0, 1, 0});
    kit::RigidBody* lower = AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    kit::RigidBody* upper = AddBox(1.0f, 10.0f, {0, 1.5f, 0});
    Frames(30);
    ASSERT_NEAR(upper->GetPosition().y, 1.5f, 0.02f);
    if (GetParam().byGroup) {
        const uint32_t group = physics->CreateCollisionGroup();
        physics->SetCollisionGroup(lower, group);
        physics->SetCollisionGroup(upper, group);
    } else {
        physics->DisableCollisionPair(upper, lower);
    }
    upper->SetActive(true);
    Frames(60);
    EXPECT_NEAR(upper->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(lower->GetPosition().y, 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Ways, RestingPairTest,
                         ::testing::Values(RestingPairCase{"Pair", false}, RestingPairCase{"Group", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PhysicsTest, RefreshedBodiesAreCastAtTheirNewPlace)
{
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 0, 0});
    box->SetMass(0.0f);
    physics->AddCastBody(box);
    box->SetPosition({10, 0, 0});
    physics->RefreshBody(box);
    qwVector3 hit, normal;
    ASSERT_TRUE(physics->CastSegment(hit, normal, {10, 5, 0}, {10, -5, 0}));
    EXPECT_NEAR(hit.y, 0.5f, 1e-3);
}

TEST_F(PhysicsTest, CollectAllBodiesAppendsInInsertionOrder)
{
    std::vector<kit::RigidBody*> added;
    for (int i = 0; i < 5; ++i)
        added.push_back(AddBox(1.0f, 1.0f, {float(i) * 3, 0, 0}));
    std::vector<kit::RigidBody*> all{nullptr};
    physics->CollectAllBodies(all);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(std::vector<kit::RigidBody*>(all.begin() + 1, all.end()), added);
}

// Bodies leave from anywhere in the list, fixed and moving mixed: the last one takes each leaver's
// place, and the world steps on with exactly the bodies that are left (a leaver still listed by the
// library would be stepped after it was freed).
TEST_F(PhysicsTest, BodiesLeavingInAnyOrderLeaveTheRestListedAndFalling)
{
    std::vector<kit::RigidBody*> added;
    for (int i = 0; i < 8; ++i)
        added.push_back(AddBox(1.0f, i % 3 == 0 ? 0.0f : 1.0f, {float(i) * 3, 10, 0}));
    const auto release = [&](int i) {
        for (auto& owner : owned)
            if (owner.get() == added[size_t(i)])
                owner.reset();
    };
    release(1);
    std::vector<kit::RigidBody*> all;
    physics->CollectAllBodies(all);
    EXPECT_EQ(all,
              (std::vector<kit::RigidBody*>{added[0], added[7], added[2], added[3], added[4], added[5], added[6]}));
    for (int i : {7, 3, 5, 0})
        release(i);
    all.clear();
    physics->CollectAllBodies(all);
    EXPECT_EQ(all, (std::vector<kit::RigidBody*>{added[4], added[6], added[2]}));
    Frames(30);
    for (int i : {2, 4})
        EXPECT_LT(added[size_t(i)]->GetPosition().y, 9.0f) << i;
    EXPECT_EQ(added[6]->GetPosition().y, 10.0f);
    // A body that rejoins is listed last and moves again.
    physics->GetActiveSubspace()->RemoveBody(*added[2]);
    physics->AddBodyToSubspace(added[2]);
    all.clear();
    physics->CollectAllBodies(all);
    EXPECT_EQ(all, (std::vector<kit::RigidBody*>{added[4], added[6], added[2]}));
    const float y = added[2]->GetPosition().y;
    Frames(5);
    EXPECT_LT(added[2]->GetPosition().y, y);
}

TEST_F(PhysicsTest, AddingABodyTwiceKeepsOneEntry)
{
    kit::RigidBody* box = AddBox(1.0f, 1.0f, {0, 0, 0});
    physics->AddRigidBody(box, {5, 5, 5}, qwQuaternion());
    physics->AddBodyToSubspace(box);
    std::vector<kit::RigidBody*> all;
    physics->CollectAllBodies(all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(box->GetPosition(), qwVector3(0, 0, 0));
}

} // namespace
