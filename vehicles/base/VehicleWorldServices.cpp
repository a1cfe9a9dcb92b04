/*
 * Keeps one installed services pointer; lookups get it, or a shared do-nothing base while it is
 * null.
 */
#include "vehicles/base/VehicleWorldServices.h"

namespace {

VehicleWorldServices* installed = nullptr;

} // namespace

void SetVehicleWorldServices(VehicleWorldServices* services)
{
    installed = services;
}

VehicleWorldServices& GetVehicleWorldServices()
{
    static VehicleWorldServices none;
    return installed ? *installed : none;
}
