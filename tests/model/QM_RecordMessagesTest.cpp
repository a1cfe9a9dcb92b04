/*
 * Checks the message text and caption that each model record kind reports when its read or write
 * fails, as the diagnostics capture records them. One table of MessageCase entries drives two
 * parameterized tests. The read test writes a record, drops its last byte and reads the bytes into
 * a second record made by the same factory. The write test writes into a memory stream too small
 * for the record, once in binary and once in text mode. Two further tests check that a base part's
 * message comes just before its kind's, and that collision pairs and record lists use their own
 * texts and stop at a bad member.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ModelTestUtil.h"
#include "services/base/qwDiagnostics.h"

namespace {

// One record kind with the texts its failures show (a read caption of none: the debugger output). Records are read from
// their version on (created by an owner) unless readsOwnCode.
struct MessageCase
{
    // Names the generated test instance through the suite's name generator, so each entry's name
    // must be unique and a valid test name.
    const char* what;
    // Called once for the record that is written and again for the record that reads, so the
    // reading record starts from a fresh object.
    std::function<std::unique_ptr<QM_Object>()> make;
    // When false, the read test strips the type code from the written bytes so that Read begins at
    // the version.
    bool readsOwnCode;
    const char* readText;
    const char* readCaption;
    // Expected text and caption of the last box shown when writing fails, in either stream mode.
    const char* writeText;
    const char* writeCaption;
};

// Builds a factory for a default T with only its name set; the lambda captures the pointer, not a
// copy of the text, so it is given string literals that live for the whole run.
template <typename T> std::function<std::unique_ptr<QM_Object>()> Named(const char* name)
{
    return [name] {
        auto r = std::make_unique<T>();
        r->name = name;
        return std::unique_ptr<QM_Object>(std::move(r));
    };
}

// Builds a whole solver and takes the first constraint of type T out of its list, so the caller
// owns it and the solver is dropped on return; gives nullptr when no constraint has that type.
template <typename T> std::unique_ptr<QM_Object> FromSolver()
{
    auto solver = bftest::MakeSolver();
    for (int i = 0; i < solver->constraints.GetCount(); ++i) {
        if (dynamic_cast<T*>(solver->constraints.GetAt(i)))
            return solver->constraints.TakeAt(i);
    }
    return nullptr;
}

class RecordMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(RecordMessages, ReadFailureShowsTheRecordsText)
{
    const MessageCase& c = GetParam();
    auto record = c.make();
    // Written with the same binary writer the game files use; for a record of N bytes the reader
    // gets N-1, so the failure comes in the record's last field.
    auto bytes = bftest::WriteBinary(*record);
    if (!c.readsOwnCode)
        bytes = bftest::WithoutTypeCode(bytes);
    bytes.resize(bytes.size() - 1);
    // Opened before the stream so that every box and output line of the read lands in it.
    qw::DiagnosticsCapture cap;
    QM_Stream s;
    s.OpenMemory(bytes, QM_Stream::kModeBinary);
    auto fresh = c.make();
    EXPECT_FALSE(fresh->Read(&s));
    // A null caption means the message goes to the debugger output string, compared whole, so its
    // trailing newline counts (the Scene text has one).
    if (!c.readCaption) { // the debugger output
        EXPECT_EQ(cap.output, c.readText);
        return;
    }
    // Asserted first so that back() is never called on an empty list.
    ASSERT_FALSE(cap.boxes.empty());
    // Only the last box is checked because nested parts of the record may show their own boxes
    // earlier.
    EXPECT_EQ(cap.boxes.back().text, c.readText);
    EXPECT_EQ(cap.boxes.back().caption, c.readCaption);
}

TEST_P(RecordMessages, WriteFailureShowsTheRecordsText)
{
    const MessageCase& c = GetParam();
    auto record = c.make();
    // The binary form's full size sets the binary limit one byte short, so the final write is the
    // one that fails.
    const std::size_t full = bftest::WriteBinary(*record).size();
    for (int mode : {QM_Stream::kModeBinary, QM_Stream::kModeText}) {
        qw::DiagnosticsCapture cap;
        QM_Stream s;
        // Binary mode gets full-1 bytes of room; text mode gets a fixed 40 bytes, which the test
        // expects every record's text form to exceed.
        s.OpenMemoryWrite(mode, mode == QM_Stream::kModeBinary ? full - 1 : 40);
        EXPECT_FALSE(record->Write(&s));
        // The stream's own box comes first and the record's last, so at least two are needed
        // before front() and back() are compared.
        ASSERT_GE(cap.boxes.size(), 2u);
        EXPECT_EQ(cap.boxes.front().text, "Error Writing Data");
        EXPECT_EQ(cap.boxes.back().text, c.writeText);
        EXPECT_EQ(cap.boxes.back().caption, c.writeCaption);
    }
}

// Captions shared by the table; some kinds read under one caption and write under the other, such
// as Simulation, which reads under kExp and writes under kApp.
constexpr const char* kExp = "Exporter Error";
constexpr const char* kApp = "Application Error";

// A spring with springType set to 1, returned through the implicit conversion from a derived to a
// base unique_ptr.
std::unique_ptr<QM_Object> Spring()
{
    auto s = std::make_unique<QM_HavokSpring>();
    s->springType = 1;
    return s;
}

// Each entry pairs a factory with its expected read and write texts; read texts of the collision
// kinds lack the QM_ prefix that their write texts carry.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RecordMessages,
    ::testing::Values(
        MessageCase{"Scene", [] { return std::unique_ptr<QM_Object>(new QM_Scene(bftest::MakeScene())); }, false,
                    "Error Reading QM_Scene Data\n", nullptr, "Error Writing QM_Scene Data", kExp},
        MessageCase{"NodeTM", Named<QM_NodeTM>("n"), true, "Error Reading QM_NodeTM Data", kExp,
                    "Error Writing QM_NodeTM Data", kExp},
        MessageCase{"Mesh", [] { return std::unique_ptr<QM_Object>(new QM_Mesh(bftest::MakeFullMesh())); }, true,
                    "Error Reading QM_Mesh Data", kExp, "Error Writing QM_Mesh Data", kExp},
        MessageCase{"GeoObject", [] { return std::unique_ptr<QM_Object>(bftest::MakeGeoObject("g", "p")); }, false,
                    "Error Reading QM_GeoObject Data", kExp, "Error Writing QM_GeoObject Data", kExp},
        MessageCase{"Material", [] { return std::unique_ptr<QM_Object>(bftest::MakeMaterial("m", 1)); }, true,
                    "Error Reading QM_Material Data", kExp, "Error Writing QM_Material Data", kExp},
        MessageCase{"Texture", [] { return std::unique_ptr<QM_Object>(bftest::MakeTexture("t", 1)); }, true,
                    "Error Reading QM_Texture Data", kExp, "Error Writing QM_Texture Data", kExp},
        MessageCase{"CollisionBox", Named<QM_CollisionBox>("b"), false, "Error Reading CollisionBox Data", kExp,
                    "Error Writing QM_CollisionBox Data", kExp},
        MessageCase{"CollisionSphere", Named<QM_CollisionSphere>("s"), false, "Error Reading CollisionSphere Data",
                    kExp, "Error Writing QM_CollisionSphere Data", kExp},
        MessageCase{"CollisionCylinder", Named<QM_CollisionCylinder>("c"), false,
                    "Error Reading CollisionCylinder Data", kExp, "Error Writing QM_CollisionCylinder Data", kExp},
        MessageCase{"CollisionPlane", Named<QM_CollisionPlane>("p"), false, "Error Reading CollisionPlane Data", kExp,
                    "Error Writing QM_CollisionPlane Data", kExp},
        MessageCase{"CollisionMesh", Named<QM_CollisionMesh>("m"), false, "Error Reading CollisionMesh Data", kExp,
                    "Error Writing QM_CollisionMesh Data", kExp},
        MessageCase{"Simulation", Named<QM_HavokSimulation>("s"), false, "Error Reading QM_HavokSimulation Data", kExp,
                    "Error Writing QM_HavokSimulation Data", kApp},
        MessageCase{"RBCollection", [] { return std::unique_ptr<QM_Object>(bftest::MakeCollection()); }, false,
                    "Error Reading QM_HavokRBCollection Data", kExp, "Error Writing QM_HavokRBCollection Data", kApp},
        MessageCase{"RigidBody", [] { return std::unique_ptr<QM_Object>(bftest::MakeRigidBody("r", 1)); }, true,
                    "Error Reading QM_RigidBody Data", kExp, "Error Writing QM_HavokRigidBody Data", kApp},
        MessageCase{"Solver", [] { return std::unique_ptr<QM_Object>(bftest::MakeSolver()); }, false,
                    "Error Reading QM_HavokConstraintSolver Data", kExp, "Error Writing QM_HavokConstraintSolver Data",
                    kApp},
        MessageCase{"LimitedPtToPt", FromSolver<QM_HavokLimitedPtToPt>, false,
                    "Error Reading QM_HavokLimitedPtToPt Data", kApp, "Error Writing QM_HavokLimitedPtToPt Data", kApp},
        MessageCase{"Wheel", FromSolver<QM_HavokWheelConstraint>, false, "Error Reading QM_HavokWheelConstraint Data",
                    kApp, "Error Writing QM_HavokWheelConstraint Data", kApp},
        MessageCase{"Hinge", FromSolver<QM_HavokHingeConstraint>, false, "Error Reading QM_HavokHingeConstraint Data",
                    kExp, "Error Writing QM_HavokHingeConstraint Data", kApp},
        MessageCase{"PtToPt", FromSolver<QM_HavokPtToPt>, false, "Error Reading QM_HavokPtToPt Data", kApp,
                    "Error Writing QM_HavokPtToPt Data", kApp},
        MessageCase{"Ragdoll", FromSolver<QM_HavokRagdoll>, false, "Error Reading QM_HavokRagdoll Data", kApp,
                    "Error Writing QM_HavokRagdoll Data", kApp},
        MessageCase{"Prismatic", FromSolver<QM_HavokPrismaticConstraint>, false,
                    "Error Reading QM_HavokPrismaticConstraint Data", kApp,
                    "Error Writing QM_HavokPrismaticConstraint Data", kApp},
        MessageCase{"Spring", Spring, false, "Error Reading QM_HavokSpring Data", kApp,
                    "Error Writing QM_HavokSpring Data", kApp},
        MessageCase{"LinearDashpot", Named<QM_HavokLinearDashpot>("d"), false,
                    "Error Reading QM_HavokLinearDashpot Data", kApp, "Error Writing QM_HavokLinearDashpot Data", kApp},
        MessageCase{"AngularDashpot", Named<QM_HavokAngularDashpot>("d"), false,
                    "Error Reading QM_HavokAngularDashpot Data", kApp, "Error Writing QM_HavokAngularDashpot Data",
                    kApp},
        MessageCase{"DataTag", Named<QM_DataTag>("t"), false, "Error Reading QM_DataTag Data", kExp,
                    "Error Writing QM_DataTag Data", kExp},
        MessageCase{"AttachmentPt", Named<QM_AttachmentPt>("a"), false, "Error Reading QM_AttachmentPt Data", kExp,
                    "Error Writing QM_AttachmentPt Data", kExp},
        MessageCase{"Light", [] { return std::unique_ptr<QM_Object>(bftest::MakeLight(true)); }, false,
                    "Error Reading QM_Light Data", kExp, "Error Writing QM_Light Data", kExp},
        MessageCase{"Camera", [] { return std::unique_ptr<QM_Object>(bftest::MakeCamera(true)); }, false,
                    "Error Reading QM_Camera Data", kExp, "Error Writing QM_Camera Data", kExp}),
    [](const auto& info) { return std::string(info.param.what); });

// Cuts the bytes inside the shared base part, so both the base's box and the kind's box appear,
// base second to last.
TEST(RecordMessages, SharedPartsReportBeforeTheirKind)
{
    struct Case
    {
        std::unique_ptr<QM_Object> record;
        const char* part;
        const char* kind;
    };
    Case cases[] = {
        {std::make_unique<QM_CollisionBox>(), "Error Reading CollisionObject Data", "Error Reading CollisionBox Data"},
        {FromSolver<QM_HavokWheelConstraint>(), "Error Reading QM_HavokConstraint Data",
         "Error Reading QM_HavokWheelConstraint Data"},
        {std::make_unique<QM_HavokAngularDashpot>(), "Error Reading QM_HavokDashpot Data",
         "Error Reading QM_HavokAngularDashpot Data"},
    };
    for (Case& c : cases) {
        // Each of these kinds reads without its type code, so the code is stripped as in the table
        // test.
        auto bytes = bftest::WithoutTypeCode(bftest::WriteBinary(*c.record));
        bytes.resize(12); // version, size and a bit of the name
        qw::DiagnosticsCapture cap;
        QM_Stream s;
        s.OpenMemory(bytes, QM_Stream::kModeBinary);
        // Reads into the same record that was written, which only has to fail, not keep its
        // contents.
        EXPECT_FALSE(c.record->Read(&s));
        // A nested transform that fails reports first of all.
        ASSERT_GE(cap.boxes.size(), 2u);
        // The box before last belongs to the base part, which fails before its kind gives up.
        EXPECT_EQ(cap.boxes[cap.boxes.size() - 2].text, c.part);
        EXPECT_EQ(cap.boxes.back().text, c.kind);
    }
}

TEST(RecordMessages, PairsAndListsUseTheirTexts)
{
    {
        // Six bytes, a 32-bit 5 followed by two characters, which run out before the pair has read
        // all it needs.
        auto bytes = bftest::ByteBuilder().U32(5).Str("ab").Data();
        qw::DiagnosticsCapture cap;
        QM_Stream s;
        s.OpenMemory(bytes, QM_Stream::kModeBinary);
        QM_HavokCollisionPair pair;
        EXPECT_FALSE(pair.Read(&s));
        // Exactly one box: the pair shows its own message and nothing nested adds another.
        ASSERT_EQ(cap.boxes.size(), 1u);
        EXPECT_EQ(cap.boxes[0].text, "Error Reading QM_HavokCollisionPair Data");
        EXPECT_EQ(cap.boxes[0].caption, "Exporter Error");
    }
    // memberBytes follows the list header in the second stream and is what the first member's read
    // is given.
    struct ListCase
    {
        std::unique_ptr<QM_ObjectList> list;
        std::vector<std::uint8_t> memberBytes;
        const char* headerText;
        const char* memberText;
    };
    ListCase cases[] = {
        {std::make_unique<QM_RigidBodyList>(), bftest::ByteBuilder().I32(32).I32(2).U32(0).U32(99).Data(),
         "\nError Reading RigidBody List\n", "ERROR Reading Rigid Body\n"},
        {std::make_unique<QM_HavokConstraintList>(), bftest::ByteBuilder().I32(50).Data(),
         "\nError Reading QM_HavokConstraintList List\n", "ERROR Reading QM_HavokConstraintList\n"},
        {std::make_unique<QM_HavokCollisionPairList>(), bftest::ByteBuilder().U32(99).Data(),
         "\nError Reading QM_HavokCollisionPairList\n", "ERROR Reading QM_HavokCollisionPair\n"},
    };
    for (ListCase& c : cases) {
        {
            // Only the list's own type code and the number 2, so the read fails before any member
            // is reached.
            auto bytes = bftest::ByteBuilder().I32(c.list->typeCode).I32(2).Data();
            qw::DiagnosticsCapture cap;
            QM_Stream s;
            s.OpenMemory(bytes, QM_Stream::kModeBinary);
            EXPECT_FALSE(c.list->Read(&s));
            // With no member read, the output holds the list's header text alone and is compared
            // whole.
            EXPECT_EQ(cap.output, c.headerText);
        }
        // Same header followed by 0 and 2 and then the member bytes, so the list gets as far as a
        // member and that member's read fails.
        auto bytes = bftest::ByteBuilder().I32(c.list->typeCode).I32(2).U32(0).I32(2).Bytes(c.memberBytes).Data();
        qw::DiagnosticsCapture cap;
        QM_Stream s;
        s.OpenMemory(bytes, QM_Stream::kModeBinary);
        EXPECT_FALSE(c.list->Read(&s));
        // Searched rather than compared, since the list may print more lines around the member's
        // text; the output is printed on failure.
        EXPECT_NE(cap.output.find(c.memberText), std::string::npos) << cap.output;
        // A list of members that store no size stops at the first bad one.
        EXPECT_EQ(c.list->GetCount(), 0);
    }
}

} // namespace
