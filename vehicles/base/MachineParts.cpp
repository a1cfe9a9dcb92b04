#include "vehicles/base/MachineParts.h"

#include "physics/Controller.h"
#include "physics/PhysicalObject.h"
#include "render/math/qwVector3.h"
#include "vehicles/base/qwVehicle.h"

HingeController* FindHinge(const PhysicalObject& object, std::string_view name)
{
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

void RunPartSound(const SoundWizard::SWHandle& sound, bool on, bool soundOn)
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (!sounds)
        return;
    if (on && soundOn)
        sounds->LoopSound(sound, 0);
    else
        sounds->StopSound(sound);
}

void RunPartSoundWithStop(const SoundWizard::SWHandle& loop, const SoundWizard::SWHandle& stop, bool on, bool soundOn)
{
    RunPartSound(loop, on, soundOn);
    if (!(on && soundOn))
        if (SoundWizard* sounds = SoundWizard::GetInstance())
            sounds->PlaySound(stop, false, 0);
}

void PlacePartSounds(std::initializer_list<const SoundWizard::SWHandle*> handles, const qwVector3& at)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (const SoundWizard::SWHandle* h : handles)
            sounds->SetSoundPosition(*h, at);
}

void StopPartSounds(std::initializer_list<const SoundWizard::SWHandle*> handles)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (const SoundWizard::SWHandle* h : handles)
            sounds->StopSound(*h);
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
    beeping_ = false;
}

void ReversingBeep::OnThrottle(bool on, int amount, bool soundOn)
{
    if (on && amount > 0) {
        if (beeping_) {
            Stop();
        } else if (soundOn) {
            if (SoundWizard* sounds = SoundWizard::GetInstance())
                sounds->LoopSound(sound_, 0);
            beeping_ = true;
        }
    } else if (beeping_) {
        Stop();
    }
}

void ReversingBeep::Stop()
{
    StopPartSounds({&sound_});
    beeping_ = false;
}

void WireCommonDrivingControls(qwVehicle& vehicle)
{
    for (const char* name :
         {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Parking Brake On/Off", "Brake", "Honk Horn"})
        vehicle.WireControl("Common", name);
}
