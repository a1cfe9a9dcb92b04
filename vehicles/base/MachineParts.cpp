/*
 * Free helpers for the machines with moving parts. They find hinges by name, read a hinge's angle
 * against its limits and drive it. They also start and stop part sounds through the vehicle, so
 * the vehicle's sound switch applies. ReversingBeep keeps the beep's toggle state between throttle
 * calls; Create gives it its sound, and Remove stops and drops that sound.
 */
#include "vehicles/base/MachineParts.h"

#include "physics/Controller.h"
#include "physics/PhysicalObject.h"
#include "render/math/qwVector3.h"
#include "vehicles/base/qwVehicle.h"

HingeController* FindHinge(const PhysicalObject& object, std::string_view name)
{
    // A controller of that name that is not a hinge also gives null.
    return dynamic_cast<HingeController*>(object.FindController(name));
}

int HingeRangeStatus(const HingeController* hinge)
{
    if (!hinge)
        return 0;
    float lower, upper;
    hinge->GetLimits(lower, upper);
    const float angle = hinge->GetAngle();
    const float t = hinge->GetTolerance();
    // Example: with limits -1.0 and 0.8 and tolerance 0.1, angle 0.6 gives 1, angle -0.8 gives -1,
    // and angle 0.0 gives 0. The upper test runs first, so it wins when both hold.
    if (angle + 2.0f * t >= upper)
        return 1;
    if (angle - 2.0f * t <= lower)
        return -1;
    return 0;
}

int HingeArmStatus(const HingeController* hinge)
{
    if (!hinge)
        return 0;
    float lower, upper;
    hinge->GetLimits(lower, upper);
    const float angle = hinge->GetAngle();
    if (angle + 2.0f * hinge->GetTolerance() >= upper)
        return 1;
    if (angle < 0.0f)
        return -1;
    return 0;
}

void DriveHinge(HingeController* hinge, float speed, float gainFactor, int drive)
{
    if (!hinge)
        return;
    hinge->SetLocked(false);
    hinge->SetSpeedAndGain(speed, gainFactor);
    hinge->SetDrive(drive);
}

void RunPartSound(qwVehicle& vehicle, const SoundWizard::SWHandle& sound, bool on)
{
    if (on && vehicle.IsSoundOn())
        vehicle.LoopVehicleSound(sound);
    else
        vehicle.StopVehicleSound(sound);
}

void RunPartSoundWithStop(qwVehicle& vehicle, const SoundWizard::SWHandle& loop, const SoundWizard::SWHandle& stop,
                          bool on)
{
    RunPartSound(vehicle, loop, on);
    if (!(on && vehicle.IsSoundOn()))
        vehicle.PlayVehicleSound(stop);
}

void StopPartSounds(qwVehicle& vehicle, std::initializer_list<const SoundWizard::SWHandle*> handles)
{
    for (const SoundWizard::SWHandle* h : handles)
        vehicle.StopVehicleSound(*h);
}

void RemovePartSounds(std::initializer_list<SoundWizard::SWHandle*> handles)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (SoundWizard::SWHandle* h : handles) {
            sounds->StopSound(*h);
            sounds->RemoveSound(*h);
        }
}

qwVector3 ReadTipVector(qwVehicle& vehicle)
{
    kit::hkKeyValueVehicleSetup& setup = vehicle.GetSetup();
    return {setup.GetFloat("Application", "TipVectorX"), setup.GetFloat("Application", "TipVectorY"),
            setup.GetFloat("Application", "TipVectorZ")};
}

void ReversingBeep::Create()
{
    sound_ = qwVehicle::CreateVehicleSound("Sounds/beep.wav", false);
}

void ReversingBeep::Remove()
{
    RemovePartSounds({&sound_});
    // beeping_ clears with the sound, so a later OnThrottle does not read a toggle left on.
    beeping_ = false;
}

void ReversingBeep::OnThrottle(qwVehicle& vehicle, bool on, int amount)
{
    // Example: an engage with amount 5 starts the loop, and a second engage with no withdraw
    // between them stops it. A withdraw, or a non-positive amount, stops the beep only if it is
    // running.
    if (on && amount > 0) {
        if (beeping_) {
            Stop(vehicle);
        } else if (vehicle.IsSoundOn()) {
            vehicle.LoopVehicleSound(sound_);
            beeping_ = true;
        }
    } else if (beeping_) {
        Stop(vehicle);
    }
}

void ReversingBeep::Stop(qwVehicle& vehicle)
{
    vehicle.StopVehicleSound(sound_);
    beeping_ = false;
}

void WireCommonDrivingControls(qwVehicle& vehicle)
{
    for (const char* name :
         {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Parking Brake On/Off", "Brake", "Honk Horn"})
        vehicle.WireControl("Common", name);
}
