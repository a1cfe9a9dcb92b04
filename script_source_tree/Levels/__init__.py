# The jobsite registry. Every jobsite script in this folder is compiled by the game at start-up
# and calls register() once when it is imported; the game then asks for the list
# (enumAvailable) and builds one jobsite at a time (createLevel).
#
# How a jobsite script builds its level (the game relies on this order):
#  1. In its build function it makes an instance of a subclass of plus.Level whose __init__
#     calls plus.Level.__init__(self); it may override NextStaticCamera, NextWatchCamera,
#     NextAutoCamera, LastStaticCamera and LastWatchCamera to name the cameras.
#  2. plus.setLevel(level, 1) makes it the current level (1: the previous level is deleted;
#     0 keeps the previous one loaded, and a kept level is scored too). setLevel does not show
#     it: plus.showLevel(level) does.
#  3. Only then addVehicle, setStartPoint, setStartRotation and addPhysicalObject*, which act
#     on the current level. Vehicle indices follow the order of addVehicle.
#  4. Integer arguments must be int: divide with //.
#  5. The build function returns the level.

import plus

_available = {}  # id -> (LevelDetail, build function)
_built = []      # the levels createLevel built, kept until clearLevels


def register(detail, build):
    """Announces one jobsite: its LevelDetail and the function that builds it."""
    _available[detail.id] = (detail, build)


def enumAvailable():
    """Hands every registered jobsite to the game, by id."""
    for levelId in sorted(_available):
        plus.enumLevel(_available[levelId][0])


def createLevel(levelId):
    """Builds the jobsite with that id and keeps what it built."""
    detail, build = _available[levelId]
    level = build()
    _built.append(level)
    return level


def clearLevels():
    """Lets go of every level built so far."""
    del _built[:]
