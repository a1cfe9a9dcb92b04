// The world's event production: phantom enter and leave events, the overlap list, the broadphase
// rules behind them, the substep cap, and bodies that go while events are pending.

#include <algorithm>
#include <map>
#include <string>

#include "tests/physics/PhysicsTestUtil.h"

#include "platform/physics/Action.h"
#include "platform/physics/Events.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Subspace.h"
#include "services/base/qwDiagnostics.h"

namespace {

using physics_test::BoxGeometry;
using physics_test::MakeBody;
using physics_test::MakeBox;

// Stores every event it receives in arrival order. It can also run a hook after each one, so a
// test can act in the middle of a step.
struct Recorder : kit::EventCallback
{
    void HandleEvent(const kit::Event& e) override
    {
        events.push_back(e);
        if (then)
            then(e);
    }
    // Returns copies of the stored events of one type, keeping their order.
    std::vector<kit::Event> Of(int type) const
    {
        std::vector<kit::Event> out;
        std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                     [&](const auto& e) { return e.type == type; });
        return out;
    }
    std::vector<kit::Event> events;
    // Empty unless a test sets it. It runs after the event has been stored, so the event that
    // triggers it is still counted.
    std::function<void(const kit::Event&)> then;
};

class EventTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // Both event types go to the one recorder, and only on the subspace that is active at
        // setup.
        physics->GetActiveSubspace()->RegisterEventCallback(kit::Event::kContact, &recorder);
        physics->GetActiveSubspace()->RegisterEventCallback(kit::Event::kPhantom, &recorder);
    }

    // A fixed phantom zone box made the way the jobsite makes its zones.
    kit::RigidBody* Zone(const qwVector3& size, const qwVector3& at)
    {
        // Zones come from the world's CreateBox rather than AddBox, so they are not in owned. When
        // tests below resize or pop owned, bodies are removed but the zones stay.
        kit::RigidBody* zone = physics->CreateBox(size.x, size.y, size.z);
        zone->SetPosition(at);
        zone->SetPhantom(true);
        return zone;
    }
    // A fixed 10 m slab whose top is at y = 0.
    kit::RigidBody* Ground() { return AddBox(MakeBox(10.0f, 0.0f), {0, -5, 0}); }

    // Events and overlap pairs name primitives rather than bodies, so tests compare against a
    // body's first primitive.
    static kit::Primitive* First(const kit::RigidBody* body) { return body->GetPrimitives()[0].get(); }

    Recorder recorder;
};

// Used in the determinism strings: "-" marks a leave and "+" an enter.
std::string Sign(const kit::Event& e)
{
    return e.leaving ? "-" : "+";
}

// ---- Phantom events ----

TEST_F(EventTest, ABoxFallingThroughAZoneEntersOnceAndLeavesOnce)
{
    // The zone spans y 3 to 7 and there is no ground, so the box starting at y 10 falls all the
    // way through the zone and below y 0.
    kit::RigidBody* zone = Zone({4, 4, 4}, {0, 5, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 10, 0});
    Frames(60);
    ASSERT_LT(box->GetPosition().y, 0.0f);
    const auto events = recorder.Of(kit::Event::kPhantom);
    // Exactly one enter followed by one leave. In both events the zone is primitive1 and the
    // falling box is primitive2.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].leaving);
    EXPECT_TRUE(events[1].leaving);
    for (const kit::Event& e : events) {
        EXPECT_EQ(e.primitive1, First(zone));
        EXPECT_EQ(e.primitive2, First(box));
    }
    // A phantom overlap must raise no contact event.
    EXPECT_TRUE(recorder.Of(kit::Event::kContact).empty());
}

struct ZoneShape
{
    // The name becomes the instance's test-name suffix, through the lambda given to the
    // instantiation.
    const char* name;
    int kind;
    // Chooses between the world's CreateBox and a body built by hand with the given primitive
    // kind.
    bool viaCreateBox;
};

class ZoneShapeTest : public EventTest, public ::testing::WithParamInterface<ZoneShape>
{
};

// A body resting wholly inside the zone overlaps it, whatever mesh the zone is made of.
TEST_P(ZoneShapeTest, ABoxRestingWhollyInsideIsReportedOnce)
{
    Ground();
    kit::RigidBody* zone = nullptr;
    if (GetParam().viaCreateBox) {
        zone = Zone({4, 4, 4}, {0, 1.5f, 0});
    } else {
        // The hand-built zone uses the case's primitive kind and a 4-unit box geometry, and it is
        // made phantom only after it has been added.
        auto body = std::make_unique<kit::RigidBody>();
        kit::PrimitiveDesc desc;
        desc.kind = GetParam().kind;
        desc.geometry = BoxGeometry({4, 4, 4});
        body->AddPrimitive(desc);
        zone = AddBox(std::move(body), {0, 1.5f, 0});
        zone->SetPhantom(true);
    }
    // Both construction paths must give a fixed body, since a zone that moved would change the
    // overlap.
    ASSERT_TRUE(zone->IsFixed());
    // The zone spans y -0.5 to 3.5, so the box resting with its centre at 0.5 is wholly inside
    // from the first step.
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    Frames(60);
    EXPECT_NEAR(box->GetPosition().y, 0.5f, 0.01f);
    const auto events = recorder.Of(kit::Event::kPhantom);
    // Resting inside the zone for 60 frames must give one enter and no leave.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].leaving);
    EXPECT_EQ(events[0].primitive1, First(zone));
    EXPECT_EQ(events[0].primitive2, First(box));
    // A zone made through CreateBox must also report the polygon-mesh kind.
    EXPECT_EQ(events[0].primitive1->GetKind(), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneShapeTest,
                         ::testing::Values(ZoneShape{"CreateBox", kit::KindPolygonMesh, true},
                                           ZoneShape{"PolygonMesh", kit::KindPolygonMesh, false},
                                           ZoneShape{"ConvexMesh", kit::KindConvexMesh, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, PinningInsideAZoneRaisesNothingAndAPinnedBodyIsSeen)
{
    Ground();
    Zone({4, 4, 4}, {0, 1.5f, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    Frames(30);
    // The single event is the zone seeing the resting box enter.
    ASSERT_EQ(recorder.events.size(), 1u);
    box->SetPinned(true);
    Frames(10);
    box->SetPinned(false);
    Frames(10);
    // Pinning and then releasing the box inside the zone must add no leave or re-enter event.
    EXPECT_EQ(recorder.events.size(), 1u);

    // Pinned in mid-air before it ever moved: the fixed zone still sees it.
    kit::RigidBody* high = Zone({4, 4, 4}, {20, 10, 0});
    auto body = MakeBox(1.0f, 10.0f);
    kit::RigidBody* held = body.get();
    // The box is pinned before it is added, so neither it nor the zone ever moves. Even so, the
    // enter event must arrive within two frames.
    held->SetPinned(true);
    AddBox(std::move(body), {20, 10, 0});
    Frames(2);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].primitive1, First(high));
    EXPECT_EQ(recorder.events[1].primitive2, First(held));
    EXPECT_FALSE(recorder.events[1].leaving);
}

TEST_F(EventTest, TwoPinnedBoxesThatTouchRaiseNoContactEvent)
{
    kit::RigidBody* a = AddBox(1.0f, 10.0f, {0, 5, 0});
    // The unit boxes sit 0.9 apart on x, so they overlap by 0.1.
    kit::RigidBody* b = AddBox(1.0f, 10.0f, {0.9f, 5, 0});
    a->SetPinned(true);
    b->SetPinned(true);
    physics->RegisterBodyEvents(a, kit::Event::kContact, 0.0f, 1.0f);
    physics->RegisterBodyEvents(b, kit::Event::kContact, 0.0f, 1.0f);
    Frames(5);
    EXPECT_TRUE(recorder.events.empty());
    Physics::PrimitivePairs pairs;
    // No contact event is raised, and the two pinned boxes are not listed as an intersecting pair
    // at all.
    EXPECT_TRUE(physics->GetIntersectingPairs(pairs).empty());
}

// A phantom primitive on a moving body passes through a resting box without pushing it, while the
// body's solid primitive rests on the ground.
TEST_F(EventTest, AMixedBodysPhantomOverlapsWithoutPushing)
{
    Ground();
    kit::RigidBody* bystander = AddBox(1.0f, 10.0f, {2, 0.5f, 0});
    Frames(30);
    const qwVector3 before = bystander->GetPosition();
    auto mixed = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc solid;
    solid.geometry = BoxGeometry({1, 1, 1});
    solid.mass = 10.0f;
    mixed->AddPrimitive(solid);
    // Starts as a copy of the solid primitive's description and then changes only the offset, the
    // mass and the phantom flag. The phantom therefore lands at x 2, where the bystander rests.
    kit::PrimitiveDesc zone = solid;
    zone.local.position = {2, 0, 0};
    zone.mass = 0.0f;
    zone.phantom = true;
    kit::Primitive* phantom = mixed->AddPrimitive(zone);
    AddBox(std::move(mixed), {0, 4, 0});
    Frames(60);
    // The mixed body was added last, so it is owned.back(). Its solid box must rest on the ground
    // at 0.5.
    EXPECT_NEAR(owned.back()->GetPosition().y, 0.5f, 0.02f);
    // The bystander may move at most 0.002, so the phantom box must not push it.
    EXPECT_NEAR((bystander->GetPosition() - before).Length(), 0.0f, 0.002f);
    const auto events = recorder.Of(kit::Event::kPhantom);
    ASSERT_GE(events.size(), 1u);
    const auto withBystander = std::count_if(events.begin(), events.end(), [&](const kit::Event& e) {
        return e.primitive1 == phantom && e.primitive2 == First(bystander);
    });
    // Exactly one event pairs the phantom with the bystander: the enter while it rests there.
    EXPECT_EQ(withBystander, 1);
}

TEST_F(EventTest, ABodyDestroyedWhileItsEventsArePendingDropsThem)
{
    Ground();
    // Two zones around two boxes: four enter events in the same step. The first destroys both
    // boxes, one after the other.
    Zone({4, 4, 4}, {0, 1.5f, 0});
    Zone({3, 3, 3}, {0, 1.0f, 0});
    AddBox(1.0f, 10.0f, {-0.6f, 0.5f, 0});
    AddBox(1.0f, 10.0f, {0.6f, 0.5f, 0});
    // Resizing owned to one keeps only the ground. The first event therefore destroys both boxes,
    // and the three pending events that name them must not be delivered.
    recorder.then = [&](const kit::Event&) { owned.resize(1); };
    Frames(5);
    ASSERT_EQ(recorder.events.size(), 1u);
    Frames(5);
    // Later frames must not report leaves for the destroyed boxes either.
    EXPECT_EQ(recorder.events.size(), 1u);
    Physics::PrimitivePairs pairs;
    physics->GetIntersectingPairs(pairs);
    EXPECT_TRUE(pairs.empty());
}

TEST_F(EventTest, ABodyDestroyedInsideAZoneLeavesWithoutAnEvent)
{
    Ground();
    kit::RigidBody* zone = Zone({4, 4, 4}, {0, 1.5f, 0});
    AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    Frames(5);
    ASSERT_EQ(recorder.events.size(), 1u);
    // Destroys the box that is resting inside the zone.
    owned.pop_back();
    Frames(5);
    EXPECT_EQ(recorder.events.size(), 1u);
    // A new body in the same place is a new pair.
    AddBox(1.0f, 10.0f, {0, 0.5f, 0});
    Frames(5);
    // The new box at the same spot must produce a fresh enter event, naming the zone and the new
    // box.
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].primitive1, First(zone));
    EXPECT_EQ(recorder.events[1].primitive2, First(owned.back().get()));
}

// ---- Overlap list ----

TEST_F(EventTest, IntersectingPairsListSolidsAndPhantomsUntilTheySeparate)
{
    kit::RigidBody* ground = Ground();
    // A mixed body: a solid box resting on the ground and a phantom box beside it over a zone.
    auto body = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.geometry = BoxGeometry({1, 1, 1});
    desc.mass = 10.0f;
    kit::Primitive* mixedSolid = body->AddPrimitive(desc);
    // The same description is reused for a massless phantom box 3 along x, which sits over the
    // zone centred at (3, 1, 0).
    desc.local.position = {3, 0, 0};
    desc.mass = 0.0f;
    desc.phantom = true;
    kit::Primitive* mixedPhantom = body->AddPrimitive(desc);
    kit::RigidBody* mixed = AddBox(std::move(body), {0, 0.5f, 0});
    kit::RigidBody* zone = Zone({2, 2, 2}, {3, 1.0f, 0});
    // A plain box inside a second zone.
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {-4, 0.5f, 0});
    // Zone2 spans y -0.5 to 2.5, so it both contains the box and dips into the ground.
    kit::RigidBody* zone2 = Zone({3, 3, 3}, {-4, 1.0f, 0});
    Frames(30);

    Physics::PrimitivePairs pairs;
    // The container passed in is filled and then returned by reference.
    Physics::PrimitivePairs& same = physics->GetIntersectingPairs(pairs);
    EXPECT_EQ(&same, &pairs);
    // Matches a pair in either order.
    const auto has = [&](kit::Primitive* a, kit::Primitive* b) {
        return std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) {
                   return (p.first == a && p.second == b) || (p.first == b && p.second == a);
               }) != pairs.end();
    };
    EXPECT_TRUE(has(mixedPhantom, First(zone)));
    EXPECT_TRUE(has(First(zone2), First(box)));
    EXPECT_TRUE(has(mixedSolid, First(ground)));
    EXPECT_TRUE(has(First(box), First(ground)));
    // Neither fixed zone is paired with the fixed ground, even though zone2 reaches into it.
    EXPECT_FALSE(has(First(zone), First(ground)));
    EXPECT_FALSE(has(First(zone2), First(ground)));
    for (const auto& [a, b] : pairs) {
        for (kit::Primitive* p : {a, b}) {
            // Every listed primitive is a polygon or convex mesh with an owning body, which holds
            // for the box-shaped ground too.
            EXPECT_TRUE(p->GetKind() == kit::KindPolygonMesh || p->GetKind() == kit::KindConvexMesh);
            ASSERT_NE(p->GetRigidBody(), nullptr);
        }
    }
    // The phantom-phantom pair names the body that joined the world first first.
    const auto pp = std::find_if(pairs.begin(), pairs.end(),
                                 [&](const auto& p) { return p.first == mixedPhantom && p.second == First(zone); });
    ASSERT_NE(pp, pairs.end());
    EXPECT_EQ(pp->second, First(zone));
    EXPECT_TRUE(pp->first->IsPhantom() && pp->second->IsPhantom());
    // The mixed body joined the world before the zone, so its phantom is first in the pair.
    EXPECT_EQ(pp->first->GetRigidBody(), mixed);

    // Lifting the box takes it out of both zone2 and the ground. A single frame must be enough to
    // drop both pairs, while the mixed body's ground pair stays.
    box->SetPosition({-4, 30, 0});
    Frames(1);
    physics->GetIntersectingPairs(pairs);
    EXPECT_FALSE(has(First(zone2), First(box)));
    EXPECT_FALSE(has(First(box), First(ground)));
    EXPECT_TRUE(has(mixedSolid, First(ground)));
}

// ---- Determinism ----

std::vector<std::string> RunZoneScene()
{
    // Both runs start with no leftover accumulated time and a fresh world, so their steps line up.
    Physics::SetAccumulatorForTest(0.0f);
    Physics physics;
    Recorder recorder;
    physics.GetActiveSubspace()->RegisterEventCallback(kit::Event::kPhantom, &recorder);
    physics.GetActiveSubspace()->RegisterEventCallback(kit::Event::kContact, &recorder);
    physics.AddPlane(0.0f, {0, 1, 0});
    std::vector<std::unique_ptr<kit::RigidBody>> bodies;
    std::vector<kit::RigidBody*> all;
    for (int z = 0; z < 5; ++z) {
        kit::RigidBody* zone = physics.CreateBox(3, 2, 3);
        // Zone z sits at x = (z%3)·2-2, y = 1.5+1.5z and z = (z/3)·1.5. For example, z 4 gives (0,
        // 7.5, 1.5).
        zone->SetPosition({float(z % 3) * 2.0f - 2.0f, 1.5f + float(z) * 1.5f, float(z / 3) * 1.5f});
        zone->SetPhantom(true);
        all.push_back(zone);
    }
    for (int i = 0; i < 20; ++i) {
        bodies.push_back(MakeBox(0.6f, 5.0f));
        physics.AddRigidBody(bodies.back().get(),
                             {float(i % 4) - 1.5f, 3.0f + float(i) * 0.8f, float((i / 4) % 3) - 1.0f + 0.01f * i},
                             qwQuaternion());
        physics.RegisterBodyEvents(bodies.back().get(), kit::Event::kContact, 0.0f, 1.0f);
        all.push_back(bodies.back().get());
    }
    // Zones get indices 0 to 4 and boxes 5 to 24. Any primitive not in the map, which here is the
    // plane, prints as "plane".
    std::map<const kit::Primitive*, int> index;
    for (size_t i = 0; i < all.size(); ++i)
        index[all[i]->GetPrimitives()[0].get()] = int(i);
    for (int f = 0; f < 120; ++f)
        physics.StepOnce(physics.GetFixedStep(), physics.GetSubsteps());
    std::vector<std::string> out;
    for (const kit::Event& e : recorder.events) {
        const auto name = [&](const kit::Primitive* p) {
            return index.count(p) ? std::to_string(index[p]) : std::string("plane");
        };
        // Each string is the type number, the sign and the two primitive names, for example a type
        // followed by "+3/12".
        out.push_back(std::to_string(e.type) + Sign(e) + name(e.primitive1) + "/" + name(e.primitive2));
    }
    return out;
}

TEST(EventSequence, TwentyBodiesAndFiveZonesGiveTheSameEventsTwice)
{
    const std::vector<std::string> first = RunZoneScene();
    const std::vector<std::string> second = RunZoneScene();
    EXPECT_EQ(first, second);
    const auto count = [&](const std::string& prefix) {
        // rfind with position 0 matches only at the start of the string, so a prefix selects one
        // type number and one sign.
        return std::count_if(first.begin(), first.end(), [&](const auto& s) { return s.rfind(prefix, 0) == 0; });
    };
    EXPECT_GT(count("5+"), 5);
    EXPECT_GT(count("5-"), 0);
    EXPECT_GT(count("2+"), 20);
}

// ---- Substeps ----

struct SubstepCase
{
    int32_t asked;
    int32_t used;
};

class SubstepTest : public PhysicsTest, public ::testing::WithParamInterface<SubstepCase>
{
};

TEST_P(SubstepTest, CountsAreClampedWithOneLineForAValueOutside)
{
    struct Counter : kit::Action
    {
        // Counts every Apply call, so one frame must call it once per substep in use.
        void Apply(float, double) override { ++calls; }
        int calls = 0;
    } counter;
    physics->AddAction(&counter);
    // Capture starts before SetSubsteps, so any warning about the requested count is collected.
    qw::DiagnosticsCapture capture;
    physics->SetSubsteps(GetParam().asked);
    EXPECT_EQ(physics->GetSubsteps(), GetParam().used);
    Frames(1);
    EXPECT_EQ(counter.calls, GetParam().used);
    const bool outside = GetParam().asked != GetParam().used;
    // A value outside the accepted range must write exactly one diagnostic line, and a value
    // inside it none.
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), outside ? 1 : 0);
    // The counter lives on this stack frame, so it is removed before it goes out of scope.
    physics->RemoveAction(&counter);
}

// The accepted range is 1 to 16: 1000000 and 17 clamp to 16, while 0 and -5 clamp to 1.
INSTANTIATE_TEST_SUITE_P(Counts, SubstepTest,
                         ::testing::Values(SubstepCase{1000000, 16}, SubstepCase{17, 16}, SubstepCase{16, 16},
                                           SubstepCase{3, 3}, SubstepCase{1, 1}, SubstepCase{0, 1},
                                           SubstepCase{-5, 1}));

} // namespace
