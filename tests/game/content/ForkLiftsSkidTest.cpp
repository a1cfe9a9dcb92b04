// The forklift on the shipped Lumber Yard, by its controls: with the jobsite built by its script from
// the generated game folder, a fork loader parked facing a placed plywood skid drives its lowered
// forks in under the skid's deck, raises its arm, which takes the pinned skid up without damage,
// carries it away in reverse with the skid riding on the forks, sets it down on the ground, backs
// out of it and takes it up again from there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "tests/game/content/SharedStage.h"
#include "vehicles/base/qwVehicle.h"
#include "world/level/qwLevel.h"
#include "world/props/qwModelHandler.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr const char* kSkid = "plywood_skid";
// The northern skid of the row west of the placement zone; the machine comes at it from the east.
constexpr float kSkidX = 58.0f, kSkidZ = 108.0f;

// Along the fork's own forward axis, from the tool's pivot: where its tines start and end.
constexpr float kTineHeel = 0.1f, kTineTip = 1.5f;

// The world box of a primitive's vertices, carried through its place in the body and the body's
// pose (the kit's own bounds of a body of several primitives turn with its principal axes).
kit::Aabb VertexBounds(const kit::RigidBody& body, const kit::Primitive& primitive)
{
    kit::Aabb box{qwVector3(1e9f, 1e9f, 1e9f), qwVector3(-1e9f, -1e9f, -1e9f)};
    const auto* mesh = dynamic_cast<const kit::MeshGeometry*>(primitive.GetGeometry());
    if (!mesh)
        return box;
    for (const qwVector3& v : mesh->GetVertices()) {
        const qwVector3 p =
            kit::TransformPoint(body.GetTransform(), kit::TransformPoint(primitive.GetLocalTransform(), v));
        box.min = qwVector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
        box.max = qwVector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
    }
    return box;
}

qwVector3 Horizontal(const qwVector3& v)
{
    return {v.x, 0.0f, v.z};
}

class ForkLiftsSkidTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(bfjobsite::BuildShared("Lumber Yard"));
        skid = FindSkid();
        ASSERT_NE(skid, nullptr) << "no " << kSkid << " near " << kSkidX << ", " << kSkidZ;
    }
    void TearDown() override
    {
        if (!fork)
            return;
        for (const char* control : kControls)
            bfjobsite::HoldControl(Level(), *fork, control, false);
        Level().RemoveVehicle(fork);
    }

    static bfjobsite::JobsiteStage& Stage() { return bfjobsite::StageEnvironment::Stage(); }
    static qwLevel& Level() { return Stage().Level(); }
    static void Frames(int n) { Stage().Frames(n); }

    static PhysicalObject* FindSkid()
    {
        for (PhysicalObject* object : Level().Objects().Physical()) {
            const kit::RigidBody* body = Rigid(object);
            if (body && object->GetName().find(kSkid) != std::string::npos &&
                std::hypot(body->GetPosition().x - kSkidX, body->GetPosition().z - kSkidZ) < 1.0f)
                return object;
        }
        return nullptr;
    }
    static kit::RigidBody* Rigid(const PhysicalObject* object)
    {
        PhysicsBody* body = object ? object->GetFirstBody() : nullptr;
        return body ? body->GetRigidBody() : nullptr;
    }
    kit::RigidBody* Body(const char* name) const
    {
        PhysicsBody* body = fork->FindBody(name);
        return body ? body->GetRigidBody() : nullptr;
    }
    qwVector3 SkidAt() const { return Rigid(skid)->GetPosition(); }
    float SkidBottom() const { return Rigid(skid)->GetAabb().min.y; }
    float Ground() const { return Level().GetHeight(SkidAt().x, SkidAt().z); }
    // How far the skid's own up leans from straight up, in radians.
    float SkidLean() const
    {
        const qwVector3 up = kit::Rotate(Rigid(skid)->GetRotation(), qwVector3(0, 1, 0));
        return std::acos(std::min(1.0f, up.y));
    }
    // The world box of tine 0 (left) or 1 (right).
    kit::Aabb Tine(int i) const
    {
        const kit::Primitive* tine = fork->FindPrimitive(i == 0 ? "fork_tine_left" : "fork_tine_right");
        return tine ? VertexBounds(*Body("fork_sim"), *tine) : kit::Aabb{};
    }
    // Where the skid sits on the forks: its place in the fork's frame (x forward from the tool's
    // pivot, y across, z up).
    qwVector3 SkidOnForks() const
    {
        const kit::Transform frame = Body("fork_sim")->GetTransform();
        return kit::Rotate(kit::Conjugate(frame.rotation), SkidAt() - frame.position);
    }

    void Hold(const char* control, bool down) const { bfjobsite::Hands{fork}.Hold(control, down); }
    void Press(const char* control, int frames) const { bfjobsite::Hands{fork}.Press(control, frames); }
    template <class Done> bool HoldUntil(const char* control, int frames, Done done) const
    {
        return bfjobsite::Hands{fork}.HoldUntil(control, frames, done);
    }
    // Drives forwards or in reverse at a walking pace, as a careful driver with a load would,
    // until done() or the frames run out; true when done.
    template <class Done> bool CreepUntil(bool reverse, int frames, Done done)
    {
        const char* go = reverse ? "Throttle Down" : "Throttle Up";
        int f = 0;
        for (; f < frames && !done(); ++f) {
            const float speed = Body("body_sim")->GetLinearVelocity().Length();
            Hold(go, speed < 0.8f);
            Hold("Brake", speed > 1.2f);
            Frames(1);
        }
        Hold(go, false);
        Hold("Brake", false);
        return f < frames;
    }
    // Brakes until the machine stands still.
    void Stop()
    {
        HoldUntil("Brake", 150, [&] { return Body("body_sim")->GetLinearVelocity().Length() < 0.05f; });
    }

    static constexpr const char* kControls[] = {"Throttle Up", "Throttle Down", "Brake",         "Raise Arm",
                                                "Lower Arm",   "Tilt Fork Up",  "Tilt Fork Down"};
    PhysicalObject* skid = nullptr; // the level's
    qwVehicle* fork = nullptr;      // the level's
};

TEST_F(ForkLiftsSkidTest, TheForksGoUnderASkidLiftItAndCarryIt)
{
    const qwVector3 start = SkidAt();
    ASSERT_TRUE(Rigid(skid)->IsPinned()) << "the skid stands as the jobsite placed it";
    const float damage = Level().Props().ModelHandler()->GetDamage();

    // Facing west along the skid's row, the tips half a metre short of it, the arm down on its
    // stop. The factory's machines face +x at yaw 0; a yaw of a turns +x to (cos a, 0, -sin a).
    const float yaw = kPi;
    const qwQuaternion turn(std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f);
    fork = Stage().levels->AddVehicle("FrontEndLoaderFork", start.x + 8.0f, start.z, turn);
    ASSERT_NE(fork, nullptr);
    fork->SetControlsEnabled(true);
    ASSERT_NE(Body("fork_sim"), nullptr);
    Press("Lower Arm", 30);

    // Up to the skid: the tines ride level a few centimetres over the ground, low enough to pass
    // under its deck, high enough to clear the ground.
    const auto tips = [&] { return Tine(0).min.x; };
    ASSERT_TRUE(CreepUntil(false, 600, [&] { return tips() < start.x + 0.6f + 0.3f; }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(Tine(i).min.y, Ground() + 0.005f) << "tine " << i;
        EXPECT_LT(Tine(i).max.y, Ground() + 0.14f) << "tine " << i;
    }

    // In under the skid until the tips are 1.1 m in, 0.1 m short of its far side: the tines pass
    // between its blocks and leave it where it stands.
    EXPECT_TRUE(CreepUntil(false, 300, [&] { return tips() < start.x + 0.6f - 1.1f; }))
        << "the tines stopped " << start.x + 0.6f - tips() << " m in";
    Stop();
    EXPECT_LT((Horizontal(SkidAt()) - Horizontal(start)).Length(), 0.05f) << "the tines pushed the skid";

    // Raised, the arm takes the skid up off the ground: lifted, not knocked loose.
    EXPECT_TRUE(HoldUntil("Raise Arm", 300, [&] { return SkidBottom() > Ground() + 0.6f; }))
        << "the skid rose to " << SkidBottom() - Ground() << " m";
    EXPECT_FALSE(Rigid(skid)->IsPinned());
    EXPECT_FLOAT_EQ(Level().Props().ModelHandler()->GetDamage(), damage);
    Frames(30);

    // Carried 8 m in reverse, the skid on the tines all the way: between their heels and tips,
    // across them, and off the ground.
    bool riding = true;
    EXPECT_TRUE(CreepUntil(true, 600, [&] {
        const qwVector3 seat = SkidOnForks();
        riding = riding && seat.x > kTineHeel && seat.x < kTineTip && std::fabs(seat.y) < 0.2f &&
                 SkidBottom() > Ground() + 0.3f;
        return (Horizontal(SkidAt()) - Horizontal(start)).Length() > 8.0f;
    }));
    Stop();
    EXPECT_TRUE(riding) << "the skid slid off the forks";

    // Let down, it rests upright on the ground, and stays there as the forks back out of it.
    Press("Lower Arm", 90);
    Frames(30);
    const qwVector3 setDown = SkidAt();
    CreepUntil(true, 300, [&] { return tips() > setDown.x + 1.0f; });
    Stop();
    Frames(30);
    EXPECT_NEAR(SkidBottom(), Ground(), 0.05f);
    EXPECT_LT(SkidLean(), 0.05f);
    EXPECT_LT((Horizontal(SkidAt()) - Horizontal(setDown)).Length(), 0.1f) << "the forks dragged the skid";
    EXPECT_LT(Rigid(skid)->GetLinearVelocity().Length(), 0.05f);
    EXPECT_FLOAT_EQ(Level().Props().ModelHandler()->GetDamage(), damage);

    // Standing on the ground, its openings only 0.14 m high, it is taken up again the same way.
    const qwVector3 down = SkidAt();
    EXPECT_TRUE(CreepUntil(false, 300, [&] { return tips() < down.x + 0.6f - 1.1f; }));
    Stop();
    EXPECT_LT((Horizontal(SkidAt()) - Horizontal(down)).Length(), 0.05f) << "the tines pushed the skid";
    EXPECT_TRUE(HoldUntil("Raise Arm", 300, [&] { return SkidBottom() > Ground() + 0.6f; }))
        << "the skid rose to " << SkidBottom() - Ground() << " m";
}

} // namespace
