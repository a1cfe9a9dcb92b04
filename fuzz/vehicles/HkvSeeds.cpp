/*
 * Writes .hkv seeds: the sample car, the same car with CRLF line ends, the car with appended
 * sections holding zero, huge or NaN values, and a file of broken headers and odd number forms.
 */
#include "tests/support/SeedWriter.h"
#include "tests/support/vehicles/SampleVehicle.h"

#include <string>

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    const std::string car = bftest::SampleCarHkv();
    out.Add(car);
    std::string crlf;
    // Each newline gets a carriage return before it.
    for (char c : car) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    out.Add(crlf);
    out.Add(car + "[General]\nNumberOfWheels=0\n[Steering]\nMaxSteeringAngle=0\n");
    out.Add(car + "[General]\nNumberOfWheels=1e9\nNumberOfGears=25\n[Engine]\nResistanceFactorOptimumRPM=0\n");
    out.Add(car + "[Transmission]\nGear2Ratio=0\nWheel3TorqueRatio=nan\n[Aerodynamics]\nExtraGravityY=-1\n");
    out.Add("Mass = 1200\n[\n[Chassis\n;c\nx=  -2.5e1\t\n[Wheel]\nWheel1Radius=0x1p-1");
    return out.Finish();
}
