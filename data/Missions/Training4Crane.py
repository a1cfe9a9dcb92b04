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


# Shown once the outriggers are down while the unit is still to hook: one tip for every key of the
# objective would be more than the tip box shows.
HOOK_TIP = ('Swing the boom over the unit with Cab Left [{CraneHook/Cab Left}] and Cab Right [{CraneHook/Cab Right}], '
            'reach with Extend Arm [{CraneHook/Extend Arm}], Retract Arm [{CraneHook/Retract Arm}], Raise Arm '
            '[{CraneHook/Raise Arm}] and Lower Arm [{CraneHook/Lower Arm}], and let the hook down onto it with Lower '
            'Cable [{CraneHook/Lower Cable}] to catch it; Raise Cable [{CraneHook/Raise Cable}] winds it up.')


class CraneJob(Common.Job):
    """The hook's keys follow the driving's in a tip of their own, once the outriggers are down."""

    def __init__(self, detail):
        Common.Job.__init__(self, detail, 1)
        self.hookTipShown = 0

    def Tick(self):
        result = Common.Job.Tick(self)
        if (not self.hookTipShown and not self.introPlaying and self.current == 0
                and plus.getOutriggerStatus(self.vehicles[0]) == -1):
            self.hookTipShown = 1
            plus.showTip(HOOK_TIP)
        return result


def build():
    level = Levels.createLevel(Common.LUMBER_YARD)
    job = CraneJob(detail)
    x, z = Common.START
    job.addVehicle(Common.HOOK_CRANE, x, z)
    crane = job.vehicles[0]
    plus.addPhysicalObject(Common.AC_UNIT, (x, level.GetHeight(x, LOAD_Z) + 0.5, LOAD_Z))
    job.instructions = Common.instructions('Crane Training', [
        'Swing the boom, extend it and let out the cable to bring the hook down.',
        'Touch the load with the hook to catch it; Disengage Hook lets it go.',
        'Radio in when the load rests on the pad.'])
    job.objective('Hook the AC unit', lambda: plus.getHookStatus(crane) == 1,
                  Common.DRIVING_KEYS + ': drive up beside the AC unit and set the outriggers down there with Lower '
                  'Outrigger [{CraneHook/Lower Outrigger}].', (x, LOAD_Z))
    job.objective('Set it down on the pad', lambda: job.setDown(PAD, 0),
                  'Wind the unit up, lift the outriggers with Raise Outrigger [{CraneHook/Raise Outrigger}] and '
                  'drive beside the pad marked by the arrow; set the outriggers down, swing the unit over the pad, '
                  'lower it and let go of it with Disengage Hook [{CraneHook/Disengage Hook}].', (PAD_X, PAD_Z))
    Common.startJob(job, level)
    job.addZone(PAD, PAD_X, PAD_Z, 8.0, 8.0, 6.0)
    job.setFlight((PAD_X + 15.0, 15.0, PAD_Z + 15.0), (PAD_X, PAD_Z))
    return job


Missions.register(detail, build)
