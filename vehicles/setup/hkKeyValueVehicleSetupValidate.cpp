// The validation report of a vehicle's parameters: range checks, cross-key rules and the derived
// figures (torque before wheel slip, brake horsepower, speed per gear) that whoever tunes a ".hkv"
// file reads. It changes nothing; the first ERROR, and the first value outside its range at any
// level, is kept as the finding for which the vehicle refuses the file.
//
// Arithmetic is single precision throughout, so the printed figures are the ones the tuning
// tables were made with. Every value is read from the store where it is needed, and reads are
// sequenced one by one, so a missing key is reported at each use and in a fixed order.

#include "vehicles/setup/hkKeyValueVehicleSetup.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>

#include "render/math/Finite.h"

namespace kit {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegreesToRadians = 0.0055555557f * kPi;
constexpr float kGravity = 9.81f;

// The range message; the text is built whole, however long the numbers get.
std::string RangeMessage(float low, float high, float suggested)
{
    auto fixed3 = [](float v) {
        char buf[400];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 3);
        return ec == std::errc() ? std::string(buf, end) : std::string();
    };
    return "outside range(" + fixed3(low) + "," + fixed3(high) + "). Suggest " + fixed3(suggested);
}

std::string GearFigureKey(int gear, const char* name)
{
    return "Gear" + std::to_string(gear) + name;
}

// An INFO figure that came out as no number at all is left out rather than printed.
void Info(const hkKeyValueVehicleSetup& setup, std::string_view section, std::string_view key, float value,
          std::string_view message)
{
    if (std::isfinite(value))
        setup.Report("INFO", section, key, value, message);
}

// The ranges a machine can be driven within, for the keys whose other values build one that
// cannot move or leaves the ground: a wheel's radius and its suspension's travel in metres, and the
// file's extra gravity, each axis at most three times the world's.
constexpr float kLeastRadius = 0.05f, kLargestRadius = 5.0f;
constexpr float kLongestSuspension = 5.0f;
constexpr float kMostExtraGravity = 3.0f * kGravity;

} // namespace

void hkKeyValueVehicleSetup::ForEachBuilderKey(const std::function<void(std::string_view, std::string_view)>& f) const
{
    // The counts as the file gives them, within the walks' caps.
    const auto count = [this](std::string_view key, int cap) {
        float value = 0.0f;
        if (PeekFloat("General", key, value) != Peek::Number || !(value > 0.0f))
            return 0;
        return value >= float(cap) ? cap : int(std::ceil(value));
    };
    const int wheels = count("NumberOfWheels", kMaxWheels);
    const int gears = count("NumberOfGears", kMaxGears);
    const auto each = [&](std::string_view section, int n, std::initializer_list<const char*> names) {
        for (int i = 1; i <= n; ++i)
            for (const char* name : names)
                f(section, WheelKey(i, name));
    };
    for (const char* key : {"NumberOfWheels", "NumberOfGears"})
        f("General", key);
    each("Wheel", wheels, {"AttachedToAxle", "Radius", "Width", "Friction", "ViscosityFriction", "Mass"});
    for (const char* key : {"Mass", "CoordinateSystem"})
        f("Chassis", key);
    for (const char* key : {"MaxSteeringAngle", "MaxSpeedFullSteeringAngle", "TurningRate"})
        f("Steering", key);
    each("Steering", wheels, {"DoesSteer"});
    for (const char* key :
         {"MinimumRPM", "OptimumRPM", "MaximumRPM", "Torque", "TorqueMinimumRPM", "TorqueMaximumRPM",
          "ResistanceFactorMinimumRPM", "ResistanceFactorOptimumRPM", "ResistanceFactorMaximumRPM", "ClutchSlipRPM"})
        f("Engine", key);
    for (const char* key :
         {"DownShiftRPM", "UpShiftRPM", "ReverseGearRatio", "PrimaryTransmissionRatio", "ClutchDelayTime"})
        f("Transmission", key);
    for (int g = 1; g <= gears; ++g)
        f("Transmission", GearKey(g));
    each("Transmission", wheels, {"TorqueRatio"});
    each("Brakes", wheels, {"MaxBrakingTorque", "IsConnectedToHandbrake", "MinPedalInput", "MinimumTime"});
    each("Suspension", wheels,
         {"Length", "Strength", "DampingCompression", "DampingRelaxation", "HardpointX", "HardpointY", "HardpointZ",
          "DirectionX", "DirectionY", "DirectionZ"});
    f("Suspension", "MaxSuspCompVel");
    for (const char* key : {"AirDensity", "FrontalArea", "DragCoefficient", "LiftCoefficient", "ExtraGravityX",
                            "ExtraGravityY", "ExtraGravityZ"})
        f("Aerodynamics", key);
    for (const char* key : {"NormalSpinDamping", "CollisionSpinDamping", "CollisionThreshold"})
        f("AngularVelocityDamper", key);
    for (const char* key : {"Power", "MaxVelocity"})
        f("AngularDriving", key);
    for (const char* key :
         {"FrictionEqualiser", "RollFactorTorque", "PitchFactorTorque", "YawFactorTorque", "ExtraTorqueFactor",
          "ExtraAngularImpulseFactor", "YawInertia", "RollInertia", "PitchInertia"})
        f("RaycastVehicle", key);
    for (const char* key : {"NumberOfSkidPoints", "MinimumSkidmarkEnergy", "MaximumSkidmarkEnergy"})
        f("Framework", key);
}

void hkKeyValueVehicleSetup::ValidateDrivable()
{
    // What the file wrote is judged before any figure derived from it, so the finding names the
    // key to change. A key the file leaves out is reported where it is read, as before.
    float torqueRatios = 0.0f;
    bool ratiosRead = false;
    ForEachBuilderKey([&](std::string_view section, std::string_view key) {
        float value = 0.0f;
        const Peek peek = PeekFloat(section, key, value);
        if (peek == Peek::NotANumber || peek == Peek::NotFinite) {
            Message("Key[" + std::string(section) + ":" + std::string(key) + "] - " +
                    (peek == Peek::NotANumber ? "not a number" : "not a finite number"));
            return;
        }
        if (peek != Peek::Number)
            return;
        const auto endsWith = [key](std::string_view tail) {
            return key.size() > tail.size() && key.substr(key.size() - tail.size()) == tail &&
                   key.rfind("Wheel", 0) == 0;
        };
        if (section == "General" && key == "NumberOfWheels" && value < 1.0f)
            Report("ERROR", section, key, value, "A machine needs a wheel to drive on");
        else if (section == "Engine" && key == "Torque" && !(value > 0.0f))
            Report("ERROR", section, key, value, "An engine without torque cannot move the machine");
        else if (section == "Wheel" && endsWith("Radius") && (value < kLeastRadius || value > kLargestRadius))
            Report("ERROR", section, key, value, RangeMessage(kLeastRadius, kLargestRadius, 0.5f));
        else if (section == "Suspension" && endsWith("Length") && (value < 0.0f || value > kLongestSuspension))
            Report("ERROR", section, key, value, RangeMessage(0.0f, kLongestSuspension, 0.4f));
        else if (section == "Aerodynamics" && key.rfind("ExtraGravity", 0) == 0 && std::fabs(value) > kMostExtraGravity)
            Report("ERROR", section, key, value, RangeMessage(-kMostExtraGravity, kMostExtraGravity, 0.0f));
        else if (section == "Transmission" && endsWith("TorqueRatio")) {
            torqueRatios += value;
            ratiosRead = true;
        }
    });
    if (ratiosRead && !(torqueRatios > 0.0f))
        Report("ERROR", "Transmission", WheelKey(1, "TorqueRatio"), torqueRatios,
               "No wheel is driven: the wheels' torque ratios add up to nothing");
}

bool hkKeyValueVehicleSetup::CheckRange(std::string_view section, std::string_view key, float value, float hardLow,
                                        float softLow, float suggested, float softHigh, float hardHigh, bool read)
{
    if (read)
        value = GetFloat(section, key);
    // A bound derived from an unusable figure (a zero divisor, a negative root) checks nothing.
    if (!math::IsFinite({value, hardLow, softLow, suggested, softHigh, hardHigh}))
        return false;
    if (value < hardLow || value > hardHigh) {
        Report("ERROR", section, key, value, RangeMessage(hardLow, hardHigh, suggested));
        return false;
    }
    if (value < softLow || value > softHigh) {
        Report("WARNING", section, key, value, RangeMessage(softLow, softHigh, suggested));
        // Outside its range is a fault whatever the level: a machine tuned there may not move at
        // all (no gears, a chassis of 1e38 kg) and nothing on screen would say why.
        NoteFinding(lastLine_);
        return false;
    }
    return true;
}

hkKeyValueVehicleSetup::ValidationFigures hkKeyValueVehicleSetup::ValidateChassisAndSteering()
{
    // The counts the builder reads come from "General".
    SetFloat("Wheel", "NumberOfWheels", GetFloat("General", "NumberOfWheels"));
    SetFloat("Transmission", "NumberOfGears", GetFloat("General", "NumberOfGears"));
    const float n = GetFloat("Wheel", "NumberOfWheels");
    const float g = GetFloat("Transmission", "NumberOfGears");
    // The mass comes first: every derived range below scales with it, so a wrong mass would
    // otherwise be reported as a wrong brake or inertia, keys the modder need not touch.
    CheckRange("Chassis", "Mass", 0.0f, 1.0f, 100.0f, 10000.0f, 200000.0f, 10000000.0f, true);
    if (n > static_cast<float>(kMaxWheels))
        Report("ERROR", "General", "NumberOfWheels", n,
               "More wheels than supported (" + std::to_string(kMaxWheels) + ")");

    // Gravity as the tuning assumes it: z up, plus the file's extra gravity.
    const float extraX = GetFloat("Aerodynamics", "ExtraGravityX");
    const float extraY = GetFloat("Aerodynamics", "ExtraGravityY");
    const float extraZ = GetFloat("Aerodynamics", "ExtraGravityZ");
    const float gx = 0.0f + extraX;
    const float gy = 0.0f + extraY;
    const float gz = -kGravity + extraZ;
    const float g0 = std::sqrt(gx * gx + gy * gy + gz * gz);

    // Wheels; a vehicle has two axles at most.
    ForEachWheel([&](int w) {
        const std::string axleKey = WheelKey(w, "AttachedToAxle");
        const float axle = GetFloat("Wheel", axleKey);
        if (axle > 1.0f)
            Report("ERROR", "Wheel", axleKey, axle, "Number of axles exceeds 2");
        CheckRange("Wheel", WheelKey(w, "ViscosityFriction"), 0.0f, 0.0f, 0.0f, 0.0f, 0.04f, 0.2f, true);
        CheckRange("Wheel", WheelKey(w, "Friction"), 0.0f, 0.0f, 0.5f, 1.5f, 3.0f, 5.0f, true);
    });

    // Chassis.
    const float coordinateSystem = GetFloat("Chassis", "CoordinateSystem");
    if (coordinateSystem > 11.0f)
        Report("ERROR", "Chassis", "CoordinateSystem", coordinateSystem, "This co-ordinate system is not defined");

    // Steering.
    CheckRange("Steering", "MaxSteeringAngle", 0.0f, 0.0f, 5.7f, 30.0f, 45.0f, 90.0f, true);

    // The least grip of any wheel.
    float minFriction = 1000000.0f;
    ForEachWheel([&](int w) { minFriction = SmallerOf(minFriction, GetFloat("Wheel", WheelKey(w, "Friction"))); });

    // The largest extent of the hardpoints.
    float minX = 1000000.0f, minY = 1000000.0f, minZ = 1000000.0f;
    float maxX = -1000000.0f, maxY = -1000000.0f, maxZ = -1000000.0f;
    ForEachWheel([&](int w) {
        const float x = GetFloat("Suspension", WheelKey(w, "HardpointX"));
        const float y = GetFloat("Suspension", WheelKey(w, "HardpointY"));
        const float z = GetFloat("Suspension", WheelKey(w, "HardpointZ"));
        minX = SmallerOf(minX, x);
        maxX = LargerOf(maxX, x);
        minY = SmallerOf(minY, y);
        maxY = LargerOf(maxY, y);
        minZ = SmallerOf(minZ, z);
        maxZ = LargerOf(maxZ, z);
    });
    const float extent = LargerOf(LargerOf(maxX - minX, maxY - minY), maxZ - minZ);

    // The speed up to which full steering keeps the vehicle on its wheels.
    const float steeringAngle = GetFloat("Steering", "MaxSteeringAngle") * kDegreesToRadians;
    const float s = 1.5f * std::sqrt(g0 / steeringAngle * extent * minFriction);
    CheckRange("Steering", "MaxSpeedFullSteeringAngle", 0.0f, 0.3f * s, 0.7f * s, s, 2.5f * s, 5.0f * s, true);

    return {n, g, g0};
}

void hkKeyValueVehicleSetup::ValidateEngine(const ValidationFigures& f)
{
    const float n = f.wheels;
    const float g0 = f.gravity;
    const float minRpm = GetFloat("Engine", "MinimumRPM");
    const float optRpm = GetFloat("Engine", "OptimumRPM");
    const float maxRpm = GetFloat("Engine", "MaximumRPM");
    const float resistMin = GetFloat("Engine", "ResistanceFactorMinimumRPM");
    const float resistOpt = GetFloat("Engine", "ResistanceFactorOptimumRPM");
    const float resistMax = GetFloat("Engine", "ResistanceFactorMaximumRPM");
    const float torqueMin = GetFloat("Engine", "TorqueMinimumRPM");
    const float torqueMax = GetFloat("Engine", "TorqueMaximumRPM");
    const float torque = GetFloat("Engine", "Torque");
    CheckRange("Engine", "MinimumRPM", minRpm, 0.0f, 500.0f, 800.0f, 1200.0f, 3000.0f, false);
    if (minRpm > maxRpm)
        Report("ERROR", "Engine", "MinimumRPM", minRpm, "Minimum RPM more than maximum RPM");
    CheckRange("Engine", "OptimumRPM", optRpm, 1.01f * minRpm, 0.6f * maxRpm, 0.8f * maxRpm, 0.9f * maxRpm,
               0.99f * maxRpm, false);
    if (minRpm > optRpm || optRpm > maxRpm)
        Report("ERROR", "Engine", "OptimumRPM", optRpm, "Optimum RPM must be between minimum and maximum RPM");
    CheckRange("Engine", "MaximumRPM", maxRpm, 1.02f * minRpm, 3000.0f, 6000.0f, 12000.0f, 20000.0f, false);
    CheckRange("Engine", "ClutchSlipRPM", 0.0f, 0.0f, 500.0f, 800.0f, 1200.0f, 3000.0f, true);
    CheckRange("Engine", "ResistanceFactorMinimumRPM", resistMin, 0.0f, 0.0f, 0.1f, 0.1f, 0.5f, false);
    CheckRange("Engine", "ResistanceFactorOptimumRPM", resistOpt, 0.0f, 0.0f, 0.1f, 0.2f, 0.5f, false);
    CheckRange("Engine", "ResistanceFactorMaximumRPM", resistMax, 0.0f, 0.0f, 0.2f, 0.4f, 0.5f, false);
    CheckRange("Engine", "TorqueMinimumRPM", torqueMin, 0.5f, 0.6f, 0.8f, 1.0f, 1.0f, false);
    CheckRange("Engine", "TorqueMaximumRPM", torqueMax, 0.5f, 0.6f, 0.8f, 1.0f, 1.0f, false);

    // Engine torque each gear can pass before the weakest driven wheel slips.
    const float weight = GetFloat("Chassis", "Mass") * g0;
    ForEachGear([&](int k) {
        const float ratio = GetFloat("Transmission", GearKey(k));
        float least = 1000000000.0f;
        if (n > 0.0f) {
            ForEachWheel([&](int w) {
                const float radius = GetFloat("Wheel", WheelKey(w, "Radius"));
                const float friction = GetFloat("Wheel", WheelKey(w, "Friction"));
                float t = radius * friction * (weight / n);
                const float share = GetFloat("Transmission", WheelKey(w, "TorqueRatio"));
                if (share > 0.0f) {
                    const float primary = GetFloat("Transmission", "PrimaryTransmissionRatio");
                    t = t / share / (primary * ratio);
                    least = SmallerOf(least, t);
                }
            });
        }
        least = least / resistOpt;
        Info(*this, "Engine", GearFigureKey(k, "TorqueBeforeWheelSlip"), 0.8f * least, "");
    });

    // Brake horsepower: torque x rpm x 2 pi / (60 x 736).
    const float c = kPi * 0.000045289857f;
    Info(*this, "Engine", "BreakHorsePowerAtMinRPM", torque * (torqueMin - resistMin) * minRpm * c, "");
    Info(*this, "Engine", "BreakHorsePowerAtOptRPM", torque * (1.0f - resistOpt) * optRpm * c, "");
    Info(*this, "Engine", "BreakHorsePowerAtMaxRPM", torque * (torqueMax - resistMax) * maxRpm * c, "");
}

void hkKeyValueVehicleSetup::ValidateTransmission(const ValidationFigures& f)
{
    const float n = f.wheels;
    const float g = f.gears;
    // Shift points.
    const float downShift = GetFloat("Transmission", "DownShiftRPM");
    const float upShift = GetFloat("Transmission", "UpShiftRPM");
    const float primary = GetFloat("Transmission", "PrimaryTransmissionRatio");
    if (downShift > upShift)
        Report("ERROR", "Transmission", "DownShiftRPM", downShift, "Downshift RPM must be less than Upshift RPM");

    // Each gear against the one below it.
    ForEachGear([&](int k) {
        if (k < 2)
            return;
        const float previous = GetFloat("Transmission", GearKey(k - 1));
        const std::string key = GearKey(k);
        const float current = GetFloat("Transmission", key);
        if (current > previous)
            Report("ERROR", "Transmission", key, current, "Must be less than previous gear ratio");
        CheckRange("Transmission", key, current, 0.25f * previous, 0.4f * previous, 0.7f * previous, previous, previous,
                   false);
        if (2.0f * current > previous)
            Report("WARNING", "Transmission", key, current, "Should be less than half previous gear ratio");
    });

    CheckRange("Transmission", "ClutchDelayTime", 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 1.0f, true);

    // Shift points against the engine's range.
    const float minRpm = GetFloat("Engine", "MinimumRPM");
    const float optRpm = GetFloat("Engine", "OptimumRPM");
    const float maxRpm = GetFloat("Engine", "MaximumRPM");
    CheckRange("Transmission", "DownShiftRPM", downShift, minRpm, minRpm, (optRpm + minRpm) / 2.0f, optRpm, maxRpm,
               false);
    CheckRange("Transmission", "UpShiftRPM", upShift, minRpm, optRpm, (maxRpm + optRpm) / 2.0f, maxRpm, maxRpm, false);

    // Gearbox ranges.
    // The count is the one "General" gave: that is the key to change.
    CheckRange("General", "NumberOfGears", g, 0.0f, 1.0f, 4.0f, 10.0f, 20.0f, false);
    CheckRange("Transmission", "PrimaryTransmissionRatio", primary, 0.1f, 1.0f, 1.0f, 10.0f, 20.0f, false);
    const float firstGear = GetFloat("Transmission", GearKey(1));
    CheckRange("Transmission", "ReverseGearRatio", 0.0f, 0.1f, 0.5f * firstGear, firstGear, 2.0f * firstGear, 1000.0f,
               true);

    // Road speed at the shift points in each gear.
    float drivenRadius = 0.0f;
    ForEachWheel([&](int w) {
        const float share = GetFloat("Transmission", WheelKey(w, "TorqueRatio"));
        const float radius = GetFloat("Wheel", WheelKey(w, "Radius"));
        drivenRadius += share * radius;
    });
    if (g > 0.0f) {
        ForEachGear([&](int k) {
            const float ratio = GetFloat("Transmission", GearKey(k));
            const float vMin = drivenRadius * downShift * 2.0f * kPi / (ratio * primary * 60.0f);
            const float vMax = drivenRadius * upShift * 2.0f * kPi / (ratio * primary * 60.0f);
            Info(*this, "Transmission", GearFigureKey(k, "MinKPH"), vMin * 3.6f, "");
            Info(*this, "Transmission", GearFigureKey(k, "MaxKPH"), vMax * 3.6f, "");
            Info(*this, "Transmission", GearFigureKey(k, "MinMPH"), vMin * 2.243f, "");
            Info(*this, "Transmission", GearFigureKey(k, "MaxMPH"), vMax * 2.243f, "");
        });
    }

    // The wheels' shares of the drive torque. Single-precision shares like 0.3 + 0.3 + 0.4
    // miss 1 by a few units in the last place; that is no finding.
    float shareSum = 0.0f;
    if (n > 0.0f) {
        ForEachWheel([&](int w) {
            const std::string key = WheelKey(w, "TorqueRatio");
            const float share = GetFloat("Transmission", key);
            CheckRange("Transmission", key, share, 0.0f, 0.0f, 1.0f / n, 2.0f / n, 1.0f, false);
            shareSum += share;
        });
    }
    if (std::isfinite(shareSum) && std::fabs(shareSum - 1.0f) > 1e-4f)
        Report("WARNING", "Transmission", "TotalWheelTorqueRatio", shareSum, "Total wheel torque ratio not equal to 1");
}

void hkKeyValueVehicleSetup::ValidateBrakesAndSuspension(const ValidationFigures& f)
{
    const float n = f.wheels;
    const float g0 = f.gravity;
    // Brakes against the torque that locks a wheel carrying its share of the weight.
    const float perWheelWeight = GetFloat("Chassis", "Mass") * (1.0f / n) * g0;
    ForEachWheel([&](int w) {
        const float radius = GetFloat("Wheel", WheelKey(w, "Radius"));
        const float friction = GetFloat("Wheel", WheelKey(w, "Friction"));
        const float lock = radius * friction * perWheelWeight;
        CheckRange("Brakes", WheelKey(w, "MaxBrakingTorque"), 0.0f, 0.0f, 0.5f * lock, 0.8f * lock, 1.2f * lock,
                   2.0f * lock, true);
        CheckRange("Brakes", WheelKey(w, "MinPedalInput"), 0.0f, 0.0f, 0.1f, 0.5f, 0.9f, 1.0f, true);
        CheckRange("Brakes", WheelKey(w, "MinimumTime"), 0.0f, 0.0f, 0.0f, 0.5f, 1000.0f, 1000.0f, true);
    });

    // Suspension.
    ForEachWheel([&](int w) {
        CheckRange("Suspension", WheelKey(w, "DampingCompression"), 0.0f, 0.0f, 1.0f, 4.0f, 6.0f, 10.0f, true);
        CheckRange("Suspension", WheelKey(w, "DampingRelaxation"), 0.0f, 0.0f, 1.0f, 5.0f, 6.0f, 10.0f, true);
        CheckRange("Suspension", WheelKey(w, "Strength"), 0.0f, 0.0f, 5.0f, 20.0f, 50.0f, 100.0f, true);
        const float length = GetFloat("Suspension", WheelKey(w, "Length"));
        const float radius = GetFloat("Wheel", WheelKey(w, "Radius"));
        Info(*this, "Suspension", "SuspensionRaycastLength", length + radius,
             "Ensure ray starts inside chassis and ends outside");
    });
    CheckRange("Suspension", "MaxSuspCompVel", 0.0f, 0.0f, 4.905f, 14.715f, 19.62f, 29.43f, true);
}

void hkKeyValueVehicleSetup::ValidateAerodynamics()
{
    CheckRange("Aerodynamics", "AirDensity", 0.0f, 0.5f, 1.0f, 1.2f, 1.5f, 2.0f, true);
    CheckRange("Aerodynamics", "DragCoefficient", 0.0f, 0.0f, 0.1f, 0.3f, 0.5f, 1.0f, true);
    CheckRange("Aerodynamics", "LiftCoefficient", 0.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.0f, true);
    const float x = GetFloat("Aerodynamics", "ExtraGravityX");
    const float y = GetFloat("Aerodynamics", "ExtraGravityY");
    const float z = GetFloat("Aerodynamics", "ExtraGravityZ");
    const float size = std::sqrt(x * x + y * y + z * z);
    if (size > 0.0f && std::isfinite(size)) {
        if (size / kGravity > 10.0f)
            Report("WARNING", "Aerodynamics", "ExtraGravity", size,
                   "Check extra gravity against subspace gravity for size");
        // Only extra gravity straight down the tuning's z axis passes.
        const float down = -(z / size);
        if (down < 1.0f)
            Report("WARNING", "Aerodynamics", "ExtraGravity", size,
                   "Check extra gravity against subspace gravity for direction");
    }
    const float frontalArea = GetFloat("Aerodynamics", "FrontalArea");
    if (frontalArea > 25.0f)
        Report("WARNING", "Aerodynamics", "FrontalArea", frontalArea, "Check again chassis AABB extents");
}

void hkKeyValueVehicleSetup::ValidateDampersAndRaycast(const ValidationFigures& f)
{
    const float n = f.wheels;
    // Angular-velocity damper.
    CheckRange("AngularVelocityDamper", "NormalSpinDamping", 0.0f, 0.0f, 0.0f, 0.3f, 2.0f, 5.0f, true);
    CheckRange("AngularVelocityDamper", "CollisionSpinDamping", 0.0f, 0.0f, 0.0f, 0.2f, 2.0f, 5.0f, true);
    CheckRange("AngularVelocityDamper", "CollisionThreshold", 0.0f, 0.1f, kPi / 4.0f, kPi / 2.0f, kPi, 2.0f * kPi,
               true);

    // Raycast vehicle, scaled by the mean distance of the hardpoints from the chassis origin.
    float hardpointSum = 0.0f;
    ForEachWheel([&](int w) {
        const float hx = GetFloat("Suspension", WheelKey(w, "HardpointX"));
        const float hy = GetFloat("Suspension", WheelKey(w, "HardpointY"));
        const float hz = GetFloat("Suspension", WheelKey(w, "HardpointZ"));
        hardpointSum += std::sqrt(hx * hx + hy * hy + hz * hz);
    });
    const float d = (1.0f / n) * hardpointSum;
    CheckRange("RaycastVehicle", "PitchInertia", 0.0f, 0.1f * d, d, 1.5f * d, 5.0f * d, 20.0f * d, true);
    CheckRange("RaycastVehicle", "YawInertia", 0.0f, 0.1f * d, d, 1.5f * d, 5.0f * d, 20.0f * d, true);
    CheckRange("RaycastVehicle", "RollInertia", 0.0f, 0.05f * d, 0.3f * d, 0.5f * d, 2.0f * d, 8.0f * d, true);
    CheckRange("RaycastVehicle", "ExtraAngularImpulseFactor", 0.0f, 0.0f, 0.0f, 0.0f, 0.7f, 1.0f, true);
    CheckRange("RaycastVehicle", "FrictionEqualiser", 0.0f, 0.0f, 0.0f, 0.3f, 1.0f, 1.0f, true);
    CheckRange("RaycastVehicle", "PitchFactorTorque", 0.0f, 0.0f, 0.3f, 1.0f, 1.0f, 1.0f, true);
    CheckRange("RaycastVehicle", "RollFactorTorque", 0.0f, 0.0f, 0.3f, 1.0f, 1.0f, 1.0f, true);
    CheckRange("RaycastVehicle", "YawFactorTorque", 0.0f, 0.1f, 0.3f, 1.0f, 1.0f, 1.0f, true);
    CheckRange("RaycastVehicle", "ExtraTorqueFactor", 0.0f, 0.0f, 0.0f, 0.0f, 10.0f * d, 100.0f * d, true);

    // Skid-mark framework; the energies are only looked up.
    const float skidPoints = GetFloat("Framework", "NumberOfSkidPoints");
    if (skidPoints > 200.0f)
        Report("WARNING", "Framework", "NumberOfSkidPoints", skidPoints, "Large amount of skidpoints");
    GetFloat("Framework", "MinimumSkidmarkEnergy");
    GetFloat("Framework", "MaximumSkidmarkEnergy");
}

void hkKeyValueVehicleSetup::Validate()
{
    // The keys as written first; then the steps in the order the report has always listed them.
    ValidateDrivable();
    const ValidationFigures figures = ValidateChassisAndSteering();
    ValidateEngine(figures);
    ValidateTransmission(figures);
    ValidateBrakesAndSuspension(figures);
    ValidateAerodynamics();
    ValidateDampersAndRaycast(figures);
}

} // namespace kit
