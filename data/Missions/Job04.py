# Career job 4: against the clock, a bulldozer grades a strip across the Quarry's pit; the grade is
# measured as the job ends, so what the player leaves is what is scored.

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
    'Quarry', accuracyType=0, safetyType=0, perfect=420, worst=1200)


def build():
    job = Common.quarryDigJob(
        detail, Common.BULLDOZER, 'Level the Pit', [
            'Drive the bulldozer west to the pit: the strip starts at its east edge, in line with you.',
            'Lower the blade and push it west along the whole strip; the blade cuts as it goes. The '
            'accuracy counts how much of the strip is down to grade when you radio in.',
            'Radio in once half of it or more is down, before the countdown runs out.'],
        'Grade half of the strip', lambda job: plus.getTerrainScore() >= 50.0,
        'Lower the blade and push it west along the strip.',
        digZone=STRIP, digDepth=GRADE)
    job.countdown = 1
    return job


Missions.register(detail, build)
