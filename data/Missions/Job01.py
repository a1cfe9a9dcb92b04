# Career job 1: the first haul on the Training Yard. The truck drives straight ahead through the
# gate and into the yard, marked out by a ring of striped boards in the middle of the jobsite and
# in sight from where the truck starts; the job ends as it arrives, with no radio-in.

import Levels
import Missions
from Missions import Common

GATE = 1
YARD = 2
GATE_Z = 80.0
# The yard is the ring around the terrain's centre, where the level draws its octagon.
YARD_Z = 128.0
YARD_RADIUS = 8.0
# The ring's striped boards stand this high over the ground (their top quarter fades out).
YARD_BOARDS = 1.5

detail = Common.careerDetail(
    1, 'First Haul',
    'Bring the company dump truck through the gate of the training yard and park it in the '
    'yard. Mind the fences: the owner counts every scratch.',
    'Training Yard', accuracyType=4, safetyType=0, perfect=240, worst=600)


def build():
    level = Levels.createLevel(1)
    job = Common.Job(detail, 0)
    x, z = Common.START
    job.addVehicle(Common.DUMP_TRUCK, x, z)
    job.instructions = Common.instructions('First Haul', [
        'Drive the dump truck through the gate straight ahead.',
        'Then park it in the yard behind the gate, inside the ring of striped boards.',
        'Hitting anything costs you on safety.'])
    job.objective('Drive through the gate', lambda: job.entered(GATE, 0),
                  'Drive straight ahead through the gate.', (x, GATE_Z))
    job.objective('Park in the yard', lambda: job.entered(YARD, 0),
                  'Pull into the ring of striped boards beyond the gate.', (x, YARD_Z))
    Common.startJob(job, level)
    job.addZone(GATE, x, GATE_Z, 16.0, 4.0)
    job.addZone(YARD, x, YARD_Z, 2.0 * YARD_RADIUS, 2.0 * YARD_RADIUS)
    markYard(level, x, YARD_Z)
    job.setFlight((x + 30.0, 25.0, YARD_Z + 20.0), (x, YARD_Z))
    return job


def markYard(level, x, z):
    """The octagon rings the yard: it stands on the terrain's outside height, so it reaches up
    through the ground to show its boards over it."""
    below = level.GetHeight(x, z) - level.GetHeight(-1.0, -1.0)
    level.AddOctagon(8, YARD_RADIUS, (below + YARD_BOARDS) / 0.75)
    for segment in range(8):
        level.SetOctagonTexture(segment, Levels.DEMO + 'octagon.tga')


Missions.register(detail, build)
