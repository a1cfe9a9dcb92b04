#pragma once
// The raycast vehicle of the tracked machines. Its wheels stand for the treads: each one's spin
// follows the chassis' forward speed plus, per side, the sideways speed its yaw gives, so the two
// treads turn against each other while the machine turns on the spot. Contacts and forces are its
// own passes; suspension, brakes, engine and the axle friction solve are the raycast vehicle's.

#include "platform/physics/vehicle/RaycastVehicle.h"

namespace kit {

class TreadedVehicle : public RaycastVehicle
{
public:
    using RaycastVehicle::RaycastVehicle;

    // Below this |suspension direction . contact normal| a contact is taken as grazing and gets no
    // contact velocity.
    static constexpr float kGrazing = 0.1f;

    // The contact normal from the hit normal m, facing back along the cast direction u.
    static qwVector3 FacingNormal(const qwVector3& m, const qwVector3& u);
    // The chassis velocity v at the hardpoint slid along the cast direction u into the contact plane
    // of normal n; zero when the contact grazes (|u . n| <= kGrazing).
    static qwVector3 ContactVelocity(const qwVector3& v, const qwVector3& u, const qwVector3& n);

    // The axle's sums of the last substep, as the friction solve took them.
    const AxleSums& GetAxle(int axle) const { return axles_[axle == 1 ? 1 : 0]; }

protected:
    void UpdateWheelContacts(float h) override;
    void ApplyForces(float h) override;

private:
    // The chassis state every wheel of one substep reads.
    struct ChassisProxy
    {
        Transform pose;
        qwVector3 linearVelocity;
        qwVector3 angularVelocity;
        qwVector3 centerOfMass; // world
        float mass = 0.0f;
        qwVector3 VelocityAt(const qwVector3& point) const
        {
            return linearVelocity + Cross(angularVelocity, point - centerOfMass);
        }
    };
    void UpdateTreadSpin(float h);

    ChassisProxy proxy_;
    AxleSums axles_[2];
};

} // namespace kit
