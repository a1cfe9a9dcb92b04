/*
 * Builds the plane ground a lone vehicle drives on, stands a vehicle on it and reads the chassis's
 * pose back. MakeGround writes a one-plane model to disk, loads it and gives its bodies the
 * jobsite's friction. GroundHeight and GroundNormal describe that same plane as formulas, so
 * PlaceVehicle can set the chassis on it without asking the physics. Every reader goes through the
 * "body_sim" chassis and, without one, returns a zero position, a +x forward or zero angles.
 */
#include "tools/drive_check/DriveWorld.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/math/WorldFrame.h"
#include "tools/content/ModelBuilder.h"
#include "vehicles/base/qwVehicle.h"
#include "world/terrain/TerrainGround.h"

namespace drive {

namespace {

constexpr float kPi = 3.14159265f;
// Between the wheels' lowest point and the ground when the vehicle is set down.
constexpr float kDropHeight = 0.05f;

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// A unit quaternion (w, x, y, z) for a turn of angle radians about an axis that must already be of
// unit length.
qwQuaternion AxisAngle(const qwVector3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return qwQuaternion(std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s);
}

kit::RigidBody* Chassis(qwVehicle& vehicle)
{
    PhysicsBody* chassis = vehicle.FindBody("body_sim");
    return chassis ? chassis->GetRigidBody() : nullptr;
}

} // namespace

std::unique_ptr<PhysicalObject> MakeGround(const std::string& path, float slopeDegrees)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!parent.empty())
        std::filesystem::create_directories(parent, error);
    content::ModelBuilder m(path);
    // The plane's normal turns from up towards -x, so the ground rises along +x.
    m.AddPlane("Terrain", {0, 0, 0}, Radians(slopeDegrees));
    if (!m.Save(path))
        return nullptr;
    auto ground = std::make_unique<PhysicalObject>(path);
    ground->SetName("Terrain");
    // The jobsite's ground, so the tyres grip as they do there.
    for (const auto& body : ground->GetBodies())
        if (body && body->GetRigidBody())
            body->GetRigidBody()->SetFriction(terrain::kGroundFriction);
    return ground;
}

float GroundHeight(float slopeDegrees, float x)
{
    // The plane's height at x, whatever z is: for 10 degrees, tan is about 0.176, so at x = 10 the
    // ground stands about 1.76 m up.
    return std::tan(Radians(slopeDegrees)) * x;
}

qwVector3 GroundNormal(float slopeDegrees)
{
    // Up, turned by the slope towards -x; always of unit length, and (0, 1, 0) when flat.
    return {-std::sin(Radians(slopeDegrees)), std::cos(Radians(slopeDegrees)), 0.0f};
}

void PlaceVehicle(qwVehicle& vehicle, float x, float z, float headingDegrees, float slopeDegrees, float baseHeight)
{
    PhysicsBody* chassis = vehicle.FindBody("body_sim");
    kit::RigidBody* body = chassis ? chassis->GetRigidBody() : nullptr;
    if (!body)
        return;

    // How far the chassis origin stands above the wheels' lowest point while upright.
    float lowest = std::numeric_limits<float>::max();
    for (PhysicsBody* wheel : vehicle.GetWheelBodies())
        if (wheel && wheel->GetRigidBody())
            lowest = std::min(lowest, wheel->GetRigidBody()->GetAabb().min.y);
    // Without wheel bodies, the chassis's own lowest point is used instead.
    if (lowest == std::numeric_limits<float>::max())
        lowest = body->GetAabb().min.y;
    // Measured before any turn is applied, so this is the upright clearance.
    const float clearance = body->GetPosition().y - lowest;

    const qwVector3 up(0.0f, 1.0f, 0.0f);
    const qwVector3 normal = GroundNormal(slopeDegrees);
    // With the normal (-sin s, cos s, 0), this comes to (0, 0, sin s), so asin of its length gives
    // back the slope, and on flat ground the tilt is skipped.
    const qwVector3 axis = Cross(up, normal);
    qwQuaternion turn = AxisAngle(up, math::kLeftTurn * Radians(headingDegrees));
    if (axis.Length() > 1e-6f)
        turn = kit::Multiply(AxisAngle(axis * (1.0f / axis.Length()), std::asin(std::min(axis.Length(), 1.0f))), turn);
    // The heading turn comes first, then the tilt, both applied on top of the chassis's current
    // rotation.
    const qwQuaternion q = kit::Multiply(turn, body->GetRotation());
    vehicle.RotateAbout(chassis, q.v.x, q.v.y, q.v.z, q.w);
    const qwVector3 at =
        qwVector3(x, GroundHeight(slopeDegrees, x) + baseHeight, z) + normal * (clearance + kDropHeight);
    vehicle.SetPosition("body_sim", at.x, at.y, at.z);
}

qwVector3 ChassisPosition(qwVehicle& vehicle)
{
    kit::RigidBody* body = Chassis(vehicle);
    return body ? body->GetPosition() : qwVector3();
}

qwVector3 Forward(qwVehicle& vehicle)
{
    kit::RigidBody* body = Chassis(vehicle);
    return body ? kit::Rotate(body->GetRotation(), qwVector3(1.0f, 0.0f, 0.0f)) : qwVector3(1.0f, 0.0f, 0.0f);
}

float RollDegrees(qwVehicle& vehicle)
{
    kit::RigidBody* body = Chassis(vehicle);
    if (!body)
        return 0.0f;
    // The chassis frame has z up.
    const qwVector3 up = kit::Rotate(body->GetRotation(), qwVector3(0.0f, 0.0f, 1.0f));
    const qwVector3 left = math::LeftOf(Forward(vehicle), up);
    // left.y is the sine of the roll; the clamp keeps rounding past 1 from making asin NaN.
    return std::asin(std::clamp(left.y, -1.0f, 1.0f)) * 180.0f / kPi;
}

float PitchDegrees(qwVehicle& vehicle)
{
    return std::asin(std::clamp(Forward(vehicle).y, -1.0f, 1.0f)) * 180.0f / kPi;
}

float HeadingDegrees(qwVehicle& vehicle)
{
    const float turned = math::Heading(Forward(vehicle)) - math::Heading(qwVector3(1.0f, 0.0f, 0.0f));
    // The remainder wraps the angle into -180..180 degrees: a turn of 270 degrees reads as -90.
    return std::remainder(turned, 2.0f * kPi) * 180.0f / kPi;
}

} // namespace drive
