// A driving vehicle's own step takes nothing from the heap: its rays, group and wheel records are
// sized when it is made.

#include "tests/platform/physics/vehicle/VehicleTestUtil.h"
#include "tests/support/heap/HeapCounter.h"

namespace {

TEST_F(VehicleKitTest, AVehicleStepAllocatesNothing)
{
    kit::RaycastVehicle& v = Make();
    Input().acceleration = -1.0f;
    Input().steering = 0.5f;
    Frames(30);
    bftest::HeapCounter::Start();
    for (int i = 0; i < 120; ++i)
        v.Apply(1.0f / 60.0f, 0.0f);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

} // namespace
