// The rules by which a rigid-body record becomes a body: which geometry collides, what is shown,
// how primitives are found and collected, the constraint records, and what damaged records give.

#include <cmath>
#include <set>

#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwDiagnostics.h"
#include "tests/physics/ObjectTestUtil.h"

namespace {

using content::ModelBuilder;

// Counts every match of what in text, overlapping ones included, because each search restarts one
// character after the last hit: "aa" in "aaa" counts 2. The tests use it to check that a
// diagnostic was written exactly once.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Gives the largest vertex x of a primitive whose geometry is a mesh, or -1 when it is not a mesh.
// A box of size {1, 1, 1} gives 0.5 and one of {2, 2, 2} gives 1.0, so the result tells which box
// the collision geometry was made from.
float MaxX(const kit::Primitive& p)
{
    auto* mesh = dynamic_cast<const kit::MeshGeometry*>(p.GetGeometry());
    float x = -1.0f;
    // A geometry that is not a mesh iterates over an empty vector, which leaves x at -1.
    for (const qwVector3& v : mesh ? mesh->GetVertices() : std::vector<qwVector3>{})
        x = std::max(x, v.x);
    return x;
}

// ---- Simulation geometry ----

struct GeometryCase
{
    // Used only to name the test instance.
    const char* label;
    // Written into the record's simulationGeometry field.
    int value;
    int kind; // 0: no primitive
    // True when the collision geometry is expected to come from the "Proxy" box rather than from
    // the record's own "Part" box.
    bool proxy;
};

class SimulationGeometryTest : public ObjectTest, public ::testing::WithParamInterface<GeometryCase>
{
};

// For each simulationGeometry value, checks whether a primitive is made, which kind it is and
// which box it comes from. By the table, 0, 2 and 4 give a convex hull of the body's own box, 3
// gives a convex hull of the proxy, 5 and 6 give polygon meshes of the own box and of the proxy,
// and 7 and -1 give no primitive.
TEST_P(SimulationGeometryTest, ChoosesTheCollisionGeometryAndItsKind)
{
    const GeometryCase& c = GetParam();
    ModelBuilder m;
    m.AddBox("Part", {1, 1, 1});
    m.AddBox("Proxy", {2, 2, 2});
    QM_HavokRigidBody& record = m.AddBody("Part", 1.0f, {0, 1, 0});
    record.simulationGeometry = c.value;
    // The proxy name is set in every case, but only values 3 and 6 are expected to use it.
    record.geometryProxyName = "Proxy";
    auto object = Build(m);
    PhysicsBody* body = object->FindBody("Part");
    ASSERT_NE(body, nullptr);
    // A body with no primitive is still placed in the active subspace.
    EXPECT_EQ(body->GetRigidBody()->GetSubspace(), physics->GetActiveSubspace());
    if (c.kind == 0) {
        EXPECT_TRUE(body->GetPrimitives().empty());
        EXPECT_TRUE(body->GetRigidBody()->GetPrimitives().empty());
        return;
    }
    ASSERT_EQ(body->GetPrimitives().size(), 1u);
    const kit::Primitive& p = *body->GetPrimitives()[0]->GetPrimitive();
    EXPECT_EQ(p.GetKind(), c.kind);
    // 1.0 can only come from the size-2 "Proxy" box and 0.5 only from the size-1 "Part" box.
    EXPECT_FLOAT_EQ(MaxX(p), c.proxy ? 1.0f : 0.5f);
    // The primitive takes the name of the geometry it was built from, not the name of the record.
    EXPECT_EQ(body->GetPrimitives()[0]->GetName(), c.proxy ? "Proxy" : "Part");
    // Whatever collides, the record's own geometry is what is shown.
    EXPECT_EQ(body->GetModel()->GetChildCount(), 1u);
}

// Each instance is named by its label, for example SimulationGeometryTest/Values/ProxyConvex.
INSTANTIATE_TEST_SUITE_P(Values, SimulationGeometryTest,
                         ::testing::Values(GeometryCase{"Zero", 0, kit::KindConvexMesh, false},
                                           GeometryCase{"Two", 2, kit::KindConvexMesh, false},
                                           GeometryCase{"ProxyConvex", 3, kit::KindConvexMesh, true},
                                           GeometryCase{"Four", 4, kit::KindConvexMesh, false},
                                           GeometryCase{"OwnPolygons", 5, kit::KindPolygonMesh, false},
                                           GeometryCase{"ProxyPolygons", 6, kit::KindPolygonMesh, true},
                                           GeometryCase{"Seven", 7, 0, false}, GeometryCase{"Negative", -1, 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

class BodyRulesTest : public ObjectTest
{
};

// "Ghost" has no geometry of its name. "Empty" has four vertices and an empty face list. Both
// still give a body, with no primitive, no display child, and a rigid body in the active subspace.
TEST_F(BodyRulesTest, MissingOrFacelessGeometryGivesABodyWithoutPrimitive)
{
    ModelBuilder m;
    m.AddBody("Ghost", 1.0f, {0, 3, 0});
    m.AddMesh("Empty", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {});
    m.AddBody("Empty", 1.0f, {2, 3, 0});
    auto object = Build(m);
    for (const char* name : {"Ghost", "Empty"}) {
        PhysicsBody* body = object->FindBody(name);
        ASSERT_NE(body, nullptr) << name;
        EXPECT_TRUE(body->GetPrimitives().empty()) << name;
        EXPECT_EQ(body->GetModel()->GetChildCount(), 0u) << name;
        EXPECT_EQ(body->GetRigidBody()->GetSubspace(), physics->GetActiveSubspace()) << name;
    }
}

// The body's own box and its child's proxy both resolve to the geometry "Twin", so the body holds
// two primitives with the same name. Lookup by name returns only the first, while the lookups by
// pointer still find the second.
TEST_F(BodyRulesTest, FindPrimitiveAnswersTheFirstOfTwoWithOneName)
{
    ModelBuilder m;
    m.AddBox("Twin", {1, 1, 1});
    QM_HavokRigidBody& twin = m.AddBody("Twin", 1.0f, {0, 1, 0});
    QM_HavokRigidBody& child = m.AddChild(twin, "TwinChild");
    // Value 3 makes the child collide with a convex hull of its proxy, here the parent's own box.
    child.simulationGeometry = 3;
    child.geometryProxyName = "Twin";
    auto object = Build(m);
    PhysicsBody* body = object->FindBody("Twin");
    ASSERT_EQ(body->GetPrimitives().size(), 2u);
    EXPECT_EQ(body->GetPrimitives()[1]->GetName(), "Twin");
    // Of two primitives with one name, the one earlier in the list is returned, both from the body
    // and from the whole object.
    EXPECT_EQ(body->FindPrimitive("Twin"), body->GetPrimitives()[0]->GetPrimitive());
    EXPECT_EQ(object->FindPrimitive("Twin"), body->GetPrimitives()[0]->GetPrimitive());
    // The name match is case-sensitive.
    EXPECT_EQ(body->FindPrimitive("twin"), nullptr);
    EXPECT_TRUE(body->OwnsPrimitive(body->GetPrimitives()[1]->GetPrimitive()));
    // Lookup by pointer reaches the second primitive even though lookup by name cannot.
    EXPECT_EQ(object->FindBodyByPrimitive(body->GetPrimitives()[1]->GetPrimitive()), body);
    EXPECT_TRUE(object->OwnsRigidBodyOrPrimitive(body->GetPrimitives()[1]->GetPrimitive()));
    EXPECT_EQ(object->FindBodyByModel(body->GetRenderObject()), body);
}

// ---- Collecting primitives ----

struct CollectCase
{
    // Used only to name the test instance.
    const char* label;
    // Passed to ForEachPrimitive to include phantom, non-colliding primitives.
    bool phantoms;
    // Passed to ForEachPrimitive to include primitives that have no display object or whose
    // display is switched off.
    bool unrendered;
    // Names of the primitives that ForEachPrimitive is expected to return.
    std::set<std::string> expected;
};

class CollectPrimitivesTest : public ObjectTest, public ::testing::WithParamInterface<CollectCase>
{
};

// A solid shown primitive, a phantom shown one, a solid one shown by nothing and a solid one whose
// display is switched off.
TEST_P(CollectPrimitivesTest, FlagsSelectPhantomsAndUnrenderedPrimitives)
{
    ModelBuilder m;
    m.AddBox("Mix", {1, 1, 1});
    m.AddBox("Ghosty", {0.5f, 0.5f, 0.5f}, {0, 1, 0});
    m.AddBox("HiddenHull", {0.5f, 0.5f, 0.5f}, {1, 0, 0});
    m.AddBox("Off", {0.5f, 0.5f, 0.5f}, {-1, 0, 0});
    QM_HavokRigidBody& mix = m.AddBody("Mix", 1.0f, {0, 1, 0});
    // A child with disableCollisions set becomes the phantom primitive.
    m.AddChild(mix, "Ghosty").disableCollisions = 1;
    // No geometry is named "Hidden", so this child has nothing to display. With value 3 it
    // collides with a hull of "HiddenHull", and its primitive takes that name.
    QM_HavokRigidBody& hidden = m.AddChild(mix, "Hidden");
    hidden.simulationGeometry = 3;
    hidden.geometryProxyName = "HiddenHull";
    m.AddChild(mix, "Off");
    auto object = Build(m);
    PhysicsBody* body = object->FindBody("Mix");
    // The primitives follow the order of the records: Mix, Ghosty, HiddenHull, Off. Index 3 is
    // therefore "Off".
    ASSERT_EQ(body->GetPrimitives().size(), 4u);
    // This switches off only the display of "Off". Its primitive still collides.
    body->GetPrimitives()[3]->GetDisplayObject()->SetRenderFlag(false);

    const CollectCase& c = GetParam();
    std::vector<kit::Primitive*> found;
    object->ForEachPrimitive(found, c.phantoms, c.unrendered);
    std::set<std::string> names;
    for (kit::Primitive* p : found)
        for (const auto& prim : body->GetPrimitives())
            if (prim->GetPrimitive() == p)
                names.insert(prim->GetName());
    EXPECT_EQ(found.size(), names.size());
    EXPECT_EQ(names, c.expected);

    std::vector<qw3DObject*> shown;
    body->CollectDisplayObjects(shown);
    // "Off" still counts here although its render flag is off. The phantom "Ghosty" and
    // "HiddenHull", which has no display object, do not count.
    EXPECT_EQ(shown.size(), 2u); // the solid ones with a display object
}

// Without flags only "Mix" is returned. The phantom flag adds "Ghosty", and the unrendered flag
// adds both "HiddenHull" and "Off".
INSTANTIATE_TEST_SUITE_P(Flags, CollectPrimitivesTest,
                         ::testing::Values(CollectCase{"Neither", false, false, {"Mix"}},
                                           CollectCase{"Phantoms", true, false, {"Mix", "Ghosty"}},
                                           CollectCase{"Unrendered", false, true, {"Mix", "HiddenHull", "Off"}},
                                           CollectCase{"Both", true, true, {"Mix", "Ghosty", "HiddenHull", "Off"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Collision meshes ----

TEST_F(BodyRulesTest, CollisionMeshesAddressMoreThan65536VerticesAndSkipBadFaces)
{
    const std::vector<content::Vec3> corners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    std::vector<content::Vec3> vertices;
    // Cycles through the eight corners 70000 times, so the valid indices run from 0 to 69999.
    // Index 65537 is corner 65537 % 8 = 1.
    for (int i = 0; i < 70000; ++i)
        vertices.push_back(corners[size_t(i % 8)]);
    ModelBuilder m;
    // {0, 65537, 2} needs indices wider than 16 bits. {0, 2, 70000} goes past the end and {-1, 0,
    // 1} goes below zero. {4, 5, 6} is ordinary.
    m.AddMesh("Big", vertices, {{0, 65537, 2}, {0, 2, 70000}, {-1, 0, 1}, {4, 5, 6}});
    QM_HavokRigidBody& record = m.AddBody("Big", 1.0f, {0, 2, 0});
    // Value 5 keeps the record's own faces as a polygon mesh, so the indices reach the geometry
    // unchanged.
    record.simulationGeometry = 5;
    qw::DiagnosticsCapture capture;
    auto object = Build(m);
    PhysicsBody* body = object->FindBody("Big");
    ASSERT_EQ(body->GetPrimitives().size(), 1u);
    auto* mesh = dynamic_cast<const kit::MeshGeometry*>(body->GetPrimitives()[0]->GetPrimitive()->GetGeometry());
    ASSERT_NE(mesh, nullptr);
    // Both bad faces are dropped whole, and 65537 is kept exactly as given.
    EXPECT_EQ(mesh->GetIndices(), (std::vector<std::uint32_t>{0, 65537, 2, 4, 5, 6}));
    // The two dropped faces are reported together in a single line with their count, not in one
    // line per face.
    EXPECT_EQ(Occurrences(capture.output, "\"Big\": 2 faces with a vertex index outside"), 1u) << capture.output;
}

// ---- Constraint records ----

class ConstraintRecordTest : public ObjectTest
{
protected:
    // Builds one object that every constraint test shares. A is turned by its node transform, and
    // A, B and C are each given mass 2. Six good records follow, one of each kind, then six
    // records whose required bodies are missing or unknown.
    void SetUp() override
    {
        ObjectTest::SetUp();
        ModelBuilder m;
        m.AddBox("A", {1, 1, 1});
        m.AddBody("A", 2.0f, {0, 2, 0}).nodeTM = content::MakeNodeTM("A", {0, 2, 0}, 0.5f);
        m.AddBox("B", {1, 1, 1});
        m.AddBody("B", 2.0f, {2, 2, 0});
        m.AddBox("C", {1, 1, 1});
        m.AddBody("C", 2.0f, {0, 4, 0});
        // All joints go into the group "Joints", whose threshold is 0.25.
        QM_HavokConstraintSolver& s = m.AddSolver("Joints", 0.25f);
        // Both ends lie at the same world point {1, 2, 0}, which is midway between A and B.
        QM_HavokLimitedPtToPt& limited = m.AddLimitedPoint(s, "Lim", "A", "B", {1, 2, 0}, {1, 2, 0});
        limited.twistLimits[0] = 0.1f;
        limited.twistLimits[1] = 0.4f;
        limited.perpendicularLimits[0] = -0.2f;
        limited.perpendicularLimits[1] = 0.3f;
        limited.parallelLimits[0] = 0.0f;
        limited.parallelLimits[1] = 0.5f;
        QM_HavokWheelConstraint& wheel = m.AddWheel(s, "Whl", "A", "C", {0, 3, 0}, {1, 0, 0}, {0, 1, 0});
        wheel.angularSpeed = 5.0f;
        wheel.gain = 2.0f;
        m.AddHinge(s, "Hng", "A", "B", {1, 2, 0}, {0, 0, 1});
        m.AddPointToPoint(s, "P2P", "B", "C", {-1, 1, 0}, {1, -1, 0});
        // The empty first body name turns the ragdoll into a joint between C and the world.
        m.AddRagdoll(s, "Rag", "", "C", {0, 5, 0}, {0, 1, 0}, {1, 0, 0});
        m.AddPrismatic(s, "Pri", "A", "C", {0, 1, 0}, 0.0f, 1.0f);
        // Records whose required bodies are missing.
        m.AddHinge(s, "NoBody", "Nobody", "B", {0, 0, 0}, {0, 0, 1});
        m.AddPointToPoint(s, "HalfP2P", "A", "Nobody", {0, 0, 0}, {0, 0, 0});
        m.AddRagdoll(s, "NoRag", "A", "", {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
        m.AddPrismatic(s, "NoPri", "A", "", {1, 0, 0}, 0.0f, 1.0f);
        m.AddLimitedPoint(s, "NoLim", "", "B", {0, 0, 0}, {0, 0, 0});
        m.AddWheel(s, "NoWhl", "Nobody", "", {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        // Only the build's diagnostics are captured. The output is kept for the tests to search.
        qw::DiagnosticsCapture capture;
        object = Build(m);
        output = capture.output;
    }
    void TearDown() override
    {
        // The object is released before the base fixture's own teardown runs.
        object.reset();
        ObjectTest::TearDown();
    }

    std::unique_ptr<PhysicalObject> object;
    std::string output;
};

// Controllers appear in the order of their records, and none is made for the six broken records.
// Only the wheel, hinge and prismatic controllers return their joint from GetConstraint, though
// every one of them owns one.
TEST_F(ConstraintRecordTest, EachKindGetsItsJointInTheGroupAndItsController)
{
    struct Expected
    {
        const char* name;
        const char* className;
        int type;
        bool offersConstraint;
    };
    // The type numbers are 0 for hinge, 2 for point, 3 for limited point, 4 for wheel, 5 for
    // prismatic and 6 for ragdoll.
    const Expected expected[] = {{"Lim", "LimitedPointController", 3, false}, {"Whl", "WheelController", 4, true},
                                 {"Hng", "HingeController", 0, true},         {"P2P", "PointController", 2, false},
                                 {"Rag", "RagdollController", 6, false},      {"Pri", "PrismaticController", 5, true}};
    ASSERT_EQ(object->GetControllers().size(), 6u);
    kit::ConstraintGroup* group = object->FindConstraintGroup("Joints");
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->GetThreshold(), 0.25f);
    // One joint per controller, and the free slide the record itself adds.
    EXPECT_EQ(group->GetConstraints().size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        const Controller& c = *object->GetControllers()[i];
        EXPECT_EQ(c.GetName(), expected[i].name);
        EXPECT_STREQ(c.GetClassName(), expected[i].className);
        EXPECT_EQ(c.GetType(), expected[i].type);
        EXPECT_EQ(c.GetGroup(), group);
        EXPECT_EQ(c.GetSubspace(), physics->GetActiveSubspace()) << c.GetName();
        kit::Constraint* joint = c.GetOwnedConstraint();
        ASSERT_NE(joint, nullptr) << c.GetName();
        EXPECT_TRUE(joint->IsAttached()) << c.GetName();
        EXPECT_EQ(c.GetConstraint(), expected[i].offersConstraint ? joint : nullptr) << c.GetName();
        EXPECT_EQ(object->FindController(expected[i].name), &c);
    }
    auto* ragdoll = object->FindController("Rag");
    // An empty body name gives no first body, and the joint is attached to the world instead.
    EXPECT_EQ(ragdoll->GetBody1(), nullptr);
    EXPECT_TRUE(ragdoll->GetOwnedConstraint()->IsWorldJoint());
    // The broken records are dropped without any diagnostic containing "No", so none of them is
    // named.
    EXPECT_EQ(output.find("No"), std::string::npos) << output;
    // Steps the world for 30 frames with every joint attached.
    Frames(30);
}

// The record asks for an angular speed of 5 and a gain of 2, yet the motor starts off at speed 0,
// with suspension limits of ±0.1 and a target speed of 0.
TEST_F(ConstraintRecordTest, WheelMotorIsOffWhateverTheRecordSays)
{
    auto* wheel = dynamic_cast<WheelController*>(object->FindController("Whl"));
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->GetWheel()->IsMotorOn());
    EXPECT_EQ(wheel->GetWheel()->GetMotorSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(wheel->GetWheel()->GetSuspensionMin(), -0.1f);
    EXPECT_FLOAT_EQ(wheel->GetWheel()->GetSuspensionMax(), 0.1f);
    EXPECT_EQ(wheel->GetTargetSpeed(), 0.0f);
}

// The ends are made relative to each body by subtracting its position only: {1, 2, 0} − {0, 2, 0}
// = {1, 0, 0} for A, and {1, 2, 0} − {2, 2, 0} = {-1, 0, 0} for B. Each limit pair is mirrored, so
// the new min is minus the old max and the new max is minus the old min: twist [0.1, 0.4] becomes
// [-0.4, -0.1].
TEST_F(ConstraintRecordTest, LimitedPointEndsMoveByTheBodyPositionOnlyAndItsLimitsFlip)
{
    auto* controller = dynamic_cast<LimitedPointController*>(object->FindController("Lim"));
    ASSERT_NE(controller, nullptr);
    auto* joint = static_cast<kit::LimitedPointConstraint*>(controller->GetOwnedConstraint());
    // A is turned, but only its position is taken off the end.
    EXPECT_EQ(joint->GetFrameA().position, qwVector3(1, 0, 0));
    EXPECT_EQ(joint->GetFrameB().position, qwVector3(-1, 0, 0));
    using P = kit::LimitedPointConstraint;
    EXPECT_FLOAT_EQ(joint->GetMin(P::Twist), -0.4f);
    EXPECT_FLOAT_EQ(joint->GetMax(P::Twist), -0.1f);
    EXPECT_FLOAT_EQ(joint->GetMin(P::Perpendicular), -0.3f);
    EXPECT_FLOAT_EQ(joint->GetMax(P::Perpendicular), 0.2f);
    EXPECT_FLOAT_EQ(joint->GetMin(P::Parallel), -0.5f);
    EXPECT_FLOAT_EQ(joint->GetMax(P::Parallel), 0.0f);
    // The perpendicular and parallel ranges are equally wide: the first wins.
    EXPECT_EQ(controller->GetWidestPair(), 1);
    EXPECT_FLOAT_EQ(controller->GetWidestMin(), -0.3f);
    EXPECT_FLOAT_EQ(controller->GetWidestMax(), 0.2f);
}

TEST_F(ConstraintRecordTest, HingeControllerStartsWithItsDefaults)
{
    auto* hinge = dynamic_cast<HingeController*>(object->FindController("Hng"));
    ASSERT_NE(hinge, nullptr);
    // These are the values a newly built hinge controller has before anything sets them.
    EXPECT_TRUE(hinge->GetLockWhenIdle());
    EXPECT_TRUE(hinge->GetStopAtLimits());
    EXPECT_FALSE(hinge->IsLocked());
    EXPECT_EQ(hinge->GetBaseSpeed(), 5.0f);
    EXPECT_EQ(hinge->GetGainFactor(), 1.0f);
    EXPECT_EQ(hinge->GetMotorGain(), 40.0f);
    EXPECT_EQ(hinge->GetSpeed(), 5.0f);
    EXPECT_EQ(hinge->GetTolerance(), 0.01f);
    // Unlimited as created.
    float min = 1, max = 1;
    hinge->GetLimits(min, max);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(max, 0.0f);
}

TEST_F(ConstraintRecordTest, NamedSpringWithoutASpringAnswersNothing)
{
    // With no spring behind it, every getter answers zero or null, and SetRestLength returns
    // without effect.
    SpringNamedAction none("Loose", nullptr);
    EXPECT_EQ(none.GetRestLength(), 0.0f);
    none.SetRestLength(3.0f);
    EXPECT_EQ(none.GetBodyA(), nullptr);
    EXPECT_EQ(none.GetBodyB(), nullptr);
    EXPECT_EQ(none.GetWorldEndA(), qwVector3());
    EXPECT_EQ(none.GetWorldEndB(), qwVector3());
}

// ---- Springs by type ----

struct SpringCase
{
    const char* label;
    // Passed to AddSpring. 0 is compression, 1 extension, 2 both and 3 neither.
    std::uint8_t type;
    // True when the spring is expected to pull the weight upward.
    bool pulls; // while stretched
};

class SpringTypeTest : public ObjectTest, public ::testing::WithParamInterface<SpringCase>
{
};

// The weight hangs 1.5 m below a fixed top on a spring of rest length 1: stretched from the start.
TEST_P(SpringTypeTest, AStretchedSpringPullsOnlyWhenItActsOnExtension)
{
    ModelBuilder m;
    m.AddBox("Top", {0.2f, 0.2f, 0.2f});
    // A mass of 0 makes "Top" a fixed anchor.
    m.AddBody("Top", 0.0f, {0, 10, 0});
    m.AddBox("Weight", {0.2f, 0.2f, 0.2f});
    m.AddBody("Weight", 10.0f, {0, 8.5f, 0});
    m.AddSpring("Spring", "Top", "Weight", {0, 0, 0}, {0, 0, 0}, 1.0f, 2000.0f, 0.0f, GetParam().type);
    auto object = Build(m);
    ASSERT_NE(object->FindSpring("Spring"), nullptr);
    EXPECT_EQ(object->GetActions().size(), 1u);
    EXPECT_EQ(object->GetActions()[0]->GetSubspace(), physics->GetActiveSubspace());
    Run(*object, 10); // a third of a second
    // A positive value means the weight has moved down from where it started.
    const float fall = 8.5f - object->FindBody("Weight")->GetRigidBody()->GetPosition().y;
    // Free fall would drop it 0.54 m.
    if (GetParam().pulls)
        EXPECT_LT(fall, 0.0f);
    else
        EXPECT_NEAR(fall, 0.5f * 9.8f / 9.0f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Types, SpringTypeTest,
                         ::testing::Values(SpringCase{"Compression", 0, false}, SpringCase{"Extension", 1, true},
                                           SpringCase{"Both", 2, true}, SpringCase{"Neither", 3, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Damaged records ----

struct BadCase
{
    const char* label;
    // Breaks the freshly added record, and for some cases adds geometry to the builder as well.
    void (*damage)(ModelBuilder&, QM_HavokRigidBody&);
    // Text that must appear exactly once in the build's diagnostics.
    const char* line;
};

class BadRecordTest : public ObjectTest, public ::testing::WithParamInterface<BadCase>
{
};

// Whatever the damage, the build must report it once and still make a body with finite position,
// friction and elasticity and a unit rotation. The body must stay finite after 30 steps.
TEST_P(BadRecordTest, BuildsASafeBodyAndSaysSoOnce)
{
    ModelBuilder m;
    m.AddBox("Odd", {1, 1, 1});
    QM_HavokRigidBody& record = m.AddBody("Odd", 1.0f, {0, 3, 0});
    GetParam().damage(m, record);
    // Capture starts after the damage and before Build, so only diagnostics from the build are
    // counted.
    qw::DiagnosticsCapture capture;
    auto object = Build(m);
    EXPECT_EQ(Occurrences(capture.output, GetParam().line), 1u) << capture.output;
    PhysicsBody* body = object->FindBody("Odd");
    ASSERT_NE(body, nullptr);
    kit::RigidBody& rigid = *body->GetRigidBody();
    EXPECT_TRUE(kit::IsFinite(rigid.GetPosition()));
    EXPECT_TRUE(std::isfinite(rigid.GetFriction()));
    EXPECT_TRUE(std::isfinite(rigid.GetElasticity()));
    const qwQuaternion r = rigid.GetRotation();
    // Squared quaternion length of 1 within 1e-5, so neither a NaN nor a scaled transform is
    // carried into the rotation.
    EXPECT_NEAR(r.w * r.w + r.v.LengthSquared(), 1.0f, 1e-5f);
    Run(*object, 30);
    EXPECT_TRUE(kit::IsFinite(rigid.GetPosition()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordTest,
    ::testing::Values(
        BadCase{"NanMass", [](ModelBuilder&, QM_HavokRigidBody& r) { r.mass = NAN; }, "has a mass that is not"},
        BadCase{"NegativeMass", [](ModelBuilder&, QM_HavokRigidBody& r) { r.mass = -4.0f; }, "has a mass that is not"},
        BadCase{"NanFriction", [](ModelBuilder&, QM_HavokRigidBody& r) { r.friction = INFINITY; },
                "friction or elasticity that is not finite"},
        BadCase{"NanTransform", [](ModelBuilder&, QM_HavokRigidBody& r) { r.nodeTM.rows[1][1] = NAN; },
                "is not finite; the identity"},
        BadCase{"ScaledTransform",
                [](ModelBuilder&, QM_HavokRigidBody& r) {
                    // Multiplies each entry of the upper-left 3×3 block by 2.5, which is the case
                    // the diagnostic calls scaled or skewed.
                    for (int row = 0; row < 3; ++row)
                        for (int k = 0; k < 3; ++k)
                            r.nodeTM.rows[row][k] *= 2.5f;
                },
                "is scaled or skewed"},
        BadCase{"FlatMesh",
                [](ModelBuilder& m, QM_HavokRigidBody& r) {
                    // All four vertices have y = 0, so both faces lie in one plane. With value 3
                    // the body collides with the convex hull of this proxy, which has no volume.
                    m.AddMesh("Flat", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 1, 2}, {1, 3, 2}});
                    r.simulationGeometry = 3;
                    r.geometryProxyName = "Flat";
                },
                "encloses no volume"}),
    [](const auto& info) { return std::string(info.param.label); });

// A massless record is not fixed during the build. It is only marked to be fixed, and the first
// Update fixes it and clears the mark, so the checks must come before and after that call.
TEST_F(BodyRulesTest, MasslessRecordAsksToBeFixedAndIsFixedByTheUpdate)
{
    ModelBuilder m;
    m.AddBox("Anchor", {1, 1, 1});
    m.AddBody("Anchor", 0.0f, {0, 3, 0});
    auto object = Build(m);
    PhysicsBody* body = object->FindBody("Anchor");
    EXPECT_TRUE(body->GetFixOnUpdate());
    EXPECT_FALSE(body->GetRigidBody()->IsFixed());
    body->Update();
    EXPECT_TRUE(body->GetRigidBody()->IsFixed());
    EXPECT_FALSE(body->GetFixOnUpdate());
}

} // namespace
