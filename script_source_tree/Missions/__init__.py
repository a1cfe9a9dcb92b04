# The mission registry. Every mission script in this folder is compiled by the game at start-up
# and calls register() once when it is imported; the game asks for the list (enumAvailable) and
# builds the mission it starts (createMission).

import plus

_available = {}  # id -> (detail, build function)
_running = []    # what createMission built, kept until clearMission


def register(detail, build):
    """Announces one mission: its detail record and the function that builds it."""
    _available[detail.id] = (detail, build)


def enumAvailable():
    """Hands every registered mission to the game, by id (once the game lists missions)."""
    announce = getattr(plus, 'enumMission', None)
    if announce is None:
        return
    for missionId in sorted(_available):
        announce(_available[missionId][0])


def createMission(missionId):
    """Builds the mission with that id and keeps what it built."""
    detail, build = _available[missionId]
    mission = build()
    _running.append(mission)
    return mission


def clearMission():
    """Lets go of the running mission."""
    del _running[:]
