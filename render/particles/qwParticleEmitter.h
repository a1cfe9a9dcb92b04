#pragma once
// Particle emitters: the dust and dirt clouds, falling dirt, exhaust smoke, wood dust and sparks of
// the jobsite. An emitter is a scene object that emits, moves and draws textured quads from one
// parameter record; the particles live in a fixed pool with a free list and a live list, move on
// the CPU every update and reach the screen through the graphics manager's transparent pass. The
// particle manager and the dirt clumps own the emitters they configure; the scene-object factory
// makes a demonstration one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/math/qwColor.h"
#include "render/scene/qw3DObject.h"
#include "render/effects/qwEffectBatch.h"
#include "render/frame/qwMaterial.h"

class qwDynamicVertexBuffer;
class qwPoolIndexBuffer;

// Corrects a particle's step: (hit point out, hit normal out, old position, new position, hit
// object out) -> whether the step hit something. Without one the step never hits.
using qwParticlePositionCallback = std::function<bool(qwVector3& hitPoint, qwVector3& hitNormal, const qwVector3& from,
                                                      const qwVector3& to, void*& hitObject)>;
// Told about every bounce: (hit point, velocity after the bounce, hit normal, hit object).
using qwParticleHitCallback =
    std::function<void(const qwVector3& hitPoint, const qwVector3& velocity, const qwVector3& normal, void* hitObject)>;

// Everything an emitter does comes from this record. A spread s makes a value base + r s - s/2 with
// r drawn from the program's generator.
struct qwParticleEmitterParams
{
    qwParticleEmitterParams();
    qwParticleEmitterParams(const qwParticleEmitterParams&);
    qwParticleEmitterParams& operator=(const qwParticleEmitterParams&);
    ~qwParticleEmitterParams();

    // Quads use the emitter's own axes instead of facing the camera (and may spin and be shaded).
    bool oriented = false;
    // Each particle's base orientation turns this direction onto +z.
    qwVector3 facingDirection{0.0f, 0.0f, 1.0f};
    bool spin = false;
    float spinSpeed = 6.0f; // radians per second
    bool randomAxis = true;
    qwVector3 spinAxis{0.0f, 1.0f, 0.0f}; // used when randomAxis is off
    qwVector3 spawnBox{0.0f, 0.0f, 0.0f}; // spread of the spawn position per axis
    float reserved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float emissionRate = 5.0f; // particles per second
    std::int32_t burst = 0;    // released at once on the next update
    float emissionTime = 0.0f; // seconds; 0 = unlimited
    // When the emission time runs out the emitter removes itself once its particles are gone.
    bool removeWhenDone = false;
    std::int32_t maxParticles = 100; // pool size, 0 .. qwParticleEmitter::MaxPoolSize
    float fadeStart = 0.5f;          // fraction of the life after which colour and size move to their end
    bool pathFlag = false;           // path following is not built; stays off
    qwVector3 acceleration{0.0f, -9.8f, 0.0f};
    std::string textureName;
    std::int32_t textureMode = 0; // 0 one texture; 1 a random one of the list per particle; 2 a numbered sequence
    std::vector<std::string> textureList;
    bool noAlphaTest = true;
    float frameTime = 1.0f; // seconds per frame in texture mode 2
    std::int32_t reserved2 = 1;
    float life = 2.0f; // seconds; 0 or less: particles live until they fall to the floor
    float lifeSpread = 0.5f;
    qwVector3 velocity{0.0f, 14.0f, 0.0f}; // in the emitter's frame
    qwVector3 velocitySpread{1.0f, 0.0f, 1.0f};
    qwColorRGBA startColor{0.2f, 0.7f, 0.2f, 1.0f};
    qwColorRGBA endColor{0.1f, 0.5f, 0.1f, 0.0f};
    qwColorRGBA startColorSpread{0.0f, 0.3f, 0.0f, 0.0f};
    float startSize = 1.0f; // half the quad's side
    float endSize = 5.0f;
    float startSizeSpread = 0.0f;
    bool emitting = true;
    bool collide = false; // test each step with the position callback
    bool reflect = false; // mirror the velocity on a hit; otherwise bounce in a random direction
    float restitution = 1.0f;
    float floor = -10000000.0f; // particles at or below this height die
    qwParticleHitCallback hitCallback;
    bool trail = false; // each particle carries an effect batch
    qwEffectBatchParams trailParams;
    bool shaded = false; // oriented spinning particles are darkened by their facing
    math::Quaternion reservedRotation;
};

// One pool slot.
struct qwParticle
{
    bool alive = false;
    qwVector3 position;
    qwVector3 velocity;
    std::uint32_t pathWords[2] = {0, 0};
    qwColorRGBA color;
    qwColorRGBA startColor;
    float size = 0.0f;
    float startSize = 0.0f;
    float totalLife = 0.0f;
    float remainingLife = -1.0f;
    float frameTimer = 0.0f;
    float spinAngle = 0.0f;
    qwVector3 spinAxis{0.0f, 1.0f, 0.0f};
    math::Quaternion baseOrientation;
    std::int32_t frame = 0;
    qwParticle* next = nullptr;     // along the free or the live list
    qwEffectBatch* trail = nullptr; // held by the emitter's child list, not here
};

class qwParticleEmitter : public qw3DObject
{
public:
    // The largest pool: every quad's four vertices must be reachable by a 16-bit index.
    static constexpr std::int32_t MaxPoolSize = 16384;
    // Buffers always hold at least this many quads.
    static constexpr std::int32_t MinBufferQuads = 100;
    static constexpr std::uint32_t VertexFormat = 0x142; // position, colour, one texture set
    static constexpr std::uint32_t VertexSize = 24;

    enum State : std::int32_t
    {
        Running = 0,
        Stopping = 1,
        Removed = 2,
    };

    qwParticleEmitter();
    // The defaults, then a copy of params when given, then the texture name replaced by this one.
    explicit qwParticleEmitter(const std::string& textureName, const qwParticleEmitterParams* params = nullptr);
    ~qwParticleEmitter() override;

    bool Update(qwUpdateContext& ctx) override;
    // One update of frameTime seconds (negative, NaN or infinite times count as 0).
    bool Update(float frameTime);
    bool Render(qwRenderContext& ctx) override;
    void OnCreate() override;
    void OnInvalidate() override;
    void OnRestore() override;

    // Copies every field and takes the emitting flag from it. A different maximum builds a new
    // pool and new buffers (live particles are dropped, as on a device reset).
    void SetParams(const qwParticleEmitterParams& params);
    const qwParticleEmitterParams& GetParams() const { return params_; }
    // Whether the emitter's texture settings (mode, name and list) are those of params.
    bool UsesTexturesOf(const qwParticleEmitterParams& params) const;
    // Live particles, counted along the live list.
    std::int32_t GetParticleCount() const;
    // 0 point, 1 linear: every stage now and the stages made later.
    void SetTextureFiltering(std::int32_t mode);
    // 0 source alpha / inverse source alpha, 1 additive.
    void SetBlendMode(std::int32_t mode);
    // Particles whose height is within the band of the emitter's skip the collision test.
    void SetNearSkip(bool on, float band);
    // Replaces the position callback of every emitter that has none of its own.
    static void SetDefaultCollisionCallback(qwParticlePositionCallback callback);
    // This emitter's own position callback, used before the default one.
    void SetCollisionCallback(qwParticlePositionCallback callback) { positionCallback_ = std::move(callback); }
    // Asks this emitter's callback, else the default one; without either the hit point is to.
    bool CorrectPosition(qwVector3& hitPoint, qwVector3& hitNormal, const qwVector3& from, const qwVector3& to,
                         void*& hitObject) const;

    // Starts over with the settings, as a new emitter would: every live particle dropped. With the
    // textures and the maximum it has, it looks nothing up and allocates nothing.
    void Restart(const qwParticleEmitterParams& params);
    // Emission stops and does not come back after a device reset.
    void StopEmitting();
    bool IsEmitting() const { return emitting_; }
    void SetInUse(bool on) { inUse_ = on; }
    bool IsInUse() const { return inUse_; }

    // Takes up to n slots from the free list onto the live list; answers the number taken. The
    // live count is the caller's to add to.
    std::int32_t Spawn(std::int32_t n);
    // Bounces one particle for a step of t seconds.
    void Collide(qwParticle& particle, float t);

    // ---- What tests and tools read ----
    std::int32_t GetState() const { return state_; }
    std::int32_t GetLiveCount() const { return liveCount_; }
    std::int32_t GetFrameCount() const { return frameCount_; }
    std::int32_t GetPoolSize() const { return static_cast<std::int32_t>(pool_.size()); }
    float GetAccumulator() const { return accumulator_; }
    std::int32_t GetTextureFiltering() const { return filterMode_; }
    bool GetNearSkip() const { return nearSkip_; }
    float GetNearSkipBand() const { return nearSkipBand_; }
    // The newest live particle; the others follow along next.
    qwParticle* GetFirstParticle() const { return liveHead_; }
    qwMaterial& GetMaterial() { return material_; }
    const qwMaterial& GetMaterial() const { return material_; }
    qwDynamicVertexBuffer* GetVertexBuffer() const { return vertices_.get(); }
    qwPoolIndexBuffer* GetIndexBuffer() const { return indices_.get(); }
    // Quads the buffers hold.
    std::uint32_t GetBufferQuads() const;

private:
    void BuildPool();
    // Every slot free, in pool order, the pool as large as the settings say.
    void FillPool();
    void FreePool();
    void CreateBuffers();
    void ReleaseBuffers();
    void SetupTextures();
    void AddStage(qwTexture* texture);
    void InitOrientations();
    // New particles while emitting: the emission time runs out, a burst spawns at once and the
    // rate's share of the step spawns, rounded.
    void Emit(float t);
    void Age(qwParticle& p, float t);

    qwParticleEmitterParams params_;
    std::vector<std::string> spareNames_; // texture names the list gave up, kept for their storage
    std::int32_t liveCount_ = 0;
    std::int32_t frameCount_ = 0;
    qwMaterial material_;
    std::int32_t filterMode_ = 0; // point: the effects that want linear filtering switch to it
    std::unique_ptr<qwDynamicVertexBuffer> vertices_;
    std::unique_ptr<qwPoolIndexBuffer> indices_;
    std::vector<qwParticle> pool_; // never resized while particles point into it
    qwParticle* freeHead_ = nullptr;
    qwParticle* liveHead_ = nullptr;
    float accumulator_ = 0.0f;
    bool emitting_ = false;
    bool restartAfterReset_ = false;
    bool nearSkip_ = false;
    float nearSkipBand_ = 0.0f;
    qwParticlePositionCallback positionCallback_;
    std::int32_t state_ = Running;
    bool inUse_ = false;
    bool texturesSetUp_ = false; // the stages are those of params_' texture settings
};
