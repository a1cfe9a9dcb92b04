#pragma once
// The Mission a script makes: the script's overrides of a Mission subclass. A call that raises is
// reported with its traceback and counts as true (Tick, ZoneEvent) or is ignored; a DoIntro that
// raises also has the intro ended at the mission manager's next update.

#include "game/missions/Mission.h"

#include <pybind11/pybind11.h>

#include <memory>

namespace qwPython {

class MissionWrap : public game::Mission
{
public:
    using game::Mission::Mission;

    bool Tick() override;
    bool ZoneEvent(PhysicalObject* object, int zoneId, int direction) override;
    void DoIntro(int start) override;
    void SwitchedVehicles(int index) override;
    void SwitchedTools(int index) override;
};

// A running mission made from its script object: the pointer holds the script object, so the
// script's overrides live as long as the pointer (released without touching an interpreter that
// has gone). Raises TypeError for anything but a Mission.
std::shared_ptr<game::Mission> HoldScriptMission(const pybind11::object& mission);

} // namespace qwPython
