# Career job 6: the wrecking ball brings down the old building in Old Town, inside its zone.

import plus
import Levels
import Missions
from Missions import Common

SITE = 1

detail = Common.careerDetail(
    6, 'Bring It Down',
    'The old block in Old Town is coming down. Knock it over with the wrecking ball and keep '
    'the rubble inside the building zone: nothing may fall on the street.',
    'Old Town', accuracyType=3, safetyType=1, perfect=420, worst=1200)


def build():
    level = Levels.createLevel(Common.OLD_TOWN)
    job = Common.Job(detail, 1)
    x, z = Common.START
    job.addVehicle(Common.BALL_CRANE, x, z)
    siteX, siteZ = Common.OLD_TOWN_BUILDING
    job.instructions = Common.instructions('Bring It Down', [
        'Drive the wrecking-ball crane to the old building.',
        'Swing the ball into the walls until the building is down.',
        'Pieces that land outside the building zone cost you on accuracy and safety.'])
    job.objective('Drive to the old building', lambda: job.entered(SITE, 0),
                  'Drive to the building the arrow points at.', (siteX, siteZ))
    job.objective('Knock the building down', plus.isBuildingDown,
                  'Swing the ball into the walls.', (siteX, siteZ))
    Common.startJob(job, level)
    job.addZone(SITE, siteX, siteZ, 40.0, 40.0)
    job.setFlight((siteX + 25.0, 25.0, siteZ - 25.0), (2.4, -0.5), (x, 9.0, z - 14.0), (1.5708, -0.2))
    return job


Missions.register(detail, build)
