#pragma once
// The rule for every consumer of a frame time (the frame, the physics world, the camera, the
// particles): a NaN or negative time counts as 0, so a clock hiccup can never run time backwards
// or poison a simulation with NaN.

namespace qw {

inline float SafeFrameTime(float seconds)
{
    return seconds > 0.0f ? seconds : 0.0f;
}
inline double SafeFrameTime(double seconds)
{
    return seconds > 0.0 ? seconds : 0.0;
}

} // namespace qw
