# Career job 10: the big dig in the Quarry against the clock, with every dirt machine: dig the
# trench at the pit's east edge, load the truck and dump in the dump zone.

import plus
import Levels
import Missions
from Missions import Common

DUMP = 1
# The trench of job 2, dug half as deep and further; the load the truck must carry out of it.
TRENCH_DEPTH = 0.5
LOAD = 15.0

detail = Common.careerDetail(
    10, 'The Big Dig',
    'The last contract of the season: dig out the trench at the east edge of the quarry pit and '
    'haul the dirt to the dump zone before the countdown runs out. Every machine is yours.',
    'Quarry', accuracyType=0, safetyType=0, perfect=720, worst=1800)


def build():
    level = Levels.createLevel(Common.QUARRY, Common.QUARRY_JOB_TRENCH, TRENCH_DEPTH)
    job = Common.Job(detail, 1)
    job.countdown = 1
    # Each machine starts in its own lane, far enough from the others that none touches another as
    # it is set down or drives off. The loader's lane runs straight west into the pit north of the
    # trench, where it fills its scoop; the truck stands north of that lane facing south, so it
    # comes down straight across it, its side to the loader backed out of the pit.
    job.addVehicle(Common.EXCAVATOR, 118.0, 105.0, Common.FACE_WEST)
    job.addVehicle(Common.DUMP_TRUCK, 100.0, 130.0, Common.FACE_SOUTH)
    job.addVehicle(Common.SCOOP_LOADER, 118.0, 114.0, Common.FACE_WEST)
    job.addVehicle(Common.BULLDOZER, 118.0, 90.0, Common.FACE_WEST)
    level.AddDepthGuage()
    digX, digZ = Common.middle(Common.QUARRY_JOB_TRENCH)
    dumpX, dumpZ = Common.middle(Levels.QUARRY_DUMP)
    job.instructions = Common.instructions('The Big Dig', [
        'Dig the trench at the east edge of the pit, 4 m wide and 6 m long, three quarters of the '
        'way down to its half metre with the excavator, the loader or the bulldozer.',
        'Park the dump truck beside the trench and load it, then dump the dirt inside the dump zone.',
        'Radio in before the countdown runs out.'])
    job.objective('Dig three quarters of the trench', lambda: plus.getTerrainScore() >= 75.0,
                  'Dig the trench marked by the arrow down to its depth.', (digX, digZ))
    job.objective('Load the dump truck', lambda: job.dirt(1) >= LOAD,
                  'Park the truck beside the trench and fill its bed with the excavator or the loader.',
                  (digX, digZ))
    job.objective('Dump the load in the dump zone',
                  lambda: job.isIn(DUMP, 1) and job.dirt(1) <= Common.EMPTY_LOAD,
                  'Drive the truck into the dump zone and raise the bed.', (dumpX, dumpZ))
    Common.startJob(job, level)
    job.offerVehicles([0, 'Excavator', 1, 'Dump Truck', 2, 'Loader', 3, 'Bulldozer'])
    job.offerTools(Common.LOADER_TOOLS)
    Common.addAreaZone(job, DUMP, Levels.QUARRY_DUMP, 2.0)
    job.setFlight((digX, 30.0, digZ + 40.0), (digX, digZ))
    return job


Missions.register(detail, build)
