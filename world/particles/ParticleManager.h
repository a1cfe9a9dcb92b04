#pragma once
// The jobsite's short particle effects: dirt spheres, falling dirt from buckets and beds, the
// hopper's stream, exhaust smoke, wood dust and wood splinters. Each effect is one emitter of a
// small recycled pool (at most kMaxEmitters), hung under the scene root of the level that was
// current when it started, emitting for kEmissionTime and handed back once its last particle died.
// Each effect's settings are made once; an idle emitter that already wears an effect's textures is
// taken for it first, so a steady stream of effects allocates nothing.
//
// Owns one reference on every pooled emitter. Built as a static manager after the sound manager;
// the application runs Initialize once the physics world exists, Update every frame with the
// unclamped frame time and Clear at shut-down; the level manager clears it when a jobsite is reset.
// An emitter whose level is destroyed leaves the pool with it. Single-threaded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/math/qwVector3.h"
#include "services/base/qwSingleton.h"

class qwLevel;
class qwParticleEmitter;
class qwTexture;
struct qwParticleEmitterParams;

class ParticleManager : public qwSingleton<ParticleManager>
{
public:
    static constexpr std::size_t kMaxEmitters = 20;
    // How many textures the pool keeps loaded for its effects.
    static constexpr std::size_t kMaxKeptTextures = 64;
    // How long every effect emits.
    static constexpr float kEmissionTime = 0.1f;
    // Effect numbers that draw with linear texture filtering.
    static constexpr std::int32_t kFirstLinearEffect = 5;
    static constexpr std::int32_t kLastLinearEffect = 10;

    // One pooled emitter.
    struct Record
    {
        qwParticleEmitter* emitter = nullptr; // one reference
        float emitting = 0.0f;                // 1 while the effect emits, 0 after
        float timeLeft = 0.0f;                // emission seconds left
        std::int32_t effect = 0;
        // The level whose scene root holds the emitter, while attached.
        std::weak_ptr<qwLevel> level;
        bool attached = false;
    };

    ParticleManager();
    virtual ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // Installs the particles' collision test as every emitter's default.
    void Initialize();
    // Makes the whole pool for the current level as it finishes loading, so that no effect
    // started in play builds an emitter, names its textures or loads them.
    void Prepare();
    // Releases every emitter and forgets the pool.
    void Clear();
    void Update(float& dt);

    // Starts an effect with the settings at the position; null when the pool is busy or the
    // position is not finite.
    qwParticleEmitter* Spawn(std::int32_t effect, const qwParticleEmitterParams& params, const qwVector3& position,
                             float emissionTime);

    // ---- The effects (count x 10 particles a second for kEmissionTime) ----
    void SpawnDirtSpheres(int count, const qwVector3& position, const qwVector3& velocity,
                          const qwVector3& velocitySpread);
    void SpawnFallingDirt(const std::string& texture, std::int32_t effect, int count, const qwVector3& position,
                          const qwVector3& velocity, const qwVector3& velocitySpread);
    void SpawnHopperDirt(const std::string& texture, std::int32_t effect, int count, const qwVector3& position,
                         const qwVector3& positionSpread, const qwVector3& velocity, const qwVector3& velocitySpread,
                         float startSize, float endSize, float sizeSpread, float floor);
    // The fifth vector is taken for the callers' sake and not used.
    void SpawnSmoke(int count, const qwVector3& position, const qwVector3& velocity, const qwVector3& velocitySpread,
                    const qwVector3& unused);
    void SpawnWoodDust(int count, const qwVector3& position, const qwVector3& velocity, const qwVector3& velocitySpread,
                       const qwVector3& unused);
    void SpawnWoodParts(int count, const qwVector3& position, const qwVector3& velocity,
                        const qwVector3& velocitySpread, const qwVector3& unused);

    // The particles' collision test: nothing in the jobsite is solid to a particle, so the step
    // never hits and ends where it was going.
    static bool CollideParticle(qwVector3& out, qwVector3& normal, const qwVector3& from, const qwVector3& to,
                                void*& hitObject);

    const std::vector<Record>& GetRecords() const { return records_; }

private:
    struct Looks;

    // Takes the emitter from the scene its record put it under.
    static void Detach(Record& record);
    // Takes a reference on the textures the emitter wears that the pool does not hold yet.
    void KeepTexturesOf(const qwParticleEmitter& emitter);

    std::vector<Record> records_;
    // Textures an effect wore, one reference each (until Clear): an emitter passing from one effect
    // to another finds the other's textures in the cache instead of reading them again.
    std::vector<qwTexture*> keptTextures_;
    std::unique_ptr<Looks> looks_;
};
