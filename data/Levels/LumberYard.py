# The Lumber Yard: a paved yard of skids, crates and air conditioners in the west, a log deck
# and a trailer in the east, and woods to the north. The skids go to the placement zone in the
# middle of the yard.

import plus
import Levels

FOLDER = 'LumberYard'
PLACEMENT_ZONE = (80.0, 100.0)

STATIC_VIEWS = [
    ('Log Deck', (200.0, 12.0, 180.0), (190.0, 100.0)),
    ('Skid Row', (60.0, 10.0, 66.0), (72.0, 110.0)),
    ('Wood Lot', (128.0, 14.0, 175.0), (128.0, 230.0)),
]
WATCH_VIEWS = [
    ('Yard Gate', (104.0, 4.0, 60.0)),
    ('Trailer', (214.0, 4.0, 146.0)),
]


class LumberYard(Levels.SiteLevel):
    def __init__(self):
        Levels.SiteLevel.__init__(self, STATIC_VIEWS, WATCH_VIEWS)


def build():
    level = LumberYard()
    level.name = 'Lumber Yard'
    level.preview = 'Resources/Previews/jobsite_4.bmp'
    plus.setLevel(level, 1)
    plus.showLevel(level)
    Levels.buildGround(level, FOLDER)
    Levels.buildSky(level, 0.29, (0.5, 0.5, 0.45))
    Levels.placeTrees(level, FOLDER, [Levels.PINE, Levels.OAK])
    # The skids count for placement zone 1.
    Levels.placeProps(level, FOLDER, [
        ('plywood_skid.qmf', (255, 0, 0), 1),
        ('wood_crate.qmf', (0, 255, 0), -1),
        ('ac_unit.qmf', (0, 0, 255), -1),
        ('log1.qmf', (255, 255, 0), -1),
        ('log2.qmf', (255, 0, 255), -1),
        ('log3.qmf', (0, 255, 255), -1),
        ('flatbed_trailer.qmf', (255, 128, 0), -1),
    ])
    px, pz = PLACEMENT_ZONE
    level.AddPlacementZone(1, (8.0, 4.0, 8.0), (px, level.GetHeight(px, pz), pz))
    level.SetHelpArrowPosition(1, px, level.GetHeight(px, pz) + 5.0, pz, 0.0)
    Levels.startOnStrip()
    return level


Levels.register(Levels.detail(4, 'Lumber Yard',
                              'A yard of skids, crates and logs beside the woods: stack the skids in the '
                              'marked zone.'), build)
