# Career job 2: an excavator digs the Quarry's dig zone half deep.

import plus
import Missions
from Missions import Common

detail = Common.careerDetail(
    2, 'Quarry Trench',
    'The quarry needs its new trench dug. Take the excavator into the dig zone and dig it to '
    'the marked depth, no deeper and no wider.',
    'Quarry', accuracyType=0, safetyType=0, perfect=300, worst=900)


def build():
    return Common.quarryDigJob(
        detail, Common.EXCAVATOR, 'Quarry Trench', [
            'Drive the excavator to the dig zone.',
            'Dig the zone down to its marked depth: the accuracy counts how much of it you dug.',
            'Radio in when the trench is done.'],
        'Dig the trench half deep', lambda job: plus.getTerrainScore() >= 50.0,
        'Dig inside the zone until half of it is down to depth.')


Missions.register(detail, build)
