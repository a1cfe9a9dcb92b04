#include "game/scripting/ScriptHandles.h"

#include "game/scripting/LevelApi.h"
#include "vehicles/base/qwVehicle.h"

namespace py = pybind11;

namespace qwPython {

const PhysicalObject* NamedObject(py::handle value)
{
    // An unregistered class is no instance of anything, so this holds for a module defined in part.
    if (py::isinstance<VehicleHandle>(value))
        return value.cast<const VehicleHandle&>().vehicle.Get();
    if (py::isinstance<PhysicalObjectHandle>(value))
        return value.cast<const PhysicalObjectHandle&>().object.Get();
    return nullptr;
}

} // namespace qwPython
