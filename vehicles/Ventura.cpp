/*
 * Registers the sedan kind with the vehicle factory and builds it as a four-wheel vehicle with
 * smooth steering and the common controls. Its sounds come straight from the sound service, so
 * without that service none are created. The engine start, the build and the wiring still run in
 * that case.
 */
#include "vehicles/Ventura.h"

#include "services/sound/SoundWizard.h"
#include "vehicles/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<Ventura> registrar;

} // namespace

const qwTypeRecord& Ventura::TypeRecord()
{
    static const qwTypeRecord record("Sedan", 14, nullptr);
    return record;
}

Ventura::Ventura() : qwVehicle("Resources/Ventura/Ventura.qmf")
{
    if (SoundWizard* sounds = SoundWizard::GetInstance()) {
        // Every sound is created at the origin with the vehicle's maximum and minimum distances.
        // Only the engine loop passes true for frequency.
        auto make = [sounds](const char* file, bool frequency) {
            return sounds->CreateSound(file, frequency, true, qwVector3(), kSoundMaxDistance, kSoundMinDistance);
        };
        engineSound_ = make("Sounds/sedan_loop.wav", true);
        brakeEngageSound_ = make("Sounds/loader_park_brake.wav", false);
        brakeReleaseSound_ = make("Sounds/excavator_park_release.wav", false);
        hornSound_ = make("Sounds/horn.wav", false);
    }
    StartEngineSound();
    BuildVehicle(4, kSteeringSmooth, kSuspensionDefault, 0);
    WireControls();
    SetType(kObjectType);
}

const std::string& Ventura::GetTypeName() const
{
    return TypeRecord().GetName();
}

int Ventura::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& Ventura::GetTypeRecord() const
{
    return TypeRecord();
}

void Ventura::WireControls()
{
    RegisterCommonOutputs(true);
    for (const char* name :
         {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Parking Brake On/Off", "Brake", "Honk Horn"})
        WireControl("Common", name);
}
