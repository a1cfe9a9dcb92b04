# Training for the excavator in the Quarry: drive to the dig zone, dig it a quarter deep and
# radio in.

import plus
import Levels
import Missions
from Missions import Common

DIG = 1

detail = Common.trainingDetail(
    12, 1, 'Excavator Training',
    'Learn to drive the excavator and dig with its bucket in the quarry.', 'Quarry')


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = Common.Job(detail, 1)
    job.addVehicle(Common.EXCAVATOR, 118.0, 105.0, Common.FACE_WEST)
    level.AddDepthGuage()
    digX, digZ = Common.middle(Common.QUARRY_DIG)
    job.instructions = Common.instructions('Excavator Training', [
        'The tracks drive the excavator; the cab swings around on them.',
        'Lower the boom, curl the bucket into the ground and lift it out to dig.',
        'The depth gauge shows how deep the bucket is. Radio in when you are done.'])
    job.objective('Drive to the dig zone', lambda: job.entered(DIG, 0),
                  'Drive west to the dig zone marked by the arrow.', (digX, digZ))
    job.objective('Dig the zone a quarter deep', lambda: plus.getTerrainScore() >= 25.0,
                  'Dig inside the zone until a quarter of it is dug to depth.', (digX, digZ))
    Common.startJob(job, level)
    Common.addAreaZone(job, DIG, Common.QUARRY_DIG, 6.0)
    job.setFlight((digX - 20.0, 30.0, digZ - 30.0), (0.6, -0.5), (130.0, 8.0, 105.0), (3.1416, -0.2))
    return job


Missions.register(detail, build)
