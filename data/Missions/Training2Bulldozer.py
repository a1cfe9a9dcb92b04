# Training for the bulldozer in the Quarry: drive to the dig zone, push the blade into it and
# radio in.

import plus
import Missions
from Missions import Common

detail = Common.trainingDetail(
    13, 2, 'Bulldozer Training',
    'Learn to drive the bulldozer and cut the ground with its blade in the quarry.', 'Quarry')


def build():
    return Common.quarryDigJob(
        detail, Common.BULLDOZER, 'Bulldozer Training', [
            'Each track has its own throttle: both forward to drive, one to turn.',
            'Lower the blade and push into the ground to cut it.',
            'Radio in when you are done.'],
        'Push the blade into the dig zone', lambda job: plus.getTerrainScore() >= 10.0,
        'Lower the blade and push it through the dig zone.')


Missions.register(detail, build)
