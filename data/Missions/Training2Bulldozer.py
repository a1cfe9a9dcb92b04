# Training for the bulldozer in the Quarry: drive to the dig zone, lower the blade, push it across
# the zone to its far side and radio in.

import plus
import Levels
import Missions
from Missions import Common

FAR_SIDE = 2

detail = Common.trainingDetail(
    13, 2, 'Bulldozer Training',
    'Learn to drive the bulldozer and push with its blade in the quarry.', 'Quarry')


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = Common.Job(detail, 1)
    dozer = job.addVehicle(Common.BULLDOZER, 118.0, 105.0, Common.FACE_WEST)
    x0, z0, x1, z1 = Levels.QUARRY_DIG
    digX, digZ = Common.middle(Levels.QUARRY_DIG)
    farX = x0 + 4.0
    job.instructions = Common.instructions('Bulldozer Training', [
        'Each track has its own drive: both forward to drive, one against the other to turn.',
        'Lower the blade and push it along the ground.',
        'Radio in when you are done.'])
    job.objective('Drive to the dig zone', lambda: job.entered(Common.DIG_ZONE, 0),
                  'Drive west to the dig zone marked by the arrow.', (digX, digZ))
    job.objective('Lower the blade', lambda: plus.getBladeStatus(dozer) == -1,
                  'Hold Lower Scoop [{Bulldozer/Lower Scoop}] until the blade rests on the ground.')
    job.objective('Push the blade across the zone',
                  lambda: job.isIn(FAR_SIDE, 0) and plus.getBladeStatus(dozer) == -1,
                  'Keep the blade down and push it across to the far side of the zone.', (farX, digZ))
    Common.startJob(job, level)
    Common.addAreaZone(job, Common.DIG_ZONE, Levels.QUARRY_DIG, 6.0)
    job.addZone(FAR_SIDE, farX, digZ, 8.0, z1 - z0)
    job.setFlight((digX - 20.0, 25.0, digZ - 30.0), (digX, digZ))
    return job


Missions.register(detail, build)
