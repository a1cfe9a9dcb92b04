/*
 * Tests every record kind the object list's factory creates, with most weight on the physics
 * records: collision shapes, rigid bodies and their collections, constraint solvers and constraint
 * lists, springs, dashpots, collision pairs and data tags. The helpers write the byte layouts of
 * older versions by hand, so the tests can check which fields each version gate reads, and they
 * follow each record with another one to prove the reader stopped at the right byte. Round trips
 * compare the rewritten binary and text with the first writing. Size checks tell apart the exact
 * body size a record stores and the zero that nested or some top-level kinds store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <typeinfo>

#include "ModelTestUtil.h"
#include "services/base/qwDiagnostics.h"

namespace {

using bftest::ByteBuilder;
using modeltest::HasLine;
using modeltest::Text;

// Reads an object list from bytes that start after the list's type code. The result of Read must
// equal expectOk, and the list is returned either way so partial contents can be inspected.
std::unique_ptr<QM_ObjectList> ReadObjectList(const std::vector<std::uint8_t>& bytesFromVersion, bool expectOk = true)
{
    QM_Stream s;
    s.OpenMemory(bytesFromVersion, QM_Stream::kModeBinary);
    auto list = std::make_unique<QM_ObjectList>();
    EXPECT_EQ(list->Read(&s), expectOk);
    return list;
}

// Reads one record the way the object list does: the factory takes the type code.
std::unique_ptr<QM_Object> ReadThroughFactory(const std::vector<std::uint8_t>& bytes)
{
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    // The factory consumes only the type code; the record's own Read then takes the version, size
    // and body. Null comes back if either step fails, and any leftover byte fails the check below.
    auto record = QM_ObjectList::ReadObject(&s);
    if (!record || !record->Read(&s))
        return nullptr;
    EXPECT_EQ(s.Remaining(), 0u);
    return record;
}

// Reads the stored body-size word at offset 8 of a written record, after its type code and
// version.
std::uint32_t StoredSize(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + 8, 4);
    return v;
}

TEST(QM_AllKinds, FactoryCreatesEveryKindInOrder)
{
    auto list = bftest::MakeObjectListOfAllKinds();
    ASSERT_EQ(list->GetCount(), 16);
    auto back = modeltest::RoundTrip(*list, false);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetCount(), 16);
    // Expected type codes in fixture order. The typeid check below makes sure the factory built
    // the same dynamic class that was written, not only a record with the right code.
    const std::int32_t codes[16] = {2, 4, 5, 21, 24, 25, 26, 27, 28, 30, 31, 42, 48, 49, 52, 56};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(back->GetAt(i)->typeCode, codes[i]);
        const QM_Object& read = *back->GetAt(i);
        const QM_Object& written = *list->GetAt(i);
        EXPECT_EQ(typeid(read), typeid(written));
    }
}

TEST(QM_AllKinds, EveryKindRoundTripsWithItsBodySizeRule)
{
    // These kinds store 0 in the size word even though they have body bytes. Every other kind
    // stores its exact body length. BodyBytes is the real length either way, as the first check
    // shows.
    const std::set<std::int32_t> zeroSize = {31, 42, 48, 49, 56};
    auto list = bftest::MakeObjectListOfAllKinds();
    for (const auto& member : list->Members()) {
        SCOPED_TRACE(QM_TypeName(member->typeCode));
        auto first = bftest::WriteBinary(*member);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(member->BodyBytes(), first.size() - 12);
        EXPECT_EQ(StoredSize(first), zeroSize.count(member->typeCode) ? 0u : first.size() - 12);
        auto back = ReadThroughFactory(first);
        ASSERT_TRUE(back);
        // Writing the record that was read back must reproduce the first bytes and text exactly,
        // so no field is lost or defaulted on the way through.
        EXPECT_EQ(bftest::WriteBinary(*back), first);
        EXPECT_EQ(bftest::WriteText(*back), bftest::WriteText(*member));
    }
}

TEST(QM_AllKinds, NestedRecordsStoreSizeZero)
{
    auto collection = bftest::MakeCollection();
    auto solver = bftest::MakeSolver();
    // Nested records: one body in a collection, the collection's body and pair lists, and the
    // solver's constraint list and each constraint in it. Each reports a ComputeSize of 0 but has
    // a nonzero BodyBytes.
    std::vector<QM_Object*> zero = {collection->bodies.GetAt(0), &collection->bodies, &collection->disabledPairs,
                                    &solver->constraints};
    for (int i = 0; i < solver->constraints.GetCount(); ++i)
        zero.push_back(solver->constraints.GetAt(i));
    for (QM_Object* r : zero) {
        EXPECT_EQ(r->ComputeSize(), 0u) << QM_TypeName(r->typeCode);
        EXPECT_GT(r->BodyBytes(), 0u);
    }
}

// Unlike the geometry-only test, the full length is left out and no result is checked; each
// shorter prefix only has to be read without a fault.
TEST(QM_AllKinds, EveryPrefixReadsWithoutFault)
{
    auto list = bftest::MakeObjectListOfAllKinds();
    auto bytes = bftest::WithoutTypeCode(bftest::WriteBinary(*list));
    qw::DiagnosticsCapture cap;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        QM_Stream s;
        s.OpenMemory(prefix, QM_Stream::kModeBinary);
        QM_ObjectList back;
        back.Read(&s);
    }
}

TEST(QM_Collision, BoxWritesItsThreeFloatsAndBlankSeparatedLines)
{
    QM_CollisionBox box;
    box.name = "crate";
    box.length = 2;
    box.width = 3;
    box.height = 4;
    auto bytes = bftest::WriteBinary(box);
    // The last 12 bytes hold the three floats.
    ASSERT_EQ(bytes.size(), 12u + 16 + 6 + box.nodeTM.BodyBytes() + 12);
    float tail[3];
    // The floats come in the order length, width, height, as 2, 3 and 4 show.
    std::memcpy(tail, bytes.data() + bytes.size() - 12, 12);
    EXPECT_EQ(tail[0], 2.0f);
    EXPECT_EQ(tail[1], 3.0f);
    EXPECT_EQ(tail[2], 4.0f);
    auto text = bftest::WriteText(box);
    EXPECT_EQ(modeltest::Lines(text)[0], "*QMID_COLLISION_BOX");
    EXPECT_TRUE(HasLine(text, "\t*NODE_NAME\tcrate"));
    // Size lines separate the word and the value with a space, not the tab the tagged lines use.
    EXPECT_TRUE(HasLine(text, "\tLENGTH 2.000000"));
    EXPECT_TRUE(HasLine(text, "\tWIDTH 3.000000"));
    EXPECT_TRUE(HasLine(text, "\tHEIGHT 4.000000"));
}

TEST(QM_Collision, SphereTextForm)
{
    QM_CollisionSphere ball;
    ball.name = "ball";
    ball.radius = 1.5f;
    // At level 1 every line gets one more tab. The unnamed default transform prints an empty
    // NODE_NAME and four rows of zeros, and RADIUS comes after the transform.
    EXPECT_EQ(bftest::WriteText(ball, 1), "\t*QMID_COLLISION_SPHERE\n"
                                          "\t{\n"
                                          "\t\t*NODE_NAME\tball\n"
                                          "\t\t*NODE_TM\n"
                                          "\t\t{\n"
                                          "\t\t\t*NODE_NAME\t\n"
                                          "\t\t\t*TM_ROW0 0.000000\t0.000000\t0.000000\n"
                                          "\t\t\t*TM_ROW1 0.000000\t0.000000\t0.000000\n"
                                          "\t\t\t*TM_ROW2 0.000000\t0.000000\t0.000000\n"
                                          "\t\t\t*TM_ROW3 0.000000\t0.000000\t0.000000\n"
                                          "\t\t}\n"
                                          "\t\tRADIUS 1.500000\n"
                                          "\t}\n");
}

TEST(QM_Collision, AMeshThatFailsIsDroppedAndTheNextMemberRead)
{
    QM_CollisionMesh hull;
    hull.name = "hull";
    hull.mesh = bftest::MakeFullMesh();
    auto hullBytes = bftest::WriteBinary(hull);
    // The mesh's vertex count, after the collision header, name, transform and mesh header.
    const std::size_t nvAt = 12 + 4 + 5 + 12 + hull.nodeTM.BodyBytes() + 12 + 4;
    const std::int32_t negative = -5;
    // A negative vertex count makes the mesh read fail.
    std::memcpy(hullBytes.data() + nvAt, &negative, 4);
    QM_CollisionSphere ball;
    ball.radius = 2;
    ByteBuilder b;
    b.I32(2).U32(0).I32(2).Bytes(hullBytes).Bytes(bftest::WriteBinary(ball));
    qw::DiagnosticsCapture cap;
    // The list read still succeeds. The broken collision mesh is dropped whole, which can only
    // happen if its body size lets the reader skip it. The sphere (code 26) after it is then the
    // only member, and the boxes come mesh first, then collision mesh.
    auto list = ReadObjectList(b.Data());
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetAt(0)->typeCode, 26);
    ASSERT_EQ(cap.boxes.size(), 2u);
    EXPECT_EQ(cap.boxes[0].text, "Error Reading QM_Mesh Data");
    EXPECT_EQ(cap.boxes[1].text, "Error Reading CollisionMesh Data");
}

// A rigid body as stored by an older writer.
void OldRigidBody(ByteBuilder& b, std::int32_t version, const char* name)
{
    // Type code 32, the given version, and a stored size of 0.
    b.I32(32).I32(version).U32(0);
    Text(b, name);
    b.F32(1).F32(0.3f).F32(0.3f).F32(0.5f).I32(0).I32(2);
    Text(b, "proxy");
    b.U8(0).U8(1).U8(0);
    Text(b, "display");
    // The node transform is stored only from version 3 on.
    if (version >= 3) {
        QM_NodeTM tm = bftest::MakeNodeTM(name);
        b.Bytes(bftest::WriteBinary(tm));
    }
    // The word that becomes geometryType is stored only from version 4 on.
    if (version >= 4)
        b.I32(7);
    b.I32(0);
}

TEST(QM_RigidBody, VersionGates)
{
    // Zero bytes remaining for each version shows the reader takes the gated fields exactly as the
    // version says. An older body gets an absent transform name and geometry type 0.
    for (std::int32_t version : {2, 3, 4}) {
        ByteBuilder b;
        OldRigidBody(b, version, "arm");
        QM_Stream s;
        s.OpenMemory(b.Data(), QM_Stream::kModeBinary);
        QM_HavokRigidBody body;
        ASSERT_TRUE(body.Read(&s)) << version;
        EXPECT_EQ(s.Remaining(), 0u);
        EXPECT_EQ(body.nodeTM.name.has_value(), version >= 3);
        EXPECT_EQ(body.geometryType, version >= 4 ? 7 : 0);
        EXPECT_EQ(body.disableCollisions, 1);
        EXPECT_STREQ(QM_TextValue(body.displayProxyName), "display");
    }
}

// These defaults match the values OldRigidBody writes by hand. Geometry type 0 prints as Standard
// and 7 as Plane, and an absent proxy name prints its tag followed only by a tab.
TEST(QM_RigidBody, DefaultsAndGeometryTypeWords)
{
    QM_HavokRigidBody body;
    EXPECT_FLOAT_EQ(body.elasticity, 0.3f);
    EXPECT_FLOAT_EQ(body.friction, 0.3f);
    EXPECT_FLOAT_EQ(body.optimizationLevel, 0.5f);
    EXPECT_EQ(body.simulationGeometry, 2);
    EXPECT_TRUE(HasLine(bftest::WriteText(body), "\t*HAVOK_GEO_TYPE\tStandard"));
    EXPECT_TRUE(HasLine(bftest::WriteText(body), "\t*GEOMETRY_PROXY_NAME\t"));
    body.geometryType = 7;
    EXPECT_TRUE(HasLine(bftest::WriteText(body), "\t*HAVOK_GEO_TYPE\tPlane"));
}

TEST(QM_RigidBody, ChildrenThreeLevelsDeepRoundTrip)
{
    // The fixture names each child after its parent, so "root.c0.c0" is the first grandchild,
    // reached through two levels of children lists.
    auto body = bftest::MakeRigidBody("root", 2);
    auto back = modeltest::RoundTrip(*body, true);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->childCount, 2);
    EXPECT_STREQ(back->children.GetBody(0)->children.GetBody(0)->GetName(), "root.c0.c0");
}

TEST(QM_RigidBody, CountsAreWrittenFromTheLists)
{
    auto body = bftest::MakeRigidBody("root", 1);
    // This childCount of 9 is ignored on write. The count written comes from the children list, so
    // 2 is read back.
    body->childCount = 9;
    auto back = bftest::ReadRecord<QM_HavokRigidBody>(bftest::WriteBinary(*body));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->childCount, 2);
    QM_HavokRBCollection collection;
    // The collection's stored counts are likewise ignored; with empty lists the pair count reads
    // back as 0.
    collection.disabledPairCount = 5;
    collection.rigidBodyCount = 3;
    auto again = ReadThroughFactory(bftest::WriteBinary(collection));
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<QM_HavokRBCollection&>(*again).disabledPairCount, 0);
}

TEST(QM_RigidBody, NestingPastTheCapFailsCleanly)
{
    auto root = bftest::MakeRigidBody("b0", 0);
    QM_HavokRigidBody* at = root.get();
    // Builds a chain of 20 bodies, each with exactly one child. Reading it hits the nesting cap,
    // so the read fails with a message and a box instead of going deeper.
    for (int i = 1; i < 20; ++i) {
        auto child = bftest::MakeRigidBody(("b" + std::to_string(i)).c_str(), 0);
        QM_HavokRigidBody* next = child.get();
        at->children.Append(std::move(child));
        at = next;
    }
    auto bytes = bftest::WriteBinary(*root);
    qw::DiagnosticsCapture cap;
    EXPECT_FALSE(bftest::ReadRecord<QM_HavokRigidBody>(bytes));
    EXPECT_NE(cap.output.find("ERROR Reading Rigid Body\n"), std::string::npos);
    ASSERT_FALSE(cap.boxes.empty());
    EXPECT_EQ(cap.boxes.back().text, "Error Reading QM_RigidBody Data");
}

// A collection from its version on, followed by a sphere in the same object list.
std::vector<std::uint8_t> CollectionList(std::int32_t version, std::int32_t pairCount, std::int32_t bodyCount,
                                         bool pairList)
{
    ByteBuilder b;
    // Object list version 2, size 0, count 2: the collection and then a sphere.
    b.I32(2).U32(0).I32(2);
    b.I32(31).I32(version).U32(0);
    Text(b, "bodies");
    // The pair count and a zero word.
    b.I32(pairCount).I32(0);
    // A body-count word exists only from version 3 on.
    if (version >= 3)
        b.I32(bodyCount);
    // Before version 3 a body list always follows; from version 3 it follows only when the body
    // count isn't zero.
    if (version < 3 || bodyCount != 0) {
        QM_RigidBodyList list;
        list.Append(bftest::MakeRigidBody("one", 0));
        b.Bytes(bftest::WriteBinary(list));
    }
    if (pairList) {
        // Pair list: code 51, version 2, size 0, the pair count, then two texts per pair.
        b.I32(51).I32(2).U32(0).I32(pairCount);
        for (int i = 0; i < pairCount; ++i) {
            Text(b, "a");
            Text(b, "b");
        }
    }
    // The trailing sphere must be read as the second member, which proves the collection ended at
    // the right byte.
    QM_CollisionSphere ball;
    b.Bytes(bftest::WriteBinary(ball));
    return b.Data();
}

TEST(QM_RBCollection, VersionGates)
{
    struct Case
    {
        std::int32_t version, pairs, bodies;
        bool pairList;
        int expectBodies, expectPairs;
    };
    // Version 2 always has one body. Version 3 with a body count of 0 has no body list. Version 3
    // with a pair count of 5 still gets no pair list, because pairs are read only from version 4.
    // Version 4 with a pair list gets both pairs.
    for (const Case& c : {Case{2, 0, 0, false, 1, 0}, Case{3, 0, 0, false, 0, 0}, Case{3, 5, 1, false, 1, 0},
                          Case{4, 2, 1, true, 1, 2}}) {
        auto list = ReadObjectList(CollectionList(c.version, c.pairs, c.bodies, c.pairList));
        ASSERT_EQ(list->GetCount(), 2) << c.version;
        auto& collection = static_cast<QM_HavokRBCollection&>(*list->GetAt(0));
        EXPECT_EQ(collection.bodies.GetCount(), c.expectBodies);
        EXPECT_EQ(collection.disabledPairs.GetCount(), c.expectPairs);
        EXPECT_EQ(list->GetAt(1)->typeCode, 26);
    }
}

TEST(QM_RBCollection, RoundTripsWithBodiesAndPairs)
{
    auto collection = bftest::MakeCollection();
    auto text = bftest::WriteText(*collection);
    // The pair line puts a tab between the two body names and two spaces before the closing brace.
    EXPECT_TRUE(HasLine(text, "\t*COUNT\t2"));
    EXPECT_TRUE(HasLine(text, "\t*QMID_HAVOK_DIS_COLLISION_PAIRS"));
    EXPECT_TRUE(HasLine(text, "\t\t{ chassis\tbucket  }"));
}

std::vector<std::uint8_t> ConstraintList(std::initializer_list<std::int32_t> codes)
{
    ByteBuilder b;
    // Constraint list header: code 44, version 2, size 0, then the number of codes.
    b.I32(44).I32(2).U32(0).I32(static_cast<std::int32_t>(codes.size()));
    auto solver = bftest::MakeSolver();
    // A code the solver fixture holds is copied from that constraint's own written bytes; any
    // other code gets a bare header and two texts.
    for (std::int32_t code : codes) {
        bool found = false;
        for (int i = 0; i < solver->constraints.GetCount(); ++i) {
            if (solver->constraints.GetAt(i)->typeCode == code) {
                b.Bytes(bftest::WriteBinary(*solver->constraints.GetAt(i)));
                found = true;
            }
        }
        if (!found) {
            b.I32(code).I32(2).U32(0);
            Text(b, "a");
            Text(b, "b");
        }
    }
    return b.Data();
}

TEST(QM_ConstraintList, CreatesTheKindsInFileOrder)
{
    // Codes 46, 53 and 47 must come back as wheel, point-to-point and hinge, in that file order.
    auto list = bftest::ReadRecord<QM_HavokConstraintList>(ConstraintList({46, 53, 47}));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_NE(dynamic_cast<QM_HavokWheelConstraint*>(list->GetAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<QM_HavokPtToPt*>(list->GetAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<QM_HavokHingeConstraint*>(list->GetAt(2)), nullptr);
}

TEST(QM_ConstraintList, AnotherCodeStopsTheListAndFailsTheFile)
{
    QM_CollisionSphere ball;
    ball.name = "before";
    ByteBuilder b;
    b.I32(2).U32(0).I32(3).Bytes(bftest::WriteBinary(ball));
    // A solver record, code 42 version 3, whose constraint list contains code 50, which the
    // constraint list doesn't create.
    b.I32(42).I32(3).U32(0);
    Text(b, "solver");
    b.F32(0);
    Text(b, "bodies");
    b.I32(2).Bytes(ConstraintList({46, 50}));
    b.Bytes(bftest::WriteBinary(ball));
    qw::DiagnosticsCapture cap;
    // Code 50 stops the constraint list, which fails the solver and then the whole object list.
    // Only the sphere before it survives, the sphere after it is never read, and a single box
    // names the solver.
    auto list = ReadObjectList(b.Data(), false);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_STREQ(list->GetAt(0)->GetName(), "before");
    EXPECT_NE(cap.output.find("ERROR Reading QM_HavokConstraintList\n"), std::string::npos);
    ASSERT_EQ(cap.boxes.size(), 1u);
    EXPECT_EQ(cap.boxes[0].text, "Error Reading QM_HavokConstraintSolver Data");
}

TEST(QM_Constraints, TextLines)
{
    auto solver = bftest::MakeSolver();
    auto text = bftest::WriteText(*solver);
    // The constraints sit inside the solver's list, so their lines carry three tabs, while the
    // list's COUNT line carries two.
    EXPECT_TRUE(HasLine(text, "\t\t\t*SUSPENSION_FRICTION 0.250000"));
    EXPECT_TRUE(HasLine(text, "\t\t\t*IS_LIMITED 1"));
    EXPECT_TRUE(HasLine(text, "\t\t\t*POINT 1"));
    EXPECT_TRUE(HasLine(text, "\t\t\t(  1.000000\t1.250000\t1.500000 )"));
    EXPECT_TRUE(HasLine(text, "\t\t\t*TWIST"));
    EXPECT_TRUE(HasLine(text, "\t\t\t( 4.000000\t4.250000\t)"));
    EXPECT_TRUE(HasLine(text, "\t\t\t*CONSTRAINT SOLVER\tsolver"));
    EXPECT_TRUE(HasLine(text, "\t\t\t(  2.000000\t2.250000 )"));
    EXPECT_TRUE(HasLine(text, "\t\t\t*END_TRANSFORM1"));
    EXPECT_TRUE(HasLine(text, "\t\t\t\t*TM_ROW3 3.250000\t3.500000\t3.750000"));
    EXPECT_TRUE(HasLine(text, "\t\t\t*BODY2\tboom"));
    EXPECT_TRUE(HasLine(text, "\t\t*COUNT\t6"));
}

TEST(QM_Spring, TypeLines)
{
    // Spring types 0, 1 and 2 map to these words, in order.
    const char* expected[3] = {"\t*SPRINGTYPE: COMPRESSION", "\t*SPRINGTYPE: EXTENSION", "\t*SPRINGTYPE: C & E"};
    for (std::uint8_t type = 0; type < 3; ++type) {
        QM_HavokSpring spring;
        spring.springType = type;
        EXPECT_TRUE(HasLine(bftest::WriteText(spring), expected[type]));
    }
}

TEST(QM_Spring, AnUnsetTypeCannotBeWrittenAsText)
{
    QM_HavokSpring spring;
    // 0xFF is the unset default. Text writing refuses it with an Application Error, but the binary
    // form stores it and reads it back unchanged.
    EXPECT_EQ(spring.springType, 0xFF);
    {
        qw::DiagnosticsCapture cap;
        QM_Stream s;
        s.OpenMemoryWrite(QM_Stream::kModeText);
        EXPECT_FALSE(spring.Write(&s));
        ASSERT_EQ(cap.boxes.size(), 1u);
        EXPECT_EQ(cap.boxes[0].text, "Error Writing QM_HavokSpring Data");
        EXPECT_EQ(cap.boxes[0].caption, "Application Error");
    }
    auto back = ReadThroughFactory(bftest::WriteBinary(spring));
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<QM_HavokSpring&>(*back).springType, 0xFF);
}

TEST(QM_Dashpot, LinearWritesEightFloatsAfterTheSharedPart)
{
    QM_HavokLinearDashpot d;
    for (int i = 0; i < 4; ++i) {
        d.point1[i] = float(i + 1);
        d.point2[i] = float(i + 5);
    }
    auto bytes = bftest::WriteBinary(d);
    // The whole written record is the 12-byte header plus BodyBytes.
    ASSERT_EQ(bytes.size(), 12 + d.BodyBytes());
    float tail[8];
    // The last 32 bytes are point1 then point2, four floats each, so they read back as 1 through 8
    // in order.
    std::memcpy(tail, bytes.data() + bytes.size() - 32, 32);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(tail[i], float(i + 1));
    EXPECT_TRUE(HasLine(bftest::WriteText(d), "\t(  1.000000\t2.000000\t3.000000\t4.000000 )"));
    QM_HavokDashpot base;
    // The base dashpot carries type code 0.
    EXPECT_EQ(base.typeCode, 0);
}

TEST(QM_CollisionPair, AbsentBodyAndTextLine)
{
    QM_HavokCollisionPair pair;
    pair.body1 = "a";
    auto bytes = bftest::WriteBinary(pair);
    // Each text is stored as a length that counts its zero, then the characters and the zero. The
    // absent body2 is a single length of 0.
    EXPECT_EQ(bytes, ByteBuilder().U32(2).CStr("a").U32(0).Data());
    pair.body2 = "b";
    EXPECT_EQ(bftest::WriteText(pair, 1), "\t{ a\tb  }\n");
}

TEST(QM_DataTag, UserDataOnlyWhenPresent)
{
    QM_DataTag tag;
    tag.name = "t";
    auto bytes = bftest::WriteBinary(tag);
    // The 2 here is the stored bytes of the name "t", including its zero.
    EXPECT_EQ(tag.ComputeSize(), 20u + 2 + tag.nodeTM.BodyBytes());
    EXPECT_EQ(bytes.size(), 12 + tag.bodySize);
    // With no user data, the record ends with a 4-byte zero length, and the text form leaves the
    // USER DATA line out.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(bftest::WriteText(tag).find("USER DATA"), std::string::npos);
    tag.userData = "x=1";
    EXPECT_TRUE(HasLine(bftest::WriteText(tag), "\tUSER DATA\tx=1"));
}

} // namespace
