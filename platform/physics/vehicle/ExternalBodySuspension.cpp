/*
 * Moves some suspension hardpoints with a second body. The constructor clamps a base offset per
 * wheel, and SetExternalBody registers this object as a listener so that a destroyed body clears
 * the pointer. Update then rewrites the inherited hardpoints each substep from points given in the
 * external body's frame; only wheels that have a point set are rewritten.
 */
#include "platform/physics/vehicle/ExternalBodySuspension.h"

#include "platform/physics/Tuning.h"
#include "platform/physics/vehicle/RaycastVehicle.h"

namespace kit {

namespace vt = tuning::vehicle;

ExternalBodySuspension::ExternalBodySuspension(const ExternalBodySuspensionBP& bp, int wheelCount)
    : DefaultSuspension(bp, wheelCount)
{
    // One base offset per wheel of the default suspension; a missing blueprint entry is the zero
    // vector.
    base_.resize(wheels_.size());
    for (size_t i = 0; i < base_.size(); ++i) {
        const qwVector3 p = i < bp.hardpoints.size() ? bp.hardpoints[i] : qwVector3();
        base_[i] =
            qwVector3(vt::Clamp(p.x, vt::kHardpoint), vt::Clamp(p.y, vt::kHardpoint), vt::Clamp(p.z, vt::kHardpoint));
    }
}

ExternalBodySuspension::~ExternalBodySuspension()
{
    // Detaches the listener from any followed body before this object goes away.
    SetExternalBody(nullptr);
}

void ExternalBodySuspension::SetExternalBody(RigidBody* body)
{
    if (body_)
        body_->RemoveListener(this);
    body_ = body;
    if (body_)
        body_->AddListener(this);
}

void ExternalBodySuspension::OnBodyRemoved(RigidBody& body)
{
    // Only the followed body clears the pointer; notices from other bodies are ignored.
    if (body_ == &body)
        body_ = nullptr;
}

void ExternalBodySuspension::SetExternalPoint(int wheel, const qwVector3& point)
{
    // Wheels beyond the vehicle's could never be read; the cap keeps a wild index from allocating.
    if (wheel < 0 || wheel >= vt::kMaxWheels)
        return;
    if (points_.size() <= size_t(wheel))
        points_.resize(size_t(wheel) + 1);
    points_[size_t(wheel)] = point;
}

void ExternalBodySuspension::Update(RaycastVehicle& vehicle, float)
{
    RigidBody* chassis = vehicle.GetChassisBody();
    if (!body_ || !chassis)
        return;
    const Transform external = body_->GetTransform();
    const Transform own = chassis->GetTransform();
    const qwQuaternion toChassis = Conjugate(own.rotation);
    // Bounded by both lists, so wheels without a point keep their hardpoint and points beyond the
    // wheel count are ignored.
    for (size_t i = 0; i < points_.size() && i < hardpoints_.size(); ++i) {
        const qwVector3 world = TransformPoint(external, points_[i]);
        // The world offset from the chassis position, turned by the inverse chassis rotation,
        // gives chassis-frame coordinates; the base offset is then added.
        hardpoints_[i] = Rotate(toChassis, world - own.position) + base_[i];
    }
}

} // namespace kit
