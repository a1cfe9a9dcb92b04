#pragma once
// What the machines with moving parts share: their hinges found by name, the statuses the scripts
// read from a hinge, the sounds of parts that run while a control is held, and the tip vector
// read from the parameter file.

#include <initializer_list>
#include <string_view>

#include "services/sound/SoundWizard.h"

class HingeController;
class PhysicalObject;
class qwVehicle;
struct qwVector3;

// The object's hinge controller of that name, or null.
HingeController* FindHinge(const PhysicalObject& object, std::string_view name);

// Where a hinge stands within its limits, with twice its tolerance to spare: 1 at the upper limit,
// -1 at the lower, else 0; 0 without the hinge.
int HingeRangeStatus(const HingeController* hinge);
// An arm counts as lowered at any angle below 0, whatever its lower limit: 1 at the upper limit,
// -1 below 0, else 0; 0 without the hinge.
int HingeArmStatus(const HingeController* hinge);

// Frees the hinge and drives it at the speed and gain factor of its part; a held part's drive.
void DriveHinge(HingeController* hinge, float speed, float gainFactor, int drive);

// A part's running sound: looped at the vehicle while its control is on and the vehicle's sounds
// are on, stopped otherwise.
void RunPartSound(qwVehicle& vehicle, const SoundWizard::SWHandle& sound, bool on);
// The same, and whenever the loop is not started the part's stop sound plays once, even with the
// vehicle's sounds off: the clunk of a part coming to rest.
void RunPartSoundWithStop(qwVehicle& vehicle, const SoundWizard::SWHandle& loop, const SoundWizard::SWHandle& stop,
                          bool on);
void StopPartSounds(qwVehicle& vehicle, std::initializer_list<const SoundWizard::SWHandle*> sounds);
// Stops and removes them; the handles become invalid.
void RemovePartSounds(std::initializer_list<SoundWizard::SWHandle*> sounds);

// The tip vector of the vehicle's parameter file: keys "TipVectorX", "TipVectorY" and "TipVectorZ"
// of section "Application"; a missing key reads 0, with the parameter store's report.
qwVector3 ReadTipVector(qwVehicle& vehicle);

// The trucks' beep while reversing: "Throttle Down" engages positive amounts. Every engage of a
// held key comes after a withdraw, so a held key beeps until it is released; two engages in a row
// (the script's drive) toggle it off.
class ReversingBeep
{
public:
    void Create();
    // Stopped and removed.
    void Remove();
    void OnThrottle(qwVehicle& vehicle, bool on, int amount);
    void Stop(qwVehicle& vehicle);

    bool IsBeeping() const { return beeping_; }
    const SoundWizard::SWHandle& GetSound() const { return sound_; }

private:
    bool beeping_ = false;
    SoundWizard::SWHandle sound_;
};

// The common driving controls' bindings from "Common", in the order every kind wires them.
void WireCommonDrivingControls(qwVehicle& vehicle);
