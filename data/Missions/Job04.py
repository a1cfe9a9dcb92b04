# Career job 4: against the clock, a bulldozer cuts the Quarry's pit floor; the depth is taken
# as the floor is reached.

import plus
import Missions
from Missions import Common

detail = Common.careerDetail(
    4, 'Level the Pit',
    'The pit floor in the quarry must come down before the concrete trucks arrive. Cut it with '
    'the bulldozer before the timer runs out.',
    'Quarry', accuracyType=8, safetyType=0, perfect=420, worst=1200)


def floorCut(job):
    if plus.getTerrainScore() < 30.0:
        return 0
    # The floor's accuracy is taken now: digging on afterwards changes nothing.
    job.level.RecordDepthAccuracy()
    return 1


def build():
    job = Common.quarryDigJob(
        detail, Common.BULLDOZER, 'Level the Pit', [
            'Drive the bulldozer to the dig zone.',
            'Cut the floor a third of the way down: the depth is measured when you get there.',
            'Radio in before the countdown runs out.'],
        'Cut the pit floor a third deep', floorCut, 'Lower the blade and cut through the dig zone.')
    job.timeLimit = 900.0
    return job


Missions.register(detail, build)
