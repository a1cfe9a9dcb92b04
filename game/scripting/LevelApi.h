#pragma once
// The jobsite part of the script module "plus": the classes Level (which scripts subclass),
// LevelDetail and Vehicle, and the free functions through which the level scripts list jobsites,
// make a level current and place objects and vehicles.

#include "game/scripting/ScriptModule.h"
#include "services/base/IRefCountable.h"
#include "world/level/qwLevel.h"

class qw3DObject;
class qwVehicle;

void RegisterLevelApi(ScriptModule& module);

namespace qwPython {

// A vehicle as scripts hold it (the script class Vehicle): one reference on it, so a kept handle
// never points at freed memory. Once the vehicle has left every level it acts like None.
struct VehicleHandle
{
    qwRefPtr<qwVehicle> vehicle;
};
// The vehicle behind a handle while it is in a level, else null (None, or removed).
qwVehicle* Live(const VehicleHandle* handle);
// A new handle on the vehicle, or None.
pybind11::object ToScript(qwVehicle* vehicle);

// The current level's scene root, or null.
qw3DObject* SceneRoot();
// Script addBillboard: a billboard on the level (None: the current one), with a physics box when solid.
void AddBillboard(const Text& texture, float size, const pybind11::object& position, qwLevel* level, Flag solid);

} // namespace qwPython
