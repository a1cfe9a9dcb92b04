#pragma once
// The physics half of one vehicle: the components of its raycast vehicle, made by the builder and
// kept here for the vehicle's lifetime. The vehicle owns its setup and deletes it with itself.

namespace kit {

class hkVehicleSetup
{
public:
    explicit hkVehicleSetup(int value) : value_(value) {}
    virtual ~hkVehicleSetup() = default;
    hkVehicleSetup(const hkVehicleSetup&) = delete;
    hkVehicleSetup& operator=(const hkVehicleSetup&) = delete;

    // The integer the vehicle gives at creation; the setup only keeps it.
    int GetValue() const { return value_; }

    // The builder adds the component slots here (wheels, chassis, steering, engine, transmission,
    // brakes, suspension, aerodynamics, driver input, vehicle, damper, angular driving, skid-mark
    // framework, segment-cast solver); all of them stay empty until it runs.

private:
    int value_ = 0;
};

} // namespace kit
