# Old Town: two old brick buildings on paved lots either side of the strip and a street along
# the north. The west building stands in a demolition zone; the east one is to be left standing.
# A truck dropping cones on the road keeps drivers awake.

import plus
import Levels

FOLDER = 'OldTown'
WEST_BUILDING = (70.0, 120.0)
EAST_BUILDING = (190.0, 120.0)

STATIC_VIEWS = [
    ('Main Street', (128.0, 12.0, 215.0), (128.0, 140.0)),
    ('Town Hall', (70.0, 10.0, 165.0), (70.0, 120.0)),
    ('Old Mill', (190.0, 10.0, 165.0), (190.0, 120.0)),
]
WATCH_VIEWS = [
    ('Corner Shop', (100.0, 4.0, 150.0)),
    ('Church Steps', (156.0, 4.0, 150.0)),
]


class OldTown(Levels.SiteLevel):
    def __init__(self):
        Levels.SiteLevel.__init__(self, STATIC_VIEWS, WATCH_VIEWS)


def build():
    level = OldTown()
    level.name = 'Old Town'
    level.preview = 'Resources/Previews/jobsite_3.bmp'
    plus.setLevel(level, 1)
    plus.showLevel(level)
    Levels.buildGround(level, FOLDER)
    Levels.buildSky(level, 0.69, (0.5, 0.45, 0.4))
    Levels.placeTrees(level, FOLDER, [Levels.PINE, Levels.OAK])
    Levels.placeProps(level, FOLDER, [
        ('cone1.qmf', (255, 255, 255), -1),
        ('porta_potty.qmf', (0, 128, 255), -1),
        ('brick_skid_v2.qmf', (128, 0, 255), -1),
    ])
    # The zone goes to the buildings that stand when it is added: the west one only.
    wx, wz = WEST_BUILDING
    Levels.addBuilding(level, wx, wz)
    level.AddBuildingZone(1, (14.0, 8.0, 14.0), (wx, level.GetHeight(wx, wz), wz))
    ex, ez = EAST_BUILDING
    Levels.addBuilding(level, ex, ez)
    level.SetHelpArrowPosition(1, wx, level.GetHeight(wx, wz) + 8.0, wz, 0.0)
    level.DumpRoadwayDebris()
    Levels.startOnStrip()
    return level


Levels.register(Levels.detail(3, 'Old Town',
                              'Two old brick buildings on paved lots and a street: bring down the west '
                              'one and leave the east one standing.'), build)
