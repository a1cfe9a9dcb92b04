# Training for the hook crane on the Lumber Yard: hook the AC unit, set it down on the pad and
# radio in.

import plus
import Levels
import Missions
from Missions import Common

PAD = 1
LOAD_Z = 66.0
PAD_X = 136.0
PAD_Z = 100.0

detail = Common.trainingDetail(
    15, 4, 'Crane Training',
    'Learn to lift a load with the hook crane and set it down where it belongs.', 'Lumber Yard')


def build():
    level = Levels.createLevel(Common.LUMBER_YARD)
    job = Common.Job(detail, 1)
    x, z = Common.START
    job.addVehicle(Common.HOOK_CRANE, x, z)
    crane = job.vehicles[0]
    plus.addPhysicalObject(Common.AC_UNIT, (x, level.GetHeight(x, LOAD_Z) + 0.5, LOAD_Z))
    job.instructions = Common.instructions('Crane Training', [
        'Swing the boom, extend it and let out the cable to bring the hook down.',
        'Touch the load with the hook to catch it; Disengage Hook lets it go.',
        'Radio in when the load rests on the pad.'])
    job.objective('Hook the AC unit', lambda: plus.getHookStatus(crane) == 1,
                  'Lower Cable [{CraneHook/Lower Cable}] brings the hook down: touch the AC unit with it to '
                  'catch it.', (x, LOAD_Z))
    job.objective('Set it down on the pad', lambda: job.setDown(PAD, 0),
                  'Lift the unit over the pad, lower it and let go of it with Disengage Hook '
                  '[{CraneHook/Disengage Hook}].', (PAD_X, PAD_Z))
    Common.startJob(job, level)
    job.addZone(PAD, PAD_X, PAD_Z, 8.0, 8.0, 6.0)
    job.setFlight((PAD_X + 15.0, 15.0, PAD_Z + 15.0), (PAD_X, PAD_Z))
    return job


Missions.register(detail, build)
