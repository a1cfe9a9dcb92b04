#pragma once
// The root part of the script module "plus": the functions and small classes that belong to no
// jobsite or mission object (billboards, clear colour, physics settings, frame rate, simple GUI
// windows and fades, camera, sound), defined in the order scripts have always seen them. The
// application's module definition calls RegisterScriptApi after its own two functions; the jobsite
// part (RegisterLevelApi) and the mission part (RegisterMissionApi) follow.

#include <vector>

class ScriptModule;
class qw3DObject;
class qwCameraAnimation;

void RegisterScriptApi(ScriptModule& module);
void RegisterMissionApi(ScriptModule& module);

namespace qwPython {

// The camera fly-throughs animateCamera started, in order; each hangs under the scene root that
// was current then.
const std::vector<qwCameraAnimation*>& GetCameraAnimations();
// Takes every one of them off its scene root and empties the list (the intro's end, shut-down).
void ClearCameraAnimations();

} // namespace qwPython
