# Training for the excavator in the Quarry: drive to the dig zone, dig it a quarter deep and
# radio in.

import plus
import Missions
from Missions import Common

detail = Common.trainingDetail(
    12, 1, 'Excavator Training',
    'Learn to drive the excavator and dig with its bucket in the quarry.', 'Quarry')


def build():
    return Common.quarryDigJob(
        detail, Common.EXCAVATOR, 'Excavator Training', [
            'The tracks drive the excavator; the cab swings around on them.',
            'Lower the boom, curl the bucket into the ground and lift it out to dig.',
            'The depth gauge shows how deep the bucket is. Radio in when you are done.'],
        'Dig the zone a quarter deep', lambda job: plus.getTerrainScore() >= 25.0,
        'Dig inside the zone until a quarter of it is dug to depth.')


Missions.register(detail, build)
