#include "world/particles/ParticleManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "render/math/Finite.h"
#include "render/mesh/qwScene.h"
#include "render/particles/qwParticleEmitter.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"

namespace {

// How the particles look over their life: life and its spread, sizes and size spread, colours from
// start to end, and their acceleration.
void SetLook(qwParticleEmitterParams& p, float life, float lifeSpread, float startSize, float endSize, float sizeSpread,
             const qwColorRGBA& start, const qwColorRGBA& end, const qwVector3& acceleration)
{
    p.life = life;
    p.lifeSpread = lifeSpread;
    p.startSize = startSize;
    p.endSize = endSize;
    p.startSizeSpread = sizeSpread;
    p.startColor = start;
    p.endColor = end;
    p.acceleration = acceleration;
}

// What every effect shares, set on the effect's kept settings: count x 10 particles a second, at
// most 100 alive, no emission limit of the emitter's own (the manager stops it).
qwParticleEmitterParams& Effect(qwParticleEmitterParams& p, int count, const qwVector3& velocity,
                                const qwVector3& velocitySpread)
{
    p.emissionRate = static_cast<float>(count) * 10.0f;
    p.maxParticles = 100;
    p.emissionTime = 0.0f;
    p.velocity = velocity;
    p.velocitySpread = velocitySpread;
    return p;
}

qwLevel* CurrentLevel()
{
    return WorldEnvironment::Get().Jobsite().CurrentLevel();
}

} // namespace

// Each effect's settings, made once with their texture names: a spawn fills in only what its
// arguments change, so starting an effect copies no names and builds no list.
struct ParticleManager::Looks
{
    Looks()
    {
        dirtSpheres.textureName = "Resources/Dirt/dirt_sphere.tga";
        SetLook(dirtSpheres, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f},
                {0.0f, -1.0f, 0.0f});

        SetLook(fallingDirt, 2.1f, 0.2f, 0.12f, 0.12f, 0.12f, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                {0.0f, -1.0f, 0.0f});
        fallingDirt.startColorSpread = {0.1f, 0.1f, 0.1f, 0.0f};
        fallingDirt.spin = true;
        fallingDirt.spinSpeed = 100.0f;

        hopperDirt.burst = 1;
        SetLook(hopperDirt, 3.0f, 0.2f, 0.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                {0.0f, -1.0f, 0.0f});

        smoke.textureMode = 1;
        smoke.textureList = {"Resources\\FX\\Smoke\\smoke1.tga", "Resources\\FX\\Smoke\\smoke2.tga",
                             "Resources\\FX\\Smoke\\smoke3.tga"};
        SetLook(smoke, 0.7f, 0.5f, 0.1f, 0.2f, 0.0f, {0.2f, 0.2f, 0.2f, 0.8f}, {0.5f, 0.5f, 0.5f, 0.5f},
                {0.0f, 0.0f, 0.0f});

        woodDust.textureMode = 1;
        woodDust.textureList = {"Resources\\FX\\Wood\\wooddust1.tga", "Resources\\FX\\Wood\\wooddust2.tga",
                                "Resources\\FX\\Wood\\wooddust3.tga"};
        SetLook(woodDust, 1.2f, 0.5f, 0.1f, 0.4f, 0.0f, {0.4f, 0.4f, 0.4f, 0.8f}, {0.55f, 0.55f, 0.55f, 0.2f},
                {0.0f, 0.0f, 0.0f});

        woodParts.textureMode = 1;
        woodParts.textureList = {"Resources\\FX\\Wood\\Wood_Part1.tga", "Resources\\FX\\Wood\\Wood_Part2.tga"};
        SetLook(woodParts, 5.0f, 0.5f, 0.4f, 0.4f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                {0.0f, -9.8f, 0.0f});
    }

    qwParticleEmitterParams dirtSpheres, fallingDirt, hopperDirt, smoke, woodDust, woodParts;
};

ParticleManager::ParticleManager() : looks_(std::make_unique<Looks>()) {}

ParticleManager::~ParticleManager()
{
    Clear();
}

void ParticleManager::Initialize()
{
    qwParticleEmitter::SetDefaultCollisionCallback(&ParticleManager::CollideParticle);
}

bool ParticleManager::CollideParticle(qwVector3& out, qwVector3&, const qwVector3&, const qwVector3& to, void*&)
{
    out = to;
    return false;
}

void ParticleManager::Detach(Record& record)
{
    std::shared_ptr<qwLevel> level = record.level.lock();
    record.level.reset();
    record.attached = false;
    if (level && !level->IsDestroyed())
        level->RemoveFromScene(record.emitter);
}

void ParticleManager::Clear()
{
    std::vector<Record> records = std::move(records_);
    records_.clear();
    for (Record& record : records) {
        Detach(record);
        record.emitter->Release();
    }
    std::vector<qwTexture*> textures = std::move(keptTextures_);
    keptTextures_.clear();
    for (qwTexture* texture : textures)
        qwTextureCache::ReleaseTexture(texture);
}

void ParticleManager::Prepare()
{
    qwLevel* level = CurrentLevel();
    if (!level || level->IsDestroyed())
        return;
    records_.reserve(kMaxEmitters);
    keptTextures_.reserve(kMaxKeptTextures);
    // Every emitter of the pool is made now, its device buffers with it (it joins the scene for
    // the while), and wears each effect in turn, so it holds every effect's texture names and stages
    // and the effects' textures are loaded; each then keeps one effect's look, the effects taking
    // turns, so an effect finds an emitter already wearing it.
    const qwParticleEmitterParams* const looks[] = {&looks_->smoke,       &looks_->woodDust,    &looks_->woodParts,
                                                    &looks_->dirtSpheres, &looks_->fallingDirt, &looks_->hopperDirt};
    const std::size_t lookCount = std::size(looks);
    while (records_.size() < kMaxEmitters) {
        auto* emitter = new qwParticleEmitter();
        emitter->Retain();
        Record fresh;
        fresh.emitter = emitter;
        records_.push_back(std::move(fresh));
        level->AddToScene(emitter);
        const std::size_t kept = (records_.size() - 1) % lookCount;
        for (std::size_t i = 1; i <= lookCount; ++i) {
            emitter->SetParams(*looks[(kept + i) % lookCount]);
            KeepTexturesOf(*emitter);
        }
        emitter->StopEmitting();
        emitter->SetVisible(false);
    }
    // All of them leave the scene together, so its list has held them all at once, as it will in
    // a busy moment of play.
    for (Record& record : records_)
        if (!record.attached)
            level->RemoveFromScene(record.emitter);
}

void ParticleManager::KeepTexturesOf(const qwParticleEmitter& emitter)
{
    const qwMaterial& material = emitter.GetMaterial();
    for (std::uint32_t i = 0; i < material.GetStageCount(); ++i) {
        qwTexture* texture = material.GetTexture(i);
        if (!texture || keptTextures_.size() >= kMaxKeptTextures ||
            std::find(keptTextures_.begin(), keptTextures_.end(), texture) != keptTextures_.end())
            continue;
        texture->Retain();
        keptTextures_.push_back(texture);
    }
}

void ParticleManager::Update(float& dt)
{
    for (std::size_t i = 0; i < records_.size();) {
        Record& record = records_[i];
        // A destroyed level's scene let go of the emitter with whatever particles it still had:
        // they would come back wherever it is used next, so it leaves the pool.
        if (record.attached) {
            const std::shared_ptr<qwLevel> level = record.level.lock();
            if (!level || level->IsDestroyed()) {
                record.emitter->Release();
                records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        if (record.emitting != 0.0f && record.timeLeft > 0.0f) {
            record.timeLeft -= dt;
        } else if (record.emitting != 0.0f) {
            record.emitting = 0.0f;
            record.timeLeft = 0.0f;
            record.emitter->StopEmitting();
        } else if (record.emitter->IsInUse() && record.emitter->GetParticleCount() == 0) {
            record.emitter->SetVisible(false);
            record.emitter->SetInUse(false);
            Detach(record);
        }
        ++i;
    }
}

qwParticleEmitter* ParticleManager::Spawn(std::int32_t effect, const qwParticleEmitterParams& params,
                                          const qwVector3& position, float emissionTime)
{
    if (!math::IsFinite(position) || !math::IsFinite(params.velocity) || !math::IsFinite(params.velocitySpread))
        return nullptr;
    qwLevel* level = CurrentLevel();
    Record* record = nullptr;
    if (records_.size() >= kMaxEmitters) {
        // The first idle emitter, unless a later one already wears this effect's textures: that
        // one restarts without its stages being built again.
        for (Record& candidate : records_) {
            if (candidate.emitter->IsInUse())
                continue;
            if (!record)
                record = &candidate;
            if (candidate.emitter->UsesTexturesOf(params)) {
                record = &candidate;
                break;
            }
        }
        if (!record)
            return nullptr;
        // A record may still hang under the scene of a level that is no longer current.
        Detach(*record);
    } else {
        auto* emitter = new qwParticleEmitter();
        emitter->Retain();
        Record fresh;
        fresh.emitter = emitter;
        records_.push_back(std::move(fresh));
        record = &records_.back();
    }
    record->effect = effect;
    record->emitting = 1.0f;
    record->timeLeft = emissionTime;
    if (level) {
        level->AddToScene(record->emitter);
        record->level = level->weak_from_this();
        record->attached = true;
    }

    qwParticleEmitter& emitter = *record->emitter;
    emitter.SetBlendMode(0);
    emitter.SetNearSkip(false, 0.0f);
    if (effect >= kFirstLinearEffect && effect <= kLastLinearEffect)
        emitter.SetTextureFiltering(1);
    emitter.SetParams(params);
    KeepTexturesOf(emitter);
    emitter.SetPosition(position);
    emitter.SetVisible(true);
    emitter.SetInUse(true);
    return &emitter;
}

void ParticleManager::SpawnDirtSpheres(int count, const qwVector3& position, const qwVector3& velocity,
                                       const qwVector3& velocitySpread)
{
    qwParticleEmitterParams& p = Effect(looks_->dirtSpheres, count, velocity, velocitySpread);
    Spawn(5, p, position, kEmissionTime);
}

void ParticleManager::SpawnFallingDirt(const std::string& texture, std::int32_t effect, int count,
                                       const qwVector3& position, const qwVector3& velocity,
                                       const qwVector3& velocitySpread)
{
    qwParticleEmitterParams& p = Effect(looks_->fallingDirt, count, velocity, velocitySpread);
    p.textureName = texture;
    p.burst = count;
    Spawn(effect, p, position, kEmissionTime);
}

void ParticleManager::SpawnHopperDirt(const std::string& texture, std::int32_t effect, int count,
                                      const qwVector3& position, const qwVector3& positionSpread,
                                      const qwVector3& velocity, const qwVector3& velocitySpread, float startSize,
                                      float endSize, float sizeSpread, float floor)
{
    qwParticleEmitterParams& p = Effect(looks_->hopperDirt, count, velocity, velocitySpread);
    p.textureName = texture;
    p.startSize = startSize;
    p.endSize = endSize;
    p.startSizeSpread = sizeSpread;
    p.spawnBox = positionSpread;
    p.floor = floor;
    Spawn(effect, p, position, kEmissionTime);
}

void ParticleManager::SpawnSmoke(int count, const qwVector3& position, const qwVector3& velocity,
                                 const qwVector3& velocitySpread, const qwVector3&)
{
    Spawn(1, Effect(looks_->smoke, count, velocity, velocitySpread), position, kEmissionTime);
}

void ParticleManager::SpawnWoodDust(int count, const qwVector3& position, const qwVector3& velocity,
                                    const qwVector3& velocitySpread, const qwVector3&)
{
    Spawn(1, Effect(looks_->woodDust, count, velocity, velocitySpread), position, kEmissionTime);
}

void ParticleManager::SpawnWoodParts(int count, const qwVector3& position, const qwVector3& velocity,
                                     const qwVector3& velocitySpread, const qwVector3&)
{
    Spawn(1, Effect(looks_->woodParts, count, velocity, velocitySpread), position, kEmissionTime);
}
