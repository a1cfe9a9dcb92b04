// Collision callbacks: what an impact reports, how often a resting contact reports, the order of
// entries, removing and clearing them, and callbacks that change the handler or the world.

#include <stdexcept>
#include <string>

#include "tests/physics/PhysicsTestUtil.h"

#include "physics/CollisionHandler.h"
#include "platform/physics/Events.h"
#include "services/base/qwDiagnostics.h"

namespace {

using physics_test::BallGeometry;
using physics_test::BoxGeometry;
using physics_test::MakeBody;
using physics_test::MakeBox;

struct Call
{
    std::string who;
    CollisionEvent event;
    int32_t user;
};

class CollisionHandlerTest : public PhysicsTest
{
protected:
    CollisionHandler& Handler() { return *physics->GetCollisionHandler(); }
    kit::EventMonitor& Monitor() { return *physics->GetEventMonitor(); }
    static kit::Primitive* First(const kit::RigidBody* body) { return body->GetPrimitives()[0].get(); }

    // A 100 kg ball of radius 0.5 whose lowest point is 5 m above the top of a fixed 2 m box.
    // The ball joins the world first, so it is primitive A of their contact.
    void DropScene()
    {
        ball = AddBox(MakeBody(BallGeometry(0.5f), 100.0f), {0, 1.0f + 0.5f + 5.0f, 0});
        box = AddBox(MakeBox(2.0f, 0.0f), {0, 0, 0});
    }
    CollisionHandler::Callback Logger(const std::string& who)
    {
        return [this, who](CollisionEvent e, int32_t user) { calls.push_back(Call{who, e, user}); };
    }
    int CountOf(const std::string& who) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.who == who; }));
    }

    kit::RigidBody* ball = nullptr;
    kit::RigidBody* box = nullptr;
    std::vector<Call> calls;
};

TEST_F(CollisionHandlerTest, ADropReportsTheImpactOnceToEachSideInOrder)
{
    DropScene();
    Handler().AddCallback(First(box), Logger("box"), 2);
    Handler().AddCallback(First(ball), Logger("ball"), 1);
    for (int f = 0; f < 90 && calls.empty(); ++f)
        Frames(1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].who, "ball");
    EXPECT_EQ(calls[1].who, "box");
    EXPECT_EQ(calls[0].user, 1);
    EXPECT_EQ(calls[1].user, 2);
    const CollisionEvent& a = calls[0].event;
    const CollisionEvent& b = calls[1].event;
    EXPECT_TRUE(a.isA);
    EXPECT_FALSE(b.isA);
    EXPECT_TRUE(a.filled);
    EXPECT_EQ(a.primitiveA, First(ball));
    EXPECT_EQ(a.primitiveB, First(box));
    // sqrt(2 g h) for 5 m: the speed before the contact pushed back.
    EXPECT_NEAR(a.impactSpeed, 9.9f, 9.9f * 0.05f);
    // The ball's own velocity as it struck, though the box has stopped it by the callbacks; the
    // fixed box has none.
    EXPECT_NEAR(a.velocityA.y, -9.9f, 9.9f * 0.05f);
    EXPECT_EQ(a.velocityB, qwVector3());
    EXPECT_NEAR(a.contactNormal.x, 0.0f, 0.05f);
    EXPECT_NEAR(a.contactNormal.y, 1.0f, 0.05f);
    EXPECT_NEAR(a.contactNormal.z, 0.0f, 0.05f);
    EXPECT_NEAR(a.contactPoint.y, 1.0f, 0.02f);
    EXPECT_LE(std::fabs(a.contactPoint.x), 1.0f);
    EXPECT_LE(std::fabs(a.contactPoint.z), 1.0f);
    EXPECT_EQ(a.massA, 100.0f);
    EXPECT_EQ(a.massB, 0.0f);
    EXPECT_EQ(b.impactSpeed, a.impactSpeed);
    EXPECT_EQ(b.contactPoint, a.contactPoint);
    EXPECT_EQ(b.contactNormal, a.contactNormal);
    EXPECT_EQ(b.primitiveA, a.primitiveA);
}

TEST_F(CollisionHandlerTest, ARestingContactReportsOncePerStepAndNeverWithoutAStep)
{
    DropScene();
    Frames(90);
    ASSERT_NEAR(ball->GetPosition().y, 1.5f, 0.02f);
    Handler().AddCallback(First(ball), Logger("ball"), 0);
    Handler().AddCallback(First(box), Logger("box"), 0);
    Frames(30);
    EXPECT_EQ(CountOf("ball"), 30);
    EXPECT_EQ(CountOf("box"), 30);
    for (const Call& c : calls)
        EXPECT_LT(c.event.impactSpeed, 0.5f);
    Physics::SetAccumulatorForTest(0.0f);
    EXPECT_FALSE(physics->Step(0.01f));
    EXPECT_EQ(calls.size(), 60u);
}

// Where an impact is reported must not depend on which body joined the world first: a fast body
// sinks centimetres into the other within a substep, and each body's own point is the other's
// deepest one.
struct ContactPlaceCase
{
    const char* label;
    bool ontoFixedBox; // a ball dropped 5 m onto a fixed box, else two balls meeting head on
    bool moverFirst;   // the dropped ball (or the left ball) joins the world first
};

class ContactPlaceTest : public CollisionHandlerTest, public ::testing::WithParamInterface<ContactPlaceCase>
{
};

TEST_P(ContactPlaceTest, TheReportedPointIsTheSameWhicheverBodyCameFirst)
{
    const ContactPlaceCase& c = GetParam();
    kit::RigidBody* first = nullptr;
    if (c.ontoFixedBox) {
        auto dropBall = [&] { return AddBox(MakeBody(BallGeometry(0.5f), 100.0f), {0, 1.0f + 0.5f + 5.0f, 0}); };
        auto fixedBox = [&] { return AddBox(MakeBox(2.0f, 0.0f), {0, 0, 0}); };
        first = c.moverFirst ? dropBall() : fixedBox();
        c.moverFirst ? fixedBox() : dropBall();
    } else {
        physics->SetGravity(0, 0, 0);
        auto ball = [&](float x, float speed) {
            kit::RigidBody* b = AddBox(MakeBody(BallGeometry(0.5f), 100.0f), {x, 0, 0});
            b->SetLinearVelocity({speed, 0, 0});
            return b;
        };
        // They meet between two substeps, each sinking centimetres into the other.
        first = c.moverFirst ? ball(-3.1f, 10.0f) : ball(3.1f, -10.0f);
        c.moverFirst ? ball(3.1f, -10.0f) : ball(-3.1f, 10.0f);
    }
    Handler().AddCallback(First(first), Logger("first"), 0);
    for (int f = 0; f < 90 && calls.empty(); ++f)
        Frames(1);
    ASSERT_EQ(calls.size(), 1u);
    const qwVector3 at = calls[0].event.contactPoint;
    if (c.ontoFixedBox) {
        EXPECT_NEAR(at.y, 1.0f, 0.02f); // the box's top face
    } else {
        EXPECT_NEAR(at.x, 0.0f, 0.02f); // halfway: the balls are alike
        EXPECT_NEAR(at.y, 0.0f, 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, ContactPlaceTest,
                         ::testing::Values(ContactPlaceCase{"BallFirstOntoFixedBox", true, true},
                                           ContactPlaceCase{"FixedBoxFirstUnderBall", true, false},
                                           ContactPlaceCase{"LeftBallFirst", false, true},
                                           ContactPlaceCase{"RightBallFirst", false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Two registrations on one primitive (a level and a script, say): both fire in order, and one
// removal takes them all; the box's own entry is untouched.
TEST_F(CollisionHandlerTest, EntriesOfOnePrimitiveFireInOrderAndGoTogether)
{
    DropScene();
    Frames(90);
    Handler().AddCallback(First(ball), Logger("first"), 10);
    Handler().AddCallback(First(ball), Logger("second"), 20);
    Handler().AddCallback(First(box), Logger("box"), 30);
    Frames(1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].who, "first");
    EXPECT_EQ(calls[0].user, 10);
    EXPECT_EQ(calls[1].who, "second");
    EXPECT_EQ(calls[1].user, 20);
    EXPECT_EQ(calls[2].who, "box");

    Handler().RemoveCallbacks(First(ball));
    EXPECT_EQ(Handler().GetEntryCount(), 1u);
    EXPECT_FALSE(Monitor().IsRegistered(*ball, kit::Event::kContact));
    calls.clear();
    Frames(3);
    EXPECT_EQ(CountOf("first"), 0);
    EXPECT_EQ(CountOf("second"), 0);
    EXPECT_EQ(CountOf("box"), 3);
}

// A body of two boxes side by side resting on a slab: each contact names its own primitive.
TEST_F(CollisionHandlerTest, EachPrimitiveOfABodyKeepsItsOwnEntries)
{
    AddBox(MakeBox(10.0f, 0.0f), {0, -5, 0});
    auto body = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.geometry = BoxGeometry({1, 1, 1});
    desc.mass = 5.0f;
    desc.local.position = {-1, 0, 0};
    kit::Primitive* left = body->AddPrimitive(desc);
    desc.local.position = {1, 0, 0};
    kit::Primitive* right = body->AddPrimitive(desc);
    kit::RigidBody* pair = AddBox(std::move(body), {0, 0.5f, 0});
    Frames(30);
    ASSERT_NEAR(pair->GetPosition().y, 0.5f, 0.02f);
    std::vector<std::pair<std::string, kit::Primitive*>> seen;
    const auto log = [&](const std::string& who) {
        return [&seen, who](CollisionEvent e, int32_t) { seen.emplace_back(who, e.isA ? e.primitiveA : e.primitiveB); };
    };
    Handler().AddCallback(left, log("left"), 0);
    Handler().AddCallback(right, log("right"), 0);
    Frames(1);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& [who, primitive] : seen)
        EXPECT_EQ(primitive, who == "left" ? left : right) << who;

    Handler().RemoveCallbacks(left);
    EXPECT_TRUE(Monitor().IsRegistered(*pair, kit::Event::kContact));
    seen.clear();
    Frames(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "right");
    EXPECT_EQ(seen[1].first, "right");
}

// A fixed body of two triangle meshes: the library names a triangle, not the mesh, in their
// contacts, and each contact must still name the mesh it touched.
TEST_F(CollisionHandlerTest, ContactsOnAFixedBodyOfSeveralMeshesNameTheRightMesh)
{
    auto slabs = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindPolygonMesh;
    desc.geometry = BoxGeometry({4, 1, 4});
    desc.local.position = {-3, 0, 0};
    kit::Primitive* left = slabs->AddPrimitive(desc);
    desc.local.position = {3, 0, 0};
    kit::Primitive* right = slabs->AddPrimitive(desc);
    kit::RigidBody* fixed = AddBox(std::move(slabs), {0, 0, 0});
    ASSERT_TRUE(fixed->IsFixed());
    for (float x : {3.5f, -2.5f})
        AddBox(MakeBody(BallGeometry(0.5f), 10.0f), {x, 2.0f, 0.5f});
    Handler().AddCallback(left, Logger("left"), 0);
    Handler().AddCallback(right, Logger("right"), 0);
    Frames(30);
    ASSERT_GT(CountOf("left"), 0);
    ASSERT_GT(CountOf("right"), 0);
    for (const Call& c : calls) {
        EXPECT_EQ(c.event.isA ? c.event.primitiveA : c.event.primitiveB, c.who == "left" ? left : right);
        EXPECT_EQ(c.event.contactPoint.x < 0.0f, c.who == "left");
    }
}

TEST_F(CollisionHandlerTest, ClearAndRemovingWithoutAnEntryUnregisterBodiesLeftWithout)
{
    DropScene();
    Handler().AddCallback(First(ball), Logger("ball"), 0);
    Handler().AddCallback(First(box), Logger("box"), 0);
    Handler().AddCallback(First(box), Logger("box"), 0);
    Handler().Clear();
    EXPECT_EQ(Handler().GetEntryCount(), 0u);
    EXPECT_FALSE(Monitor().IsRegistered(*ball, kit::Event::kContact));
    EXPECT_FALSE(Monitor().IsRegistered(*box, kit::Event::kContact));
    Frames(90);
    EXPECT_TRUE(calls.empty());

    // Registered by someone else, with no entry here: removing the none it has lets it go.
    physics->RegisterBodyEvents(ball, kit::Event::kContact, 0.0f, 1.0f);
    Handler().RemoveCallbacks(First(ball));
    EXPECT_FALSE(Monitor().IsRegistered(*ball, kit::Event::kContact));
    Handler().RemoveCallbacks(nullptr);
}

TEST_F(CollisionHandlerTest, EventsOfTheWrongTypeOrWithoutBodiesAreHandledAsSuch)
{
    DropScene();
    Handler().AddCallback(First(ball), Logger("ball"), 0);
    kit::Event event;
    event.type = kit::Event::kPhantom;
    event.primitive1 = First(ball);
    event.primitive2 = First(box);
    Handler().HandleEvent(event);
    EXPECT_TRUE(calls.empty());

    // A hand-built event naming one primitive only: no speed and no mass for the missing side.
    event.type = kit::Event::kContact;
    event.primitive2 = nullptr;
    event.velocity1 = {0, -5, 0};
    event.velocity2 = {0, 5, 0};
    event.normal = {0, 1, 0};
    Handler().HandleEvent(event);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event.impactSpeed, 0.0f);
    EXPECT_EQ(calls[0].event.velocityA, qwVector3());
    EXPECT_EQ(calls[0].event.massA, 100.0f);
    EXPECT_EQ(calls[0].event.massB, 0.0f);
    EXPECT_TRUE(calls[0].event.isA);

    const CollisionEvent none = CollisionHandler::BuildEvent(kit::Event{});
    EXPECT_EQ(none.impactSpeed, 0.0f);
    EXPECT_EQ(none.massA, 0.0f);
    EXPECT_EQ(none.massB, 0.0f);
    EXPECT_TRUE(none.filled);
}

TEST_F(CollisionHandlerTest, CallbacksThatChangeEntriesOrThrowLeaveDispatchSound)
{
    DropScene();
    kit::Primitive* p = First(ball);
    std::vector<std::string> log;
    Handler().AddCallback(
        p,
        [&](CollisionEvent, int32_t) {
            log.push_back("thrower");
            throw std::runtime_error("boom");
        },
        0);
    Handler().AddCallback(
        p,
        [&](CollisionEvent, int32_t) {
            log.push_back("remover");
            // Takes out the thrower, itself and the victim in one call, and adds a late entry.
            Handler().RemoveCallbacks(p);
            Handler().AddCallback(
                p, [&](CollisionEvent, int32_t) { log.push_back("late"); }, 0);
        },
        0);
    Handler().AddCallback(
        p, [&](CollisionEvent, int32_t) { log.push_back("victim"); }, 0);
    kit::Event event;
    event.type = kit::Event::kContact;
    event.primitive1 = p;
    event.primitive2 = First(box);
    qw::DiagnosticsCapture capture;
    Handler().HandleEvent(event);
    EXPECT_EQ(log, (std::vector<std::string>{"thrower", "remover"}));
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1);
    EXPECT_NE(capture.output.find("boom"), std::string::npos);
    log.clear();
    Handler().HandleEvent(event);
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
    EXPECT_TRUE(Monitor().IsRegistered(*ball, kit::Event::kContact));
}

TEST_F(CollisionHandlerTest, ABodyDestroyedInACallbackTakesTheRestOfItsEventsAlong)
{
    DropScene();
    Handler().AddCallback(
        First(ball),
        [&](CollisionEvent, int32_t) {
            calls.push_back(Call{"ball", {}, 0});
            owned.erase(owned.begin()); // the ball
        },
        0);
    Handler().AddCallback(First(box), Logger("box"), 0);
    Frames(90);
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(CountOf("ball"), 1);
    EXPECT_EQ(CountOf("box"), 0);
    EXPECT_EQ(Handler().GetEntryCount(), 1u);
}

TEST_F(CollisionHandlerTest, ADestroyedBodysEntriesNeverReachALaterBody)
{
    DropScene();
    Handler().AddCallback(First(ball), Logger("old"), 0);
    owned.erase(owned.begin());
    EXPECT_EQ(Handler().GetEntryCount(), 0u);
    kit::RigidBody* again = AddBox(MakeBody(BallGeometry(0.5f), 100.0f), {0, 2.0f, 0});
    Handler().AddCallback(First(again), Logger("new"), 0);
    Frames(30);
    EXPECT_EQ(CountOf("old"), 0);
    EXPECT_GT(CountOf("new"), 0);
}

} // namespace
