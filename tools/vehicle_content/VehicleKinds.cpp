#include "tools/vehicle_content/VehicleKinds.h"

namespace vehicle_content {

namespace {

// The physics world's gravity: what the suspension carries at rest.
constexpr float kWorldGravity = 9.8f;

std::vector<KindSpec> MakeKinds()
{
    std::vector<KindSpec> kinds;
    const std::vector<WheelSpot> craneWheels = {{3.2f, 1.05f}, {3.2f, -1.05f}, {-3.2f, 1.05f}, {-3.2f, -1.05f}};
    for (const char* crane : {"CraneWreckingBall", "CraneSpecial", "CraneHook"}) {
        KindSpec k{};
        k.folder = crane;
        k.file = crane;
        k.chassisMass = 12000.0f;
        k.chassisSize = {9.0f, 2.5f, 1.2f};
        k.chassisBottom = 0.8f;
        k.wheelRadius = 0.6f;
        k.wheelWidth = 0.45f;
        k.wheels = craneWheels;
        k.steeredWheels = 2;
        k.drivenWheels = {0, 1, 2, 3};
        k.torque = 2500.0f;
        k.maximumRPM = 4000.0f;
        k.gears = {4.0f, 1.8f, 0.81f};
        k.primaryRatio = 4.0f;
        k.suspensionLength = 0.4f;
        k.suspensionStrength = 25.0f;
        k.frontalArea = 8.0f;
        k.maxSteeringAngle = 30.0f;
        kinds.push_back(k);
    }
    {
        KindSpec k{};
        k.folder = "Ventura";
        k.file = "Ventura";
        k.chassisMass = 1200.0f;
        k.chassisSize = {4.4f, 1.7f, 0.55f};
        k.chassisBottom = 0.3f;
        k.wheelRadius = 0.33f;
        k.wheelWidth = 0.22f;
        k.wheels = {{1.35f, 0.72f}, {1.35f, -0.72f}, {-1.35f, 0.72f}, {-1.35f, -0.72f}};
        k.steeredWheels = 2;
        k.drivenWheels = {0, 1};
        k.torque = 300.0f;
        k.maximumRPM = 6000.0f;
        k.gears = {3.2f, 1.44f, 0.648f};
        k.primaryRatio = 4.0f;
        k.suspensionLength = 0.3f;
        k.suspensionStrength = 20.0f;
        k.frontalArea = 2.2f;
        k.maxSteeringAngle = 30.0f;
        kinds.push_back(k);
    }
    for (const char* truck : {"DumpTruck", "FlatbedTruck"}) {
        KindSpec k{};
        k.folder = truck;
        k.file = truck;
        k.chassisMass = 10000.0f;
        k.chassisSize = {7.0f, 2.4f, 0.8f};
        k.chassisBottom = 0.7f;
        k.wheelRadius = 0.55f;
        k.wheelWidth = 0.4f;
        k.wheels = {{2.5f, 1.0f}, {2.5f, -1.0f}, {-1.5f, 1.0f}, {-1.5f, -1.0f}, {-2.8f, 1.0f}, {-2.8f, -1.0f}};
        k.steeredWheels = 2;
        k.drivenWheels = {2, 3, 4, 5};
        k.torque = 2200.0f;
        k.maximumRPM = 4000.0f;
        k.gears = {4.5f, 2.0f, 0.9f};
        k.primaryRatio = 4.0f;
        k.suspensionLength = 0.4f;
        k.suspensionStrength = 25.0f;
        k.frontalArea = 7.0f;
        k.maxSteeringAngle = 30.0f;
        if (std::string(truck) == "DumpTruck") {
            k.tipVector = true;
            k.tip = {-1.0f, 0.0f, 0.0f}; // out over the tailgate: down once the bed is tipped
        }
        kinds.push_back(k);
    }
    for (const char* loader : {"FrontEndLoader", "FrontEndFork"}) {
        KindSpec k{};
        k.folder = loader;
        k.file = loader;
        k.chassisMass = 9000.0f;
        k.chassisSize = {3.0f, 2.2f, 1.2f};
        k.chassisBottom = 0.8f;
        k.chassisX = -1.7f;
        k.wheelRadius = 0.75f;
        k.wheelWidth = 0.5f;
        k.wheels = {{1.3f, 1.1f}, {1.3f, -1.1f}, {-1.9f, 1.1f}, {-1.9f, -1.1f}};
        k.steeredWheels = 2;
        k.drivenWheels = {0, 1, 2, 3};
        k.torque = 2000.0f;
        k.maximumRPM = 4000.0f;
        k.gears = {4.0f, 1.8f, 0.81f};
        k.primaryRatio = 4.0f;
        k.suspensionLength = 0.35f;
        k.suspensionStrength = 25.0f;
        k.frontalArea = 6.0f;
        k.maxSteeringAngle = 35.0f;
        k.externalFrontWheels = true;
        if (std::string(loader) == "FrontEndLoader") {
            k.tipVector = true;
            k.tip = {1.0f, 0.0f, 0.0f}; // out of the bucket's mouth
        }
        kinds.push_back(k);
    }
    for (const char* tracked : {"Excavator", "Bulldozer"}) {
        const bool excavator = std::string(tracked) == "Excavator";
        KindSpec k{};
        k.folder = tracked;
        k.file = tracked;
        k.chassisMass = excavator ? 14000.0f : 16000.0f;
        k.chassisSize = excavator ? Vec3{4.5f, 2.8f, 0.8f} : Vec3{4.5f, 2.6f, 1.4f};
        k.chassisBottom = excavator ? 0.45f : 0.5f;
        k.wheelRadius = excavator ? 0.4f : 0.45f;
        k.wheelWidth = 0.6f;
        // Track rollers: the left pair at +y, the right pair at -y.
        const float x = excavator ? 1.6f : 1.5f, y = excavator ? 1.2f : 1.1f;
        k.wheels = {{x, y}, {x, -y}, {-x, y}, {-x, -y}};
        k.steeredWheels = 0;
        k.drivenWheels = {0, 1, 2, 3};
        k.torque = excavator ? 3000.0f : 3500.0f;
        k.maximumRPM = 3500.0f;
        k.gears = {5.0f, 2.25f};
        k.primaryRatio = 4.0f;
        k.suspensionLength = 0.3f;
        k.suspensionStrength = 30.0f;
        k.frontalArea = 8.0f;
        k.maxSteeringAngle = 30.0f;
        k.angularPower = excavator ? 4000.0f : 4500.0f;
        k.angularMaxVelocity = 0.6f;
        k.tipVector = true;
        k.tip = {1.0f, 0.0f, 0.0f};
        kinds.push_back(k);
    }
    return kinds;
}

} // namespace

float RestHardpointHeight(const KindSpec& spec)
{
    const float n = static_cast<float>(spec.wheels.size());
    const float compression = kWorldGravity / (n * spec.suspensionStrength);
    return spec.wheelRadius + spec.suspensionLength - compression;
}

float ChassisCentreZ(const KindSpec& spec)
{
    return spec.chassisBottom + spec.chassisSize[2] * 0.5f;
}

const std::vector<KindSpec>& Kinds()
{
    static const std::vector<KindSpec> kinds = MakeKinds();
    return kinds;
}

const KindSpec* FindKind(const std::string& file)
{
    for (const KindSpec& k : Kinds())
        if (file == k.file)
            return &k;
    return nullptr;
}

} // namespace vehicle_content
