#pragma once
// The jobsite part of the script module "plus": the classes Level (which scripts subclass),
// LevelDetail and Vehicle, and the free functions through which the level scripts list jobsites,
// make a level current and place objects and vehicles.

#include "game/scripting/ScriptModule.h"
#include "world/level/qwLevel.h"

class qw3DObject;

void RegisterLevelApi(ScriptModule& module);

namespace qwPython {

// The current level's scene root, or null.
qw3DObject* SceneRoot();
// Script addBillboard: a billboard on the level (None: the current one), with a physics box when solid.
void AddBillboard(const Text& texture, float size, const pybind11::object& position, qwLevel* level, Flag solid);

} // namespace qwPython
