// The dump truck tipping a full load on the shipped jobsites, built by their scripts from the
// generated game folder and driven by the truck's controls with the truck as the player's machine
// (so the tipped dirt settles into the ground): on the Quarry's dump zone facing each of the four
// ways, and on the Training Yard's flat strip, the load lands behind the truck, the truck stays
// level on its wheels while it tips, "Lower Bed" brings the bed back down within six seconds, and
// backing into the pile it just made does not turn it over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "physics/PhysicsBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwCamera.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "platform/physics/vehicle/VehicleComponents.h"
#include "tests/game/content/SharedStage.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/wheeled/DumpTruck.h"
#include "world/base/IHudWindow.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"

namespace {

constexpr int kFramesPerSecond = 30;
constexpr float kRadToDeg = 57.29578f;
// A full bed: the hopper's load and the truck's capacity.
constexpr float kFullLoad = 50.0f;

// Where the truck tips and which way it faces.
struct DumpCase
{
    const char* name;
    const char* jobsite;
    float x, z;
    float facingX, facingZ;
};

// The Quarry's dump zone is (166, 90) to (196, 120); the Training Yard's strip runs north from the
// start between the two rows of cones. On the jobsites' two-metre grid, a truck standing on even
// metres has its rear wheels in a cell whose far corner lies just behind its dead zone: the corner
// the tipped dirt lands on.
const DumpCase kCases[] = {
    {"QuarryDumpZoneFacingEast", "Quarry", 182.0f, 106.0f, 1.0f, 0.0f},
    {"QuarryDumpZoneFacingWest", "Quarry", 182.0f, 106.0f, -1.0f, 0.0f},
    {"QuarryDumpZoneFacingNorth", "Quarry", 182.0f, 106.0f, 0.0f, 1.0f},
    {"QuarryDumpZoneFacingSouth", "Quarry", 182.0f, 106.0f, 0.0f, -1.0f},
    {"TrainingYardFlatStrip", "Training Yard", 128.0f, 110.0f, 0.0f, 1.0f},
};

// The display as the world asks it: the truck is the player's machine.
class PlayerHud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return index; }
    int index = 0;
};

class Dumping : public ::testing::TestWithParam<DumpCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(bfjobsite::BuildShared(GetParam().jobsite));
        // Built again, so the ground is as the jobsite made it.
        std::string problem;
        ASSERT_TRUE(Stage().Build(GetParam().jobsite, problem, true)) << problem;
        const DumpCase& c = GetParam();
        // The factory's machines face +x at yaw 0; a yaw of a turns +x to (cos a, 0, -sin a).
        const float yaw = std::atan2(-c.facingZ, c.facingX);
        const qwQuaternion turn(std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f);
        truck = dynamic_cast<DumpTruck*>(Stage().levels->AddVehicle("DumpTruck", c.x, c.z, turn));
        ASSERT_NE(truck, nullptr);
        truck->SetControlsEnabled(true);
        const auto& vehicles = Level().Vehicles().List();
        hud.index = int(std::find(vehicles.begin(), vehicles.end(), truck) - vehicles.begin());
        Stage().levels->SetGameWindow(&hud);
        kit = truck->GetKitVehicle();
        ASSERT_NE(kit, nullptr);
        Frames(kFramesPerSecond);
        // Measured from here, once it stands on its springs.
        worstTilt = 0.0f;
        lowestWheel = 1e9f;
    }
    void TearDown() override
    {
        if (truck) {
            for (const char* control : {"Raise Bed", "Lower Bed", "Throttle Down", "Throttle Up", "Brake"})
                bfjobsite::HoldControl(Level(), *truck, control, false);
            Level().RemoveVehicle(truck);
        }
        Stage().levels->SetGameWindow(nullptr);
    }

    static bfjobsite::JobsiteStage& Stage() { return bfjobsite::StageEnvironment::Stage(); }
    static qwLevel& Level() { return Stage().Level(); }

    qwVector3 Forward() const { return kit->GetForwardWS(); }
    qwVector3 Chassis() const { return kit->GetChassisBody()->GetPosition(); }
    // The chassis's tilt: its nose above level, and its side above level, in degrees.
    float Pitch() const { return std::asin(std::clamp(kit->GetForwardWS().y, -1.0f, 1.0f)) * kRadToDeg; }
    float Roll() const { return std::asin(std::clamp(kit->GetSideWS().y, -1.0f, 1.0f)) * kRadToDeg; }
    // How far the lowest point of the wheel stands above the ground under it (negative: sunk in).
    float WheelClearance(int i) const
    {
        const kit::WheelInfo& w = kit->GetWheelInfo(i);
        const float radius = kit->GetBlueprint().wheels->Get(i).radius;
        const qwVector3 low = w.wheelCenter + w.directionWS * radius;
        return low.y - Level().GetHeight(low.x, low.z);
    }

    // One frame, keeping the worst tilt and the lowest wheel.
    void Frame()
    {
        Stage().Frames(1);
        worstTilt = std::max({worstTilt, std::fabs(Pitch()), std::fabs(Roll())});
        for (int i = 0; i < kit->GetWheelCount(); ++i)
            lowestWheel = std::min(lowestWheel, WheelClearance(i));
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Holds the control until done() or the frames run out; true when done.
    template <class Done> bool HoldUntil(const char* control, int frames, Done done)
    {
        EXPECT_TRUE(bfjobsite::HoldControl(Level(), *truck, control, true)) << control;
        int f = 0;
        for (; f < frames && !done(); ++f)
            Frame();
        EXPECT_TRUE(bfjobsite::HoldControl(Level(), *truck, control, false)) << control;
        return f < frames;
    }
    int LiveClumps() const { return int(Level().Dirt().Validator()->GetClumps().size()); }

    // Tips the full load out and waits for it to settle; false when it did not all pour or settle.
    bool TipFullLoad()
    {
        IDirtScooper* bed = DirtScooperOf(truck);
        bed->SetDirtAmount(kFullLoad);
        EXPECT_FLOAT_EQ(bed->GetDirtAmount(), kFullLoad) << "the bed holds a full load";
        const bool poured = HoldUntil("Raise Bed", 15 * kFramesPerSecond, [&] {
            return truck->GetBedStatus() == 1 && bed->GetDirtAmount() < IDirtScooper::kClumpLoad;
        });
        for (int f = 0; f < 6 * kFramesPerSecond && LiveClumps() > 0; ++f)
            Frame();
        return poured && LiveClumps() == 0;
    }

    PlayerHud hud;
    DumpTruck* truck = nullptr;         // the level's
    kit::RaycastVehicle* kit = nullptr; // the truck's
    float worstTilt = 0.0f;
    float lowestWheel = 1e9f;
};

TEST_P(Dumping, TheLoadLandsBehindTheTruckWhichStaysLevelAndLowersItsBed)
{
    const qwVector3 forward = Forward(), chassis = Chassis();
    // The ground before: under each wheel, and along the line behind the truck.
    std::vector<qwVector3> wheels;
    for (int i = 0; i < kit->GetWheelCount(); ++i)
        wheels.push_back(kit->GetWheelInfo(i).contactPoint);
    const auto groundAt = [&](const qwVector3& p) { return Level().GetHeight(p.x, p.z); };
    std::vector<float> wheelGround, behindGround;
    for (const qwVector3& w : wheels)
        wheelGround.push_back(groundAt(w));
    std::vector<qwVector3> behind;
    for (float d = 4.0f; d <= 12.0f; d += 1.0f)
        behind.push_back(chassis - forward * d);
    for (const qwVector3& p : behind)
        behindGround.push_back(groundAt(p));

    ASSERT_TRUE(TipFullLoad()) << DirtScooperOf(truck)->GetDirtAmount() << " left in the bed, " << LiveClumps()
                               << " clumps not settled";
    const MagicDirt::Counts& counts = Level().Dirt().Validator()->GetCounts();
    EXPECT_GE(counts.settled, int(kFullLoad / IDirtScooper::kClumpLoad) - 4) << counts.timedOut << " timed out";

    // The heap is behind the truck, none of it under its wheels.
    float risenBehind = 0.0f;
    for (std::size_t n = 0; n < behind.size(); ++n)
        risenBehind = std::max(risenBehind, groundAt(behind[n]) - behindGround[n]);
    EXPECT_GT(risenBehind, 0.3f) << "no heap behind the truck";
    for (std::size_t n = 0; n < wheels.size(); ++n)
        EXPECT_LT(groundAt(wheels[n]) - wheelGround[n], 0.05f) << "the ground rose under wheel " << n;

    const bool lowered = HoldUntil("Lower Bed", 6 * kFramesPerSecond, [&] { return truck->GetBedStatus() == -1; });
    EXPECT_TRUE(lowered) << "the bed stayed up";
    EXPECT_LT(worstTilt, 10.0f);
    EXPECT_GT(lowestWheel, -0.05f) << "a wheel sank into the ground";
    EXPECT_LT((Chassis() - chassis).Length(), 1.0f) << "the truck moved while it tipped";
}

// The heap stands two to three metres high a few metres behind the truck: backed into it at full
// throttle, the truck is stopped by it or climbs onto its foot, and never rolls or rears over.
TEST_P(Dumping, TheTruckBacksIntoThePileItJustMadeAndStaysUpright)
{
    ASSERT_TRUE(TipFullLoad());
    ASSERT_TRUE(HoldUntil("Lower Bed", 6 * kFramesPerSecond, [&] { return truck->GetBedStatus() == -1; }));
    float worstRoll = 0.0f, worstPitch = 0.0f;
    HoldUntil("Throttle Down", 8 * kFramesPerSecond, [&] {
        worstRoll = std::max(worstRoll, std::fabs(Roll()));
        worstPitch = std::max(worstPitch, std::fabs(Pitch()));
        return false;
    });
    HoldUntil("Brake", 2 * kFramesPerSecond, [&] { return false; });
    EXPECT_LT(worstRoll, 10.0f) << "the truck rolled backing into its pile";
    EXPECT_LT(worstPitch, 35.0f) << "the truck reared up backing into its pile";
    EXPECT_GT(kit->GetUpWS().y, std::cos(35.0f / kRadToDeg));
}

// The eye of the camera's view: the view matrix holds the camera's axes in its columns and minus
// the eye's coordinates along them in its last row.
qwVector3 EyeOf(const qwCamera& camera)
{
    const math::Matrix& v = camera.GetView();
    qwVector3 eye;
    for (int j = 0; j < 3; ++j) {
        const qwVector3 axis(v.m[0][j], v.m[1][j], v.m[2][j]);
        eye = eye - axis * v.m[3][j];
    }
    return eye;
}

// Two full loads tipped on one spot heap up higher than the chase camera stands behind the truck.
// With the camera set up as the in-game display sets it for the truck, the eye stays above the
// ground and the heap, and nothing of the ground stands between it and the truck.
TEST_P(Dumping, TheChaseCameraStaysAboveTheHeapOfTwoLoads)
{
    ASSERT_TRUE(TipFullLoad());
    ASSERT_TRUE(HoldUntil("Lower Bed", 6 * kFramesPerSecond, [&] { return truck->GetBedStatus() == -1; }));
    ASSERT_TRUE(TipFullLoad());
    ASSERT_TRUE(HoldUntil("Lower Bed", 6 * kFramesPerSecond, [&] { return truck->GetBedStatus() == -1; }));

    qwGraphicsManager& graphics = *Stage().graphics;
    qwCamera* camera = graphics.GetCamera();
    ASSERT_NE(camera, nullptr);
    PhysicsBody* chassisBody = truck->FindBody("body_sim");
    ASSERT_NE(chassisBody, nullptr);
    ASSERT_NE(chassisBody->GetRenderObject(), nullptr);
    // The dump truck's view, with the display's delays.
    bfjobsite::OrbitCamera(graphics, chassisBody->GetRenderObject(), 12.2f, 1.0f);
    graphics.SetCameraTargetDelay(true, 30);
    graphics.SetCameraPositionDelay(true, 15);
    graphics.SnapCamera();

    const qwVector3 forward = Forward();
    float highest = 0.0f;
    for (float d = 3.0f; d <= 14.0f; d += 0.5f) {
        const qwVector3 p = Chassis() - forward * d;
        highest = std::max(highest, Level().GetHeight(p.x, p.z));
    }
    const float heap = highest - Level().GetHeight(Chassis().x, Chassis().z);
    // What the camera is tested against: a heap that stands higher than the camera's own height
    // over the truck.
    ASSERT_GT(heap, 1.0f) << "the two loads made no heap to hide the truck behind";
    for (int f = 0; f < 2 * kFramesPerSecond; ++f) {
        Stage().physics->Step(1.0f / kFramesPerSecond);
        qwCamera::SetPhysicsStepped(true);
        Stage().levels->Update(1.0f / kFramesPerSecond);
        graphics.UpdateScene(1.0f / kFramesPerSecond);
        const qwVector3 eye = EyeOf(*camera);
        // Clear of the ground around it: the picture's near edge is a quarter metre ahead.
        float around = -1e9f;
        for (float dx = -1.0f; dx <= 1.0f; dx += 0.5f)
            for (float dz = -1.0f; dz <= 1.0f; dz += 0.5f)
                around = std::max(around, Level().GetHeight(eye.x + dx, eye.z + dz));
        ASSERT_GT(eye.y, around + 0.5f) << "frame " << f << ": the eye is in the dirt at " << eye.x << " " << eye.y
                                        << " " << eye.z;
        // The line from the eye to the truck's middle clears the ground all the way.
        const qwVector3 target = chassisBody->GetRenderObject()->GetPosition();
        for (int k = 1; k < 20; ++k) {
            const qwVector3 p = eye + (target - eye) * (float(k) / 20.0f);
            ASSERT_GT(p.y, Level().GetHeight(p.x, p.z))
                << "frame " << f << ": the ground hides the truck " << k << "/20 of the way from the eye " << eye.x
                << " " << eye.y << " " << eye.z;
        }
        // And the truck's middle is in the picture, not under its lower edge.
        const math::Vector4 clip = math::Transform(target, camera->GetView() * camera->GetProjection());
        ASSERT_GT(clip.w, 0.0f) << "frame " << f << ": the truck is behind the camera";
        EXPECT_LT(std::fabs(clip.x / clip.w), 0.9f) << "frame " << f;
        EXPECT_LT(std::fabs(clip.y / clip.w), 0.9f) << "frame " << f;
    }
    qwCamera::SetPhysicsStepped(false);
    RecordProperty("heap", std::to_string(heap));
}

INSTANTIATE_TEST_SUITE_P(Shipped, Dumping, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
