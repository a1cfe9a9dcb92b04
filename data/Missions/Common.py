# What the shipped missions share: their contract records, the camera intro, objectives checked
# on every tick in order, zones that remember what entered them, tips and arrows. It registers no
# mission of its own.

import math

import plus
import Levels

# A machine turned by this yaw (radians) faces +z, the way every jobsite's start point looks.
FACE_NORTH = -1.5707964
FACE_SOUTH = 1.5707964
FACE_WEST = 3.1415927

# Where every jobsite starts and its strip, the flat ground kept free for the missions.
START = (128.0, 48.0)

# Vehicle class names as the vehicle factory knows them.
DUMP_TRUCK = 'DumpTruck'
EXCAVATOR = 'Excavator'
BULLDOZER = 'Bulldozer'
SCOOP_LOADER = 'FrontEndLoaderScoop'
FORK_LOADER = 'FrontEndLoaderFork'
HOOK_CRANE = 'CraneHook'
BALL_CRANE = 'CraneWreckingBall'

LOADER_TOOLS = [SCOOP_LOADER, 'Scoop', FORK_LOADER, 'Forks']
CRANE_TOOLS = [HOOK_CRANE, 'Hook', BALL_CRANE, 'Wrecking Ball']

# How much dirt counts as a load, and as an emptied one (the machines carry up to 45 or 50).
FULL_LOAD = 20.0
EMPTY_LOAD = 5.0

# Seconds the intro's camera flight lasts before the job begins by itself.
INTRO_SECONDS = 6.0
# The flight ends behind the first machine, where the game's own camera takes over: this far back
# and this high above the ground.
INTRO_END_BACK = 14.0
INTRO_END_ABOVE = 6.0
# The game's orbit camera takes a machine's heading from the machine's back-to-front axis turned a
# quarter round, so its own first view looks at the machine's side; turned by this (pitch, yaw) it
# looks over the machine from behind, down the way it drives, as the flight ended.
ORBIT_BEHIND = (-0.2, -3.1415927)
# Every point of the flight keeps this clear of the ground.
INTRO_CLEARANCE = 4.0

HEADING = '<text color .925 .6666 .1333 1>'
BODY = '<text color .8 .8 .8 1>'
END = '</text>'


def instructions(title, lines):
    """The help page's text in the display-box markup: the title, then one run per line."""
    text = HEADING + title + '\n' + END
    for line in lines:
        text += BODY + line + '\n' + END
    return text


# The driving keys as a training's tips name them, each with the key bound to it.
DRIVING_KEYS = ('Throttle Up [{Common/Throttle Up}] drives, Steer Left [{Common/Steer Left}] and Steer Right '
                '[{Common/Steer Right}] turn and Brake [{Common/Brake}] stops')


def timesUp(detail):
    """Seconds after the intro at which the career's clock shows "Times up!" and fails the job on
    the player's difficulty: where the speed score falls under the difficulty's _speedfail. A
    countdown set to this as the intro ends runs out with that clock."""
    fail = getattr(detail, plus.getDifficulty() + '_speedfail')
    return detail.perfectspeed + (100.0 - fail) / 100.0 * (detail.worstspeed - detail.perfectspeed)


def trainingDetail(missionId, training, name, description, levelName):
    d = plus.MissionDetail()
    d.id = missionId
    d.missionNumber = -1
    d.training = training
    d.name = name
    d.description = description
    d.level_name = levelName
    d.preview = 'Resources/Previews/mission_%d.bmp' % missionId
    return d


def careerDetail(number, name, description, levelName, accuracyType, safetyType, perfect, worst):
    """A career contract: pay, lease and the thresholds grow stricter with the place in the career."""
    d = plus.MissionDetail()
    d.id = number
    d.missionNumber = number
    d.training = -1
    d.name = name
    d.description = description
    d.level_name = levelName
    d.preview = 'Resources/Previews/mission_%d.bmp' % number
    d.pay = 1000 + 500 * number
    d.equipcost = 100 + 150 * number
    d.accuracy_type = accuracyType
    d.safety_type = safetyType
    d.perfectspeed = perfect
    d.worstspeed = worst
    k = (number - 1) // 3
    d.easy_speedfail = 10 + 2 * k
    d.easy_safetyfail = 20 + 2 * k
    d.easy_accuracyfail = 15 + 2 * k
    d.easy_default = 45 + 2 * k
    d.med_speedfail = 20 + 3 * k
    d.med_safetyfail = 30 + 3 * k
    d.med_accuracyfail = 25 + 3 * k
    d.med_default = 55 + 3 * k
    d.med_bonus = 75 + 3 * k
    d.hard_speedfail = 30 + 3 * k
    d.hard_safetyfail = 40 + 3 * k
    d.hard_accuracyfail = 35 + 3 * k
    d.hard_default = 65 + 3 * k
    d.hard_bonus = 85 + 3 * k
    return d


class ZoneTally:
    """The zones' events folded into one per object. The game reports a zone event for every rigid
    body of an object that crosses the zone's side, each with the handle of the object the body
    belongs to: a dump truck's wheels, frame and bed enter one by one, and its raised bed may leave
    while the truck stands in the zone. The tally counts an object's bodies in each zone, so an
    object is in a zone from its first body in to its last body out.

    In a mission's ZoneEvent(obj, zone, direction) call tally.event(obj, zone, direction): it
    returns 1 when the object came in, -1 when it went out and 0 for a body of an object that
    stays where it was."""

    def __init__(self):
        self.bodies = {}  # zone id -> {object: how many of its bodies are in the zone}

    def event(self, obj, zone, direction):
        inside = self.bodies.setdefault(zone, {})
        count = inside.get(obj, 0)
        if direction > 0:
            inside[obj] = count + 1
            return 1 if count == 0 else 0
        if count == 0:
            return 0  # a body that was in before the zone was watched
        if count == 1:
            del inside[obj]
            return -1
        inside[obj] = count - 1
        return 0

    def holds(self, zone, obj):
        """Whether the object is in the zone now."""
        return obj in self.bodies.get(zone, {})

    def objects(self, zone):
        """The objects in the zone now, each once, in the order they came in."""
        return list(self.bodies.get(zone, {}))


class Job(plus.Mission):
    """A mission whose objectives are checks run in order on every tick. The intro flies the camera
    and fades in; it ends by itself or on Esc. A job that ends with a radio-in gets the objective
    "Radio in" last, which the radio button closes."""

    def __init__(self, detail, radioIn):
        plus.Mission.__init__(self)
        self.missionID = detail.id
        self.training = detail.training >= 0
        self.missionEndsWithRadioIn = 1 if radioIn else 0
        self.level = None
        self.steps = []      # (objective text, check, tip, arrow point or None)
        self.current = 0
        self.introPlaying = 0
        self.introClock = 0.0
        self.flight = None   # where the intro camera starts: (x, metres above the ground, z), (x, z) looked at
        self.vehicleChoice = None  # setAvailableVehicles' list, offered once the intro ends
        self.toolChoice = None     # setAvailableTools' list, the same
        self.detail = detail
        # Non-zero: a career job shows a countdown that runs out as the career's clock shows
        # "Times up!" on the player's difficulty, which fails the job.
        self.countdown = 0
        # Seconds: a countdown the job itself fails by when it runs out, as a training would.
        self.timeLimit = 0.0
        self.timerRunning = 0
        self.failed = 0
        self.zones = ZoneTally()
        self.visited = {}    # zone id -> the set of objects that ever entered it
        self.carried = {}    # zone id -> the set of loads that entered it hanging from a hook
        self.vehicles = []   # what addVehicle returned, by vehicle number
        self.placed = []     # where addVehicle put them: (x, z, yaw)

    # ---- Building ----

    def addVehicle(self, className, x, z, yaw=FACE_NORTH):
        vehicle = plus.addVehicleWithRotation(className, (x, z), (yaw, 0.0, 0.0))
        self.vehicles.append(vehicle)
        self.placed.append((x, z, yaw))
        return vehicle

    def ground(self, x, z):
        return self.level.GetHeight(x, z)

    def addZone(self, zoneId, x, z, width, depth, height=12.0):
        """A zone standing on the ground at (x, z), tall enough to hold any machine."""
        plus.addZone(zoneId, (width, height, depth), (x, self.ground(x, z), z), self)

    def objective(self, text, check, tip, arrow=None):
        self.steps.append((text, check, tip, arrow))

    def setFlight(self, eye, target):
        """The intro flies from eye = (x, metres above the ground, z), looking at the ground at
        target = (x, z), to the view behind the first machine."""
        self.flight = (eye, target)

    def offerVehicles(self, choice):
        """The machines the player may switch between (number, label, ...), from the end of the
        intro on: the display takes switching away as it opens."""
        self.vehicleChoice = choice

    def offerTools(self, choice):
        """The tools the player may switch between (class name, label, ...), the same."""
        self.toolChoice = choice

    def start(self):
        """Hands the objectives to the game, after the level and the mission are set."""
        texts = [step[0] for step in self.steps]
        if self.missionEndsWithRadioIn:
            texts.append('Radio in')
        plus.setObjectives(texts)

    # ---- Intro ----

    def DoIntro(self, starting):
        if starting:
            self.introPlaying = 1
            self.introClock = 0.0
            if self.flight is not None:
                start, startAngles, end, endAngles = self.flightPath()
                plus.animateCamera(start, startAngles, 0.9, end, endAngles, 0.7, 0.0, INTRO_SECONDS, 1)
            plus.fadeFromBlack(1.5, 0.0)
        else:
            self.endIntro()
        return 1

    def view(self, eye, target):
        """The camera point eye = (x, metres above the ground, z) and the (pitch, yaw) that looks
        from it at the ground at target = (x, z)."""
        x, above, z = eye
        y = self.ground(x, z) + above
        tx, tz = target
        dx, dy, dz = tx - x, self.ground(tx, tz) - y, tz - z
        length = math.sqrt(dx * dx + dy * dy + dz * dz) or 1.0
        return (x, y, z), (math.asin(-dy / length), math.atan2(dx, dz))

    def clearance(self, a, b):
        """The least height above the ground along the straight flight from a to b."""
        least = None
        for i in range(21):
            t = i / 20.0
            x, y, z = [a[k] + (b[k] - a[k]) * t for k in range(3)]
            height = y - self.ground(x, z)
            least = height if least is None else min(least, height)
        return least

    def flightPath(self):
        """The intro's start and end points and angles: from the script's view to the one behind
        the first machine, raised where the straight line between them would touch a hill."""
        (x, above, z), target = self.flight
        vx, vz, yaw = self.placed[0] if self.placed else (target[0], target[1], FACE_NORTH)
        # A machine turned by yaw faces this way across the ground.
        fx, fz = math.cos(yaw), -math.sin(yaw)
        endEye = (vx - fx * INTRO_END_BACK, INTRO_END_ABOVE, vz - fz * INTRO_END_BACK)
        end, endAngles = self.view(endEye, (vx, vz))
        for tries in range(10):
            start, startAngles = self.view((x, above, z), target)
            if self.clearance(start, end) >= INTRO_CLEARANCE:
                break
            above += 10.0
        return start, startAngles, end, endAngles

    def endIntro(self):
        if not self.introPlaying:
            return
        self.introPlaying = 0
        plus.introComplete()
        plus.setCameraRotation(ORBIT_BEHIND[0], ORBIT_BEHIND[1])
        plus.resetClock()
        if self.vehicleChoice is not None:
            plus.setAvailableVehicles(self.vehicleChoice)
            plus.enableSwitchVehicle(1)
        if self.toolChoice is not None:
            plus.setAvailableTools(self.toolChoice)
            plus.enableSwitchTool(1)
        if self.countdown and not self.training:
            plus.setTimer(timesUp(self.detail))
            plus.showTimer(1)
        elif self.timeLimit > 0.0:
            plus.setTimer(self.timeLimit)
            plus.showTimer(1)
            self.timerRunning = 1
        self.guide()

    # ---- Every tick ----

    def Tick(self):
        if self.introPlaying:
            self.introClock += self.tickInterval
            if self.introClock >= INTRO_SECONDS:
                self.endIntro()
            return 1
        if self.failed:
            return 1
        if self.timerRunning and self.current < len(self.steps) and plus.getTimeRemaining() <= 0.0:
            self.failed = 1
            plus.showTip('Out of time: the supervisor called the job off.')
            plus.failMission()
            return 1
        advanced = 0
        while self.current < len(self.steps) and self.steps[self.current][1]():
            done = self.current
            self.current += 1
            advanced = 1
            plus.objectiveComplete(done, 1)
        if advanced:
            self.guide()
        return 1

    def guide(self):
        """The tip and arrows of the objective now open."""
        if self.current < len(self.steps):
            text, check, tip, arrow = self.steps[self.current]
            plus.showTip(tip)
        else:
            arrow = None
            if self.missionEndsWithRadioIn and self.training:
                plus.showTip('Training complete! Press the radio button to finish it and go back to '
                             'the machines.')
            elif self.missionEndsWithRadioIn:
                plus.showTip('All done. Press the radio button to tell the supervisor.')
        if self.level is None:
            return
        if arrow is None:
            self.level.KillHelpArrow(1)
            self.level.HideHUDArrow()
        else:
            x, z = arrow
            y = self.ground(x, z)
            self.level.SetHelpArrowPosition(1, x, y + 6.0, z, 0.0)
            self.level.SetHUDArrowTarget(x, y + 1.0, z)

    # ---- Zones ----

    def ZoneEvent(self, obj, zone, direction):
        change = self.zones.event(obj, zone, direction)
        if change > 0:
            self.visited.setdefault(zone, set()).add(obj)
            if not self.isVehicle(obj) and self.hooking():
                self.carried.setdefault(zone, set()).add(obj)
        return 1

    def isVehicle(self, obj):
        return obj in self.vehicles

    def entered(self, zone, number):
        """Whether vehicle number has been in the zone."""
        return self.vehicles[number] in self.visited.get(zone, ())

    def isIn(self, zone, number):
        return self.zones.holds(zone, self.vehicles[number])

    def loadsIn(self, zone):
        """What is in the zone now that is not one of the job's machines."""
        return [obj for obj in self.zones.objects(zone) if not self.isVehicle(obj)]

    # ---- Common checks ----

    def hooking(self):
        """Whether a load hangs from the hook of one of the job's machines."""
        return any(plus.getHookStatus(vehicle) == 1 for vehicle in self.vehicles)

    def setDown(self, zone, number):
        """A load that was carried into the zone on the hook rests in it, and the hook of crane
        number has let it go."""
        if plus.getHookStatus(self.vehicles[number]) == 1:
            return 0
        carried = self.carried.get(zone, ())
        return any(obj in carried for obj in self.loadsIn(zone))

    def restsIn(self, zone):
        """A load is in the zone and no hook of the job's machines holds one: set down from the
        hook, or carried in on the forks."""
        return not self.hooking() and len(self.loadsIn(zone)) > 0

    def dirt(self, number):
        return plus.getDirtAmount(self.vehicles[number])


def startJob(mission, level):
    """Makes the built mission the running one and hands over its objectives."""
    mission.level = level
    plus.setMission(mission)
    mission.start()
    return mission


# ---- The jobsites' fixed features the missions work at ----

TRAINING_YARD = 1
QUARRY = 2
OLD_TOWN = 3
LUMBER_YARD = 4

# The trench the excavator jobs dig: the strip of the pit that an excavator standing at its east
# edge sweeps with its bucket, and how deep it is dug.
QUARRY_TRENCH = (84.0, 100.0, 92.0, 108.0)
TRENCH_DEPTH = 0.5
# The career's trench: the part of that strip an excavator standing east of it reaches over from
# one place, its bucket swung clear to the north to empty.
QUARRY_JOB_TRENCH = (88.0, 101.5, 92.0, 107.5)
# Old Town's building with a building zone, and the one without.
OLD_TOWN_BUILDING = (70.0, 120.0)
OLD_TOWN_SHED = (190.0, 120.0)
# The Lumber Yard's placement zone 1.
LUMBER_PLACEMENT = (80.0, 100.0)

AC_UNIT = 'Resources\\Levels\\Models\\ac_unit.qmf'


def middle(rect):
    return ((rect[0] + rect[2]) * 0.5, (rect[1] + rect[3]) * 0.5)


def addAreaZone(job, zoneId, rect, margin):
    """A mission zone over the rectangle and the margin around it."""
    x, z = middle(rect)
    job.addZone(zoneId, x, z, rect[2] - rect[0] + 2.0 * margin, rect[3] - rect[1] + 2.0 * margin)


DIG_ZONE = 1


def quarryDigJob(detail, machine, title, lines, digText, digCheck, digTip, jobClass=Job,
                 digZone=Levels.QUARRY_DIG, digDepth=1.5, driveTip='Drive west to the dig zone marked by the arrow.',
                 workPlace=None):
    """A Quarry job for one machine beside the pit: drive into the pit, dig until digCheck(job)
    holds, radio in; digZone is the part of the pit the job scores. workPlace, a rectangle, is
    where the drive ends instead of anywhere in the pit: where the machine's tool reaches its
    work. Returns the job, timer and extras still to set."""
    level = Levels.createLevel(QUARRY, digZone, digDepth)
    job = jobClass(detail, 1)
    job.addVehicle(machine, 118.0, 105.0, FACE_WEST)
    if machine == EXCAVATOR:
        level.AddDepthGuage()
    digX, digZ = middle(digZone)
    driveX, driveZ = middle(workPlace) if workPlace else (digX, digZ)
    job.instructions = instructions(title, lines)
    job.objective('Drive to the dig zone', lambda: job.entered(DIG_ZONE, 0), driveTip, (driveX, driveZ))
    job.objective(digText, lambda: digCheck(job), digTip, (digX, digZ))
    startJob(job, level)
    if workPlace:
        addAreaZone(job, DIG_ZONE, workPlace, 0.0)
    else:
        addAreaZone(job, DIG_ZONE, Levels.QUARRY_DIG, 6.0)
    job.setFlight((digX - 20.0, 25.0, digZ - 30.0), (digX, digZ))
    return job
