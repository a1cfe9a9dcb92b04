// The shipped jobsites, built by their scripts from the generated game folder as the game builds
// them (the level manager's CreateLevel, the null graphics device, the real physics world, props,
// trees and machines): each builds without a word of error, has its terrain, its start point and
// camera views, and every free-play vehicle stands on its start point and drives off it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "tests/game/content/SharedStage.h"

namespace {

constexpr int kFrames = 90; // 3 s
constexpr float kExtent = 256.0f;
constexpr float kStartX = 128.0f, kStartZ = 48.0f;

const char* const kJobsites[] = {"Training Yard", "Quarry", "Old Town", "Lumber Yard"};
// The sedan last: it is no machine of the vehicle page.
const char* const kClasses[] = {"DumpTruck",          "Excavator", "Bulldozer",         "FrontEndLoaderScoop",
                                "FrontEndLoaderFork", "CraneHook", "CraneWreckingBall", "Sedan"};

class JobsiteTest : public ::testing::Test
{
protected:
    static bfjobsite::JobsiteStage& TheStage() { return bfjobsite::StageEnvironment::Stage(); }
    void BuildJobsite(const std::string& name) { bfjobsite::BuildShared(name); }
    static qwLevel& Level() { return TheStage().Level(); }
    static qwLevelMgr& Levels() { return *TheStage().levels; }

    static qwVector3 Chassis(qwVehicle& vehicle)
    {
        PhysicsBody* body = vehicle.FindBody("body_sim");
        return body && body->GetRigidBody() ? body->GetRigidBody()->GetPosition() : qwVector3();
    }
    static void Frames(int n) { TheStage().Frames(n); }
};

// ---- Each jobsite ----

class EachJobsite : public JobsiteTest, public ::testing::WithParamInterface<const char*>
{
};

// The lines a good build writes are its loading steps, nothing else.
TEST_P(EachJobsite, BuildsWithItsTerrainStartAndNothingButLoadingSteps)
{
    ASSERT_NO_FATAL_FAILURE(BuildJobsite(GetParam()));
    std::istringstream lines(TheStage().buildLog);
    int steps = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        EXPECT_EQ(line.rfind("RotateLoading() ", 0), 0u) << line;
        ++steps;
    }
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(Level().Scene().IsShown());
    EXPECT_NE(Level().FindObject("Terrain"), nullptr);
    float x = -1.0f, z = -1.0f;
    Levels().GetStartPoint(x, z);
    EXPECT_FLOAT_EQ(x, kStartX);
    EXPECT_FLOAT_EQ(z, kStartZ);
    // The start stands inside the terrain, on flat ground that carries on ahead.
    const float ground = Level().GetHeight(x, z);
    for (float ahead = 0.0f; ahead <= 120.0f; ahead += 10.0f)
        EXPECT_NEAR(Level().GetHeight(x, z + ahead), ground, 0.01f) << ahead;
}

// Each camera kind cycles through named views of its own; the static views move the camera to a
// place inside the jobsite, a different place per view.
TEST_P(EachJobsite, StaticAndWatchViewsCycleThroughNamedPlaces)
{
    ASSERT_NO_FATAL_FAILURE(BuildJobsite(GetParam()));
    qwGraphicsManager& graphics = *TheStage().graphics;
    struct Kind
    {
        const char* what;
        std::string (qwLevelMgr::*next)();
        std::string (qwLevelMgr::*last)();
    };
    const Kind kinds[] = {{"static", &qwLevelMgr::NextStaticCamera, &qwLevelMgr::LastStaticCamera},
                          {"watch", &qwLevelMgr::NextWatchCamera, &qwLevelMgr::LastWatchCamera}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        std::vector<std::string> names;
        std::map<std::string, qwVector3> places;
        for (int i = 0; i < 8; ++i) {
            names.push_back((Levels().*kind.next)());
            EXPECT_FALSE(names.back().empty()) << i;
            EXPECT_EQ((Levels().*kind.last)(), names.back()) << i;
            const qwVector3 at = *graphics.GetCameraPosition();
            EXPECT_TRUE(at.x >= 0.0f && at.x <= kExtent && at.z >= 0.0f && at.z <= kExtent) << names.back();
            EXPECT_GT(at.y, Level().GetHeight(at.x, at.z)) << names.back();
            places[names.back()] = at;
        }
        const std::set<std::string> distinct(names.begin(), names.end());
        ASSERT_GE(distinct.size(), 2u);
        // A cycle: the views come back in the same order.
        const std::size_t period = distinct.size();
        for (std::size_t i = period; i < names.size(); ++i)
            EXPECT_EQ(names[i], names[i - period]) << i;
        std::set<std::tuple<float, float, float>> spots;
        for (const auto& [name, at] : places)
            spots.insert({at.x, at.y, at.z});
        EXPECT_EQ(spots.size(), places.size());
    }
    EXPECT_FALSE(Level().NextAutoCamera().empty());
}

// The places the jobs build on: the Quarry's hopper, octagon and arrows, the Old Town's two
// buildings of which one has a zone, the Lumber Yard's props and placement zone; at the lowest
// graphic detail the octagon is left out and the rest still stands.
TEST_F(JobsiteTest, TheJobsFeaturesStandWhereTheJobsExpectThem)
{
    const auto near = [](const PhysicalObject* object, float x, float z) {
        const PhysicsBody* body = object ? object->GetFirstBody() : nullptr;
        const kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
        return rigid && std::hypot(rigid->GetPosition().x - x, rigid->GetPosition().z - z) < 4.0f;
    };
    for (const int detail : {2, 0}) {
        SCOPED_TRACE(detail);
        TheStage().graphicDetail = detail;
        TheStage().built.clear();
        ASSERT_NO_FATAL_FAILURE(BuildJobsite("Quarry"));
        EXPECT_TRUE(near(dynamic_cast<PhysicalObject*>(Level().FindObject("Hopper")), 181.0f, 150.0f));
        EXPECT_EQ(Level().Sky().Octagon() != nullptr, detail > 0);
        EXPECT_FALSE(Level().Sky().HelpArrows().empty());
        ASSERT_NO_FATAL_FAILURE(BuildJobsite("Old Town"));
        EXPECT_EQ(Level().Buildings().All().size(), 2u);
        EXPECT_EQ(Level().Buildings().Zones().size(), 1u);
        ASSERT_NO_FATAL_FAILURE(BuildJobsite("Lumber Yard"));
        EXPECT_EQ(Level().Props().PropKinds().size(), 7u);
        EXPECT_GE(Level().Objects().Physical().size(), 15u);
    }
    TheStage().graphicDetail = 2;
    TheStage().built.clear();
}

INSTANTIATE_TEST_SUITE_P(Shipped, EachJobsite, ::testing::ValuesIn(kJobsites), [](const auto& info) {
    std::string name = info.param;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
});

// ---- Each vehicle on each jobsite's start point ----

using SiteAndClass = std::tuple<const char*, const char*>;

class EachVehicle : public JobsiteTest, public ::testing::WithParamInterface<SiteAndClass>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuildJobsite(std::get<0>(GetParam())));
        className = std::get<1>(GetParam());
        float x = 0.0f, z = 0.0f;
        Levels().GetStartPoint(x, z);
        vehicle = Levels().AddVehicle(className, x, z, Levels().GetStartRotation());
        ASSERT_NE(vehicle, nullptr) << className;
        vehicle->SetControlsEnabled(true);
        start = Chassis(*vehicle);
    }
    void TearDown() override
    {
        if (vehicle)
            Level().RemoveVehicle(vehicle);
    }

    // The chassis is still above the ground under it, less half a metre.
    void ExpectAboveGround()
    {
        const qwVector3 at = Chassis(*vehicle);
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        EXPECT_GT(at.y, Level().GetHeight(at.x, at.z) - 0.5f) << at.x << ", " << at.z;
    }
    // Presses or releases the input the vehicle's control of that name is wired to, as the
    // keyboard would through the level.
    void Hold(const std::string& control, bool down)
    {
        ASSERT_TRUE(bfjobsite::HoldControl(Level(), *vehicle, control, down))
            << className << " has no control " << control << " on the keyboard";
    }

    std::string className;
    qwVehicle* vehicle = nullptr;
    qwVector3 start;
};

TEST_P(EachVehicle, StandsOnTheStartPoint)
{
    Frames(kFrames);
    ExpectAboveGround();
}

// The seven machines of the vehicle page (all but the sedan).
class EachMachine : public EachVehicle
{
};

TEST_P(EachMachine, DrivesOffTheStartPointWithTheThrottle)
{
    ASSERT_NO_FATAL_FAILURE(Hold("Throttle Up", true));
    Frames(kFrames);
    ASSERT_NO_FATAL_FAILURE(Hold("Throttle Up", false));
    ExpectAboveGround();
    const qwVector3 end = Chassis(*vehicle);
    EXPECT_GE(std::hypot(end.x - start.x, end.z - start.z), 2.0f) << className;
    // Forward from the start is along the strip, towards +z.
    if (className == "DumpTruck") {
        EXPECT_GT(end.z - start.z, 2.0f);
        EXPECT_LT(std::abs(end.x - start.x), end.z - start.z);
    }
}

std::string SiteAndClassName(const ::testing::TestParamInfo<SiteAndClass>& info)
{
    std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EachVehicle,
                         ::testing::Combine(::testing::ValuesIn(kJobsites), ::testing::ValuesIn(kClasses)),
                         SiteAndClassName);
INSTANTIATE_TEST_SUITE_P(Shipped, EachMachine,
                         ::testing::Combine(::testing::ValuesIn(kJobsites),
                                            ::testing::ValuesIn(kClasses, kClasses + std::size(kClasses) - 1)),
                         SiteAndClassName);

} // namespace
