#pragma once
// The flatbed: a six-wheeled truck with the common driving controls that beeps while it reverses,
// made by the vehicle factory under "FlatbedTruck".

#include <string>

#include "vehicles/base/MachineParts.h"
#include "vehicles/base/qwVehicle.h"

class FlatbedTruck : public qwVehicle
{
public:
    static const qwTypeRecord& TypeRecord();

    FlatbedTruck();
    ~FlatbedTruck() override;

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    void Update(float dt) override;
    // The base's, and the reversing beep too, so a stop of every sound leaves no beep looping.
    void StopSounds() override;
    // Positive amounts (reversing) start the beep, a release stops it; a second engage without a
    // release in between toggles it off.
    bool Throttle(bool on, int amount) override;

    // The outputs in their registration order, then their "Common" bindings in the wiring order.
    void WireControls();

    bool IsBeeping() const { return beep_.IsBeeping(); }
    const SoundWizard::SWHandle& GetBeepSound() const { return beep_.GetSound(); }

private:
    ReversingBeep beep_;
};
