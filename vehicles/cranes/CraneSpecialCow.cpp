/*
 * Builds the novelty crane on the shared crane base. A file-scope registrar hands it to the
 * vehicle factory under the type record "Cow". The constructor wires its controls and loads four
 * sound handles. Each Update runs the crane frame, damps the ball and advances a file-wide timer
 * towards the next random sound. The destructor stops and removes those same handles.
 */
#include "vehicles/cranes/CraneSpecialCow.h"

#include "physics/PhysicsBody.h"
#include "services/base/qwRandom.h"
#include "services/sound/SoundWizard.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<CraneSpecialCow> registrar;

// Never reset by the constructor, so a crane made later starts partway through the wait already
// under way.
float soundTimer = 0.0f;

} // namespace

const qwTypeRecord& CraneSpecialCow::TypeRecord()
{
    // Built once, on the first call, and shared by the three type accessors below.
    static const qwTypeRecord record("Cow", 12, nullptr);
    return record;
}

float CraneSpecialCow::GetSoundTimer()
{
    return soundTimer;
}

void CraneSpecialCow::SetSoundTimer(float seconds)
{
    soundTimer = seconds;
}

CraneSpecialCow::CraneSpecialCow() : Crane("Resources/CraneSpecial/CraneSpecial.qmf")
{
    WireControls();
    // Loaded once here: reading a file on the frame a sound starts would stall that frame.
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (std::size_t i = 0; i < noveltySounds_.size(); ++i)
            noveltySounds_[i] =
                sounds->CreateSound(kSounds[i], false, false, qwVector3(), kSoundMaxDistance, kSoundMinDistance);
}

CraneSpecialCow::~CraneSpecialCow()
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (SoundWizard::SWHandle& sound : noveltySounds_) {
            sounds->StopSound(sound);
            sounds->RemoveSound(sound);
        }
}

const std::string& CraneSpecialCow::GetTypeName() const
{
    return TypeRecord().GetName();
}

int CraneSpecialCow::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& CraneSpecialCow::GetTypeRecord() const
{
    return TypeRecord();
}

void CraneSpecialCow::WireControls()
{
    WireCraneControls("CraneSpecialCow", false);
}

void CraneSpecialCow::Update(float dt)
{
    Crane::Update(dt);
    if (PhysicsBody* ball = FindBall())
        DampBody(ball->GetRigidBody());
    soundTimer += dt;
    // The comparison is strict, so the timer must pass 10 s, not just reach it. If it restarts at
    // RandomFloat(3), say at 2.5, the next sound comes 7.5 s later.
    if (soundTimer > kSoundInterval) {
        soundTimer = RandomFloat(kSoundSpread);
        const int which = RandomInt(4);
        if (SoundWizard* sounds = SoundWizard::GetInstance())
            sounds->PlaySound(noveltySounds_[std::size_t(which)], false, 0);
    }
}
