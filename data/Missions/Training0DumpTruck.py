# Training for the dump truck on the Training Yard: drive into the marked zone, raise the bed,
# lower it again and radio in.

import plus
import Levels
import Missions
from Missions import Common

MARK = 1
MARK_Z = 90.0

detail = Common.trainingDetail(
    11, 0, 'Dump Truck Training',
    'Learn to drive the dump truck and work its bed on the training yard.', 'Training Yard')


def build():
    level = Levels.createLevel(1)
    job = Common.Job(detail, 1)
    x, z = Common.START
    job.addVehicle(Common.DUMP_TRUCK, x, z)
    truck = job.vehicles[0]
    job.instructions = Common.instructions('Dump Truck Training', [
        'Throttle up to drive forward, brake to stop, steer left and right.',
        'Raise Bed tips the bed to dump a load; Lower Bed brings it down.',
        'Press the radio button when you are done.'])
    job.objective('Drive into the marked zone', lambda: job.entered(MARK, 0),
                  Common.DRIVING_KEYS + ': drive into the marked zone ahead.', (x, MARK_Z))
    job.objective('Raise the bed', lambda: plus.getBedStatus(truck) == 1,
                  'Hold Raise Bed [{DumpTruck/Raise Bed}] until the bed stands all the way up.')
    job.objective('Lower the bed', lambda: plus.getBedStatus(truck) == -1,
                  'Hold Lower Bed [{DumpTruck/Lower Bed}] until the bed rests on the frame again.')
    Common.startJob(job, level)
    job.addZone(MARK, x, MARK_Z, 14.0, 14.0)
    job.setFlight((x - 25.0, 20.0, MARK_Z + 25.0), (x, MARK_Z))
    return job


Missions.register(detail, build)
