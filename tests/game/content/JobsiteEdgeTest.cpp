// The world's edge on the shipped jobsites, built by their scripts from the generated game folder:
// a machine held at full throttle towards each of the four edges of each jobsite, by its controls,
// is stopped at the edge and stays on the ground, and a crate dropped just past an edge comes to
// rest on the wall there, never below the ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "tests/game/content/SharedStage.h"
#include "vehicles/base/qwVehicle.h"
#include "world/terrain/qwTerrain.h"

namespace {

constexpr float kFromEdge = 25.0f; // where the machine starts
constexpr int kFramesPerSecond = 30;

const char* const kJobsites[] = {"Training Yard", "Quarry", "Old Town", "Lumber Yard"};

// An edge, and the machine sent at it: forwards, or in reverse with its back to the edge. The
// lanes keep clear of the jobsites' trees and buildings.
struct Edge
{
    const char* name;
    int across; // 0: an edge of constant x, 2: of constant z
    bool far;   // at x = W or z = D, else at 0
    float lane; // the other coordinate of the machine's path
    const char* kind;
    bool reverse;
};

const Edge kEdges[] = {{"West", 0, false, 100.0f, "DumpTruck", false},
                       {"East", 0, true, 100.0f, "Sedan", false},
                       {"South", 2, false, 100.0f, "FlatbedTruck", true},
                       {"North", 2, true, 100.0f, "FrontEndLoaderScoop", false}};

using EdgeCase = std::tuple<const char*, Edge>;

class JobsiteEdge : public ::testing::TestWithParam<EdgeCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(bfjobsite::BuildShared(std::get<0>(GetParam()))); }

    static bfjobsite::JobsiteStage& Stage() { return bfjobsite::StageEnvironment::Stage(); }
    static qwLevel& Level() { return Stage().Level(); }
    static void Frames(int n) { Stage().Frames(n); }

    // The lowest ground of the jobsite, sampled every metre.
    static float LowestGround(float w, float d)
    {
        float lowest = 1e9f;
        for (float x = 0.0f; x <= w; x += 1.0f)
            for (float z = 0.0f; z <= d; z += 1.0f)
                lowest = std::min(lowest, Level().GetHeight(x, z));
        return lowest;
    }
    static kit::Aabb Bounds(const PhysicalObject& object)
    {
        kit::Aabb box{qwVector3(1e9f, 1e9f, 1e9f), qwVector3(-1e9f, -1e9f, -1e9f)};
        for (const auto& body : object.GetBodies())
            if (const kit::RigidBody* rigid = body->GetRigidBody()) {
                const kit::Aabb b = rigid->GetAabb();
                box.min =
                    qwVector3(std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y), std::min(box.min.z, b.min.z));
                box.max =
                    qwVector3(std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z));
            }
        return box;
    }
    // The top of the walls standing over the point.
    static float WallTop(float x, float z)
    {
        float top = -1e9f;
        for (PhysicalObject* object : Level().Objects().Physical())
            if (object->GetName() == qwLevel::kBarrierModel) {
                const kit::Aabb b = Bounds(*object);
                if (x >= b.min.x && x <= b.max.x && z >= b.min.z && z <= b.max.z)
                    top = std::max(top, b.max.y);
            }
        return top;
    }
};

TEST_P(JobsiteEdge, AMachineAtFullThrottleStaysOnTheGroundAndACrateDroppedPastItRestsOnTheWall)
{
    const Edge& e = std::get<1>(GetParam());
    float w = 0.0f, d = 0.0f;
    ASSERT_TRUE(Level().Terrain().Size(w, d));
    const float lowest = LowestGround(w, d);
    const float size = e.across == 0 ? w : d;
    const float line = e.far ? size : 0.0f;
    const float outward = e.far ? 1.0f : -1.0f;

    // Facing the edge (or away from it, to back into it), kFromEdge short of it.
    qwVector3 start;
    (e.across == 0 ? start.x : start.z) = line - outward * kFromEdge;
    (e.across == 0 ? start.z : start.x) = e.lane;
    // The factory's machines face +x at yaw 0 and the start rotation turns them to +z; a yaw of a
    // turns +x to (cos a, 0, -sin a).
    const qwVector3 facing = e.across == 0 ? qwVector3(outward, 0, 0) : qwVector3(0, 0, outward);
    const qwVector3 nose = e.reverse ? -facing : facing;
    const float yaw = std::atan2(-nose.z, nose.x);
    const qwQuaternion turn(std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f);
    qwVehicle* machine = Stage().levels->AddVehicle(e.kind, start.x, start.z, turn);
    ASSERT_NE(machine, nullptr) << e.kind;
    machine->SetControlsEnabled(true);
    const char* throttle = e.reverse ? "Throttle Down" : "Throttle Up";
    ASSERT_TRUE(bfjobsite::HoldControl(Level(), *machine, throttle, true));
    float nearest = kFromEdge;
    for (int f = 0; f < 20 * kFramesPerSecond; ++f) {
        Frames(1);
        const kit::Aabb box = Bounds(*machine);
        const float reach = e.across == 0 ? (e.far ? box.max.x : box.min.x) : (e.far ? box.max.z : box.min.z);
        nearest = std::min(nearest, std::fabs(line - reach));
    }
    ASSERT_TRUE(bfjobsite::HoldControl(Level(), *machine, throttle, false));
    const kit::Aabb box = Bounds(*machine);
    const qwVector3 at = machine->GetFirstBody()->GetRigidBody()->GetPosition();
    Level().RemoveVehicle(machine);
    // It got to the edge, and is on the ground inside the rectangle.
    EXPECT_LT(nearest, 1.0f) << e.kind << " never reached the edge";
    EXPECT_GT(box.min.y, lowest - 0.25f) << e.kind << " fell to " << box.min.y;
    EXPECT_TRUE(at.x >= 0.0f && at.x <= w && at.z >= 0.0f && at.z <= d) << at.x << ", " << at.z;

    // A crate dropped 2 m past the edge, from 2 m above the wall there.
    qwVector3 past;
    (e.across == 0 ? past.x : past.z) = line + outward * 2.0f;
    (e.across == 0 ? past.z : past.x) = e.lane;
    const float top = WallTop(past.x, past.z);
    const float edgeGround = e.across == 0 ? Level().GetHeight(line, e.lane) : Level().GetHeight(e.lane, line);
    ASSERT_GT(top, edgeGround + 2.0f) << "no wall past the edge";
    past.y = top + 2.0f;
    PhysicalObject* crate =
        Level().CreatePhysicalObject("Resources\\Levels\\Models\\wood_crate.qmf", past, qwQuaternion(), 1, true);
    ASSERT_NE(crate, nullptr);
    Frames(5 * kFramesPerSecond);
    const kit::Aabb rest = Bounds(*crate);
    const float speed = crate->GetFirstBody()->GetRigidBody()->GetLinearVelocity().Length();
    Level().RemovePhysicalObject(crate);
    EXPECT_GT(rest.min.y, top - 0.5f) << "the crate fell to " << rest.min.y;
    EXPECT_LT(speed, 0.1f);
}

std::string CaseName(const ::testing::TestParamInfo<EdgeCase>& info)
{
    std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, JobsiteEdge,
                         ::testing::Combine(::testing::ValuesIn(kJobsites), ::testing::ValuesIn(kEdges)), CaseName);

} // namespace
