#pragma once
// The excavator: a tracked machine whose cab turns on its chassis and carries an upper arm, a
// forearm and a bucket, each on a hinge with its own loop sound. Made by the vehicle factory under
// "Excavator".

#include <string>

#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/tracked/TrackedVehicle.h"

class Excavator : public TrackedVehicle, public IDirtScooper
{
public:
    static const qwTypeRecord& TypeRecord();

    Excavator();
    ~Excavator() override;

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    void Update(float dt) override;
    void OnLoaded() override;
    void StopSounds() override;
    void ResetControls() override;
    int GetArmStatus() override;
    int GetScoopStatus() override;
    int GetExtenderStatus() override;
    // The cab's turn on the chassis ("body_hinge"); 0 without it.
    float GetCabRotation() override;
    // The cab camera rides on the turning cab, not on the chassis.
    qwVector3 GetCameraPoint() override;
    PhysicsBody* GetCabBody() override;

    // The outputs in their registration order, then the "Common" and "Excavator" bindings.
    void WireControls();

    // The part handlers.
    bool TiltBucket(bool on, int amount);
    bool MoveForearm(bool on, int amount);
    bool MoveUpperArm(bool on, int amount);
    bool RotateCab(bool on, int amount);

    const SoundWizard::SWHandle& GetCabSound() const { return cabSound_; }
    const SoundWizard::SWHandle& GetUpperArmSound() const { return upperArmSound_; }
    const SoundWizard::SWHandle& GetBucketSound() const { return bucketSound_; }
    const SoundWizard::SWHandle& GetForearmSound() const { return forearmSound_; }

private:
    SoundWizard::SWHandle cabSound_;
    SoundWizard::SWHandle upperArmSound_;
    SoundWizard::SWHandle bucketSound_;
    SoundWizard::SWHandle forearmSound_;
};
