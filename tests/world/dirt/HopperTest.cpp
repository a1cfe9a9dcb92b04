// The hopper: placed by the level operation, its dirt point, pouring while the player's machine's
// "dirtzone" is inside its own, the clumps it queues and the stream it shows.

#include <cmath>
#include <string>

#include "physics/PhysicsBody.h"
#include "platform/physics/Types.h"
#include "render/particles/qwParticleEmitter.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/dirt/DirtFixture.h"
#include "world/dirt/qwHopper.h"
#include "world/base/IHudWindow.h"

namespace bftest {
namespace {

// kMachine is the name the machine kind is registered under. kHopperPoint is the attachment point
// in the hopper's own frame, before the hopper is turned.
constexpr const char* kMachine = "HopperTestMachine";
const content::Vec3 kHopperPoint{1.5f, 4.0f, 0.0f};

// The display's current vehicle index.
class Hud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return index; }
    IHudTextBox* FindTextBox(const std::string&) override { return nullptr; }
    int index = 0;
};

class Hoppers : public DirtTest
{
protected:
    // Every test starts with a hopper model that has both its point and its zone. The machine is a
    // 2 x 1 x 4 body with a phantom dirtzone box 0.75 m above its centre, registered with no
    // wheels.
    void SetUp() override
    {
        DirtTest::SetUp();
        WriteHopper(qwHopper::kModel, true, true);
        // A machine whose body carries a phantom "dirtzone" on top.
        content::ModelBuilder machine;
        QM_HavokRigidBody& body = machine.AddBoxBody("body_sim", {2, 1, 4}, {.mass = 500.0f});
        machine.AddBoxPrimitive(body, "dirtzone", {1.5f, 0.5f, 3.0f}, {0, 0.75f, 0}, true);
        std::filesystem::create_directories(dir.Path() / "Test");
        ASSERT_TRUE(machine.Save((dir.Path() / "Test/Machine.qmf").string()));
        TestKindConfig config;
        config.model = "Test/Machine.qmf";
        config.wheels = 0;
        RegisterTestKind(kMachine, config);
    }
    void TearDown() override
    {
        // Cleared so the level manager keeps no pointer to this fixture's hud, which is destroyed
        // with the fixture.
        levels->SetGameWindow(nullptr);
        DirtTest::TearDown();
    }

    // A fixed hopper body with its "dirtzone" phantom and "hopper_point", either left out on request.
    void WriteHopper(const std::string& path, bool point, bool zone)
    {
        content::ModelBuilder model;
        QM_HavokRigidBody& body = model.AddBoxBody("large_hopper", {4, 0.2f, 4}, {}, {0, 5, 0});
        if (zone)
            model.AddBoxPrimitive(body, "dirtzone", {3, 3, 3}, {0, 1, 0}, true);
        if (point)
            model.AddAttachmentPoint("hopper_point", kHopperPoint);
        std::string file = path;
        for (char& c : file)
            if (c == '\\')
                c = '/';
        std::filesystem::create_directories((dir.Path() / file).parent_path());
        ASSERT_TRUE(model.Save((dir.Path() / file).string()));
    }

    // Looks the hopper up by name. The result is null when no object is named "Hopper" or that
    // object is not a qwHopper.
    qwHopper* Hopper() const { return dynamic_cast<qwHopper*>(level->FindObject("Hopper")); }

    Hud hud;
};

TEST_F(Hoppers, AddHopperStandsOneFixedTurnedHopperOnTheGround)
{
    // Arguments are x, z and a turn in degrees about y. The body must be fixed and must stand at
    // ground height.
    qwHopper* first = qwHopper::AddToLevel(*level, 20, 24, 30);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Hopper(), first);
    EXPECT_EQ(first->GetLevel(), level.get());
    kit::RigidBody* body = Body(first);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsFixed());
    const qwVector3 at = body->GetPosition();
    EXPECT_NEAR(at.x, 20, 1e-4f);
    EXPECT_NEAR(at.y, ground, 1e-4f);
    EXPECT_NEAR(at.z, 24, 1e-4f);
    qwQuaternion turn;
    turn.SetAxisAngle(30 * qwHopper::kDegrees, {0, 1, 0});
    const qwQuaternion r = body->GetRotation();
    // The absolute value of the quaternion dot product is compared with 1, so q and -q both pass;
    // they are the same rotation.
    EXPECT_NEAR(std::fabs(r.w * turn.w + Dot(r.v, turn.v)), 1.0f, 1e-5f);
    // The dirt point: the attachment point turned with the hopper, at the hopper, 5 m up.
    const qwVector3 point =
        kit::Rotate(turn, {kHopperPoint[0], kHopperPoint[1], kHopperPoint[2]}) + qwVector3(20, ground + 5, 24);
    EXPECT_NEAR(first->GetDirtPoint().x, point.x, 1e-4f);
    EXPECT_NEAR(first->GetDirtPoint().y, point.y, 1e-4f);
    EXPECT_NEAR(first->GetDirtPoint().z, point.z, 1e-4f);
    EXPECT_NE(first->GetZone(), nullptr);

    // A second call replaces it; bad numbers change nothing.
    qwHopper* second = qwHopper::AddToLevel(*level, 30, 30, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountNamed(*level, "Hopper"), 1);
    EXPECT_EQ(Hopper(), second);
    EXPECT_EQ(qwHopper::AddToLevel(*level, NAN, 30, 0), nullptr);
    EXPECT_EQ(qwHopper::AddToLevel(*level, 30, 30, INFINITY), nullptr);
    EXPECT_EQ(Hopper(), second);
}

TEST_F(Hoppers, WithoutItsPointItPoursAtItsPositionAndWithoutItsZoneNever)
{
    // The model is rewritten without point or zone, and the fixture's meshes are cleared so
    // AddToLevel reads the new file. The dirt point falls back to (x, ground + 5, z), and no zone
    // exists.
    WriteHopper(qwHopper::kModel, false, false);
    meshes->Clear();
    qwHopper* hopper = qwHopper::AddToLevel(*level, 20, 24, 45);
    ASSERT_NE(hopper, nullptr);
    EXPECT_EQ(hopper->GetDirtPoint(), qwVector3(20, ground + 5, 24));
    EXPECT_EQ(hopper->GetZone(), nullptr);
}

// When clumps is 0, the case checks only the 50 to 100 bounds and not an exact count or spacing.
struct PourCase
{
    float dt;
    int clumps; // 0: only bounded
};

class HopperPours : public Hoppers, public testing::WithParamInterface<PourCase>
{
};

// One clump per 0.1 s at the dirt point until the next drop would come at 10 s or later.
TEST_P(HopperPours, AtMostAHundredClumps)
{
    const PourCase c = GetParam();
    qwHopper* hopper = qwHopper::AddToLevel(*level, 20, 24, 0);
    ASSERT_NE(hopper, nullptr);
    // At graphic detail 0 pouring queues clumps but starts no particle stream. The 2000-frame cap
    // ends the loop if pouring never stops.
    recorder.graphicDetail = 0;
    hopper->StartPouring();
    int frames = 0;
    std::vector<int> dropFrames;
    while (hopper->IsPouring() && frames < 2000) {
        const std::size_t before = level->Dirt().Queued().size();
        hopper->Update(c.dt);
        if (level->Dirt().Queued().size() > before)
            dropFrames.push_back(frames);
        ++frames;
    }
    EXPECT_FALSE(hopper->IsPouring());
    const int clumps = static_cast<int>(level->Dirt().Queued().size());
    // At 1/32 s, 0.1 s spans 3.2 frames, so a clump drops every fourth frame, that is every 0.125
    // s. Drops fall on frames 0 to 316, which is 80 clumps, and the next would come at frame 320 =
    // 10 s. The other frame times land on 0.1 s boundaries only up to float rounding, so only the
    // bounds hold.
    if (c.clumps > 0) {
        EXPECT_EQ(clumps, c.clumps);
        for (std::size_t i = 1; i < dropFrames.size(); ++i)
            EXPECT_EQ(dropFrames[i] - dropFrames[i - 1], 4) << "every fourth frame";
    }
    EXPECT_LE(clumps, 100);
    EXPECT_GE(clumps, 50);
    EXPECT_EQ(hopper->GetDropCount(), clumps);
    for (const qwVector3& p : level->Dirt().Queued())
        EXPECT_EQ(p, hopper->GetDirtPoint());
    EXPECT_TRUE(particles->GetRecords().empty()) << "no stream at graphic detail 0";
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, HopperPours,
                         testing::Values(PourCase{1.0f / 32.0f, 80}, PourCase{1.0f / 30.0f, 0}, PourCase{0.1f, 0}));

TEST_F(Hoppers, APouringFrameStartsThreeStreamsAboveDetailZero)
{
    qwHopper* hopper = qwHopper::AddToLevel(*level, 20, 24, 0);
    ASSERT_NE(hopper, nullptr);
    recorder.graphicDetail = 1;
    hopper->StartPouring();
    // Above detail 0 each pouring frame adds three emitters, effects 6 to 8, with textures
    // numbered 1 to 3. They sit at the dirt point and fall at 3 m/s to a floor 3.5 m below it,
    // keeping one size in [0.2, 0.32).
    hopper->Update(1.0f / 32.0f);
    ASSERT_EQ(particles->GetRecords().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ParticleManager::Record& record = particles->GetRecords()[std::size_t(i)];
        EXPECT_EQ(record.effect, 6 + i);
        const qwParticleEmitterParams& p = record.emitter->GetParams();
        EXPECT_EQ(p.textureName, "Resources\\Dirt\\dirtfalling" + std::to_string(i + 1) + "-hopper.tga");
        EXPECT_EQ(p.emissionRate, 250.0f);
        EXPECT_EQ(p.floor, hopper->GetDirtPoint().y - 3.5f);
        EXPECT_EQ(record.emitter->GetPosition(), hopper->GetDirtPoint());
        EXPECT_EQ(p.velocity, qwVector3(0, -3, 0));
        EXPECT_EQ(p.startSize, p.endSize);
        EXPECT_GE(p.startSize, 0.2f);
        EXPECT_LT(p.startSize, 0.32f);
        EXPECT_LE(std::fabs(p.spawnBox.y), 3.4f);
        EXPECT_LE(p.velocitySpread.y, -3.0f);
        EXPECT_GT(p.velocitySpread.y, -6.0f);
    }
    hopper->Update(1.0f / 32.0f);
    EXPECT_EQ(particles->GetRecords().size(), 6u) << "three more every pouring frame";
}

// By the case names, direction 1 is an enter, 0 a touch and -1 a leave. pouring is the state
// expected after the event and one update.
struct ZoneCase
{
    const char* name;
    bool hud;
    int index;        // the display's vehicle index
    bool machineZone; // the machine's "dirtzone" is one of the pair, else another primitive
    int direction;
    bool pouring; // after the event and one update
};

// Prints the case name, so gtest output shows which case failed.
void PrintTo(const ZoneCase& c, std::ostream* os)
{
    *os << c.name;
}

class HopperZone : public Hoppers, public testing::WithParamInterface<ZoneCase>
{
};

TEST_P(HopperZone, OnlyThePlayersMachineStartsThePouring)
{
    const ZoneCase c = GetParam();
    qwHopper* hopper = qwHopper::AddToLevel(*level, 20, 24, 0);
    ASSERT_NE(hopper, nullptr);
    qwVehicle* machine = levels->AddVehicle(kMachine, 40, 40, qwQuaternion());
    ASSERT_NE(machine, nullptr);
    PhysicalObject* crate = AddBox(*level, {45, ground + 1, 45});
    hud.index = c.index;
    if (c.hud)
        levels->SetGameWindow(&hud);
    // The crate gives a primitive that is not the machine's zone. Events are sent straight to
    // OnZoneEvent with the hopper's own zone as the first primitive.
    kit::Primitive* other = c.machineZone ? machine->FindPrimitive("dirtzone") : Body(crate)->GetPrimitives()[0].get();
    ASSERT_NE(other, nullptr);
    hopper->OnZoneEvent(c.direction, hopper->GetZone(), other);
    hopper->Update(1.0f / 32.0f);
    // Pouring starts only when a display is set and its index names the machine, the only vehicle,
    // at 0. The other primitive must be the machine's dirtzone and the event must not be a leave.
    // One update then queues exactly one clump.
    EXPECT_EQ(hopper->IsPouring(), c.pouring);
    EXPECT_EQ(level->Dirt().Queued().size(), c.pouring ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Events, HopperZone,
                         testing::Values(ZoneCase{"Enter", true, 0, true, 1, true},
                                         ZoneCase{"Touch", true, 0, true, 0, true},
                                         ZoneCase{"Leave", true, 0, true, -1, false},
                                         ZoneCase{"NoDisplay", false, 0, true, 1, false},
                                         ZoneCase{"NoVehicleAtIndex", true, 3, true, 1, false},
                                         ZoneCase{"OtherPrimitive", true, 0, false, 1, false}),
                         [](const testing::TestParamInfo<ZoneCase>& info) { return info.param.name; });

// Driven by the world: the machine's zone moved into the hopper's starts the pouring at the next
// step, moved out again ends it at the next update.
TEST_F(Hoppers, TheMachinesZoneEnteringAndLeavingStartsAndEndsThePouring)
{
    qwHopper* hopper = qwHopper::AddToLevel(*level, 20, 24, 0);
    ASSERT_NE(hopper, nullptr);
    qwVehicle* machine = levels->AddVehicle(kMachine, 40, 40, qwQuaternion());
    ASSERT_NE(machine, nullptr);
    levels->SetGameWindow(&hud);
    // Ten frames with the machine 20 m or more away leave the zones apart.
    for (int i = 0; i < 10; ++i)
        Frame(1.0f / 32.0f);
    EXPECT_FALSE(hopper->IsPouring());
    const qwVector3 zone = machine->FindBody("body_sim")->GetRigidBody()->GetPosition();
    // Moves the machine body's x and z onto the hopper's (20, 24), bringing the zones together so
    // the world raises the enter event.
    machine->Translate(20 - zone.x, 0, 24 - zone.z);
    for (int i = 0; i < 3; ++i)
        Frame(1.0f / 32.0f);
    EXPECT_TRUE(hopper->IsPouring());
    // A 20 m move along x takes the machine's zone out again. Once pouring ends, the next drop
    // time is reset to kLeaveTime.
    machine->Translate(20, 0, 0);
    for (int i = 0; i < 3; ++i)
        Frame(1.0f / 32.0f);
    EXPECT_FALSE(hopper->IsPouring());
    EXPECT_EQ(hopper->GetNextDropTime(), qwHopper::kLeaveTime);
}

} // namespace
} // namespace bftest
