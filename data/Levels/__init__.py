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


def createLevel(levelId, *options):
    """Builds the jobsite with that id and keeps what it built. A mission may pass the jobsite's
    build function options of its own (the game passes none)."""
    detail, build = _available[levelId]
    level = build(*options)
    _built.append(level)
    return level


def clearLevels():
    """Lets go of every level built so far."""
    del _built[:]


# ---- What the shipped jobsites share ----
# Each of them is 256 m a side, built from the maps in "Resources\Levels\<Site>\", with the demo
# set's sky, ground detail and trees. Vehicles start at (128, 48) facing +z, at the end of a flat,
# empty strip (x 112 to 144, z 40 to 170) kept free for the jobs' own zones and objects.

import math

SIZE = 256.0
RELIEF = 16.0  # metres of 255 map levels
START = (128.0, 48.0)
FACING_PLUS_Z = (-math.pi / 2, 0.0, 0.0)
DEMO = 'Resources\\Levels\\Demo\\'
TREES = 'Resources\\Levels\\Trees\\'
MODELS = 'Resources\\Levels\\Models\\'
BUILDINGS = 'Resources\\Levels\\Buildings\\'
PINE = (TREES + 'pine.tga', (0, 128, 0))
OAK = (TREES + 'oak.tga', (128, 64, 0))

# The Quarry's dig zone and dump zone (x0, z0, x1, z1) and its hopper: kept here, beside what every
# jobsite shares, so the Quarry's script that builds them and the missions that work at them read
# the same numbers whichever of them the game compiles first.
QUARRY_DIG = (60.0, 90.0, 90.0, 120.0)
QUARRY_DUMP = (166.0, 90.0, 196.0, 120.0)
QUARRY_HOPPER = (181.0, 150.0)


def detail(levelId, name, description):
    """The LevelDetail of a shipped jobsite; its preview is named by its id."""
    d = plus.LevelDetail()
    d.id = levelId
    d.name = name
    d.description = description
    d.preview = 'Resources/Previews/jobsite_%d.bmp' % levelId
    return d


class SiteLevel(plus.Level):
    """A shipped jobsite. Its static views place the camera at a point looking at another; its
    watch views place the camera where it follows the vehicle in use. A view's point is
    (x, metres above the ground, z); a static view looks at the ground at (x, z)."""

    def __init__(self, staticViews, watchViews):
        plus.Level.__init__(self)
        self.staticViews = staticViews  # [(name, (x, above, z), (x, z)), ...]
        self.watchViews = watchViews    # [(name, (x, above, z)), ...]
        self.staticAt = -1
        self.watchAt = -1
        self.autoAt = -1

    def _eye(self, point):
        x, above, z = point
        return (x, self.GetHeight(x, z) + above, z)

    def _placeStatic(self, index):
        name, eye, target = self.staticViews[index]
        ex, ey, ez = self._eye(eye)
        tx, tz = target
        dx, dy, dz = tx - ex, self.GetHeight(tx, tz) - ey, tz - ez
        length = math.sqrt(dx * dx + dy * dy + dz * dz) or 1.0
        plus.setCameraPosition(ex, ey, ez)
        plus.setCameraRotation(math.asin(-dy / length), math.atan2(dx, dz))
        return name

    def _placeWatch(self, index):
        name, eye = self.watchViews[index]
        ex, ey, ez = self._eye(eye)
        plus.setCameraPosition(ex, ey, ez)
        return name

    def NextStaticCamera(self):
        self.staticAt = (self.staticAt + 1) % len(self.staticViews)
        return self._placeStatic(self.staticAt)

    def LastStaticCamera(self):
        return self._placeStatic(max(self.staticAt, 0))

    def NextWatchCamera(self):
        self.watchAt = (self.watchAt + 1) % len(self.watchViews)
        return self._placeWatch(self.watchAt)

    def LastWatchCamera(self):
        return self._placeWatch(max(self.watchAt, 0))

    def NextAutoCamera(self):
        self.autoAt = (self.autoAt + 1) % len(self.staticViews)
        return self._placeStatic(self.autoAt)


def buildGround(level, folder):
    """The terrain of the maps in that folder, with its dig and detail maps."""
    maps = 'Resources\\Levels\\' + folder + '\\'
    level.AddTerrain(maps + 'height.bmp', SIZE, RELIEF, SIZE, maps + 'colour.bmp', DEMO + 'detail.tga', 1, 3,
                     DEMO + 'dirt_overlay.tga')
    level.SetForceLODMap(maps + 'forcelod.bmp')
    level.SetDigMap(maps + 'dig.bmp')
    level.AddTerrainPanels(DEMO + 'panel.tga')
    level.AddTerrainEdgeOverlay(DEMO + 'edge.tga', (0.0, 0.0, 0.0), (SIZE, 0.0, 0.0), 4.0)


# The sun's sprite is 128 texels wide, 500 m away: 0.55 makes it 70 m, a disc of about three degrees
# in a glow of eight. Flare layers are a third of their size, at the sun's distance.
SUN_SIZE = 0.55
FLARES = [('flare1.tga', 1.0, 4.0), ('flare2.tga', 2.0, 2.5), ('flare3.tga', -1.0, 6.0)]


def buildSky(level, timeOfDay, sunColour):
    """The sky box, clouds, a sun at that time of day and its flares (the level leaves clouds
    and flares out at the lowest graphic detail)."""
    level.AddSkybox(DEMO + 'sky_west.tga', DEMO + 'sky_north.tga', DEMO + 'sky_east.tga', DEMO + 'sky_south.tga',
                    DEMO + 'sky_top.tga')
    level.AddCloudPlane(DEMO + 'clouds.tga', 180.0, 0.01)
    red, green, blue = sunColour
    level.AddSun(timeOfDay, DEMO + 'sun.tga', SUN_SIZE, red, green, blue)
    for texture, position, size in FLARES:
        level.AddLensFlareLayer(DEMO + texture, position, size)


def placeTrees(level, folder, kinds):
    """Trees from the folder's tree map: kinds are (texture, colour); all break."""
    level.SetTreePlacementBitmap('Resources\\Levels\\' + folder + '\\trees.bmp')
    for texture, colour in kinds:
        level.AssignTreeToColor(texture, colour, 6.0, 9.0, 1, 40.0)
    level.PlaceTrees()


def placeProps(level, folder, kinds):
    """Props from the folder's placement map: kinds are (model, colour, zone id or -1)."""
    level.SetQMFPlacementBitmap('Resources\\Levels\\' + folder + '\\props.bmp')
    for model, colour, zone in kinds:
        level.AssignQMFToColor(MODELS + model, colour, (0.0, 0.0, 0.0), 3.0, 5.0, 0.0, zone, 2.0)
    level.PlaceQMFs()


def startOnStrip():
    """Vehicles start at the south end of the strip, facing along it."""
    plus.setStartPoint(START)
    plus.setStartRotation(FACING_PLUS_Z)


def addBuilding(level, x, z):
    """A small brick building a storey high standing on a 6 m floor at (x, z): a south wall with
    its door and a window, a north wall with two windows, a solid end wall at the east and west
    between them (half a metre in from their ends), and a post at the east side. Each end wall
    breaks as one piece, so a ball run through a long wall's end panel brings it down too."""
    level.CreateNewBuilding(x, z, 0.0)
    level.AddBuildingPiece(BUILDINGS + 'floor.qmf', 'floor', '', '', 'center', 0.0, 1.0)
    level.AddBuildingPiece(BUILDINGS + 'wall_4x3_door.qmf', 'south_wall', 'floor', 'south', 'bottom', 0.0, 0.0)
    level.AddBuildingPiece(BUILDINGS + 'wall_4x3.qmf', 'north_wall', 'floor', 'north', 'bottom', 0.0, 0.0)
    level.AddBuildingPiece(BUILDINGS + 'end_wall.qmf', 'east_wall', 'floor', 'east_end', 'bottom', 90.0, 0.0)
    level.AddBuildingPiece(BUILDINGS + 'end_wall.qmf', 'west_wall', 'floor', 'west_end', 'bottom', 90.0, 0.0)
    level.AddBuildingSupport(BUILDINGS + 'support.qmf', 'post', 'floor', 'east', 'bottom', 0.0)
    level.AttachSupports()
