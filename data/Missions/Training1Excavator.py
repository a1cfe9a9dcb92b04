# Training for the excavator in the Quarry: drive to the pit, dig a tenth of the trench marked in
# it and radio in.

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
        'Dig a tenth of the trench', lambda job: plus.getTerrainScore() >= 10.0,
        'Lower Arm [{Excavator/Lower Arm}] puts the bucket on the trench, Lower Scoop [{Excavator/Lower Scoop}] '
        'pulls it in and Tilt Scoop Up [{Excavator/Tilt Scoop Up}] curls it; then Raise Arm '
        '[{Excavator/Raise Arm}], swing clear with Cab Left [{Excavator/Cab Left}] and empty it with Tilt Scoop '
        'Down [{Excavator/Tilt Scoop Down}].',
        digZone=Common.QUARRY_TRENCH, digDepth=Common.TRENCH_DEPTH)


Missions.register(detail, build)
