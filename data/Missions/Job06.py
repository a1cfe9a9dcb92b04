# Career job 6: the wrecking ball brings down Old Town's two old buildings, the west one inside
# its zone.

import plus
import Levels
import Missions
from Missions import Common

SITE = 1

detail = Common.careerDetail(
    6, 'Bring It Down',
    'Both old buildings in Old Town are coming down. Knock them over with the wrecking ball and '
    'keep the rubble of the west one inside its zone: nothing may fall on the street.',
    'Old Town', accuracyType=3, safetyType=1, perfect=420, worst=1200)


def build():
    level = Levels.createLevel(Common.OLD_TOWN)
    job = Common.Job(detail, 1)
    x, z = Common.START
    job.addVehicle(Common.BALL_CRANE, x, z)
    siteX, siteZ = Common.OLD_TOWN_BUILDING
    job.instructions = Common.instructions('Bring It Down', [
        'Drive the wrecking-ball crane to the west building.',
        'Swing the ball into the walls until both buildings are down.',
        'Pieces of the west building that land outside its zone cost you on accuracy and safety.'])
    job.objective('Drive to the west building', lambda: job.entered(SITE, 0),
                  'Drive to the building the arrow points at.', (siteX, siteZ))
    job.objective('Knock both buildings down', plus.isBuildingDown,
                  'Swing the ball into the walls of both buildings.', (siteX, siteZ))
    Common.startJob(job, level)
    job.addZone(SITE, siteX, siteZ, 40.0, 40.0)
    job.setFlight((siteX + 25.0, 20.0, siteZ - 25.0), (siteX, siteZ))
    return job


Missions.register(detail, build)
