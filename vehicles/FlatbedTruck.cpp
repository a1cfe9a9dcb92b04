/*
 * Registers the flatbed truck with the vehicle factory and builds it with its sounds, a six-wheel
 * body and the common controls. Throttle adds a reversing beep that positive throttle amounts
 * toggle. While the truck's sounds are on, Update keeps the beep placed at the truck. StopSounds
 * silences the beep along with the base sounds.
 */
#include "vehicles/FlatbedTruck.h"

#include "services/sound/SoundWizard.h"
#include "vehicles/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<FlatbedTruck> registrar;

} // namespace

const qwTypeRecord& FlatbedTruck::TypeRecord()
{
    static const qwTypeRecord record("FlatbedTruck", 16, nullptr);
    return record;
}

FlatbedTruck::FlatbedTruck() : qwVehicle("Resources/FlatbedTruck/FlatbedTruck.qmf")
{
    engineSound_ = CreateVehicleSound("Sounds/dumptruck_loop.wav", true);
    beepSound_ = CreateVehicleSound("Sounds/beep.wav", false);
    brakeEngageSound_ = CreateVehicleSound("Sounds/truck_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/air_brake.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/truck_horn.wav", false);
    StartEngineSound();
    BuildVehicle(6, kSteeringSmooth, kSuspensionDefault, 0);
    WireControls();
}

FlatbedTruck::~FlatbedTruck()
{
    // Without a sound service the destructor does nothing to the beep.
    if (SoundWizard* sounds = SoundWizard::GetInstance()) {
        sounds->StopSound(beepSound_);
        sounds->RemoveSound(beepSound_);
    }
}

const std::string& FlatbedTruck::GetTypeName() const
{
    return TypeRecord().GetName();
}

int FlatbedTruck::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& FlatbedTruck::GetTypeRecord() const
{
    return TypeRecord();
}

void FlatbedTruck::WireControls()
{
    RegisterCommonOutputs(true);
    for (const char* name :
         {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Parking Brake On/Off", "Brake", "Honk Horn"})
        WireControl("Common", name);
}

void FlatbedTruck::Update(float dt)
{
    qwVehicle::Update(dt);
    if (IsSoundOn())
        if (SoundWizard* sounds = SoundWizard::GetInstance())
            sounds->SetSoundPosition(beepSound_, GetPosition());
}

void FlatbedTruck::StopSounds()
{
    qwVehicle::StopSounds();
    StopBeep();
}

bool FlatbedTruck::Throttle(bool on, int amount)
{
    // Example: an engage with amount 1 starts the loop, and a second engage with no withdraw
    // between them stops it. A withdraw, or a zero or negative amount, stops the beep only if it
    // is running. The base Throttle runs in every case.
    if (on && amount > 0) {
        if (beeping_) {
            StopBeep();
        } else if (IsSoundOn()) {
            if (SoundWizard* sounds = SoundWizard::GetInstance())
                sounds->LoopSound(beepSound_, 0);
            // beeping_ is set only when sounds are on, so with them off the next engage tries to
            // start the beep again instead of toggling it off.
            beeping_ = true;
        }
    } else if (beeping_) {
        StopBeep();
    }
    return qwVehicle::Throttle(on, amount);
}

void FlatbedTruck::StopBeep()
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->StopSound(beepSound_);
    // beeping_ clears even without a sound service, so the toggle state cannot stick on.
    beeping_ = false;
}
