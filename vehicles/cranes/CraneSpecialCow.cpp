#include "vehicles/cranes/CraneSpecialCow.h"

#include "physics/PhysicsBody.h"
#include "services/base/qwRandom.h"
#include "services/sound/SoundWizard.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<CraneSpecialCow> registrar;

float soundTimer = 0.0f;

} // namespace

const qwTypeRecord& CraneSpecialCow::TypeRecord()
{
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
    if (PhysicsBody* ball = FindBody("wreckingball"))
        DampBody(ball->GetRigidBody());
    soundTimer += dt;
    if (soundTimer > kSoundInterval) {
        soundTimer = RandomFloat(kSoundSpread);
        const int which = RandomInt(4);
        if (SoundWizard* sounds = SoundWizard::GetInstance())
            sounds->PlaySoundOnce(kSounds[which], 0, false, qwVector3(), true);
    }
}
