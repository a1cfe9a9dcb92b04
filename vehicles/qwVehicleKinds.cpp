// The one place that names every vehicle kind. A kind's file holds its static registrar; a static
// library drops the files nobody references, so the registration is made here as well, from a
// function the application calls.

#include "vehicles/Bulldozer.h"
#include "vehicles/CraneHook.h"
#include "vehicles/CraneSpecialCow.h"
#include "vehicles/CraneWreckingBall.h"
#include "vehicles/DumpTruck.h"
#include "vehicles/Excavator.h"
#include "vehicles/FlatbedTruck.h"
#include "vehicles/FrontEndLoaderFork.h"
#include "vehicles/FrontEndLoaderScoop.h"
#include "vehicles/Ventura.h"
#include "vehicles/qwVehicleFactory.h"

void RegisterVehicleKinds()
{
    // Each kind joins this list with its own line.
    RegisterVehicleCreator<Ventura>();
    RegisterVehicleCreator<FlatbedTruck>();
    RegisterVehicleCreator<CraneWreckingBall>();
    RegisterVehicleCreator<CraneSpecialCow>();
    RegisterVehicleCreator<CraneHook>();
    RegisterVehicleCreator<DumpTruck>();
    RegisterVehicleCreator<FrontEndLoaderScoop>();
    RegisterVehicleCreator<FrontEndLoaderFork>();
    RegisterVehicleCreator<Excavator>();
    RegisterVehicleCreator<Bulldozer>();
}
