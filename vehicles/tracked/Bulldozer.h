#pragma once
// The bulldozer: a tracked machine that pushes dirt with a blade on a hinge at its front. Made by
// the vehicle factory under "Bulldozer".

#include <string>

#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/tracked/TrackedVehicle.h"

class Bulldozer : public TrackedVehicle, public IDirtScooper
{
public:
    static const qwTypeRecord& TypeRecord();

    Bulldozer();
    ~Bulldozer() override;

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    void Update(float dt) override;
    void OnLoaded() override;
    void StopSounds() override;
    void ResetControls() override;
    int GetBladeStatus() override;
    // The blade is the bulldozer's one arm: the scripts' raiseArm works it as "Raise Scoop" and
    // "Lower Scoop" do.
    bool RaiseArm(bool on, int amount) override;

    // The outputs in their registration order, then the "Common" and "Bulldozer" bindings.
    void WireControls();

    bool MoveBlade(bool on, int amount);

    const SoundWizard::SWHandle& GetBladeSound() const { return bladeSound_; }

private:
    SoundWizard::SWHandle bladeSound_;
};
