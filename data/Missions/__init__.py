# The mission registry. Every mission script in this folder is compiled by the game at start-up
# and calls register() once when it is imported; the game asks for the list (enumAvailable) and
# builds the mission it starts (createMission).
#
# How a mission script runs its job (the game relies on this):
#  1. In its build function (called by createMission(id)) it builds the level as a level script
#     would, then m = MyMission(); plus.setMission(m), where MyMission subclasses plus.Mission and
#     its __init__ calls plus.Mission.__init__(self); only then plus.setObjectives([...]) and
#     plus.addZone(id, size, position, m). It keeps Python references to m and to the level.
#  2. The game calls m.DoIntro(1) and then sets the intro state (career and training black the
#     screen out), so the script calls plus.fadeFromBlack(duration, delay) and later
#     plus.introComplete() from a Tick or from DoIntro(0) (Esc), never inside DoIntro(1). Ticks run
#     during the intro; only the display's clock pauses.
#  3. plus.objectiveComplete(i, 1) once per objective. With m.missionEndsWithRadioIn == 0 the last
#     one ends the job; otherwise the radio button or plus.endMission() does. plus.failMission()
#     fails it.
#  4. A training mission sets its detail's training to 0 (dump truck) .. 4 (crane) and is never
#     scored; career jobs use missionNumber 1 .. 10 and id = missionNumber (the sedan unlocks once
#     a player passed id 10).
#  5. plus.setAvailableVehicles numbers are vehicle-list indices, tool keys are class names, and
#     integer arguments must be int.

import sys

import plus

_available = {}  # id -> (detail, build function)
_running = []    # what createMission built, kept until clearMission


def register(detail, build):
    """Announces one mission: its detail record and the function that builds it."""
    _available[detail.id] = (detail, build)


def _loaded(build):
    """Whether the script that registered the mission imported: one that failed part way is no
    mission, whatever it registered before it failed."""
    return getattr(build, '__module__', None) in sys.modules


def enumAvailable():
    """Hands every registered mission to the game, by id (once the game lists missions)."""
    announce = getattr(plus, 'enumMission', None)
    if announce is None:
        return
    for missionId in sorted(_available):
        if _loaded(_available[missionId][1]):
            announce(_available[missionId][0])


def createMission(missionId):
    """Builds the mission with that id and keeps what it built."""
    detail, build = _available[missionId]
    if not _loaded(build):
        raise KeyError(missionId)
    mission = build()
    _running.append(mission)
    return mission


def clearMission():
    """Lets go of the running mission."""
    del _running[:]
