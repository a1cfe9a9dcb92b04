#pragma once
// The novelty crane: a wrecking-ball crane of its own look that plays a random novelty sound every
// few seconds. Scripts make it by the name "Cow"; its bindings live under "CraneSpecialCow".

#include <array>
#include <string>

#include "vehicles/cranes/Crane.h"

class CraneSpecialCow : public Crane
{
public:
    // The first novelty sound comes after this much frame time, the later ones 7 to 10 s apart.
    static constexpr float kSoundInterval = 10.0f;
    static constexpr float kSoundSpread = 3.0f;
    static constexpr const char* kSounds[4] = {"Sounds\\Special\\special1.wav", "Sounds\\Special\\special2.wav",
                                               "Sounds\\Special\\special3.wav", "Sounds\\Special\\special4.wav"};

    static const qwTypeRecord& TypeRecord();
    // One timer for every novelty crane of the program: two of them make the sounds twice as often.
    static float GetSoundTimer();
    static void SetSoundTimer(float seconds);

    CraneSpecialCow();
    ~CraneSpecialCow() override;

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    // The crane's frame, the ball's swing damped, then the novelty sounds, heard whatever the
    // vehicle's sound switch says.
    void Update(float dt) override;
    void WireControls();

    // The four novelty sounds, plain (not 3-D), in the order of kSounds.
    const std::array<SoundWizard::SWHandle, 4>& GetNoveltySounds() const { return noveltySounds_; }

private:
    std::array<SoundWizard::SWHandle, 4> noveltySounds_;
};
