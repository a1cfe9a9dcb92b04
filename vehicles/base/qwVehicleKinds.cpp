// The one place that names every vehicle kind. A kind's file holds its static registrar; a static
// library drops the files nobody references, so the registration is made here as well, from a
// function the application calls.

#include "vehicles/tracked/Bulldozer.h"
#include "vehicles/cranes/CraneHook.h"
#include "vehicles/cranes/CraneSpecialCow.h"
#include "vehicles/cranes/CraneWreckingBall.h"
#include "vehicles/wheeled/DumpTruck.h"
#include "vehicles/tracked/Excavator.h"
#include "vehicles/wheeled/FlatbedTruck.h"
#include "vehicles/wheeled/FrontEndLoaderFork.h"
#include "vehicles/wheeled/FrontEndLoaderScoop.h"
#include "vehicles/wheeled/Ventura.h"
#include "vehicles/base/qwVehicleFactory.h"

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
