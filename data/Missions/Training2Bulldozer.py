# Training for the bulldozer in the Quarry: drive to the dig zone, push the blade into it and
# radio in.

import plus
import Levels
import Missions
from Missions import Common

DIG = 1

detail = Common.trainingDetail(
    13, 2, 'Bulldozer Training',
    'Learn to drive the bulldozer and cut the ground with its blade in the quarry.', 'Quarry')


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = Common.Job(detail, 1)
    job.addVehicle(Common.BULLDOZER, 118.0, 105.0, Common.FACE_WEST)
    digX, digZ = Common.middle(Common.QUARRY_DIG)
    job.instructions = Common.instructions('Bulldozer Training', [
        'Each track has its own throttle: both forward to drive, one to turn.',
        'Lower the blade and push into the ground to cut it.',
        'Radio in when you are done.'])
    job.objective('Drive to the dig zone', lambda: job.entered(DIG, 0),
                  'Drive west to the dig zone marked by the arrow.', (digX, digZ))
    job.objective('Push the blade into the dig zone', lambda: plus.getTerrainScore() >= 10.0,
                  'Lower the blade and push it through the dig zone.', (digX, digZ))
    Common.startJob(job, level)
    Common.addAreaZone(job, DIG, Common.QUARRY_DIG, 6.0)
    job.setFlight((digX - 20.0, 30.0, digZ + 30.0), (-0.6, -0.5), (130.0, 8.0, 105.0), (3.1416, -0.2))
    return job


Missions.register(detail, build)
