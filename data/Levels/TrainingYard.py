# The Training Yard: an open, flat yard where new drivers learn the machines. A coned lane runs
# north from the start; a dirt patch for digging lies to the west, skids and crates to the east.

import plus
import Levels

FOLDER = 'TrainingYard'

STATIC_VIEWS = [
    ('Yard Tower', (160.0, 14.0, 24.0), (128.0, 100.0)),
    ('North End', (128.0, 12.0, 200.0), (128.0, 60.0)),
    ('Dirt Patch', (90.0, 10.0, 120.0), (56.0, 88.0)),
]
WATCH_VIEWS = [
    ('Lane Side', (150.0, 3.0, 90.0)),
    ('Yard Gate', (106.0, 4.0, 36.0)),
]


class TrainingYard(Levels.SiteLevel):
    def __init__(self):
        Levels.SiteLevel.__init__(self, STATIC_VIEWS, WATCH_VIEWS)


def build():
    level = TrainingYard()
    level.name = 'Training Yard'
    level.preview = 'Resources/Previews/jobsite_1.bmp'
    plus.setLevel(level, 1)
    plus.showLevel(level)
    Levels.buildGround(level, FOLDER)
    Levels.buildSky(level, 0.31, (0.5, 0.5, 0.45))
    Levels.placeTrees(level, FOLDER, [Levels.PINE, Levels.OAK])
    Levels.placeProps(level, FOLDER, [
        ('cone1.qmf', (255, 255, 255), -1),
        ('plywood_skid.qmf', (255, 0, 0), -1),
        ('wood_crate.qmf', (0, 255, 0), -1),
    ])
    # The digging patch: the dig map lets the ground go down there.
    level.AddDigZone(40.0, 72.0, 72.0, 104.0, 1.5)
    Levels.startOnStrip()
    return level


Levels.register(Levels.detail(1, 'Training Yard',
                              'A flat, open yard with a coned lane and a dirt patch: the place to learn '
                              'every machine.'), build)
