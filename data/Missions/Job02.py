# Career job 2: an excavator digs the Quarry's dig zone half deep.

import plus
import Levels
import Missions
from Missions import Common

DIG = 1

detail = Common.careerDetail(
    2, 'Quarry Trench',
    'The quarry needs its new trench dug. Take the excavator into the dig zone and dig it to '
    'the marked depth, no deeper and no wider.',
    'Quarry', accuracyType=0, safetyType=0, perfect=300, worst=900)


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = Common.Job(detail, 1)
    job.addVehicle(Common.EXCAVATOR, 118.0, 105.0, Common.FACE_WEST)
    level.AddDepthGuage()
    digX, digZ = Common.middle(Common.QUARRY_DIG)
    job.instructions = Common.instructions('Quarry Trench', [
        'Drive the excavator to the dig zone.',
        'Dig the zone down to its marked depth: the accuracy counts how much of it you dug.',
        'Radio in when the trench is done.'])
    job.objective('Drive to the dig zone', lambda: job.entered(DIG, 0),
                  'Drive west to the dig zone.', (digX, digZ))
    job.objective('Dig the trench half deep', lambda: plus.getTerrainScore() >= 50.0,
                  'Dig inside the zone until half of it is down to depth.', (digX, digZ))
    Common.startJob(job, level)
    Common.addAreaZone(job, DIG, Common.QUARRY_DIG, 6.0)
    job.setFlight((digX - 20.0, 30.0, digZ - 30.0), (0.6, -0.5), (130.0, 8.0, 105.0), (3.1416, -0.2))
    return job


Missions.register(detail, build)
