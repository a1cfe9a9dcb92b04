#pragma once
// What the script handles on level objects share. A zone reports whatever enters it (a machine, a
// prop, a dirt clump), and scripts compare it with the objects they obtained earlier, keep objects
// in sets and use them as dictionary keys: any two handles that name the same level object are
// equal and hash alike, whatever their script classes, and comparing a handle with any other value
// never raises.

#include <pybind11/pybind11.h>

#include <functional>

#include "physics/PhysicalObject.h"
#include "services/base/IRefCountable.h"

namespace qwPython {

// A level object that is not a vehicle, as scripts see it (the script class PhysicalObject): one
// reference on it.
struct PhysicalObjectHandle
{
    qwRefPtr<PhysicalObject> object;
};

// The level object a script value names: the object behind a Vehicle or PhysicalObject handle (a
// vehicle as the PhysicalObject it is), null for any other value.
const PhysicalObject* NamedObject(pybind11::handle value);

// Gives a handle class its comparison: equal to any handle naming the same level object, unequal
// to one naming another, NotImplemented towards values that name none (Python then compares them
// by identity: unequal), and the hash that agrees with it.
template <class Class> void DefineObjectIdentity(Class& handles)
{
    namespace py = pybind11;
    handles.def(
        "__eq__",
        [](const py::object& self, const py::object& other) -> py::object {
            const PhysicalObject* theirs = NamedObject(other);
            if (!theirs)
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(NamedObject(self) == theirs);
        },
        py::arg("other"), "True when both name the same level object.");
    handles.def(
        "__hash__", [](const py::object& self) { return std::hash<const void*>()(NamedObject(self)); },
        "The same for every handle on one level object.");
}

} // namespace qwPython
