# Training for the loader in the Quarry: fill the scoop in the dig zone, carry the load to the
# hopper, lift it over the hopper's edge and empty it there, and radio in.

import plus
import Levels
import Missions
from Missions import Common

DIG = 1
HOPPER = 2

detail = Common.trainingDetail(
    14, 3, 'Loader Training',
    'Learn to fill the loader\'s scoop and feed the hopper in the quarry.', 'Quarry')


def build():
    level = Levels.createLevel(Common.QUARRY)
    job = Common.Job(detail, 1)
    loader = job.addVehicle(Common.SCOOP_LOADER, 118.0, 105.0, Common.FACE_WEST)
    digX, digZ = Common.middle(Levels.QUARRY_DIG)
    hopperX, hopperZ = Levels.QUARRY_HOPPER
    job.instructions = Common.instructions('Loader Training', [
        'Lower the arm, tilt the scoop flat and drive into the dirt to fill it.',
        'Lift the load, drive to the hopper and tip the scoop down to empty it there.',
        'Radio in when you are done.'])
    job.objective('Drive to the dig zone', lambda: job.entered(DIG, 0),
                  'Drive west to the dig zone marked by the arrow: ' + Common.DRIVING_KEYS + '.', (digX, digZ))
    # The arm alone skims the dirt: the scoop fills only tipped so its edge bites, and pressed down.
    job.objective('Fill the scoop', lambda: job.dirt(0) >= Common.FULL_LOAD,
                  'Hold Lower Arm [{FrontEndLoaderScoop/Lower Arm}] to press the scoop down, hold Tilt Scoop Down '
                  '[{FrontEndLoaderScoop/Tilt Scoop Down}] until its edge bites into the ground, then keep Lower Arm '
                  'held and drive into the dirt until the scoop is full.', (digX, digZ))
    # Rammed into the end of its cut with the arm held down, the loader stands its front up on the
    # scoop with its wheels off the ground, and no key drives it: curled in and lifted, the scoop
    # sets the front down on its wheels again.
    job.objective('Drive to the hopper', lambda: job.entered(HOPPER, 0),
                  'Curl the load in with Tilt Scoop Up [{FrontEndLoaderScoop/Tilt Scoop Up}], back out of the cut '
                  'with Throttle Down [{Common/Throttle Down}] and lift the scoop off the ground with Raise Arm '
                  '[{FrontEndLoaderScoop/Raise Arm}]; then carry the load to the hopper marked by the arrow. Stuck '
                  'with the front up on the scoop? Curl it in and raise the arm until the front is back on its '
                  'wheels.', (hopperX, hopperZ))
    # Over the hopper's edge means the arm above the middle of its travel: a load tipped out lower
    # lands beside the hopper, and the objective waits for the arm to be raised.
    job.objective('Empty the scoop at the hopper',
                  lambda: job.isIn(HOPPER, 0) and job.dirt(0) <= Common.EMPTY_LOAD and plus.getArmStatus(loader) >= 0,
                  'Hold Raise Arm [{FrontEndLoaderScoop/Raise Arm}] to lift the scoop over the hopper\'s edge, then '
                  'Tilt Scoop Down [{FrontEndLoaderScoop/Tilt Scoop Down}] to empty it.', (hopperX, hopperZ))
    Common.startJob(job, level)
    Common.addAreaZone(job, DIG, Levels.QUARRY_DIG, 6.0)
    job.addZone(HOPPER, hopperX, hopperZ, 16.0, 16.0)
    job.setFlight((hopperX, 25.0, hopperZ + 25.0), (hopperX, hopperZ))
    return job


Missions.register(detail, build)
