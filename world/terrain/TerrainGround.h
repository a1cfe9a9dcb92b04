#pragma once
// What a jobsite's ground is made of, as the physics sees it: shared with the tools and tests that
// drive a machine on ground of their own, so a tyre grips there as it grips on a jobsite.

namespace terrain {

// The friction of the terrain's body; a wheel's grip is its tyre's friction times this.
inline constexpr float kGroundFriction = 1.0f;

} // namespace terrain
