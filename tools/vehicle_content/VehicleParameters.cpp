#include "tools/vehicle_content/VehicleParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vehicle_content {

namespace {

constexpr double kGravity = 9.81; // the validation's, with no extra gravity
constexpr double kPi = 3.1415927;
// The share of that grip a machine's full lock asks of its tyres at the speed up to which the wheels
// may take it; faster, the steering takes a smaller angle, as a driver does.
constexpr double kFullLockGrip = 0.5;
constexpr float kMinimumRPM = 800.0f;
// How far below the engine speed that an upshift leaves the downshift point lies.
constexpr double kShiftMargin = 0.85;

class HkvText
{
public:
    void Section(const char* name) { text_ += std::string("[") + name + "]\n"; }
    void Line(const std::string& key, double value)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6g", value);
        text_ += key + "=" + buffer + "\n";
    }
    void Wheel(int wheel, const char* key, double value) { Line("Wheel" + std::to_string(wheel + 1) + key, value); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Rounded to a few significant digits, the way the file prints it, so the checks see what we
// computed from.
double Printed(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return std::atof(buffer);
}

// From the front wheels to the middle of the back ones, along the machine.
double WheelBase(const KindSpec& spec)
{
    double front = 0.0, back = 0.0;
    int fronts = 0, backs = 0;
    for (int w = 0; w < static_cast<int>(spec.wheels.size()); ++w) {
        if (w < 2) {
            front += spec.wheels[std::size_t(w)].x;
            ++fronts;
        } else {
            back += spec.wheels[std::size_t(w)].x;
            ++backs;
        }
    }
    return fronts > 0 && backs > 0 ? front / fronts - back / backs : 1.0;
}

// Hardpoints in the chassis frame: above each wheel centre at the rest length. The loaders'
// front pair rides on the front frame: their hardpoint is the offset from the wheel centre.
std::vector<Vec3> Hardpoints(const KindSpec& spec)
{
    const float zc = ChassisCentreZ(spec);
    const float restHeight = RestHardpointHeight(spec);
    std::vector<Vec3> hardpoints;
    for (int w = 0; w < static_cast<int>(spec.wheels.size()); ++w) {
        const float up = restHeight - spec.wheelRadius;
        if (spec.externalFrontWheels && w < 2)
            hardpoints.push_back({0.0f, 0.0f, up});
        else
            hardpoints.push_back(
                {spec.wheels[std::size_t(w)].x - spec.chassisX, spec.wheels[std::size_t(w)].y, restHeight - zc});
    }
    return hardpoints;
}

void WriteWheelsAndChassis(HkvText& t, const KindSpec& spec, int n)
{
    t.Section("General");
    t.Line("NumberOfWheels", n);
    t.Line("NumberOfGears", static_cast<double>(spec.gears.size()));

    t.Section("Wheel");
    for (int w = 0; w < n; ++w) {
        t.Wheel(w, "AttachedToAxle", w < 2 ? 0 : 1);
        t.Wheel(w, "Radius", spec.wheelRadius);
        t.Wheel(w, "Width", spec.wheelWidth);
        t.Wheel(w, "Friction", spec.tyreFriction);
        t.Wheel(w, "ViscosityFriction", 0.01);
        t.Wheel(w, "Mass", 40);
    }

    t.Section("Chassis");
    t.Line("Mass", spec.chassisMass);
    t.Line("CoordinateSystem", 0);
}

void WriteSteering(HkvText& t, const KindSpec& spec, const std::vector<Vec3>& hardpoints)
{
    // The speed up to which the wheels may take their full angle: the speed at which the full lock's
    // turn asks kFullLockGrip of the tyres' grip, kept within the band the validation recommends.
    float spanMax = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        float lo = 1e6f, hi = -1e6f;
        for (const Vec3& h : hardpoints) {
            lo = std::min(lo, h[std::size_t(axis)]);
            hi = std::max(hi, h[std::size_t(axis)]);
        }
        spanMax = std::max(spanMax, hi - lo);
    }
    const double angle = spec.maxSteeringAngle * 0.0055555557 * kPi;
    const double suggested = 1.5 * std::sqrt(kGravity / angle * spanMax * spec.tyreFriction);
    const double turnRadius = WheelBase(spec) / std::tan(angle);
    const double gripSpeed = std::sqrt(kFullLockGrip * spec.tyreFriction * kGravity * turnRadius);
    const double fullAngleSpeed = std::clamp(gripSpeed, 0.71 * suggested, 2.5 * suggested);
    t.Section("Steering");
    t.Line("MaxSteeringAngle", spec.maxSteeringAngle);
    t.Line("MaxSpeedFullSteeringAngle", Printed(fullAngleSpeed));
    t.Line("TurningRate", 60);
    for (int w = 0; w < static_cast<int>(hardpoints.size()); ++w)
        t.Wheel(w, "DoesSteer", w < spec.steeredWheels ? 1 : 0);
}

void WriteEngineAndTransmission(HkvText& t, const KindSpec& spec, int n)
{
    const double optimum = Printed(0.75 * spec.maximumRPM);
    t.Section("Engine");
    t.Line("MinimumRPM", kMinimumRPM);
    t.Line("OptimumRPM", optimum);
    t.Line("MaximumRPM", spec.maximumRPM);
    t.Line("Torque", spec.torque);
    t.Line("TorqueMinimumRPM", 0.8);
    t.Line("TorqueMaximumRPM", 0.8);
    t.Line("ResistanceFactorMinimumRPM", 0.05);
    t.Line("ResistanceFactorOptimumRPM", 0.1);
    t.Line("ResistanceFactorMaximumRPM", 0.3);
    t.Line("ClutchSlipRPM", 1000);

    // Each upshift leaves the engine at UpShiftRPM x (next ratio / ratio); the downshift point lies
    // below the lowest of those, so the box never shifts straight back down.
    const double upShift = Printed((spec.maximumRPM + optimum) / 2);
    double afterUpshift = upShift;
    for (std::size_t g = 1; g < spec.gears.size(); ++g)
        afterUpshift = std::min(afterUpshift, upShift * spec.gears[g] / spec.gears[g - 1]);
    t.Section("Transmission");
    t.Line("DownShiftRPM", Printed(std::max<double>(kMinimumRPM, kShiftMargin * afterUpshift)));
    t.Line("UpShiftRPM", upShift);
    t.Line("ReverseGearRatio", spec.reverseRatio);
    t.Line("PrimaryTransmissionRatio", spec.primaryRatio);
    t.Line("ClutchDelayTime", 0.2);
    for (std::size_t g = 0; g < spec.gears.size(); ++g)
        t.Line("Gear" + std::to_string(g + 1) + "Ratio", spec.gears[g]);
    for (int w = 0; w < n; ++w) {
        const bool driven = std::find(spec.drivenWheels.begin(), spec.drivenWheels.end(), w) != spec.drivenWheels.end();
        t.Wheel(w, "TorqueRatio", driven ? 1.0 / static_cast<double>(spec.drivenWheels.size()) : 0.0);
    }
}

void WriteBrakesAndSuspension(HkvText& t, const KindSpec& spec, const std::vector<Vec3>& hardpoints)
{
    const int n = static_cast<int>(hardpoints.size());
    // Brakes strong enough to lock a wheel at 0.8 of its grip.
    const double grip = spec.wheelRadius * spec.tyreFriction * spec.chassisMass / n * kGravity;
    t.Section("Brakes");
    for (int w = 0; w < n; ++w) {
        t.Wheel(w, "MaxBrakingTorque", Printed(0.8 * grip));
        t.Wheel(w, "IsConnectedToHandbrake", w >= n - 2 ? 1 : 0);
        t.Wheel(w, "MinPedalInput", 0.5);
        t.Wheel(w, "MinimumTime", 1);
    }

    t.Section("Suspension");
    for (int w = 0; w < n; ++w) {
        const Vec3& h = hardpoints[std::size_t(w)];
        t.Wheel(w, "Length", spec.suspensionLength);
        t.Wheel(w, "Strength", spec.suspensionStrength);
        t.Wheel(w, "DampingCompression", 4);
        t.Wheel(w, "DampingRelaxation", 5);
        t.Wheel(w, "HardpointX", Printed(h[0]));
        t.Wheel(w, "HardpointY", Printed(h[1]));
        t.Wheel(w, "HardpointZ", Printed(h[2]));
        t.Wheel(w, "DirectionX", 0);
        t.Wheel(w, "DirectionY", 0);
        t.Wheel(w, "DirectionZ", -1);
    }
    t.Line("MaxSuspCompVel", 14.715);
}

void WriteBodyDynamics(HkvText& t, const KindSpec& spec, const std::vector<Vec3>& hardpoints)
{
    t.Section("Aerodynamics");
    t.Line("AirDensity", 1.2);
    t.Line("FrontalArea", spec.frontalArea);
    t.Line("DragCoefficient", 0.3);
    t.Line("LiftCoefficient", 0);
    t.Line("ExtraGravityX", 0);
    t.Line("ExtraGravityY", 0);
    t.Line("ExtraGravityZ", 0);

    t.Section("AngularVelocityDamper");
    t.Line("NormalSpinDamping", 0.3);
    t.Line("CollisionSpinDamping", 0.2);
    t.Line("CollisionThreshold", 1.5708);

    t.Section("AngularDriving");
    t.Line("Power", spec.angularPower);
    t.Line("MaxVelocity", spec.angularMaxVelocity);

    // The inertias the friction solve assumes scale with the mean hardpoint distance.
    double mean = 0.0;
    for (const Vec3& h : hardpoints) {
        double printed[3];
        for (int k = 0; k < 3; ++k)
            printed[k] = Printed(h[std::size_t(k)]);
        mean += std::sqrt(printed[0] * printed[0] + printed[1] * printed[1] + printed[2] * printed[2]);
    }
    mean /= static_cast<int>(hardpoints.size());
    t.Section("RaycastVehicle");
    t.Line("FrictionEqualiser", 0.3);
    t.Line("RollFactorTorque", spec.rollFactorTorque);
    t.Line("PitchFactorTorque", spec.pitchFactorTorque);
    t.Line("YawFactorTorque", 1);
    t.Line("ExtraTorqueFactor", 0);
    t.Line("ExtraAngularImpulseFactor", 0);
    t.Line("YawInertia", Printed(2.0 * mean));
    t.Line("RollInertia", Printed(0.8 * mean));
    t.Line("PitchInertia", Printed(2.0 * mean));

    t.Section("Framework");
    t.Line("NumberOfSkidPoints", 100);
    t.Line("MinimumSkidmarkEnergy", 0.5);
    t.Line("MaximumSkidmarkEnergy", 2);
}

} // namespace

std::string ParameterText(const KindSpec& spec)
{
    const int n = static_cast<int>(spec.wheels.size());
    const std::vector<Vec3> hardpoints = Hardpoints(spec);
    HkvText t;
    WriteWheelsAndChassis(t, spec, n);
    WriteSteering(t, spec, hardpoints);
    WriteEngineAndTransmission(t, spec, n);
    WriteBrakesAndSuspension(t, spec, hardpoints);
    WriteBodyDynamics(t, spec, hardpoints);

    std::string text = "; " + std::string(spec.file) + ": generated demo parameters\n" + t.Text();
    if (spec.tipVector) {
        HkvText application;
        application.Section("Application");
        application.Line("TipVectorX", spec.tip[0]);
        application.Line("TipVectorY", spec.tip[1]);
        application.Line("TipVectorZ", spec.tip[2]);
        text += application.Text();
    }
    return text;
}

} // namespace vehicle_content
