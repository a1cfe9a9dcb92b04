// Random API sequences (run under the sanitizers) and determinism.

#include <random>

#include "tests/physics/PhysicsTestUtil.h"

#include "platform/physics/Action.h"
#include "platform/physics/Geometry.h"

namespace {

// A test action that, on each application, pushes every body in its target list with a fixed
// force. Case 7 and the reset branch of case 12 prune that list first.
struct Push : kit::Action
{
    void Apply(float, double) override
    {
        for (kit::RigidBody* b : target)
            b->ApplyForce({1, 50, 0});
    }
    // Non-owning pointers into the test's bodies vector.
    std::vector<kit::RigidBody*> target;
};

// Parameterized by the random generator's seed, so each instantiation replays one fixed sequence
// of calls.
class SequenceTest : public PhysicsTest, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(SequenceTest, RandomCallsStayClean)
{
    std::mt19937 rng(GetParam());
    // Returns a value in [0, n). n must be positive, which is why the callers check for empty
    // vectors first.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Maps 0..1999 to -10..9.99 in steps of 0.01; for example, 1234 gives 12.34 - 10 = 2.34.
    auto coord = [&] { return float(pick(2000)) / 100.0f - 10.0f; };
    physics->AddPlane(0, {0, 1, 0});
    // A small terrain whose samples the sequence digs and raises.
    std::vector<uint16_t> samples(25, 4000);
    // Builds a 5 by 5 height field over the 25 samples, spanning 20 by 40 by 20 with its corner at
    // (-10, 0, -10). It is called again after each Reset, which the reset test expects to empty
    // the world.
    auto makeTerrain = [&] {
        auto terrain = std::make_unique<kit::RigidBody>();
        kit::PrimitiveDesc desc;
        desc.kind = kit::KindHeightField;
        desc.geometry = std::make_shared<kit::HeightFieldInteger>(samples.data(), qwVector3(20, 40, 20), 5, 5);
        terrain->AddPrimitive(desc);
        physics->AddRigidBody(terrain.get(), {-10, 0, -10}, qwQuaternion());
        return terrain;
    };
    std::unique_ptr<kit::RigidBody> terrain = makeTerrain();
    std::vector<std::unique_ptr<kit::RigidBody>> bodies;
    std::vector<std::unique_ptr<Push>> actions;
    for (int op = 0; op < 400; ++op) {
        // A randomly chosen live body, or null when there are none; most cases then do nothing.
        kit::RigidBody* any = bodies.empty() ? nullptr : bodies[size_t(pick(int(bodies.size())))].get();
        // Cases 0 to 13 are operations. 14 and 15 fall to the default step, and case 13 also steps
        // on its else branch, so steps are frequent.
        switch (pick(16)) {
        case 0:
            // A mixed body: a solid box with a phantom zone beside it.
            bodies.push_back(physics_test::MakeBox(1.0f, 5.0f));
            {
                kit::PrimitiveDesc zone;
                zone.geometry = physics_test::BoxGeometry({2, 2, 2});
                zone.local.position = {1.5f, 0, 0};
                // The phantom zone's mass is 0 or 1.
                zone.mass = float(pick(2));
                zone.phantom = true;
                bodies.back()->AddPrimitive(zone);
            }
            physics->AddRigidBody(bodies.back().get(), {coord(), 12, coord()}, qwQuaternion());
            break;
        case 1:
            bodies.push_back(physics_test::MakeBox(0.5f + float(pick(3)), float(pick(3)) * 5.0f));
            // Height spans 2 to about 22, with a rotation built from small integer components.
            physics->AddRigidBody(bodies.back().get(), {coord(), 2 + coord() + 10, coord()},
                                  qwQuaternion(float(pick(3)), 0, float(pick(2)), 0));
            break;
        case 2:
            if (any)
                any->SetPosition({coord(), 5, coord()});
            break;
        case 3:
            if (any)
                any->SetPinned(pick(2) == 0);
            break;
        case 4:
            if (any)
                any->SetMass(float(pick(3)) * 4.0f);
            break;
        case 5:
            if (any)
                any->GetPrimitives()[0]->SetPhantom(pick(2) == 0);
            break;
        case 6:
            if (any && pick(3) == 0)
                any->SetRemovedFromCollisions(false);
            else if (any)
                physics->RemoveBodyFromCollisions(any);
            break;
        case 7:
            if (any) {
                auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& b) { return b.get() == any; });
                // The body is dropped from every Push first, because erasing its unique_ptr
                // destroys it and a later Apply would reach a freed pointer.
                for (auto& a : actions)
                    a->target.erase(std::remove(a->target.begin(), a->target.end(), any), a->target.end());
                bodies.erase(it);
            }
            break;
        case 8:
            actions.push_back(std::make_unique<Push>());
            if (any)
                actions.back()->target.push_back(any);
            physics->AddAction(actions.back().get());
            break;
        case 9:
            if (!actions.empty())
                actions.erase(actions.begin() + pick(int(actions.size())));
            break;
        case 10:
            if (any && bodies.size() > 1)
                physics->DisableCollisionPair(any, bodies[0].get());
            if (any)
                physics->AddCastBody(any);
            break;
        case 11: {
            qwVector3 hit, normal;
            physics->CastSegment(hit, normal, {coord(), 20, coord()}, {coord(), -1, coord()});
            if (any)
                any->ApplyForce({coord(), coord(), coord()});
            break;
        }
        case 13:
            if (any && bodies.size() > 1 && pick(2) == 0) {
                kit::RigidBody* other = bodies[size_t(pick(int(bodies.size())))].get();
                // other may be any itself. The lower limit is -1, 0 or 1 against an upper limit of
                // 1.
                physics->CreatePrismaticConstraint(any, other, {0, 1, 0}, float(pick(3)) - 1.0f, 1.0f,
                                                   physics->CreateConstraintGroup());
            } else {
                // Frame lengths run from 0 to 4/60 seconds, a zero frame included.
                physics->Step(float(pick(5)) / 60.0f);
            }
            break;
        case 12:
            // One in ten picks of this case resets the world. Targets are cleared first, the
            // bodies in the vector survive the Reset, and the terrain is rebuilt.
            if (pick(10) == 0) {
                for (auto& a : actions)
                    a->target.clear();
                physics->Reset();
                terrain = makeTerrain();
            } else if (pick(2) == 0) {
                // Changes one sample after the terrain was built from samples.data().
                samples[size_t(pick(25))] = uint16_t(pick(65536));
            } else {
                // Asks for -1, 0 or 1. The subspace tests expect -1 to be ignored and 1 to create
                // a second subspace.
                physics->SetActiveSubspace(pick(3) - 1);
            }
            break;
        default:
            physics->Step(float(pick(5)) / 60.0f);
            break;
        }
    }
    // Steps the whole world a few more times before checking that each surviving body ended
    // finite.
    Frames(5);
    for (auto& b : bodies)
        EXPECT_TRUE(kit::IsFinite(b->GetPosition()));
}

// Seeds 1 to 12, since Range excludes its end.
INSTANTIATE_TEST_SUITE_P(Seeds, SequenceTest, ::testing::Range(1u, 13u));

uint64_t RunScene()
{
    // Set through the class before each run, so both runs start from the same remainder.
    Physics::SetAccumulatorForTest(0.0f);
    Physics physics;
    auto bodies = physics_test::BuildBoxScene(physics);
    for (int f = 0; f < 300; ++f)
        physics.Step(1.0f / 30.0f + 1e-4f);
    return physics_test::PoseHash(bodies);
}

TEST(PhysicsDeterminism, TheSameSceneTwiceGivesTheSamePoses)
{
    const uint64_t first = RunScene();
    const uint64_t second = RunScene();
    EXPECT_EQ(first, second);
}

} // namespace
