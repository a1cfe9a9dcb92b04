#pragma once
// The script handles on a jobsite's machines and objects. A zone reports whatever enters it (a
// machine, a prop, a dirt clump), and scripts compare it with the objects they obtained earlier,
// keep objects in sets and use them as dictionary keys: any two handles that name the same level
// object are equal and hash alike, whatever their script classes, and comparing a handle with any
// other value never raises.

#include "physics/PhysicalObject.h"
#include "services/base/IRefCountable.h"

#include <pybind11/pybind11.h>

class qwVehicle;

namespace qwPython {

// A vehicle as scripts hold it (the script class Vehicle): one reference on it, so a kept handle
// never points at freed memory. Once the vehicle has left every level it acts like None.
struct VehicleHandle
{
    qwRefPtr<qwVehicle> vehicle;
};

// A level object that is not a vehicle, as scripts see it (the script class PhysicalObject): one
// reference on it.
struct PhysicalObjectHandle
{
    qwRefPtr<PhysicalObject> object;
};

// The vehicle behind a handle while it is in a level, else null (None, or removed).
qwVehicle* Live(const VehicleHandle* handle);
// A new handle on the vehicle, or None.
pybind11::object ToScript(qwVehicle* vehicle);
// The object as its most-derived script class: a Vehicle handle for a vehicle, a PhysicalObject
// handle otherwise, None for null.
pybind11::object ObjectToScript(PhysicalObject* object);

} // namespace qwPython
