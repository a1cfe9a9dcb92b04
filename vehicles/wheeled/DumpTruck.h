#pragma once
// The dump truck: a six-wheeled truck whose bed tips on "bed_hinge" with a tailgate on
// "tailgate_hinge" that swings open while the bed rises, and a dirt scooper whose load rides in the
// bed and pours out when it tips. It beeps while it reverses. Made by the vehicle factory under
// "DumpTruck".

#include <string>

#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/base/MachineParts.h"
#include "vehicles/base/qwVehicle.h"

class DumpTruck : public qwVehicle, public IDirtScooper
{
public:
    static const qwTypeRecord& TypeRecord();
    static constexpr const char* kInterior = "resources\\levels\\models\\dumptruck_interior.qmf";
    static constexpr const char* kBedStopSound = "Sounds/dumptruck_bedstop.wav";

    DumpTruck();
    ~DumpTruck() override;

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    // The scooper first: it pours from where the bed stood at the end of the last frame.
    void Update(float dt) override;
    void OnLoaded() override;
    // The base's, then the beep and both bed sounds.
    void StopSounds() override;
    // The bed stops and is freed; the bed total stays as it was, so a held key keeps its amount.
    void ResetControls() override;
    // 1 with the bed raised, -1 with it down, else 0; 0 without "bed_hinge".
    int GetBedStatus() override;
    bool Throttle(bool on, int amount) override;

    // "Raise Bed" (-1) and "Lower Bed" (+1). A release plays the bed-stop sound even with the
    // vehicle's sounds off.
    bool MoveBed(bool on, int amount);
    // Raising swings the tailgate open, lowering swings it shut; a total of 0 stops the bed.
    void DriveBed(int total);
    // Unlatched, the tailgate swings open; latched, it swings shut and locks there.
    void SetTailgate(bool latch);

    // The outputs in their registration order, then the "DumpTruck" and "Common" bindings.
    void WireControls();

    int GetBedTotal() const { return bedTotal_; }
    bool IsBeeping() const { return beep_.IsBeeping(); }
    const SoundWizard::SWHandle& GetBeepSound() const { return beep_.GetSound(); }
    const SoundWizard::SWHandle& GetBedLoopSound() const { return bedLoopSound_; }
    const SoundWizard::SWHandle& GetBedStopSound() const { return bedStopSound_; }

private:
    ReversingBeep beep_;
    SoundWizard::SWHandle bedLoopSound_;
    SoundWizard::SWHandle bedStopSound_;
    int bedTotal_ = 0;
    bool gateClosing_ = false; // the tailgate swings shut towards gateShut_ (radians)
    float gateShut_ = 0.0f;
};
