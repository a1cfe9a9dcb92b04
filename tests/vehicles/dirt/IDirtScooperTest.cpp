// The dirt scooper on a small test-built scoop: what Setup keeps and reads from the model, the
// scoop zone's watch and its end, the call counts of Dig and Dump, and the load's bounds.

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "physics/PhantomHandler.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "tests/vehicles/base/VehicleTestFixture.h"
#include "tools/content/ModelBuilder.h"
#include "vehicles/dirt/IDirtScooper.h"

namespace vehicle_test {
namespace {

const char* const kScoopModel = "Scoops/Scoop.qmf";
// The scoop body stands here in the model; its points are written relative to it.
const content::Vec3 kBodyAt{2.0f, 0.0f, 1.0f};

// A scoop as a machine would own one: the object and its scooper, released before the bodies go.
class ScoopObject : public PhysicalObject, public IDirtScooper
{
public:
    explicit ScoopObject(const std::string& path) : PhysicalObject(path) { Reset(); }
    ~ScoopObject() override { IDirtScooper::Release(); }
};

// A 1 m box "scoop" with a phantom child "zone", eight edges, two dump points and three scoop
// points, each at a distinct offset from the body.
void WriteScoopModel()
{
    std::filesystem::create_directories("Scoops");
    content::ModelBuilder m(kScoopModel);
    m.AddBox("scoop", {1.0f, 1.0f, 1.0f}, kBodyAt);
    QM_HavokRigidBody& body = m.AddBody("scoop", 100.0f, kBodyAt);
    m.AddBox("zone", {0.8f, 0.8f, 0.8f}, {0.0f, 0.0f, 0.2f});
    QM_HavokRigidBody& zone = m.AddChild(body, "zone");
    zone.mass = 1.0f;
    zone.disableCollisions = 1;
    for (int i = 0; i < IDirtScooper::kEdgePointCount; ++i)
        m.AddAttachmentPoint("edge " + std::to_string(i), {kBodyAt[0] + 0.1f * float(i), 0.5f, 1.5f});
    m.AddAttachmentPoint("dump 0", {3.0f, 0.4f, 1.0f});
    m.AddAttachmentPoint("dump 1", {3.0f, -0.4f, 1.0f});
    for (int i = 0; i < 3; ++i)
        m.AddAttachmentPoint("scooppoint" + std::to_string(i), {2.5f, 0.3f * float(i), 0.5f});
    ASSERT_TRUE(m.Save(kScoopModel));
}

class ScooperTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        WriteScoopModel();
        scoop = std::make_unique<ScoopObject>(kScoopModel);
        body = scoop->FindBody("scoop");
        ASSERT_NE(body, nullptr);
        zone = body->FindPrimitive("zone");
        ASSERT_NE(zone, nullptr);
        ASSERT_TRUE(zone->IsPhantom());
    }

    void TearDown() override
    {
        scoop.reset();
        VehicleTest::TearDown();
    }

    // The loader's values with settings of its own.
    ScooperSetup Loader()
    {
        ScooperSetup s;
        s.renderObject = body->GetModel();
        s.scoopBody = body;
        s.scoopZone = zone;
        s.modelFile = scoop->GetModelFile();
        s.tipVector = {0.0f, 0.0f, 1.0f};
        s.capacity = 50.0f;
        s.pourFactor = 30.0f;
        s.tipThreshold = 0.25f;
        s.settings = ScooperSettings{};
        s.settings->gridSpacing = 0.2f;
        s.scoopPointCount = 4; // one more than the model has
        return s;
    }

    size_t Watchers() const { return physics->GetPhantomHandler()->GetWatcherCount(); }

    std::unique_ptr<ScoopObject> scoop;
    PhysicsBody* body = nullptr;
    kit::Primitive* zone = nullptr;
};

void ExpectNear(const qwVector3& actual, const qwVector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(ScooperSettingsTest, DefaultsAreTheLoadMeshDefaults)
{
    const ScooperSettings s;
    EXPECT_FLOAT_EQ(s.gridSpacing, 0.1f);
    EXPECT_FLOAT_EQ(s.firstExtentEmpty, 0.5f);
    EXPECT_FLOAT_EQ(s.firstExtentFull, 1.0f);
    EXPECT_FLOAT_EQ(s.secondExtentEmpty, 0.0f);
    EXPECT_FLOAT_EQ(s.secondExtentFull, 0.5f);
    EXPECT_FLOAT_EQ(s.moundHeightEmpty, 0.5f);
    EXPECT_FLOAT_EQ(s.moundHeightFull, 1.0f);
    EXPECT_FALSE(s.fade);
}

TEST_F(ScooperTest, SetupKeepsTheRecordAndReadsEveryPointInTheScoopBodysFrame)
{
    const ScooperSetup setup = Loader();
    scoop->Setup(setup);
    EXPECT_TRUE(scoop->IsSetUp());
    EXPECT_EQ(scoop->GetScooperSetup(), setup);

    ASSERT_EQ(scoop->GetEdgePoints().size(), 8u);
    for (int i = 0; i < 8; ++i)
        ExpectNear(scoop->GetEdgePoints()[size_t(i)], {0.1f * float(i), 0.5f, 0.5f}, "edge " + std::to_string(i));
    ASSERT_EQ(scoop->GetDumpPoints().size(), 2u);
    ExpectNear(scoop->GetDumpPoints()[0], {1.0f, 0.4f, 0.0f}, "dump 0");
    ExpectNear(scoop->GetDumpPoints()[1], {1.0f, -0.4f, 0.0f}, "dump 1");
    ASSERT_EQ(scoop->GetScoopPoints().size(), 4u);
    for (int i = 0; i < 3; ++i)
        ExpectNear(scoop->GetScoopPoints()[size_t(i)], {0.5f, 0.3f * float(i), -0.5f}, "scooppoint");
    // Not in the model: stays at the origin.
    ExpectNear(scoop->GetScoopPoints()[3], {0.0f, 0.0f, 0.0f}, "scooppoint3");
}

TEST_F(ScooperTest, APusherHasNoDumpPointsAndAScooperWithoutSettingsNoEdges)
{
    ScooperSetup setup = Loader();
    setup.pusher = 1;
    setup.settings.reset();
    setup.scoopZone = nullptr;
    scoop->Setup(setup);
    EXPECT_TRUE(scoop->GetDumpPoints().empty());
    EXPECT_TRUE(scoop->GetEdgePoints().empty());
    EXPECT_EQ(scoop->GetScoopPoints().size(), 4u);
    EXPECT_FALSE(scoop->IsWatchingZone());
}

TEST_F(ScooperTest, ThePositionalFormMakesTheSameRecord)
{
    const ScooperSetup setup = Loader();
    scoop->Setup(setup.renderObject, setup.scoopBody, setup.scoopZone, setup.modelFile, setup.tipVector, setup.capacity,
                 setup.pourFactor, setup.tipThreshold, &*setup.settings, setup.scoopPointCount, setup.pusher,
                 setup.tipTestOff);
    EXPECT_EQ(scoop->GetScooperSetup(), setup);

    ScooperSetup none = setup;
    none.settings.reset();
    scoop->Setup(none.renderObject, none.scoopBody, none.scoopZone, none.modelFile, none.tipVector, none.capacity,
                 none.pourFactor, none.tipThreshold, nullptr, none.scoopPointCount, none.pusher, none.tipTestOff);
    EXPECT_EQ(scoop->GetScooperSetup(), none);
}

TEST_F(ScooperTest, TheZoneIsWatchedOnceUntilRelease)
{
    const size_t before = Watchers();
    scoop->Setup(Loader());
    EXPECT_TRUE(scoop->IsWatchingZone());
    EXPECT_EQ(Watchers(), before + 1);
    // A second setup replaces the watch rather than adding one.
    scoop->Setup(Loader());
    EXPECT_EQ(Watchers(), before + 1);

    scoop->IDirtScooper::Release();
    EXPECT_FALSE(scoop->IsWatchingZone());
    EXPECT_EQ(Watchers(), before);
    EXPECT_TRUE(scoop->GetScoopPoints().empty());
    EXPECT_TRUE(scoop->GetEdgePoints().empty());
    EXPECT_EQ(scoop->GetScooperSetup().scoopPointCount, 0);
    scoop->IDirtScooper::Release(); // twice is harmless
    EXPECT_EQ(Watchers(), before);

    // Destroying the scoop leaves nothing behind either.
    scoop->Setup(Loader());
    scoop.reset();
    EXPECT_EQ(Watchers(), before);
}

TEST_F(ScooperTest, AWorldMadeAnewTookTheWatchWithIt)
{
    scoop->Setup(Loader());
    physics->Reset();
    scoop.reset(); // must not reach the old world's handler
    EXPECT_EQ(Watchers(), 0u);
}

TEST_F(ScooperTest, DigAndDumpCountTheirCallsInOrder)
{
    scoop->Setup(Loader());
    EXPECT_EQ(scoop->GetDigCount(), 0);
    EXPECT_EQ(scoop->GetDumpCount(), 0);
    scoop->Dump(kFrameTime);
    scoop->Dig(kFrameTime);
    scoop->Dump(kFrameTime);
    scoop->Dig();
    EXPECT_EQ(scoop->GetDumpCount(), 2);
    EXPECT_EQ(scoop->GetDigCount(), 2);
    EXPECT_LT(scoop->GetLastDumpOrder(), scoop->GetLastDigOrder());
    scoop->Dump(kFrameTime);
    EXPECT_GT(scoop->GetLastDumpOrder(), scoop->GetLastDigOrder());
}

TEST_F(ScooperTest, ResetClearsEverything)
{
    const size_t before = Watchers();
    scoop->Setup(Loader());
    scoop->SetDirtAmount(10.0f);
    scoop->Dig();
    scoop->Dump(kFrameTime);
    scoop->Reset();
    EXPECT_FALSE(scoop->IsSetUp());
    EXPECT_EQ(scoop->GetScooperSetup(), ScooperSetup{});
    EXPECT_EQ(scoop->GetDirtAmount(), 0.0f);
    EXPECT_EQ(scoop->GetDigCount(), 0);
    EXPECT_EQ(scoop->GetDumpCount(), 0);
    EXPECT_TRUE(scoop->GetDumpPoints().empty());
    EXPECT_EQ(Watchers(), before);
}

struct LoadCase
{
    float value;
    float expected;
};

class ScooperLoadTest : public ScooperTest, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(ScooperLoadTest, TheLoadStaysWithinZeroAndTheCapacity)
{
    scoop->Setup(Loader()); // capacity 50
    scoop->SetDirtAmount(GetParam().value);
    EXPECT_EQ(scoop->GetDirtAmount(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ScooperLoadTest,
                         ::testing::Values(LoadCase{12.5f, 12.5f}, LoadCase{-3.0f, 0.0f}, LoadCase{50.0f, 50.0f},
                                           LoadCase{80.0f, 50.0f},
                                           LoadCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           LoadCase{std::numeric_limits<float>::infinity(), 50.0f}));

TEST_F(ScooperTest, BeforeSetupThereIsNoRoomForALoad)
{
    scoop->SetDirtAmount(5.0f);
    EXPECT_EQ(scoop->GetDirtAmount(), 0.0f);
}

TEST_F(ScooperTest, OnlyTheDirtCarryingKindsYieldAScooper)
{
    EXPECT_EQ(DirtScooperOf(nullptr), nullptr);
    MakeGround();
    qwVehicle* plain = Spawn("PlainScooperTest");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(DirtScooperOf(plain), nullptr);
}

} // namespace
} // namespace vehicle_test
