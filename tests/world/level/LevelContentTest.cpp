// The generated demo machines in a level: the sedan set on the ground by its lowest point, and the
// cranes' cables and holds answered from their level.

#include <algorithm>
#include <limits>

#include "platform/physics/Action.h"
#include "tests/support/vehicles/MachineContent.h"
#include "tests/world/level/LevelFixture.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/cranes/Crane.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace bftest {
namespace {

class LevelContent : public LevelTest
{
protected:
    void SetUp() override
    {
        // The generated machine content is copied into the working folder before the base stage is
        // set up, so the vehicle kinds registered next can be loaded from it.
        ASSERT_TRUE(CopyGeneratedContent(dir.Path()));
        LevelTest::SetUp();
        RegisterVehicleKinds();
        level = MakeLevel();
        // With false nothing is deleted; the manager and the fixture's shared pointer then both
        // hold the level.
        levels->SetLevel(level.get(), false);
    }
    // The level's scene goes before the renderer it draws with.
    void TearDown() override
    {
        level.reset();
        LevelTest::TearDown();
    }

    // A fixed slab whose top is the level's ground height, named as the level's terrain.
    PhysicalObject* AddGround()
    {
        WriteBox("M/Ground.qmf", {200, 1, 200}, 0.0f);
        // The slab is 1 m tall with its centre at y = -1.5, so its top lies at -1.5 + 0.5 = -1.0;
        // mass 0 makes it fixed.
        PhysicalObject* ground = level->CreatePhysicalObject("M/Ground.qmf", {0, -1.5f, 0}, {}, 0, true);
        ground->SetName("Terrain");
        ground->FixBodies();
        return ground;
    }

    // Compares addresses only, so it answers whether this very object is still among the level's
    // objects.
    bool Holds(const GameObject* object) const
    {
        const auto& objects = level->Objects().Objects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }

    std::shared_ptr<qwLevel> level;
};

TEST_F(LevelContent, TheSedanStandsOnItsLowestPoint)
{
    qwVehicle* sedan = levels->AddVehicle("Sedan", 3.0f, 4.0f, {});
    ASSERT_NE(sedan, nullptr);
    // The sedan carries no body of this name.
    ASSERT_EQ(sedan->FindBody("base_body"), nullptr);
    float lowest = std::numeric_limits<float>::infinity();
    // The lowest point is the smallest AABB bottom over all of the sedan's bodies, not the bottom
    // of its chassis alone.
    for (const auto& body : sedan->GetBodies())
        lowest = std::min(lowest, body->GetRigidBody()->GetAabb().min.y);
    // -1.0 is the level's ground height, where AddGround's slab top would sit; the sedan's lowest
    // point must end up 0.2 above it.
    EXPECT_NEAR(lowest, -1.0f + 0.2f, 1e-3f);
    const qwVector3 chassis = sedan->FindBody("body_sim")->GetRigidBody()->GetPosition();
    // The chassis body lands at the requested x and z, while its height comes from the lowest
    // point above.
    EXPECT_NEAR(chassis.x, 3.0f, 1e-4f);
    EXPECT_NEAR(chassis.z, 4.0f, 1e-4f);
}

TEST_F(LevelContent, AHookCraneHasItsCableInTheLevelAndHoldsToTheTerrain)
{
    PhysicalObject* ground = AddGround();
    auto* crane = dynamic_cast<Crane*>(levels->AddVehicle("CraneHook", 0, 0, {}));
    ASSERT_NE(crane, nullptr);
    ASSERT_NE(crane->GetCable(), nullptr);
    EXPECT_TRUE(Holds(crane->GetCable()));
    ASSERT_TRUE(crane->ActivateMovementConstraints());
    ASSERT_FALSE(crane->GetHoldConstraints().empty());
    // Each hold joins the crane to the rigid body of the slab named "Terrain".
    for (const kit::Constraint* hold : crane->GetHoldConstraints())
        EXPECT_EQ(hold->GetBodyB(), Body(ground));

    GameObject* cable = crane->GetCable();
    // Removing the crane takes its cable out of the level too, leaving only the ground.
    level->RemoveVehicle(crane);
    EXPECT_FALSE(Holds(cable));
    EXPECT_EQ(level->Objects().Objects(), std::vector<GameObject*>{ground});
}

TEST_F(LevelContent, TheCowLeavesItsCableBehind)
{
    auto* cow = dynamic_cast<Crane*>(levels->AddVehicle("Cow", 0, 0, {}));
    ASSERT_NE(cow, nullptr);
    GameObject* cable = cow->GetCable();
    ASSERT_NE(cable, nullptr);
    level->RemoveVehicle(cow);
    // Unlike the hook crane, the cow's cable stays in the level after the vehicle is gone.
    EXPECT_TRUE(Holds(cable));
    EXPECT_EQ(level->Vehicles().Count(), 0);
}

} // namespace
} // namespace bftest
