// Settling: a clump that rested long enough raises the ground around it, never under the machine
// the player drives, and goes in the next world step; without a display or a machine it waits and
// times out with the ground as it was.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "physics/PhysicsBody.h"
#include "services/base/qwRandom.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/dirt/DirtFixture.h"
#include "world/base/IHudWindow.h"
#include "vehicles/base/qwVehicle.h"

namespace bftest {
namespace {

constexpr const char* kMachine = "SettleTestMachine";

class Hud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return index; }
    IHudTextBox* FindTextBox(const std::string&) override { return nullptr; }
    int index = 0;
};

class Settling : public DirtTest
{
protected:
    void SetUp() override
    {
        DirtTest::SetUp();
        WriteMachine(true);
    }
    void TearDown() override
    {
        levels->SetGameWindow(nullptr);
        DirtTest::TearDown();
    }

    // A 2 x 1 x 4 m machine whose dead zone is a 4 x 2 m rectangle around "body_sim", or none. With
    // footprint the rectangle lies in the model's ground plane (x forward, y left, z up) as the
    // machines' models author it, front left first, so it covers the ground the machine stands on
    // once stood up.
    void WriteMachine(bool deadZone, bool footprint = false)
    {
        content::ModelBuilder machine;
        machine.AddBoxBody("body_sim", {4, 1, 2}, {.mass = 500.0f});
        if (deadZone && footprint) {
            machine.AddAttachmentPoint("deadzone1", {2, 1, 0});
            machine.AddAttachmentPoint("deadzone2", {2, -1, 0});
            machine.AddAttachmentPoint("deadzone3", {-2, -1, 0});
            machine.AddAttachmentPoint("deadzone4", {-2, 1, 0});
        } else if (deadZone) {
            machine.AddAttachmentPoint("deadzone1", {-2, 0, -1});
            machine.AddAttachmentPoint("deadzone2", {2, 0, -1});
            machine.AddAttachmentPoint("deadzone3", {2, 0, 1});
            machine.AddAttachmentPoint("deadzone4", {-2, 0, 1});
        }
        std::filesystem::create_directories(dir.Path() / "Test");
        ASSERT_TRUE(machine.Save((dir.Path() / "Test/Machine.qmf").string()));
        meshes->Clear();
        TestKindConfig config;
        config.model = "Test/Machine.qmf";
        config.wheels = 0;
        RegisterTestKind(kMachine, config);
    }

    float VertexY(int i, int j) const
    {
        float y;
        std::memcpy(&y, terrain->Vertices().GetVertex(i, j, qwTerrain::kGround) + 4, 4);
        return y;
    }
    std::vector<float> Heights() const
    {
        std::vector<float> out;
        for (int j = 0; j < terrain->Grid().rows; ++j)
            for (int i = 0; i < terrain->Grid().columns; ++i)
                out.push_back(VertexY(i, j));
        return out;
    }

    // A clump lying on the ground at (x, z), rested for 0.4 s: the next 0.2 s settle it.
    DirtClump* RestedClump(float x, float z)
    {
        EXPECT_TRUE(Dirt().AddDirt(x, level->GetHeight(x, z) + 0.3f, z));
        DirtClump* clump = Dirt().GetClumps().back().Get();
        clump->GetBody()->SetPinned(true);
        for (int i = 0; i < 8; ++i)
            clump->Update(0.05f);
        EXPECT_NEAR(clump->GetRestTime(), 0.4f, 1e-5f);
        EXPECT_TRUE(Dirt().GetRemovals().empty());
        return clump;
    }

    Hud hud;
};

// The machine moved 20 m from where it was loaded: its dead zone goes with it.
TEST_F(Settling, NoGroundRisesUnderTheMachineAndTheRestGetsTheWholeAmount)
{
    qwVehicle* machine = levels->AddVehicle(kMachine, 12, 32, qwQuaternion());
    ASSERT_NE(machine, nullptr);
    machine->Translate(20, 0, 0);
    levels->SetGameWindow(&hud);
    const std::vector<qwVector3> zone = machine->GetDeadZonePoints();
    ASSERT_EQ(zone.size(), 4u);
    const qwVector3 centre = machine->FindBody("body_sim")->GetRigidBody()->GetPosition();
    ASSERT_NEAR(centre.x, 32, 0.01f);
    const std::vector<float> before = Heights();
    DirtClump* clump = RestedClump(centre.x, centre.z + 2.0f);
    clump->Update(0.2f);
    ASSERT_EQ(Dirt().GetRemovals().size(), 1u) << "settled and queued";
    const std::vector<float> after = Heights();
    float total = 0;
    int raised = 0;
    for (int j = 0; j < terrain->Grid().rows; ++j)
        for (int i = 0; i < terrain->Grid().columns; ++i) {
            const std::size_t n = std::size_t(j) * std::size_t(terrain->Grid().columns) + std::size_t(i);
            const float rise = after[n] - before[n];
            const qwVector3 vertex(float(i) * terrain->Grid().cellX, 0, float(j) * terrain->Grid().cellZ);
            if (qwTerrainDigging::IsInsidePolygon(zone.data(), 4, vertex)) {
                EXPECT_EQ(rise, 0.0f) << i << ", " << j << " lies under the machine";
            }
            total += rise;
            raised += rise > 0;
        }
    EXPECT_NEAR(total, DirtClump::kSettleAmount, 1e-4f);
    EXPECT_GT(raised, 0);
    // The vertex under the machine's centre is in the box and stayed.
    const int ci = int(std::lround(centre.x / terrain->Grid().cellX));
    const int cj = int(std::lround(centre.z / terrain->Grid().cellZ));
    EXPECT_EQ(after[std::size_t(cj * terrain->Grid().columns + ci)],
              before[std::size_t(cj * terrain->Grid().columns + ci)]);
    physics->StepOnce(1.0f / 30.0f, physics->GetSubsteps());
    EXPECT_TRUE(Dirt().GetClumps().empty()) << "gone in the next step";
}

TEST_F(Settling, AMachineWithoutADeadZoneLetsTheWholeBoxRise)
{
    WriteMachine(false);
    ASSERT_NE(levels->AddVehicle(kMachine, 32, 32, qwQuaternion()), nullptr);
    levels->SetGameWindow(&hud);
    const std::vector<float> before = Heights();
    RestedClump(32, 34)->Update(0.2f);
    const std::vector<float> after = Heights();
    float total = 0;
    for (std::size_t n = 0; n < after.size(); ++n)
        total += after[n] - before[n];
    EXPECT_NEAR(total, DirtClump::kSettleAmount, 1e-4f);
    EXPECT_EQ(Dirt().GetRemovals().size(), 1u);
}

struct WaitCase
{
    const char* name;
    bool hud;
    int index;
};

class SettlingWaits : public Settling, public testing::WithParamInterface<WaitCase>
{
};

// Without a display, or with no machine at its index, a rested clump stays and times out at 4 s
// with the ground as it was.
TEST_P(SettlingWaits, UntilItTimesOut)
{
    const WaitCase c = GetParam();
    ASSERT_NE(levels->AddVehicle(kMachine, 10, 10, qwQuaternion()), nullptr);
    hud.index = c.index;
    if (c.hud)
        levels->SetGameWindow(&hud);
    const std::vector<float> before = Heights();
    DirtClump* clump = RestedClump(32, 32);
    int frames = 0;
    while (Dirt().GetRemovals().empty() && frames < 200) {
        clump->Update(0.05f);
        ++frames;
    }
    EXPECT_GT(clump->GetLifeTime(), 4.0f);
    EXPECT_LT(clump->GetLifeTime(), 4.0f + 0.051f);
    EXPECT_EQ(Heights(), before);
}

INSTANTIATE_TEST_SUITE_P(Missing, SettlingWaits,
                         testing::Values(WaitCase{"NoDisplay", false, 0}, WaitCase{"NoMachineAtIndex", true, 2}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

// The whole road: a clump dropped beside the machine falls, rests, settles and is gone.
TEST_F(Settling, ADroppedClumpSettlesAndGoes)
{
    ASSERT_NE(levels->AddVehicle(kMachine, 10, 10, qwQuaternion()), nullptr);
    levels->SetGameWindow(&hud);
    const std::vector<float> before = Heights();
    ASSERT_TRUE(Dirt().AddDirt(32, ground + 2, 32));
    int frames = 0;
    while (!Dirt().GetClumps().empty() && frames < 150) {
        Frame(1.0f / 30.0f);
        ++frames;
    }
    EXPECT_TRUE(Dirt().GetClumps().empty());
    EXPECT_LT(frames, 120) << "settled before its time ran out";
    EXPECT_EQ(Dirt().GetCounts().settled, 1);
    EXPECT_EQ(Dirt().GetCounts().timedOut, 0);
    float total = 0;
    const std::vector<float> after = Heights();
    for (std::size_t n = 0; n < after.size(); ++n)
        total += after[n] - before[n];
    EXPECT_NEAR(total, DirtClump::kSettleAmount, 1e-4f);
}

} // namespace
} // namespace bftest
