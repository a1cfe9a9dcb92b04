#include "tools/vehicle_content/VehicleKinds.h"

namespace vehicle_content {

namespace {

// The physics world's gravity: what the suspension carries at rest.
constexpr float kWorldGravity = 9.8f;

// Carriers with a boom: heavy, on four big wheels.
KindSpec Crane(const char* name)
{
    return {.folder = name,
            .file = name,
            .chassisMass = 12000.0f,
            .chassisSize = {9.0f, 2.5f, 1.2f},
            .chassisBottom = 0.8f,
            .wheelRadius = 0.6f,
            .wheelWidth = 0.45f,
            .wheels = {{3.2f, 1.05f}, {3.2f, -1.05f}, {-3.2f, 1.05f}, {-3.2f, -1.05f}},
            .steeredWheels = 2,
            .drivenWheels = {0, 1, 2, 3},
            // A rough-terrain crane's: 40 km/h at the engine's top speed, 20 km/h in about 3 s.
            .torque = 900.0f,
            .maximumRPM = 4000.0f,
            .gears = {10.8f, 4.9f, 2.26f},
            .reverseRatio = 10.8f,
            .primaryRatio = 10.0f,
            .suspensionLength = 0.4f,
            .suspensionStrength = 25.0f,
            .frontalArea = 8.0f,
            .maxSteeringAngle = 30.0f};
}

// Six wheels, the back four driven; the dump truck's tip vector points out over the tailgate, so
// it turns down once the bed is tipped.
KindSpec Truck(const char* name, bool dump)
{
    return {.folder = name,
            .file = name,
            .chassisMass = 10000.0f,
            .chassisSize = {7.0f, 2.4f, 0.8f},
            .chassisBottom = 0.7f,
            .wheelRadius = 0.55f,
            .wheelWidth = 0.4f,
            .wheels = {{2.5f, 1.0f}, {2.5f, -1.0f}, {-1.5f, 1.0f}, {-1.5f, -1.0f}, {-2.8f, 1.0f}, {-2.8f, -1.0f}},
            .steeredWheels = 2,
            .drivenWheels = {2, 3, 4, 5},
            // A site truck's: 44 km/h at the engine's top speed, 20 km/h in about 2.5 s.
            .torque = 600.0f,
            .maximumRPM = 4000.0f,
            .gears = {8.6f, 4.0f, 1.9f},
            .reverseRatio = 8.6f,
            .primaryRatio = 10.0f,
            .suspensionLength = 0.4f,
            .suspensionStrength = 25.0f,
            .frontalArea = 7.0f,
            .maxSteeringAngle = 30.0f,
            .tipVector = dump,
            .tip = {-1.0f, 0.0f, 0.0f}};
}

// The back frame is the chassis; the front wheels ride on the front frame. The scoop's tip vector
// points out of its mouth.
KindSpec Loader(const char* name, bool scoop)
{
    return {.folder = name,
            .file = name,
            .chassisMass = 9000.0f,
            .chassisSize = {3.0f, 2.2f, 1.2f},
            .chassisBottom = 0.8f,
            .chassisX = -1.7f,
            .wheelRadius = 0.75f,
            .wheelWidth = 0.5f,
            .wheels = {{1.3f, 1.1f}, {1.3f, -1.1f}, {-1.9f, 1.1f}, {-1.9f, -1.1f}},
            .steeredWheels = 2,
            .drivenWheels = {0, 1, 2, 3},
            // A wheel loader's: 40 km/h at the engine's top speed; the torque that pushes its
            // bucket into a heap.
            .torque = 2000.0f,
            .maximumRPM = 4000.0f,
            .gears = {14.0f, 6.3f, 2.83f},
            .reverseRatio = 14.0f,
            .primaryRatio = 10.0f,
            .suspensionLength = 0.35f,
            .suspensionStrength = 25.0f,
            .frontalArea = 6.0f,
            .maxSteeringAngle = 35.0f,
            .tipVector = scoop,
            .tip = {1.0f, 0.0f, 0.0f},
            .externalFrontWheels = true,
            // Pitched by each press of the throttle as much as the bucket, the forklift's tines,
            // far out in front, would rise and dip by a fifth of a metre, more than a skid's
            // openings leave them; the parameter checker's least factor keeps that to a few
            // centimetres.
            .pitchFactorTorque = scoop ? 1.0f : 0.3f,
            .tyreFriction = 1.5f,
            .rollFactorTorque = 0.6f};
}

// On tracks: the wheels are the rollers (the left pair at +y), none steers, and the machine turns
// on the spot by angular driving. Two gears, the second 0.45 of the first; reverse at half the
// first gear's speed.
KindSpec Tracked(const char* name, float mass, const Vec3& size, float bottom, float radius, float x, float y,
                 float torque, float power, float firstGear)
{
    return {.folder = name,
            .file = name,
            .chassisMass = mass,
            .chassisSize = size,
            .chassisBottom = bottom,
            .wheelRadius = radius,
            .wheelWidth = 0.6f,
            .wheels = {{x, y}, {x, -y}, {-x, y}, {-x, -y}},
            .steeredWheels = 0,
            .drivenWheels = {0, 1, 2, 3},
            .torque = torque,
            .maximumRPM = 3500.0f,
            .gears = {firstGear, 0.45f * firstGear},
            .reverseRatio = 2.0f * firstGear,
            .primaryRatio = 10.0f,
            .suspensionLength = 0.3f,
            .suspensionStrength = 30.0f,
            .frontalArea = 8.0f,
            .maxSteeringAngle = 30.0f,
            .angularPower = power,
            .angularMaxVelocity = 0.6f,
            .tipVector = true,
            .tip = {1.0f, 0.0f, 0.0f},
            .tyreFriction = 1.5f};
}

KindSpec Bulldozer()
{
    KindSpec spec =
        Tracked("Bulldozer", 16000.0f, {4.5f, 2.6f, 1.4f}, 0.5f, 0.45f, 1.5f, 1.1f, 3500.0f, 4500.0f, 13.2f);
    // The blade cuts only while its tip points up enough: tipped up from its forward edge, the tip
    // does so while the blade rests on the ground or sinks into its own cut, until it has sunk about
    // seven degrees with its cut points a quarter metre down; raised off the ground, it cuts nothing.
    spec.tip = {1.0f, 0.0f, 0.2f};
    return spec;
}

std::vector<KindSpec> MakeKinds()
{
    return {
        Crane("CraneWreckingBall"),
        Crane("CraneSpecial"),
        Crane("CraneHook"),
        {.folder = "Ventura",
         .file = "Ventura",
         .chassisMass = 1200.0f,
         .chassisSize = {4.4f, 1.7f, 0.55f},
         .chassisBottom = 0.3f,
         .wheelRadius = 0.33f,
         .wheelWidth = 0.22f,
         .wheels = {{1.35f, 0.72f}, {1.35f, -0.72f}, {-1.35f, 0.72f}, {-1.35f, -0.72f}},
         .steeredWheels = 2,
         .drivenWheels = {0, 1},
         .torque = 400.0f,
         .maximumRPM = 6000.0f,
         .gears = {3.0f, 1.4f, 0.65f},
         .reverseRatio = 4.5f,
         .primaryRatio = 4.5f,
         .suspensionLength = 0.3f,
         .suspensionStrength = 20.0f,
         .frontalArea = 2.2f,
         .maxSteeringAngle = 30.0f},
        Truck("DumpTruck", true),
        Truck("FlatbedTruck", false),
        Loader("FrontEndLoader", true),
        Loader("FrontEndFork", false),
        // 6.5 and 10 km/h at the engine's top speed.
        Tracked("Excavator", 14000.0f, {4.5f, 2.8f, 0.8f}, 0.45f, 0.4f, 1.6f, 1.2f, 3000.0f, 4000.0f, 18.0f),
        Bulldozer(),
    };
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
