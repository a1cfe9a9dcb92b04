// The scene tree: ownership, the update, render and ray-query traversals, name and branch look-ups,
// the device-object life cycle and the refusal of cycles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SceneTestObjects.h"
#include "render/math/Matrix.h"
#include "render/scene/qwClassIds.h"
#include "services/base/qwDiagnostics.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace {

using bftest::CallLines;
using bftest::Only;
using bftest::RecordingObject;

// A root (held by the test), a middle object with one child and one part.
struct SmallTree
{
    // The test holds the root through one Retain, while each other node is held only by its
    // owner's AddChild or AddPart. Clearing the log hides any calls made while building the tree.
    SmallTree()
    {
        root = new RecordingObject(log, "root");
        root->Retain();
        middle = new RecordingObject(log, "middle");
        child = new RecordingObject(log, "child");
        part = new RecordingObject(log, "part");
        root->AddChild(middle);
        middle->AddChild(child);
        middle->AddPart(part);
        log.clear();
    }
    // Releasing the root tears down the whole tree, because each owner releases its entries on
    // destruction.
    ~SmallTree() { root->Release(); }

    void UpdateAll(float dt = 0.0f)
    {
        qwUpdateContext ctx;
        ctx.frameTime = dt;
        root->UpdateTree(ctx);
    }

    CallLines log;
    RecordingObject* root;
    RecordingObject* middle;
    RecordingObject* child;
    RecordingObject* part;
};

// Reads the translation row of the world matrix, so it is valid only after an update has run.
qwVector3 WorldOrigin(const qw3DObject* o)
{
    return math::GetTranslation(o->GetWorldMatrix());
}

TEST(SceneTree, StartValues)
{
    CallLines log;
    RecordingObject o(log, "");
    // A new node has no render list (-1), identity matrices and orientation, every flag on except
    // no-fog, and no parent. SetSortKey returns the key it stores.
    EXPECT_EQ(o.GetRenderListId(), -1);
    EXPECT_TRUE(math::IsIdentity(o.GetLocalMatrix()));
    EXPECT_TRUE(math::IsIdentity(o.GetWorldMatrix()));
    EXPECT_EQ(o.GetOrientation(), (math::Quaternion{0, 0, 0, 1}));
    EXPECT_FALSE(o.IsCreated());
    EXPECT_TRUE(o.GetRenderFlag() && o.GetUpdateFlag() && o.GetQueryFlag());
    EXPECT_FALSE(o.GetNoFog());
    EXPECT_EQ(o.GetSortKey(), 0);
    EXPECT_EQ(o.GetParent(), nullptr);
    EXPECT_EQ(o.GetClassId(), qw::classid::Object3D);
    EXPECT_EQ(o.SetSortKey(-45), -45);
}

TEST(SceneTree, WorldMatricesFollowTheParentFramePartsTheGrandparents)
{
    SmallTree t;
    t.root->SetPosition({0, 10, 0});
    t.middle->SetPosition({5, 0, 0});
    t.child->SetPosition({0, 0, 1});
    t.part->SetPosition({0, 0, 2});
    t.UpdateAll();
    // Middle: (5,0,0) plus root (0,10,0) gives (5,10,0). Child: (0,0,1) on top of that gives
    // (5,10,1).
    EXPECT_EQ(WorldOrigin(t.middle), (qwVector3{5, 10, 0}));
    EXPECT_EQ(WorldOrigin(t.child), (qwVector3{5, 10, 1}));
    // A part lives in the frame of its owner's parent: the middle's move does not carry it.
    EXPECT_EQ(WorldOrigin(t.part), (qwVector3{0, 10, 2}));
    // The update is pre-order: a node first, then its children, then its parts.
    EXPECT_EQ(t.log, (CallLines{"update root", "update middle", "update child", "update part"}));
}

// Plain nodes that stand still are passed over by the next updates; whatever moves below them, or
// a node that works something out in its own update, brings the walk back down to it.
TEST(SceneTree, AStillSubtreeIsPassedOverUntilSomethingInItMoves)
{
    CallLines log;
    // Plain qw3DObject nodes have no update of their own, so only movement decides what is walked.
    // The static NodesWalked counter measures that.
    qw3DObject* root = new qw3DObject();
    root->Retain();
    qw3DObject* middle = new qw3DObject();
    qw3DObject* leaf = new qw3DObject();
    qw3DObject* part = new qw3DObject();
    root->AddChild(middle);
    middle->AddChild(leaf);
    middle->AddPart(part);
    root->SetPosition({0, 10, 0});
    // Returns how many nodes one UpdateTree visited, as the change in the global counter across
    // the call.
    const auto walked = [&] {
        const std::uint64_t before = qw3DObject::NodesWalked();
        qwUpdateContext ctx;
        root->UpdateTree(ctx);
        return qw3DObject::NodesWalked() - before;
    };
    // Every node is new and dirty, so all four are walked.
    EXPECT_EQ(walked(), 4u);
    EXPECT_EQ(walked(), 0u) << "nothing moved";
    leaf->SetPosition({0, 0, 3});
    EXPECT_EQ(walked(), 3u) << "the root, the middle and the leaf; the part stood still";
    EXPECT_EQ(WorldOrigin(leaf), (qwVector3{0, 10, 3}));
    middle->SetPosition({5, 0, 0});
    walked();
    // The walk after the middle's move recomputed the leaf: (5,0,0) + (0,10,0) + (0,0,3) gives
    // (5,10,3).
    EXPECT_EQ(WorldOrigin(leaf), (qwVector3{5, 10, 3})) << "a still child follows its moved parent";
    EXPECT_EQ(walked(), 0u);
    part->SetPoseMatrix(math::Translation(0, 0, 2));
    walked();
    // A pose matrix dirties the part too. It lands at (0,10,2) because a part sits in the root's
    // frame.
    EXPECT_EQ(WorldOrigin(part), (qwVector3{0, 10, 2}));

    // A node with an update of its own is walked every frame, and so is everything above it.
    auto* ticking = new RecordingObject(log, "ticking");
    leaf->AddChild(ticking);
    // This first walk absorbs the add itself. The steady count that follows is four per frame:
    // root, middle, leaf and the ticking node, but not the part.
    walked();
    log.clear();
    EXPECT_EQ(walked(), 4u);
    EXPECT_EQ(walked(), 4u);
    EXPECT_EQ(log, (CallLines{"update ticking", "update ticking"}));
    // Removing the child releases it, since the leaf held its only reference. One walk settles the
    // tree, after which nothing is walked.
    leaf->RemoveChild(ticking);
    walked();
    EXPECT_EQ(walked(), 0u);
    root->Release();
}

TEST(SceneTree, RotationComesFromTheOrientation)
{
    CallLines log;
    RecordingObject o(log, "o");
    o.SetOrientation(math::QuaternionRotationAxis({0, 1, 0}, qwVector3{}.x + 1.5707963f));
    o.SetPosition({1, 2, 3});
    // A quarter turn about Y carries (0,0,1) to (1,0,0), and the position adds (1,2,3), giving
    // (2,2,3).
    const qwVector3 p = math::TransformCoord({0, 0, 1}, o.GetLocalMatrix());
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
}

// A pose handed over as a whole matrix: the node holds it as given, its position is the fourth row,
// its orientation is the matrix's rotation, and a later move of either keeps the other.
TEST(SceneTree, APoseMatrixGivesPositionAndOrientation)
{
    CallLines log;
    RecordingObject o(log, "o");
    const math::Quaternion turn = math::QuaternionRotationAxis({1, 2, 3}, 2.5f);
    math::Matrix pose = math::RotationQuaternion(turn);
    math::SetTranslation(pose, {4, 5, 6});
    o.SetPoseMatrix(pose);
    EXPECT_EQ(o.GetLocalMatrix(), pose);
    EXPECT_EQ(o.GetPosition(), (qwVector3{4, 5, 6}));
    // q and -q give the same rotation, so the check accepts an absolute dot product near 1 rather
    // than equal components.
    auto expectTurn = [&](const char* when) {
        const math::Quaternion q = o.GetOrientation();
        EXPECT_NEAR(std::fabs(math::QuaternionDot(q, turn)), 1.0f, 1e-6f) << when;
    };
    expectTurn("handed over");
    // Moving the node keeps the matrix's rotation.
    o.SetPoseMatrix(pose);
    o.SetPosition({7, 8, 9});
    expectTurn("moved");
    // Only the rotation block is compared: the move changed just the translation row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(o.GetLocalMatrix().m[r][c], pose.m[r][c], 1e-6f) << r << c;
    EXPECT_EQ(math::GetTranslation(o.GetLocalMatrix()), (qwVector3{7, 8, 9}));
    // A matrix written by hand afterwards leaves the pose's orientation as it was.
    o.SetPoseMatrix(pose);
    o.SetLocalMatrix(math::Identity());
    expectTurn("matrix written by hand");
    // A turn set afterwards keeps the matrix's position.
    o.SetPoseMatrix(pose);
    o.SetOrientation(math::QuaternionIdentity());
    // An identity turn combined with the pose's position (4,5,6) leaves a pure translation.
    EXPECT_EQ(o.GetLocalMatrix(), math::Translation(4, 5, 6));
}

TEST(SceneTree, UpdateFlagOffFreezesTheObjectAndItsChildrenButNotItsParts)
{
    SmallTree t;
    t.middle->SetPosition({5, 0, 0});
    t.UpdateAll();
    const math::Matrix middleWorld = t.middle->GetWorldMatrix();
    const math::Matrix childWorld = t.child->GetWorldMatrix();
    t.middle->SetUpdateFlag(false);
    t.root->SetPosition({0, 7, 0});
    t.middle->SetPosition({9, 0, 0});
    t.log.clear();
    t.UpdateAll();
    EXPECT_EQ(t.middle->GetWorldMatrix(), middleWorld);
    EXPECT_EQ(t.child->GetWorldMatrix(), childWorld);
    // The part still follows the root's new height, (0,7,0), because its own position is zero and
    // it is not frozen with the middle.
    EXPECT_EQ(WorldOrigin(t.part), (qwVector3{0, 7, 0}));
    EXPECT_EQ(t.log, (CallLines{"update root", "update part"}));
}

struct FlagCase
{
    const char* name;
    // Pointer to the flag setter that is switched off on the middle node.
    void (qw3DObject::*set)(bool);
    bool render; // run the render traversal, else the ray query
    CallLines expected;
};

class SceneFlags : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(SceneFlags, SwitchedOffObjectSkipsItselfAndChildrenButNotParts)
{
    const FlagCase& c = GetParam();
    SmallTree t;
    (t.middle->*c.set)(false);
    if (c.render) {
        qwRenderContext ctx;
        EXPECT_TRUE(t.root->RenderTree(ctx));
    } else {
        qwRayQuery query;
        EXPECT_TRUE(t.root->RayQueryTree(query));
        // Each visited object adds one hit, so the hit count matches the number of logged queries.
        EXPECT_EQ(query.hits.size(), c.expected.size());
    }
    EXPECT_EQ(t.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, SceneFlags,
    ::testing::Values(FlagCase{"Render", &qw3DObject::SetRenderFlag, true, {"render root", "render part"}},
                      FlagCase{"Visible", &qw3DObject::SetVisible, true, {"render root", "render part"}},
                      FlagCase{"Query", &qw3DObject::SetQueryFlag, false, {"query root", "query part"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneTree, EverythingOnVisitsChildrenBeforeParts)
{
    SmallTree t;
    qwRenderContext ctx;
    t.root->RenderTree(ctx);
    EXPECT_EQ(t.log, (CallLines{"render root", "render middle", "render child", "render part"}));
}

TEST(SceneTree, ReferenceCount)
{
    CallLines log;
    auto* o = new RecordingObject(log, "o");
    // Retain returns the count before it increments and Release the count after it decrements. A
    // new object starts at 0 and is destroyed when the count returns to 0.
    EXPECT_EQ(o->Retain(), 0);
    EXPECT_EQ(o->Retain(), 1);
    EXPECT_EQ(o->Release(), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(o->Release(), 0);
    EXPECT_EQ(log, CallLines{"destroy o"});
}

TEST(SceneTree, DestructionReleasesPartsThenChildren)
{
    CallLines log;
    auto* root = new RecordingObject(log, "root");
    root->AddChild(new RecordingObject(log, "c1"));
    root->AddPart(new RecordingObject(log, "p1"));
    root->AddChild(new RecordingObject(log, "c2"));
    log.clear();
    root->Release();
    // The owner is destroyed first, then its parts, then its children in the order they were
    // added.
    EXPECT_EQ(log, (CallLines{"destroy root", "destroy p1", "destroy c1", "destroy c2"}));
}

TEST(SceneTree, ChildLookupAndRemoval)
{
    SmallTree t;
    EXPECT_EQ(t.middle->GetChildCount(), 1u);
    EXPECT_EQ(t.middle->GetChild(0), t.child);
    // Any index at or past the count, up to the largest unsigned value, yields null rather than an
    // error.
    EXPECT_EQ(t.middle->GetChild(t.middle->GetChildCount()), nullptr);
    EXPECT_EQ(t.middle->GetChild(0xFFFFFFFFu), nullptr);

    // A stranger, and the part (which is not in the child list): nothing changes, nothing is
    // released.
    CallLines strangerLog;
    RecordingObject stranger(strangerLog, "stranger");
    stranger.Retain();
    // Removing something that is not a child, a part or null is ignored: reference counts, parents
    // and the log stay untouched.
    t.middle->RemoveChild(&stranger);
    t.middle->RemoveChild(t.part);
    t.middle->RemoveChild(nullptr);
    EXPECT_EQ(stranger.GetRefCount(), 1);
    EXPECT_EQ(t.part->GetRefCount(), 1);
    EXPECT_EQ(t.part->GetParent(), t.middle);
    EXPECT_EQ(t.middle->GetChildCount(), 1u);
    EXPECT_TRUE(t.log.empty());

    // A removed child that someone else still holds no longer points at its old owner.
    t.child->Retain();
    t.middle->RemoveChild(t.child);
    EXPECT_EQ(t.middle->GetChildCount(), 0u);
    EXPECT_EQ(t.child->GetRefCount(), 1);
    EXPECT_EQ(t.child->GetParent(), nullptr);
    t.child->Release();
    EXPECT_EQ(t.log, CallLines{"destroy child"});
}

TEST(SceneTree, AnObjectHeldTwiceKeepsItsParentUntilTheLastEntryGoes)
{
    CallLines log;
    RecordingObject owner(log, "owner");
    auto* o = new RecordingObject(log, "o");
    owner.AddChild(o);
    // Adding the same object twice takes two references and two entries. One removal leaves one
    // entry, so the parent stays set and the render still visits o once.
    owner.AddChild(o);
    EXPECT_EQ(o->GetRefCount(), 2);
    owner.RemoveChild(o);
    EXPECT_EQ(o->GetParent(), &owner);
    qwRenderContext ctx;
    log.clear();
    owner.RenderTree(ctx);
    EXPECT_EQ(log, (CallLines{"render owner", "render o"}));
}

TEST(SceneTree, DestroyedOwnerLeavesNoStaleParentBehind)
{
    CallLines log;
    auto* owner = new RecordingObject(log, "owner");
    auto* survivor = new RecordingObject(log, "survivor");
    // The extra reference keeps the survivor alive after its owner is destroyed. The owner clears
    // the survivor's parent instead of leaving it pointing at freed memory.
    survivor->Retain();
    owner->AddChild(survivor);
    owner->Release();
    EXPECT_EQ(survivor->GetParent(), nullptr);
    EXPECT_EQ(survivor->Release(), 0);
}

TEST(SceneTree, FindByNameTakesTheFirstMetAndFindBranchTheHoldingEntry)
{
    SmallTree t;
    t.child->SetName("dup");
    t.part->SetName("dup");
    // The search is pre-order with children before parts, so the child named "dup" wins over the
    // part. Once the root carries the name, the root is found first.
    EXPECT_EQ(t.root->FindByName("dup"), t.child);
    t.root->SetName("dup");
    EXPECT_EQ(t.root->FindByName("dup"), t.root);
    EXPECT_EQ(t.root->FindByName("DUP"), nullptr);
    // Matching is case-sensitive and uses the full length, so a trailing NUL makes a different
    // name.
    EXPECT_EQ(t.root->FindByName(std::string_view("dup\0", 4)), nullptr);
    EXPECT_EQ(t.middle->FindByName("dup"), t.child);

    // FindBranch returns the direct entry of the searched node that holds the target. Seen from
    // the root, both the child and the part lie under the middle.
    EXPECT_EQ(t.root->FindBranch(t.part), t.middle);
    EXPECT_EQ(t.root->FindBranch(t.child), t.middle);
    EXPECT_EQ(t.middle->FindBranch(t.part), t.part);
    EXPECT_EQ(t.root->FindBranch(t.root), t.root);
    CallLines otherLog;
    RecordingObject other(otherLog, "other");
    EXPECT_EQ(t.root->FindBranch(&other), nullptr);
}

TEST(SceneTree, DeviceObjectLifeCycle)
{
    CallLines log;
    auto* root = new RecordingObject(log, "root");
    root->Retain();
    auto* middle = new RecordingObject(log, "middle");
    middle->AddPart(new RecordingObject(log, "part"));
    middle->AddChild(new RecordingObject(log, "child"));
    // Each add creates what it adds; the middle's own creation leaves its created entries alone.
    root->AddChild(middle);
    // The log was not cleared after the part and child were added, so their creation calls appear
    // here too.
    EXPECT_EQ(log, (CallLines{"create part", "create child", "create middle"}));
    log.clear();
    root->CreateTree();
    // A second CreateTree does nothing, since created nodes are skipped.
    root->CreateTree();
    EXPECT_EQ(log, CallLines{"create root"});
    log.clear();
    root->InvalidateTree();
    root->RestoreTree();
    // Invalidate and restore both walk the tree pre-order with children before parts. A second
    // restore finds nothing invalidated and logs nothing.
    EXPECT_EQ(log, (CallLines{"invalidate root", "invalidate middle", "invalidate child", "invalidate part",
                              "restore root", "restore middle", "restore child", "restore part"}));
    log.clear();
    root->RestoreTree();
    EXPECT_TRUE(log.empty());
    root->Release();
}

TEST(SceneTree, CyclesAreRefused)
{
    SmallTree t;
    qw::DiagnosticsCapture capture;
    // Adding an ancestor, a node that is already above, the node itself, or null is refused with a
    // diagnostic. No reference is taken and no parent changes.
    EXPECT_FALSE(t.child->AddChild(t.root));
    EXPECT_FALSE(t.child->AddPart(t.middle));
    EXPECT_FALSE(t.child->AddChild(t.child));
    EXPECT_FALSE(t.child->AddChild(nullptr));
    EXPECT_NE(capture.output.find("not added"), std::string::npos);
    EXPECT_EQ(t.root->GetRefCount(), 1);
    EXPECT_EQ(t.middle->GetRefCount(), 1);
    EXPECT_EQ(t.child->GetChildCount(), 0u);
    EXPECT_EQ(t.middle->GetParent(), t.root);
    // A sibling branch is no ancestor: it may move under the child.
    EXPECT_TRUE(t.child->AddChild(new RecordingObject(t.log, "leaf")));
    t.log.clear();
    t.UpdateAll();
    EXPECT_EQ(t.log, (CallLines{"update root", "update middle", "update child", "update leaf", "update part"}));
}

TEST(SceneClassIds, DistinctSharingTheirTailCountingUp)
{
    const qwClassId ids[] = {qw::classid::Light, qw::classid::Object3D, qw::classid::Mesh, qw::classid::Model,
                             qw::classid::Scene};
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(ids[i].data1, ids[i - 1].data1 + 1);
        EXPECT_EQ(ids[i].data2, ids[0].data2);
        EXPECT_EQ(ids[i].data3, ids[0].data3);
        EXPECT_EQ(std::memcmp(ids[i].data4, ids[0].data4, 8), 0);
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(ids[i] == ids[j]);
    }
    static_assert(sizeof(qwClassId) == 16);
}

class SceneFog : public bftest::NullGraphicsTest
{
};

TEST_F(SceneFog, NoFogObjectSwitchesFogOffForItsSubtreeOnly)
{
    ASSERT_TRUE(Start());
    CallLines log;
    RecordingObject root(log, "root");
    auto* hazeFree = new RecordingObject(log, "hazeFree");
    auto* inside = new RecordingObject(log, "inside");
    auto* after = new RecordingObject(log, "after");
    // Each node logs its drawMark as render state 14 when drawn, which shows where each draw falls
    // among the fog switches.
    hazeFree->drawMark = 1;
    inside->drawMark = 0;
    after->drawMark = 1;
    hazeFree->SetNoFog(true);
    hazeFree->AddChild(inside);
    root.AddChild(hazeFree);
    root.AddChild(after);
    root.drawMark = 0;

    manager->SetFog(true);
    ClearLog();
    // The render context carries the device and the manager, so the traversal can switch fog
    // through the manager.
    qwRenderContext ctx{Device(), manager.get()};
    root.RenderTree(ctx);
    const std::vector<std::string> lines = Lines(gfx::Op::SetRenderState);
    const std::string fogOff = "SetRenderState 28 0", fogOn = "SetRenderState 28 1";
    const std::string mark0 = "SetRenderState 14 0", mark1 = "SetRenderState 14 1";
    // root draws with fog, then fog goes off for hazeFree and inside, comes back, then after.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], mark0);
    EXPECT_EQ(lines[1], fogOff);
    EXPECT_EQ(lines[2], mark1);
    EXPECT_EQ(lines[3], mark0);
    EXPECT_EQ(lines[4], fogOn);
    EXPECT_EQ(lines.back(), mark1);
    EXPECT_TRUE(manager->GetFog());

    // With fog already off, nothing is switched.
    manager->SetFog(false);
    ClearLog();
    root.RenderTree(ctx);
    // With fog already off, no node writes state 28 at all, even around the no-fog subtree.
    for (const auto& line : Lines(gfx::Op::SetRenderState))
        EXPECT_EQ(line.rfind("SetRenderState 28", 0), std::string::npos) << line;
    EXPECT_FALSE(manager->GetFog());
}

} // namespace
