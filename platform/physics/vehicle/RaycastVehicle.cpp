/*
 * Simulates a raycast vehicle on a rigid chassis. Each substep, Apply snapshots the chassis pose
 * and updates the driver input, steering and suspension components. It then casts one ray per
 * wheel and applies suspension, brake, drivetrain and friction impulses, runs the external
 * controllers and aerodynamics, and finally poses the wheel bodies. Per-wheel state lives in
 * WheelInfo entries rewritten every substep, while the brakes and transmission keep timers and
 * gears across substeps. The vehicle listens to its bodies so that a destroyed chassis or wheel
 * body nulls its pointer.
 */
#include "platform/physics/vehicle/RaycastVehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Subspace.h"
#include "platform/physics/Tuning.h"
#include "render/math/WorldFrame.h"

namespace kit {

namespace vt = tuning::vehicle;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Example: 100 rad/s is about 955 rpm.
constexpr float kRpmPerRadPerSecond = 60.0f / kTwoPi;
// A downshift must leave the engine at most this share of the upshift speed in the lower gear.
constexpr float kDownshiftHeadroom = 0.9f;

} // namespace

float WrapWheelAngle(float a)
{
    // A non-finite angle resets to 0.
    if (!std::isfinite(a))
        return 0.0f;
    // Maps into (-pi, pi]. Example: for a = 3pi/2, fmod(5pi/2, 2pi) = pi/2, giving -pi/2. The <= 0
    // test also folds negative fmod results, and an input of exactly -pi comes out as pi.
    a = std::fmod(a + kPi, kTwoPi);
    if (a <= 0.0f)
        a += kTwoPi;
    return a - kPi;
}

qwQuaternion AxisAngle(float angle, const qwVector3& axis)
{
    qwQuaternion q;
    q.SetAxisAngle(angle, axis);
    return q;
}

qwQuaternion SteeringTurn(float angle, const qwVector3& suspensionDirection)
{
    // Turns about the reverse of the suspension direction, with kLeftTurn fixing the sign. Both
    // UpdateDrivetrain's axle and PoseWheels' drawn wheel use it, so the two agree.
    return AxisAngle(math::kLeftTurn * angle, -suspensionDirection);
}

RaycastVehicle::RaycastVehicle(const RaycastVehicleBP& bp) : bp_(bp), chassisBody_(bp.chassisBody)
{
    bp_.frictionEqualiser = vt::Clamp(bp_.frictionEqualiser, vt::kFactor);
    bp_.rollFactorTorque = vt::Clamp(bp_.rollFactorTorque, vt::kTorqueScale);
    bp_.pitchFactorTorque = vt::Clamp(bp_.pitchFactorTorque, vt::kTorqueScale);
    bp_.yawFactorTorque = vt::Clamp(bp_.yawFactorTorque, vt::kTorqueScale);
    bp_.extraTorqueFactor = vt::Clamp(bp_.extraTorqueFactor, vt::kUnusedFactor);
    bp_.extraAngularImpulseFactor = vt::Clamp(bp_.extraAngularImpulseFactor, vt::kUnusedFactor);
    bp_.yawInertia = vt::Clamp(bp_.yawInertia, vt::kInertiaFactor);
    bp_.rollInertia = vt::Clamp(bp_.rollInertia, vt::kInertiaFactor);
    bp_.pitchInertia = vt::Clamp(bp_.pitchInertia, vt::kInertiaFactor);
    // Null controllers are removed once here, so ApplyForces calls each one without checking.
    bp_.controllers.erase(std::remove(bp_.controllers.begin(), bp_.controllers.end(), nullptr), bp_.controllers.end());

    // The wheel count is the smaller of the wheel and suspension lists, capped at kMaxWheels.
    // Every per-wheel vector is sized to it, so any index below it is valid in all of them.
    int n = bp_.wheels ? bp_.wheels->GetCount() : 0;
    n = std::min(n, bp_.suspension ? bp_.suspension->GetWheelCount() : 0);
    n = std::clamp(n, 0, vt::kMaxWheels);
    wheels_.resize(size_t(n));
    wheelBodies_.assign(size_t(n), nullptr);
    // The rays are sized once and only reassigned later, so the pointers group_ keeps to them stay
    // valid.
    rays_.assign(size_t(n), ClosestHitSegmentTest(Segment({}, {})));
    group_.Reserve(size_t(n));
    if (chassisBody_)
        chassisBody_->AddListener(this);
    for (int i = 0; i < n; ++i) {
        RigidBody* body = bp_.wheels->Get(i).body;
        // A wheel that shares the chassis body is not tracked, so PoseWheels never moves the
        // chassis.
        if (body == chassisBody_)
            body = nullptr;
        wheelBodies_[size_t(i)] = body;
        if (body) {
            body->AddListener(this);
            // Wheel bodies are only placed by PoseWheels; they are kept out of collisions.
            body->SetRemovedFromCollisions(true);
        }
        wheels_[size_t(i)].suspensionLength = bp_.suspension->Get(i).length;
    }
    driverComponents_.push_back(bp_.driverInput);
    if (bp_.engine)
        info_.rpm = bp_.engine->GetRPM();
}

RaycastVehicle::~RaycastVehicle()
{
    // Stops listening to every body still held; OnBodyRemoved has already nulled the destroyed
    // ones.
    if (chassisBody_)
        chassisBody_->RemoveListener(this);
    for (RigidBody* body : wheelBodies_)
        if (body)
            body->RemoveListener(this);
}

void RaycastVehicle::OnBodyRemoved(RigidBody& body)
{
    if (chassisBody_ == &body)
        chassisBody_ = nullptr;
    for (RigidBody*& w : wheelBodies_)
        if (w == &body)
            w = nullptr;
}

const CoordinateSystem& RaycastVehicle::GetCoordinateSystem() const
{
    // Without a chassis description, kit::GetCoordinateSystem(0) is used.
    return bp_.chassis ? bp_.chassis->GetCoordinateSystem() : kit::GetCoordinateSystem(0);
}

qwVector3 RaycastVehicle::ToWorldDirection(const qwVector3& d) const
{
    return Rotate(chassisPose_.rotation, d);
}

qwVector3 RaycastVehicle::ToWorldPoint(const qwVector3& p) const
{
    return TransformPoint(chassisPose_, p);
}

qwVector3 RaycastVehicle::GetForwardWS() const
{
    // Reads the body's current rotation, not the pose snapshot ToWorldDirection uses, so the two
    // can differ if the body is re-posed during the substep.
    return chassisBody_ ? Rotate(chassisBody_->GetRotation(), GetCoordinateSystem().forward) : qwVector3();
}

qwVector3 RaycastVehicle::GetSideWS() const
{
    return chassisBody_ ? Rotate(chassisBody_->GetRotation(), GetCoordinateSystem().side) : qwVector3();
}

qwVector3 RaycastVehicle::GetUpWS() const
{
    return chassisBody_ ? Rotate(chassisBody_->GetRotation(), GetCoordinateSystem().up) : qwVector3();
}

float RaycastVehicle::GetForwardSpeed() const
{
    return chassisBody_ ? Dot(chassisBody_->GetLinearVelocity(), GetForwardWS()) : 0.0f;
}

void RaycastVehicle::Apply(float h, double)
{
    // A missing or retired chassis, any missing required component, or a step that is not positive
    // and finite skips the whole substep. Past this point the later methods dereference all of
    // them without checks; the solver and aerodynamics stay optional.
    if (!chassisBody_ || chassisBody_->IsRetired() || !(h > 0.0f) || !std::isfinite(h) || !bp_.wheels ||
        !bp_.driverInput || !bp_.steering || !bp_.engine || !bp_.transmission || !bp_.brakes || !bp_.suspension)
        return;
    step_ = h;
    // The snapshot used by ToWorldPoint and ToWorldDirection for the rest of the substep, so the
    // impulses applied below do not shift the frame the wheels are computed in.
    chassisPose_ = chassisBody_->GetTransform();
    // Taken before this substep's impulses: a vehicle at rest has just been lifted against the
    // coming step's gravity, which its speed must not show.
    info_.speed = chassisBody_->GetLinearVelocity().Length();
    // Zero without a subspace, which turns off DriveInto's edge reduction.
    boundary_ =
        chassisBody_->GetSubspace() ? chassisBody_->GetSubspace()->GetBoundaryNormal(*chassisBody_) : qwVector3();
    // Order matters: the driver input feeds the steering, and the suspension's hardpoints must be
    // current before the rays start from them.
    bp_.driverInput->Update(*this, h);
    bp_.steering->Update(*this, h);
    bp_.suspension->Update(*this, h);
    UpdateWheelContacts(h);
    ApplyForces(h);
    // Copies the rpm UpdateEngine just stored into info_.
    info_.rpm = bp_.engine->GetRPM();
}

void RaycastVehicle::UpdateWheelContacts(float)
{
    CastWheelRays();
}

void RaycastVehicle::ApplyForces(float h)
{
    // Suspension comes first because the friction limit and the viscous resistance scale with its
    // force. Brakes come before the drivetrain, which adds engine resistance onto brakeTorque.
    UpdateSuspension(h);
    UpdateBrakes(h);
    UpdateDrivetrain(h);
    SolveFriction(h);
    for (ExternalVehicleController* c : bp_.controllers)
        c->Apply(*this, h);
    ApplyAerodynamics(h);
    PoseWheels(h);
}

void RaycastVehicle::RunWheelRays()
{
    // Rebuilt each substep because the hardpoints and the chassis pose move.
    group_.Clear();
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const SuspensionWheelBP& s = bp_.suspension->Get(int(i));
        // The ray reaches the full suspension length plus the wheel radius, so a hit anywhere
        // along it means the tyre touches.
        const float reach = s.length + bp_.wheels->Get(int(i)).radius;
        const qwVector3 start = ToWorldPoint(bp_.suspension->GetHardpoint(int(i)));
        const qwVector3 dir = ToWorldDirection(s.direction);
        rays_[i] = ClosestHitSegmentTest(Segment(start, start + dir * reach));
        group_.Add(rays_[i]);
    }
    // Without a solver no test runs, and CastWheelRays treats every wheel as airborne.
    if (bp_.solver)
        group_.Run(*bp_.solver);
}

void RaycastVehicle::CastWheelRays()
{
    RunWheelRays();
    const size_t n = wheels_.size();
    for (size_t i = 0; i < n; ++i) {
        WheelInfo& w = wheels_[i];
        const ClosestHitSegmentTest& ray = rays_[i];
        const float length = bp_.suspension->Get(int(i)).length;
        const float radius = bp_.wheels->Get(int(i)).radius;
        const qwVector3 start = ray.GetSegment().GetStart();
        const qwVector3 dir = ToWorldDirection(bp_.suspension->Get(int(i)).direction);
        w.hardpointWS = start;
        w.directionWS = dir;
        // Taken at the hardpoint for every wheel, in contact or not.
        w.contactVelocity = chassisBody_->GetVelocityAtPoint(start);
        if (bp_.solver && ray.HasHit()) {
            const float t = ray.GetDistance();
            qwVector3 normal = ray.GetNormal();
            // The normal is turned to face against the ray, whichever side the ground reports.
            if (Dot(normal, dir) > 0.0f)
                normal = -normal;
            w.inContact = true;
            w.hitDistance = t;
            w.contactPoint = start + dir * t;
            w.contactNormal = normal;
            w.frictionFactor = ray.GetBody()->GetFriction();
            w.groundBody = ray.GetBody();
            // Example: length 0.5, radius 0.4 and a hit at 0.7 give suspension length 0.3 and
            // compression 0.2. A hit nearer than the radius gives a compression above the length
            // and a suspension length of 0.
            w.compression = std::max(0.0f, length - (t - radius));
            w.suspensionLength = std::clamp(t - radius, 0.0f, length);
        } else {
            w.inContact = false;
            w.hitDistance = length + radius;
            w.contactPoint = ray.GetSegment().GetEnd();
            // An airborne wheel hangs at full length with no grip, and its normal points back up
            // the ray.
            w.contactNormal = -dir;
            w.frictionFactor = 0.0f;
            w.groundBody = nullptr;
            w.compression = 0.0f;
            w.suspensionLength = length;
        }
        w.wheelCenter = start + dir * w.suspensionLength;
    }
}

float RaycastVehicle::CalcSuspensionForce(int wheel) const
{
    const WheelInfo& w = wheels_[size_t(wheel)];
    if (!w.inContact)
        return 0.0f;
    const SuspensionWheelBP& s = bp_.suspension->Get(wheel);
    const float maxRate = bp_.suspension->GetMaxCompressionVelocity();
    qwVector3 relative = chassisBody_->GetVelocityAtPoint(w.hardpointWS);
    if (w.groundBody)
        relative -= w.groundBody->GetVelocityAtPoint(w.contactPoint);
    // Positive while the chassis moves away from the ground: the suspension extends.
    const float rate = std::clamp(Dot(relative, w.contactNormal), -maxRate, maxRate);
    const float damping = rate < 0.0f ? s.dampingCompression : s.dampingRelaxation;
    // Spring and damper work per unit of chassis mass and are clamped at 0, so the suspension only
    // pushes. Example: strength 50, compression 0.2, rate 0 and mass 1000 give 10000.
    const float force = std::max(0.0f, chassisBody_->GetMass() * (s.strength * w.compression - damping * rate));
    // A non-finite result counts as no force.
    return std::isfinite(force) ? force : 0.0f;
}

void RaycastVehicle::UpdateSuspension(float h)
{
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelInfo& w = wheels_[i];
        w.suspensionForce = CalcSuspensionForce(int(i));
        if (w.inContact)
            chassisBody_->ApplyImpulseAtPoint(w.contactNormal * (w.suspensionForce * h), w.hardpointWS);
    }
}

void RaycastVehicle::UpdateBrakes(float h)
{
    const float brake = bp_.driverInput->GetBrake();
    const bool handbrake = bp_.driverInput->GetHandbrake();
    Brakes& brakes = *bp_.brakes;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelInfo& w = wheels_[i];
        // Wheels beyond the brake list get no brake torque and never lock.
        if (i >= brakes.wheels_.size()) {
            w.brakeTorque = 0.0f;
            w.locked = false;
            continue;
        }
        const WheelBrakeBP& b = brakes.wheels_[i];
        const bool pulled = handbrake && b.isConnectedToHandbrake;
        // On a wheel connected to the handbrake, a pulled handbrake counts as a full pedal.
        const float input = pulled ? 1.0f : brake;
        w.brakeTorque = b.maxBrakingTorque * input;
        float& held = brakes.heldTime_[i];
        // The hold timer grows while the input is at least the minimum pedal input and resets
        // otherwise. A wheel locks once it has been held for minimumTime, or at once under the
        // handbrake.
        held = (input > 0.0f && input >= b.minPedalInput) ? held + h : 0.0f;
        w.locked = pulled || (input > 0.0f && held >= b.minimumTime);
    }
}

void RaycastVehicle::UpdateDrivetrain(float h)
{
    const CoordinateSystem& cs = GetCoordinateSystem();
    const qwVector3 upWS = ToWorldDirection(cs.up);

    // Ground directions and wheel spin.
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelInfo& w = wheels_[i];
        w.steeringAngle = bp_.steering->GetWheelAngle(int(i));
        const qwQuaternion steer = SteeringTurn(w.steeringAngle, bp_.suspension->Get(int(i)).direction);
        const qwVector3 axleWS = ToWorldDirection(Rotate(steer, cs.side));
        const qwVector3 normal = w.inContact ? w.contactNormal : upWS;
        // The axle projected onto the ground plane; if the projection has zero length, the raw
        // axle is used.
        qwVector3 side = axleWS - normal * Dot(normal, axleWS);
        if (side.Normalize() == 0.0f)
            side = axleWS;
        w.sideWS = side;
        w.forwardWS = Cross(side, normal);
        const float radius = bp_.wheels->Get(int(i)).radius;
        // A locked wheel stops. An airborne wheel that is not locked keeps its last spin.
        if (w.locked) {
            w.spin = 0.0f;
        } else if (w.inContact) {
            qwVector3 v = chassisBody_->GetVelocityAtPoint(w.contactPoint);
            if (w.groundBody)
                v -= w.groundBody->GetVelocityAtPoint(w.contactPoint);
            // Rolling spin from the relative forward speed at the contact. Example: 10 m/s on a
            // radius of 0.5 gives 20 rad/s.
            w.spin = Dot(v, w.forwardWS) / radius;
        }
    }
    UpdateEngine(h);
}

void RaycastVehicle::UpdateEngine(float h)
{
    Transmission& tr = *bp_.transmission;
    Engine& engine = *bp_.engine;
    float drivenSpin = 0.0f;
    float allSpin = 0.0f;
    int driven = 0;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        allSpin += wheels_[i].spin;
        if (tr.GetTorqueRatio(int(i)) > 0.0f) {
            drivenSpin += wheels_[i].spin;
            ++driven;
        }
    }
    // The mean spin of the driven wheels, or of all wheels when none is driven.
    const float meanSpin =
        driven > 0 ? drivenSpin / float(driven) : (wheels_.empty() ? 0.0f : allSpin / float(wheels_.size()));

    const float accelerator = bp_.driverInput->GetAccelerator();
    const bool reverse = bp_.driverInput->IsReverse();
    // Switching direction restarts at gear 0.
    if (tr.reversing_ != reverse) {
        tr.reversing_ = reverse;
        tr.gear_ = 0;
    }
    const EngineBP& e = engine.GetBlueprint();
    const float ratio = tr.GetCurrentRatio() * tr.GetBlueprint().primaryTransmissionRatio;
    const float wheelRpm = meanSpin * ratio * kRpmPerRadPerSecond;
    // Example: a mean spin of 20 rad/s through a ratio of 5 gives about 955 rpm, then raised to
    // minimumRPM if lower. A non-finite value counts as 0.
    float rpm = std::max(std::isfinite(wheelRpm) ? wheelRpm : 0.0f, e.minimumRPM);
    engine.slipping_ = false;
    // With the accelerator down below the clutch slip speed, the engine is held at that speed and
    // marked slipping, which also turns off engine braking below.
    if (accelerator > 0.0f && rpm < e.clutchSlipRPM) {
        rpm = e.clutchSlipRPM;
        engine.slipping_ = true;
    }
    engine.torque_ = engine.CalcTorque(accelerator, rpm);
    // Torque is computed at the uncapped rpm; only the stored rpm is capped at maximumRPM.
    engine.rpm_ = std::min(rpm, e.maximumRPM);

    // The accelerator's torque drives; the engine's resistance only holds the wheels back, and only
    // while the clutch is in and not slipping, so an idling engine never pushes a standing vehicle.
    const bool engaged = tr.IsClutchEngaged();
    const float driveTorque = engaged ? e.torque * accelerator * engine.TorqueFactor(rpm) : 0.0f;
    const bool engineBraking = engaged && !engine.slipping_ && wheelRpm >= e.minimumRPM;
    const float resistance = engineBraking ? e.torque * engine.ResistanceFactor(rpm) : 0.0f;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const float share = tr.GetTorqueRatio(int(i));
        // Drive shares carry the ratio's sign. Resistance uses the ratio's magnitude and is added
        // to the brake torque set in UpdateBrakes, so it always opposes the motion.
        wheels_[i].driveTorque = driveTorque * ratio * share;
        wheels_[i].brakeTorque += resistance * std::fabs(ratio) * share;
    }

    // Automatic shifting, never during a shift. A downshift waits while the lower gear would put
    // the engine at or near the upshift speed: with shift points closer together than the step
    // between two gears the box would otherwise shift straight back up, and hunt between them.
    const TransmissionBP& tb = tr.GetBlueprint();
    const int gears = int(tb.gearRatios.size());
    if (engaged && !tr.reversing_) {
        if (rpm > tb.upShiftRPM && tr.gear_ + 1 < gears) {
            ++tr.gear_;
            tr.clutchTimer_ = tb.clutchDelayTime;
        } else if (rpm < tb.downShiftRPM && tr.gear_ > 0 &&
                   rpm * tb.gearRatios[size_t(tr.gear_ - 1)] <
                       kDownshiftHeadroom * tb.upShiftRPM * tb.gearRatios[size_t(tr.gear_)]) {
            // Example: upshift 6000, downshift 4000, ratios 3 then 2. From gear 1 at 3000 rpm,
            // 3000 × 3 = 9000 is below 0.9 × 6000 × 2 = 10800, so it shifts down; at 3800 rpm,
            // 11400 is not below, so it waits.
            --tr.gear_;
            tr.clutchTimer_ = tb.clutchDelayTime;
        }
    } else if (!engaged) {
        // The clutch timer counts down only while the clutch is out; no shift is started
        // meanwhile.
        tr.clutchTimer_ -= h;
    }
}

float RaycastVehicle::DriveInto(const AxleSums& a) const
{
    // Pressed against the world's edge the tyres spin rather than push: their grip at the ground and
    // the edge's push back on the machine, even square through its centre of mass, make a couple
    // that a grippy machine with a short way from its centre of mass to its back axle cannot hold
    // down, and it stands on its back wheels. The drive keeps only its part that leads along or
    // away from the edge, squared so that a slanting push leaves too little to rear.
    if (a.drive == 0.0f || boundary_.LengthSquared() == 0.0f)
        return a.drive;
    // Into is the share of the push directed against the edge's normal, signed by the drive
    // direction: 1 when pushing straight into the edge. Example: into 0.5 keeps 0.25 of the drive.
    const float into = -Dot(a.forward, boundary_) * (a.drive > 0.0f ? 1.0f : -1.0f);
    // Driving along or away from the edge (into at or below 0, or NaN) keeps the full drive.
    if (!(into > 0.0f))
        return a.drive;
    const float kept = 1.0f - std::min(into, 1.0f);
    return a.drive * kept * kept;
}

RaycastVehicle::AxleImpulse RaycastVehicle::SolveAxle(const AxleSums& a, int axlesInContact, float h)
{
    const float mass = chassisBody_->GetMass();
    const CoordinateSystem& cs = GetCoordinateSystem();
    const qwVector3 f = ToWorldDirection(cs.forward);
    const qwVector3 s = ToWorldDirection(cs.side);
    const qwVector3 u = ToWorldDirection(cs.up);
    // Inverse inertia about each chassis axis; SolveFriction's early return keeps the mass from
    // being zero here.
    const float invRoll = 1.0f / (bp_.rollInertia * mass);
    const float invPitch = 1.0f / (bp_.pitchInertia * mass);
    const float invYaw = 1.0f / (bp_.yawInertia * mass);
    const qwVector3 com = TransformPoint(chassisPose_, chassisBody_->GetCenterOfMassLocal());
    // The impulse that cancels a unit of relative velocity along dir at the point, with the
    // inertia the file gives rather than the body's own.
    auto inverseMass = [&](const qwVector3& point, const qwVector3& dir) {
        const qwVector3 c = Cross(point - com, dir);
        const float fa = Dot(c, f), sa = Dot(c, s), ua = Dot(c, u);
        // Example: a point 1 m ahead of the centre of mass, pushed sideways, has only a yaw lever
        // of 1, giving 1/mass + invYaw.
        return 1.0f / mass + fa * fa * invRoll + sa * sa * invPitch + ua * ua * invYaw;
    };

    qwVector3 relative = chassisBody_->GetVelocityAtPoint(a.point);
    if (a.ground)
        relative -= a.ground->GetVelocityAtPoint(a.point);
    AxleImpulse out;
    // The side impulse cancels kSideContactDamping's share of the sideways slip.
    out.side = -vt::kSideContactDamping * Dot(relative, a.side) / inverseMass(a.point, a.side);
    // Stop cancels the forward slip, split over the axles in contact so that together they cancel
    // it once.
    const float stop = -Dot(relative, a.forward) / inverseMass(a.point, a.forward) / float(axlesInContact);
    // A locked axle applies the full stop. Otherwise the result is the drive impulse plus the
    // stop, limited by brake and rolling resistance: a resistance of 2000 with h 0.01 allows at
    // most 20.
    out.forward = a.locked ? stop : DriveInto(a) * h + std::clamp(stop, -a.resist * h, a.resist * h);

    const float squared = out.forward * out.forward + out.side * out.side;
    // Friction circle: a combined impulse above maxImpulse is scaled back onto it, and skid
    // records the kept fraction. Example: forward 30 and side 40 against a limit of 25 give 50, so
    // skid is 0.5.
    if (squared > a.maxImpulse * a.maxImpulse) {
        out.skid = squared > 0.0f ? a.maxImpulse / std::sqrt(squared) : 0.0f;
        out.forward *= out.skid;
        out.side *= out.skid;
    }
    // A non-finite result becomes no impulse, so NaN never reaches the body.
    if (!std::isfinite(out.forward) || !std::isfinite(out.side))
        out.forward = out.side = 0.0f;

    // The linear part acts in full; the torque about each chassis axis is scaled by its factor.
    const qwVector3 impulse = a.forward * out.forward + a.side * out.side;
    const qwVector3 torque = Cross(a.point - com, impulse);
    chassisBody_->ApplyLinearImpulse(impulse);
    // Each axis's share of the torque is scaled by its factor, so the blueprint can soften the
    // roll, pitch or yaw reaction.
    chassisBody_->ApplyAngularImpulse(f * (Dot(torque, f) * bp_.rollFactorTorque) +
                                      s * (Dot(torque, s) * bp_.pitchFactorTorque) +
                                      u * (Dot(torque, u) * bp_.yawFactorTorque));
    return out;
}

void RaycastVehicle::SolveFriction(float h)
{
    // A chassis without positive mass gets no friction, which also keeps SolveAxle from dividing
    // by zero.
    if (!(chassisBody_->GetMass() > 0.0f))
        return;

    int axlesInContact = 0;
    // Only axle indices 0 and 1 are counted and solved.
    for (int axle = 0; axle < 2; ++axle)
        for (size_t i = 0; i < wheels_.size(); ++i)
            if (wheels_[i].inContact && bp_.wheels->Get(int(i)).axle == axle) {
                ++axlesInContact;
                break;
            }

    for (int axle = 0; axle < 2; ++axle) {
        int contacts = 0;
        // Each axle is solved as a single contact at the mean contact point, with averaged
        // directions.
        AxleSums sums;
        float meanFriction = 0.0f;
        for (size_t i = 0; i < wheels_.size(); ++i) {
            const WheelInfo& w = wheels_[i];
            if (bp_.wheels->Get(int(i)).axle != axle || !w.inContact)
                continue;
            ++contacts;
            sums.point += w.contactPoint;
            sums.forward += w.forwardWS;
            sums.side += w.sideWS;
            meanFriction += bp_.wheels->Get(int(i)).friction * w.frictionFactor;
            sums.locked |= w.locked;
            if (!sums.ground)
                sums.ground = w.groundBody;
        }
        // An axle with no wheel on the ground reports full skid and no impulse.
        if (contacts == 0) {
            for (size_t i = 0; i < wheels_.size(); ++i)
                if (bp_.wheels->Get(int(i)).axle == axle) {
                    wheels_[i].forwardImpulse = wheels_[i].sideImpulse = 0.0f;
                    wheels_[i].skid = 1.0f;
                }
            continue;
        }
        sums.point *= 1.0f / float(contacts);
        meanFriction /= float(contacts);
        sums.forward.Normalize();
        sums.side.Normalize();

        for (size_t i = 0; i < wheels_.size(); ++i) {
            const WheelInfo& w = wheels_[i];
            const WheelBP& wb = bp_.wheels->Get(int(i));
            if (wb.axle != axle || !w.inContact)
                continue;
            const float friction = wb.friction * w.frictionFactor;
            // FrictionEqualiser blends each wheel's friction toward the axle mean: 0 keeps it and
            // 1 uses the mean. Example: friction 0.8, mean 1.0 and equaliser 0.5 give 0.9.
            const float equalised = friction + bp_.frictionEqualiser * (meanFriction - friction);
            // The grip limit is the friction times the normal impulse, summed over the axle's
            // grounded wheels.
            sums.maxImpulse += equalised * w.suspensionForce * h;
            sums.drive += w.driveTorque / wb.radius;
            // Brake torque becomes a force at the rim; the viscous friction scales with the
            // suspension force.
            sums.resist += w.brakeTorque / wb.radius + wb.viscosityFriction * w.suspensionForce;
        }

        const AxleImpulse impulse = SolveAxle(sums, axlesInContact, h);
        for (size_t i = 0; i < wheels_.size(); ++i) {
            WheelInfo& w = wheels_[i];
            if (bp_.wheels->Get(int(i)).axle != axle)
                continue;
            // The axle's impulse is split evenly among its grounded wheels for reporting.
            w.forwardImpulse = w.inContact ? impulse.forward / float(contacts) : 0.0f;
            w.sideImpulse = w.inContact ? impulse.side / float(contacts) : 0.0f;
            w.skid = impulse.skid;
        }
    }
}

void RaycastVehicle::ApplyAerodynamics(float h)
{
    // Aerodynamics are optional; the force times h is applied as an impulse.
    if (bp_.aerodynamics)
        chassisBody_->ApplyLinearImpulse(bp_.aerodynamics->CalcForce(*this) * h);
}

void RaycastVehicle::PoseWheels(float h)
{
    const CoordinateSystem& cs = GetCoordinateSystem();
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelInfo& w = wheels_[i];
        // Only the drawn roll stands: the spin the engine reads stays as the ground gives it.
        if (std::fabs(w.spin) * bp_.wheels->Get(int(i)).radius >= tuning::kStandingWheelSpeed)
            w.rotationAngle = WrapWheelAngle(w.rotationAngle + w.spin * h);
        RigidBody* body = wheelBodies_[i];
        if (!body)
            continue;
        // Rolling about the side axis, so a positive angle rolls it forward.
        const qwQuaternion steer = SteeringTurn(w.steeringAngle, bp_.suspension->Get(int(i)).direction);
        const qwQuaternion roll = AxisAngle(w.rotationAngle, cs.side);
        // The rotation is the pose taken at the start of the substep, then the steering, then the
        // roll; the body is placed at wheelCenter.
        body->SetTransform(w.wheelCenter, Multiply(chassisPose_.rotation, Multiply(steer, roll)));
    }
}

} // namespace kit
