// Pinned props against the machines that meet them, on the shipped jobsites built by their scripts
// from the generated game folder and driven by the machines' controls: a machine started with its
// nose against a cone or a porta-potty and then throttled pushes it loose and drives past where it
// stood, one driven into a prop at speed still knocks it loose as it strikes, and a prop pushed
// against a wall comes loose and stays between the machine and the wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "tests/game/content/SharedStage.h"
#include "vehicles/base/qwVehicle.h"
#include "world/level/qwLevel.h"
#include "world/props/qwModelHandler.h"

namespace {

constexpr int kFramesPerSecond = 30;

// A shipped prop, the machine sent at it along +x or -x, and how: from a standstill with its nose
// against the prop, or from `runUp` metres back at full throttle. The lanes keep clear of the
// jobsites' other props, trees and buildings and stay on their flat ground.
struct PushCase
{
    const char* name;
    const char* jobsite;
    const char* prop; // part of the prop's model name
    float propX, propZ;
    const char* kind;
    float way; // +1 drives towards +x, -1 towards -x
    float runUp;
};

const PushCase kCases[] = {
    // The west row of cones beside the Training Yard's strip, met from the strip.
    {"DumpTruckStartedAgainstACone", "Training Yard", "cone1", 108.0f, 100.0f, "DumpTruck", -1.0f, 0.0f},
    // The Quarry's porta-potties by the wash-house, met from the east.
    {"BulldozerStartedAgainstAPortaPotty", "Quarry", "porta_potty", 40.0f, 150.0f, "Bulldozer", -1.0f, 0.0f},
    // The east row of cones, met from the strip at speed.
    {"DumpTruckDrivenIntoAConeAtSpeed", "Training Yard", "cone1", 148.0f, 100.0f, "DumpTruck", 1.0f, 20.0f},
};

kit::RigidBody* Rigid(const PhysicalObject* object)
{
    PhysicsBody* body = object ? object->GetFirstBody() : nullptr;
    return body ? body->GetRigidBody() : nullptr;
}

// How far the object reaches along +x (way 1) or -x (way -1), and back against it.
void Reach(const PhysicalObject& object, float way, float& front, float& back)
{
    front = -1e9f;
    back = 1e9f;
    for (const auto& body : object.GetBodies())
        if (const kit::RigidBody* rigid = body->GetRigidBody()) {
            const kit::Aabb b = rigid->GetAabb();
            front = std::max(front, way > 0 ? b.max.x : -b.min.x);
            back = std::min(back, way > 0 ? b.min.x : -b.max.x);
        }
}

class PushedProps : public ::testing::TestWithParam<PushCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(bfjobsite::BuildShared(GetParam().jobsite));
        // Built again, so every prop stands pinned where the jobsite put it.
        std::string problem;
        ASSERT_TRUE(Stage().Build(GetParam().jobsite, problem, true)) << problem;
        prop = FindProp();
        ASSERT_NE(prop, nullptr) << "no " << GetParam().prop << " near " << GetParam().propX << ", "
                                 << GetParam().propZ;
    }
    void TearDown() override
    {
        if (machine) {
            bfjobsite::HoldControl(Level(), *machine, "Throttle Up", false);
            Level().RemoveVehicle(machine);
        }
    }

    static bfjobsite::JobsiteStage& Stage() { return bfjobsite::StageEnvironment::Stage(); }
    static qwLevel& Level() { return Stage().Level(); }
    static void Frames(int n) { Stage().Frames(n); }

    static PhysicalObject* FindProp()
    {
        for (PhysicalObject* object : Level().Objects().Physical()) {
            const kit::RigidBody* body = Rigid(object);
            if (body && object->GetName().find(GetParam().prop) != std::string::npos &&
                std::hypot(body->GetPosition().x - GetParam().propX, body->GetPosition().z - GetParam().propZ) < 1.5f)
                return object;
        }
        return nullptr;
    }

    // The machine facing along the case's way with its chassis at x; the factory's machines face
    // +x at yaw 0.
    qwVehicle* Place(float x)
    {
        const float yaw = GetParam().way > 0 ? 0.0f : 3.14159265f;
        const qwQuaternion turn(std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f);
        qwVehicle* v = Stage().levels->AddVehicle(GetParam().kind, x, GetParam().propZ, turn);
        if (v)
            v->SetControlsEnabled(true);
        return v;
    }

    // The gap between the machine's nose and the prop's near side.
    float Gap() const
    {
        float noseFront = 0, noseBack = 0, propFront = 0, propBack = 0;
        Reach(*machine, GetParam().way, noseFront, noseBack);
        Reach(*prop, GetParam().way, propFront, propBack);
        return propBack - noseFront;
    }
    float Along(const qwVector3& p) const { return GetParam().way * p.x; }

    // Sets the machine down well back to learn how far its nose reaches ahead of its chassis, then
    // again that far (and the run-up) short of the prop, and lets it settle.
    void SetDown()
    {
        const PushCase& c = GetParam();
        machine = Place(Rigid(prop)->GetPosition().x - c.way * 15.0f);
        ASSERT_NE(machine, nullptr) << c.kind;
        Frames(kFramesPerSecond);
        float noseFront = 0, noseBack = 0, propFront = 0, propBack = 0;
        Reach(*machine, c.way, noseFront, noseBack);
        Reach(*prop, c.way, propFront, propBack);
        const float nose = noseFront - Along(machine->GetPosition());
        Level().RemoveVehicle(machine);
        machine = Place(c.way * (propBack - nose - 0.05f - c.runUp));
        ASSERT_NE(machine, nullptr);
        Frames(kFramesPerSecond);
        if (c.runUp == 0.0f) {
            ASSERT_LT(Gap(), 0.15f) << "the machine was not set down against the prop";
        }
        ASSERT_TRUE(Rigid(prop)->IsPinned()) << "setting the machine down knocked the prop";
    }

    PhysicalObject* prop = nullptr; // the level's
    qwVehicle* machine = nullptr;   // the level's
};

TEST_P(PushedProps, TheMachineGetsPastAndThePropIsLoose)
{
    const PushCase& c = GetParam();
    ASSERT_TRUE(Rigid(prop)->IsPinned()) << "the prop stands as the jobsite placed it";
    const qwVector3 propStart = Rigid(prop)->GetPosition();
    const float damage = Level().Props().ModelHandler()->GetDamage();

    ASSERT_NO_FATAL_FAILURE(SetDown());
    // Standing against the prop without the throttle is not pushing it.
    if (c.runUp == 0.0f) {
        Frames(3 * kFramesPerSecond);
        ASSERT_TRUE(Rigid(prop)->IsPinned()) << "a machine standing idle against the prop knocked it loose";
    }

    // Full throttle for up to ten seconds, until the machine's chassis is past where the prop stood.
    ASSERT_TRUE(bfjobsite::HoldControl(Level(), *machine, "Throttle Up", true));
    int touched = -1, loose = -1, frames = 0;
    for (; frames < 10 * kFramesPerSecond; ++frames) {
        Frames(1);
        if (touched < 0 && Gap() < 0.05f)
            touched = frames;
        if (loose < 0 && !Rigid(prop)->IsPinned())
            loose = frames;
        if (loose >= 0 && Along(machine->GetPosition()) > Along(propStart) + 0.5f)
            break;
    }
    ASSERT_TRUE(bfjobsite::HoldControl(Level(), *machine, "Throttle Up", false));
    EXPECT_GE(loose, 0) << "the prop held the machine";
    EXPECT_LT(frames, 10 * kFramesPerSecond) << "the machine stood " << Along(propStart) - Along(machine->GetPosition())
                                             << " m short of where the prop stood";
    // Paid as a knock, once.
    EXPECT_GT(Level().Props().ModelHandler()->GetDamage(), damage);
    if (c.runUp > 0.0f) {
        // At speed the strike itself knocks it loose, not a push.
        ASSERT_GE(touched, 0);
        EXPECT_LE(loose - touched, 3) << "struck at frame " << touched << ", loose at " << loose;
    }
    // Nothing flew: the prop is still near the ground, and the machine stands on its wheels.
    const qwVector3 at = Rigid(prop)->GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_GT(at.y, Level().GetHeight(at.x, at.z) - 0.5f);
    EXPECT_LT(at.y, Level().GetHeight(at.x, at.z) + 4.0f);
    ASSERT_NE(machine->GetKitVehicle(), nullptr);
    EXPECT_GT(machine->GetKitVehicle()->GetUpWS().y, std::cos(20.0f * 3.14159265f / 180.0f));
}

INSTANTIATE_TEST_SUITE_P(Shipped, PushedProps, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PushedAgainstAWall : public PushedProps
{
};

// A stretch of the jobsites' own edge wall stood just beyond the prop: the machine held at full
// throttle pushes the prop loose, pays for it once, and squeezes it against the wall without
// sending it through or over it; the machine stays on its wheels.
TEST_P(PushedAgainstAWall, ThePropComesLooseAndStaysBetweenTheMachineAndTheWall)
{
    const PushCase& c = GetParam();
    float propFront = 0, propBack = 0;
    Reach(*prop, c.way, propFront, propBack);
    // The wall's long side across the way the machine drives.
    const qwVector3 at = Rigid(prop)->GetPosition();
    PhysicalObject* wall = nullptr;
    float wallFront = 0, wallBack = 0;
    for (const float yaw : {0.0f, 1.5707964f}) {
        wall = Level().CreatePhysicalObject(qwLevel::kBarrierModel, {at.x + c.way * 20.0f, at.y, at.z},
                                            qwQuaternion(std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f), 0,
                                            false);
        ASSERT_NE(wall, nullptr);
        const kit::Aabb box = Rigid(wall)->GetAabb();
        if (box.max.x - box.min.x < box.max.z - box.min.z)
            break;
        Level().RemovePhysicalObject(wall);
        wall = nullptr;
    }
    ASSERT_NE(wall, nullptr) << "no way to stand the wall across the machine's way";
    Reach(*wall, c.way, wallFront, wallBack);
    wall->Translate(c.way * (propFront + 0.05f - wallBack), 0.0f, 0.0f);
    wall->FixBodies();
    Reach(*wall, c.way, wallFront, wallBack);
    const float damage = Level().Props().ModelHandler()->GetDamage();

    ASSERT_NO_FATAL_FAILURE(SetDown());
    ASSERT_TRUE(bfjobsite::HoldControl(Level(), *machine, "Throttle Up", true));
    int loose = -1;
    float worstUp = 1.0f, damageWhenLoose = 0.0f;
    for (int f = 0; f < 6 * kFramesPerSecond; ++f) {
        Frames(1);
        if (loose < 0 && !Rigid(prop)->IsPinned()) {
            loose = f;
            damageWhenLoose = Level().Props().ModelHandler()->GetDamage();
        }
        worstUp = std::min(worstUp, machine->GetKitVehicle()->GetUpWS().y);
    }
    ASSERT_TRUE(bfjobsite::HoldControl(Level(), *machine, "Throttle Up", false));
    EXPECT_GE(loose, 0) << "the prop held the machine";
    EXPECT_LT(loose, 3 * kFramesPerSecond);
    // Paid when it came loose, and never again however long it was squeezed.
    EXPECT_GT(damageWhenLoose, damage);
    EXPECT_FLOAT_EQ(Level().Props().ModelHandler()->GetDamage(), damageWhenLoose);
    // Squeezed, not thrown: never past the wall's near face, still on the ground.
    float propNowFront = 0, propNowBack = 0;
    Reach(*prop, c.way, propNowFront, propNowBack);
    EXPECT_LT(propNowBack, wallBack) << "the prop went through the wall";
    const qwVector3 now = Rigid(prop)->GetPosition();
    EXPECT_GT(now.y, Level().GetHeight(now.x, now.z) - 0.5f);
    EXPECT_LT(now.y, Level().GetHeight(now.x, now.z) + 4.0f);
    EXPECT_GT(worstUp, std::cos(20.0f * 3.14159265f / 180.0f)) << "the machine reared up";
    Level().RemovePhysicalObject(wall);
}

INSTANTIATE_TEST_SUITE_P(Shipped, PushedAgainstAWall,
                         ::testing::Values(PushCase{"DumpTruckPushingAConeAgainstAWall", "Training Yard", "cone1",
                                                    108.0f, 100.0f, "DumpTruck", -1.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
