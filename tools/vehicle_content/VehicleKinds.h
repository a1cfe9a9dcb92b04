#pragma once
// The ten drivable machines of the demo data tree as the generator describes them: where each
// model lives and the numbers its parameter file is derived from. Models are authored z up, the
// chassis with x forward and y left; wheel 1 is the front left one, then front right, then back.

#include <string>
#include <vector>

#include "tools/content/ModelBuilder.h"

namespace vehicle_content {

using content::Vec3;

struct WheelSpot
{
    float x, y;
};

struct KindSpec
{
    const char* folder;    // under "Resources": "Ventura"
    const char* file;      // "Ventura": the model, parameter file and texture name
    float chassisMass;     // of "body_sim", which the suspension carries
    Vec3 chassisSize;      // the chassis box
    float chassisBottom;   // height of its underside above the ground at rest
    float chassisX = 0.0f; // where its centre sits along x
    float wheelRadius;
    float wheelWidth;
    std::vector<WheelSpot> wheels;
    int steeredWheels; // the first ones steer
    std::vector<int> drivenWheels;
    float torque; // engine torque, Nm
    float maximumRPM;
    std::vector<float> gears; // forward, each 0.4 to 0.5 of the one before
    float reverseRatio;       // slower than first gear, so the machine backs up at a walking pace
    float primaryRatio;
    float suspensionLength;
    float suspensionStrength;
    float frontalArea;
    float maxSteeringAngle;    // degrees
    float angularPower = 0.0f; // turning on the spot (tracked machines)
    float angularMaxVelocity = 0.0f;
    bool tipVector = false; // the scoopers' [Application] section
    Vec3 tip{0.0f, 0.0f, 0.0f};
    bool externalFrontWheels = false; // the loaders' front wheels ride on "front_sim"
    // How much the wheels' drive and brakes pitch the chassis (1: as they would).
    float pitchFactorTorque = 1.0f;
    // The tyres' (or tracks') friction; the ground's own friction (1) times this is the most they
    // take before they slide. A road tyre on a jobsite's dirt and gravel slides before it grips
    // hard enough to tip a tall machine over; a loader's lugged tyres and a crawler's tracks dig in
    // and push.
    float tyreFriction = 0.8f;
    // How much of that grip turns into roll of the chassis: a tall machine leans into a turn and
    // stays on its wheels at any speed it reaches, where the full torque (1) would tip it over.
    // The loaders' grippier tyres want more of it to keep their footing in the pit.
    float rollFactorTorque = 0.4f;
};

// The height of wheel i's suspension hardpoint above the ground when the vehicle stands still.
float RestHardpointHeight(const KindSpec& spec);
// Centre height of the chassis box.
float ChassisCentreZ(const KindSpec& spec);

const std::vector<KindSpec>& Kinds();
const KindSpec* FindKind(const std::string& file);

} // namespace vehicle_content
