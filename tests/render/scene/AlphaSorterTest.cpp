// The transparent holder: membership, and the back-to-front pass against a frustum built from
// identity view and projection (planes |x| <= 1, |y| <= 1, z <= 1 and, sixth, z >= -1, so a
// member's distance is z + 1).

#include <gtest/gtest.h>

#include <limits>

#include "SceneTestObjects.h"
#include "render/scene/qw3DAlphaSorter.h"
#include "services/base/qwDiagnostics.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace {

using bftest::CallLines;
using bftest::Only;
using bftest::RecordingObject;

class AlphaSorter : public bftest::NullGraphicsTest
{
protected:
    // The frustum planes are built from the device's current view and projection, so both are set
    // before ComputeFrustumPlanes. The fixture's reference on the sorter is given back in
    // TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        Device()->SetTransform(gfx::ts::Projection, math::Identity());
        Device()->SetTransform(gfx::ts::View, math::Identity());
        manager->ComputeFrustumPlanes();
        sorter = new qw3DAlphaSorter;
        sorter->Retain();
    }
    void TearDown() override
    {
        sorter->Release();
        NullGraphicsTest::TearDown();
    }

    // The new object gets no reference of its own here, so after AddObject succeeds the sorter's
    // hold is what keeps it alive.
    RecordingObject* Member(const char* name, qwVector3 position, float radius)
    {
        auto* o = new RecordingObject(log, name);
        o->SetPosition(position);
        o->SetRadius(radius);
        EXPECT_TRUE(sorter->AddObject(o));
        return o;
    }
    // The log is cleared first so that only this pass shows, and create and other calls are
    // filtered out.
    CallLines Draw()
    {
        log.clear();
        qwRenderContext ctx{Device(), manager.get()};
        sorter->RenderTree(ctx);
        return Only(log, "render");
    }

    CallLines log;
    qw3DAlphaSorter* sorter = nullptr;
};

TEST_F(AlphaSorter, FartherDrawsFirstAndHiddenMembersNotAtAll)
{
    EXPECT_EQ(sorter->GetSortKey(), 50);
    // Keys are distance times 10000. Nearer at z -0.5 has distance 0.5 and key 5000, farther at z
    // 0.5 has 1.5 and 15000, and lifted at z 0 has 1, so it draws between them. Outside at x 3
    // lies beyond |x| <= 1 even with its 0.5 radius and is never drawn.
    RecordingObject* nearer = Member("nearer", {0, 0, -0.5f}, 0.1f);
    RecordingObject* farther = Member("farther", {0, 0, 0.5f}, 0.1f);
    Member("outside", {3, 0, 0}, 0.5f);
    // The sphere is lifted by half its radius: centre y 1.2 with radius 0.4 still reaches in.
    Member("lifted", {0, 1.0f, 0}, 0.4f);
    EXPECT_EQ(Draw(), (CallLines{"render farther", "render lifted", "render nearer"}));
    EXPECT_EQ(farther->GetSortKey(), 15000);
    EXPECT_EQ(nearer->GetSortKey(), 5000);
    // Members take the sorter as their parent but stay off its child list, which remains empty.
    EXPECT_EQ(farther->GetParent(), sorter);
    EXPECT_EQ(sorter->GetChildCount(), 0u);
}

TEST_F(AlphaSorter, SortKeysTruncateAndUnmeasuredMembersInheritTheDistance)
{
    // Members with a radius of zero or less get no distance of their own and take the one left by
    // the member drawn before them. Flat2 follows close, whose distance of 0.00005 gives 0.5,
    // truncated to 0. Flat3 follows mid's 5000.
    RecordingObject* flat = Member("flat", {5, 5, 5}, 0.0f);
    RecordingObject* close = Member("close", {0, 0, -0.99995f}, 0.00001f);
    RecordingObject* flat2 = Member("flat2", {0, 0, 0}, 0.0f);
    RecordingObject* mid = Member("mid", {0, 0, -0.5f}, 0.1f);
    RecordingObject* flat3 = Member("flat3", {0, 0, 0}, -1.0f);
    Draw();
    EXPECT_EQ(flat->GetSortKey(), 10000); // first: the pass starts at distance 1
    EXPECT_EQ(close->GetSortKey(), 0);
    EXPECT_EQ(flat2->GetSortKey(), 0);
    EXPECT_EQ(mid->GetSortKey(), 5000);
    EXPECT_EQ(flat3->GetSortKey(), 5000);
}

TEST_F(AlphaSorter, HugeDistancesClampTheKey)
{
    // Side planes z + 1 >= 0 (x and y barely count), no far plane, the sixth plane z + 0.5 >= 0.
    math::Matrix m;
    m.m[0][0] = 1e-30f;
    m.m[1][1] = 1e-30f;
    m.m[2][2] = 1.0f;
    m.m[2][3] = 1.0f;
    m.m[3][3] = 1.0f;
    Device()->SetTransform(gfx::ts::Projection, m);
    manager->ComputeFrustumPlanes();
    // Far's distance times 10000 would pass the 32-bit range, so its key stops at the int32
    // maximum. Near at z 0 lies 0.5 from the sixth plane, giving 5000, and draws after far.
    RecordingObject* far = Member("far", {0, 0, 1e30f}, 1.0f);
    RecordingObject* back = Member("near", {0, 0, 0.0f}, 1.0f);
    EXPECT_EQ(Draw(), (CallLines{"render far", "render near"}));
    EXPECT_EQ(far->GetSortKey(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(back->GetSortKey(), 5000);
}

TEST_F(AlphaSorter, MembersUpdateAndFollowTheDeviceLifeCycle)
{
    Member("a", {0, 0, 0}, 1.0f);
    Member("b", {0, 0, 0}, 1.0f);
    // AddObject itself triggers each member's create, in insertion order. Update, invalidate and
    // restore are then passed on to the members in that same order.
    EXPECT_EQ(Only(log, "create"), (CallLines{"create a", "create b"}));
    log.clear();
    qwUpdateContext ctx;
    sorter->UpdateTree(ctx);
    sorter->InvalidateTree();
    sorter->RestoreTree();
    EXPECT_EQ(log, (CallLines{"update a", "update b", "invalidate a", "invalidate b", "restore a", "restore b"}));
}

TEST_F(AlphaSorter, RemovedOrRefusedMembers)
{
    RecordingObject* a = Member("a", {0, 0, 0}, 1.0f);
    // The test's own reference keeps a alive, so a count of 1 after removal shows that the sorter
    // gave up its reference as it cleared the parent.
    a->Retain();
    sorter->RemoveObject(a);
    EXPECT_EQ(sorter->GetMemberCount(), 0u);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);

    qw::DiagnosticsCapture capture;
    auto* holder = new RecordingObject(log, "holder");
    holder->Retain();
    sorter->AddChild(holder);
    // The sorter refuses itself, null, and a place in the child list of its own child. None of
    // these changes the member count or adds a reference beyond the fixture's one.
    EXPECT_FALSE(sorter->AddObject(sorter));
    EXPECT_FALSE(sorter->AddObject(nullptr));
    // The holder's own child list cannot take the sorter above it.
    EXPECT_FALSE(holder->AddChild(sorter));
    EXPECT_EQ(sorter->GetMemberCount(), 0u);
    EXPECT_EQ(sorter->GetRefCount(), 1);
    holder->Release();
    a->Release();
}

} // namespace
