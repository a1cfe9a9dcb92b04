#pragma once
// The one object through which the vehicles reach what lies above them: the jobsite they drive on
// (vehicles/base/VehicleWorldServices.h), which the level manager puts in as it starts and takes
// back as it goes. The vehicles include nothing of the world. Nothing filled in is owned: the filler
// outlives its filling. Unfilled, the jobsite is the do-nothing base, which answers as if there were
// no jobsite at all. Single-threaded, like the vehicles.

#include "vehicles/base/VehicleWorldServices.h"

class VehicleEnvironment
{
public:
    // The one environment.
    static VehicleEnvironment& Get();

    VehicleWorldServices& World() const;

    // Puts the jobsite in (null puts the do-nothing base back).
    void SetWorld(VehicleWorldServices* world) { world_ = world; }
    // Puts every default back.
    void Reset() { *this = VehicleEnvironment{}; }

private:
    VehicleWorldServices* world_ = nullptr;
};
