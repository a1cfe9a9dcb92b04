#include "render/effects/qwEffectBatch.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Device.h"
#include "render/math/Matrix.h"
#include "render/billboard/qwBillboardVertexBuffer.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwFrameTime.h"

namespace {

// A merge keeps the newest point moving while the new position stays within about 14 degrees of
// the trail's direction.
constexpr float kMergeCosine = 0.97f;
// Below this share of the nominal length the taper pair takes the width of its segment's far end.
constexpr float kShortTrailRatio = 0.25f;

std::uint32_t PackColor(const qwColorRGBA& c, float alpha)
{
    return qwColorRGBA{c.r, c.g, c.b, alpha}.ToARGB();
}

qwColorRGBA Mix(const qwColorRGBA& a, const qwColorRGBA& b, float f)
{
    return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b), a.a + f * (b.a - a.a)};
}

} // namespace

qwEffectBatch::qwEffectBatch() : qwEffectBatch(qwEffectBatchParams{}) {}

qwEffectBatch::qwEffectBatch(const qwEffectBatchParams& params)
    : params_(params), colorA_(params.colorAStart), colorB_(params.colorBStart)
{
    scratch_.resize(GetBufferCapacity() / 2);
}

qwEffectBatch::~qwEffectBatch() = default;

std::uint32_t qwEffectBatch::GetBufferCapacity() const
{
    // A pair for every point and one for the taper, then the mirror, for each of the two passes.
    const std::uint64_t pairs = static_cast<std::uint64_t>(std::max(params_.maxPoints, 0)) + 1;
    const std::uint64_t pass = std::min<std::uint64_t>(pairs * 2, MaxPassVertices);
    return static_cast<std::uint32_t>(pass * 2 * 2);
}

// ---------------------------------------------------------------- device objects

void qwEffectBatch::OnCreate()
{
    OnRestore();
    material_.blend = true;
    material_.blendMode = 0;
    material_.sorted = true;
    material_.ambientFromVertexColor = true;
    material_.lighting = false;
    material_.cull = false;
    material_.ClearTextureStages();
    material_.AddTextureStageByName("", false, 1, 0, 0, false, false);
    anchored_ = false;
}

void qwEffectBatch::OnRestore()
{
    if (vertexBuffer_)
        return;
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    vertexBuffer_ =
        std::make_unique<qwBillboardVertexBuffer>(gm ? gm->GetDevice() : nullptr, GetBufferCapacity(), VertexFormat);
}

void qwEffectBatch::OnInvalidate()
{
    vertexBuffer_.reset();
}

// ---------------------------------------------------------------- points

bool qwEffectBatch::AddPoint(const qwVector3& position)
{
    if (params_.merge && count_ > 2) {
        if (!anchored_) {
            anchor_ = PointAt(0).position;
            anchored_ = true;
        }
        const qwVector3 fromAnchor = position - anchor_;
        const qwVector3 along = PointAt(0).position - PointAt(1).position;
        const bool needed = fromAnchor.Length() > params_.mergeDistance ||
                            std::fabs(Dot(fromAnchor.Normalized(), along.Normalized())) < kMergeCosine;
        if (!needed) {
            PointAt(0).position = position;
            return false;
        }
        PointAt(0).position = anchor_;
        anchored_ = false;
    }
    PushNewest(position);
    return true;
}

void qwEffectBatch::PushNewest(const qwVector3& position)
{
    if (params_.maxPoints <= 0)
        return; // it would be dropped at once
    const auto maxPoints = static_cast<std::uint32_t>(params_.maxPoints);
    // The oldest points go first, so the push below never needs more than the maximum.
    if (count_ >= maxPoints)
        count_ = maxPoints - 1;
    if (count_ == ring_.size()) {
        const std::size_t size = std::min<std::size_t>(maxPoints, std::max<std::size_t>(4, ring_.size() * 2));
        std::vector<Point> grown(size);
        for (std::uint32_t i = 0; i < count_; ++i)
            grown[i] = PointAt(i);
        ring_.swap(grown);
        head_ = 0;
    }
    head_ = static_cast<std::uint32_t>((head_ + ring_.size() - 1) % ring_.size());
    ring_[head_] = {position, 0.0f};
    ++count_;
}

void qwEffectBatch::ClearPoints()
{
    count_ = 0;
    head_ = 0;
    // An anchor left from the cleared points would pull the next trail's newest point back to it.
    anchored_ = false;
}

// ---------------------------------------------------------------- update

bool qwEffectBatch::Update(qwUpdateContext& ctx)
{
    const float t = qw::SafeFrameTime(ctx.frameTime);
    if (params_.colorFade) {
        fadeClock_ += t;
        // A fade time of 0 or below reaches the end colours at once.
        float f = params_.fadeTime > 0.0f ? fadeClock_ / params_.fadeTime : 1.0f;
        f = f < 1.0f ? f : 1.0f;
        colorA_ = Mix(params_.colorAStart, params_.colorAEnd, f);
        colorB_ = Mix(params_.colorBStart, params_.colorBEnd, f);
    }
    if (params_.ageing) {
        for (std::uint32_t i = 0; i < count_; ++i)
            PointAt(i).age += t;
        // Points are added at the front, so ages only grow towards the oldest.
        while (count_ > 0 && PointAt(count_ - 1).age > params_.pointLife)
            --count_;
    }
    if (count_ == 0 && params_.removeWhenEmpty) {
        if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance())
            gm->QueueRemoval(this);
    }
    return true;
}

// ---------------------------------------------------------------- drawing

float qwEffectBatch::WidthAt(float d, int pass) const
{
    const float L = measuredLength_;
    const float o = params_.taperOut;
    const float g = params_.taperIn;
    float h = params_.width;
    float e = o == 0.0f ? params_.width : params_.endWidth;
    if (pass != 0) {
        h = params_.secondWidth;
        // The second pass narrows in the same proportion as the first; a first pass without width
        // gives no proportion, so it keeps the end width.
        if (o == 0.0f)
            e = params_.secondWidth;
        else if (params_.width != 0.0f)
            e = params_.endWidth * params_.secondWidth / params_.width;
    }
    if (d <= g)
        return g == 0.0f ? h / 2.0f : h * d / g / 2.0f;
    const float middleEnd = L - o;
    if (d <= middleEnd)
        return (e + (1.0f - (d - g) / (middleEnd - g)) * (h - e)) / 2.0f;
    if (!(o > 0.0f))
        return 0.0f;
    return e * std::max(0.0f, 1.0f - (d - middleEnd) / o) / 2.0f;
}

std::uint32_t qwEffectBatch::WalkPass(int pass, const qwVector3& right)
{
    const qwColorRGBA& color = pass == 0 ? colorA_ : colorB_;
    const float length = params_.length;
    const float taperIn = params_.taperIn;
    const auto limit = static_cast<std::uint32_t>(scratch_.size() / 2);
    Vertex* const out = scratch_.data() + std::size_t{limit} * static_cast<std::size_t>(pass);
    std::uint32_t n = 0;
    auto pair = [&](const qwVector3& p, float half, float edgeAlpha, float centreAlpha) {
        if (n + 2 > limit)
            return false;
        const qwVector3 edge = p - right * half;
        out[n++] = {edge.x, edge.y, edge.z, PackColor(color, edgeAlpha)};
        out[n++] = {p.x, p.y, p.z, PackColor(color, centreAlpha)};
        return true;
    };

    const float full = color.a * alphaScale_;
    pair(PointAt(0).position, WidthAt(0.0f, pass), full, full);
    float d = 0.0f;
    for (std::uint32_t i = 0; i + 1 < count_; ++i) {
        const qwVector3 a = PointAt(i).position;
        qwVector3 b = PointAt(i + 1).position;
        const qwVector3 direction = (b - a).Normalized();
        float s = (b - a).Length();
        const bool cut = params_.clip && d + s >= length;
        if (cut) {
            s = std::max(length - d, 0.0f);
            b = a + direction * s;
        }
        float centre = full;
        if (params_.fadeAlong)
            centre *= length > 0.0f ? qwColor::Clamp(1.0f - (d + s) / length) : 0.0f;
        const float edge = centre * (1.0f - params_.edgeFade);
        if (!cut && d < taperIn && taperIn < d + s) {
            float half = WidthAt(taperIn, pass);
            // A trail shorter than its nominal length narrows its taper with it.
            const float ratio = length > 0.0f ? measuredLength_ / length : 1.0f;
            if (ratio < kShortTrailRatio)
                half = WidthAt(d + s, pass);
            else if (ratio <= 1.0f)
                half *= ratio;
            if (!pair(a + direction * (taperIn - d), half, edge, centre))
                break;
        }
        if (!pair(b, WidthAt(d + s, pass), edge, centre))
            break;
        d += s;
        if (cut)
            break;
    }
    measuredLength_ = d;
    return n;
}

bool qwEffectBatch::Render(qwRenderContext& ctx)
{
    if (count_ < 2 || !vertexBuffer_ || !ctx.device || !ctx.manager)
        return true;
    gfx::Device* device = ctx.device;
    qwGraphicsManager& gm = *ctx.manager;
    gm.FlushDrawBatch();
    material_.Apply(gm);
    gm.SetVertexShader(VertexFormat);
    device->SetStreamSource(0, vertexBuffer_->GetD3DBuffer(), vertexBuffer_->GetStride());
    math::Matrix view = math::Identity();
    device->GetTransform(gfx::ts::View, &view);
    const qwVector3 right = qwVector3(view.m[0][0], view.m[1][0], view.m[2][0]).Normalized();
    device->SetTransform(gfx::ts::World, world_);

    // Both passes are walked before the lock, so it takes only the vertices they write, behind
    // those of the draws before: the device sends those alone and discards only a full buffer.
    const std::uint32_t capacity = vertexBuffer_->GetCapacity();
    const std::size_t half = scratch_.size() / 2;
    std::uint32_t passCount[2] = {};
    std::uint32_t total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !(params_.secondWidth > 0.0f))
            break;
        // Whole pairs, each with its mirror, as far as the buffer goes.
        const std::uint32_t n = std::min(WalkPass(pass, right), (capacity - total) / 4 * 2);
        passCount[pass] = 2 * n;
        total += 2 * n;
    }
    if (total == 0)
        return true;
    std::uint32_t first = 0;
    auto* out = reinterpret_cast<Vertex*>(vertexBuffer_->Lock(total, first));
    if (!out)
        return true;
    std::uint32_t passFirst[2] = {};
    std::uint32_t written = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t n = passCount[pass] / 2;
        const Vertex* walked = scratch_.data() + half * static_cast<std::size_t>(pass);
        passFirst[pass] = first + written;
        for (std::uint32_t i = 0; i < n; ++i)
            out[written + i] = walked[i];
        // The way back: every vertex from the last to the first, the edges on the other side.
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t k = n - 1 - i;
            Vertex v = walked[k];
            if (k % 2 == 0) {
                const Vertex& centre = walked[k + 1];
                v.x = 2.0f * centre.x - v.x;
                v.y = 2.0f * centre.y - v.y;
                v.z = 2.0f * centre.z - v.z;
            }
            out[written + n + i] = v;
        }
        written += 2 * n;
    }
    vertexBuffer_->Unlock();
    for (int pass = 0; pass < 2; ++pass) {
        if (passCount[pass] < 4)
            continue;
        const std::uint32_t triangles = passCount[pass] - 3;
        device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, passFirst[pass], triangles);
        qwGraphicsManager::AddTrianglesDrawn(triangles);
    }
    return true;
}
