#pragma once
// A value that runs linearly from one number to another over a span of time and holds still
// outside it: GUI moves and the credits scroll are made of these.

struct guiTimeRamp
{
    guiTimeRamp() = default;
    guiTimeRamp(float startTime, float endTime, float startValue, float endValue)
        : startTime(startTime), endTime(endTime), startValue(startValue), endValue(endValue)
    {
    }

    // The value at time t, with t clamped to the span. A span of zero or less (a move of no
    // duration) is a step to the end value at its start instead of a division by zero.
    float Evaluate(float t) const;

    float startTime = 0.0f;
    float endTime = 0.0f;
    float startValue = 0.0f;
    float endValue = 0.0f;
};
