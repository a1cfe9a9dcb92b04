// What breaks building pieces and what a break does: damage, the crash sounds and their cooldown,
// the hitter's loss of speed, safe and unsafe breaks, the collision rule of pieces without edge
// detection, supports, the building zone and the wood effects.

#include "platform/physics/RigidBody.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "tests/world/buildings/BuildingFixture.h"
#include "world/particles/ParticleManager.h"

namespace bftest {
namespace {

using Damage = BuildingTest;

// The wall has value 10 over two bricks, so a broken brick adds 5. Breaking turns the brick into a
// solid, unpinned body, and its partner stays pinned.
TEST_F(Damage, ABrokenBrickAddsItsShareOnceAndFallsFree)
{
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall2, "wall", "", "", "bottom", 0, 10.0f);
    ASSERT_NE(wall, nullptr);
    qwVehicle* machine = AddMachine("Bulldozer");
    kit::Primitive* blade = BodyPrimitive(machine, "body_sim");
    qwBuilding* building = level->Buildings().Current();
    building->OnPhantomContact(500, Touch(wall, wall->GetPiece(0)->primitive, machine, blade));
    EXPECT_FLOAT_EQ(wall->damage, 5.0f);
    EXPECT_FALSE(PieceBody(wall, 0)->IsPhantomBody());
    EXPECT_FALSE(PieceBody(wall, 0)->IsPinned());
    EXPECT_TRUE(PieceBody(wall, 1)->IsPinned());

    // A second hit on the broken brick adds nothing and shows nothing.
    building->Update(2.0f);
    wall->BreakPiece(500, true);
    EXPECT_FLOAT_EQ(wall->damage, 5.0f);
    EXPECT_FALSE(wall->GetPiece(0)->unsafe);
    EXPECT_EQ(wall->GetPiece(1)->GetDrawnTriangles(), 12);
    // The second brick (id 501) adds its own 5. The building's total then matches the wall's 10.
    building->OnPhantomContact(501, Touch(wall, wall->GetPiece(1)->primitive, machine, blade));
    EXPECT_FLOAT_EQ(wall->damage, 10.0f);
    EXPECT_FLOAT_EQ(building->GetDamage(), 10.0f);

    // A broken brick of a wall standing on another (whose bricks are ghosts) falls to the ground.
    level->CreateNewBuilding(30, 30, 0);
    ASSERT_NE(Piece(kWall2, "base"), nullptr);
    qwParts* upper = Piece(kWall2, "upper", "base", "top", "bottom");
    building = level->Buildings().Current();
    ASSERT_NE(upper, nullptr);
    const float high = PieceBody(upper, 0)->GetPosition().y;
    building->OnPhantomContact(500, Touch(upper, upper->GetPiece(0)->primitive, machine, blade));
    Play(40);
    // After 40 frames the broken upper brick has dropped more than 0.15 m, while its pinned
    // partner has not moved.
    EXPECT_LT(PieceBody(upper, 0)->GetPosition().y, high - 0.15f);
    EXPECT_NEAR(PieceBody(upper, 1)->GetPosition().y, high, 1e-4f);
}

TEST_F(Damage, CrashSoundsWaitOutTheirCooldown)
{
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall3, "wall");
    ASSERT_NE(wall, nullptr);
    qwVehicle* machine = AddMachine("Bulldozer");
    qwBuilding* building = level->Buildings().Current();
    // Seeds the generator, draws the sound index the building will draw, then seeds again so the
    // first crash picks the same entry.
    SeedRandom(7);
    const int pick = RandomInt(6);
    SeedRandom(7);
    const auto hit = [&](int piece) {
        building->OnPhantomContact(
            500 + piece, Touch(wall, wall->GetPiece(piece)->primitive, machine, BodyPrimitive(machine, "body_sim")));
    };
    hit(0);
    ASSERT_EQ(recorder.Lines("sound ").size(), 1u);
    // A recorded sound line is "sound ", the crash sound's name, then " 0".
    EXPECT_EQ(recorder.Lines("sound ")[0], std::string("sound ") + qwBuilding::kCrashSounds[pick] + " 0");
    building->Update(0.5f);
    hit(1);
    // Only 0.5 s has passed, so the second break stays silent.
    EXPECT_EQ(recorder.Lines("sound ").size(), 1u);
    building->Update(0.5f);
    hit(2);
    // After 1 s in total the cooldown is over and the third break plays a sound.
    EXPECT_EQ(recorder.Lines("sound ").size(), 2u);
}

struct Slowing
{
    const char* name;
    float speed;
    // A mass of 0 means the row uses the standard wall's brick, whose body weighs 15 kg; a
    // positive mass builds a one-brick model of that mass.
    float mass; // 0: the brick's own 15 kg
    float expected;
};

class HitterSlowing : public BuildingTest, public ::testing::WithParamInterface<Slowing>
{
};

TEST_P(HitterSlowing, TheHitterLosesSpeedByThePieceMass)
{
    const Slowing& s = GetParam();
    // The heavy model is a 1 m box with its bottom point 0.5 m below its centre, so it stands on
    // the ground like the wall.
    if (s.mass > 0.0f) {
        content::ModelBuilder model;
        model.AddFacetedBox("heavy", {1, 1, 1});
        model.AddBody("heavy", s.mass);
        model.AddAttachmentPoint("bottom", {0, -0.5f, 0});
        Save(model, "B/heavy.qmf");
    }
    level->CreateNewBuilding(10, 10, 0);
    qwParts* part = Piece(s.mass > 0.0f ? "B/heavy.qmf" : kWall2, "piece");
    ASSERT_NE(part, nullptr);
    kit::RigidBody* brick = PieceBody(part, 0);
    // Checks the brick's mass first, so the expected speeds below are known to come from that
    // mass.
    EXPECT_FLOAT_EQ(brick->GetMass(), s.mass > 0.0f ? s.mass : 15.0f);
    qwVehicle* machine = AddMachine("Bulldozer");
    kit::Primitive* blade = BodyPrimitive(machine, "body_sim");
    blade->GetRigidBody()->SetLinearVelocity({0, 0, s.speed});
    level->Buildings().Current()->OnPhantomContact(500, Touch(part, part->GetPiece(0)->primitive, machine, blade));
    const qwVector3 v = blade->GetRigidBody()->GetLinearVelocity();
    EXPECT_TRUE(std::isfinite(v.z));
    // The blade moves along z only. Its speed after the contact must match the row, and x must
    // stay 0.
    EXPECT_NEAR(v.z, s.expected, 1e-4f);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
}

// At 10 m/s a 15 kg brick leaves 6.22, a loss of 3.78. At 3 m/s that loss would go below zero, and
// the speed ends at 0 instead. At 40 kg the speed ends at 3.7, and a blade at rest stays at 0.
INSTANTIATE_TEST_SUITE_P(Buildings, HitterSlowing,
                         ::testing::Values(Slowing{"Brick", 10.0f, 0.0f, 6.22f}, Slowing{"Stops", 3.0f, 0.0f, 0.0f},
                                           Slowing{"MassClamped", 10.0f, 40.0f, 3.7f},
                                           Slowing{"AtRest", 0.0f, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row: the machine, the body of it that makes contact, and whether the break is expected to be
// unsafe.
struct Safety
{
    const char* name;
    const char* machine;
    const char* body;
    bool unsafe;
};

class BreakSafety : public BuildingTest, public ::testing::WithParamInterface<Safety>
{
};

TEST_P(BreakSafety, OnlyACraneBreakingWithoutItsBallIsUnsafe)
{
    const Safety& s = GetParam();
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall2, "wall");
    ASSERT_NE(wall, nullptr);
    // Zone id -1 gives the building a zone without a body, so CountUnsafePieces has a zone
    // building to count in.
    level->AddBuildingZone(-1, {}, {});
    qwVehicle* machine = AddMachine(s.machine);
    level->Buildings().Current()->OnPhantomContact(
        500, Touch(wall, wall->GetPiece(0)->primitive, machine, BodyPrimitive(machine, s.body)));
    ASSERT_TRUE(wall->GetPiece(0)->broken);
    EXPECT_EQ(wall->GetPiece(0)->unsafe, s.unsafe);
    EXPECT_EQ(level->Buildings().Current()->CountUnsafePieces(), s.unsafe ? 1 : 0);
}

// On the wrecking-ball crane only its ball breaks safely; its hook does not. A hook crane is
// always unsafe, and a bulldozer's body is safe.
INSTANTIATE_TEST_SUITE_P(Buildings, BreakSafety,
                         ::testing::Values(Safety{"BallOfTheBallCrane", "CraneWreckingBall", "wreckingball", false},
                                           Safety{"BodyOfTheBallCrane", "CraneWreckingBall", "hook", true},
                                           Safety{"HookCrane", "CraneHook", "hook", true},
                                           Safety{"Bulldozer", "Bulldozer", "body_sim", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Damage, PhantomContactsOutsideTheRulesAreIgnored)
{
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall2, "wall");
    qwParts* other = Piece(kWall2, "other", "wall", "top", "bottom");
    ASSERT_NE(other, nullptr);
    qwVehicle* machine = AddMachine("Bulldozer");
    PhysicalObject* crate = AddBox(*level, {30, 12, 30});
    qwBuilding* building = level->Buildings().Current();
    kit::Primitive* brick = wall->GetPiece(0)->primitive;
    // Both phantoms; both of this building; a hitter that is no vehicle; a missing primitive.
    building->OnPhantomContact(500, Touch(wall, brick, other, other->GetPiece(0)->primitive));
    // The crate is a physical object but not a vehicle, so its contact is dropped.
    building->OnPhantomContact(500, Touch(wall, brick, crate, FirstPrimitive(crate)));
    building->OnPhantomContact(500, Touch(wall, brick, machine, nullptr));
    // Made solid, the other wall's brick is still part of this building, so its contact is ignored
    // as well.
    PieceBody(other, 1)->SetPhantom(false);
    building->OnPhantomContact(500, Touch(wall, brick, other, other->GetPiece(1)->primitive));
    EXPECT_FALSE(wall->GetPiece(0)->broken);
    // No rule matched, so no brick broke and no crash sound was recorded.
    EXPECT_TRUE(recorder.Lines("sound ").empty());

    // A floor is a phantom that never breaks.
    qwParts* floor = Piece(kWall2, "floor", "other", "top", "bottom");
    ASSERT_NE(floor, nullptr);
    building->OnPhantomContact(
        500, Touch(floor, floor->GetPiece(0)->primitive, machine, BodyPrimitive(machine, "body_sim")));
    EXPECT_FALSE(floor->GetPiece(0)->broken);
    EXPECT_TRUE(PieceBody(floor, 0)->IsPhantomBody());
}

// ---- Pieces without edge detection ----

struct Hitter
{
    // One hitter kind by name, and whether its hit should break the brick.
    const char* name;
    bool breaks;
};

class CollisionRule : public BuildingTest, public ::testing::WithParamInterface<Hitter>
{
};

TEST_P(CollisionRule, OnlyOutsideBodiesBreakThePieceTheyHit)
{
    const std::string kind = GetParam().name;
    // Without edge detection the bricks are not phantoms, and breaks come through OnCollision
    // instead of phantom contacts.
    level->EnableBuildingEdgeDetection(false);
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall4, "wall");
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->GetPieceCount(), 4);
    qwBuilding* building = level->Buildings().Current();

    kit::Primitive* hitter = nullptr;
    if (kind == "Vehicle") {
        hitter = BodyPrimitive(AddMachine("Bulldozer"), "body_sim");
    } else if (kind == "SafeProp") {
        PhysicalObject* crate = AddBox(*level, {30, 12, 30});
        level->Objects().AddBuildingSafeProp(crate);
        hitter = FirstPrimitive(crate);
    } else if (kind == "Terrain") {
        std::vector<kit::Primitive*> ground;
        terrain->GetPrimitives(ground);
        hitter = ground.front();
    } else if (kind == "OwnPiece") {
        hitter = wall->GetPiece(3)->primitive;
    } else if (kind == "LooseProp") {
        hitter = FirstPrimitive(AddBox(*level, {30, 12, 30}));
    } else if (kind == "OtherBuilding") {
        level->CreateNewBuilding(30, 30, 0);
        // This wall belongs to a new building, while the local building variable still holds the
        // first one, so the hitter is a piece from another building.
        hitter = Piece(kWall2, "far")->GetPiece(0)->primitive;
    }
    ASSERT_NE(hitter, nullptr);
    // The handler was registered for the wall's third brick, on side B.
    CollisionEvent event = Impact(hitter, wall->GetPiece(2)->primitive, 3.0f);
    // The brick was registered as side B of the event, so the hit only counts with isA false.
    event.isA = false;
    building->OnCollision(event);
    for (int i = 0; i < 4; ++i) {
        // Only the brick that was hit may break, and only for a breaking hitter; a broken brick is
        // also unpinned.
        const bool expected = GetParam().breaks && i == 2;
        EXPECT_EQ(wall->GetPiece(i)->broken, expected) << "brick " << i;
        EXPECT_EQ(PieceBody(wall, i)->IsPinned(), !expected) << "brick " << i;
    }
}

// Vehicles, props marked building-safe, terrain and the wall's own bricks leave it standing. Loose
// props and other buildings' pieces break it.
INSTANTIATE_TEST_SUITE_P(Buildings, CollisionRule,
                         ::testing::Values(Hitter{"Vehicle", false}, Hitter{"SafeProp", false},
                                           Hitter{"Terrain", false}, Hitter{"OwnPiece", false},
                                           Hitter{"LooseProp", true}, Hitter{"OtherBuilding", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Supports ----

TEST_F(Damage, AKnockedSupportBreaksWhatItHoldsOnce)
{
    level->EnableSupportDetection(true);
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall2, "wall");
    level->AddBuildingSupport(kSupport, "near", "wall", "top", "bottom", 0);
    // A second wall 400 m away: no support within reach.
    level->CreateNewBuilding(10, 10, 0);
    // The first building keeps the wall and the support; the building just created has no parts.
    qwBuilding* building = level->Buildings().All().front();
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(building->GetSupports().size(), 1u);
    qwParts* support = building->GetSupports().front();
    EXPECT_TRUE(wall->attachToSupports);
    // The level attaches supports for its current building only, and that one is empty, so the
    // support stays with nothing supported.
    level->AttachSupports(); // the current building has no parts
    EXPECT_TRUE(support->GetSupported().empty());
    building->AttachSupports();
    // Attaching for the first building records both wall bricks: the first entry names the wall
    // and the second its brick 1.
    ASSERT_EQ(support->GetSupported().size(), 2u);
    EXPECT_EQ(support->GetSupported()[0].part, wall);
    EXPECT_EQ(support->GetSupported()[1].index, 1);

    qwVehicle* machine = AddMachine("Bulldozer");
    kit::Primitive* beam = support->FindPrimitive("support_beam");
    ASSERT_NE(beam, nullptr);
    // A machine knocking the support's beam breaks every brick it holds. These breaks are safe,
    // solid and unpinned.
    building->OnSupportContact(Touch(support, beam, machine, BodyPrimitive(machine, "body_sim")));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(wall->GetPiece(i)->broken);
        EXPECT_FALSE(wall->GetPiece(i)->unsafe);
        EXPECT_FALSE(PieceBody(wall, i)->IsPhantomBody());
        EXPECT_FALSE(PieceBody(wall, i)->IsPinned());
    }
    // The flag stays set, so a later knock finds nothing left to release.
    EXPECT_TRUE(support->supportsReleased);
    EXPECT_EQ(recorder.Lines("sound ").size(), 1u);
    building->Update(2.0f);
    // Two seconds later the cooldown is over, yet the second knock plays no sound, because the
    // support has already let go.
    building->OnSupportContact(Touch(support, beam, machine, BodyPrimitive(machine, "body_sim")));
    EXPECT_EQ(recorder.Lines("sound ").size(), 1u);
}

// Where a primitive stands in x-z, as the supports measure it.
qwVector3 Where(const kit::Primitive* primitive)
{
    return kit::TransformPoint(primitive->GetRigidBody()->GetTransform(), primitive->GetLocalTransform().position);
}

// The squared horizontal distance is compared directly with kSupportReach, so no square root is
// taken.
float SquaredReach(const kit::Primitive* a, const kit::Primitive* b)
{
    const qwVector3 p = Where(a), q = Where(b);
    return (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
}

TEST_F(Damage, SupportsReachOnlyTheNearestPiecesWithinTheirRange)
{
    level->EnableSupportDetection(true);
    level->CreateNewBuilding(0, 0, 0);
    qwParts* wall = Piece(kWall2, "wall");
    ASSERT_NE(wall, nullptr);
    level->AddBuildingSupport(kSupport, "a", "wall", "top", "bottom", 0);
    level->AddBuildingSupport(kSupport, "b", "wall", "top", "bottom", 0);
    qwBuilding* building = level->Buildings().Current();
    ASSERT_EQ(building->GetSupports().size(), 2u);
    qwParts* a = building->GetSupports()[0];
    qwParts* b = building->GetSupports()[1];
    // One metre either side of the wall: equidistant from both bricks, so the first support in
    // the list takes them.
    const qwVector3 middle = (Where(wall->GetPiece(0)->primitive) + Where(wall->GetPiece(1)->primitive)) * 0.5f;
    // Shifts the whole support in x and z so that its beam lands on the given spot; height is
    // unchanged.
    const auto moveBeam = [](qwParts* support, float x, float z) {
        const qwVector3 beam = Where(support->FindPrimitive("support_beam"));
        support->Translate(x - beam.x, 0, z - beam.z);
    };
    moveBeam(a, middle.x, middle.z - 1.0f);
    moveBeam(b, middle.x, middle.z + 1.0f);
    // Both supports are 1 m from each brick, a tie, so the first support takes both bricks and the
    // second gets none.
    building->AttachSupports();
    ASSERT_EQ(a->GetSupported().size(), 2u);
    EXPECT_TRUE(b->GetSupported().empty());

    // A support at squared distance 100000 from one brick (300 m in x, 100 m in z) does not reach
    // it; the other brick, half a metre nearer, it does.
    level->CreateNewBuilding(0, 0, 0);
    qwParts* lone = Piece(kWall2, "lone");
    level->AddBuildingSupport(kSupport, "far", "lone", "top", "bottom", 0);
    qwBuilding* second = level->Buildings().Current();
    qwParts* far = second->GetSupports().front();
    const qwVector3 brick0 = Where(lone->GetPiece(0)->primitive);
    // Offsets of 300 and 100 give 90000 + 10000 = 100000 squared, which the assertion below checks
    // is kSupportReach.
    moveBeam(far, brick0.x + 300.0f, brick0.z + 100.0f);
    const kit::Primitive* beam = far->FindPrimitive("support_beam");
    ASSERT_NEAR(SquaredReach(beam, lone->GetPiece(0)->primitive), qwParts::kSupportReach, 0.1f);
    second->AttachSupports();
    // The reach test is strictly below kSupportReach, so whether brick 0 is reached depends on
    // which side of it the float distance falls. Brick 1 is always reached, so it is always the
    // last entry.
    const bool reachesFirst = SquaredReach(beam, lone->GetPiece(0)->primitive) < qwParts::kSupportReach;
    ASSERT_EQ(far->GetSupported().size(), reachesFirst ? 2u : 1u);
    EXPECT_EQ(far->GetSupported().back().index, 1);
}

TEST_F(Damage, ASupportWithoutItsBeamGetsNoHandler)
{
    level->CreateNewBuilding(10, 10, 0);
    ASSERT_NE(Piece(kWall2, "wall"), nullptr);
    const std::size_t before = level->Objects().RegistrationCount();
    // A support built from the wall model has bricks but no support_beam primitive.
    level->AddBuildingSupport(kWall2, "post", "wall", "top", "bottom", 0);
    ASSERT_EQ(level->Buildings().Current()->GetSupports().size(), 1u);
    // Its two bricks get their collision handlers, the beam none.
    EXPECT_EQ(level->Objects().RegistrationCount() - before, 2u);
}

// ---- Zones ----

TEST_F(Damage, AZoneRecordsEveryPieceThatReachedIt)
{
    // One zone call gives both existing buildings a zone. The zone is a phantom body created by
    // the level.
    qwBuilding* a = level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall2, "wall");
    qwBuilding* b = level->CreateNewBuilding(30, 30, 0);
    ASSERT_NE(Piece(kWall2, "other"), nullptr);
    level->AddBuildingZone(3, {4, 4, 4}, {10, 12, 10});
    ASSERT_EQ(level->Buildings().Zones().size(), 1u);
    EXPECT_TRUE(a->HasBuildingZone());
    EXPECT_TRUE(b->HasBuildingZone());
    kit::RigidBody* zone = level->Buildings().Zones().front();
    EXPECT_TRUE(zone->IsPhantomBody());
    kit::Primitive* zonePrimitive = zone->GetPrimitives().front().get();

    BuildingPhantomEvent entering;
    entering.phantom1 = true;
    entering.primitive1 = zonePrimitive;
    entering.primitive2 = wall->GetPiece(1)->primitive;
    entering.object2 = wall;
    // Contact kind 1 marks the brick as having reached the zone.
    a->OnZoneContact(1, entering);
    EXPECT_TRUE(wall->GetPiece(1)->inZone);
    EXPECT_FALSE(wall->GetPiece(0)->inZone);
    // Kind -1 leaves the mark in place: the zone records that a brick reached it, not where the
    // brick is now.
    a->OnZoneContact(-1, entering);
    EXPECT_TRUE(wall->GetPiece(1)->inZone);
    // The other building has no part of that primitive.
    b->OnZoneContact(1, entering);
    EXPECT_EQ(b->CountPiecesInZone(), 0);
    EXPECT_EQ(a->CountPiecesInZone(), 1);
    // The two bricks are building a's targets, and one of them has reached the zone.
    EXPECT_EQ(a->CountTargetPieces(), 2);
}

// A wall three bricks high knocked over by a machine driven through it, in a building whose zone
// takes in all of it or only its western half: every brick that breaks free inside the zone counts,
// though it stood there before it broke, and none that stayed outside.
struct KnockCase
{
    const char* name;
    // The zone spans zoneWidth along x, centred zoneOffset from the wall's middle; a negative
    // offset moves it to smaller x.
    float zoneWidth, zoneOffset; // across x, about the wall's middle
    float least, most;           // the demolition accuracy it scores
};

// Makes gtest print the row's name instead of its raw bytes in failure messages.
void PrintTo(const KnockCase& c, std::ostream* os)
{
    *os << c.name;
}

class Knockdown : public BuildingTest, public ::testing::WithParamInterface<KnockCase>
{
};

TEST_P(Knockdown, PiecesBrokenFreeInsideTheZoneCount)
{
    const KnockCase& c = GetParam();
    qwBuilding* building = level->CreateNewBuilding(32, 32, 0);
    ASSERT_NE(Piece(kWall2, "base"), nullptr);
    ASSERT_NE(Piece(kWall2, "middle", "base", "top", "bottom"), nullptr);
    ASSERT_NE(Piece(kWall2, "top", "middle", "top", "bottom"), nullptr);
    const float ground = level->GetHeight(32, 32);
    // The zone is 6 high and 8 deep along z, centred 2 above the ground at the wall.
    level->AddBuildingZone(3, {c.zoneWidth, 6, 8}, {32 + c.zoneOffset, ground + 2, 32});
    Play(5);
    // Five frames of play come first, and the target count must be 6: three walls of two bricks
    // each.
    ASSERT_EQ(building->CountTargetPieces(), 6);

    // The machine's 2 m body runs through the wall at 1.5 m/s, and stops beyond it.
    qwVehicle* machine = AddMachine("Bulldozer", {32, ground + 0.55f, 29});
    kit::RigidBody* body = machine->FindBody("body_sim")->GetRigidBody();
    for (int frame = 0; frame < 75; ++frame) {
        // The velocity is set again every frame, so contact with the bricks cannot slow the
        // machine before it is through.
        body->SetLinearVelocity({0, 0, 1.5f});
        Play(1);
    }
    body->SetLinearVelocity({0, 0, 0});
    // The machine is stopped and 60 frames pass, so the bricks settle before they are counted.
    Play(60);
    int broken = 0;
    for (const qwParts* part : building->GetParts())
        for (int i = 0; i < part->GetPieceCount(); ++i)
            broken += part->GetPiece(i)->broken ? 1 : 0;
    EXPECT_EQ(broken, 6);
    EXPECT_TRUE(building->IsDown());
    const float accuracy = level->GetDemolitionAccuracy();
    EXPECT_GE(accuracy, c.least);
    EXPECT_LE(accuracy, c.most);
}

// With the zone around the whole wall, accuracy must be at least 90. A zone over only part of the
// wall gives a score between 1 and 70.
INSTANTIATE_TEST_SUITE_P(Buildings, Knockdown,
                         ::testing::Values(KnockCase{"ZoneAroundIt", 12.0f, 0.0f, 90.0f, 100.0f},
                                           KnockCase{"ZoneOverHalf", 4.7f, -2.65f, 1.0f, 70.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A piece that breaks where it stands, inside the zone, has reached it though nothing entered the
// zone; a piece still standing there has not, whatever the zone reports of it, nor has a broken one
// lying outside.
TEST_F(Damage, APieceBrokenInsideTheZoneHasReachedItAStandingOneHasNot)
{
    qwBuilding* building = level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall4, "wall");
    ASSERT_NE(wall, nullptr);
    const float ground = level->GetHeight(10, 10);
    // Over the wall's western half only: the bricks at x 9 to 10.
    level->AddBuildingZone(3, {0.8f, 4.0f, 4.0f}, {9.5f, ground, 10.0f});
    kit::Primitive* zone = level->Buildings().Zones().front()->GetPrimitives().front().get();
    Play(5);
    // After five frames of play the zone holds nothing, even though the standing bricks overlap
    // it.
    EXPECT_EQ(building->CountPiecesInZone(), 0);

    // A standing brick and the zone, both ghosts, overlap: it has reached nothing.
    BuildingPhantomEvent ghosts;
    ghosts.phantom1 = ghosts.phantom2 = true;
    ghosts.primitive1 = zone;
    ghosts.primitive2 = wall->GetPiece(0)->primitive;
    building->OnZoneContact(1, ghosts);
    EXPECT_FALSE(wall->GetPiece(0)->inZone);

    // Broken where they stand: the two western bricks, inside, count; the eastern ones do not.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(wall->BreakPiece(qwParts::kFirstPieceId + i, false));
    Play(2);
    // Two frames after the breaks, the two western bricks have reached the zone and the eastern
    // ones have not.
    EXPECT_EQ(building->CountPiecesInZone(), 2);
    EXPECT_TRUE(wall->GetPiece(0)->inZone);
    EXPECT_TRUE(wall->GetPiece(1)->inZone);
    EXPECT_FALSE(wall->GetPiece(3)->inZone);
}

TEST_F(Damage, ANegativeZoneIdMakesZoneBuildingsWithoutABody)
{
    qwBuilding* building = level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall2, "wall");
    ASSERT_NE(wall, nullptr);
    const std::size_t registrations = level->Objects().RegistrationCount();
    // A negative id creates no zone body and registers no handler, yet the building still reports
    // a zone.
    level->AddBuildingZone(-1, {4, 4, 4}, {10, 12, 10});
    EXPECT_TRUE(level->Buildings().Zones().empty());
    EXPECT_EQ(level->Objects().RegistrationCount(), registrations);
    EXPECT_TRUE(building->HasBuildingZone());
    wall->BreakPiece(500, false);
    EXPECT_EQ(building->CountTargetPieces(), 2);
    EXPECT_EQ(building->CountPiecesInZone(), 0);
    // With no zone body, a broken brick counts neither as in the zone nor as a stray.
    EXPECT_EQ(building->CountStrayBrokenPieces(), 0);
}

// ---- Wood effects ----

TEST_F(Damage, WoodEffectsFollowTheRuntimeGeneratorAboveTheLowestDetail)
{
    ParticleManager particles;
    particles.Initialize();
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall4, "wall");
    ASSERT_NE(wall, nullptr);

    // At the lowest detail a break draws nothing from the generator and spawns nothing.
    recorder.graphicDetail = 0;
    qw::ResetRuntimeRand();
    ASSERT_TRUE(wall->BreakPiece(500, false));
    EXPECT_TRUE(particles.GetRecords().empty());
    const int first = qw::RuntimeRand();
    qw::ResetRuntimeRand();
    EXPECT_EQ(qw::RuntimeRand(), first);

    recorder.graphicDetail = 1;
    // The replay takes one draw per point for its vertex, so the brick must have vertices.
    const int vertices = wall->GetPiece(1)->GetVertexCount();
    ASSERT_GT(vertices, 0);
    for (int skip : {0, 3, 11}) {
        // The replay: n dust points (a vertex draw each), three velocity draws per point, then the
        // splinters likewise.
        const auto draws = [skip](std::vector<qwVector3>& dust, std::vector<qwVector3>& parts) {
            qw::ResetRuntimeRand();
            for (int i = 0; i < skip; ++i)
                qw::RuntimeRand();
            // Scales a draw by 1/32767, so dust velocities fall within 1.5 on each axis and
            // splinters within 4, 2 and 4.
            const auto unit = [] { return float(qw::RuntimeRand()) / 32767.0f; };
            const int d = qw::RuntimeRand() % 10;
            for (int i = 0; i < d; ++i)
                qw::RuntimeRand();
            for (int i = 0; i < d; ++i) {
                const float u1 = unit(), u2 = unit(), u3 = unit();
                dust.push_back({1.5f * u1, 1.5f * u2, 1.5f * u3});
            }
            const int n = qw::RuntimeRand() % 6;
            for (int i = 0; i < n; ++i)
                qw::RuntimeRand();
            for (int i = 0; i < n; ++i) {
                const float u1 = unit(), u2 = unit(), u3 = unit();
                parts.push_back({4.0f * u1, 2.0f * u2, 4.0f * u3});
            }
        };
        std::vector<qwVector3> dust, parts;
        draws(dust, parts);

        particles.Clear();
        // The generator is reset and skipped before the piece is added and again before the break.
        // Whatever adding the piece draws, the break starts at the same draw as the replay.
        qw::ResetRuntimeRand();
        for (int i = 0; i < skip; ++i)
            qw::RuntimeRand();
        auto* fresh = Piece(kWall2, "w" + std::to_string(skip), "wall", "top", "bottom");
        ASSERT_NE(fresh, nullptr);
        qw::ResetRuntimeRand();
        for (int i = 0; i < skip; ++i)
            qw::RuntimeRand();
        ASSERT_TRUE(fresh->BreakPiece(500, false));
        const auto& records = particles.GetRecords();
        // Records come dust first and then splinters, so one index walks both expected lists.
        ASSERT_EQ(records.size(), dust.size() + parts.size()) << "skip " << skip;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const bool isDust = i < dust.size();
            const qwVector3 expected = isDust ? dust[i] : parts[i - dust.size()];
            const auto& params = records[i].emitter->GetParams();
            EXPECT_NEAR(params.velocity.x, expected.x, 1e-5f);
            EXPECT_NEAR(params.velocity.y, expected.y, 1e-5f);
            EXPECT_NEAR(params.velocity.z, expected.z, 1e-5f);
            const qwVector3 limit = isDust ? qwVector3(1.5f, 1.5f, 1.5f) : qwVector3(4, 2, 4);
            EXPECT_TRUE(params.velocity.x >= 0 && params.velocity.x <= limit.x && params.velocity.y >= 0 &&
                        params.velocity.y <= limit.y && params.velocity.z >= 0 && params.velocity.z <= limit.z);
            // Dust emitters use a texture containing "wooddust", and splinters one containing
            // "Wood_Part".
            EXPECT_NE(params.textureList.front().find(isDust ? "wooddust" : "Wood_Part"), std::string::npos);
        }
    }
}

} // namespace
} // namespace bftest

namespace bftest {
namespace {

TEST_F(Damage, PiecesPresentWhenCollisionsAreDisabledPassThroughEachOtherButNotLaterOnes)
{
    // Without edge detection the bricks are solid, so overlapping walls would collide unless
    // collisions between them are turned off.
    level->EnableBuildingEdgeDetection(false);
    level->CreateNewBuilding(10, 10, 0);
    qwParts* a = Piece(kWall2, "a");
    // A second building's wall overlapping the first by 0.2 m.
    level->CreateNewBuilding(10.3f, 10, 0);
    qwParts* b = Piece(kWall2, "b");
    ASSERT_TRUE(a && b);
    // Turns off collisions between the pieces that exist now: within a wall and across buildings.
    level->DisableAllBuildingCollisions();
    level->CreateNewBuilding(30, 10, 0);
    qwParts* later = Piece(kWall2, "later");
    ASSERT_NE(later, nullptr);
    qwVehicle* machine = AddMachine("Bulldozer");

    // Pairs present at the call ignore each other, across the two buildings and within one wall.
    EXPECT_TRUE(PieceBody(a, 1)->IsCollisionDisabledWith(*PieceBody(b, 0)));
    EXPECT_TRUE(PieceBody(a, 0)->IsCollisionDisabledWith(*PieceBody(a, 1)));
    // A piece added afterwards, the machine and the terrain still collide with the old bricks.
    EXPECT_FALSE(PieceBody(later, 1)->IsCollisionDisabledWith(*PieceBody(a, 0)));
    EXPECT_FALSE(PieceBody(a, 0)->IsCollisionDisabledWith(*Body(machine)));
    EXPECT_FALSE(PieceBody(a, 0)->IsCollisionDisabledWith(*Body(terrain)));

    // Made dynamic, the overlapping bricks of a and b stay where they are, resting on the ground.
    std::vector<qwVector3> start;
    for (qwParts* part : {a, b})
        for (int i = 0; i < 2; ++i) {
            // Unpinned, the bricks could move. Their start positions are recorded so the overlap
            // can be shown not to push them apart.
            PieceBody(part, i)->SetPinned(false);
            start.push_back(PieceBody(part, i)->GetPosition());
        }
    Play(60);
    std::size_t n = 0;
    for (qwParts* part : {a, b})
        for (int i = 0; i < 2; ++i, ++n) {
            const qwVector3 now = PieceBody(part, i)->GetPosition();
            // After 60 frames each brick is within 0.02 m in x and 0.05 m in y of where it
            // started, so it rests on the ground.
            EXPECT_NEAR(now.x, start[n].x, 0.02f) << part->GetName() << " " << i;
            EXPECT_NEAR(now.y, start[n].y, 0.05f) << part->GetName() << " " << i;
        }
}

} // namespace
} // namespace bftest
