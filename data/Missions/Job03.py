# Career job 3: in the Quarry a loader fills the dump truck, which takes the spoil to the dump
# zone. Two machines, and the loader may swap its scoop for forks.

import Levels
import Missions
from Missions import Common

DUMP = 1

detail = Common.careerDetail(
    3, 'Clear the Spoil',
    'The spoil pile in the quarry has to go. Load the dump truck with the loader and dump the '
    'spoil inside the dump zone, nowhere else.',
    'Quarry', accuracyType=2, safetyType=0, perfect=360, worst=1080)


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = Common.Job(detail, 1)
    job.addVehicle(Common.SCOOP_LOADER, 118.0, 105.0, Common.FACE_WEST)
    job.addVehicle(Common.DUMP_TRUCK, 136.0, 100.0)
    dumpX, dumpZ = Common.middle(Levels.QUARRY_DUMP)
    digX, digZ = Common.middle(Levels.QUARRY_DIG)
    job.instructions = Common.instructions('Clear the Spoil', [
        'Fill the loader in the dig zone and tip its scoop over the truck bed.',
        'Switch to the dump truck, drive it to the dump zone and raise the bed there.',
        'Dirt dumped outside the dump zone costs you on accuracy.'])
    job.objective('Load the dump truck', lambda: job.dirt(1) >= Common.FULL_LOAD,
                  'Fill the loader in the dig zone and tip it over the truck bed.', (digX, digZ))
    job.objective('Drive the truck to the dump zone', lambda: job.entered(DUMP, 1),
                  'Switch to the truck and drive it to the dump zone.', (dumpX, dumpZ))
    job.objective('Dump the load in the dump zone',
                  lambda: job.isIn(DUMP, 1) and job.dirt(1) <= Common.EMPTY_LOAD,
                  'Raise the bed inside the dump zone.', (dumpX, dumpZ))
    Common.startJob(job, level)
    job.offerVehicles([0, 'Loader', 1, 'Dump Truck'])
    job.offerTools(Common.LOADER_TOOLS)
    Common.addAreaZone(job, DUMP, Levels.QUARRY_DUMP, 2.0)
    job.setFlight((dumpX, 25.0, dumpZ + 30.0), (dumpX, dumpZ))
    return job


Missions.register(detail, build)
