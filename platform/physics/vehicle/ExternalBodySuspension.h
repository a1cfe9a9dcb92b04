#pragma once
// A suspension whose hardpoints ride on another body: the front wheels of a loader that folds in
// the middle hang from its front frame. Each wheel given an external point takes, every substep,
// that point carried from the external body's frame into the chassis frame plus its own base
// hardpoint; the others keep the default suspension's hardpoints.

#include <vector>

#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/Suspension.h"

namespace kit {

struct ExternalBodySuspensionBP : DefaultSuspensionBP
{
    // One per wheel; a missing one is the zero vector.
    std::vector<qwVector3> hardpoints;
};

class ExternalBodySuspension : public DefaultSuspension, public BodyListener
{
public:
    ExternalBodySuspension(const ExternalBodySuspensionBP& bp, int wheelCount);
    ~ExternalBodySuspension() override;

    void Update(RaycastVehicle& vehicle, float h) override;

    // Not owned; the suspension stops following a body that is destroyed (or null).
    void SetExternalBody(RigidBody* body);
    RigidBody* GetExternalBody() const { return body_; }
    // Grows the list with zero vectors up to wheel; a negative wheel changes nothing.
    void SetExternalPoint(int wheel, const qwVector3& point);
    const std::vector<qwVector3>& GetExternalPoints() const { return points_; }
    const std::vector<qwVector3>& GetBaseHardpoints() const { return base_; }

private:
    void OnBodyRemoved(RigidBody& body) override;
    RigidBody* body_ = nullptr;
    std::vector<qwVector3> points_;
    std::vector<qwVector3> base_;
};

} // namespace kit
