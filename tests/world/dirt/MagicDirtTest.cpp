// Loose dirt: clumps made by the level's validator, their life and rest, their removal at the start
// of a world step (never inside a callback), clumps passing through each other, and clumps of a
// level that is not current.

#include <algorithm>
#include <cmath>

#include "physics/PhantomHandler.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "tests/world/dirt/DirtFixture.h"

namespace bftest {
namespace {

using LooseDirt = DirtTest;

DirtClump* OnlyClump(MagicDirt& dirt)
{
    return dirt.GetClumps().size() == 1 ? dirt.GetClumps()[0].Get() : nullptr;
}

// The emitters hung under the level's scene root that draw the texture.
int DustClouds(const qwLevel& level, const std::vector<qwRefPtr<DirtClump>>& clumps)
{
    int n = 0;
    for (const qwRefPtr<DirtClump>& clump : clumps)
        n += clump->GetDust() && clump->GetDust()->GetParams().textureName == "Resources/Dirt/dirt_cloud.tga";
    return n;
}

TEST_F(LooseDirt, AddDirtMakesOneFallingClumpOfARandomModel)
{
    SeedRandom(1234);
    const int expectedModel = 1 + RandomInt(9);
    SeedRandom(1234);
    const std::size_t bodies = BodyCount();
    const std::size_t scene = level->Scene().Root()->GetObjectCount();
    const std::size_t objects = level->Objects().Objects().size();
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 3, 32));

    DirtClump* clump = OnlyClump(Dirt());
    ASSERT_NE(clump, nullptr);
    PhysicalObject* object = clump->GetObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetName(), "Dirt");
    EXPECT_EQ(object->GetType(), 2);
    EXPECT_EQ(object->GetModelFileName(), "Resources//Dirt//dirtmodel_" + std::to_string(expectedModel) + ".qmf");
    EXPECT_EQ(level->FindObject("Dirt"), object);
    EXPECT_EQ(level->Objects().Objects().size(), objects + 2) << "the physical object and the clump";
    EXPECT_EQ(BodyCount(), bodies + 1);
    kit::RigidBody* body = clump->GetBody();
    ASSERT_EQ(body, Body(object));
    EXPECT_EQ(body->GetElasticity(), 0.0f);
    EXPECT_EQ(body->GetFriction(), 2.0f);
    EXPECT_NEAR(body->GetPosition().y, ground + 3, 1e-4f);
    // The model and the dust cloud hang under the scene root.
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), scene + 2);
    ASSERT_NE(clump->GetDust(), nullptr);
    EXPECT_EQ(DustClouds(*level, Dirt().GetClumps()), 1);
    EXPECT_EQ(clump->GetDust()->GetTextureFiltering(), 1);
    // Dust is blended over the scene (alpha), not added to it: many clumps never burn to white.
    EXPECT_TRUE(clump->GetDust()->GetMaterial().blend);
    EXPECT_EQ(clump->GetDust()->GetMaterial().blendMode, 0);
    EXPECT_LE(clump->GetDust()->GetParams().maxParticles, 10);
    EXPECT_EQ(clump->GetRestHeight(), 0.6f);

    // It falls onto the ground and lies there.
    for (int i = 0; i < 45; ++i)
        Frame(1.0f / 30.0f);
    ASSERT_EQ(OnlyClump(Dirt()), clump);
    EXPECT_NEAR(body->GetPosition().y, ground + kClumpSize / 2, 0.05f);
    EXPECT_TRUE(clump->IsResting());
    EXPECT_EQ(clump->GetDust()->GetPosition(), body->GetPosition()) << "the dust follows the clump";
}

TEST_F(LooseDirt, BadPointsAndBodilessModelsLeaveNothingBehind)
{
    const std::size_t bodies = BodyCount();
    const std::size_t scene = level->Scene().Root()->GetObjectCount();
    const std::size_t objects = level->Objects().Objects().size();
    EXPECT_FALSE(Dirt().AddDirt(NAN, 20, 32));
    EXPECT_FALSE(Dirt().AddDirt(32, INFINITY, 32));
    WriteClumpModels(false);
    meshes->Clear();
    EXPECT_FALSE(Dirt().AddDirt(32, 20, 32));
    EXPECT_EQ(BodyCount(), bodies);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), scene);
    EXPECT_EQ(level->Objects().Objects().size(), objects);
    EXPECT_TRUE(Dirt().GetClumps().empty());
}

TEST_F(LooseDirt, AValidatorOfADestroyedLevelMakesNothing)
{
    auto other = MakeLevel();
    MagicDirt validator(other.get());
    other->Destroy();
    const std::size_t bodies = BodyCount();
    EXPECT_FALSE(validator.AddDirt(32, 20, 32));
    EXPECT_EQ(BodyCount(), bodies);
    EXPECT_TRUE(validator.GetClumps().empty());
    EXPECT_TRUE(other->Objects().Objects().empty());
}

// A clump far above the ground never rests: it goes 4 s after it was made, in the world step after
// the level update that found it too old.
TEST_F(LooseDirt, AClumpThatNeverRestsGoesAfterFourSeconds)
{
    const float dt = 1.0f / 30.0f;
    const std::size_t bodies = BodyCount();
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 200, 32));
    DirtClump* clump = OnlyClump(Dirt());
    ASSERT_NE(clump, nullptr);
    qwRefPtr<DirtClump> watch(clump);
    float lowest = 1e9f;
    int frames = 0;
    while (!Dirt().GetClumps().empty() && frames < 200) {
        physics->StepOnce(dt, physics->GetSubsteps());
        if (Dirt().GetClumps().empty())
            break;
        lowest = std::min(lowest, clump->GetBody()->GetPosition().y);
        levels->Update(dt);
        ++frames;
        if (!Dirt().GetRemovals().empty()) {
            // Queued by the level update; the clump, its object and its body are all still there.
            EXPECT_EQ(Dirt().GetClumps().size(), 1u);
            EXPECT_EQ(CountNamed(*level, "Dirt"), 1);
            EXPECT_EQ(BodyCount(), bodies + 1);
        }
    }
    const float age = static_cast<float>(frames) * dt;
    EXPECT_GT(age, 4.0f);
    EXPECT_LE(age, 4.0f + 2 * dt + 1e-5f);
    EXPECT_GT(lowest, ground + 100) << "it never came near the ground";
    EXPECT_FALSE(watch->IsResting());
    EXPECT_EQ(watch->GetRestTime(), 0.0f);
    EXPECT_EQ(CountNamed(*level, "Dirt"), 0);
    EXPECT_EQ(watch->GetRefCount(), 1) << "only this test still holds it";
    watch.Reset();
    EXPECT_EQ(BodyCount(), bodies);
    EXPECT_EQ(Dirt().GetCounts().made, 1);
    EXPECT_EQ(Dirt().GetCounts().timedOut, 1);
    EXPECT_EQ(Dirt().GetCounts().settled + Dirt().GetCounts().pickedUp, 0);
}

// Rest is counted whenever the clump lies near the ground, and a spell in the air between does
// not start it again.
TEST_F(LooseDirt, RestTimeAddsUpOverSpellsOfRest)
{
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 0.3f, 32));
    DirtClump* clump = OnlyClump(Dirt());
    ASSERT_NE(clump, nullptr);
    kit::RigidBody* body = clump->GetBody();
    body->SetPinned(true);
    const float dt = 0.05f;
    auto hold = [&](float height, int frames) {
        for (int i = 0; i < frames; ++i) {
            body->SetPosition({32, ground + height, 32});
            clump->Update(dt);
        }
    };
    hold(0.3f, 6);
    EXPECT_TRUE(clump->GetResting());
    EXPECT_NEAR(clump->GetRestTime(), 0.3f, 1e-5f);
    hold(1.5f, 4);
    EXPECT_FALSE(clump->GetResting());
    EXPECT_NEAR(clump->GetRestTime(), 0.3f, 1e-5f);
    hold(0.59f, 6);
    EXPECT_NEAR(clump->GetRestTime(), 0.6f, 1e-5f);
    EXPECT_NEAR(clump->GetLifeTime(), 0.8f, 1e-5f);
}

// Resting is measured from the ground, wherever the ground is: a clump in a pit dug almost to the
// bottom rests there too.
TEST_F(LooseDirt, AClumpInADeepPitRests)
{
    std::uint16_t* samples = terrain->Heights().GetSamples();
    const int columns = terrain->Grid().columns;
    // 0.2 m: a sample of 0.2 / (relief + 10) * 32768.
    const auto pit = static_cast<std::uint16_t>(std::lround(0.2 / 20.0 * 32768.0));
    for (int j = 12; j <= 20; ++j)
        for (int i = 12; i <= 20; ++i)
            samples[j * columns + i] = pit;
    const float bottom = level->GetHeight(32, 32);
    ASSERT_NEAR(bottom, 0.2f, 0.01f);
    ASSERT_TRUE(Dirt().AddDirt(32, bottom + 2, 32));
    DirtClump* clump = OnlyClump(Dirt());
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 30.0f);
    ASSERT_EQ(OnlyClump(Dirt()), clump);
    EXPECT_NEAR(clump->GetBody()->GetPosition().y, bottom + kClumpSize / 2, 0.05f);
    EXPECT_TRUE(clump->IsResting());
    EXPECT_GT(clump->GetRestTime(), 0.0f);
}

// Clumps share one collision group: one dropped onto another falls through it; both still land on
// the terrain, and a clump over a crate lands on the crate.
TEST_F(LooseDirt, ClumpsPassThroughEachOtherButLandOnTheGroundAndOnProps)
{
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 1, 32));
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 3, 32));
    PhysicalObject* crate = AddBox(*level, {40, ground + 0.5f, 40}, "M/Crate.qmf", 0.0f);
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(Dirt().AddDirt(40, ground + 3, 40));
    ASSERT_EQ(Dirt().GetClumps().size(), 3u);
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 30.0f);
    ASSERT_EQ(Dirt().GetClumps().size(), 3u);
    const float rest = ground + kClumpSize / 2;
    EXPECT_NEAR(Dirt().GetClumps()[0]->GetBody()->GetPosition().y, rest, 0.05f);
    EXPECT_NEAR(Dirt().GetClumps()[1]->GetBody()->GetPosition().y, rest, 0.05f) << "not stacked on the first";
    EXPECT_NEAR(Dirt().GetClumps()[2]->GetBody()->GetPosition().y, ground + 1 + kClumpSize / 2, 0.05f);
}

TEST_F(LooseDirt, RemoveAllTakesEveryClumpAtOnce)
{
    const std::size_t bodies = BodyCount();
    const std::size_t scene = level->Scene().Root()->GetObjectCount();
    const std::size_t objects = level->Objects().Objects().size();
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(Dirt().AddDirt(10.0f + static_cast<float>(i), ground + 2, 20));
    Frame(1.0f / 30.0f);
    EXPECT_EQ(BodyCount(), bodies + 30);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), scene + 60);
    Dirt().RemoveAll();
    EXPECT_TRUE(Dirt().GetClumps().empty());
    EXPECT_TRUE(Dirt().GetRemovals().empty());
    EXPECT_EQ(BodyCount(), bodies);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), scene);
    EXPECT_EQ(level->Objects().Objects().size(), objects);
}

// A scoop's phantom callback picks a clump up: a puff of dirt rises to either side of the view,
// and the clump stays until the start of the next world step; asking twice removes it once.
TEST_F(LooseDirt, APickUpFromACallbackWaitsForTheNextStep)
{
    kit::RigidBody* zone = level->CreateZoneBody({4, 4, 4}, {32, ground + 1, 32});
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 6, 32));
    DirtClump* clump = OnlyClump(Dirt());
    const std::size_t bodies = BodyCount();
    int pickUps = 0;
    bool aliveInCallback = false;
    ASSERT_TRUE(level->Objects().AddPhantomWatcher(
        zone->GetPrimitives()[0].get(), [&](int direction, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                            kit::Primitive* a, kit::Primitive* b) {
            if (direction != 1)
                return;
            kit::Primitive* other = a == zone->GetPrimitives()[0].get() ? b : a;
            if (!Dirt().IsClumpPrimitive(other))
                return;
            ++pickUps;
            Dirt().PickUpByPrimitive(other);
            Dirt().QueueRemoval(clump);
            aliveInCallback = Dirt().GetClumps().size() == 1;
        }));
    int frames = 0;
    while (pickUps == 0 && frames < 60) {
        Frame(1.0f / 30.0f);
        ++frames;
    }
    ASSERT_EQ(pickUps, 1);
    EXPECT_TRUE(aliveInCallback);
    EXPECT_EQ(Dirt().GetRemovals().size(), 1u) << "queued once";
    EXPECT_EQ(OnlyClump(Dirt()), clump);
    EXPECT_EQ(BodyCount(), bodies);
    // The puff: two dirt spheres from the camera's right and left, rising.
    ASSERT_EQ(particles->GetRecords().size(), 2u);
    const float s = 1.0f / std::sqrt(5.0f);
    EXPECT_EQ(particles->GetRecords()[0].effect, 5);
    EXPECT_NEAR(particles->GetRecords()[0].emitter->GetParams().velocity.x, s, 1e-5f);
    EXPECT_NEAR(particles->GetRecords()[0].emitter->GetParams().velocity.y, 2 * s, 1e-5f);
    EXPECT_NEAR(particles->GetRecords()[1].emitter->GetParams().velocity.x, -s, 1e-5f);
    EXPECT_EQ(particles->GetRecords()[1].emitter->GetParams().emissionRate, 10.0f);

    // A timeout queuing it again in the same frame changes nothing, nor counts it twice.
    Dirt().QueueRemoval(clump, MagicDirt::Removal::TimedOut);
    EXPECT_EQ(Dirt().GetRemovals().size(), 1u);
    EXPECT_EQ(Dirt().GetCounts().pickedUp, 1);
    EXPECT_EQ(Dirt().GetCounts().timedOut, 0);
    physics->StepOnce(1.0f / 30.0f, physics->GetSubsteps());
    EXPECT_TRUE(Dirt().GetClumps().empty());
    EXPECT_EQ(BodyCount(), bodies - 1);
    EXPECT_EQ(CountNamed(*level, "Dirt"), 0);
    Frame(1.0f / 30.0f);
}

// Each validator works on its own level, current or not.
TEST_F(LooseDirt, AClumpOfALevelThatIsNotCurrentStaysInItsOwnLevel)
{
    auto other = MakeLevel();
    levels->SetLevel(other.get(), false);
    levels->SetLevel(level.get(), false);
    ASSERT_EQ(levels->GetCurrentLevel(), level.get());
    const std::size_t currentObjects = level->Objects().Objects().size();
    ASSERT_TRUE(other->Dirt().Validator()->AddDirt(5, 30, 5));
    EXPECT_EQ(CountNamed(*other, "Dirt"), 1);
    EXPECT_EQ(level->Objects().Objects().size(), currentObjects);
    // A clump of the current level with it, both queued: each leaves its own level.
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 30, 32));
    other->Dirt().Validator()->QueueRemoval(other->Dirt().Validator()->GetClumps()[0].Get());
    Dirt().QueueRemoval(Dirt().GetClumps()[0].Get());
    physics->StepOnce(1.0f / 30.0f, physics->GetSubsteps());
    EXPECT_EQ(CountNamed(*other, "Dirt"), 0);
    EXPECT_EQ(CountNamed(*level, "Dirt"), 0);
    EXPECT_EQ(level->Objects().Objects().size(), currentObjects);
    EXPECT_TRUE(other->Dirt().Validator()->GetClumps().empty());
}

// A clump that went is kept with its body out of the world, and the next clump of its model is
// that one made again from the start: in its new place, still, with no rest or life spent and no
// dust left over, and it falls and lands as a new one does.
TEST_F(LooseDirt, AClumpThatWentIsMadeAgainFromTheStart)
{
    const std::size_t bodies = BodyCount();
    const std::size_t scene = level->Scene().Root()->GetObjectCount();
    const std::size_t objects = level->Objects().Objects().size();
    SeedRandom(99);
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 2, 32));
    DirtClump* first = OnlyClump(Dirt());
    ASSERT_NE(first, nullptr);
    PhysicalObject* object = first->GetObject();
    const std::string model = object->GetModelFileName();
    for (int i = 0; i < 30; ++i)
        Frame(1.0f / 30.0f);
    first->GetDust()->Spawn(3);
    ASSERT_GT(first->GetLifeTime(), 0.0f);
    Dirt().RemoveAll();
    EXPECT_TRUE(Dirt().GetClumps().empty());
    EXPECT_EQ(BodyCount(), bodies);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), scene);
    EXPECT_EQ(level->Objects().Objects().size(), objects);

    SeedRandom(99);
    ASSERT_TRUE(Dirt().AddDirt(20, ground + 3, 24));
    ASSERT_EQ(OnlyClump(Dirt()), first) << "the clump of that model was kept";
    EXPECT_EQ(first->GetObject(), object);
    EXPECT_EQ(object->GetModelFileName(), model);
    EXPECT_EQ(Dirt().GetCounts().made, 2);
    EXPECT_EQ(BodyCount(), bodies + 1);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), scene + 2);
    EXPECT_EQ(level->Objects().Objects().size(), objects + 2);
    EXPECT_EQ(level->FindObject("Dirt"), object);
    EXPECT_EQ(first->GetLifeTime(), 0.0f);
    EXPECT_EQ(first->GetRestTime(), 0.0f);
    EXPECT_FALSE(first->GetResting());
    kit::RigidBody* body = first->GetBody();
    EXPECT_NEAR(body->GetPosition().x, 20.0f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().y, ground + 3, 1e-4f);
    EXPECT_NEAR(body->GetPosition().z, 24.0f, 1e-4f);
    EXPECT_EQ(body->GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(first->GetDust()->GetParticleCount(), 0);
    EXPECT_TRUE(first->GetDust()->IsEmitting());

    for (int i = 0; i < 45; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_NEAR(body->GetPosition().y, ground + kClumpSize / 2, 0.05f);
    EXPECT_TRUE(first->IsResting());
    EXPECT_EQ(first->GetDust()->GetPosition(), body->GetPosition());
}

// The clumps made before play are put by: nothing of the level shows them and no count takes
// them for dirt. Dirt dropped later takes one of them, of another model when none of its own is
// left, and builds nothing.
TEST_F(LooseDirt, SparesMadeBeforePlayServeTheDirtDroppedLater)
{
    const std::size_t bodies = BodyCount();
    const std::size_t scene = level->Scene().Root()->GetObjectCount();
    const std::size_t objects = level->Objects().Objects().size();
    Dirt().MakeSpares();
    EXPECT_EQ(Dirt().GetSpareCount(), 64u);
    EXPECT_TRUE(Dirt().GetClumps().empty());
    EXPECT_EQ(Dirt().GetCounts().made, 0);
    EXPECT_EQ(BodyCount(), bodies);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), scene);
    EXPECT_EQ(level->Objects().Objects().size(), objects);

    // More clumps than spares of any one model: every one is a spare, so dropping them builds no
    // model and no body.
    std::vector<PhysicalObject*> made;
    for (int i = 0; i < 20; ++i) {
        SeedRandom(7); // the same model drawn every time
        ASSERT_TRUE(Dirt().AddDirt(10.0f + i, ground + 3, 32));
        made.push_back(Dirt().GetClumps().back()->GetObject());
    }
    EXPECT_EQ(Dirt().GetSpareCount(), 44u);
    EXPECT_EQ(Dirt().GetCounts().made, 20);
    EXPECT_EQ(BodyCount(), bodies + 20);
    EXPECT_EQ(level->Objects().Objects().size(), objects + 40);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::unique(made.begin(), made.end()), made.end()) << "twenty different clumps";
    for (const qwRefPtr<DirtClump>& clump : Dirt().GetClumps()) {
        EXPECT_NEAR(clump->GetBody()->GetPosition().y, ground + 3, 1e-4f);
        EXPECT_TRUE(clump->GetDust()->IsEmitting());
    }
    // They fall and land as new ones do.
    for (int i = 0; i < 45; ++i)
        Frame(1.0f / 30.0f);
    for (const qwRefPtr<DirtClump>& clump : Dirt().GetClumps())
        EXPECT_NEAR(clump->GetBody()->GetPosition().y, ground + kClumpSize / 2, 0.1f);
}

// A level going takes its clumps, their bodies and its validator's own object with it.
TEST_F(LooseDirt, ALevelTakesItsClumpsWithIt)
{
    const std::size_t before = BodyCount();
    auto other = MakeLevel();
    MagicDirt& dirt = *other->Dirt().Validator();
    ASSERT_NE(dirt.GetValidatorObject(), nullptr);
    EXPECT_EQ(dirt.GetValidatorObject()->GetName(), "DirtValidator");
    EXPECT_EQ(BodyCount(), before + 1) << "the validator's own pinned phantom";
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(dirt.AddDirt(20.0f + static_cast<float>(i), ground + 2, 20));
    EXPECT_EQ(BodyCount(), before + 6);
    Frame(1.0f / 30.0f);
    other->Destroy();
    EXPECT_EQ(BodyCount(), before);
    other.reset();
    Frame(1.0f / 30.0f);
}

} // namespace
} // namespace bftest
