/*
 * Writes a complete four-wheel, three-gear car as key-value text, section by section, with the
 * per-wheel keys generated by PerWheel and AllWheels.
 */
#include "tests/support/vehicles/SampleVehicle.h"

namespace bftest {

namespace {

// One line per wheel: "Wheel<n><name>=<value of wheel n>".
std::string PerWheel(const char* name, const char* const (&values)[4])
{
    // Wheel numbers start at 1: the name "Radius" with "0.5" gives "Wheel1Radius=0.5" through
    // "Wheel4Radius=0.5".
    std::string out;
    for (int w = 0; w < 4; ++w)
        out += "Wheel" + std::to_string(w + 1) + name + "=" + values[w] + "\n";
    return out;
}

std::string AllWheels(const char* name, const char* value)
{
    return PerWheel(name, {value, value, value, value});
}

} // namespace

std::string SampleCarHkv()
{
    std::string t = "; sample car\n"
                    "[General]\nNumberOfWheels=4\nNumberOfGears=3\n";
    // Wheels 1 and 2 sit on axle 0 and steer; wheels 3 and 4 sit on axle 1, take half the torque
    // each and are on the handbrake.
    t += "[Wheel]\n" + PerWheel("AttachedToAxle", {"0", "0", "1", "1"}) + AllWheels("Radius", "0.5") +
         AllWheels("Width", "0.3") + AllWheels("Friction", "1.5") + AllWheels("ViscosityFriction", "0.01") +
         AllWheels("Mass", "20");
    t += "[Chassis]\nMass=1000\nCoordinateSystem=0\n";
    t += "[Steering]\nMaxSteeringAngle=30\nMaxSpeedFullSteeringAngle=15\nTurningRate=60\n" +
         PerWheel("DoesSteer", {"1", "1", "0", "0"});
    t += "[Engine]\nMinimumRPM=800\nOptimumRPM=4000\nMaximumRPM=5000\nTorque=200\nTorqueMinimumRPM=0.8\n"
         "TorqueMaximumRPM=0.8\nResistanceFactorMinimumRPM=0.05\nResistanceFactorOptimumRPM=0.1\n"
         "ResistanceFactorMaximumRPM=0.3\nClutchSlipRPM=1000\n";
    // The three gear ratios match NumberOfGears=3 in [General], and the rear TorqueRatio values
    // sum to 1.
    t += "[Transmission]\nDownShiftRPM=2000\nUpShiftRPM=4500\nReverseGearRatio=3\nPrimaryTransmissionRatio=4\n"
         "ClutchDelayTime=0.2\nGear1Ratio=3\nGear2Ratio=1.4\nGear3Ratio=0.65\n" +
         PerWheel("TorqueRatio", {"0", "0", "0.5", "0.5"});
    t += "[Brakes]\n" + AllWheels("MaxBrakingTorque", "1500") +
         PerWheel("IsConnectedToHandbrake", {"0", "0", "1", "1"}) + AllWheels("MinPedalInput", "0.5") +
         AllWheels("MinimumTime", "1");
    // Hardpoints put wheel 1 at (1.5, 0.8), wheel 2 at (1.5, -0.8) and wheels 3 and 4 at -1.5 on
    // X, all at Z 0, with the suspension pointing along -Z.
    t += "[Suspension]\n" + AllWheels("Length", "0.3") + AllWheels("Strength", "20") +
         AllWheels("DampingCompression", "4") + AllWheels("DampingRelaxation", "5") +
         PerWheel("HardpointX", {"1.5", "1.5", "-1.5", "-1.5"}) +
         PerWheel("HardpointY", {"0.8", "-0.8", "0.8", "-0.8"}) + AllWheels("HardpointZ", "0") +
         AllWheels("DirectionX", "0") + AllWheels("DirectionY", "0") + AllWheels("DirectionZ", "-1") +
         "MaxSuspCompVel=14.715\n";
    t += "[Aerodynamics]\nAirDensity=1.2\nFrontalArea=2.5\nDragCoefficient=0.3\nLiftCoefficient=0.5\n"
         "ExtraGravityX=0\nExtraGravityY=0\nExtraGravityZ=0\n";
    t += "[AngularVelocityDamper]\nNormalSpinDamping=0.3\nCollisionSpinDamping=0.2\nCollisionThreshold=1.5\n";
    t += "[AngularDriving]\nPower=0\nMaxVelocity=0\n";
    t += "[RaycastVehicle]\nFrictionEqualiser=0.3\nRollFactorTorque=1\nPitchFactorTorque=1\nYawFactorTorque=1\n"
         "ExtraTorqueFactor=0.5\nExtraAngularImpulseFactor=0\nYawInertia=3\nRollInertia=1\nPitchInertia=3\n";
    t += "[Framework]\nNumberOfSkidPoints=100\nMinimumSkidmarkEnergy=0.5\nMaximumSkidmarkEnergy=2\n";
    t += "[Application]\nTipVectorX=0\nTipVectorY=0\nTipVectorZ=1\n";
    return t;
}

} // namespace bftest
