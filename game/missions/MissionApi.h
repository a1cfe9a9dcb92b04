#pragma once
// The mission part of the script module "plus" (RegisterMissionApi, declared with the root part):
// the classes PhysicalObject, Mission (which mission scripts subclass, through
// qwPython::MissionWrap) and MissionDetail, and the functions that drive missions, the display and
// vehicles. Also the two root functions that belong to missions, introComplete and addZone.

#include "game/missions/Mission.h"
#include "game/scripting/ScriptHandles.h"
#include "physics/PhysicalObject.h"
#include "services/base/IRefCountable.h"

#include <pybind11/pybind11.h>

#include <memory>

namespace qwPython {

// The script's overrides of a Mission subclass. A call that raises is reported with its traceback
// and counts as true (Tick, ZoneEvent) or is ignored; a DoIntro that raises also has the intro
// ended at the mission manager's next update.
class MissionWrap : public Mission
{
public:
    using Mission::Mission;

    bool Tick() override;
    bool ZoneEvent(PhysicalObject* object, int zoneId, int direction) override;
    void DoIntro(int start) override;
    void SwitchedVehicles(int index) override;
    void SwitchedTools(int index) override;
};

// The object as its most-derived script class: a Vehicle handle for a vehicle, a PhysicalObject
// handle otherwise, None for null.
pybind11::object ObjectToScript(PhysicalObject* object);

// A running mission made from its script object: the pointer holds the script object, so the
// script's overrides live as long as the pointer (released without touching an interpreter that
// has gone). Raises TypeError for anything but a Mission.
std::shared_ptr<Mission> HoldScriptMission(const pybind11::object& mission);

// Script introComplete: the intro's camera animations go, the camera is reset and the mission
// manager ends the intro.
void EndIntro();
// Script addZone: a phantom box of the size at the position, made by the current level, whose
// enter and leave events go to the mission's ZoneEvent. Nothing for None or without a level.
void AddZone(int zoneId, const pybind11::object& size, const pybind11::object& position,
             const pybind11::object& mission);

} // namespace qwPython
