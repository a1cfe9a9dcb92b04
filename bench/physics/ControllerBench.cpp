// Twenty hinged arms stepped 300 frames under their controllers, each drive changed every 10 frames
// by a fixed script (unlock, speed and gain, drive, as a machine's handlers do), against the same
// arms with no controllers at all, their joints given the very settings the controllers gave them,
// at the same substeps, in the same order (a replay). Both sides then do the same simulation work:
// the same joint rebuilds, the same motor rows, the same bodies kept awake, the same arms moving.
// What the driven side pays on top is the controllers' own work: the drive law every substep (the
// angle from the bodies' matrices, the limit and idle checks) and the calls through the
// controllers. Before a ratio is printed, every repetition of both sides must end with the arms'
// bodies in the same state (a hash of their poses and velocities) after the same number of joint
// rebuilds; otherwise the program says so and fails.
//
// The same arms held locked from the start are timed too, as plain figures: they do much less. A
// locked arm runs no drive law, and its joint is never rebuilt (the driven arms' joints are, each
// time a drive starts, changes speed or ends: an unlock, a new motor setting, a lock at a limit or
// at rest). It carries no motor row in the solver, and it stands still. And it falls asleep after
// two seconds of rest and then costs nothing, where a driven arm is woken every substep; "kept
// awake" takes only the sleep out.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/Outcome.h"
#include "bench/support/PairedRuns.h"
#include "physics/Controller.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Action.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

constexpr int kArms = 20;
constexpr int kFrames = 300;
constexpr int kIterations = 6;
constexpr int kRepetitions = 7;

// What was done to one arm's joint and body at one moment.
struct JointStep
{
    int arm = 0;
    bool rebuilt = false; // the joint took these settings and was rebuilt
    bool limited = false;
    float min = 0, max = 0;
    float motorSpeed = 0, motorGain = 0;
    bool stopped = false; // the arm's velocities were set to zero (a lock)
    bool woken = false;   // the arm's body was woken
};

// Everything the controllers did, by frame: between frames (the script) and in each substep.
struct Recording
{
    std::vector<std::vector<JointStep>> beforeFrame;           // [frame]
    std::vector<std::vector<std::vector<JointStep>>> substeps; // [frame][substep]
};

// Each arm is a fixed post and a 1 m arm of 5 kg hinged to it, 3 m apart from the next. With
// controllers, each hinge has one (a kit action, called every substep); without, the joints are
// only held.
struct Arms
{
    Physics physics;
    kit::ConstraintGroup* group = physics.CreateConstraintGroup();
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<kit::HingeConstraint*> joints;
    std::vector<std::unique_ptr<HingeController>> hinges;

    explicit Arms(bool controllers)
    {
        for (int i = 0; i < kArms; ++i) {
            const float x = 3.0f * float(i);
            auto post = physics_test::WrapBody(physics_test::MakeBox(0.5f, 0.0f), {x, 5, 0});
            auto arm = physics_test::WrapBody(
                physics_test::MakeBody(physics_test::BoxGeometry({1.0f, 0.1f, 0.1f}), 5.0f), {x + 1.0f, 5, 0});
            physics.DisableCollisionPair(post->GetRigidBody(), arm->GetRigidBody());
            auto joint = std::make_unique<kit::HingeConstraint>(*post->GetRigidBody(), arm->GetRigidBody());
            joint->SetPivotAndAxisWorld({x + 0.5f, 5, 0}, {0, 0, 1});
            joint->SetLimits(-0.8f, 0.8f);
            joint->Finish();
            auto* hinge = static_cast<kit::HingeConstraint*>(group->AddConstraint(std::move(joint)));
            joints.push_back(hinge);
            if (controllers)
                hinges.push_back(std::make_unique<HingeController>("Arm", hinge, post.get(), arm.get(), group));
            bodies.push_back(std::move(post));
            bodies.push_back(std::move(arm));
        }
    }
    ~Arms()
    {
        hinges.clear();
        bodies.clear();
    }
    Arms(const Arms&) = delete;
    Arms& operator=(const Arms&) = delete;

    kit::RigidBody& Arm(int i) const { return *bodies[std::size_t(2 * i + 1)]->GetRigidBody(); }

    void Frame() { physics.StepOnce(physics.GetFixedStep(), physics.GetSubsteps()); }

    // The arms' bodies' poses and velocities, bit for bit.
    std::uint64_t Hash() const
    {
        std::uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < kArms; ++i) {
            const kit::RigidBody& b = Arm(i);
            const qwVector3 p = b.GetPosition(), v = b.GetLinearVelocity(), w = b.GetAngularVelocity();
            const qwQuaternion q = b.GetRotation();
            const float values[13] = {p.x, p.y, p.z, q.w, q.v.x, q.v.y, q.v.z, v.x, v.y, v.z, w.x, w.y, w.z};
            const auto* bytes = reinterpret_cast<const unsigned char*>(values);
            for (std::size_t k = 0; k < sizeof values; ++k)
                hash = (hash ^ bytes[k]) * 1099511628211ull;
        }
        return hash;
    }
    std::uint64_t Builds() const
    {
        std::uint64_t builds = 0;
        for (const kit::HingeConstraint* joint : joints)
            builds += joint->GetBuildCount();
        return builds;
    }
};

// The machine's handlers: every 10 frames each arm gets its next drive.
void Drive(Arms& arms, int frame)
{
    static const int kScript[] = {100, 0, -100, 60, -30, 0, 100, -60};
    constexpr int kLength = sizeof(kScript) / sizeof(kScript[0]);
    if (frame % 10 != 0)
        return;
    for (int i = 0; i < kArms; ++i) {
        const int d = kScript[(frame / 10 + i) % kLength];
        HingeController& hinge = *arms.hinges[size_t(i)];
        if (d != 0) {
            hinge.SetLocked(false);
            hinge.SetSpeedAndGain(-1.0f, 2.0f);
        }
        hinge.SetDrive(d);
    }
}

// ---- Recording the driven arms ----

// What each arm's joint and controller stood at, to tell what changed since.
struct Seen
{
    std::uint64_t builds = 0;
    bool locked = false;
};

// Reads the arms after a moment of the controllers' and notes what they did to each joint: a new
// build (with the settings it was built with), a lock (which stops the arm), a drive (which wakes
// it). woken tells whether the moment wakes a driving arm (a substep does; the script wakes only
// the arms it unlocks).
std::vector<JointStep> Observe(const Arms& arms, std::vector<Seen>& seen, bool substep)
{
    std::vector<JointStep> steps;
    for (int i = 0; i < kArms; ++i) {
        const HingeController& h = *arms.hinges[std::size_t(i)];
        const kit::HingeConstraint& joint = *arms.joints[std::size_t(i)];
        JointStep s;
        s.arm = i;
        s.rebuilt = joint.GetBuildCount() != seen[std::size_t(i)].builds;
        s.limited = joint.IsLimited();
        s.min = joint.GetMin();
        s.max = joint.GetMax();
        s.motorSpeed = joint.GetMotorSpeed();
        s.motorGain = joint.GetMotorGain();
        const bool lockedNow = h.IsLocked() && !seen[std::size_t(i)].locked;
        const bool unlockedNow = !h.IsLocked() && seen[std::size_t(i)].locked;
        // The drive law locks in a substep (and stops the arm) and, while it drives, wakes the arm
        // every substep; the script's unlock wakes it once.
        s.stopped = substep && lockedNow;
        s.woken = substep ? !h.IsLocked() && h.GetDrive() != 0 : unlockedNow;
        seen[std::size_t(i)] = {joint.GetBuildCount(), h.IsLocked()};
        if (s.rebuilt || s.stopped || s.woken)
            steps.push_back(s);
    }
    return steps;
}

// A kit action added after the controllers: it sees each substep as they left it.
class Recorder final : public kit::Action
{
public:
    Recorder(const Arms& arms, std::vector<Seen>& seen, std::vector<std::vector<JointStep>>*& frame)
        : arms_(arms), seen_(seen), frame_(frame)
    {
    }
    void Apply(float, double) override
    {
        if (frame_)
            frame_->push_back(Observe(arms_, seen_, true));
    }

private:
    const Arms& arms_;
    std::vector<Seen>& seen_;
    std::vector<std::vector<JointStep>>*& frame_;
};

// Runs the driven arms once, untimed, and notes everything their controllers did.
Recording Record(std::uint64_t& hash, std::uint64_t& builds)
{
    Recording recording;
    Arms arms(true);
    std::vector<Seen> seen(kArms);
    for (int i = 0; i < kArms; ++i)
        seen[std::size_t(i)] = {arms.joints[std::size_t(i)]->GetBuildCount(), arms.hinges[std::size_t(i)]->IsLocked()};
    std::vector<std::vector<JointStep>>* frame = nullptr;
    Recorder recorder(arms, seen, frame);
    arms.physics.AddAction(&recorder);
    recording.substeps.resize(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        Drive(arms, f);
        recording.beforeFrame.push_back(Observe(arms, seen, false));
        frame = &recording.substeps[std::size_t(f)];
        arms.Frame();
    }
    frame = nullptr;
    arms.physics.RemoveAction(&recorder);
    hash = arms.Hash();
    builds = arms.Builds();
    return recording;
}

// ---- The replay ----

void Play(Arms& arms, const std::vector<JointStep>& steps)
{
    for (const JointStep& s : steps) {
        kit::HingeConstraint& joint = *arms.joints[std::size_t(s.arm)];
        kit::RigidBody& arm = arms.Arm(s.arm);
        if (s.rebuilt) {
            joint.SetLimits(s.min, s.max);
            joint.SetLimitsEnabled(s.limited);
            joint.SetMotor(s.motorSpeed, s.motorGain);
            joint.Finish();
        }
        if (s.stopped) {
            arm.SetLinearVelocity(qwVector3());
            arm.SetAngularVelocity(qwVector3());
        }
        if (s.woken)
            arm.SetActive(true);
    }
}

// A kit action in the controllers' place: each substep it gives the joints what they got then.
class Replay final : public kit::Action
{
public:
    Replay(Arms& arms, const Recording& recording) : arms_(arms), recording_(recording) {}
    void StartFrame(int frame)
    {
        frame_ = frame;
        substep_ = 0;
    }
    void Apply(float, double) override
    {
        const auto& substeps = recording_.substeps[std::size_t(frame_)];
        if (std::size_t(substep_) < substeps.size())
            Play(arms_, substeps[std::size_t(substep_)]);
        ++substep_;
    }

private:
    Arms& arms_;
    const Recording& recording_;
    int frame_ = 0;
    int substep_ = 0;
};

struct Result
{
    std::uint64_t hash = 0;
    std::uint64_t builds = 0;
};

// ---- The timed runs: the arms are made untimed, then 300 frames timed ----

double TimeDriven(const bfbench::PairedRuns& clock, Result& result)
{
    Arms arms(true);
    const double t0 = clock.Now();
    for (int f = 0; f < kFrames; ++f) {
        Drive(arms, f);
        arms.Frame();
    }
    const double t = clock.Now() - t0;
    result = {arms.Hash(), arms.Builds()};
    return t;
}

double TimeReplayed(const bfbench::PairedRuns& clock, const Recording& recording, Result& result)
{
    Arms arms(false);
    Replay replay(arms, recording);
    arms.physics.AddAction(&replay);
    const double t0 = clock.Now();
    for (int f = 0; f < kFrames; ++f) {
        Play(arms, recording.beforeFrame[std::size_t(f)]);
        replay.StartFrame(f);
        arms.Frame();
    }
    const double t = clock.Now() - t0;
    arms.physics.RemoveAction(&replay);
    result = {arms.Hash(), arms.Builds()};
    return t;
}

// Locked from the start; kept awake, each arm's body is woken every frame.
double TimeLocked(const bfbench::PairedRuns& clock, bool keepAwake)
{
    Arms arms(true);
    for (auto& h : arms.hinges)
        h->SetLocked(true);
    const double t0 = clock.Now();
    for (int f = 0; f < kFrames; ++f) {
        if (keepAwake)
            for (int i = 0; i < kArms; ++i)
                arms.Arm(i).SetActive(true);
        arms.Frame();
    }
    return clock.Now() - t0;
}

} // namespace

int main()
{
    std::uint64_t recordedHash = 0, recordedBuilds = 0;
    const Recording recording = Record(recordedHash, recordedBuilds);

    bfbench::PairedRuns runs;
    runs.SetCheck("every run of both sides ended with the arms' bodies hashing as the recorded run's (poses and "
                  "velocities) after its " +
                  std::to_string(recordedBuilds) + " joint rebuilds");
    std::vector<double> locked, awake;
    for (int r = 0; r < kRepetitions; ++r) {
        double driven = 0, replayed = 0;
        bool same = true;
        for (int i = 0; i < kIterations; ++i) {
            Result a, b;
            // Each side goes first in turn.
            if ((i + r) % 2 == 0) {
                driven += TimeDriven(runs, a);
                replayed += TimeReplayed(runs, recording, b);
            } else {
                replayed += TimeReplayed(runs, recording, b);
                driven += TimeDriven(runs, a);
            }
            same = same && a.hash == recordedHash && b.hash == recordedHash && a.builds == recordedBuilds &&
                   b.builds == recordedBuilds;
        }
        runs.Record(driven / kIterations, replayed / kIterations, same);
        locked.push_back(TimeLocked(runs, false));
        awake.push_back(TimeLocked(runs, true));
    }
    runs.Print("20 driven arms / the same joint settings replayed without controllers, 300 frames", 1.5);
    std::printf("20 arms locked throughout, 300 frames: %.2f ms asleep after 2 s, %.2f ms kept awake (processor "
                "time, medians of %d; less work than either side above: no drive law, no joint rebuilds, no motor "
                "rows, arms at rest)\n",
                bfbench::Median(locked) * 1e3, bfbench::Median(awake) * 1e3, kRepetitions);
    return bfbench::ExitStatus();
}
