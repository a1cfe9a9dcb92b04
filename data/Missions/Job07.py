# Career job 7: against the clock, the hook crane lifts the Lumber Yard's loads into the marked
# area.

import plus
import Levels
import Missions
from Missions import Common

PLACE = 1

detail = Common.careerDetail(
    7, 'Crane Lift',
    'The lumber yard wants its stock moved into the marked area before the trucks come. Lift '
    'a plywood skid with the crane hook and set it down gently.',
    'Lumber Yard', accuracyType=1, safetyType=0, perfect=480, worst=1320)


def build():
    level = Levels.createLevel(Common.LUMBER_YARD)
    # One skid set down is the job: its accuracy is that skid's.
    level.SetPlacementsAsked(1)
    job = Common.Job(detail, 1)
    job.countdown = 1
    x, z = Common.START
    job.addVehicle(Common.HOOK_CRANE, x, z)
    crane = job.vehicles[0]
    placeX, placeZ = Common.LUMBER_PLACEMENT
    job.instructions = Common.instructions('Crane Lift', [
        'Bring the hook down onto a plywood skid to catch it.',
        'Lift it over the marked area, lower it and let it go: the accuracy counts how much of it is in.',
        'Radio in before the countdown runs out.'])
    job.objective('Hook a load', lambda: plus.getHookStatus(crane) == 1,
                  'Bring the hook down onto a plywood skid.')
    job.objective('Set it down in the marked area', lambda: job.setDown(PLACE, 0),
                  'Lower the load inside the marked area and let it go.', (placeX, placeZ))
    Common.startJob(job, level)
    job.addZone(PLACE, placeX, placeZ, 10.0, 10.0, 6.0)
    job.setFlight((placeX + 20.0, 20.0, placeZ - 20.0), (placeX, placeZ))
    return job


Missions.register(detail, build)
