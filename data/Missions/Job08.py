# Career job 8: in Old Town the wrecking ball brings the building down and the bulldozer follows
# to clear it; the two machines share the job.

import plus
import Levels
import Missions
from Missions import Common

SITE = 1

detail = Common.careerDetail(
    8, 'Corner Block',
    'Another block in Old Town has to go. Knock it down with the wrecking ball, then bring the '
    'bulldozer in to clear the rubble.',
    'Old Town', accuracyType=7, safetyType=1, perfect=600, worst=1500, accuracyEase=20)


def build():
    level = Levels.createLevel(Common.OLD_TOWN)
    job = Common.Job(detail, 1)
    x, z = Common.START
    job.addVehicle(Common.BALL_CRANE, x, z)
    job.addVehicle(Common.BULLDOZER, x + 10.0, z)
    siteX, siteZ = Common.OLD_TOWN_BUILDING
    job.instructions = Common.instructions('Corner Block', [
        'Knock the building down with the wrecking ball.',
        'Then switch to the bulldozer and drive it to the site.',
        'Rubble that lands outside the building zone costs you on accuracy and safety.'])
    job.objective('Drive the crane to the building', lambda: job.entered(SITE, 0),
                  'Drive the crane to the building the arrow points at.', (siteX, siteZ))
    job.objective('Knock the building down', plus.isBuildingDown,
                  'Swing the ball into the walls.', (siteX, siteZ))
    job.objective('Bring the bulldozer to the site', lambda: job.entered(SITE, 1),
                  'Switch to the bulldozer and drive it to the rubble.', (siteX, siteZ))
    Common.startJob(job, level)
    plus.setAvailableVehicles([0, 'Crane', 1, 'Bulldozer'])
    plus.enableSwitchVehicle(1)
    plus.setAvailableTools(Common.CRANE_TOOLS)
    plus.enableSwitchTool(1)
    job.addZone(SITE, siteX, siteZ, 40.0, 40.0)
    job.setFlight((siteX - 25.0, 25.0, siteZ + 25.0), (-0.8, -0.5), (x, 9.0, z - 14.0), (1.5708, -0.2))
    return job


Missions.register(detail, build)
