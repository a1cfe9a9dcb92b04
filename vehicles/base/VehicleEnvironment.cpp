/*
 * Holds the single environment and answers World with the filled-in jobsite or a shared do-nothing
 * base.
 */
#include "vehicles/base/VehicleEnvironment.h"

VehicleEnvironment& VehicleEnvironment::Get()
{
    static VehicleEnvironment environment;
    return environment;
}

VehicleWorldServices& VehicleEnvironment::World() const
{
    static VehicleWorldServices none;
    return world_ ? *world_ : none;
}
