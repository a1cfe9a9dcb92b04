/*
 * Builds a SuspensionComponent from its blueprint, with one entry per wheel up to the clamped
 * wheel count. Wheels the blueprint lacks take zeroed defaults pointing down. Every length,
 * strength, damping and hardpoint coordinate is clamped to its tuning range, and each direction is
 * made a unit vector. The hardpoints are also copied into hardpoints_.
 */
#include "platform/physics/vehicle/Suspension.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Tuning.h"

namespace kit {

namespace vt = tuning::vehicle;

SuspensionComponent::SuspensionComponent(const DefaultSuspensionBP& bp, int wheelCount)
    : maxCompVel_(vt::Clamp(bp.maxSuspCompVel, vt::kCompressionVelocity))
{
    const size_t n = size_t(std::clamp(wheelCount, 0, vt::kMaxWheels));
    // These defaults then go through the same clamps as the blueprint's wheels.
    wheels_.assign(n, SuspensionWheelBP{0.0f, 0.0f, 0.0f, 0.0f, {}, {0.0f, 0.0f, -1.0f}});
    for (size_t i = 0; i < n && i < bp.wheels.size(); ++i)
        wheels_[i] = bp.wheels[i];
    hardpoints_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        SuspensionWheelBP& w = wheels_[i];
        w.length = vt::Clamp(w.length, vt::kSuspensionLength);
        w.strength = vt::Clamp(w.strength, vt::kStrength);
        w.dampingCompression = vt::Clamp(w.dampingCompression, vt::kDamping);
        w.dampingRelaxation = vt::Clamp(w.dampingRelaxation, vt::kDamping);
        w.hardpoint = qwVector3(vt::Clamp(w.hardpoint.x, vt::kHardpoint), vt::Clamp(w.hardpoint.y, vt::kHardpoint),
                                vt::Clamp(w.hardpoint.z, vt::kHardpoint));
        qwVector3 d = w.direction;
        // A non-finite or zero-length direction falls back to straight down along -z.
        if (!IsFinite(d) || d.Normalize() == 0.0f)
            d = qwVector3(0.0f, 0.0f, -1.0f);
        w.direction = d;
        hardpoints_[i] = w.hardpoint;
    }
}

} // namespace kit
