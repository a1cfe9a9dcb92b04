# Career job 5: on the Lumber Yard a skid goes into the marked area, carried on the loader's forks or
# lifted by the hook crane; both machines can change their tools.

import Levels
import Missions
from Missions import Common

PLACE = 1

detail = Common.careerDetail(
    5, 'Stack the Skids',
    'A delivery of skids sits around the lumber yard. Get one inside the marked area: carry it '
    'on the forklift or lift it with the crane, whichever suits you.',
    'Lumber Yard', accuracyType=1, safetyType=0, perfect=480, worst=1320)


def build():
    level = Levels.createLevel(Common.LUMBER_YARD)
    # One skid set down is the job: its accuracy is that skid's.
    level.SetPlacementsAsked(1)
    job = Common.Job(detail, 1)
    job.addVehicle(Common.FORK_LOADER, 120.0, 60.0)
    job.addVehicle(Common.HOOK_CRANE, 136.0, 60.0)
    placeX, placeZ = Common.LUMBER_PLACEMENT
    job.instructions = Common.instructions('Stack the Skids', [
        'Lower the forks all the way and drive them in under a skid, between its blocks, then raise '
        'the arm to lift it; or lift it with the crane hook.',
        'Set one skid down inside the marked area; one on the crane counts once the hook lets it go. '
        'The accuracy counts how much of it is in.',
        'Radio in when the skid is in.'])
    # A skid hanging from the hook over the area is not set down: it counts once the hook lets go.
    job.objective('Set a load down in the marked area', lambda: job.restsIn(PLACE),
                  'Carry a skid into the marked area on the forks, or lift one in with the crane.',
                  (placeX, placeZ))
    Common.startJob(job, level)
    job.offerVehicles([0, 'Loader', 1, 'Crane'])
    job.offerTools(Common.LOADER_TOOLS + Common.CRANE_TOOLS)
    job.addZone(PLACE, placeX, placeZ, 10.0, 10.0, 6.0)
    job.setFlight((placeX + 20.0, 20.0, placeZ + 20.0), (placeX, placeZ))
    return job


Missions.register(detail, build)
