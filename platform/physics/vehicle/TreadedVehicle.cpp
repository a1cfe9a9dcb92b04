/*
 * Builds a tracked machine's wheel contacts and forces for each substep. UpdateWheelContacts
 * snapshots the chassis into proxy_, turns each wheel's ray into its contact state, then runs the
 * suspension, the brakes and the tread spin in that order. ApplyForces reads those contacts and
 * adds each wheel into two AxleSums. It scales the sums by the axle's load, lets the external
 * controllers run, then solves friction per axle. The axle impulses are split back over the wheels
 * that touch the ground.
 */
#include "platform/physics/vehicle/TreadedVehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/RigidBody.h"

namespace kit {

namespace {

// The ground directions: side along the wheel's axle laid into the contact plane, forward across
// it.
void SetGroundDirections(WheelInfo& w, const qwVector3& axleWS)
{
    // For a unit normal n, (n x a) x n equals a - n(n.a): the axle with its part along the normal
    // removed, which lays it into the contact plane.
    qwVector3 side = Cross(Cross(w.contactNormal, axleWS), w.contactNormal);
    // Normalize's result is used as the prior length, as in UpdateWheelContacts. Zero means the
    // axle lies along the normal, so the raw axle is kept.
    if (side.Normalize() == 0.0f)
        side = axleWS;
    w.sideWS = side;
    // This is perpendicular to both the side and the normal.
    w.forwardWS = Cross(side, w.contactNormal);
}

// Adds one of the axle's k wheels to its sums.
void AddToAxle(RaycastVehicle::AxleSums& a, const WheelInfo& w, const WheelBP& wb, float k)
{
    // Every wheel of the axle adds here, in contact or not. With k = 2, contact points at x = 1
    // and x = 3 give an axle point at x = 2.
    a.point += w.contactPoint * (1.0f / k);
    // forward and side are plain sums here; ApplyForces normalizes them once every wheel is in.
    a.forward += w.forwardWS;
    a.side += w.sideWS;
    a.maxImpulse += wb.friction * w.frictionFactor / k; // the axle's friction, times its load below
    a.resist += wb.viscosityFriction / k;               // per unit of load, times the load below
    // Torque over radius is the push at the tread's rim: 300 N m on a 0.5 m radius adds 600 N.
    a.drive += w.driveTorque / wb.radius;
    // One locked wheel locks the whole axle.
    a.locked |= w.locked;
    // The first wheel that has a ground body names the axle's ground.
    if (!a.ground)
        a.ground = w.groundBody;
}

} // namespace

qwVector3 TreadedVehicle::FacingNormal(const qwVector3& m, const qwVector3& u)
{
    // The hit normal is kept if it already opposes the cast and flipped if not. For u = (0,0,-1),
    // m = (0,0,1) gives a dot of -1, so m is kept.
    return Dot(m, u) < 0.0f ? m : -m;
}

qwVector3 TreadedVehicle::ContactVelocity(const qwVector3& v, const qwVector3& u, const qwVector3& n)
{
    const float p = Dot(u, n);
    // The negated test also sends a NaN dot product to the zero result.
    if (!(std::fabs(p) > kGrazing))
        return qwVector3();
    // This slides v along u until n.v is zero. For u = (0,0,-1), n = (0,0,1), v = (3,0,-2): p =
    // -1, n.v = -2, result = (3,0,0).
    return v - u * (Dot(n, v) / p);
}

void TreadedVehicle::UpdateWheelContacts(float h)
{
    // The snapshot is taken once, before the rays, so every wheel of this substep reads the same
    // chassis state.
    proxy_.pose = chassisPose_;
    proxy_.linearVelocity = chassisBody_->GetLinearVelocity();
    proxy_.angularVelocity = chassisBody_->GetAngularVelocity();
    proxy_.centerOfMass = TransformPoint(chassisPose_, chassisBody_->GetCenterOfMassLocal());
    proxy_.mass = chassisBody_->GetMass();

    RunWheelRays();
    const size_t n = wheels_.size();
    for (size_t i = 0; i < n; ++i) {
        WheelInfo& w = wheels_[i];
        const ClosestHitSegmentTest& ray = rays_[i];
        const float length = bp_.suspension->Get(int(i)).length;
        const float radius = bp_.wheels->Get(int(i)).radius;
        const qwVector3 start = ray.GetSegment().GetStart();
        qwVector3 u = ray.GetSegment().GetEnd() - start;
        const float l = u.Normalize();
        w.hardpointWS = start;
        w.directionWS = u;
        // Without a solver, a hit is handled like a miss.
        if (bp_.solver && ray.HasHit()) {
            const float t = ray.GetDistance();
            const qwVector3 normal = FacingNormal(ray.GetNormal(), u);
            w.inContact = true;
            w.hitDistance = t;
            w.wheelCenter = start + u * (t - radius);
            w.contactPoint = start + u * t;
            w.contactNormal = normal;
            w.frictionFactor = ray.GetBody()->GetFriction();
            w.groundBody = ray.GetBody();
            w.contactVelocity = ContactVelocity(proxy_.VelocityAt(start), u, normal);
            // With length 0.5, radius 0.4 and t = 0.7, t - radius = 0.3, so compression is 0.2 and
            // suspensionLength is 0.3. With t = 1.2, compression is 0 and the length clamps to
            // 0.5.
            w.compression = std::max(0.0f, length - (t - radius));
            w.suspensionLength = std::clamp(t - radius, 0.0f, length);
        } else {
            // On a miss, the wheel hangs at the ray's full length, the normal faces back up the
            // cast, and friction is zero.
            w.inContact = false;
            w.hitDistance = l;
            w.wheelCenter = start + u * (l - radius);
            w.contactPoint = ray.GetSegment().GetEnd();
            w.contactNormal = -u;
            w.frictionFactor = 0.0f;
            w.groundBody = nullptr;
            w.contactVelocity = proxy_.linearVelocity;
            w.compression = 0.0f;
            w.suspensionLength = length;
        }
    }
    // This second pass starts only after every wheel's contact state is filled.
    for (size_t i = 0; i < n; ++i)
        wheels_[i].suspensionForce = CalcSuspensionForce(int(i));
    // The brakes decide which treads are held before they spin.
    UpdateBrakes(h);
    UpdateTreadSpin(h);
}

// This reads proxy_, so it needs UpdateWheelContacts' snapshot of the same substep.
void TreadedVehicle::UpdateTreadSpin(float h)
{
    const CoordinateSystem& cs = GetCoordinateSystem();
    const qwVector3 forwardWS = Rotate(proxy_.pose.rotation, cs.forward);
    const qwVector3 sideWS = Rotate(proxy_.pose.rotation, cs.side);
    const float forwardSpeed = Dot(proxy_.linearVelocity, forwardWS);
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelInfo& w = wheels_[i];
        // A locked tread neither spins nor advances its angle.
        if (w.locked) {
            w.spin = 0.0f;
            continue;
        }
        const qwVector3& hp = bp_.suspension->Get(int(i)).hardpoint;
        float lateral = Dot(proxy_.VelocityAt(w.wheelCenter), sideWS);
        // Front left and rear right against rear left and front right: the two sides of the
        // machine get opposite signs.
        if ((hp.x > 0.0f && hp.y > 0.0f) || (hp.x < 0.0f && hp.y < 0.0f))
            lateral = -lateral;
        // Forward 2 m/s with lateral 0.5 m/s on a 0.5 m radius gives 5 rad/s. The flipped side
        // gives (2 - 0.5) / 0.5 = 3 rad/s.
        w.spin = (forwardSpeed + lateral) / bp_.wheels->Get(int(i)).radius;
        w.rotationAngle = WrapWheelAngle(w.rotationAngle + w.spin * h);
    }
}

void TreadedVehicle::ApplyForces(float h)
{
    UpdateEngine(h);

    AxleSums* axles = axles_;
    // AddToAxle accumulates, so both sums are reset each substep.
    axles[0] = axles[1] = AxleSums();
    int counts[2] = {0, 0};
    int contacts[2] = {0, 0};
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const int axle = bp_.wheels->Get(int(i)).axle;
        // axle is always 0 or 1 here, because the Wheels constructor clamps it.
        ++counts[axle];
        contacts[axle] += wheels_[i].inContact ? 1 : 0;
    }

    if (bp_.aerodynamics)
        chassisBody_->ApplyLinearImpulse(bp_.aerodynamics->CalcForce(*this) * h);

    const CoordinateSystem& cs = GetCoordinateSystem();
    float load[2] = {0.0f, 0.0f};
    float braking[2] = {0.0f, 0.0f};
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelInfo& w = wheels_[i];
        const WheelBP& wb = bp_.wheels->Get(int(i));
        w.steeringAngle = bp_.steering->GetWheelAngle(int(i));
        const qwQuaternion steer = SteeringTurn(w.steeringAngle, bp_.suspension->Get(int(i)).direction);
        if (RigidBody* body = wheelBodies_[i])
            body->SetTransform(w.wheelCenter,
                               Multiply(chassisPose_.rotation, Multiply(steer, AxisAngle(-w.rotationAngle, cs.side))));
        if (w.inContact)
            chassisBody_->ApplyImpulseAtPoint(w.contactNormal * (w.suspensionForce * h), w.hardpointWS);

        SetGroundDirections(w, ToWorldDirection(Rotate(steer, cs.side)));
        // counts[axle] is at least 1, since this wheel was counted above.
        AddToAxle(axles[wb.axle], w, wb, float(counts[wb.axle]));
        load[wb.axle] += w.suspensionForce;
        // Brakes hold against the motion rather than push, so they add to the resistance.
        braking[wb.axle] += w.brakeTorque / wb.radius;
    }

    int axlesInContact = 0;
    for (int axle = 0; axle < 2; ++axle) {
        AxleSums& a = axles[axle];
        a.forward.Normalize();
        a.side.Normalize();
        // maxImpulse becomes mean friction times load times h: 1.5 x 10000 N x 1/60 s = 250 N s.
        a.maxImpulse *= load[axle] * h;
        a.resist = a.resist * load[axle] + braking[axle];
        axlesInContact += contacts[axle] > 0 ? 1 : 0;
    }

    // Controllers see the finished axle sums but run before the friction solve.
    for (ExternalVehicleController* c : bp_.controllers)
        c->Apply(*this, h);

    AxleImpulse impulses[2];
    // A massless chassis gets no solve, so every impulse stays at AxleImpulse's default.
    if (chassisBody_->GetMass() > 0.0f)
        for (int axle = 0; axle < 2; ++axle)
            if (contacts[axle] > 0)
                impulses[axle] = SolveAxle(axles[axle], axlesInContact, h);

    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelInfo& w = wheels_[i];
        const int axle = bp_.wheels->Get(int(i)).axle;
        // The axle's impulse is split evenly over its wheels in contact. The 1 only prevents a
        // division by zero; those wheels are out of contact and get 0.
        const float share = contacts[axle] > 0 ? float(contacts[axle]) : 1.0f;
        w.forwardImpulse = w.inContact ? impulses[axle].forward / share : 0.0f;
        w.sideImpulse = w.inContact ? impulses[axle].side / share : 0.0f;
        // Every wheel of the axle takes its skid, in contact or not.
        w.skid = impulses[axle].skid;
    }
}

} // namespace kit
