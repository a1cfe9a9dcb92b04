# Career job 9: on the Lumber Yard a loaded dump truck spreads fill on the new pad and a forklift
# carries a skid into the marked area.

import plus
import Levels
import Missions
from Missions import Common

PAD = 1
PLACE = 2
# The pad in the strip, as a dump zone of the terrain (x0, z0, x1, z1).
PAD_AREA = (116.0, 130.0, 140.0, 150.0)

detail = Common.careerDetail(
    9, 'Yard Work',
    'The lumber yard is getting a new pad. Dump the fill the truck brought on the pad, then carry '
    'a skid into the marked area with the forklift.',
    'Lumber Yard', accuracyType=5, safetyType=0, perfect=540, worst=1440)


def build():
    level = Levels.createLevel(Common.LUMBER_YARD)
    level.AddDumpZone(PAD_AREA[0], PAD_AREA[1], PAD_AREA[2], PAD_AREA[3])
    # One skid is asked for: the placement accuracy is that skid's.
    level.SetPlacementsAsked(1)
    job = Common.Job(detail, 1)
    x, z = Common.START
    truck = job.addVehicle(Common.DUMP_TRUCK, x, z)
    plus.setDirtAmount(truck, 50.0)
    job.addVehicle(Common.FORK_LOADER, x - 10.0, z)
    padX, padZ = Common.middle(PAD_AREA)
    placeX, placeZ = Common.LUMBER_PLACEMENT
    job.instructions = Common.instructions('Yard Work', [
        'The dump truck is loaded: raise its bed over the pad to spread the fill.',
        'Then switch to the forklift, lower the forks all the way and drive them in under a skid, '
        'between its blocks; raise the arm to lift it, carry it inside the marked area and lower it '
        'there.',
        'Fill outside the pad and skids outside the area cost you on accuracy.'])
    job.objective('Dump the fill on the pad',
                  lambda: job.isIn(PAD, 0) and job.dirt(0) <= Common.EMPTY_LOAD,
                  'Drive onto the pad and raise the bed.', (padX, padZ))
    job.objective('Set a skid in the marked area', lambda: len(job.loadsIn(PLACE)) > 0,
                  'Switch to the forklift and carry a skid into the marked area on the forks.',
                  (placeX, placeZ))
    Common.startJob(job, level)
    job.offerVehicles([0, 'Dump Truck', 1, 'Loader'])
    job.offerTools(Common.LOADER_TOOLS)
    Common.addAreaZone(job, PAD, PAD_AREA, 2.0)
    job.addZone(PLACE, placeX, placeZ, 10.0, 10.0, 6.0)
    job.setFlight((padX + 20.0, 20.0, padZ + 20.0), (padX, padZ))
    return job


Missions.register(detail, build)
