// The frame pipeline on the recording null device: the render list and its ids, the removal
// queue, the order of a frame's calls, and the recovery from a lost device.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "render/frame/qwMaterial.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwEvent.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/scene/SceneTestObjects.h"

namespace {

using bftest::CallLines;
using bftest::Only;
using bftest::RecordingObject;

// Queues its own removal from its update when asked to.
class SelfRemovingObject : public RecordingObject
{
public:
    // Keeps a reference to the manager so that Update can queue this object's own removal, so the
    // manager must outlive every update of this object.
    SelfRemovingObject(CallLines& log, std::string_view name, qwGraphicsManager& manager)
        : RecordingObject(log, name), manager_(manager)
    {
    }
    // Records the update before queueing the removal, so the log shows the update that removed the
    // object; SelfQueuedRemoval… expects the destroy to come at the end of this same update.
    bool Update(qwUpdateContext& ctx) override
    {
        RecordingObject::Update(ctx);
        if (removeNow)
            manager_.QueueRemoval(this);
        return true;
    }
    // The test sets this between updates; while it is false the object acts as a plain recording
    // object.
    bool removeNow = false;

private:
    qwGraphicsManager& manager_;
};

// The numbers of the device's lost (-1) and back (-2) events dispatched while it lives.
class DeviceEvents
{
public:
    // Both lambdas capture this and append each dispatched event's id, which is why copying is
    // deleted: a copy would share listeners that write into the original's vector.
    DeviceEvents()
        : lost_(AddEventListener(-1, [this](qwEvent e) { ids.push_back(e.GetID()); })),
          back_(AddEventListener(-2, [this](qwEvent e) { ids.push_back(e.GetID()); }))
    {
    }
    // Unregisters both listeners so that no lambda captures this after it is destroyed; each test
    // keeps the object on its stack for that reason.
    ~DeviceEvents()
    {
        RemoveEventListener(lost_);
        RemoveEventListener(back_);
    }
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;

    // The event ids in dispatch order, for example {-1, -2} after one loss and its recovery.
    std::vector<int> ids;

private:
    // The handles returned by AddEventListener, which the destructor passes back to
    // RemoveEventListener.
    int lost_, back_;
};

class FrameTest : public bftest::NullGraphicsTest
{
protected:
    // If Start fails the test stops here, before any test body touches manager.
    void SetUp() override { ASSERT_TRUE(Start()); }

    // A recording object the test keeps one reference to, so releases can be counted.
    RecordingObject* Make(const char* name)
    {
        // Retain gives the test its own reference on top of any the manager takes, so an object in
        // the render list counts 2 and one the manager has fully released counts 1.
        auto* o = new RecordingObject(log, name);
        o->Retain();
        kept.push_back(o);
        return o;
    }
    void TearDown() override
    {
        // Resetting the manager first drops the render list's and queue's references, so each
        // object's last reference is the test's, released just below.
        manager.reset();
        for (auto* o : kept)
            o->Release();
        bftest::NullGraphicsTest::TearDown();
    }
    // The operation names of the device log, in order.
    std::vector<gfx::Op> Ops() const
    {
        // Keeps only each device record's operation, so tests can check the order of a frame's
        // calls without their arguments.
        std::vector<gfx::Op> ops;
        for (const auto& r : Log().Records())
            ops.push_back(r.op);
        return ops;
    }

    // Lines the recording objects write, such as "create a" or "render a".
    CallLines log;
    // Every object made through Make, each holding the one extra reference that TearDown releases.
    std::vector<RecordingObject*> kept;
};

TEST_F(FrameTest, IdsStartAtOneAndAreNeverReused)
{
    RecordingObject* a = Make("a");
    RecordingObject* b = Make("b");
    RecordingObject* c = Make("c");
    EXPECT_EQ(manager->AddObject(a), 1);
    EXPECT_EQ(manager->AddObject(b), 2);
    EXPECT_TRUE(manager->RemoveObject(a));
    // Removing a does not give id 1 back: c gets 3, the next id after b's 2.
    EXPECT_EQ(manager->AddObject(c), 3);
    EXPECT_EQ(c->GetRenderListId(), 3);
    // One reference is the test's, from Make, and one is the render list's.
    EXPECT_EQ(c->GetRefCount(), 2);
    EXPECT_EQ(Only(log, "create"), (CallLines{"create a", "create b", "create c"}));
}

// Sort keys -50 and 70 are chosen so that the key order is the reverse of the id order, and the
// drawMark values 50 and 70 are looked for as SetRenderState 14 lines, which ties device calls to
// each root.
TEST_F(FrameTest, FrameDrawsRootsBySortKeyBetweenBeginAndEnd)
{
    RecordingObject* high = Make("high");
    RecordingObject* low = Make("low");
    high->SetSortKey(70);
    low->SetSortKey(-50);
    high->drawMark = 70;
    low->drawMark = 50;
    manager->AddObject(high); // the lower id draws second
    manager->AddObject(low);
    // Updating before the frame and then clearing the device log leaves only the frame's own calls
    // in Ops.
    manager->UpdateScene(0.01f);
    ClearLog();
    EXPECT_EQ(manager->Render(), gfx::Ok);

    const std::vector<gfx::Op> ops = Ops();
    // The smallest frame is Clear, BeginScene, EndScene and Present, so at least four operations
    // are needed before indexing from both ends.
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops.front(), gfx::Op::Clear);
    EXPECT_EQ(ops[1], gfx::Op::BeginScene);
    EXPECT_EQ(ops[ops.size() - 2], gfx::Op::EndScene);
    EXPECT_EQ(ops.back(), gfx::Op::Present);
    // Low, with key -50, draws before high, with key 70, although low was added second.
    EXPECT_EQ(Only(log, "render"), (CallLines{"render low", "render high"}));
    const auto states = Lines(gfx::Op::SetRenderState);
    const auto lowAt = std::find(states.begin(), states.end(), "SetRenderState 14 50");
    const auto highAt = std::find(states.begin(), states.end(), "SetRenderState 14 70");
    ASSERT_NE(lowAt, states.end());
    ASSERT_NE(highAt, states.end());
    // The iterators compare positions in the state lines, so low's state 14 comes before high's.
    EXPECT_LT(lowAt, highAt);
    EXPECT_EQ(Lines(gfx::Op::Clear).size(), 1u);
}

// Draws with the material it is given and queues a transparent record when asked to.
class MaterialObject : public RecordingObject
{
public:
    MaterialObject(CallLines& log, std::string_view name, const qwMaterial* material, bool queues)
        : RecordingObject(log, name), material_(material), queues_(queues)
    {
    }
    // The material is applied through the manager after the call is recorded; a queueing object
    // hands the transparent queue a subset with no buffers and no material, so only the queue's
    // ordering is exercised.
    bool Render(qwRenderContext& ctx) override
    {
        RecordingObject::Render(ctx);
        if (material_)
            material_->Apply(*ctx.manager);
        if (queues_)
            ctx.manager->QueueTransparentSubset(math::Identity(), nullptr, nullptr, 1, 3, 0, 0, 0, nullptr, 0, false,
                                                0);
        return true;
    }

private:
    // Null for the '-' and 'q' roots, which then apply nothing.
    const qwMaterial* material_;
    // True only for the 'q' roots.
    bool queues_;
};

// One root per letter, in id order: A, B and C draw with an opaque material each, D with a copy of
// A's (as model instances draw with copies of their mesh's materials), a with a cut-out
// (blended, alpha-tested), q only queues for the transparent pass, n draws without depth writes,
// s blends in place over what lies behind, and - applies no material. Digits give the roots'
// sort keys (all 0 when empty).
struct GatherCase
{
    const char* name;
    // One letter per root, in the order the roots are added, so also in id order.
    const char* roots;
    // One digit per root, or empty for all keys 0.
    const char* keys;
    const char* secondFrame; // the roots' letters and positions as drawn
};

class RootGatheringTest : public FrameTest, public ::testing::WithParamInterface<GatherCase>
{
};

// std::map default-constructs a material for each letter on first use, so A, B and C are distinct
// opaque materials, and its elements keep their addresses as more letters are added.
TEST_P(RootGatheringTest, RootsOfOneKeyGatherByMaterialFromTheSecondFrameOn)
{
    std::map<char, qwMaterial> materials;
    materials['a'].blend = true;
    materials['n'].depthWrite = false;
    materials['s'].blend = true;
    materials['s'].sorted = true;
    materials['s'].drawInPlace = true;
    // D is copied after A exists, so D equals A but is a separate object.
    materials['D'] = materials['A'];
    const std::string roots = GetParam().roots, keys = GetParam().keys;
    CallLines idOrder;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const char c = roots[i];
        // The name is the letter followed by the root's index, for example "A2" for the third
        // root, which is how the expected strings name roots.
        const std::string name = std::string(1, c) + std::to_string(i);
        auto* o = new MaterialObject(log, name, c == '-' || c == 'q' ? nullptr : &materials[c], c == 'q');
        o->Retain();
        kept.push_back(o);
        if (!keys.empty())
            o->SetSortKey(keys[i] - '0');
        manager->AddObject(o);
        // The first frame is expected to draw in add order, which is also id order.
        idOrder.push_back("render " + name);
    }
    manager->UpdateScene(0.01f);
    manager->Render();
    // This is checked only without keys, because sort keys already reorder the first frame.
    if (keys.empty()) {
        EXPECT_EQ(Only(log, "render"), idOrder) << "the first frame knows nothing yet";
    }
    // The second and third frames must both match, so the gathered order stays stable and does not
    // drift frame after frame.
    for (int frame = 0; frame < 2; ++frame) {
        log.clear();
        manager->Render();
        std::string drawn;
        for (const std::string& line : Only(log, "render"))
            drawn += (drawn.empty() ? "" : " ") + line.substr(7);
        EXPECT_EQ(drawn, GetParam().secondFrame) << "frame " << frame + 2;
    }
}

// Example "runsEndAtAKeyChange": with keys 000111, the key-0 roots A0 B1 A2 gather to A0 A2 B1 and
// the key-1 roots B3 A4 B5 gather to B3 B5 A4; within a key, materials come in the order they
// first appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootGatheringTest,
    ::testing::Values(GatherCase{"alternating", "ABAB", "", "A0 A2 B1 B3"},
                      GatherCase{"firstAppearanceOrder", "BACAB", "", "B0 B4 A1 A3 C2"},
                      GatherCase{"copiesGatherWithTheirSource", "ADBAD", "", "A0 D1 A3 D4 B2"},
                      GatherCase{"cutOutsGatherWithOpaque", "ABaABa", "", "A0 A3 B1 B4 a2 a5"},
                      GatherCase{"queuedOnlyRootsGatherToo", "AqBAqB", "", "A0 A3 q1 q4 B2 B5"},
                      GatherCase{"noMaterialKeepsItsPlace", "ABA-BAB", "", "A0 A2 B1 -3 B4 B6 A5"},
                      GatherCase{"noDepthWriteKeepsItsPlace", "ABAnBAB", "", "A0 A2 B1 n3 B4 B6 A5"},
                      GatherCase{"blendingInPlaceKeepsItsPlace", "ABAsBAB", "", "A0 A2 B1 s3 B4 B6 A5"},
                      GatherCase{"twoNeighboursStay", "AB-BA", "", "A0 B1 -2 B3 A4"},
                      GatherCase{"sortKeysFirst", "ABABAB", "101010", "B1 B3 B5 A0 A2 A4"},
                      GatherCase{"runsEndAtAKeyChange", "ABABAB", "000111", "A0 A2 B1 B3 B5 A4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, SelfQueuedRemovalEndsThatUpdateAndOneQueuedBetweenUpdatesDrawsOnce)
{
    // Made without Make, so no test reference exists and the manager's release alone destroys it.
    auto* self = new SelfRemovingObject(log, "self", *manager);
    RecordingObject* later = Make("later");
    manager->AddObject(self);
    manager->AddObject(later);
    self->removeNow = true;
    manager->UpdateScene(0.01f); // self queues and goes at the end of this update
    // Destroyed within the update that queued it, while the other root is still in the list.
    EXPECT_EQ(Only(log, "destroy"), (CallLines{"destroy self"}));

    manager->QueueRemoval(later); // between updates: drawn once more
    log.clear();
    manager->Render();
    // The root queued for removal is still drawn in the frame that follows.
    EXPECT_EQ(Only(log, "render"), (CallLines{"render later"}));
    manager->UpdateScene(0.01f);
    EXPECT_TRUE(manager->GetRenderList().empty());
    EXPECT_TRUE(manager->GetRemovalQueue().empty());
    // Both the list's and the queue's references are gone after the update.
    EXPECT_EQ(later->GetRefCount(), 1); // only the test's own
}

TEST_F(FrameTest, RemovalWhileQueuedLeavesOnlyTheQueueReference)
{
    RecordingObject* a = Make("a");
    manager->AddObject(a);
    // The same object is queued twice, and each queue entry holds its own reference.
    manager->QueueRemoval(a);
    manager->QueueRemoval(a);
    EXPECT_TRUE(manager->RemoveObject(a));
    // After RemoveObject drops the list's reference, 3 are left: the test's and the two queue
    // entries'.
    EXPECT_EQ(a->GetRefCount(), 3);
    manager->UpdateScene(0.01f);
    // The update releases both queue entries, which leaves only the test's reference.
    EXPECT_EQ(a->GetRefCount(), 1);
}

struct RemovalCase
{
    const char* name;
    // Builds a tree under the root and returns the object to remove.
    std::function<qw3DObject*(qw3DObject& root, std::function<qw3DObject*(const char*)> make)> build;
};

class RemoveObjectTest : public FrameTest, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(RemoveObjectTest, RemovesFromTheListHoldingItOnce)
{
    RecordingObject* root = Make("root");
    manager->AddObject(root);
    // The objects are built after the root is added, so parts and children join a tree that is
    // already in the list.
    qw3DObject* target = GetParam().build(*root, [&](const char* n) { return Make(n); });
    // Read per case, because parts and children may hold references of their own.
    const std::int32_t before = target->GetRefCount();
    EXPECT_TRUE(manager->RemoveObject(target));
    // Exactly one reference is dropped, whichever list held the target.
    EXPECT_EQ(target->GetRefCount(), before - 1);
    EXPECT_EQ(target->GetParent(), nullptr);
    // A second removal finds the target in no list, returns false and leaves the count alone.
    EXPECT_FALSE(manager->RemoveObject(target));
    EXPECT_EQ(target->GetRefCount(), before - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveObjectTest,
                         ::testing::Values(RemovalCase{"root", [](qw3DObject& root, auto) { return &root; }},
                                           RemovalCase{"partOfRoot",
                                                       [](qw3DObject& root, auto make) {
                                                           qw3DObject* p = make("p");
                                                           root.AddPart(p);
                                                           return p;
                                                       }},
                                           RemovalCase{"partOfPart",
                                                       [](qw3DObject& root, auto make) {
                                                           qw3DObject* p = make("p");
                                                           qw3DObject* q = make("q");
                                                           root.AddPart(p);
                                                           p->AddPart(q);
                                                           return q;
                                                       }},
                                           RemovalCase{"childOfRoot",
                                                       [](qw3DObject& root, auto make) {
                                                           qw3DObject* c = make("c");
                                                           root.AddChild(c);
                                                           return c;
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, RemoveObjectOfAnObjectInNoListIsFalse)
{
    RecordingObject* loose = Make("loose");
    // An object never added and a null pointer are both rejected without a crash.
    EXPECT_FALSE(manager->RemoveObject(loose));
    EXPECT_FALSE(manager->RemoveObject(nullptr));
    // Only the test's reference remains, so the failed removal released nothing.
    EXPECT_EQ(loose->GetRefCount(), 1);
}

TEST_F(FrameTest, UpdateWithoutDeviceObjectsOnlyEmptiesTheLights)
{
    qwGraphicsManager bare; // never initialised: no contexts
    bftest::TestLight light;
    bare.AddLight(&light);
    RecordingObject* a = Make("a");
    bare.AddObject(a);
    bare.UpdateScene(0.01f);
    // Even without device contexts, the update still empties the light list.
    EXPECT_TRUE(bare.GetLights().empty());
    // No object gets an update call without the contexts.
    EXPECT_TRUE(Only(log, "update").empty());
    EXPECT_EQ(bare.Render(), gfx::Ok); // no device
    // The uninitialised manager still holds a in its render list and can remove it.
    EXPECT_TRUE(bare.RemoveObject(a));
}

// ---------------------------------------------------------------- lost device

TEST_F(FrameTest, LostDeviceDrawsNothingThenResetsAndRestores)
{
    RecordingObject* root = Make("root");
    manager->AddObject(root);
    gfx::TestControl* control = Device()->GetTestControl();
    control->SimulateLoss();
    // The frame that meets the loss reports it and marks the device lost.
    EXPECT_EQ(manager->Render(), gfx::DeviceLost);
    EXPECT_TRUE(manager->IsDeviceLost());

    ClearLog();
    log.clear();
    // While the device is lost and cannot be reset, the frame returns Ok yet sends no Clear and
    // calls no object.
    EXPECT_EQ(manager->Render(), gfx::Ok);
    EXPECT_EQ(Log().Count(gfx::Op::Clear), 0u);
    EXPECT_TRUE(log.empty());

    // Once a reset is allowed, the next frame resets once, invalidates and restores each root, and
    // draws again.
    control->AllowReset();
    ClearLog();
    EXPECT_EQ(manager->Render(), gfx::Ok);
    EXPECT_FALSE(manager->IsDeviceLost());
    ASSERT_EQ(Log().Count(gfx::Op::Reset), 1u);
    for (const auto& r : Log().Records())
        if (r.op == gfx::Op::Reset) {
            EXPECT_EQ(r.result, gfx::Ok);
        }
    EXPECT_EQ(Only(log, "invalidate"), (CallLines{"invalidate root"}));
    EXPECT_EQ(Only(log, "restore"), (CallLines{"restore root"}));
    EXPECT_EQ(Only(log, "render"), (CallLines{"render root"}));
    // The caches start again from the device's start state: a depth write of 1 is already current.
    const auto states = Lines(gfx::Op::SetRenderState);
    // No state 14 line with value 1 appears, because the cache treats that start value as already
    // set.
    EXPECT_EQ(std::count(states.begin(), states.end(), "SetRenderState 14 1"), 0);
    EXPECT_NE(manager->GetRenderContext(), nullptr);
    EXPECT_EQ(manager->GetRenderContext()->device, Device());
    manager->SetRenderState(gfx::rs::ZWriteEnable, 0);
    // A value that differs from the cached one still reaches the device after the reset.
    EXPECT_EQ(Lines(gfx::Op::SetRenderState).back(), "SetRenderState 14 0");
}

TEST_F(FrameTest, FailedResetInRenderStillRestoresAndDraws)
{
    RecordingObject* root = Make("root");
    manager->AddObject(root);
    gfx::TestControl* control = Device()->GetTestControl();
    control->SimulateLoss();
    manager->Render();
    control->AllowReset();
    // The reset is allowed but fails once, so the frame below meets a failed reset.
    control->FailNextReset();
    log.clear();
    manager->Render();
    // The device stays lost, yet the root is still restored and drawn in that frame.
    EXPECT_TRUE(manager->IsDeviceLost());
    EXPECT_EQ(Only(log, "restore"), (CallLines{"restore root"}));
    EXPECT_EQ(Only(log, "render"), (CallLines{"render root"}));
    log.clear();
    manager->Render(); // tests again and now resets
    EXPECT_FALSE(manager->IsDeviceLost());
}

TEST_F(FrameTest, CheckDeviceAnnouncesALossOnceAndItsEndOnce)
{
    DeviceEvents device;
    std::vector<int>& events = device.ids;
    gfx::TestControl* control = Device()->GetTestControl();
    control->SimulateLoss();
    // Five frames each check and render while the device is lost, but the events below show a
    // single -1.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(manager->CheckDevice(), gfx::DeviceLost);
        manager->Render();
    }
    control->AllowReset();
    EXPECT_EQ(manager->CheckDevice(), gfx::Ok);
    EXPECT_EQ(manager->CheckDevice(), gfx::Ok);
    // One loss event and one recovery event, however many checks ran.
    EXPECT_EQ(events, (std::vector<int>{-1, -2}));
    EXPECT_EQ(control->LiveResources(gfx::Pool::Default) > 0, true); // the device objects are back
}

// The frame itself resets the device, so the next check finds it working: it announces the end of
// the loss without a reset of its own, and only once.
TEST_F(FrameTest, CheckDeviceAnnouncesTheEndOfALossTheFrameRecoveredFrom)
{
    DeviceEvents device;
    std::vector<int>& events = device.ids;
    gfx::TestControl* control = Device()->GetTestControl();
    control->SimulateLoss();
    EXPECT_EQ(manager->CheckDevice(), gfx::DeviceLost);
    EXPECT_EQ(events, (std::vector<int>{-1}));
    EXPECT_EQ(manager->Render(), gfx::DeviceLost);
    control->AllowReset();
    EXPECT_EQ(manager->Render(), gfx::Ok);
    ASSERT_FALSE(manager->IsDeviceLost());

    // Clearing the log first lets the check below be tested for making no Reset call of its own.
    ClearLog();
    EXPECT_EQ(manager->CheckDevice(), gfx::Ok);
    EXPECT_EQ(events, (std::vector<int>{-1, -2}));
    // The frame already reset the device, so this check only announces the end of the loss.
    EXPECT_EQ(Log().Count(gfx::Op::Reset), 0u);
    EXPECT_EQ(manager->CheckDevice(), gfx::Ok); // the flag is cleared: no second announcement
    EXPECT_EQ(events, (std::vector<int>{-1, -2}));
}

TEST_F(FrameTest, TeardownReleasesTheRenderListAndTheQueue)
{
    RecordingObject* a = Make("a");
    manager->AddObject(a);
    manager->QueueRemoval(a);
    // Destroying the manager releases both the list's reference and the queue's.
    manager.reset();
    EXPECT_EQ(a->GetRefCount(), 1);
}

} // namespace
