# The Quarry: rolling, rough ground around a dig pit and a dump area. Dirt comes out of the dig
# zone in the west and goes to the dump zone in the east or into the hopper beside it; a ring of
# markers stands around the working area.

import plus
import Levels

FOLDER = 'Quarry'
# A corner of the ring stands this far south of the centre (128, 128), on the strip's line: past
# the strip's south end (z 40), with its sides clear of the strip's corners.
OCTAGON_RADIUS = 104.0

STATIC_VIEWS = [
    ('Pit Edge', (75.0, 12.0, 146.0), (75.0, 105.0)),
    ('Hopper', (181.0, 14.0, 190.0), (181.0, 140.0)),
    ('Overlook', (128.0, 18.0, 20.0), (128.0, 110.0)),
]
WATCH_VIEWS = [
    ('Dig Zone', (98.0, 4.0, 84.0)),
    ('Dump Zone', (158.0, 4.0, 84.0)),
]


class Quarry(Levels.SiteLevel):
    def __init__(self):
        Levels.SiteLevel.__init__(self, STATIC_VIEWS, WATCH_VIEWS)


def build(digZone=Levels.QUARRY_DIG, digDepth=1.5):
    """The Quarry; a mission may mark a smaller part of the pit as the dig zone it scores (the dig
    map lets the whole pit be dug either way)."""
    level = Quarry()
    level.name = 'Quarry'
    level.preview = 'Resources/Previews/jobsite_2.bmp'
    plus.setLevel(level, 1)
    plus.showLevel(level)
    Levels.buildGround(level, FOLDER)
    Levels.buildSky(level, 0.3, (0.55, 0.5, 0.4))
    Levels.placeTrees(level, FOLDER, [Levels.PINE])
    Levels.placeProps(level, FOLDER, [
        ('porta_potty.qmf', (0, 128, 255), -1),
        ('brick_skid_v2.qmf', (128, 0, 255), -1),
    ])
    x0, z0, x1, z1 = digZone
    level.AddDigZone(x0, z0, x1, z1, digDepth)
    x0, z0, x1, z1 = Levels.QUARRY_DUMP
    level.AddDumpZone(x0, z0, x1, z1)
    hx, hz = Levels.QUARRY_HOPPER
    level.AddHopper(hx, hz, 0.0)
    # Eight markers in a ring around the terrain's centre take in both zones and the hopper. It
    # crosses the strip's line behind the start point, so the first view ahead is clear of it. The
    # ring stands on the terrain's outside height, about 3 m under the ground it crosses: 5 m
    # high, it shows about 2 m over the ground.
    level.AddOctagon(8, OCTAGON_RADIUS, 5.0)
    for segment in range(8):
        level.SetOctagonTexture(segment, Levels.DEMO + 'octagon.tga')
    # The HUD arrow points at the hopper's chute; a help arrow hangs over the dig zone.
    level.SetHUDArrowTarget(hx + 1.0, level.GetHeight(hx, hz) + 5.0, hz)
    dig = Levels.QUARRY_DIG
    dx, dz = (dig[0] + dig[2]) / 2, (dig[1] + dig[3]) / 2
    level.SetHelpArrowPosition(1, dx, level.GetHeight(dx, dz) + 4.0, dz, 0.0)
    Levels.startOnStrip()
    return level


Levels.register(Levels.detail(2, 'Quarry',
                              'Rough ground around a dig pit: dig out the west zone and haul the dirt to '
                              'the dump zone and the hopper in the east.'), build)
