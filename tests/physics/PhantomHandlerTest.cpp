// Phantom watchers: what a zone hears when a body passes through it, which object and type a
// watcher is given, removing watchers, and watchers that change the handler or the world.

#include <string>
#include <vector>

#include "tests/physics/PhysicsTestUtil.h"

#include "physics/PhantomHandler.h"
#include "physics/PhysicalObject.h"
#include "physics/base/PhysicsEnvironment.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/Events.h"

namespace {

using physics_test::MakeBox;

// One recorded watcher call, holding the eight callback arguments in order, so tests can compare
// them after the dispatch.
struct Heard
{
    // +1 on entering and -1 on leaving, as the tests below expect.
    int direction;
    int32_t otherType;
    PhysicalObject* object1;
    PhysicalObject* object2;
    bool phantom1;
    bool phantom2;
    kit::Primitive* primitive1;
    kit::Primitive* primitive2;
};

// Besides the physics world, the fixture serves as the environment's object finder. It answers
// with the `PhysicalObject`s registered through `Own`.
class PhantomHandlerTest : public PhysicsTest, public IPhysicsObjects
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The finder is registered after the base set-up and cleared before the base tear-down, so
        // no lookup reaches a fixture that is gone.
        PhysicsEnvironment::Get().SetObjects(this);
    }
    void TearDown() override
    {
        PhysicsEnvironment::Get().SetObjects(nullptr);
        PhysicsTest::TearDown();
    }

    // The objects of this test own the bodies they are listed with.
    PhysicalObject* FindObject(kit::RigidBody* body) override
    {
        // A linear search over `owners`. A body never passed to `Own` yields null, which the tests
        // use for unowned participants.
        for (const auto& [b, object] : owners)
            if (b == body)
                return object;
        return nullptr;
    }

    PhantomHandler& Handler() { return *physics->GetPhantomHandler(); }
    // Watchers are keyed by primitive, so tests watch a body through its first primitive.
    static kit::Primitive* First(const kit::RigidBody* body) { return body->GetPrimitives()[0].get(); }

    kit::RigidBody* Zone(const qwVector3& size, const qwVector3& at)
    {
        // A box made phantom: the falling test shows bodies passing through it and raising enter
        // and leave events.
        kit::RigidBody* zone = physics->CreateBox(size.x, size.y, size.z);
        zone->SetPosition(at);
        zone->SetPhantom(true);
        return zone;
    }
    PhysicalObject& Own(kit::RigidBody* body, int32_t type)
    {
        // `objects` owns each `PhysicalObject` for the whole test. `owners` keeps the raw body and
        // object pair that `FindObject` searches.
        objects.push_back(std::make_unique<PhysicalObject>());
        objects.back()->SetType(type);
        owners.emplace_back(body, objects.back().get());
        return *objects.back();
    }
    PhantomWatcher::Callback Listener(std::vector<Heard>& into)
    {
        // The callback captures `into` by reference, so the vector has to outlive every dispatch
        // that can reach this watcher.
        return [&into](int direction, int32_t type, PhysicalObject* o1, PhysicalObject* o2, bool ph1, bool ph2,
                       kit::Primitive* p1, kit::Primitive* p2) {
            into.push_back(Heard{direction, type, o1, o2, ph1, ph2, p1, p2});
        };
    }
    // Builds a phantom event directly, so dispatch can be tested without stepping the world.
    // `leaving` selects direction -1.
    static kit::Event PhantomEvent(kit::Primitive* p1, kit::Primitive* p2, bool leaving = false)
    {
        kit::Event e;
        e.type = kit::Event::kPhantom;
        e.primitive1 = p1;
        e.primitive2 = p2;
        e.leaving = leaving;
        return e;
    }

    std::vector<std::unique_ptr<PhysicalObject>> objects;
    std::vector<std::pair<kit::RigidBody*, PhysicalObject*>> owners;
};

TEST_F(PhantomHandlerTest, ABoxFallingThroughAZoneIsHeardEnteringAndLeaving)
{
    kit::RigidBody* zone = Zone({4, 4, 4}, {0, 5, 0});
    // A second, distant zone checks that a watcher hears only its own primitive's events.
    kit::RigidBody* elsewhere = Zone({4, 4, 4}, {30, 5, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 10, 0});
    PhysicalObject& boxObject = Own(box, 7);
    std::vector<Heard> heard, other;
    Handler().AddWatcher(First(zone), Listener(heard), 0);
    Handler().AddWatcher(First(elsewhere), Listener(other), 0);
    // Sixty steps let the box fall from y 10 into the zone and out below it.
    Frames(60);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].direction, +1);
    EXPECT_EQ(heard[1].direction, -1);
    for (const Heard& h : heard) {
        EXPECT_EQ(h.otherType, 7);
        // The zone has no owner, so `object1` is null. `object2` is the box's object, and its type
        // 7 is the one passed.
        EXPECT_EQ(h.object1, nullptr);
        EXPECT_EQ(h.object2, &boxObject);
        EXPECT_TRUE(h.phantom1);
        EXPECT_FALSE(h.phantom2);
        EXPECT_EQ(h.primitive1, First(zone));
        EXPECT_EQ(h.primitive2, First(box));
    }
    EXPECT_TRUE(other.empty());
}

// Hand-built events: which objects and which type a watcher of primitive 1 is given.
struct TypeCase
{
    const char* name;
    // When false, the fixture unregisters itself as finder before dispatch, so no object can be
    // found.
    bool finder;
    // Any negative value leaves the body without an object.
    int32_t type1; // -1: primitive 1's body has no object
    int32_t type2;
    // Whether primitive 1's body stays phantom. The second body is always a solid box.
    bool phantom1;
    int32_t expectedType;
};

class PhantomTypeTest : public PhantomHandlerTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(PhantomTypeTest, TheOtherObjectsTypeIsTheNonZonesType)
{
    const TypeCase& c = GetParam();
    kit::RigidBody* one = Zone({2, 2, 2}, {0, 0, 0});
    // `Zone` always makes the body phantom; this line resets it for cases with a solid first
    // participant.
    one->SetPhantom(c.phantom1);
    kit::RigidBody* two = AddBox(1.0f, 10.0f, {10, 0, 0});
    PhysicalObject* o1 = c.type1 >= 0 ? &Own(one, c.type1) : nullptr;
    PhysicalObject* o2 = c.type2 >= 0 ? &Own(two, c.type2) : nullptr;
    if (!c.finder)
        PhysicsEnvironment::Get().SetObjects(nullptr);
    std::vector<Heard> heard;
    Handler().AddWatcher(First(one), Listener(heard), 0);
    // `leaving` is true, so the single call carries direction -1.
    Handler().HandleEvent(PhantomEvent(First(one), First(two), true));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].direction, -1);
    EXPECT_EQ(heard[0].otherType, c.expectedType);
    EXPECT_EQ(heard[0].object1, c.finder ? o1 : nullptr);
    EXPECT_EQ(heard[0].object2, c.finder ? o2 : nullptr);
    EXPECT_EQ(heard[0].phantom1, c.phantom1);
    EXPECT_FALSE(heard[0].phantom2);
}

// The cases show the rule. With a phantom first body the type comes from the second body's object;
// with a solid first body it comes from the first body's object. A missing object or a missing
// finder gives 0.
INSTANTIATE_TEST_SUITE_P(Objects, PhantomTypeTest,
                         ::testing::Values(TypeCase{"ZoneAndVehicle", true, -1, 1, true, 1},
                                           TypeCase{"OwnedZoneAndVehicle", true, 4, 1, true, 1},
                                           TypeCase{"NoFinder", false, 4, 1, true, 0},
                                           TypeCase{"NeitherOwned", true, -1, -1, true, 0},
                                           TypeCase{"SolidFirst", true, 3, 1, false, 3},
                                           TypeCase{"SolidFirstUnowned", true, -1, 1, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhantomHandlerTest, AWatcherOfBothParticipantsIsCalledTwiceAndOtherTypesAreIgnored)
{
    kit::RigidBody* zone = Zone({2, 2, 2}, {0, 0, 0});
    std::vector<Heard> heard;
    Handler().AddWatcher(First(zone), Listener(heard), 0);
    // Both sides of the event are the watched primitive, so its watcher fires once for each side.
    Handler().HandleEvent(PhantomEvent(First(zone), First(zone)));
    EXPECT_EQ(heard.size(), 2u);
    kit::Event contact = PhantomEvent(First(zone), First(zone));
    // The same pair sent as a contact event is not a phantom event and reaches no watcher.
    contact.type = kit::Event::kContact;
    Handler().HandleEvent(contact);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(PhantomHandlerTest, RemovedWatchersAreNeverCalledAgain)
{
    kit::RigidBody* zone = Zone({2, 2, 2}, {0, 0, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {10, 0, 0});
    std::vector<Heard> first, second;
    Handler().AddWatcher(First(zone), Listener(first), 0);
    Handler().AddWatcher(First(zone), Listener(second), 0);
    // One call removes every watcher of the primitive, not just the last one added.
    Handler().RemoveWatcher(First(zone));
    EXPECT_EQ(Handler().GetWatcherCount(), 0u);
    Handler().HandleEvent(PhantomEvent(First(zone), First(box)));
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());

    Handler().AddWatcher(First(zone), Listener(first), 0);
    // `Clear` also removes watchers that were added after an earlier removal.
    Handler().Clear();
    Handler().HandleEvent(PhantomEvent(First(zone), First(box)));
    EXPECT_TRUE(first.empty());
}

TEST_F(PhantomHandlerTest, WatchersChangedInsideACallbackFollowTheDispatchRules)
{
    kit::RigidBody* zone = Zone({2, 2, 2}, {0, 0, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {10, 0, 0});
    std::vector<std::string> log;
    // Builds a watcher that only logs its name, to show the order in which watchers are called.
    const auto named = [&](const char* name) {
        return [&log, name](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool, kit::Primitive*,
                            kit::Primitive*) { log.push_back(name); };
    };
    // The first watcher removes the zone's watchers (the second among them) and adds a late one.
    Handler().AddWatcher(
        First(zone), [&](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool, kit::Primitive*, kit::Primitive*) {
            log.push_back("first");
            // Removing during dispatch takes effect for the event in progress: "second",
            // registered after "first", is skipped.
            Handler().RemoveWatcher(First(zone));
            // A watcher added during dispatch does not run for the current event, only for the
            // next one.
            Handler().AddWatcher(First(zone), named("late"), 0);
        });
    Handler().AddWatcher(First(zone), named("second"), 0);
    Handler().HandleEvent(PhantomEvent(First(zone), First(box)));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    Handler().HandleEvent(PhantomEvent(First(zone), First(box)));
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

// The hook grabs a load that touches it from inside the dispatch: the world takes new constraints
// between steps.
TEST_F(PhantomHandlerTest, WatchersThatAddConstraintsLeaveTheStepSound)
{
    kit::RigidBody* zone = Zone({4, 4, 4}, {0, 5, 0});
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 10, 0});
    kit::RigidBody* anchor = AddBox(1.0f, 10.0f, {5, 10, 0});
    // The anchor is pinned, so the constraints can hold the box up against gravity.
    anchor->SetPinned(true);
    std::vector<std::unique_ptr<kit::Constraint>> made;
    Handler().AddWatcher(First(zone), [&](int direction, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                          kit::Primitive*, kit::Primitive* other) {
        // Constraints are made only on entry. Without this check, the leave event would add a
        // second pair.
        if (direction != 1)
            return;
        // `other` is the box's primitive, and its body is tied to the anchor.
        auto point = std::make_unique<kit::PointToPointConstraint>(*other->GetRigidBody(), anchor);
        point->Finish();
        // Each constraint goes into a group created from inside the dispatch. The world has to
        // accept these between steps without disturbing the step in progress.
        kit::ConstraintGroup* group = physics->CreateConstraintGroup();
        group->AddConstraint(std::move(point));
        auto distance = std::make_unique<kit::DistanceConstraint>(*other->GetRigidBody(), anchor);
        distance->Finish();
        physics->CreateConstraintGroup()->AddConstraint(std::move(distance));
    });
    Frames(60);
    // Held by the anchor: it never leaves the zone.
    EXPECT_GT(box->GetPosition().y, 0.0f);
    // A finite position shows that the step stayed numerically sound with constraints added
    // mid-dispatch.
    EXPECT_TRUE(kit::IsFinite(box->GetPosition()));
}

TEST_F(PhantomHandlerTest, DestroyedBodiesTakeTheirWatchersAndEventsAlong)
{
    // A zone on a body of its own that goes while watched.
    auto zoneBody = MakeBox(2.0f, 0.0f);
    zoneBody->SetPhantom(true);
    // Handed to `AddBox`, so the zone body ends up last among the bodies the fixture holds.
    kit::RigidBody* zone = AddBox(std::move(zoneBody), {0, 1, 0});
    std::vector<Heard> heard;
    Handler().AddWatcher(First(zone), Listener(heard), 0);
    EXPECT_EQ(Handler().GetWatcherCount(), 1u);
    // Destroying the zone's body is expected to remove its watcher at once.
    owned.pop_back();
    EXPECT_EQ(Handler().GetWatcherCount(), 0u);
    // Later steps must not reach the removed watcher.
    Frames(5);
    EXPECT_TRUE(heard.empty());

    // A body destroyed by the first of two watchers of its event: the second is not called.
    kit::RigidBody* big = Zone({4, 4, 4}, {0, 10, 0});
    // This box is the last body added, so the first watcher's `pop_back` destroys it while its
    // event is being dispatched.
    AddBox(1.0f, 10.0f, {0, 10, 0});
    std::vector<std::string> log;
    Handler().AddWatcher(
        First(big), [&](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool, kit::Primitive*, kit::Primitive*) {
            log.push_back("destroyer");
            // The other participant is destroyed from inside dispatch. The rest of this event's
            // watchers have to be dropped rather than handed a destroyed primitive.
            owned.pop_back();
        });
    Handler().AddWatcher(First(big), [&](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool, kit::Primitive*,
                                         kit::Primitive*) { log.push_back("second"); });
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"destroyer"}));
}

} // namespace
