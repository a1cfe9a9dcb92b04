#pragma once
// A jagged bolt between two points: a trail whose points are laid along the line with random
// offsets across the view and laid out again at random intervals. The trail's width, tapers and
// colours come from the bolt's width when it is created.

#include <cstdint>

#include "render/math/qwVector3.h"
#include "render/effects/qwEffectBatch.h"

struct qwEffectBoltParams
{
    qwVector3 start;
    qwVector3 end;
    float width = 1.0f;
    std::int32_t segments = 5;
    float jitter = 25.0f;  // the largest offset across the line, end to end
    float interval = 0.1f; // seconds between new layouts
    float intervalSpread = 0.1f;
};

class qwEffectBolt : public qwEffectBatch
{
public:
    qwEffectBolt();
    explicit qwEffectBolt(const qwEffectBoltParams& params);
    ~qwEffectBolt() override;

    // Counts down and lays the bolt out again when the countdown runs out; the points do not age.
    bool Update(qwUpdateContext& ctx) override;
    void OnCreate() override;

    // Start, the segments' inner points offset across the view, end.
    void Regenerate();

    const qwEffectBoltParams& GetBoltParams() const { return bolt_; }
    float GetCountdown() const { return countdown_; }

private:
    qwEffectBoltParams bolt_;
    float countdown_ = 0.0f;
};
