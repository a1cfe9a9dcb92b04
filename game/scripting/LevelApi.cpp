#include "game/scripting/LevelApi.h"

namespace py = pybind11;

namespace qwPython {

qw3DObject* SceneRoot()
{
    return nullptr;
}

void AddBillboard(const Text& texture, float size, const py::object& position, const py::object& level, Flag solid)
{
    const auto point = ReadFloats<3>(position);
    (void)point;
}

} // namespace qwPython

void RegisterLevelApi(ScriptModule& module) {}
