// The dirt scooper on a small test-built scoop: what Setup reads from the model and the scoop
// zone's watch, digging the ground through the world services, dumping and pouring clumps,
// picking clumps up in the zone, the load's bounds and the load mound it drives.

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "physics/PhantomHandler.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwTypeRecord.h"
#include "tests/vehicles/base/VehicleTestFixture.h"
#include "tools/content/ModelBuilder.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/dirt/ParamSegment.h"

namespace vehicle_test {
namespace {

const char* const kScoopModel = "Scoops/Scoop.qmf";
const char* const kClumpModel = "Scoops/Clump.qmf";
// The scoop body stands here in the model; its points are written relative to it.
const content::Vec3 kBodyAt{2.0f, 0.0f, 1.0f};

// A scoop as a machine would own one: the vehicle and its scooper, released before the bodies go.
class ScoopObject : public qwVehicle, public IDirtScooper
{
public:
    explicit ScoopObject(const std::string& path) : qwVehicle(path) { Reset(); }
    ~ScoopObject() override { IDirtScooper::Release(); }

    const std::string& GetTypeName() const override { return GetTypeRecord().GetName(); }
    int GetTypeId() const override { return GetTypeRecord().GetKind(); }
    const qwTypeRecord& GetTypeRecord() const override { return bftest::TestVehicleKind::TypeRecord(); }
};

// A 1 m box "scoop" with a phantom child "zone", eight edges, two dump points and three scoop
// points, each at a distinct offset from the body; and a small clump box with a body.
void WriteScoopModels()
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

    content::ModelBuilder clump(kClumpModel);
    clump.AddBox("clump", {0.2f, 0.2f, 0.2f});
    clump.AddBody("clump", 20.0f);
    ASSERT_TRUE(clump.Save(kClumpModel));
}

// The scoop points and dump points in the scoop body's frame, as the model places them.
qwVector3 ScoopPoint(int i)
{
    return {0.5f, 0.3f * float(i), -0.5f};
}
const qwVector3 kDump0{1.0f, 0.4f, 0.0f}, kDump1{1.0f, -0.4f, 0.0f};

class ScooperTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        WriteScoopModels();
        scoop = MakeScoop();
        body = scoop->FindBody("scoop");
        ASSERT_NE(body, nullptr);
        zone = body->FindPrimitive("zone");
        ASSERT_NE(zone, nullptr);
        ASSERT_TRUE(zone->IsPhantom());
    }

    void TearDown() override
    {
        clump.reset();
        other.reset();
        scoop.reset();
        VehicleTest::TearDown();
    }

    static std::unique_ptr<ScoopObject> MakeScoop() { return std::make_unique<ScoopObject>(kScoopModel); }

    // The loader's values with settings of its own.
    ScooperSetup Loader(ScoopObject* s = nullptr)
    {
        s = s ? s : scoop.get();
        PhysicsBody* b = s->FindBody("scoop");
        ScooperSetup setup;
        setup.vehicle = s;
        setup.renderObject = b->GetModel();
        setup.scoopBody = b;
        setup.scoopZone = b->FindPrimitive("zone");
        setup.modelFile = s->GetModelFile();
        setup.tipVector = {0.0f, 0.0f, 1.0f};
        setup.capacity = 50.0f;
        setup.pourFactor = 30.0f;
        setup.tipThreshold = 0.25f;
        setup.settings = ScooperSettings{};
        setup.settings->gridSpacing = 0.2f;
        setup.scoopPointCount = 4; // one more than the model has
        return setup;
    }

    // A scooper on flat ground at y = 0 with the model's three scoop points.
    ScooperSetup Grounded()
    {
        if (!terrain)
            MakeGround();
        ScooperSetup setup = Loader();
        setup.scoopPointCount = 3;
        return setup;
    }

    // The scoop body stands at the position, turned by the rotation; the scooper sees it there at
    // its next Dig.
    void Place(const qwVector3& at, const qwQuaternion& rotation = {})
    {
        body->GetRigidBody()->SetTransform(at, rotation);
    }

    // Setup reads the model's points as the body stands now: back where the model put it.
    void PlaceAsModelled() { Place({kBodyAt[0], kBodyAt[1], kBodyAt[2]}); }

    // A tip vector whose world y is y while the body is unturned.
    static qwVector3 TipWithY(float y) { return {std::sqrt(1.0f - y * y), y, 0.0f}; }

    // Loaded and clear of the ground at y = 5, tipped to y = -0.5 (pour factor 30: 15 a second)
    // and past the first 2 s.
    void ReadyToPour(ScoopObject& s, ScooperSetup setup, float load)
    {
        setup.tipVector = TipWithY(-0.5f);
        s.Setup(setup);
        s.FindBody("scoop")->GetRigidBody()->SetTransform({0.0f, 5.0f, 0.0f}, {});
        s.SetDirtAmount(load);
        s.Dig();
        for (int i = 0; i < 4; ++i)
            s.Dump(0.5f);
        ASSERT_EQ(s.GetDumpTimer(), 2.0f);
        ASSERT_EQ(s.GetPourAccumulator(), 0.0f);
    }

    size_t Watchers() const { return physics->GetPhantomHandler()->GetWatcherCount(); }

    std::unique_ptr<ScoopObject> scoop, other;
    std::unique_ptr<PhysicalObject> clump;
    PhysicsBody* body = nullptr;
    kit::Primitive* zone = nullptr;
};

void ExpectNear(const qwVector3& actual, const qwVector3& expected, const std::string& what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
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

TEST(ParamSegmentTest, HoldsItsEndsOutsideItsRangeAndBlendsBetween)
{
    const ParamSegment s{2.0f, 4.0f, {0.0f, 0.0f, 0.0f}, {4.0f, -2.0f, 8.0f}};
    ExpectNear(s.Evaluate(0.0f), {0.0f, 0.0f, 0.0f}, "before");
    ExpectNear(s.Evaluate(3.0f), {2.0f, -1.0f, 4.0f}, "middle");
    ExpectNear(s.Evaluate(9.0f), {4.0f, -2.0f, 8.0f}, "after");
    ExpectNear(s.Evaluate(std::numeric_limits<float>::quiet_NaN()), {0.0f, 0.0f, 0.0f}, "NaN");
    // No range: a step at t0, never a division by zero.
    const ParamSegment step{1.0f, 1.0f, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    ExpectNear(step.Evaluate(0.5f), {0.0f, 0.0f, 0.0f}, "below the step");
    ExpectNear(step.Evaluate(1.0f), {1.0f, 1.0f, 1.0f}, "at the step");

    const ParamSegment4 colour{0.0f, 1.0f, {0.0f, 0.2f, 0.4f, 1.0f}, {1.0f, 0.4f, 0.0f, 0.0f}};
    const qwColorRGBA c = colour.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.3f);
    EXPECT_FLOAT_EQ(c.a, 0.75f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 0.5f), 3.0f);
    const qwVector2 uv = Lerp(qwVector2{0.0f, 1.0f}, qwVector2{2.0f, 3.0f}, 0.5f);
    EXPECT_FLOAT_EQ(uv.x, 1.0f);
    EXPECT_FLOAT_EQ(uv.y, 2.0f);
}

TEST_F(ScooperTest, SetupKeepsTheRecordAndReadsEveryPointInItsFrame)
{
    const ScooperSetup setup = Loader();
    scoop->Setup(setup);
    EXPECT_TRUE(scoop->IsSetUp());
    EXPECT_EQ(scoop->GetScooperSetup(), setup);

    // The render object stands where the body does, so the edges read alike in both frames.
    ASSERT_EQ(scoop->GetEdgePoints().size(), 8u);
    for (int i = 0; i < 8; ++i)
        ExpectNear(scoop->GetEdgePoints()[size_t(i)], {0.1f * float(i), 0.5f, 0.5f}, "edge " + std::to_string(i));
    ASSERT_EQ(scoop->GetDumpPoints().size(), 2u);
    ExpectNear(scoop->GetDumpPoints()[0], kDump0, "dump 0");
    ExpectNear(scoop->GetDumpPoints()[1], kDump1, "dump 1");
    ASSERT_EQ(scoop->GetScoopPoints().size(), 4u);
    for (int i = 0; i < 3; ++i)
        ExpectNear(scoop->GetScoopPoints()[size_t(i)], ScoopPoint(i), "scooppoint");
    // Not in the model: stays at the origin.
    ExpectNear(scoop->GetScoopPoints()[3], {0.0f, 0.0f, 0.0f}, "scooppoint3");

    // The mound hangs under the render object with the edges as its outline.
    ASSERT_EQ(services.loadMeshes.size(), 1u);
    const bftest::RecordingLoadMesh& mesh = *services.loadMeshes[0];
    EXPECT_EQ(scoop->GetLoadMesh(), &mesh);
    EXPECT_EQ(mesh.node, setup.renderObject);
    EXPECT_EQ(mesh.settings, *setup.settings);
    for (int i = 0; i < 8; ++i)
        ExpectNear(mesh.outline[size_t(i)], scoop->GetEdgePoints()[size_t(i)], "outline");
}

TEST_F(ScooperTest, EdgesAreReadInTheRenderObjectsFrameAsItStandsNow)
{
    // The node is turned a quarter about y and moved; nothing has drawn or updated it since.
    qw3DObject* node = body->GetModel();
    ASSERT_NE(node, nullptr);
    const math::Quaternion quarter = math::QuaternionRotationAxis({0.0f, 1.0f, 0.0f}, float(M_PI) / 2.0f);
    node->SetPose({5.0f, 1.0f, 0.0f}, quarter);
    for (const qw3DObject* owner = node->GetParent(); owner; owner = owner->GetParent())
        ASSERT_TRUE(math::IsIdentity(owner->GetLocalMatrix())) << owner->GetName();
    scoop->Setup(Loader());
    const math::Matrix world = node->GetLocalMatrix();
    for (int i = 0; i < 8; ++i) {
        // Back into the model, each edge lands on its attachment point.
        const qwVector3 model = math::TransformCoord(scoop->GetEdgePoints()[size_t(i)], world);
        ExpectNear(model, {kBodyAt[0] + 0.1f * float(i), 0.5f, 1.5f}, "edge " + std::to_string(i), 1e-4f);
    }
    // The dump and scoop points stay in the body's frame.
    ExpectNear(scoop->GetDumpPoints()[0], kDump0, "dump 0");
}

TEST_F(ScooperTest, APusherHasNoDumpPointsAndAScooperWithoutSettingsNoEdgesNorMound)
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
    EXPECT_EQ(scoop->GetLoadMesh(), nullptr);
    EXPECT_TRUE(services.loadMeshes.empty());
}

TEST_F(ScooperTest, ThePositionalFormMakesTheSameRecord)
{
    const ScooperSetup setup = Loader();
    scoop->Setup(setup.vehicle, setup.renderObject, setup.scoopBody, setup.scoopZone, setup.modelFile, setup.tipVector,
                 setup.capacity, setup.pourFactor, setup.tipThreshold, &*setup.settings, setup.scoopPointCount,
                 setup.pusher, setup.tipTestOff);
    EXPECT_EQ(scoop->GetScooperSetup(), setup);

    ScooperSetup none = setup;
    none.settings.reset();
    scoop->Setup(none.vehicle, none.renderObject, none.scoopBody, none.scoopZone, none.modelFile, none.tipVector,
                 none.capacity, none.pourFactor, none.tipThreshold, nullptr, none.scoopPointCount, none.pusher,
                 none.tipTestOff);
    EXPECT_EQ(scoop->GetScooperSetup(), none);
    // The first setup's mound went with the second setup.
    ASSERT_EQ(services.loadMeshes.size(), 1u);
    EXPECT_TRUE(services.loadMeshes[0]->detached);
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
    EXPECT_EQ(scoop->GetLoadMesh(), nullptr);
    scoop->IDirtScooper::Release(); // twice is harmless
    EXPECT_EQ(Watchers(), before);

    // Destroying the scoop leaves nothing behind either: the watch and the mound go.
    scoop->Setup(Loader());
    scoop.reset();
    EXPECT_EQ(Watchers(), before);
    for (const auto& mesh : services.loadMeshes)
        EXPECT_TRUE(mesh->detached);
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
    ReadyToPour(*scoop, Grounded(), 10.0f);
    scoop->Dump(0.01f);
    ASSERT_GT(scoop->GetPourAccumulator(), 0.0f);
    scoop->Reset();
    EXPECT_FALSE(scoop->IsSetUp());
    EXPECT_EQ(scoop->GetScooperSetup(), ScooperSetup{});
    EXPECT_EQ(scoop->GetDirtAmount(), 0.0f);
    EXPECT_EQ(scoop->GetDumpTimer(), 0.0f);
    EXPECT_EQ(scoop->GetPourAccumulator(), 0.0f);
    EXPECT_EQ(scoop->GetDigCount(), 0);
    EXPECT_EQ(scoop->GetDumpCount(), 0);
    EXPECT_TRUE(scoop->GetDumpPoints().empty());
    EXPECT_EQ(scoop->GetLoadMesh(), nullptr);
    EXPECT_EQ(Watchers(), before);
}

// ---- Digging ----

TEST_F(ScooperTest, TheScoopPointsFollowTheBodyExactly)
{
    scoop->Setup(Grounded());
    qwQuaternion turn;
    turn.SetAxisAngle(0.7f, qwVector3{0.6f, 0.0f, 0.8f});
    const qwVector3 at{10.0f, 3.0f, -4.0f};
    Place(at, turn);
    scoop->Dig();
    ASSERT_EQ(scoop->GetWorldScoopPoints().size(), 3u);
    for (int i = 0; i < 3; ++i)
        ExpectNear(scoop->GetWorldScoopPoints()[size_t(i)], at + kit::Rotate(turn, ScoopPoint(i)),
                   "scooppoint" + std::to_string(i));
    const std::vector<qwVector3> dump = scoop->GetWorldDumpPoints();
    ASSERT_EQ(dump.size(), 2u);
    ExpectNear(dump[1], at + kit::Rotate(turn, kDump1), "dump 1");
}

TEST_F(ScooperTest, APointUnderTheGroundDigsItsDepthAndTheLoadGrowsByWhatCameOut)
{
    scoop->Setup(Grounded());
    services.digFraction = 0.5f;
    // Point 0 lies 0.3 m under the ground, point 1 on it (no dig), point 2 above it.
    Place({4.0f, -0.3f, 2.0f});
    scoop->Dig();
    ASSERT_EQ(services.dug.size(), 1u);
    ExpectNear(services.dug[0].point, qwVector3{4.0f, -0.3f, 2.0f} + ScoopPoint(0), "dug point");
    EXPECT_NEAR(services.dug[0].depth, 0.3f, 1e-5f);
    EXPECT_NEAR(scoop->GetDirtAmount(), 0.15f, 1e-6f);
    // The mound follows the load.
    ASSERT_GT(services.loadMeshes[0]->fills, 0);
    EXPECT_NEAR(services.loadMeshes[0]->lastFill, 0.15f / 50.0f, 1e-6f);
}

// The mound rebuilds itself whenever its fill is set: a frame whose dig takes nothing out (every
// point clear of the ground, or the ground giving nothing where a point is under it) leaves it and
// the load alone.
TEST_F(ScooperTest, ADigThatTakesNothingOutLeavesTheLoadAndTheMoundAlone)
{
    scoop->Setup(Grounded());
    scoop->SetDirtAmount(10.0f);
    const int fills = services.loadMeshes[0]->fills;
    Place({0.0f, 2.0f, 0.0f});
    scoop->Dig();
    EXPECT_TRUE(services.dug.empty());
    services.digFraction = 0.0f;
    Place({0.0f, -0.3f, 0.0f});
    scoop->Dig();
    EXPECT_EQ(services.dug.size(), 1u);
    EXPECT_EQ(scoop->GetDirtAmount(), 10.0f);
    EXPECT_EQ(services.loadMeshes[0]->fills, fills);
    // Something out: the mound follows.
    services.digFraction = 1.0f;
    scoop->Dig();
    EXPECT_NEAR(scoop->GetDirtAmount(), 10.3f, 1e-5f);
    EXPECT_EQ(services.loadMeshes[0]->fills, fills + 1);
}

// A scoop whose points all stand clear above the highest ground under them digs nothing and asks
// no height point by point; its world points are still where the last dig put them. Near the
// ground, below it, or turned so that its lowest point reaches down, it asks and digs as before.
struct ClearCase
{
    const char* name;
    float y;       // of the scoop body
    bool halfTurn; // about z: the points' offsets in y turn downwards
    bool asked;
    size_t digs;
};

class ScooperClearTest : public ScooperTest, public ::testing::WithParamInterface<ClearCase>
{
};

TEST_P(ScooperClearTest, OnlyAScoopNearTheGroundAsksPointByPoint)
{
    const ClearCase& c = GetParam();
    scoop->Setup(Grounded());
    const qwVector3 at{4.0f, c.y, 2.0f};
    const qwQuaternion turn = c.halfTurn ? qwQuaternion(0.0f, 0.0f, 0.0f, 1.0f) : qwQuaternion();
    Place(at, turn);
    services.heightQueries = 0;
    scoop->Dig();
    EXPECT_EQ(services.heightQueries > 0, c.asked);
    EXPECT_EQ(services.dug.size(), c.digs);
    ASSERT_EQ(scoop->GetWorldScoopPoints().size(), 3u);
    for (int i = 0; i < 3; ++i)
        ExpectNear(scoop->GetWorldScoopPoints()[size_t(i)], at + kit::Rotate(turn, ScoopPoint(i)), "world point");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScooperClearTest,
                         ::testing::Values(ClearCase{"High", 2.0f, false, false, 0},
                                           ClearCase{"JustAbove", 0.005f, false, true, 0},
                                           ClearCase{"Under", -0.1f, false, true, 1},
                                           ClearCase{"TurnedDown", 0.5f, true, true, 1},
                                           ClearCase{"TurnedClear", 0.7f, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DigCase
{
    const char* name;
    float loadBefore;
    int pusher;
    size_t digs;
    float loadAfter;
};

class ScooperDigTest : public ScooperTest, public ::testing::WithParamInterface<DigCase>
{
};

TEST_P(ScooperDigTest, TheCapacityDecidesWhetherToDig)
{
    const DigCase& c = GetParam();
    ScooperSetup setup = Grounded();
    setup.pusher = c.pusher;
    scoop->Setup(setup); // capacity 50
    scoop->SetDirtAmount(c.loadBefore);
    Place({0.0f, -0.3f, 0.0f});
    scoop->Dig();
    EXPECT_EQ(services.dug.size(), c.digs);
    EXPECT_NEAR(scoop->GetDirtAmount(), c.loadAfter, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScooperDigTest,
                         ::testing::Values(DigCase{"RoomLeft", 10.0f, 0, 1, 10.3f},
                                           DigCase{"NeverBeyondTheCapacity", 49.9f, 0, 1, 50.0f},
                                           DigCase{"FullDigsNothing", 50.0f, 0, 0, 50.0f},
                                           DigCase{"FullPusherStillDigs", 50.0f, 1, 1, 50.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScooperTest, WithTheTipTestOnOnlyAScoopPointingUpDigs)
{
    struct Case
    {
        qwVector3 tip;
        size_t digs;
    };
    const Case cases[] = {{TipWithY(0.07f), 0}, {TipWithY(0.08f), 1}, {{0.0f, 0.0f, 0.0f}, 0}};
    for (const Case& c : cases) {
        ScooperSetup setup = Grounded();
        setup.tipTestOff = false;
        setup.tipVector = c.tip;
        PlaceAsModelled();
        scoop->Setup(setup);
        services.dug.clear();
        Place({0.0f, -0.3f, 0.0f});
        scoop->Dig();
        EXPECT_EQ(services.dug.size(), c.digs) << c.tip.y;
    }
}

// ---- Dumping and pouring ----

TEST_F(ScooperTest, DumpWaitsForTheGroundClearanceAndTwoLoadedSeconds)
{
    ScooperSetup setup = Grounded();
    setup.tipVector = TipWithY(-0.5f);
    scoop->Setup(setup);
    scoop->SetDirtAmount(10.0f);
    // The lowest scoop point at ground + 0.2 blocks the frame: the timer does not run.
    Place({0.0f, 0.2f, 0.0f});
    scoop->Dig();
    scoop->Dump(1.0f);
    EXPECT_EQ(scoop->GetDumpTimer(), 0.0f);
    // Clear of the ground, the first 2 s pour nothing.
    Place({0.0f, 0.21f, 0.0f});
    scoop->Dig();
    for (int i = 0; i < 4; ++i)
        scoop->Dump(0.5f);
    EXPECT_EQ(scoop->GetDumpTimer(), 2.0f);
    EXPECT_EQ(scoop->GetPourAccumulator(), 0.0f);
    EXPECT_TRUE(services.queuedDirt.empty());
    EXPECT_EQ(scoop->GetDirtAmount(), 10.0f);
    // Then a tip of y = -0.5 with pour factor 30 pours 15 a second.
    scoop->Dump(0.01f);
    EXPECT_NEAR(scoop->GetPourAccumulator(), 0.15f, 1e-6f);
    EXPECT_NEAR(scoop->GetDumpTimer(), 2.01f, 1e-6f);
}

TEST_F(ScooperTest, PouringQueuesClumpsOnTheDumpSegmentWithFallingDirt)
{
    ReadyToPour(*scoop, Grounded(), 50.0f);
    services.graphicDetail = 1;
    // 15 a second for 0.1 s: two clumps a frame.
    for (int i = 0; i < 10; ++i)
        scoop->Dump(0.1f);
    EXPECT_EQ(services.queuedDirt.size(), 20u);
    EXPECT_FLOAT_EQ(scoop->GetDirtAmount(), 35.0f);
    EXPECT_NEAR(scoop->GetPourAccumulator(), 0.0f, 1e-5f);

    const std::vector<qwVector3> dump = scoop->GetWorldDumpPoints();
    const qwVector3 along = dump[1] - dump[0];
    for (const qwVector3& p : services.queuedDirt) {
        const float t = Dot(p - dump[0], along) / along.LengthSquared();
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
        ExpectNear(p, dump[0] + along * t, "on the segment");
    }

    // Each pour (one per frame) starts the three falling-dirt effects.
    ASSERT_EQ(services.fallingDirt.size(), 30u);
    for (size_t i = 0; i < services.fallingDirt.size(); ++i) {
        const auto& f = services.fallingDirt[i];
        const int k = int(i % 3);
        EXPECT_EQ(f.texture, "Resources\\Dirt\\dirtfalling" + std::to_string(k + 1) + ".tga");
        EXPECT_EQ(f.effect, 6 + k);
        EXPECT_EQ(f.count, 1);
        ExpectNear(f.spread, {0.0f, -0.5f, 0.0f}, "spread");
        EXPECT_GE(f.velocity.x, -0.35f);
        EXPECT_LT(f.velocity.x, 0.35f);
        EXPECT_LE(f.velocity.y, -2.5f);
        EXPECT_GT(f.velocity.y, -3.5f);
        const float t = Dot(f.position - dump[0], along) / along.LengthSquared();
        ExpectNear(f.position, dump[0] + along * t, "effect on the segment");
    }
}

TEST_F(ScooperTest, AtTheLowestDetailNothingFalls)
{
    ReadyToPour(*scoop, Grounded(), 50.0f);
    services.graphicDetail = 0;
    scoop->Dump(0.1f);
    EXPECT_EQ(services.queuedDirt.size(), 2u);
    EXPECT_TRUE(services.fallingDirt.empty());
}

struct PourCase
{
    float load;
    float rateTimesDt; // one Pour after the first of 0.5
    int clumps;
    float loadAfter;
    float accumulatorAfter;
};

class ScooperPourTest : public ScooperTest, public ::testing::WithParamInterface<PourCase>
{
};

TEST_P(ScooperPourTest, PourTurnsWholeClumpsOfTheAccumulatedLoadIntoDirt)
{
    const PourCase& c = GetParam();
    scoop->Setup(Grounded());
    scoop->SetDirtAmount(c.load);
    scoop->Pour(0.5f, 1.0f);
    scoop->Pour(c.rateTimesDt, 1.0f);
    EXPECT_EQ(int(services.queuedDirt.size()), c.clumps);
    EXPECT_NEAR(scoop->GetDirtAmount(), c.loadAfter, 1e-5f);
    EXPECT_NEAR(scoop->GetPourAccumulator(), c.accumulatorAfter, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScooperPourTest,
    ::testing::Values(PourCase{10.0f, 0.5f, 1, 9.25f, 0.25f},   // the first clump on the second frame
                      PourCase{10.0f, 0.2f, 0, 10.0f, 0.7f},    // not yet a whole clump
                      PourCase{10.0f, 2.0f, 3, 7.75f, 0.25f},   // several at once
                      PourCase{0.6f, 0.5f, 0, 0.6f, 0.6f},      // capped at the load: never a whole clump
                      PourCase{1.0f, 0.5f, 1, 0.25f, 0.25f},    // the last of the load
                      PourCase{10.0f, -5.0f, 0, 10.0f, 0.0f})); // tipped back: never below 0

TEST_F(ScooperTest, TwoScoopersPourTheirOwnClumps)
{
    other = MakeScoop();
    const ScooperSetup a = Grounded();
    const ScooperSetup b = Loader(other.get());
    ReadyToPour(*scoop, a, 50.0f);
    ReadyToPour(*other, b, 50.0f);
    // 0.04 s at 15 a second is 0.6 of a clump each frame, for each scooper.
    scoop->Dump(0.04f);
    other->Dump(0.04f);
    EXPECT_TRUE(services.queuedDirt.empty());
    scoop->Dump(0.04f);
    other->Dump(0.04f);
    EXPECT_EQ(services.queuedDirt.size(), 2u);
    EXPECT_FLOAT_EQ(scoop->GetDirtAmount(), 49.25f);
    EXPECT_FLOAT_EQ(other->GetDirtAmount(), 49.25f);
}

TEST_F(ScooperTest, AFlatBedDoesNotDelayTheNextPour)
{
    // The dump truck's threshold: every tip pours, a level or raised one at a negative rate.
    ScooperSetup setup = Grounded();
    setup.tipThreshold = 45.0f;
    setup.scoopPointCount = 0;
    setup.tipVector = TipWithY(0.2f);
    scoop->Setup(setup);
    Place({0.0f, 3.0f, 0.0f});
    scoop->SetDirtAmount(10.0f);
    for (int i = 0; i < 60 * 30; ++i)
        scoop->Dump(kFrameTime);
    EXPECT_EQ(scoop->GetPourAccumulator(), 0.0f);
    EXPECT_TRUE(services.queuedDirt.empty());
    // Tipped to y = -0.5: 15 a second fills the first clump within 0.1 s.
    qwQuaternion down;
    down.SetAxisAngle(-(std::asin(0.5f) + std::asin(0.2f)), qwVector3{0.0f, 0.0f, 1.0f});
    Place({0.0f, 3.0f, 0.0f}, down);
    ASSERT_NEAR(scoop->GetWorldTipVector().y, -0.5f, 1e-4f);
    for (int i = 0; i < 3 && services.queuedDirt.empty(); ++i)
        scoop->Dump(kFrameTime);
    EXPECT_EQ(services.queuedDirt.size(), 1u);
}

TEST_F(ScooperTest, AZeroTipVectorPoursNothing)
{
    ScooperSetup setup = Grounded();
    ReadyToPour(*scoop, setup, 10.0f);
    setup.tipVector = {};
    PlaceAsModelled();
    scoop->Setup(setup);
    Place({0.0f, 5.0f, 0.0f});
    scoop->Dig();
    for (int i = 0; i < 60; ++i)
        scoop->Dump(0.1f);
    EXPECT_TRUE(services.queuedDirt.empty());
    EXPECT_EQ(scoop->GetDirtAmount(), 10.0f);
}

// ---- Without a ground ----

TEST_F(ScooperTest, WithoutATerrainNothingIsDugOrPoured)
{
    ScooperSetup setup = Loader();
    setup.scoopPointCount = 3;
    setup.tipVector = TipWithY(-0.5f);
    scoop->Setup(setup);
    scoop->SetDirtAmount(10.0f);
    Place({0.0f, -5.0f, 0.0f});
    for (int i = 0; i < 100; ++i) {
        scoop->Dig();
        scoop->Dump(0.1f);
    }
    EXPECT_TRUE(services.dug.empty());
    EXPECT_TRUE(services.queuedDirt.empty());
    EXPECT_EQ(scoop->GetDirtAmount(), 10.0f);
    EXPECT_EQ(scoop->GetDumpTimer(), 0.0f);
}

TEST_F(ScooperTest, ANewTerrainIsUsedFromTheNextFrame)
{
    scoop->Setup(Grounded());
    // The ground is replaced by one rising along +x (the old one is gone): a point at y = 0.5
    // above x = 10 lies under it now.
    terrain = std::make_unique<bftest::TerrainFixture>(30.0f);
    services.terrain = terrain.get();
    Place({10.0f - 0.5f, 0.5f, 0.0f});
    scoop->Dig();
    ASSERT_FALSE(services.dug.empty());
    EXPECT_NEAR(services.dug[0].depth, terrain->HeightAt(10.0f, -0.5f) - 0.5f, 1e-4f);
}

// ---- The scoop zone ----

class ScoopZoneTest : public ScooperTest
{
protected:
    void SetUp() override
    {
        ScooperTest::SetUp();
        physics->SetGravity(0.0f, 0.0f, 0.0f);
        clump = std::make_unique<PhysicalObject>(kClumpModel);
        clumpBody = clump->GetBodies().front()->GetRigidBody();
        ASSERT_NE(clumpBody, nullptr);
        clumpPrimitive = clumpBody->GetPrimitives().front().get();
        services.clumps.push_back(clumpPrimitive);
        clumpBody->SetPosition({50.0f, 50.0f, 50.0f});
        Place({0.0f, 10.0f, 0.0f});
        Step();
    }

    void Step() { physics->StepOnce(kFrameTime, physics->GetSubsteps()); }

    // The clump moved to the zone's centre and the world stepped: an entering event.
    void Enter()
    {
        const kit::Transform frame = body->GetRigidBody()->GetTransform();
        clumpBody->SetPosition(kit::TransformPoint(frame, zone->GetLocalTransform().position));
        Step();
    }

    kit::RigidBody* clumpBody = nullptr;
    kit::Primitive* clumpPrimitive = nullptr;
};

TEST_F(ScoopZoneTest, AClumpThatFitsIsPickedUp)
{
    scoop->Setup(Loader());
    scoop->SetDirtAmount(49.24f);
    Enter();
    ASSERT_EQ(services.pickedUp.size(), 1u);
    EXPECT_EQ(services.pickedUp[0], clumpPrimitive);
    EXPECT_NEAR(scoop->GetDirtAmount(), 49.99f, 1e-4f);
}

TEST_F(ScoopZoneTest, AClumpThatDoesNotFitStaysInTheWorld)
{
    scoop->Setup(Loader());
    scoop->SetDirtAmount(49.25f); // exactly 0.75 left: capacity > load + 0.75 is false
    Enter();
    EXPECT_TRUE(services.pickedUp.empty());
    EXPECT_EQ(services.clumps.size(), 1u);
    EXPECT_EQ(scoop->GetDirtAmount(), 49.25f);
}

TEST_F(ScoopZoneTest, LeavingAndOtherBodiesPickNothingUp)
{
    services.clumps.clear(); // the box is no clump
    scoop->Setup(Loader());
    Enter();
    services.clumps.push_back(clumpPrimitive);
    // Leaving is ignored, though the box is a clump now.
    clumpBody->SetPosition({50.0f, 50.0f, 50.0f});
    Step();
    EXPECT_TRUE(services.pickedUp.empty());
    EXPECT_EQ(scoop->GetDirtAmount(), 0.0f);
}

TEST_F(ScoopZoneTest, AfterTheScoopIsGoneItsZoneCallsNothing)
{
    scoop->Setup(Loader());
    // The zone's body stays in the world with another owner's scooper gone.
    other = MakeScoop();
    other->Setup(Loader(other.get()));
    kit::Primitive* otherZone = other->FindBody("scoop")->FindPrimitive("zone");
    const kit::Transform frame{{}, {20.0f, 10.0f, 0.0f}};
    other->FindBody("scoop")->GetRigidBody()->SetTransform(frame.position, frame.rotation);
    other->IDirtScooper::Release();
    clumpBody->SetPosition(kit::TransformPoint(frame, otherZone->GetLocalTransform().position));
    Step();
    EXPECT_TRUE(services.pickedUp.empty());
    EXPECT_EQ(other->GetDirtAmount(), 0.0f);
}

// ---- The load ----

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
    ASSERT_GT(services.loadMeshes[0]->fills, 0);
    EXPECT_EQ(services.loadMeshes[0]->lastFill, GetParam().expected / 50.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, ScooperLoadTest,
                         ::testing::Values(LoadCase{12.5f, 12.5f}, LoadCase{-5.0f, 0.0f}, LoadCase{50.0f, 50.0f},
                                           LoadCase{1000.0f, 50.0f},
                                           LoadCase{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           LoadCase{std::numeric_limits<float>::infinity(), 50.0f},
                                           LoadCase{-std::numeric_limits<float>::infinity(), 0.0f}));

TEST_F(ScooperTest, AScooperWithoutCapacityKeepsNoLoadAndLeavesItsMoundAlone)
{
    ScooperSetup setup = Grounded();
    setup.capacity = 0.0f;
    scoop->Setup(setup);
    scoop->SetDirtAmount(5.0f);
    scoop->AddLoad(5.0f);
    Place({0.0f, -0.3f, 0.0f});
    scoop->Dig();
    EXPECT_EQ(scoop->GetDirtAmount(), 0.0f);
    ASSERT_EQ(services.loadMeshes.size(), 1u);
    EXPECT_EQ(services.loadMeshes[0]->fills, 0);
}

TEST_F(ScooperTest, BeforeSetupThereIsNoRoomForALoad)
{
    scoop->SetDirtAmount(5.0f);
    EXPECT_EQ(scoop->GetDirtAmount(), 0.0f);
}

TEST_F(ScooperTest, OnlyTheDirtCarryingKindsYieldAScooper)
{
    EXPECT_EQ(DirtScooperOf(nullptr), nullptr);
    EXPECT_EQ(DirtScooperOf(scoop.get()), static_cast<IDirtScooper*>(scoop.get()));
    MakeGround();
    qwVehicle* plain = Spawn("PlainScooperTest");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(DirtScooperOf(plain), nullptr);
}

} // namespace
} // namespace vehicle_test
