# Career job 10: the big dig in the Quarry against the clock, with every dirt machine: dig the
# zone deep, load the truck and dump in the dump zone.

import plus
import Levels
import Missions
from Missions import Common

DUMP = 1

detail = Common.careerDetail(
    10, 'The Big Dig',
    'The last contract of the season: dig out the whole dig zone in the quarry and haul the '
    'dirt to the dump zone before the countdown runs out. Every machine is yours.',
    'Quarry', accuracyType=0, safetyType=0, perfect=720, worst=1800)


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = Common.Job(detail, 1)
    job.timeLimit = 1500.0
    job.addVehicle(Common.EXCAVATOR, 118.0, 105.0, Common.FACE_WEST)
    job.addVehicle(Common.DUMP_TRUCK, 136.0, 100.0)
    job.addVehicle(Common.SCOOP_LOADER, 118.0, 120.0, Common.FACE_WEST)
    job.addVehicle(Common.BULLDOZER, 118.0, 90.0, Common.FACE_WEST)
    level.AddDepthGuage()
    digX, digZ = Common.middle(Common.QUARRY_DIG)
    dumpX, dumpZ = Common.middle(Common.QUARRY_DUMP)
    job.instructions = Common.instructions('The Big Dig', [
        'Dig the zone three quarters of the way down with the excavator, loader or bulldozer.',
        'Load the dump truck and dump the dirt inside the dump zone.',
        'Radio in before the countdown runs out.'])
    job.objective('Dig the zone three quarters deep', lambda: plus.getTerrainScore() >= 75.0,
                  'Dig inside the dig zone down to its depth.', (digX, digZ))
    job.objective('Load the dump truck', lambda: job.dirt(1) >= Common.FULL_LOAD,
                  'Fill the truck bed with the excavator or the loader.', (digX, digZ))
    job.objective('Dump the load in the dump zone',
                  lambda: job.isIn(DUMP, 1) and job.dirt(1) <= Common.EMPTY_LOAD,
                  'Drive the truck into the dump zone and raise the bed.', (dumpX, dumpZ))
    Common.startJob(job, level)
    job.offerVehicles([0, 'Excavator', 1, 'Dump Truck', 2, 'Loader', 3, 'Bulldozer'])
    job.offerTools(Common.LOADER_TOOLS)
    Common.addAreaZone(job, DUMP, Common.QUARRY_DUMP, 2.0)
    job.setFlight((digX, 30.0, digZ + 40.0), (digX, digZ))
    return job


Missions.register(detail, build)
