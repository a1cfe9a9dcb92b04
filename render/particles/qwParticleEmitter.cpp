/*
 * Runs a particle effect. A fixed pool of particles is threaded into a free list and a live list
 * through each particle's next pointer, and Spawn moves particles from the free list to the live
 * one. Update moves, ages, collides and animates the live particles and returns dead ones to the
 * free list. Render writes one quad per particle into a dynamic vertex buffer, drawn through a
 * fixed index buffer as queued transparent draws, one per texture frame. Both lists point into
 * pool_, so every rebuild of the pool relinks them and drops every live particle. A device loss
 * frees buffers and pool and pauses emission; the restore rebuilds both and resumes it.
 */
#include "render/particles/qwParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/Device.h"
#include "render/math/qwMath.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTextureCache.h"
#include "render/pools/qwVertexBuffer.h"
#include "services/base/qwRandom.h"

namespace {

// A function-local static, made on first use and shared by every emitter without a callback of its
// own; SetDefaultCollisionCallback replaces it for all of them at once.
qwParticlePositionCallback& DefaultPositionCallback()
{
    static qwParticlePositionCallback callback;
    return callback;
}

float Unit()
{
    // RandomUnit's double narrowed to float.
    return static_cast<float>(RandomUnit());
}

// base + r s - s/2: one draw whatever the spread, so a seeded run repeats.
float Spread(float base, float spread)
{
    // With base 2, spread 1 and a draw of 0.25 this gives 2 + 0.25 - 0.5 = 1.75; a spread of 0
    // returns the base but still uses up a draw.
    return base + Unit() * spread - spread * 0.5f;
}

// Frame times that cannot be used move nothing.
float UsableTime(float t)
{
    // A NaN, infinite, zero or negative time such as -0.016 becomes 0.
    return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

std::int32_t ClampedMax(std::int32_t n)
{
    // A negative size gives an empty pool; anything above MaxPoolSize is cut to it.
    return std::clamp(n, 0, qwParticleEmitter::MaxPoolSize);
}

// One vertex in the buffer: position, packed colour, then one u, v pair. The assertion keeps the
// struct's size equal to the stride Render gives the device.
struct ParticleVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == qwParticleEmitter::VertexSize);

// A particle's quad facing along right and up (turned by its spin where it spins); a shaded
// spinning particle is as bright as its face points up or down.
void WriteQuad(ParticleVertex* quad, const qwParticle& p, qwVector3 r, qwVector3 u, bool spinning, bool shaded)
{
    float brightness = 1.0f;
    if (spinning) {
        const math::Quaternion q =
            math::QuaternionMultiply(math::QuaternionRotationAxis(p.spinAxis, p.spinAngle), p.baseOrientation);
        // The spin about the particle's axis is combined with its base orientation, and both quad
        // axes are turned by the result.
        const math::Matrix m = math::RotationQuaternion(q);
        r = math::TransformNormal(r, m);
        u = math::TransformNormal(u, m);
        if (shaded)
            brightness = std::fabs(Cross(r, u).y);
    }
    const qwVector3 rs = r * p.size;
    const qwVector3 us = u * p.size;
    // Brightness scales alpha too, so a shaded particle turned edge-on fades as well as darkens.
    const std::uint32_t color =
        qwColorRGBA{p.color.r * brightness, p.color.g * brightness, p.color.b * brightness, p.color.a * brightness}
            .ToARGB();
    // Corners run +r+u, +r-u, -r-u, -r+u with the u, v pairs below, so size is half the quad's
    // width: size 1 gives a 2-by-2 quad. CreateBuffers' indices 0-1-2 and 0-2-3 split it into two
    // triangles.
    const qwVector3 corners[4] = {p.position + rs + us, p.position + rs - us, p.position - rs - us,
                                  p.position - rs + us};
    const float uv[4][2] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
    for (int k = 0; k < 4; ++k)
        quad[k] = {corners[k].x, corners[k].y, corners[k].z, color, uv[k][0], uv[k][1]};
}

} // namespace

// ---------------------------------------------------------------- parameters

qwParticleEmitterParams::qwParticleEmitterParams()
{
    const float half = qwHalfPi * 0.5f;
    reservedRotation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

qwParticleEmitterParams::qwParticleEmitterParams(const qwParticleEmitterParams&) = default;
qwParticleEmitterParams& qwParticleEmitterParams::operator=(const qwParticleEmitterParams&) = default;
qwParticleEmitterParams::~qwParticleEmitterParams() = default;

// ---------------------------------------------------------------- construction

qwParticleEmitter::qwParticleEmitter() : qwParticleEmitter(std::string(), nullptr) {}

qwParticleEmitter::qwParticleEmitter(const std::string& textureName, const qwParticleEmitterParams* params)
{
    // Without params the defaults stand. The texture name given here always replaces the one in
    // params, and the pool is built now while the buffers wait for OnCreate.
    if (params)
        params_ = *params;
    params_.textureName = textureName;
    params_.maxParticles = ClampedMax(params_.maxParticles);
    emitting_ = params_.emitting;
    BuildPool();
}

qwParticleEmitter::~qwParticleEmitter() = default;

void qwParticleEmitter::SetDefaultCollisionCallback(qwParticlePositionCallback callback)
{
    DefaultPositionCallback() = std::move(callback);
}

void qwParticleEmitter::SetParams(const qwParticleEmitterParams& params)
{
    // Read before params_ is overwritten below, since the pool is rebuilt only when the size
    // changes.
    const std::int32_t oldMax = params_.maxParticles;
    // An emitter set up again for the textures it has keeps its stages: a pooled effect restarted
    // with its own settings looks nothing up and allocates nothing.
    // A texture that did not load is not looked for again either: the emitter remembers that its
    // stages were set up, not only what they hold.
    const bool sameTextures = texturesSetUp_ && UsesTexturesOf(params);
    // The copy below assigns the texture list's names one by one when both lists are as long:
    // strings this emitter held before lend their storage, so an emitter moving between effects
    // with lists of different lengths allocates nothing once it has held each length.
    std::vector<std::string>& names = params_.textureList;
    // With three names held and one wanted, two move to the spares; asking for three again takes
    // them back, and the assignment then reuses their storage.
    while (names.size() > params.textureList.size()) {
        spareNames_.push_back(std::move(names.back()));
        names.pop_back();
    }
    while (names.size() < params.textureList.size()) {
        names.emplace_back();
        if (!spareNames_.empty()) {
            names.back().swap(spareNames_.back());
            spareNames_.pop_back();
        }
    }
    // Room for every name of the longest list is made while that list is taken, so giving names up
    // later, whenever the effects come round, never grows the spares.
    if (spareNames_.capacity() < names.size())
        spareNames_.reserve(names.size());
    params_ = params;
    params_.maxParticles = ClampedMax(params_.maxParticles);
    emitting_ = params_.emitting;
    if (!sameTextures)
        SetupTextures();
    // Only a change of size rebuilds the pool, which drops every live particle. Buffers are remade
    // only if they exist; an emitter not yet created, or invalidated, gets them from OnRestore.
    if (params_.maxParticles != oldMax) {
        BuildPool();
        if (vertices_ || indices_)
            CreateBuffers();
    }
    // Runs on every call, so with randomAxis each particle, live or free, draws a new spin axis.
    InitOrientations();
}

bool qwParticleEmitter::UsesTexturesOf(const qwParticleEmitterParams& params) const
{
    return params_.textureMode == params.textureMode && params_.textureName == params.textureName &&
           params_.textureList == params.textureList;
}

std::int32_t qwParticleEmitter::GetParticleCount() const
{
    std::int32_t n = 0;
    // Walks the live list, so the cost grows with the number of live particles.
    for (const qwParticle* p = liveHead_; p; p = p->next)
        ++n;
    return n;
}

void qwParticleEmitter::SetTextureFiltering(std::int32_t mode)
{
    // Kept for stages added later and applied to the stages already there.
    filterMode_ = mode;
    for (std::uint32_t i = 0; i < material_.GetStageCount(); ++i)
        material_.SetStageFilter(i, mode);
}

void qwParticleEmitter::SetBlendMode(std::int32_t mode)
{
    material_.blendMode = mode;
}

void qwParticleEmitter::SetNearSkip(bool on, float band)
{
    nearSkip_ = on;
    nearSkipBand_ = band;
}

void qwParticleEmitter::Restart(const qwParticleEmitterParams& params)
{
    // FillPool relinks every particle as free, which drops the old live list; emission restarts
    // with an empty accumulator before the new settings apply, and those may rebuild the pool
    // again.
    FillPool();
    liveHead_ = nullptr;
    liveCount_ = 0;
    accumulator_ = 0.0f;
    state_ = Running;
    restartAfterReset_ = false;
    SetParams(params);
}

void qwParticleEmitter::StopEmitting()
{
    // Live particles go on moving and dying, and a device loss will no longer turn emission back
    // on.
    emitting_ = false;
    restartAfterReset_ = false;
}

std::uint32_t qwParticleEmitter::GetBufferQuads() const
{
    // Never fewer than MinBufferQuads, even for an empty pool.
    return static_cast<std::uint32_t>(std::max(MinBufferQuads, params_.maxParticles));
}

// ---------------------------------------------------------------- device objects and the pool

void qwParticleEmitter::OnCreate()
{
    // OnRestore makes buffers and pool first; SetupTextures then runs here whatever stages were
    // set up before.
    OnRestore();
    material_.sorted = params_.noAlphaTest;
    material_.lighting = false;
    material_.ambientFromVertexColor = true;
    material_.blend = true;
    material_.blendMode = 1;
    SetupTextures();
    if (params_.oriented)
        material_.cull = false;
}

void qwParticleEmitter::OnRestore()
{
    CreateBuffers();
    BuildPool();
    InitOrientations();
    // Emission stopped by OnInvalidate resumes here; an emitter already stopped before the loss
    // stays stopped.
    if (restartAfterReset_) {
        restartAfterReset_ = false;
        emitting_ = true;
    }
}

void qwParticleEmitter::OnInvalidate()
{
    // Only an emitter that is emitting at the loss is marked to resume.
    if (emitting_) {
        restartAfterReset_ = true;
        emitting_ = false;
    }
    ReleaseBuffers();
    FreePool();
}

void qwParticleEmitter::CreateBuffers()
{
    ReleaseBuffers();
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    gfx::Device* device = gm ? gm->GetDevice() : nullptr;
    const std::uint32_t quads = GetBufferQuads();
    // Both buffers are sized for GetBufferQuads quads, four vertices and six indices each.
    vertices_ = std::make_unique<qwDynamicVertexBuffer>(device, VertexFormat, quads * 4, gfx::Pool::Default);
    indices_ = std::make_unique<qwPoolIndexBuffer>(device, quads * 6, gfx::Pool::Default);
    std::uint32_t first = 0;
    std::uint32_t count = quads * 6;
    indices_->SetPosition(0);
    std::uint8_t* data = indices_->Lock(count, first, 0);
    if (!data)
        return;
    auto* out = reinterpret_cast<std::uint16_t*>(data);
    // Quad i uses vertices 4i to 4i+3 as triangles (b, b+1, b+2) and (b, b+2, b+3): quad 2 gives
    // 8,9,10,8,10,11. The index buffer is filled only here; Render rewrites only vertices.
    for (std::uint32_t i = 0; i < quads; ++i) {
        const auto b = static_cast<std::uint16_t>(4 * i);
        const std::uint16_t quad[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                       b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
        std::memcpy(out + 6 * i, quad, sizeof quad);
    }
    indices_->Unlock();
}

void qwParticleEmitter::ReleaseBuffers()
{
    vertices_.reset();
    indices_.reset();
}

void qwParticleEmitter::BuildPool()
{
    FreePool();
    FillPool();
}

void qwParticleEmitter::FillPool()
{
    // Over a pool of the same size this reuses its storage.
    pool_.assign(static_cast<std::size_t>(params_.maxParticles), qwParticle{});
    for (std::size_t i = 0; i + 1 < pool_.size(); ++i)
        pool_[i].next = &pool_[i + 1];
    freeHead_ = pool_.empty() ? nullptr : &pool_[0];
}

void qwParticleEmitter::FreePool()
{
    // The trails stay in the child list; they only lose their particle.
    pool_.clear();
    // shrink_to_fit gives the memory back, so the next FillPool allocates again.
    pool_.shrink_to_fit();
    freeHead_ = nullptr;
    liveHead_ = nullptr;
    liveCount_ = 0;
}

void qwParticleEmitter::InitOrientations()
{
    math::Quaternion base;
    // The base turns the configured facing direction onto +z and is the same for every particle;
    // only the spin axis can differ.
    QuaternionFromTo(base, params_.facingDirection, qwVector3{0.0f, 0.0f, 1.0f});
    for (qwParticle& p : pool_) {
        if (params_.randomAxis) {
            float c[3];
            // Each component takes two draws, one for its size and one for its sign, before the
            // vector is normalised.
            for (float& v : c) {
                v = Unit();
                if (Unit() < 0.5f)
                    v = -v;
            }
            p.spinAxis = qwVector3{c[0], c[1], c[2]}.Normalized();
        } else {
            p.spinAxis = params_.spinAxis;
        }
        p.baseOrientation = base;
    }
}

// ---------------------------------------------------------------- texture stages

void qwParticleEmitter::AddStage(qwTexture* texture)
{
    // Stages found by numbered file name in mode 2 are added through here, with the emitter's
    // filter mode.
    material_.AddTextureStage(texture, filterMode_, qwTextureStage::Modulate, 0, false, false);
}

void qwParticleEmitter::SetupTextures()
{
    // Set first, so textures that fail to load still count as set up and SetParams will not look
    // for them again.
    texturesSetUp_ = true;
    material_.ClearTextureStages();
    material_.singleStage = false;
    frameCount_ = 0;
    switch (params_.textureMode) {
    // Mode 0 is one stage by name; mode 1 adds one stage per listed name, and frameCount_ is the
    // list's length.
    case 0:
        material_.AddTextureStageByName(params_.textureName, true, filterMode_, qwTextureStage::Modulate, 0, false,
                                        false);
        break;
    case 1:
        for (const std::string& name : params_.textureList)
            material_.AddTextureStageByName(name, true, filterMode_, qwTextureStage::Modulate, 0, false, false);
        material_.singleStage = true;
        frameCount_ = static_cast<std::int32_t>(params_.textureList.size());
        break;
    case 2: {
        const std::string& name = params_.textureName;
        // For "fire007.tga" the digits start after "fire" and are 3 wide. fire000.tga, fire001.tga
        // and so on are loaded until one is missing or 1000 have been tried; the number in the
        // name does not pick the first frame. A name without a dot, or without digits before it,
        // gets no stages.
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos)
            break;
        std::size_t start = dot;
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
            --start;
        const std::size_t width = dot - start;
        if (width == 0)
            break;
        // Wider numbers than nine digits would not be reached anyway; the limit stays in range.
        std::uint64_t limit = 1;
        for (std::size_t i = 0; i < std::min<std::size_t>(width, 9); ++i)
            limit *= 10;
        const std::string head = name.substr(0, start);
        const std::string tail = name.substr(dot);
        material_.singleStage = true;
        for (std::uint64_t n = 0; n < limit; ++n) {
            std::string digits = std::to_string(n);
            if (digits.size() < width)
                digits.insert(0, width - digits.size(), '0');
            qwTexture* texture = qwTextureCache::GetTexture(head + digits + tail, true);
            if (!texture)
                break;
            AddStage(texture);
            qwTextureCache::ReleaseTexture(texture); // the stage holds its own reference
            ++frameCount_;
        }
        break;
    }
    // Any other mode leaves the material without stages.
    default:
        break;
    }
}

// ---------------------------------------------------------------- emission and motion

std::int32_t qwParticleEmitter::Spawn(std::int32_t n)
{
    // Particles start around the emitter's world position, spread over the full width of spawnBox
    // on each axis.
    const qwVector3 origin = math::GetTranslation(world_);
    std::int32_t taken = 0;
    while (taken < n && freeHead_) {
        qwParticle& p = *freeHead_;
        // Taken from the free list's head and pushed on the live list's head, so walking the live
        // list meets the newest particles first.
        freeHead_ = p.next;
        p.next = liveHead_;
        liveHead_ = &p;
        p.alive = true;

        p.totalLife = p.remainingLife = Spread(params_.life, params_.lifeSpread);
        const qwColorRGBA& c = params_.startColor;
        const qwColorRGBA& s = params_.startColorSpread;
        // The draws happen in this fixed order (colour a, b, g, r; position x, y, z; velocity z,
        // y, x). Reordering them changes which random number each field gets in a seeded run.
        p.startColor.a = Spread(c.a, s.a);
        p.startColor.b = Spread(c.b, s.b);
        p.startColor.g = Spread(c.g, s.g);
        p.startColor.r = Spread(c.r, s.r);
        p.color = p.startColor;
        p.startSize = p.size = Spread(params_.startSize, params_.startSizeSpread);
        p.position.x = Spread(origin.x, params_.spawnBox.x);
        p.position.y = Spread(origin.y, params_.spawnBox.y);
        p.position.z = Spread(origin.z, params_.spawnBox.z);
        qwVector3 v;
        v.z = Spread(params_.velocity.z, params_.velocitySpread.z);
        v.y = Spread(params_.velocity.y, params_.velocitySpread.y);
        v.x = Spread(params_.velocity.x, params_.velocitySpread.x);
        // The velocity is turned by the world matrix without its translation.
        p.velocity = math::TransformNormal(v, world_);
        if (params_.textureMode == 1 || params_.textureMode == 2) {
            if (params_.textureMode == 2)
                p.frameTimer = 0.0f;
            // The first frame is random: with four frames a draw of 0.9 gives frame 3, and with no
            // frames the frame is 0.
            const double r = RandomUnit();
            const std::int32_t count = std::max(frameCount_, 1);
            p.frame = std::min(static_cast<std::int32_t>(r * count), count - 1);
        }
        if (params_.trail) {
            auto* batch = new qwEffectBatch(params_.trailParams);
            if (AddChild(batch)) // creates it and holds the one reference
                p.trail = batch;
            else
                delete batch;
        }
        ++taken;
    }
    // Fewer than n when the free list runs out.
    return taken;
}

bool qwParticleEmitter::Update(qwUpdateContext& ctx)
{
    return Update(ctx.frameTime);
}

bool qwParticleEmitter::Update(float frameTime)
{
    const float t = UsableTime(frameTime);

    // A stopping emitter is removed once no particle lives and, with trails on, no trail child is
    // left. Changing the state keeps it from being queued twice.
    if (state_ == Stopping && !liveHead_ && !(params_.trail && !children_.empty())) {
        state_ = Removed;
        if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance())
            gm->QueueRemoval(this);
    }

    // Emission comes first, so new particles also move this frame.
    if (emitting_)
        Emit(t);

    const qwVector3 origin = math::GetTranslation(world_);
    const qwVector3& a = params_.acceleration;
    qwParticle* previous = nullptr;
    qwParticle* p = liveHead_;
    while (p) {
        // next is saved before p may join the free list, which overwrites its link.
        qwParticle* next = p->next;
        if (params_.collide)
            Collide(*p, t);
        if (params_.spin && params_.oriented)
            p->spinAngle += params_.spinSpeed * t;
        // Position uses the velocity from before this step: v.y 10, a.y -10 and t 0.1 move y by 1
        // - 0.05 = 0.95, then v.y becomes 9.
        p->position += p->velocity * t + a * (t * t * 0.5f);
        // Trail points are stored relative to the emitter's position.
        if (p->trail)
            p->trail->AddPoint(p->position - origin);
        p->velocity += a * t;
        Age(*p, t);
        if (params_.textureMode == 2 && params_.frameTime > 0.0f) {
            p->frameTimer += t;
            // With frameTime 0.05, a timer of 0.12 advances two frames and keeps 0.02; frames wrap
            // at frameCount_.
            while (p->frameTimer > params_.frameTime) {
                p->frame = frameCount_ > 0 ? (p->frame + 1) % frameCount_ : 0;
                p->frameTimer -= params_.frameTime;
            }
        }
        // At or below the floor height a particle dies whatever life it has left.
        if (p->position.y <= params_.floor)
            p->alive = false;
        if (!p->alive) {
            // previous is the last survivor, so unlinking leaves the rest of the live list intact.
            // The trail pointer is cleared, but the trail child itself stays.
            if (previous)
                previous->next = next;
            else
                liveHead_ = next;
            p->next = freeHead_;
            freeHead_ = p;
            p->trail = nullptr;
            --liveCount_;
        } else {
            previous = p;
        }
        p = next;
    }
    return true;
}

void qwParticleEmitter::Emit(float t)
{
    // A positive emissionTime counts down and stops emission once it drops below zero; a time of
    // zero or less never ends it.
    if (params_.emissionTime > 0.0f) {
        params_.emissionTime -= t;
        if (params_.emissionTime < 0.0f) {
            emitting_ = false;
            if (params_.removeWhenDone)
                state_ = Stopping;
        }
    }
    // A burst is spawned once and then zeroed in params_, so only a later SetParams or Restart
    // brings it back.
    if (params_.burst > 0 && liveCount_ < params_.maxParticles) {
        liveCount_ += Spawn(params_.burst);
        params_.burst = 0;
    }
    if (liveCount_ < params_.maxParticles) {
        accumulator_ += params_.emissionRate * t;
        if (accumulator_ > 0.0f) {
            // Halves go to the even neighbour: 1.5 spawns 2 and leaves -0.5, 0.5 spawns none.
            const float rounded = std::nearbyint(accumulator_);
            // Clamping before the conversion keeps a huge sum inside int range.
            const std::int32_t n = rounded >= static_cast<float>(params_.maxParticles)
                                       ? params_.maxParticles
                                       : static_cast<std::int32_t>(rounded);
            if (n > 0) {
                liveCount_ += Spawn(n);
                // The whole rounded count is taken off even when the pool gave fewer particles.
                accumulator_ -= rounded;
            }
        }
        // A rate that is not a number, or infinite, would leave the sum stuck for good, even
        // after a later record sets a usable rate.
        if (!std::isfinite(accumulator_))
            accumulator_ = 0.0f;
    }
}

void qwParticleEmitter::Age(qwParticle& p, float t)
{
    // A particle whose total life is zero, negative or NaN never ages or fades.
    if (!(p.totalLife > 0.0f))
        return;
    p.remainingLife -= t;
    // With life 2, remaining 0.5 and fadeStart 0.5, age is 0.75 and e is 0.5, halfway from the
    // start to the end colour and size.
    const float age = 1.0f - p.remainingLife / p.totalLife;
    if (!(age > params_.fadeStart))
        return;
    float e = 1.0f;
    // Past its life the particle dies and takes the end colour and size, with e left at 1.
    if (age > 1.0f)
        p.alive = false;
    else if (params_.fadeStart < 1.0f)
        e = (age - params_.fadeStart) / (1.0f - params_.fadeStart);
    const qwColorRGBA& s = p.startColor;
    const qwColorRGBA& f = params_.endColor;
    p.color = {s.r + e * (f.r - s.r), s.g + e * (f.g - s.g), s.b + e * (f.b - s.b), s.a + e * (f.a - s.a)};
    p.size = p.startSize + e * (params_.endSize - p.startSize);
}

bool qwParticleEmitter::CorrectPosition(qwVector3& hitPoint, qwVector3& hitNormal, const qwVector3& from,
                                        const qwVector3& to, void*& hitObject) const
{
    // The emitter's own callback wins over the shared default; with neither, no collision is
    // reported.
    const qwParticlePositionCallback& callback = positionCallback_ ? positionCallback_ : DefaultPositionCallback();
    if (callback)
        return callback(hitPoint, hitNormal, from, to, hitObject);
    hitPoint = to;
    return false;
}

void qwParticleEmitter::Collide(qwParticle& particle, float t)
{
    if (nearSkip_) {
        const float height = particle.position.y - math::GetTranslation(world_).y;
        // With band 1, a height of 0.9 truncates to 0 and skips the test, while 1.5 truncates to 1
        // and is tested.
        if (std::fabs(std::trunc(height)) < nearSkipBand_)
            return;
    }
    const qwVector3& a = params_.acceleration;
    const qwVector3 from = particle.position;
    // The end point is the one Update's step for this frame reaches.
    const qwVector3 to = from + particle.velocity * t + a * (t * t * 0.5f);
    qwVector3 hit;
    qwVector3 normal;
    void* hitObject = nullptr;
    if (!CorrectPosition(hit, normal, from, to, hitObject))
        return;
    const qwVector3 n = normal.Normalized();
    const qwVector3 v = particle.velocity;
    if (params_.reflect) {
        // v (0,-4,0) on normal (0,1,0) with restitution 0.5 becomes (0,2,0).
        particle.velocity = (v - n * (2.0f * Dot(v, n))) * params_.restitution;
    } else {
        // Otherwise the particle heads for a point built from random fractions of its own
        // coordinates. For an axis-aligned normal, the hit's coordinate is kept on that axis. Its
        // speed is scaled by restitution.
        const qwVector3& p = particle.position;
        const float r1 = Unit();
        const float r2 = Unit();
        const auto small = [](float c) { return std::fabs(c) < 0.001f; };
        qwVector3 q;
        if (small(n.x) && small(n.z)) {
            q = {p.x * r1, hit.y, p.z * r2};
        } else if (small(n.y) && small(n.z)) {
            q = {hit.x, p.y * r1, p.z * r2};
        } else if (small(n.x) && small(n.y)) {
            q = {p.x * r1, p.y * r2, hit.z};
        } else {
            // Two coordinates drawn, the third on the plane; solving for the largest normal
            // component never divides by a vanishing one.
            const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
            if (ax >= ay && ax >= az) {
                q = {0.0f, p.y * r1, p.z * r2};
                q.x = hit.x - (n.y * (q.y - hit.y) + n.z * (q.z - hit.z)) / n.x;
            } else if (ay >= az) {
                q = {p.x * r1, 0.0f, p.z * r2};
                q.y = hit.y - (n.x * (q.x - hit.x) + n.z * (q.z - hit.z)) / n.y;
            } else {
                q = {p.x * r1, p.y * r2, 0.0f};
                q.z = hit.z - (n.x * (q.x - hit.x) + n.y * (q.y - hit.y)) / n.z;
            }
        }
        particle.velocity = (q - p).Normalized() * (v.Length() * params_.restitution);
    }
    if (params_.hitCallback)
        params_.hitCallback(hit, particle.velocity, normal, hitObject);
}

// ---------------------------------------------------------------- drawing

bool qwParticleEmitter::Render(qwRenderContext& ctx)
{
    qwGraphicsManager* gm = ctx.manager;
    gfx::Device* device = ctx.device;
    if (!gm || !device || !vertices_ || !indices_ || !vertices_->GetD3DBuffer() || !indices_->GetD3DBuffer())
        return true;

    qwVector3 right;
    qwVector3 up;
    if (params_.oriented) {
        // An oriented quad lies along the emitter's local z and y; a billboard takes the first two
        // columns of the view matrix, so it faces the view.
        right = math::TransformNormal({0.0f, 0.0f, 1.0f}, local_);
        up = math::TransformNormal({0.0f, 1.0f, 0.0f}, local_);
    } else {
        math::Matrix view = math::Identity();
        device->GetTransform(gfx::ts::View, &view);
        right = qwVector3{view.m[0][0], view.m[1][0], view.m[2][0]}.Normalized();
        up = qwVector3{view.m[0][1], view.m[1][1], view.m[2][1]}.Normalized();
    }

    const bool perFrame = params_.textureMode == 1 || params_.textureMode == 2;
    // The frame modes draw one pass per texture frame; other modes draw a single pass.
    const std::int32_t passes = perFrame ? frameCount_ : 1;
    // Only the quads drawn this frame are locked, behind the ones drawn before: the device sends
    // those alone, and the buffer starts over with a discard only once it is full.
    const std::uint32_t maxQuads = vertices_->GetCapacity() / 4;
    std::uint32_t quads = 0;
    // Only particles whose frame is a valid pass are counted, up to the buffer's quad capacity.
    for (const qwParticle* p = liveHead_; p && quads < maxQuads; p = p->next)
        quads += !perFrame || (p->frame >= 0 && p->frame < passes);
    if (quads == 0)
        return true;

    const math::Matrix identity = math::Identity();
    // The vertices are already in world space, so the world transform is identity.
    device->SetTransform(gfx::ts::World, identity);
    material_.Apply(*gm);
    device->SetIndices(indices_->GetD3DBuffer(), 0);
    gm->SetVertexShader(VertexFormat);
    device->SetStreamSource(0, vertices_->GetD3DBuffer(), VertexSize);
    std::uint32_t count = 4 * quads;
    std::uint32_t first = 0;
    // first receives where the locked quads begin in the buffer; every pass's draw is placed from
    // it.
    std::uint8_t* data = vertices_->Lock(count, first, 0);
    if (!data)
        return true;
    auto* out = reinterpret_cast<ParticleVertex*>(data);
    const bool spinning = params_.spin && params_.oriented;
    std::uint32_t written = 0;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        const std::uint32_t passStart = written;
        // Quads are written grouped by frame, so each pass covers one contiguous run.
        for (const qwParticle* p = liveHead_; p && written < quads; p = p->next) {
            if (perFrame && p->frame != pass)
                continue;
            WriteQuad(out + std::size_t{written} * 4, *p, right, up, spinning, params_.shaded);
            ++written;
        }
        const std::uint32_t q = written - passStart;
        // Each pass queues 2q triangles over 4q vertices from its own start, with the pass number
        // and the emitter's sort key.
        if (q > 0)
            gm->QueueTransparentSubset(identity, vertices_.get(), indices_.get(), 2 * q, 4 * q, 0, 0,
                                       first + 4 * passStart, &material_, static_cast<std::uint32_t>(pass), false,
                                       GetSortKey());
    }
    vertices_->Unlock();
    // Render reports true whether or not anything was drawn.
    return true;
}
