# Training for the excavator in the Quarry: drive to the pit until the bucket is over the trench
# marked in it, so the bucket reaches the trench from where the drive ends, dig a tenth of the
# trench and radio in.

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
        'Swing the cab over the trench with Cab Left [{Excavator/Cab Left}] and Cab Right [{Excavator/Cab Right}], '
        'reach out with Raise Scoop [{Excavator/Raise Scoop}], put the bucket on the trench with Lower Arm '
        '[{Excavator/Lower Arm}], pull it in with Lower Scoop [{Excavator/Lower Scoop}] and curl it with Tilt '
        'Scoop Up [{Excavator/Tilt Scoop Up}]; then lift it with Raise Arm [{Excavator/Raise Arm}], swing clear '
        'and empty it with Tilt Scoop Down [{Excavator/Tilt Scoop Down}].',
        digZone=Common.QUARRY_TRENCH, digDepth=Common.TRENCH_DEPTH,
        driveTip='Drive west until the bucket is over the trench marked by the arrow: ' + Common.DRIVING_KEYS + '.',
        workPlace=Common.QUARRY_TRENCH)


Missions.register(detail, build)
