# Training for the bulldozer in the Quarry: drive to the dig zone, lower the blade, push it across
# the zone to its far side and radio in. The dozer comes with its blade up, so the player lowers it.

import plus
import Levels
import Missions
from Missions import Common

FAR_SIDE = 2

detail = Common.trainingDetail(
    13, 2, 'Bulldozer Training',
    'Learn to drive the bulldozer and push with its blade in the quarry.', 'Quarry')


class BladeUpJob(Common.Job):
    """The job raises the blade as it opens and lets go of it at the top of its travel. The blade
    has one drive: a blade key the player works meanwhile takes it over, and letting go of the key
    stops it, so the job never stops the player's own lowering."""

    def __init__(self, detail):
        Common.Job.__init__(self, detail, 1)
        self.raising = 0

    def raiseBlade(self):
        self.raising = 1
        plus.raiseArm(self.vehicles[0], 1, 100)

    def Tick(self):
        if self.raising and plus.getBladeStatus(self.vehicles[0]) == 1:
            self.raising = 0
            plus.raiseArm(self.vehicles[0], 0, 0)
        return Common.Job.Tick(self)


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = BladeUpJob(detail)
    dozer = job.addVehicle(Common.BULLDOZER, 118.0, 105.0, Common.FACE_WEST)
    x0, z0, x1, z1 = Levels.QUARRY_DIG
    digX, digZ = Common.middle(Levels.QUARRY_DIG)
    farX = x0 + 4.0
    job.instructions = Common.instructions('Bulldozer Training', [
        'Each track has its own drive: both forward to drive, one against the other to turn.',
        'Lower the blade and push it along the ground.',
        'Radio in when you are done.'])
    job.objective('Drive to the dig zone', lambda: job.entered(Common.DIG_ZONE, 0),
                  'Drive west to the dig zone marked by the arrow: ' + Common.DRIVING_KEYS + '.', (digX, digZ))
    job.objective('Lower the blade', lambda: plus.getBladeStatus(dozer) == -1,
                  'Hold Lower Scoop [{Bulldozer/Lower Scoop}] until the blade rests on the ground.')
    job.objective('Push the blade across the zone',
                  lambda: job.isIn(FAR_SIDE, 0) and plus.getBladeStatus(dozer) == -1,
                  'Keep the blade down and push it across to the far side of the zone.', (farX, digZ))
    Common.startJob(job, level)
    job.raiseBlade()
    Common.addAreaZone(job, Common.DIG_ZONE, Levels.QUARRY_DIG, 6.0)
    job.addZone(FAR_SIDE, farX, digZ, 8.0, z1 - z0)
    job.setFlight((digX - 20.0, 25.0, digZ - 30.0), (digX, digZ))
    return job


Missions.register(detail, build)
