# Career job 2: an excavator digs a trench at the east edge of the Quarry's pit a metre deep.

import plus
import Missions
from Missions import Common

detail = Common.careerDetail(
    2, 'Quarry Trench',
    'The quarry needs a new trench at the east edge of its pit, 4 m wide, 6 m long and a metre deep. '
    'Take the excavator to the pit and dig it, no deeper and no wider.',
    'Quarry', accuracyType=0, safetyType=0, perfect=300, worst=900)


def build():
    return Common.quarryDigJob(
        detail, Common.EXCAVATOR, 'Quarry Trench', [
            'Drive the excavator west into the pit and stop beside the trench marked by the arrow.',
            'Dig the trench down to its metre of depth: the depth gauge shows how deep the bucket is, '
            'the accuracy counts how much of the trench you dug.',
            'Empty the bucket outside the trench, then radio in when it is half dug.'],
        'Dig half of the trench', lambda job: plus.getTerrainScore() >= 50.0,
        'Dig the trench until half of it is down to depth; empty the bucket beside it, not in it.',
        digZone=Common.QUARRY_JOB_TRENCH, digDepth=1.0)


Missions.register(detail, build)
