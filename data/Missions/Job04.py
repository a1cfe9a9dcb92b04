# Career job 4: against the clock, a bulldozer cuts the Quarry's pit floor; the depth is taken
# as the floor is reached.

import plus
import Levels
import Missions
from Missions import Common

DIG = 1

detail = Common.careerDetail(
    4, 'Level the Pit',
    'The pit floor in the quarry must come down before the concrete trucks arrive. Cut it with '
    'the bulldozer before the timer runs out.',
    'Quarry', accuracyType=8, safetyType=0, perfect=420, worst=1200)


class PitJob(Common.Job):
    def floorCut(self):
        if plus.getTerrainScore() < 30.0:
            return 0
        # The floor's accuracy is taken now: digging on afterwards changes nothing.
        self.level.RecordDepthAccuracy()
        return 1


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = PitJob(detail, 1)
    job.timeLimit = 900.0
    job.addVehicle(Common.BULLDOZER, 118.0, 105.0, Common.FACE_WEST)
    digX, digZ = Common.middle(Common.QUARRY_DIG)
    job.instructions = Common.instructions('Level the Pit', [
        'Drive the bulldozer to the dig zone.',
        'Cut the floor a third of the way down: the depth is measured when you get there.',
        'Radio in before the countdown runs out.'])
    job.objective('Drive to the dig zone', lambda: job.entered(DIG, 0),
                  'Drive west to the dig zone.', (digX, digZ))
    job.objective('Cut the pit floor a third deep', job.floorCut,
                  'Lower the blade and cut through the dig zone.', (digX, digZ))
    Common.startJob(job, level)
    Common.addAreaZone(job, DIG, Common.QUARRY_DIG, 6.0)
    job.setFlight((digX, 35.0, digZ + 35.0), (-1.0, -0.6), (130.0, 8.0, 105.0), (3.1416, -0.2))
    return job


Missions.register(detail, build)
