# Career job 8: in Old Town the wrecking ball brings the buildings down and the bulldozer follows
# to clear the rubble; the two machines share the job.

import plus
import Levels
import Missions
from Missions import Common

SITE = 1

detail = Common.careerDetail(
    8, 'Corner Block',
    'The corner lots in Old Town are being cleared. Knock both buildings down with the wrecking '
    'ball, then bring the bulldozer in to clear the rubble.',
    'Old Town', accuracyType=3, safetyType=1, perfect=600, worst=1500)


def build():
    level = Levels.createLevel(Common.OLD_TOWN)
    job = Common.Job(detail, 1)
    x, z = Common.START
    job.addVehicle(Common.BALL_CRANE, x, z)
    job.addVehicle(Common.BULLDOZER, x + 10.0, z)
    siteX, siteZ = Common.OLD_TOWN_BUILDING
    job.instructions = Common.instructions('Corner Block', [
        'Knock both buildings down with the wrecking ball.',
        'Then switch to the bulldozer and drive it to the rubble.',
        'Rubble of the west building that lands outside its zone costs you on accuracy and safety.'])
    job.objective('Drive the crane to the west building', lambda: job.entered(SITE, 0),
                  'Drive the crane to the building the arrow points at.', (siteX, siteZ))
    job.objective('Knock both buildings down', plus.isBuildingDown,
                  'Swing the ball into the walls of both buildings.', (siteX, siteZ))
    job.objective('Bring the bulldozer to the site', lambda: job.entered(SITE, 1),
                  'Switch to the bulldozer and drive it to the rubble.', (siteX, siteZ))
    Common.startJob(job, level)
    job.offerVehicles([0, 'Crane', 1, 'Bulldozer'])
    job.offerTools(Common.CRANE_TOOLS)
    job.addZone(SITE, siteX, siteZ, 40.0, 40.0)
    job.setFlight((siteX - 25.0, 20.0, siteZ + 25.0), (siteX, siteZ))
    return job


Missions.register(detail, build)
