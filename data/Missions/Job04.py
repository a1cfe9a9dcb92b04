# Career job 4: against the clock, a bulldozer grades a strip across the Quarry's pit; the depth
# is taken as the grade is reached.

import plus
import Missions
from Missions import Common

# The strip the blade cuts, west from the pit's east edge along the way the bulldozer comes in,
# and how far down the grade lies.
STRIP = (66.0, 103.5, 90.0, 107.5)
GRADE = 0.2

detail = Common.careerDetail(
    4, 'Level the Pit',
    'The concrete trucks are on their way: a strip across the quarry pit, 24 m long and 4 m wide, '
    'must come down 20 cm before they arrive. Grade it with the bulldozer before the timer runs out.',
    'Quarry', accuracyType=8, safetyType=0, perfect=420, worst=1200)


def graded(job):
    if plus.getTerrainScore() < 30.0:
        return 0
    # The grade's accuracy is taken now: cutting on afterwards changes nothing.
    job.level.RecordDepthAccuracy()
    return 1


def build():
    job = Common.quarryDigJob(
        detail, Common.BULLDOZER, 'Level the Pit', [
            'Drive the bulldozer west to the pit: the strip starts at its east edge, in line with you.',
            'Lower the blade and push it west along the strip; the blade cuts as it goes. The depth is '
            'measured once 30 % of the strip is down to grade.',
            'Radio in before the countdown runs out.'],
        'Grade 30 % of the strip', graded, 'Lower the blade and push it west along the strip.',
        digZone=STRIP, digDepth=GRADE)
    job.timeLimit = 900.0
    return job


Missions.register(detail, build)
