// A level's resources made ready behind the loading screen, on the recording null device: the scene
// is drawn once without being shown, and the device is waited for after it, so the driver's work
// for that frame is done before the first frame the player sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/billboard/qwBillboard.h"
#include "render/textures/qwTextureCache.h"
#include "tests/render/pools/PoolsTestHelpers.h"

namespace {

using gfx::Op;

class PreLoadResources : public bftest::PoolsTest
{
};

// The index of the last record of op in the log; -1 when there is none.
long LastOf(const std::vector<gfx::CallRecord>& records, Op op)
{
    for (std::size_t i = records.size(); i-- > 0;)
        if (records[i].op == op)
            return static_cast<long>(i);
    return -1;
}

TEST_F(PreLoadResources, DrawsTheSceneUnseenAndWaitsForTheDeviceLast)
{
    // A billboard without a texture still draws its quad.
    auto* billboard = new qwBillboard();
    billboard->SetPosition({0.0f, 0.0f, 0.0f});
    manager->AddObject(billboard);
    manager->SetCameraPosition(0.0f, 0.0f, -100.0f);
    ClearLog();

    manager->PreLoadResources(qwTextureCache::LastNumber());

    const std::vector<gfx::CallRecord>& records = Log().Records();
    EXPECT_EQ(Log().Count(Op::Present), 0u) << "the loading screen stays on the screen";
    EXPECT_GE(Log().Count(Op::DrawPrimitive), 1u) << "the scene was drawn";
    EXPECT_EQ(Log().Count(Op::Finish), 1u);
    const long finish = LastOf(records, Op::Finish);
    EXPECT_GT(finish, LastOf(records, Op::DrawPrimitive));
    EXPECT_GT(finish, LastOf(records, Op::EndScene));
    EXPECT_EQ(finish, static_cast<long>(records.size()) - 1) << "nothing is handed to the device after the wait";
}

// Without a device (or with a lost one) nothing is drawn and nothing waited for.
TEST_F(PreLoadResources, ALostDeviceIsNeitherDrawnToNorWaitedFor)
{
    Device()->GetTestControl()->SimulateLoss();
    manager->Render(); // the manager learns of the loss from a frame
    ClearLog();
    manager->PreLoadResources(qwTextureCache::LastNumber());
    EXPECT_EQ(Log().Count(Op::Finish), 0u);
    EXPECT_EQ(Log().Count(Op::Clear), 0u);
}

} // namespace
