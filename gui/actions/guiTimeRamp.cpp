/*
 * Interpolates linearly with the fraction clamped to 0..1: times 2..4 and values 0..10 give 5 at t
 * 3, 0 before 2 and 10 after 4.
 */
#include "gui/actions/guiTimeRamp.h"

#include <algorithm>

float guiTimeRamp::Evaluate(float t) const
{
    const float span = endTime - startTime;
    if (!(span > 0.0f))
        return t < startTime ? startValue : endValue;
    const float f = std::clamp((t - startTime) / span, 0.0f, 1.0f);
    return startValue + (endValue - startValue) * f;
}
