// The treads of the tracked machines on the generated demo content: each track node becomes a
// tread model under the same parent, the offset follows the rollers' angles and becomes the shift
// of the tread's textured subsets (drawn from the mesh's own vertices), the treads stand still while
// the hold pins the machine, a model without a track has no tread for it, and moving the treads
// takes nothing from the heap.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "physics/PhysicalObject.h"
#include "platform/gfx/Device.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"
#include "tests/support/heap/HeapCounter.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "vehicles/tracked/Excavator.h"
#include "vehicles/tracked/TankTreadModel.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {
namespace {

constexpr int kW = 17;
const char* const kTracks[] = {"left_track Instance", "right_track Instance"};

// Every subset with a first texture set draws it moved along v by the offset and not along u;
// the vertices are the mesh's own, never rewritten.
void ExpectOffset(const qwModel& tread, float offset)
{
    qwBufferPools& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
    int textured = 0;
    for (std::int32_t s = 0; s < tread.GetSubsetCount(); ++s) {
        const qwMeshSubset* subset = tread.GetSubset(s);
        if (!(pools.GetVertexFormat(subset->vertexHandle) & 0x100))
            continue;
        ++textured;
        ASSERT_EQ(subset->material.textureShiftU, 0.0f) << "subset " << s;
        ASSERT_NEAR(subset->material.textureShiftV, offset, 1e-6f) << "subset " << s;
        ASSERT_EQ(subset->vertexHandle, tread.GetMesh()->Subsets()[std::size_t(s)]->vertexHandle) << "subset " << s;
    }
    ASSERT_GT(textured, 0);
}

class TreadTest : public MachineContentTest
{
protected:
    TrackedVehicle* Make(const char* name = "Excavator") { return Machine<TrackedVehicle>(name); }

    // The offset the treads must show for kit wheel i now.
    static float WheelOffset(TrackedVehicle& v, int i)
    {
        return TrackedVehicle::TreadOffset(v.GetKitVehicle()->GetWheelInfo(i).rotationAngle);
    }
};

struct OffsetCase
{
    float angle, offset;
};

class TreadOffsetTest : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(TreadOffsetTest, ANegativeAngleIsTakenHalfATurnOn)
{
    EXPECT_NEAR(TrackedVehicle::TreadOffset(GetParam().angle), GetParam().offset, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Angles, TreadOffsetTest,
                         ::testing::Values(OffsetCase{-0.5f, 0.1513f}, OffsetCase{0.5f, 0.0286f},
                                           OffsetCase{0.0f, 0.0f}, OffsetCase{3.1415927f, 0.18f},
                                           OffsetCase{-3.1415927f, 0.0f}));

TEST_F(TreadTest, EachTrackNodeBecomesATreadModelUnderTheSameParent)
{
    for (const char* kind : {"Excavator", "Bulldozer"}) {
        SCOPED_TRACE(kind);
        const std::string model = std::string("Resources/") + kind + "/" + kind + ".qmf";
        PhysicalObject plain(model);
        TrackedVehicle* v = Make(kind);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->GetTreads().size(), 2u);
        for (int i = 0; i < 2; ++i) {
            qw3DObject* node = plain.GetModel()->FindByName(kTracks[i]);
            ASSERT_NE(node, nullptr);
            TankTreadModel* tread = v->GetTreads()[std::size_t(i)];
            EXPECT_EQ(tread->GetName(), kTracks[i]);
            EXPECT_EQ(v->GetModel()->FindByName(kTracks[i]), tread) << "the plain node is gone";
            ASSERT_NE(tread->GetParent(), nullptr);
            EXPECT_EQ(tread->GetParent()->GetName(), node->GetParent()->GetName());
            EXPECT_EQ(tread->GetParent()->GetChildCount(), node->GetParent()->GetChildCount());
            EXPECT_EQ(tread->GetSubsetCount(), static_cast<qwModel*>(node)->GetSubsetCount());
            EXPECT_EQ(std::memcmp(&tread->GetLocalMatrix(), &node->GetLocalMatrix(), sizeof(math::Matrix)), 0);
        }
        vehicles.clear();
    }
}

TEST_F(TreadTest, SetTreadOffsetShiftsEveryTexturedSubsetAlongV)
{
    TrackedVehicle* v = Make();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetTreads().size(), 2u);
    for (TankTreadModel* tread : v->GetTreads()) {
        for (float angle : {-0.5f, 0.5f}) {
            tread->SetTreadOffset(TrackedVehicle::TreadOffset(angle));
            ExpectOffset(*tread, TrackedVehicle::TreadOffset(angle));
        }
    }
    // The mesh's other models keep their coordinates unshifted.
    PhysicalObject plain("Resources/Excavator/Excavator.qmf");
    v->GetTreads()[0]->SetTreadOffset(0.25f);
    ExpectOffset(*static_cast<qwModel*>(plain.GetModel()->FindByName(kTracks[0])), 0.0f);
    ExpectOffset(*v->GetTreads()[0], 0.25f);
}

TEST_F(TreadTest, WhileDrivingTheTreadsFollowRollersZeroAndOne)
{
    TrackedVehicle* v = Make();
    ASSERT_NE(v, nullptr);
    Key(*v, kW, true);
    float first = WheelOffset(*v, 0);
    bool changed = false;
    for (int f = 0; f < 30; ++f) {
        Frames(1);
        ASSERT_FALSE(v->IsHoldActive());
        ExpectOffset(*v->GetTreads()[0], WheelOffset(*v, 0));
        ExpectOffset(*v->GetTreads()[1], WheelOffset(*v, 1));
        changed = changed || WheelOffset(*v, 0) != first;
    }
    EXPECT_TRUE(changed) << "the rollers turned";
}

TEST_F(TreadTest, WhileTheHoldIsActiveTheTreadsStandStill)
{
    TrackedVehicle* v = Make();
    ASSERT_NE(v, nullptr);
    Frames(30);
    ASSERT_TRUE(v->IsHoldActive());
    for (TankTreadModel* tread : v->GetTreads())
        tread->SetTreadOffset(0.125f);
    Frames(30);
    for (TankTreadModel* tread : v->GetTreads())
        ExpectOffset(*tread, 0.125f);
}

TEST_F(TreadTest, AModelWithoutTheLeftTrackHasOnlyTheRightTreadAndStillRuns)
{
    {
        QM_File file("Resources/Excavator/Excavator.qmf");
        ASSERT_TRUE(file.Load("Resources/Excavator/Excavator.qmf"));
        bool renamed = false;
        for (QM_GeoObject* geo : file.GeoObjects())
            if (geo && std::string(geo->GetName()) == "left_track") {
                geo->name = "left_side_skirt";
                renamed = true;
            }
        ASSERT_TRUE(renamed);
        ASSERT_TRUE(file.Save("Resources/Excavator/Excavator.qmf"));
    }
    TrackedVehicle* v = Make();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetModel()->FindByName(kTracks[0]), nullptr);
    ASSERT_EQ(v->GetTreads().size(), 1u);
    EXPECT_EQ(v->GetTreads()[0]->GetName(), kTracks[1]);
    Key(*v, kW, true);
    Frames(30);
    // The one tread is the list's first entry, and so follows roller 0.
    ExpectOffset(*v->GetTreads()[0], WheelOffset(*v, 0));
}

TEST_F(TreadTest, RewritingTheTreadsTakesNothingFromTheHeap)
{
    TrackedVehicle* v = Make();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetTreads().size(), 2u);
    // The null device's call log is the test rig's own record, kept in strings.
    qwGraphicsManager::GetInstance()->GetDevice()->GetTestControl()->Log().SetEnabled(false);
    bftest::HeapCounter::Start();
    for (int f = 0; f < 30; ++f)
        for (TankTreadModel* tread : v->GetTreads())
            tread->SetTreadOffset(0.01f * float(f));
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
    ExpectOffset(*v->GetTreads()[1], 0.29f);
}

TEST_F(TreadTest, ASteadyDrivingFrameOfEitherKindTakesNothingFromTheHeap)
{
    for (const char* kind : {"Excavator", "Bulldozer"}) {
        SCOPED_TRACE(kind);
        TrackedVehicle* v = Make(kind);
        ASSERT_NE(v, nullptr);
        qwGraphicsManager::GetInstance()->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        // The recording services keep every puff; the room is made before the count.
        services.smoke.reserve(services.smoke.size() + 1000);
        Key(*v, kW, true);
        Frames(30);
        bftest::HeapCounter::Start();
        Frames(30);
        EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
        ExpectOffset(*v->GetTreads()[0], WheelOffset(*v, 0));
        vehicles.clear();
    }
}

} // namespace
} // namespace vehicle_test
