// The particle manager: its pool of 20 emitters, the 0.1 s of emission, the six effects' settings,
// and emitters that outlive the scene they were shown in.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/mesh/qwScene.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "tests/support/heap/HeapCounter.h"
#include "tests/support/render/ImageWriters.h"
#include "tests/world/level/LevelFixture.h"
#include "vehicles/base/VehicleEnvironment.h"
#include "world/particles/ParticleManager.h"

namespace bftest {
namespace {

class Particles : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        particles = std::make_unique<ParticleManager>();
        particles->Initialize();
    }
    void TearDown() override
    {
        particles.reset();
        qwParticleEmitter::SetDefaultCollisionCallback({});
        LevelTest::TearDown();
    }

    // A current level, shared as the scripts share it.
    std::shared_ptr<qwLevel> MakeCurrent()
    {
        auto level = MakeLevel();
        levels->SetLevel(level.get(), false);
        return level;
    }

    // An effect that emits nothing: idle as soon as its 0.1 s are over.
    qwParticleEmitter* SpawnEmpty(int effect = 1)
    {
        qwParticleEmitterParams params;
        params.emissionRate = 0.0f;
        return particles->Spawn(effect, params, {0, 1, 0}, ParticleManager::kEmissionTime);
    }

    // Frames of the manager and then of every pooled emitter, as the application and the scene
    // update them.
    void Tick(int n, float dt)
    {
        for (int i = 0; i < n; ++i) {
            particles->Update(dt);
            for (const ParticleManager::Record& record : particles->GetRecords())
                record.emitter->Update(dt);
        }
    }

    std::unique_ptr<ParticleManager> particles;
};

TEST_F(Particles, TheTwentyFirstEffectIsDroppedUntilAnEmitterIsIdle)
{
    auto level = MakeCurrent();
    const std::size_t sceneBefore = level->Scene().Root()->GetObjectCount();
    std::vector<qwParticleEmitter*> made;
    for (int i = 0; i < 20; ++i)
        made.push_back(SpawnEmpty(1));
    EXPECT_EQ(particles->GetRecords().size(), 20u);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore + 20);
    EXPECT_EQ(SpawnEmpty(), nullptr) << "all twenty are busy";
    EXPECT_EQ(particles->GetRecords().size(), 20u);

    // The third gets particles of its own: it stays in use after its emission, the others go idle.
    made[2]->Spawn(1);
    made[2]->SetBlendMode(1);
    made[5]->SetBlendMode(1);
    made[5]->SetNearSkip(true, 2.0f);
    Tick(4, 0.05f);
    EXPECT_TRUE(made[2]->IsInUse());
    EXPECT_FALSE(made[0]->IsInUse());
    EXPECT_FALSE(made[0]->IsVisible());
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore + 1) << "idle emitters left the scene";

    // Reuse takes the first idle record: the same emitter, a new effect number, back in the scene
    // with its special switches off.
    made[1]->SetBlendMode(1);
    made[1]->SetNearSkip(true, 3.0f);
    qwParticleEmitter* reused = SpawnEmpty(7);
    EXPECT_EQ(reused, made[0]);
    EXPECT_EQ(particles->GetRecords()[0].effect, 7);
    EXPECT_EQ(particles->GetRecords()[0].emitting, 1.0f);
    EXPECT_TRUE(reused->IsInUse());
    EXPECT_TRUE(reused->IsVisible());
    EXPECT_EQ(reused->GetTextureFiltering(), 1);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore + 2);
    EXPECT_EQ(SpawnEmpty(1), made[1]);
    EXPECT_EQ(made[1]->GetMaterial().blendMode, 0);
    EXPECT_FALSE(made[1]->GetNearSkip());
    EXPECT_EQ(made[1]->GetNearSkipBand(), 0.0f);
    EXPECT_EQ(particles->GetRecords().size(), 20u);

    // After Clear the next spawn makes a fresh record (the old emitters went).
    particles->Clear();
    EXPECT_TRUE(particles->GetRecords().empty());
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore);
    ASSERT_NE(SpawnEmpty(), nullptr);
    EXPECT_EQ(particles->GetRecords().size(), 1u);
    EXPECT_EQ(particles->GetRecords()[0].emitter->GetRefCount(), 2) << "the manager's and the scene's";
}

TEST_F(Particles, AnEffectEmitsForATenthOfASecondAndLeavesAfterItsLastParticle)
{
    auto level = MakeCurrent();
    const std::size_t sceneBefore = level->Scene().Root()->GetObjectCount();
    particles->SpawnDirtSpheres(5, {0, 10, 0}, {0, 1, 0}, {0, 0, 0});
    ASSERT_EQ(particles->GetRecords().size(), 1u);
    qwParticleEmitter* emitter = particles->GetRecords()[0].emitter;
    EXPECT_EQ(emitter->GetParams().emissionRate, 50.0f);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore + 1);

    float dt = 1.0f / 64.0f;
    int frames = 0;
    while (particles->GetRecords()[0].emitting != 0.0f && frames < 100) {
        Tick(1, dt);
        ++frames;
    }
    // 0.1 s at 50 a second, and one frame in which the manager notices the time is up.
    EXPECT_EQ(frames, 8);
    EXPECT_FALSE(emitter->IsEmitting());
    const int emitted = emitter->GetParticleCount();
    EXPECT_GE(emitted, 5);
    EXPECT_LE(emitted, 6);

    // The particles live one second; the emitter stays in the scene until the update after the last
    // one died.
    while (emitter->GetParticleCount() > 0 && frames < 1000) {
        EXPECT_TRUE(emitter->IsInUse());
        EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore + 1);
        particles->Update(dt);
        emitter->Update(dt);
        ++frames;
    }
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    EXPECT_TRUE(emitter->IsInUse());
    particles->Update(dt);
    EXPECT_FALSE(emitter->IsInUse());
    EXPECT_FALSE(emitter->IsVisible());
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore);
    EXPECT_EQ(particles->GetRecords().size(), 1u) << "the record stays for reuse";
}

// What each effect sets, field by field.
struct EffectCase
{
    const char* name;
    std::function<void(ParticleManager&)> spawn;
    std::int32_t effect;
    std::string texture;
    std::vector<std::string> textures;
    float life, lifeSpread;
    float startSize, endSize, sizeSpread;
    qwColorRGBA start, end, colourSpread;
    qwVector3 acceleration;
    std::int32_t burst;
    bool spin;
    qwVector3 velocity, velocitySpread, positionSpread;
    float floor;
    std::int32_t filtering;
};

void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.name;
}

const qwVector3 kAt{1, 2, 3};
const qwVector3 kVelocity{0.5f, 1.5f, -2.0f};
const qwVector3 kSpread{0.25f, 0.5f, 0.75f};
const qwVector3 kUnused{0, 1, 0};
const qwColorRGBA kWhite{1, 1, 1, 1};
const qwColorRGBA kDefaultSpread = qwParticleEmitterParams().startColorSpread;
const float kDefaultFloor = qwParticleEmitterParams().floor;

const EffectCase kEffects[] = {
    {"DirtSpheres",
     [](ParticleManager& m) { m.SpawnDirtSpheres(3, kAt, kVelocity, kSpread); },
     5,
     "Resources/Dirt/dirt_sphere.tga",
     {},
     1.0f,
     0.0f,
     0.5f,
     0.5f,
     0.0f,
     kWhite,
     {1, 1, 1, 0},
     kDefaultSpread,
     {0, -1, 0},
     0,
     false,
     kVelocity,
     kSpread,
     {0, 0, 0},
     kDefaultFloor,
     1},
    {"FallingDirt",
     [](ParticleManager& m) { m.SpawnFallingDirt("fall.tga", 6, 3, kAt, kVelocity, kSpread); },
     6,
     "fall.tga",
     {},
     2.1f,
     0.2f,
     0.12f,
     0.12f,
     0.12f,
     kWhite,
     kWhite,
     {0.1f, 0.1f, 0.1f, 0.0f},
     {0, -1, 0},
     3,
     true,
     kVelocity,
     kSpread,
     {0, 0, 0},
     kDefaultFloor,
     1},
    {"HopperDirt",
     [](ParticleManager& m) {
         m.SpawnHopperDirt("hop.tga", 8, 3, kAt, {2.6f, 6.8f, 2.6f}, kVelocity, kSpread, 0.3f, 0.31f, 0.05f, -1.5f);
     },
     8,
     "hop.tga",
     {},
     3.0f,
     0.2f,
     0.3f,
     0.31f,
     0.05f,
     kWhite,
     kWhite,
     kDefaultSpread,
     {0, -1, 0},
     1,
     false,
     kVelocity,
     kSpread,
     {2.6f, 6.8f, 2.6f},
     -1.5f,
     1},
    {"Smoke",
     [](ParticleManager& m) { m.SpawnSmoke(3, kAt, kVelocity, kSpread, kUnused); },
     1,
     "",
     {"Resources\\FX\\Smoke\\smoke1.tga", "Resources\\FX\\Smoke\\smoke2.tga", "Resources\\FX\\Smoke\\smoke3.tga"},
     0.7f,
     0.5f,
     0.1f,
     0.2f,
     0.0f,
     {0.2f, 0.2f, 0.2f, 0.8f},
     {0.5f, 0.5f, 0.5f, 0.5f},
     kDefaultSpread,
     {0, 0, 0},
     0,
     false,
     kVelocity,
     kSpread,
     {0, 0, 0},
     kDefaultFloor,
     0},
    {"WoodDust",
     [](ParticleManager& m) { m.SpawnWoodDust(3, kAt, kVelocity, kSpread, kUnused); },
     1,
     "",
     {"Resources\\FX\\Wood\\wooddust1.tga", "Resources\\FX\\Wood\\wooddust2.tga", "Resources\\FX\\Wood\\wooddust3.tga"},
     1.2f,
     0.5f,
     0.1f,
     0.4f,
     0.0f,
     {0.4f, 0.4f, 0.4f, 0.8f},
     {0.55f, 0.55f, 0.55f, 0.2f},
     kDefaultSpread,
     {0, 0, 0},
     0,
     false,
     kVelocity,
     kSpread,
     {0, 0, 0},
     kDefaultFloor,
     0},
    {"WoodParts",
     [](ParticleManager& m) { m.SpawnWoodParts(3, kAt, kVelocity, kSpread, kUnused); },
     1,
     "",
     {"Resources\\FX\\Wood\\Wood_Part1.tga", "Resources\\FX\\Wood\\Wood_Part2.tga"},
     5.0f,
     0.5f,
     0.4f,
     0.4f,
     0.0f,
     kWhite,
     kWhite,
     kDefaultSpread,
     {0, -9.8f, 0},
     0,
     false,
     kVelocity,
     kSpread,
     {0, 0, 0},
     kDefaultFloor,
     0},
};

bool SameColour(const qwColorRGBA& a, const qwColorRGBA& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class ParticleEffects : public Particles, public testing::WithParamInterface<EffectCase>
{
};

TEST_P(ParticleEffects, CopyTheirSettingsIntoTheEmitter)
{
    const EffectCase& c = GetParam();
    auto level = MakeCurrent();
    c.spawn(*particles);
    ASSERT_EQ(particles->GetRecords().size(), 1u);
    const ParticleManager::Record& record = particles->GetRecords()[0];
    EXPECT_EQ(record.effect, c.effect);
    EXPECT_EQ(record.timeLeft, 0.1f);
    const qwParticleEmitter& emitter = *record.emitter;
    const qwParticleEmitterParams& p = emitter.GetParams();
    EXPECT_EQ(p.emissionRate, 30.0f);
    EXPECT_EQ(p.maxParticles, 100);
    EXPECT_EQ(p.emissionTime, 0.0f);
    EXPECT_EQ(p.textureName, c.texture);
    EXPECT_EQ(p.textureList, c.textures);
    EXPECT_EQ(p.textureMode, c.textures.empty() ? 0 : 1);
    EXPECT_EQ(p.life, c.life);
    EXPECT_EQ(p.lifeSpread, c.lifeSpread);
    EXPECT_EQ(p.startSize, c.startSize);
    EXPECT_EQ(p.endSize, c.endSize);
    EXPECT_EQ(p.startSizeSpread, c.sizeSpread);
    EXPECT_TRUE(SameColour(p.startColor, c.start));
    EXPECT_TRUE(SameColour(p.endColor, c.end));
    EXPECT_TRUE(SameColour(p.startColorSpread, c.colourSpread));
    EXPECT_EQ(p.acceleration, c.acceleration);
    EXPECT_EQ(p.burst, c.burst);
    EXPECT_EQ(p.spin, c.spin);
    if (c.spin) {
        EXPECT_EQ(p.spinSpeed, 100.0f);
    }
    EXPECT_EQ(p.velocity, c.velocity);
    EXPECT_EQ(p.velocitySpread, c.velocitySpread);
    EXPECT_EQ(p.spawnBox, c.positionSpread);
    EXPECT_EQ(p.floor, c.floor);
    EXPECT_TRUE(p.emitting);
    EXPECT_EQ(emitter.GetTextureFiltering(), c.filtering);
    EXPECT_EQ(emitter.GetPosition(), kAt);
    EXPECT_TRUE(emitter.IsInUse());
    EXPECT_TRUE(emitter.IsVisible());
    EXPECT_FALSE(emitter.GetNearSkip());
}

INSTANTIATE_TEST_SUITE_P(Six, ParticleEffects, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

TEST_F(Particles, SpawnsAtNonFinitePointsOrSpeedsAreDropped)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    particles->SpawnSmoke(1, {nan, 0, 0}, {}, {}, {});
    particles->SpawnDirtSpheres(1, {0, 0, 0}, {0, inf, 0}, {});
    particles->SpawnWoodDust(1, {0, 0, 0}, {}, {0, 0, nan}, {});
    EXPECT_TRUE(particles->GetRecords().empty());
}

TEST_F(Particles, WithoutACurrentLevelEmittersHangNowhere)
{
    ASSERT_EQ(levels->GetCurrentLevel(), nullptr);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(SpawnEmpty(), nullptr);
    qwParticleEmitter* first = particles->GetRecords()[0].emitter;
    EXPECT_EQ(first->GetRefCount(), 1) << "only the manager holds it";
    EXPECT_FALSE(particles->GetRecords()[0].attached);
    Tick(4, 0.05f);
    EXPECT_FALSE(first->IsInUse());
    // Reused with no level: nothing to attach to, and nothing crashes.
    EXPECT_EQ(SpawnEmpty(), first);
    EXPECT_EQ(first->GetRefCount(), 1);
    // A level made current later takes the next effects.
    auto level = MakeCurrent();
    const std::size_t sceneBefore = level->Scene().Root()->GetObjectCount();
    EXPECT_EQ(SpawnEmpty(), particles->GetRecords()[1].emitter);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), sceneBefore + 1);
}

// The vehicles' exhaust reaches the manager through the world services the level manager installs.
TEST_F(Particles, VehicleSmokeBecomesASmokeEffect)
{
    auto level = MakeCurrent();
    VehicleEnvironment::Get().World().SpawnSmoke(2, {1, 2, 3}, {0, 1, 0}, {0, -0.5f, 0}, {0, 1, 0});
    ASSERT_EQ(particles->GetRecords().size(), 1u);
    const ParticleManager::Record& record = particles->GetRecords()[0];
    EXPECT_EQ(record.effect, 1);
    EXPECT_EQ(record.emitter->GetParams().emissionRate, 20.0f);
    EXPECT_EQ(record.emitter->GetParams().velocitySpread, qwVector3(0, -0.5f, 0));
    EXPECT_EQ(record.emitter->GetParams().textureList.size(), 3u);
}

// With every emitter taken, the exhaust and the hopper's three streams keep the pool busy: an
// idle emitter already wearing an effect's textures is taken for it before the first idle one, and
// once each emitter has worn each effect the stream of effects allocates nothing.
TEST_F(Particles, ASteadyStreamOfEffectsAllocatesNothing)
{
    // The effects' textures exist, as in the game: a name that does not load is tried again at
    // every set-up.
    TgaSpec tga;
    tga.pixels = {0x80, 0x60, 0x40, 0xFF};
    for (const char* name : {"Resources/FX/Smoke/smoke1.tga", "Resources/FX/Smoke/smoke2.tga",
                             "Resources/FX/Smoke/smoke3.tga", "hopper1.tga", "hopper2.tga", "hopper3.tga"})
        dir.Write(name, MakeTga(tga));
    auto level = MakeCurrent();
    // The emitters' draws are seeded: which emitter wears which effect at the end of the warm-up
    // depends on them, and the checks below need both effects worn.
    SeedRandom(1);
    static const std::string hopper[3] = {"hopper1.tga", "hopper2.tga", "hopper3.tga"};
    const auto frame = [&] {
        VehicleEnvironment::Get().World().SpawnSmoke(2, {1, 2, 3}, {0, 1, 0}, {0, -0.5f, 0}, {0, 1, 0});
        for (int i = 0; i < 3; ++i)
            particles->SpawnHopperDirt(hopper[i], 6 + i, 5, {0, 5, 0}, {1, 1, 1}, {0, -3, 0}, {0.2f, 0.2f, 0.2f}, 0.3f,
                                       0.3f, 0.0f, 0.0f);
        Tick(1, 1.0f / 30.0f);
    };
    for (int f = 0; f < 600; ++f)
        frame();
    ASSERT_EQ(particles->GetRecords().size(), ParticleManager::kMaxEmitters);
    for (const ParticleManager::Record& record : particles->GetRecords())
        ASSERT_NE(record.emitter->GetMaterial().GetTexture(0), nullptr);

    // Every emitter idle: an effect takes an emitter that wore it before the first one, when the
    // first wore another.
    Tick(90, 1.0f / 30.0f);
    const auto& records = particles->GetRecords();
    const bool firstIsSmoke = records[0].effect == 1;
    const auto spawnOther = [&] {
        if (firstIsSmoke)
            particles->SpawnHopperDirt(hopper[0], 6, 5, {0, 5, 0}, {1, 1, 1}, {0, -3, 0}, {0.2f, 0.2f, 0.2f}, 0.3f,
                                       0.3f, 0.0f, 0.0f);
        else
            VehicleEnvironment::Get().World().SpawnSmoke(2, {1, 2, 3}, {0, 1, 0}, {0, -0.5f, 0}, {0, 1, 0});
    };
    const int otherEffect = firstIsSmoke ? 6 : 1;
    std::size_t wornBefore = records.size();
    for (std::size_t i = 1; i < records.size() && wornBefore == records.size(); ++i)
        if (records[i].effect == otherEffect)
            wornBefore = i;
    ASSERT_LT(wornBefore, records.size()) << "both effects wore emitters";
    spawnOther();
    EXPECT_FALSE(records[0].emitter->IsInUse());
    EXPECT_TRUE(records[wornBefore].emitter->IsInUse());

    for (int f = 0; f < 300; ++f)
        frame();
    bftest::HeapCounter::Start();
    for (int f = 0; f < 300; ++f)
        frame();
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

// A pool prepared as its level finishes loading is whole and idle, has every effect's textures,
// and starts any mix of effects from the first frame on without reaching the heap.
TEST_F(Particles, APreparedPoolStartsEveryEffectWithoutAllocating)
{
    TgaSpec tga;
    tga.pixels = {0x80, 0x60, 0x40, 0xFF};
    for (const char* name :
         {"Resources/FX/Smoke/smoke1.tga", "Resources/FX/Smoke/smoke2.tga", "Resources/FX/Smoke/smoke3.tga",
          "Resources/FX/Wood/wooddust1.tga", "Resources/FX/Wood/wooddust2.tga", "Resources/FX/Wood/wooddust3.tga",
          "Resources/FX/Wood/Wood_Part1.tga", "Resources/FX/Wood/Wood_Part2.tga", "Resources/Dirt/dirt_sphere.tga",
          "hopper1.tga"})
        dir.Write(name, MakeTga(tga));
    auto level = MakeCurrent();
    particles->Prepare();
    ASSERT_EQ(particles->GetRecords().size(), ParticleManager::kMaxEmitters);
    for (const ParticleManager::Record& record : particles->GetRecords()) {
        EXPECT_FALSE(record.emitter->IsInUse());
        EXPECT_FALSE(record.attached);
        EXPECT_EQ(record.emitter->GetParticleCount(), 0);
        EXPECT_NE(record.emitter->GetVertexBuffer(), nullptr) << "its buffers are made";
    }
    const std::size_t sceneObjects = level->Scene().Root()->GetObjectCount();

    static const std::string hopper = "hopper1.tga";
    int f = 0;
    const auto frame = [&] {
        const qwVector3 at{1, 2, 3}, up{0, 1, 0}, none{0, 0, 0};
        switch (f++ % 5) {
        case 0:
            VehicleEnvironment::Get().World().SpawnSmoke(2, at, up, {0, -0.5f, 0}, up);
            break;
        case 1:
            particles->SpawnWoodDust(2, at, up, none, none);
            break;
        case 2:
            particles->SpawnWoodParts(2, at, up, none, none);
            break;
        case 3:
            particles->SpawnDirtSpheres(1, at, up, none);
            break;
        default:
            particles->SpawnHopperDirt(hopper, 6, 5, {0, 5, 0}, {1, 1, 1}, {0, -3, 0}, {0.2f, 0.2f, 0.2f}, 0.3f, 0.3f,
                                       0.0f, 0.0f);
            break;
        }
        Tick(1, 1.0f / 30.0f);
    };
    // The hopper's texture is the level's own, loaded with its first stream.
    particles->SpawnHopperDirt(hopper, 6, 5, {0, 5, 0}, {1, 1, 1}, {0, -3, 0}, {0.2f, 0.2f, 0.2f}, 0.3f, 0.3f, 0.0f,
                               0.0f);
    Tick(1, 1.0f / 30.0f);
    bftest::HeapCounter::Start();
    for (int i = 0; i < 150; ++i)
        frame();
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
    EXPECT_EQ(particles->GetRecords().size(), ParticleManager::kMaxEmitters);
    EXPECT_GT(level->Scene().Root()->GetObjectCount(), sceneObjects) << "effects are running";
}

TEST_F(Particles, CollisionTestNeverHits)
{
    qwVector3 out{9, 9, 9};
    qwVector3 normal{4, 4, 4};
    void* object = &out;
    EXPECT_FALSE(ParticleManager::CollideParticle(out, normal, {0, 10, 0}, {0, -10, 0}, object));
    EXPECT_EQ(out, qwVector3(0, -10, 0));
    // Installed as every emitter's default: a falling particle passes through the ground plane.
    qwParticleEmitter emitter;
    EXPECT_FALSE(emitter.CorrectPosition(out, normal, {1, 1, 1}, {2, -2, 2}, object));
    EXPECT_EQ(out, qwVector3(2, -2, 2));
}

// A reset clears the pool; a level destroyed with emitters in its scene takes them out of the
// pool at the next update. Neither leaves anything that the updates after touch (ASan).
TEST_F(Particles, EmittersOutliveResetsAndDestroyedLevels)
{
    auto level = MakeCurrent();
    particles->SpawnSmoke(4, {0, 1, 0}, {0, 1, 0}, {}, {});
    Tick(2, 0.02f);
    levels->Reset();
    EXPECT_TRUE(particles->GetRecords().empty());
    level.reset();
    Tick(3, 0.02f);

    auto second = MakeCurrent();
    particles->SpawnSmoke(4, {0, 1, 0}, {0, 1, 0}, {}, {});
    particles->SpawnWoodParts(4, {0, 1, 0}, {0, 1, 0}, {}, {});
    Tick(2, 0.02f);
    ASSERT_GT(particles->GetRecords()[0].emitter->GetParticleCount(), 0);
    second->Destroy();
    second.reset();
    Tick(1, 0.02f);
    EXPECT_TRUE(particles->GetRecords().empty()) << "the destroyed scene's emitters left the pool";
    auto third = MakeCurrent();
    particles->SpawnSmoke(1, {0, 1, 0}, {}, {}, {});
    EXPECT_EQ(particles->GetRecords()[0].emitter->GetParticleCount(), 0) << "a fresh emitter";
    Tick(60, 0.02f);
    particles->Clear();
    Tick(2, 0.02f);
}

} // namespace
} // namespace bftest
