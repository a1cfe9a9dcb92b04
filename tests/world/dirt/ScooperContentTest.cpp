// The generated scooping machines in a level on a flat terrain: what each one's scooper is set up
// with, a scoop loader digging a dig zone with its own arm and tilt, a scoop loader tipping its load
// over a dump truck's side into its bed, a bulldozer cutting the ground with its blade lowered, a
// dump truck pouring its load out behind itself, a loaded dump truck tipping its load across a 10 %
// slope without rolling over, and a machine that is gone leaving nothing in its level's scene.

#include <algorithm>
#include <cmath>
#include <string>

#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "render/mesh/qwScene.h"
#include "tools/drive_check/DriveWorld.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "tests/world/dirt/DirtFixture.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/tracked/Bulldozer.h"
#include "vehicles/wheeled/DumpTruck.h"
#include "services/base/qwRandom.h"
#include "world/base/IHudWindow.h"
#include "world/dirt/DirtLump.h"

namespace bftest {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

// The display as the world asks it: the machine it names is the player's, so dirt settles clear of it.
class PlayerHud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return index; }
    int index = 0;
};

class ScooperContent : public DirtTest
{
protected:
    // A test that gave the level the display leaves with it taken back, whatever it failed at.
    void TearDown() override
    {
        levels->SetGameWindow(nullptr);
        DirtTest::TearDown();
    }
    // The display a test may hand the level.
    PlayerHud hud;
    void SetUp() override
    {
        ASSERT_TRUE(vehicle_test::CopyGeneratedContent(dir.Path()));
        DirtTest::SetUp();
        RegisterVehicleKinds();
        // A flat 128 m ground of 129 x 129 samples in place of the stage's smaller one.
        dir.Write("flat.bmp", terrain_test::HeightMapBmp(129, 129, [](int, int) { return 0; }));
        ASSERT_TRUE(level->AddTerrain("flat.bmp", 128, 10, 128, "", "detail.bmp", 1, 3, ""));
        terrain = level->Terrain().Built();
        ASSERT_NE(terrain, nullptr);
        ground = level->GetHeight(64, 64);
    }

    qwVehicle* Add(const std::string& kind, float x = 64.0f, float z = 64.0f)
    {
        qwVehicle* v = levels->AddVehicle(kind, x, z, {});
        EXPECT_NE(v, nullptr) << kind;
        return v;
    }

    // Whether the load mound of the scooper hangs in the machine's model.
    static bool MoundInModel(const IDirtScooper& s, qwVehicle* vehicle)
    {
        auto* lump = dynamic_cast<DirtLump*>(s.GetLoadMesh());
        if (!lump)
            return false;
        const qw3DObject* top = lump;
        while (top->GetParent())
            top = top->GetParent();
        return top == vehicle->GetModel();
    }

    int LiveClumps() { return int(Dirt().GetClumps().size()); }
};

TEST_F(ScooperContent, EachMachineSetsItsScooperUpFromItsModel)
{
    struct Case
    {
        const char* kind;
        size_t scoopPoints;
        bool mound, zone, pusher, tipTest;
    };
    const Case cases[] = {
        {"FrontEndLoaderScoop", 13, true, true, false, false},
        {"Excavator", 7, true, false, false, false},
        {"Bulldozer", 22, false, false, true, true},
        {"DumpTruck", 0, true, true, false, false},
    };
    for (const Case& c : cases) {
        qwVehicle* v = Add(c.kind);
        IDirtScooper* s = DirtScooperOf(v);
        ASSERT_NE(s, nullptr) << c.kind;
        EXPECT_EQ(s->GetScoopPoints().size(), c.scoopPoints) << c.kind;
        EXPECT_EQ(s->GetLoadMesh() != nullptr, c.mound) << c.kind;
        EXPECT_EQ(s->IsWatchingZone(), c.zone) << c.kind;
        EXPECT_EQ(s->GetScooperSetup().pusher != 0, c.pusher) << c.kind;
        EXPECT_EQ(!s->GetScooperSetup().tipTestOff, c.tipTest) << c.kind;
        if (c.mound) {
            auto* lump = dynamic_cast<DirtLump*>(s->GetLoadMesh());
            ASSERT_NE(lump, nullptr) << c.kind;
            EXPECT_FALSE(lump->IsShown()) << c.kind;
            EXPECT_FALSE(lump->GetTarget().flat) << c.kind << ": the edge points outline no surface";
            EXPECT_TRUE(MoundInModel(*s, v)) << c.kind;
        }
        level->RemoveVehicle(v);
    }
}

TEST_F(ScooperContent, AGoneMachineTakesItsMoundAndZoneWithIt)
{
    qwVehicle* truck = Add("DumpTruck");
    IDirtScooper* s = DirtScooperOf(truck);
    ASSERT_NE(s, nullptr);
    const size_t watchers = physics->GetPhantomHandler()->GetWatcherCount();
    auto* lump = dynamic_cast<DirtLump*>(s->GetLoadMesh());
    ASSERT_NE(lump, nullptr);
    s->SetDirtAmount(20.0f);
    lump->Retain(); // to see it leave the scene
    level->RemoveVehicle(truck);
    EXPECT_EQ(lump->GetParent(), nullptr);
    EXPECT_EQ(level->Scene().Root()->FindBranch(lump), nullptr);
    lump->Release();
    EXPECT_EQ(physics->GetPhantomHandler()->GetWatcherCount(), watchers - 1);
    // Dirt keeps falling where the truck stood, and nothing is called for it.
    ASSERT_TRUE(Dirt().AddDirt(64.0f, ground + 3.0f, 64.0f));
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
}

TEST_F(ScooperContent, AScoopLoaderDigsADigZoneWithItsOwnArmAndTilt)
{
    terrain->AddDigZone(60.0f, 54.0f, 80.0f, 74.0f, 2.0f);
    qwVehicle* loader = Add("FrontEndLoaderScoop");
    IDirtScooper* s = DirtScooperOf(loader);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
    // The arm down and the scoop tipped forward into the ground while it creeps ahead.
    loader->RaiseArm(true, -100);
    loader->TiltScoop(true, -100);
    loader->Throttle(true, 40);
    float lowest = 1e9f;
    for (int i = 0; i < 150; ++i) {
        Frame(kFrame);
        for (const qwVector3& p : s->GetWorldScoopPoints())
            lowest = std::min(lowest, p.y - level->GetHeight(p.x, p.z));
    }
    EXPECT_LT(lowest, 0.0f) << "no scoop point reached under the ground";
    EXPECT_GT(s->GetDirtAmount(), 0.0f);
    EXPECT_GT(terrain->GetDigZoneFill(), 0.0f);
}

// Lowered onto the ground, the blade rests on its flat bottom with its cut points under it, so it
// cuts the ground away under its edge (and, no longer held up by that ground, sinks on into it). A
// pusher keeps no load.
TEST_F(ScooperContent, ABulldozersLoweredBladeCutsTheGroundUnderItsEdge)
{
    terrain->AddDigZone(44.0f, 44.0f, 84.0f, 84.0f, 1.0f);
    auto* dozer = dynamic_cast<Bulldozer*>(Add("Bulldozer"));
    ASSERT_NE(dozer, nullptr);
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
    dozer->MoveBlade(true, -100);
    float deepest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Frame(kFrame);
        // The ground under the middle of the edge, against the flat ground around.
        const std::vector<qwVector3>& points = dozer->GetWorldScoopPoints();
        ASSERT_EQ(points.size(), 22u);
        deepest = std::max(deepest, ground - level->GetHeight(points[5].x, points[5].z));
    }
    EXPECT_GT(deepest, 0.1f);
    EXPECT_GT(terrain->GetDigZoneFill(), 0.0f);
    EXPECT_EQ(dozer->GetDirtAmount(), 0.0f);
}

TEST_F(ScooperContent, AScoopLoaderTipsAFullScoopOverADumpTrucksSideIntoItsBed)
{
    // A dump truck standing broadside to +x, its bed's middle 0.9 m behind its chassis' middle; off
    // the line at 64 m where the stage's first, smaller ground kept its barrier.
    qwQuaternion broadside;
    broadside.SetAxisAngle(1.5707964f, {0.0f, 1.0f, 0.0f});
    auto* truck = dynamic_cast<DumpTruck*>(levels->AddVehicle("DumpTruck", 100.0f, 96.0f, broadside));
    ASSERT_NE(truck, nullptr);
    IDirtScooper* bed = DirtScooperOf(truck);
    for (int i = 0; i < 60; ++i)
        Frame(kFrame);
    const qwVector3 truckWay = drive::Forward(*truck);
    ASSERT_GT(std::fabs(truckWay.z), 0.98f);
    const qwVector3 bedMiddle = drive::ChassisPosition(*truck) - truckWay * 0.9f;
    const float side = bedMiddle.x - 1.2f;

    // A loader facing it across the bed's middle, its arm raised all the way while its front
    // frame's face (1.1 m ahead of that frame's middle) stands well back, then driven up to the
    // truck's side.
    qwVehicle* loader = Add("FrontEndLoaderScoop", side - 8.0f, bedMiddle.z);
    IDirtScooper* scoop = DirtScooperOf(loader);
    ASSERT_NE(scoop, nullptr);
    kit::RigidBody* front = loader->FindBody("front_sim")->GetRigidBody();
    ASSERT_NE(front, nullptr);
    ASSERT_GT(drive::Forward(*loader).x, 0.99f);
    const auto gap = [&] { return side - (front->GetPosition().x + 1.1f); };
    ASSERT_GT(gap(), 3.5f);
    loader->RaiseArm(true, 100);
    for (int i = 0; i < 300 && loader->GetArmStatus() != 1; ++i)
        Frame(kFrame);
    loader->RaiseArm(false, 100);
    ASSERT_EQ(loader->GetArmStatus(), 1);
    loader->Throttle(true, -30);
    for (int i = 0; i < 600 && gap() > 0.3f; ++i)
        Frame(kFrame);
    loader->Throttle(false, -30);
    loader->Brake(true, 100);
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
    ASSERT_LT(gap(), 0.6f);
    ASSERT_GT(gap(), 0.0f);

    // A full scoop tipped as far as it goes.
    scoop->SetDirtAmount(20.0f);
    loader->TiltScoop(true, -100);
    int frames = 0;
    for (; frames < 300 && scoop->GetDirtAmount() >= IDirtScooper::kClumpLoad; ++frames)
        Frame(kFrame);
    EXPECT_LT(scoop->GetDirtAmount(), IDirtScooper::kClumpLoad) << "after " << frames << " frames";
    // Stopped about 46 degrees below level, pouring between the bed's sides.
    EXPECT_EQ(loader->GetScoopStatus(), -1);
    EXPECT_NEAR(scoop->GetWorldTipVector().y, -std::sin(0.8f), 0.06f);
    for (const qwVector3& p : scoop->GetWorldDumpPoints()) {
        EXPECT_GT(p.x, side + 0.3f) << "pouring against the truck's near side";
        EXPECT_LT(p.x, side + 2.1f) << "pouring over the truck's far side";
    }
    for (int i = 0; i < 60; ++i)
        Frame(kFrame);
    // The load went into the bed, none of it is left on the ground.
    EXPECT_GE(bed->GetDirtAmount(), 20.0f - 2.0f * IDirtScooper::kClumpLoad);
    EXPECT_EQ(LiveClumps(), 0);
}

TEST_F(ScooperContent, ADumpTruckWithItsBedRaisedPoursItsLoadBehindItself)
{
    auto* truck = dynamic_cast<DumpTruck*>(Add("DumpTruck"));
    ASSERT_NE(truck, nullptr);
    IDirtScooper* s = DirtScooperOf(truck);
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
    s->SetDirtAmount(10.0f);
    truck->MoveBed(true, -100);
    int firstPour = -1, frames = 0;
    for (; frames < 300 && s->GetDirtAmount() >= 0.75f; ++frames) {
        Frame(kFrame);
        if (firstPour < 0 && s->GetDirtAmount() < 10.0f)
            firstPour = frames;
    }
    EXPECT_LT(s->GetDirtAmount(), 0.75f) << "after " << frames << " frames";
    // Not before its two loaded seconds (the raising bed may keep it waiting longer).
    EXPECT_GE(firstPour, 60);
    EXPECT_LE(frames, 300);
    // Every clump lies behind the truck, none went back into its bed.
    const qwVector3 chassis = drive::ChassisPosition(*truck), forward = drive::Forward(*truck);
    ASSERT_GT(LiveClumps(), 0);
    for (const auto& clump : Dirt().GetClumps())
        EXPECT_LT(Dot(clump->GetBody()->GetPosition() - chassis, forward), -2.0f);
}

// The display as the world asks it: the vehicle at the index is the player's machine.
// Which way the truck stands on a ground that rises 10 % towards +z: across the slope, with its
// left or its right side uphill.
struct SlopeCase
{
    const char* name;
    float facingX;
};

class ScooperOnASlope : public ScooperContent, public ::testing::WithParamInterface<SlopeCase>
{
};

TEST_P(ScooperOnASlope, ALoadedTruckRaisingItsBedAcrossTheSlopeStaysUpright)
{
    // 256 m of 129 x 129 samples, the jobsites' two-metre cells, each row a level (0.2 m) above
    // the one before: a 10 % slope along z.
    dir.Write("slope.bmp", terrain_test::HeightMapBmp(129, 129, [](int, int row) { return row; }));
    ASSERT_TRUE(level->AddTerrain("slope.bmp", 256, 51, 256, "", "detail.bmp", 1, 3, ""));
    terrain = level->Terrain().Built();
    ASSERT_NE(terrain, nullptr);
    ASSERT_NEAR(std::fabs(level->GetHeight(128, 140) - level->GetHeight(128, 120)), 2.0f, 0.05f) << "not a 10 % slope";
    const float yaw = GetParam().facingX > 0 ? 0.0f : 3.14159265f;
    const qwQuaternion turn(std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f);
    auto* truck = dynamic_cast<DumpTruck*>(levels->AddVehicle("DumpTruck", 128.0f, 128.0f, turn));
    ASSERT_NE(truck, nullptr);
    truck->SetControlsEnabled(true);
    hud.index = 0;
    levels->SetGameWindow(&hud);
    kit::RaycastVehicle* kit = truck->GetKitVehicle();
    ASSERT_NE(kit, nullptr);
    for (int i = 0; i < 60; ++i)
        Frame(kFrame);
    const float settledUp = kit->GetUpWS().y;
    EXPECT_NEAR(settledUp, std::cos(std::atan(0.1f)), 0.01f) << "not standing across the slope";

    IDirtScooper* bed = DirtScooperOf(truck);
    bed->SetDirtAmount(50.0f);
    float lowestUp = 1.0f;
    truck->MoveBed(true, -100);
    int frames = 0;
    for (; frames < 450 && (truck->GetBedStatus() != 1 || bed->GetDirtAmount() >= IDirtScooper::kClumpLoad); ++frames) {
        Frame(kFrame);
        lowestUp = std::min(lowestUp, kit->GetUpWS().y);
    }
    truck->MoveBed(false, -100);
    EXPECT_LT(bed->GetDirtAmount(), IDirtScooper::kClumpLoad) << "after " << frames << " frames";
    for (int i = 0; i < 180; ++i) {
        Frame(kFrame);
        lowestUp = std::min(lowestUp, kit->GetUpWS().y);
    }
    truck->MoveBed(true, 100);
    for (frames = 0; frames < 180 && truck->GetBedStatus() != -1; ++frames) {
        Frame(kFrame);
        lowestUp = std::min(lowestUp, kit->GetUpWS().y);
    }
    truck->MoveBed(false, 100);
    EXPECT_EQ(truck->GetBedStatus(), -1) << "the bed stayed up";
    // Upright: tilted no further than the slope and a few degrees more.
    EXPECT_GT(lowestUp, std::cos(std::atan(0.1f) + 5.0f * 3.14159265f / 180.0f));
}

INSTANTIATE_TEST_SUITE_P(Across, ScooperOnASlope,
                         ::testing::Values(SlopeCase{"FacingEast", 1.0f}, SlopeCase{"FacingWest", -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A clump that comes to rest against the player's truck beside a wheel, or just behind it, on the
// jobsites' two-metre cells: the corners of the cells its tyres stand on stay where they were, so
// the ground under its wheels does not rise, and the rest of the box takes the whole amount. Where
// the truck stands decides which corners its dead zone already keeps: at (129, 129) it keeps all of
// the wheels' cells; moved a quarter or half a cell it does not, and only the tyres' own cells keep
// the ground under them from rising.
struct WheelClump
{
    const char* name;
    bool behind; // the clump lands behind the rearmost wheel, else beside it
    float x, z;  // where the truck is placed
};
class ClumpAgainstAWheel : public ScooperContent, public ::testing::WithParamInterface<WheelClump>
{
};

TEST_P(ClumpAgainstAWheel, RaisesNoGroundTheTyresStandOn)
{
    dir.Write("flat2.bmp", terrain_test::HeightMapBmp(129, 129, [](int, int) { return 0; }));
    ASSERT_TRUE(level->AddTerrain("flat2.bmp", 256, 10, 256, "", "detail.bmp", 1, 3, ""));
    terrain = level->Terrain().Built();
    ASSERT_NE(terrain, nullptr);
    qwVehicle* truck = Add("DumpTruck", GetParam().x, GetParam().z);
    ASSERT_NE(truck, nullptr);
    levels->SetGameWindow(&hud);
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
    kit::RaycastVehicle* kit = truck->GetKitVehicle();
    ASSERT_NE(kit, nullptr);
    ASSERT_GT(kit->GetWheelCount(), 0);
    const qwTerrainGrid& grid = terrain->Grid();
    const auto heights = [&] {
        std::vector<float> out;
        for (int j = 0; j < grid.rows; ++j)
            for (int i = 0; i < grid.columns; ++i)
                out.push_back(terrain->GetVertexPosition(i, j, qwTerrain::kGround).y);
        return out;
    };
    const std::vector<float> before = heights();
    // Against the rearmost wheel, on its outer side or behind it: the ground under a wheel is under
    // its hub.
    const qwVector3 forward = drive::Forward(*truck), chassis = drive::ChassisPosition(*truck);
    qwVector3 hub = kit->GetWheelInfo(0).wheelCenter;
    for (int w = 1; w < kit->GetWheelCount(); ++w)
        if (Dot(kit->GetWheelInfo(w).wheelCenter - chassis, forward) < Dot(hub - chassis, forward))
            hub = kit->GetWheelInfo(w).wheelCenter;
    const qwVector3 side = kit->GetSideWS() * (Dot(hub - chassis, kit->GetSideWS()) > 0.0f ? 1.0f : -1.0f);
    const qwVector3 at = GetParam().behind ? hub - forward * 0.9f : hub + side * 0.8f;
    level->QueueDirt(at.x, level->GetHeight(at.x, at.z) + 0.5f, at.z);
    for (int f = 0; f < 120 && (f < 2 || LiveClumps() > 0); ++f)
        Frame(kFrame);
    ASSERT_EQ(Dirt().GetCounts().settled, 1);
    const std::vector<float> after = heights();
    float total = 0.0f;
    for (std::size_t n = 0; n < after.size(); ++n)
        total += after[n] - before[n];
    EXPECT_NEAR(total, DirtClump::kSettleAmount, 1e-3f) << "the whole amount went into the ground";
    for (int w = 0; w < kit->GetWheelCount(); ++w) {
        const qwVector3 c = kit->GetWheelInfo(w).wheelCenter;
        const int i = int(c.x / grid.cellX), j = int(c.z / grid.cellZ);
        ASSERT_TRUE(i >= 0 && j >= 0 && i + 1 < grid.columns && j + 1 < grid.rows)
            << "wheel " << w << " left the ground";
        for (int ci = i; ci <= i + 1; ++ci)
            for (int cj = j; cj <= j + 1; ++cj)
                EXPECT_EQ(after[grid.Index(ci, cj)], before[grid.Index(ci, cj)])
                    << "corner " << ci << ", " << cj << " of the cell under wheel " << w << " rose";
    }
}

INSTANTIATE_TEST_SUITE_P(Truck, ClumpAgainstAWheel,
                         ::testing::Values(WheelClump{"Beside", false, 129.0f, 129.0f},
                                           WheelClump{"Behind", true, 129.0f, 129.0f},
                                           WheelClump{"BesideMovedOver", false, 130.0f, 128.5f},
                                           WheelClump{"BehindMovedOver", true, 130.0f, 128.5f},
                                           WheelClump{"BesideMovedAcross", false, 129.5f, 129.5f},
                                           WheelClump{"BehindMovedAcross", true, 129.5f, 129.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Dirt dropped beside the player's machine, in a dump zone that runs out from the machine's side:
// rows of clumps along the machine, 2 m long and half a metre apart, a given distance from that
// side, fall and settle. The jobsites' two-metre cells, on a flat ground of 256 m. A 12 m zone with
// one row a few metres out is a load dropped clear of the machine; a zone that reaches only a few
// metres out with a heap of three rows dropped against the machine's side is a scoop emptied
// beside the machine: the dirt rests against it, so it is counted only if its heaps settle where
// they lie, and the ground next to the machine (clear of its tyres) rises.
struct BesideCase
{
    const char* name;
    const char* kind;
    float distance;  // from the machine's side to the first row of clumps
    float zoneDepth; // how far the zone runs out from the machine's side
    int rows;        // of five clumps each
};

class DumpZoneBesideTheMachine : public ScooperContent, public ::testing::WithParamInterface<BesideCase>
{
protected:
    // On a new flat ground with the machine at (at, at) as the player's: the zone added, the row
    // dropped, and the dump-zone accuracy of the ground once every clump has settled; -1 when a
    // clump did not settle. The zone and the row are measured once, from the machine at 30 m, near
    // the ground's corner, where the measure's grid (a column of 256 / 129 m) and the ground's (2 m)
    // part by no more than a fifth of a metre.
    float DropAndSettle(float at)
    {
        dir.Write("flat2.bmp", terrain_test::HeightMapBmp(129, 129, [](int, int) { return 0; }));
        EXPECT_TRUE(level->AddTerrain("flat2.bmp", 256, 10, 256, "", "detail.bmp", 1, 3, ""));
        terrain = level->Terrain().Built();
        qwVehicle* machine = terrain ? Add(GetParam().kind, at, at) : nullptr;
        if (!machine)
            return -1.0f;
        hud.index = int(level->Vehicles().List().size()) - 1;
        levels->SetGameWindow(&hud);
        for (int i = 0; i < 30; ++i)
            Frame(kFrame);
        if (side < 0.0f) {
            // The side of the machine that faces +z, and its middle along x, from its dead zone.
            const std::vector<qwVector3> deadZone = machine->GetDeadZonePoints();
            EXPECT_GE(deadZone.size(), 3u);
            float x0 = 1e9f, x1 = -1e9f;
            for (const qwVector3& q : deadZone) {
                x0 = std::min(x0, q.x);
                x1 = std::max(x1, q.x);
                side = std::max(side, q.z);
            }
            middle = (x0 + x1) * 0.5f;
        }
        terrain->AddDumpZone(middle - 6.0f, side, middle + 6.0f, side + GetParam().zoneDepth);
        const int settledBefore = Dirt().GetCounts().settled;
        SeedRandom(7);
        for (int row = 0; row < GetParam().rows; ++row) {
            const float z = side + GetParam().distance + 0.5f * float(row);
            for (float x = middle - 1.0f; x <= middle + 1.0f; x += 0.5f)
                level->QueueDirt(x, level->GetHeight(x, z) + 1.0f, z);
        }
        for (int f = 0; f < 300 && (f < 2 || LiveClumps() > 0); ++f)
            Frame(kFrame);
        const bool settled = LiveClumps() == 0 && Dirt().GetCounts().settled == settledBefore + 5 * GetParam().rows;
        const float accuracy = terrain->GetDumpAccuracy();
        levels->SetGameWindow(nullptr);
        level->RemoveVehicle(machine);
        return settled ? accuracy : -1.0f;
    }

    float side = -1.0f, middle = 0.0f;
};

// The machine beside the zone takes none of the dirt's accuracy: the drop counts at least what the
// same drop counts with the machine parked 120 m away, within a tenth of it.
TEST_P(DumpZoneBesideTheMachine, CountsTheDirtWhereItLands)
{
    const float beside = DropAndSettle(30.0f);
    const float away = DropAndSettle(150.0f);
    RecordProperty("beside", std::to_string(beside));
    RecordProperty("away", std::to_string(away));
    ASSERT_GT(away, 30.0f) << "the drop did not land in the zone";
    EXPECT_GE(beside, away * 0.9f) << "the machine beside the zone took dirt out of it (" << away << " without it)";
}

INSTANTIATE_TEST_SUITE_P(Shipped, DumpZoneBesideTheMachine,
                         ::testing::Values(BesideCase{"ScoopLoader3m", "FrontEndLoaderScoop", 3.0f, 12.0f, 1},
                                           BesideCase{"ScoopLoader5m", "FrontEndLoaderScoop", 5.0f, 12.0f, 1},
                                           BesideCase{"ScoopLoader7m", "FrontEndLoaderScoop", 7.0f, 12.0f, 1},
                                           BesideCase{"DumpTruck3m", "DumpTruck", 3.0f, 12.0f, 1},
                                           BesideCase{"DumpTruck7m", "DumpTruck", 7.0f, 12.0f, 1},
                                           BesideCase{"ScoopLoaderHeapAgainstIt", "FrontEndLoaderScoop", 0.5f, 4.0f, 3},
                                           BesideCase{"DumpTruckHeapAgainstIt", "DumpTruck", 0.5f, 4.0f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest
