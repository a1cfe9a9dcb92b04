/*
 * Turns a trail into a jagged bolt. OnCreate derives the trail's widths, tapers, colours and
 * length from the bolt's width and span, lets the trail's own creation build its buffer and
 * material, then lays out the first bolt. Regenerate adds the start, the jittered inner points and
 * the end as trail points. Update counts down and, once the countdown falls below zero, clears the
 * points, lays them out again and picks a new interval around the base one.
 */
#include "render/effects/qwEffectBolt.h"

#include <algorithm>

#include "platform/gfx/Device.h"
#include "render/math/Matrix.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwFrameTime.h"
#include "services/base/qwRandom.h"

qwEffectBolt::qwEffectBolt() : qwEffectBolt(qwEffectBoltParams{}) {}

qwEffectBolt::qwEffectBolt(const qwEffectBoltParams& params) : bolt_(params) {}

qwEffectBolt::~qwEffectBolt() = default;

void qwEffectBolt::OnCreate()
{
    const float w = bolt_.width;
    // Every trail width is a multiple of the bolt's width: with width 1, pass 0 is 8 wide with
    // 2-unit tapers and pass 1 is 2 wide.
    params_.width = 8.0f * w;
    params_.endWidth = 8.0f * w;
    params_.taperIn = 2.0f * w;
    params_.taperOut = 2.0f * w;
    params_.secondWidth = 2.0f * w;
    params_.colorAStart = colorA_ = {0.0f, 0.0f, 1.0f, 1.0f};
    params_.edgeFade = 0.8f;
    params_.colorBStart = colorB_ = {1.0f, 1.0f, 1.0f, 1.0f};
    params_.merge = false;
    params_.clip = true;
    // The clip length equals the span, so the ribbon stops at the end point.
    params_.length = (bolt_.end - bolt_.start).Length();
    qwEffectBatch::OnCreate();
    Regenerate();
}

void qwEffectBolt::Regenerate()
{
    math::Matrix view = math::Identity();
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (gfx::Device* device = gm ? gm->GetDevice() : nullptr)
        device->GetTransform(gfx::ts::View, &view);
    const qwVector3 right = qwVector3(view.m[0][0], view.m[1][0], view.m[2][0]).Normalized();
    const qwVector3 up = qwVector3(view.m[0][1], view.m[1][1], view.m[2][1]).Normalized();
    const qwVector3 span = bolt_.end - bolt_.start;
    const float length = span.Length();
    const qwVector3 direction = span.Normalized();
    // Across the line and across the line of sight.
    const qwVector3 across = Cross(Cross(right, up), direction).Normalized();

    AddPoint(bolt_.start);
    // Inner points the trail would drop again at once (more segments than it keeps points) are
    // not laid out, so a huge segment count cannot stall the frame.
    const std::int64_t segments = bolt_.segments;
    const std::int64_t kept = std::max<std::int64_t>(params_.maxPoints, 0);
    // With segments 5 and maxPoints 10, i runs from 1 to 4, giving four inner points. With
    // segments 50, i starts at 41, giving nine inner points, which keeps the layout near the point
    // limit.
    for (std::int64_t i = std::max<std::int64_t>(1, segments - kept + 1); i < segments; ++i) {
        const float r = static_cast<float>(RandomUnit());
        const float along = static_cast<float>(i) / static_cast<float>(segments) * length;
        // The offset is jitter × r − jitter / 2, centred on the line: with jitter 25, r = 0.2
        // gives −7.5.
        AddPoint(bolt_.start + direction * along + across * (bolt_.jitter * r - bolt_.jitter / 2.0f));
    }
    AddPoint(bolt_.end);
}

bool qwEffectBolt::Update(qwUpdateContext& ctx)
{
    // The countdown starts at 0, so the first update with positive elapsed time lays the bolt out
    // again.
    countdown_ -= qw::SafeFrameTime(ctx.frameTime);
    if (countdown_ < 0.0f) {
        // The points are cleared first; otherwise the new layout would be pushed in front of the
        // old points.
        ClearPoints();
        Regenerate();
        const float r = static_cast<float>(RandomUnit());
        // With interval 0.1 and spread 0.1, r = 0.5 gives 0.1 s and r = 0 gives 0.05 s.
        countdown_ = bolt_.interval + r * bolt_.intervalSpread - bolt_.intervalSpread / 2.0f;
    }
    return true;
}
