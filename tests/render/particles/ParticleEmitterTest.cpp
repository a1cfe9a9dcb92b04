// Particle emitters on the null device: emission counts, ageing, the seeded draws, texture stages,
// a device reset, the queued quads with their corners and colours, and the pool's growth.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "render/math/qwMath.h"
#include "services/base/qwRandom.h"
#include "tests/render/particles/ParticleTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"

namespace {

using bftest::ParticleTest;
using bftest::ParticleVertex;
using bftest::StillParams;

// ---------------------------------------------------------------- emission

struct EmissionCase
{
    // Used as the test's name.
    const char* name;
    float rate;
    std::int32_t burst;
    // New particles expected from each update of 0.25 s, in order; its length sets the number of
    // updates.
    std::vector<std::int32_t> spawned; // per update of 0.25 s
};

class EmissionTest : public ParticleTest, public ::testing::WithParamInterface<EmissionCase>
{
};

// Each update's new particles are the change in count across it, and the live count must agree
// with the count after every update.
TEST_P(EmissionTest, SpawnsPerUpdate)
{
    qwParticleEmitterParams p = StillParams();
    p.emissionRate = GetParam().rate;
    p.burst = GetParam().burst;
    qwParticleEmitter* e = Add(p);
    std::vector<std::int32_t> got;
    for (std::size_t i = 0; i < GetParam().spawned.size(); ++i) {
        const std::int32_t before = e->GetParticleCount();
        e->Update(0.25f);
        got.push_back(e->GetParticleCount() - before);
        EXPECT_EQ(e->GetLiveCount(), e->GetParticleCount());
    }
    EXPECT_EQ(got, GetParam().spawned);
}

// A burst only fills the pool on the first update, as the burst20 case shows.
INSTANTIATE_TEST_SUITE_P(Cases, EmissionTest,
                         ::testing::Values(
                             // 1.5 rounds to 2 and leaves -0.5; the next 1.0 gives 1.
                             EmissionCase{"rate6", 6.0f, 0, {2, 1, 2, 1, 2, 1}},
                             // 0.5 rounds to the even 0; the next 1.0 gives 1.
                             EmissionCase{"rate2", 2.0f, 0, {0, 1, 0, 1, 0, 1}},
                             EmissionCase{"burst20", 0.0f, 20, {20, 0, 0, 0}},
                             // A burst beyond the pool takes what is free and no more.
                             EmissionCase{"burstPastPool", 0.0f, 150, {100, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 4 per second over 0.6 s with 0.25 s updates: emission runs in the first two updates, the
// third finds the time spent and moves to Stopping, and once the last one-second particle dies the
// emitter marks itself Removed and leaves the manager's render list.
TEST_F(ParticleTest, EmissionTimeRunsOutThenTheEmitterRemovesItselfOnceItsParticlesAreGone)
{
    qwParticleEmitterParams p = StillParams();
    p.emissionRate = 4.0f;
    p.emissionTime = 0.6f;
    p.removeWhenDone = true;
    p.life = 1.0f;
    qwParticleEmitter* e = Add(p);
    e->Retain(); // the test's own hold past the removal
    std::vector<std::int32_t> states;
    for (int i = 0; i < 12; ++i) {
        manager->UpdateScene(0.25f);
        states.push_back(e->GetState());
    }
    // Emitting for 0.5 s, stopping at the third update, removed after the last particle died.
    EXPECT_FALSE(e->IsEmitting());
    // States are recorded after each scene update.
    EXPECT_EQ(states[1], qwParticleEmitter::Running);
    EXPECT_EQ(states[2], qwParticleEmitter::Stopping);
    EXPECT_EQ(states.back(), qwParticleEmitter::Removed);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_TRUE(manager->GetRenderList().empty());
    e->Release();
}

TEST_F(ParticleTest, StopEmittingAndTheInUseFlag)
{
    qwParticleEmitterParams p = StillParams();
    p.emissionRate = 10.0f;
    qwParticleEmitter* e = Add(p);
    EXPECT_TRUE(e->IsEmitting());
    // The in-use flag starts false and changes only through SetInUse.
    EXPECT_FALSE(e->IsInUse());
    e->SetInUse(true);
    EXPECT_TRUE(e->IsInUse());
    // After StopEmitting, even a whole second of update spawns nothing.
    e->StopEmitting();
    e->Update(1.0f);
    EXPECT_EQ(e->GetParticleCount(), 0);
    // Not brought back by a device reset either.
    manager->InvalidateDeviceObjects();
    manager->RestoreDeviceObjects();
    EXPECT_FALSE(e->IsEmitting());
}

// ---------------------------------------------------------------- life, size and floor

TEST_F(ParticleTest, SizeFadesFromTheFadeStartAndTheParticleDiesPastItsLife)
{
    qwParticleEmitterParams p = StillParams();
    p.life = 2.0f;
    p.fadeStart = 0.5f;
    p.startSize = 1.0f;
    p.endSize = 5.0f;
    p.startColor = {1.0f, 1.0f, 1.0f, 1.0f};
    p.endColor = {0.0f, 0.0f, 0.0f, 0.0f};
    p.burst = 1;
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    ASSERT_EQ(e->GetParticleCount(), 1);
    const qwParticle* particle = e->GetFirstParticle();
    // With life 2 and updates of 0.5 s the ages are 0.5, 1.0, 1.5 and 2.0. Fading starts at half
    // the life, age 1.0, and runs linearly to the end size; at age 1.5 that is halfway, so 1 + 0.5
    // × (5 − 1) = 3.
    const float expected[] = {1.0f, 1.0f, 3.0f, 5.0f};
    for (float size : expected) {
        e->Update(0.5f);
        ASSERT_EQ(e->GetParticleCount(), 1);
        EXPECT_FLOAT_EQ(particle->size, size);
    }
    // At the full life the colour has reached the end colour's zero alpha, yet the particle is
    // still alive; only the next 0.01 s removes it.
    EXPECT_FLOAT_EQ(particle->color.a, 0.0f);
    e->Update(0.01f);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_EQ(e->GetLiveCount(), 0);
}

TEST_F(ParticleTest, AParticleAtTheFloorDiesWithLifeLeft)
{
    qwParticleEmitterParams p = StillParams();
    p.velocity = {0.0f, -10.0f, 0.0f};
    p.floor = -5.0f;
    p.burst = 3;
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    // At −10 per second, 0.4 s brings the particles to −4, still above the floor; 0.1 s more puts
    // them exactly at −5, and reaching the floor kills them although life remains.
    e->Update(0.4f); // y = -4
    EXPECT_EQ(e->GetParticleCount(), 3);
    e->Update(0.1f); // y = -5: at the floor
    EXPECT_EQ(e->GetParticleCount(), 0);
    // The slots are free again.
    e->SetParams([&] {
        qwParticleEmitterParams q = p;
        q.burst = 100;
        return q;
    }());
    e->Update(0.0f);
    EXPECT_EQ(e->GetParticleCount(), 100);
}

TEST_F(ParticleTest, WithoutLifeParticlesLiveUntilTheFloorAndAFullPoolStopsSpawning)
{
    qwParticleEmitterParams p = StillParams();
    // Life 0 turns off death by age. At 100 per second each 0.1 s update would add 10, but the
    // pool of 10 caps the count.
    p.life = 0.0f;
    p.maxParticles = 10;
    p.emissionRate = 100.0f;
    qwParticleEmitter* e = Add(p);
    for (int i = 0; i < 20; ++i)
        e->Update(0.1f);
    EXPECT_EQ(e->GetParticleCount(), 10);
    EXPECT_EQ(e->GetLiveCount(), 10);
}

// ---------------------------------------------------------------- seeded draws

TEST_F(ParticleTest, ASeededSpawnDrawsInTheDocumentedOrder)
{
    qwParticleEmitterParams p;
    p.life = 3.0f;
    p.lifeSpread = 1.0f;
    p.startColor = {0.5f, 0.4f, 0.3f, 0.9f};
    p.startColorSpread = {0.1f, 0.2f, 0.3f, 0.4f};
    p.startSize = 2.0f;
    p.startSizeSpread = 0.5f;
    p.spawnBox = {2.0f, 4.0f, 6.0f};
    p.velocity = {1.0f, 2.0f, 3.0f};
    p.velocitySpread = {0.5f, 1.0f, 1.5f};
    p.textureMode = 1;
    p.textureList = {"a.tga", "b.tga", "c.tga"};
    qwParticleEmitter* e = Add(p);
    // A world matrix with a rotation about y and a translation to (10, 20, 30).
    math::Matrix world = math::RotationY(0.7f);
    math::SetTranslation(world, {10.0f, 20.0f, 30.0f});
    e->SetWorldMatrix(world);

    // The test replays the generator from the same seed. Each draw steps the state as shown below
    // and divides its low 31 bits by 2^31, giving r in [0, 1). A spread value is base + r·s − s/2,
    // uniform over [base − s/2, base + s/2).
    SeedRandom(4242);
    ASSERT_EQ(e->Spawn(1), 1);

    std::uint32_t state = 4242;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>(state & 0x7FFFFFFFu) / 2147483648.0;
    };
    // The draw order: life; then colour as a, b, g, r; size; position x, y, z around the world
    // translation; velocity as z, y, x, which is then rotated by the world matrix without
    // translation; and last the frame, as floor(r × 3) over the three textures.
    auto spread = [&](float base, float s) { return base + static_cast<float>(next()) * s - s * 0.5f; };
    const float life = spread(3.0f, 1.0f);
    const float a = spread(0.9f, 0.4f), b = spread(0.3f, 0.3f), g = spread(0.4f, 0.2f), r = spread(0.5f, 0.1f);
    const float size = spread(2.0f, 0.5f);
    const float x = spread(10.0f, 2.0f), y = spread(20.0f, 4.0f), z = spread(30.0f, 6.0f);
    const float vz = spread(3.0f, 1.5f), vy = spread(2.0f, 1.0f), vx = spread(1.0f, 0.5f);
    const int frame = static_cast<int>(next() * 3);
    const qwVector3 v = math::TransformNormal({vx, vy, vz}, world);

    const qwParticle& q = *e->GetFirstParticle();
    EXPECT_FLOAT_EQ(q.totalLife, life);
    EXPECT_FLOAT_EQ(q.remainingLife, life);
    EXPECT_FLOAT_EQ(q.color.a, a);
    EXPECT_FLOAT_EQ(q.color.b, b);
    EXPECT_FLOAT_EQ(q.color.g, g);
    EXPECT_FLOAT_EQ(q.color.r, r);
    EXPECT_FLOAT_EQ(q.startColor.r, r);
    EXPECT_FLOAT_EQ(q.size, size);
    EXPECT_FLOAT_EQ(q.startSize, size);
    EXPECT_FLOAT_EQ(q.position.x, x);
    EXPECT_FLOAT_EQ(q.position.y, y);
    EXPECT_FLOAT_EQ(q.position.z, z);
    EXPECT_FLOAT_EQ(q.velocity.x, v.x);
    EXPECT_FLOAT_EQ(q.velocity.y, v.y);
    EXPECT_FLOAT_EQ(q.velocity.z, v.z);
    EXPECT_EQ(q.frame, frame);
    // Nothing else was drawn.
    EXPECT_EQ(NextRandom(), state * 1103515245u + 12345u);
}

TEST_F(ParticleTest, OrientationsTakeARandomUnitAxisOrTheFixedOne)
{
    qwParticleEmitterParams p = StillParams();
    // The base orientation of each particle turns the facing direction (+x) onto its spin axis.
    p.facingDirection = {1.0f, 0.0f, 0.0f};
    qwParticleEmitter* e = Add(p);
    p.burst = 100;
    p.randomAxis = false;
    p.spinAxis = {0.0f, 0.0f, 1.0f};
    // The same maximum keeps the pool, and Update(0) then spawns the burst of 100 with the fixed
    // axis (0, 0, 1).
    e->SetParams(p);
    e->Update(0.0f);
    math::Quaternion expected;
    QuaternionFromTo(expected, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    for (const qwParticle* q = e->GetFirstParticle(); q; q = q->next) {
        EXPECT_EQ(q->spinAxis, (qwVector3{0.0f, 0.0f, 1.0f}));
        EXPECT_EQ(q->baseOrientation, expected);
    }
    p.randomAxis = true;
    e->SetParams(p);
    e->Update(0.0f);
    bool differ = false;
    for (const qwParticle* q = e->GetFirstParticle(); q; q = q->next) {
        // With random axes each particle's axis has unit length, and at least one of them differs
        // from the first particle's.
        EXPECT_NEAR(q->spinAxis.Length(), 1.0f, 1e-5f);
        differ = differ || q->spinAxis != e->GetFirstParticle()->spinAxis;
    }
    EXPECT_TRUE(differ);
}

// ---------------------------------------------------------------- texture stages

class ParticleTextureTest : public ParticleTest
{
protected:
    // Writes a 2×2 image whose 16 bytes are all 0xFF, four bytes per pixel, and returns its full
    // path.
    std::string WriteTga(const std::string& name)
    {
        bftest::TgaSpec spec;
        spec.width = spec.height = 2;
        spec.pixels.assign(16, 0xFF);
        return dir.Write(name, bftest::MakeTga(spec)).string();
    }
    bftest::TempDir dir;
};

TEST_F(ParticleTextureTest, ANumberedSequenceGivesOneStagePerFileFoundAndAnimates)
{
    const std::string first = WriteTga("spark0.tga");
    WriteTga("spark1.tga");
    WriteTga("spark2.tga");
    // Numbering from 0, the search finds 0, 1 and 2 and stops at the missing 3, so there are three
    // frames, each its own textured stage.
    WriteTga("spark4.tga"); // past the gap: not reached
    qwParticleEmitterParams p = StillParams();
    p.textureMode = 2;
    p.frameTime = 0.5f;
    p.burst = 1;
    qwParticleEmitter* e = Add(p, first);
    EXPECT_EQ(e->GetFrameCount(), 3);
    ASSERT_EQ(e->GetMaterial().GetStageCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_NE(e->GetMaterial().GetTexture(i), nullptr);
    EXPECT_TRUE(e->GetMaterial().singleStage);

    e->Update(0.0f);
    qwParticle* q = e->GetFirstParticle();
    ASSERT_NE(q, nullptr);
    // With 0.5 s per frame, 0.6 s advances frame 2 once, wrapping to 0 with 0.1 s left in the
    // timer. A further 1.0 s brings the timer to 1.1, two more frames, so the frame becomes 2.
    q->frame = 2;
    e->Update(0.6f);
    EXPECT_EQ(q->frame, 0); // wraps at the frame count
    EXPECT_NEAR(q->frameTimer, 0.1f, 1e-6f);
    e->Update(1.0f);
    EXPECT_EQ(q->frame, 2);
}

TEST_F(ParticleTextureTest, StageTable)
{
    const std::string a = WriteTga("dust.tga");
    const std::string b = WriteTga("smoke07.tga");
    WriteTga("smoke08.tga");
    struct Case
    {
        std::int32_t mode;
        std::string name;
        std::vector<std::string> list;
        std::uint32_t stages;
        std::int32_t frames;
        std::uint32_t textured;
    };
    const std::string missing = (dir.Path() / "none.tga").string();
    // Each case gives the mode, the name, the list, then the expected stage count, frame count and
    // number of stages that received a texture.
    const Case cases[] = {
        {0, a, {}, 1, 0, 1},
        {0, missing, {}, 1, 0, 0}, // a stage without texture
        {0, "", {}, 1, 0, 0},
        {2, a, {}, 0, 0, 0},      // no digit before the dot
        {2, "dust", {}, 0, 0, 0}, // no dot at all
        {2, b, {}, 0, 0, 0},      // the sequence starts at 00, which is missing
        {2, (dir.Path() / "smoke000000000000.tga").string(), {}, 0, 0, 0}, // twelve digits
        {1, "", {a, missing, b}, 3, 3, 2},
        {1, "", {}, 0, 0, 0},
        {7, a, {a}, 0, 0, 0}, // an unknown mode makes nothing
    };
    for (const Case& c : cases) {
        qwParticleEmitterParams p = StillParams();
        p.textureMode = c.mode;
        p.textureList = c.list;
        qwParticleEmitter* e = Add(p, c.name);
        qwMaterial& m = e->GetMaterial();
        EXPECT_EQ(m.GetStageCount(), c.stages) << c.mode << " " << c.name;
        EXPECT_EQ(e->GetFrameCount(), c.frames) << c.mode << " " << c.name;
        std::uint32_t textured = 0;
        for (std::uint32_t i = 0; i < m.GetStageCount(); ++i)
            textured += m.GetTexture(i) != nullptr;
        EXPECT_EQ(textured, c.textured) << c.mode << " " << c.name;
        // Each case's emitter is removed before the next one is added.
        manager->RemoveObject(e);
    }
}

TEST_F(ParticleTextureTest, FilteringReachesEveryStageAndLaterOnes)
{
    qwParticleEmitterParams p = StillParams();
    p.textureMode = 1;
    p.textureList = {"x.tga", "y.tga"};
    qwParticleEmitter* e = Add(p);
    // Point filtering until an effect asks for linear.
    EXPECT_EQ(e->GetTextureFiltering(), 0);
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(e->GetMaterial().GetStage(i)->filter, 0);
    // Setting the filter reaches every existing stage. A later SetParams that adds a third stage
    // gives it the same filter.
    e->SetTextureFiltering(1);
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(e->GetMaterial().GetStage(i)->filter, 1);
    p.textureList = {"x.tga", "y.tga", "z.tga"};
    e->SetParams(p);
    ASSERT_EQ(e->GetMaterial().GetStageCount(), 3u);
    EXPECT_EQ(e->GetMaterial().GetStage(2)->filter, 1);
}

TEST_F(ParticleTest, CreationMaterial)
{
    // All four combinations. Blending is always on with mode 1 and lighting always off; sorting
    // follows noAlphaTest, and culling is on only when the particles are not oriented.
    for (bool noAlphaTest : {true, false}) {
        for (bool oriented : {true, false}) {
            qwParticleEmitterParams p = StillParams();
            p.noAlphaTest = noAlphaTest;
            p.oriented = oriented;
            qwParticleEmitter* e = Add(p);
            const qwMaterial& m = e->GetMaterial();
            EXPECT_TRUE(m.blend);
            EXPECT_EQ(m.blendMode, 1);
            EXPECT_EQ(m.sorted, noAlphaTest);
            EXPECT_FALSE(m.lighting);
            EXPECT_TRUE(m.ambientFromVertexColor);
            EXPECT_EQ(m.cull, !oriented);
            // m refers to the emitter's own material, so SetBlendMode shows through it at once.
            e->SetBlendMode(0);
            EXPECT_EQ(m.blendMode, 0);
        }
    }
}

// ---------------------------------------------------------------- device reset

TEST_F(ParticleTest, ADeviceResetDropsTheParticlesAndEmissionResumes)
{
    qwParticleEmitterParams p = StillParams();
    p.emissionRate = 8.0f;
    qwParticleEmitter* e = Add(p);
    // At 8 per second, 0.5 s spawns 4.
    e->Update(0.5f);
    EXPECT_EQ(e->GetParticleCount(), 4);
    // Invalidating frees the vertex buffer, empties the pool and stops emission. Restoring
    // rebuilds a pool of 100 with no particles and resumes emission, so the same update spawns 4
    // again.
    manager->InvalidateDeviceObjects();
    EXPECT_EQ(e->GetVertexBuffer(), nullptr);
    EXPECT_EQ(e->GetPoolSize(), 0);
    EXPECT_FALSE(e->IsEmitting());
    manager->RestoreDeviceObjects();
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_EQ(e->GetLiveCount(), 0);
    EXPECT_EQ(e->GetPoolSize(), 100);
    EXPECT_NE(e->GetVertexBuffer(), nullptr);
    EXPECT_TRUE(e->IsEmitting());
    e->Update(0.5f);
    EXPECT_EQ(e->GetParticleCount(), 4);
}

TEST_F(ParticleTest, RestoreFillsTheQuadIndexPattern)
{
    qwParticleEmitter* e = Add(StillParams());
    gfx::IndexBuffer* ib = e->GetIndexBuffer()->GetD3DBuffer();
    ASSERT_NE(ib, nullptr);
    // The default pool of 100 quads needs 400 vertices and 600 indices.
    EXPECT_EQ(e->GetIndexBuffer()->GetCapacity(), 600u);
    EXPECT_EQ(e->GetVertexBuffer()->GetCapacity(), 400u);
    EXPECT_EQ(e->GetVertexBuffer()->GetVertexFormat(), 0x142u);
    std::uint8_t* data = nullptr;
    // Offset 0 and size 0 lock the whole index buffer for reading.
    ASSERT_TRUE(gfx::Succeeded(ib->Lock(0, 0, &data, gfx::lock::ReadOnly)));
    const auto* idx = reinterpret_cast<const std::uint16_t*>(data);
    // Quad i uses vertices 4i to 4i+3 as two triangles, (4i, 4i+1, 4i+2) and (4i, 4i+2, 4i+3). For
    // i = 1 that is 4, 5, 6, 4, 6, 7.
    for (std::uint16_t i = 0; i < 100; ++i) {
        const std::uint16_t want[6] = {std::uint16_t(4 * i), std::uint16_t(4 * i + 1), std::uint16_t(4 * i + 2),
                                       std::uint16_t(4 * i), std::uint16_t(4 * i + 2), std::uint16_t(4 * i + 3)};
        for (int k = 0; k < 6; ++k)
            ASSERT_EQ(idx[6 * i + k], want[k]) << i;
    }
    ib->Unlock();
}

// ---------------------------------------------------------------- render

TEST_F(ParticleTest, ModeZeroQueuesOneRecordForEveryLiveParticle)
{
    qwParticleEmitterParams p = StillParams();
    p.burst = 3;
    qwParticleEmitter* e = Add(p);
    // The sort key becomes the queued record's priority.
    e->SetSortKey(7);
    e->Update(0.0f);
    RenderOne(*e);
    const auto& records = manager->GetTransparentSubsets();
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records[0];
    EXPECT_TRUE(math::IsIdentity(r.world));
    EXPECT_EQ(r.vertices, e->GetVertexBuffer());
    EXPECT_EQ(r.indices, e->GetIndexBuffer());
    // Three particles with one texture give a single record: 3 quads, 6 triangles and 12 vertices
    // from the start of the buffer.
    EXPECT_EQ(r.triangleCount, 6u);
    EXPECT_EQ(r.vertexCount, 12u);
    EXPECT_EQ(r.minIndex, 0u);
    EXPECT_EQ(r.firstIndex, 0u);
    EXPECT_EQ(r.firstVertex, 0u);
    EXPECT_EQ(r.material, &e->GetMaterial());
    EXPECT_EQ(r.textureFrame, 0u);
    EXPECT_FALSE(r.strip);
    EXPECT_EQ(r.priority, 7);
}

TEST_F(ParticleTest, ModeOneQueuesOneRecordPerNonEmptyPassAfterTheEarlierPassesQuads)
{
    qwParticleEmitterParams p = StillParams();
    p.textureMode = 1;
    p.textureList = {"a.tga", "b.tga", "c.tga"};
    p.burst = 5;
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    // Pass 0 gets 2 quads (4 triangles, 8 vertices, from vertex 0). Pass 1 is empty and queues no
    // record. Pass 2 gets 3 quads (6 triangles, 12 vertices), starting at vertex 8 behind pass
    // 0's.
    const std::int32_t frames[5] = {2, 0, 2, 2, 0}; // nothing in pass 1
    int i = 0;
    for (qwParticle* q = e->GetFirstParticle(); q; q = q->next)
        q->frame = frames[i++];
    RenderOne(*e);
    const auto& records = manager->GetTransparentSubsets();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].textureFrame, 0u);
    EXPECT_EQ(records[0].triangleCount, 4u);
    EXPECT_EQ(records[0].vertexCount, 8u);
    EXPECT_EQ(records[0].firstVertex, 0u);
    EXPECT_EQ(records[1].textureFrame, 2u);
    EXPECT_EQ(records[1].triangleCount, 6u);
    EXPECT_EQ(records[1].vertexCount, 12u);
    EXPECT_EQ(records[1].firstVertex, 8u);
}

TEST_F(ParticleTest, CornersFaceTheViewAndTakeTheirTextureCoordinates)
{
    qwParticleEmitterParams p = StillParams();
    p.burst = 1;
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    qwParticle* q = e->GetFirstParticle();
    q->position = {10.0f, 20.0f, 30.0f};
    q->size = 2.0f;
    // A view whose first two columns are (0, 0, 3) and (0, 2, 0): R = +z, U = +y once normalised.
    math::Matrix view = math::Identity();
    view.m[0][0] = 0.0f;
    view.m[2][0] = 3.0f;
    view.m[1][1] = 2.0f;
    Device()->SetTransform(gfx::ts::View, view);
    RenderOne(*e);
    // With size 2 each corner lies 2 units along ±U and ±R from the centre. Corner 0 is centre + U
    // + R = (10, 22, 32) with (u, v) = (1, 0); corners 1, 2 and 3 go to −U+R, −U−R and +U−R.
    const auto v = Vertices(*e, 0, 4);
    const float want[4][5] = {{10, 22, 32, 1, 0}, {10, 18, 32, 1, 1}, {10, 18, 28, 0, 1}, {10, 22, 28, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, want[k][0]) << k;
        EXPECT_FLOAT_EQ(v[k].y, want[k][1]) << k;
        EXPECT_FLOAT_EQ(v[k].z, want[k][2]) << k;
        EXPECT_EQ(v[k].u, want[k][3]) << k;
        EXPECT_EQ(v[k].v, want[k][4]) << k;
    }
}

TEST_F(ParticleTest, ColourBytes)
{
    struct Case
    {
        float channel;
        std::uint32_t byte;
    };
    // Channels are clamped to [0, 1], then scaled to 255 and rounded: 0.5 gives 127.5, which
    // rounds to 128; 0.998 gives about 254.5, which becomes 254; and NaN gives 0.
    const Case cases[] = {{1.0f, 255}, {1.5f, 255}, {0.0f, 0},     {-0.3f, 0},
                          {0.5f, 128}, {0.2f, 51},  {0.998f, 254}, {std::nanf(""), 0}};
    qwParticleEmitterParams p = StillParams();
    p.burst = 1;
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    qwParticle* q = e->GetFirstParticle();
    for (const Case& c : cases) {
        // Red and alpha take the channel, green is 1 and blue 0. The packed value therefore reads
        // alpha, red, green, blue from the high byte down: the same byte twice, then 0xFF and 0.
        q->color = {c.channel, 1.0f, 0.0f, c.channel};
        RenderOne(*e);
        // Each render writes behind the previous one in the buffer, so the last draw's vertices
        // are read from where it started.
        const auto v = Vertices(*e, LastFirstVertex(), 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(v[k].color, c.byte << 24 | c.byte << 16 | 0xFF00u) << c.channel;
    }
}

TEST_F(ParticleTest, OrientedSpinningShadedParticlesTurnAndDarken)
{
    qwParticleEmitterParams p = StillParams();
    p.oriented = true;
    p.spin = true;
    // A spin of half π per second makes the one-second update below a quarter turn about z.
    p.spinSpeed = qwHalfPi;
    p.randomAxis = false;
    p.spinAxis = {0.0f, 0.0f, 1.0f};
    p.shaded = true;
    p.burst = 1;
    p.startColor = {1.0f, 1.0f, 1.0f, 1.0f};
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    RenderOne(*e);
    // Unturned: R = +z, U = +y from the emitter's own axes; R x U lies along x, so y is 0: dark.
    auto v = Vertices(*e, 0, 4);
    EXPECT_NEAR(v[0].z - v[2].z, 2.0f, 1e-5f);
    EXPECT_NEAR(v[0].y - v[1].y, 2.0f, 1e-5f);
    // Only the red, green and blue bytes are masked; alpha is not part of the check.
    EXPECT_EQ(v[0].color & 0xFFFFFFu, 0u);
    // A quarter turn about z later R x U points along y: full brightness.
    e->Update(1.0f);
    RenderOne(*e);
    v = Vertices(*e, LastFirstVertex(), 4);
    EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
    EXPECT_NEAR(e->GetFirstParticle()->spinAngle, qwHalfPi, 1e-6f);
}

// Each draw locks the quads it writes and no more, behind the previous draw's, and starts over at
// the front with a discard only when they would run past the end; what the queued records draw is
// what the first draw wrote, frame after frame, whichever part of the buffer holds it.
struct LockCase
{
    const char* name;
    // Empty means one texture for every particle; otherwise the particles are split over these
    // textures.
    std::vector<std::string> textures; // none: one texture for every particle
    // The burst size, which is also the number of live particles during the test.
    std::int32_t live;
    // Sets the pool size, and so the vertex buffer's capacity.
    std::int32_t maxParticles;
};

class LockRangeTest : public ParticleTest, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(LockRangeTest, EachDrawLocksOnlyItsQuadsBehindTheLastDraws)
{
    const LockCase& c = GetParam();
    qwParticleEmitterParams p = StillParams();
    p.maxParticles = c.maxParticles;
    p.burst = c.live;
    if (!c.textures.empty()) {
        p.textureMode = 1;
        p.textureList = c.textures;
    }
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    ASSERT_EQ(e->GetParticleCount(), c.live);
    // Example for oneTexture: capacity 400 and count 120 put the locks at 0, 120 and 240. At 360,
    // 120 more would pass 400, so the fourth frame starts over at 0; across 12 frames that is 4
    // discards, which is 1 + 11 / 3.
    const std::uint32_t capacity = e->GetVertexBuffer()->GetCapacity();
    const std::uint32_t count = 4 * static_cast<std::uint32_t>(c.live);

    std::vector<ParticleVertex> drawn; // the first draw's vertices in the order the records draw them
    std::uint32_t expectedFirst = 0;
    int discards = 0;
    for (int frame = 0; frame < 12; ++frame) {
        ClearLog();
        RenderOne(*e);
        const std::vector<VertexLock> locks = VertexLocks();
        ASSERT_EQ(locks.size(), 1u) << frame;
        const VertexLock& lock = locks[0];
        EXPECT_EQ(lock.count, count) << frame;
        // Frame 0 always starts at 0, whatever the capacity.
        if (frame > 0 && expectedFirst + count > capacity)
            expectedFirst = 0;
        EXPECT_EQ(lock.first, expectedFirst) << frame;
        // A lock at the front discards the old contents. Any other lock asks not to overwrite what
        // earlier draws may still be using.
        if (lock.first == 0) {
            EXPECT_TRUE(lock.flags & gfx::lock::Discard) << frame;
            ++discards;
        } else {
            EXPECT_EQ(lock.flags & gfx::lock::Discard, 0u) << frame;
            EXPECT_TRUE(lock.flags & gfx::lock::NoOverwrite) << frame;
        }
        expectedFirst = lock.first + lock.count;

        std::vector<ParticleVertex> now;
        std::uint32_t queued = 0;
        // Every record must fall inside this frame's lock. Their vertex counts add up to the lock,
        // and their vertices, joined in record order, must match frame 0's byte for byte.
        for (const auto& r : manager->GetTransparentSubsets()) {
            EXPECT_GE(r.firstVertex, lock.first) << frame;
            EXPECT_LE(r.firstVertex + r.vertexCount, lock.first + lock.count) << frame;
            queued += r.vertexCount;
            const std::vector<ParticleVertex> v = Vertices(*e, r.firstVertex, r.vertexCount);
            now.insert(now.end(), v.begin(), v.end());
        }
        EXPECT_EQ(queued, count) << frame;
        // Draining the queue each frame keeps the next frame's records to its own draw.
        manager->RenderTransparentTriangles();
        if (frame == 0)
            drawn = now;
        ASSERT_EQ(now.size(), drawn.size()) << frame;
        EXPECT_EQ(std::memcmp(now.data(), drawn.data(), drawn.size() * sizeof(ParticleVertex)), 0) << frame;
    }
    // The buffer holds capacity / count draws before it starts over.
    EXPECT_EQ(discards, 1 + 11 / static_cast<int>(capacity / count));
}

INSTANTIATE_TEST_SUITE_P(Draws, LockRangeTest,
                         ::testing::Values(LockCase{"oneTexture", {}, 30, 100},
                                           LockCase{"threeTextures", {"a.tga", "b.tga", "c.tga"}, 25, 100},
                                           LockCase{"aFewInALargePool", {}, 3, 1000},
                                           LockCase{"fullPool", {}, 100, 100}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST_F(ParticleTest, AnEmitterWithoutLiveParticlesLocksNothing)
{
    qwParticleEmitter* e = Add(StillParams());
    ClearLog();
    // With no live particles, rendering locks nothing and queues no record.
    RenderOne(*e);
    EXPECT_TRUE(VertexLocks().empty());
    EXPECT_TRUE(manager->GetTransparentSubsets().empty());
}

// ---------------------------------------------------------------- pool size

TEST_F(ParticleTest, ThreeHundredParticlesInThreeTexturesAllDrawInsideTheBuffers)
{
    qwParticleEmitterParams p = StillParams();
    p.maxParticles = 300;
    p.textureMode = 1;
    p.textureList = {"a.tga", "b.tga", "c.tga"};
    p.burst = 300;
    qwParticleEmitter* e = Add(p);
    // A maximum of 300 sizes the buffers for 300 quads.
    EXPECT_EQ(e->GetBufferQuads(), 300u);
    manager->UpdateScene(0.0f);
    ASSERT_EQ(e->GetParticleCount(), 300);
    RenderOne(*e);
    const auto& records = manager->GetTransparentSubsets();
    ASSERT_EQ(records.size(), 3u);
    std::uint32_t quads = 0;
    // The three records lie back to back from vertex 0, each quad taking 4 vertices, and none runs
    // past the buffer's capacity.
    for (const auto& r : records) {
        EXPECT_EQ(r.firstVertex, 4 * quads);
        quads += r.vertexCount / 4;
        EXPECT_LE(r.firstVertex + r.vertexCount, e->GetVertexBuffer()->GetCapacity());
    }
    EXPECT_EQ(quads, 300u);
    const std::uint32_t before = qwGraphicsManager::GetTransparentTrianglesDrawn();
    manager->RenderTransparentTriangles();
    // 300 quads give 600 triangles.
    EXPECT_EQ(qwGraphicsManager::GetTransparentTrianglesDrawn() - before, 600u);
    // A whole frame through the render list too.
    EXPECT_EQ(manager->Render(), gfx::Ok);
    // After a full Render the counter reads 600, one frame's triangles, rather than 1200.
    EXPECT_EQ(qwGraphicsManager::GetTransparentTrianglesDrawn(), 600u);
}

TEST_F(ParticleTest, SetParamsWithALargerMaximumGrowsThePoolAndTheBuffers)
{
    qwParticleEmitterParams p = StillParams();
    p.burst = 50;
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    EXPECT_EQ(e->GetPoolSize(), 100);
    p.maxParticles = 200;
    p.burst = 200;
    // A larger maximum rebuilds the pool: the 50 live particles are dropped, and the buffers grow
    // to 4 vertices and 6 indices per quad, 800 and 1200.
    e->SetParams(p);
    EXPECT_EQ(e->GetPoolSize(), 200);
    EXPECT_EQ(e->GetParticleCount(), 0); // dropped with the old pool
    EXPECT_EQ(e->GetVertexBuffer()->GetCapacity(), 800u);
    EXPECT_EQ(e->GetIndexBuffer()->GetCapacity(), 1200u);
    e->Update(0.0f);
    EXPECT_EQ(e->GetParticleCount(), 200);
    RenderOne(*e);
    ASSERT_EQ(manager->GetTransparentSubsets().size(), 1u);
    EXPECT_EQ(manager->GetTransparentSubsets()[0].triangleCount, 400u);
    // The same maximum keeps the live particles.
    p.burst = 0;
    // Only a change of maximum rebuilds; the same maximum keeps all 200.
    e->SetParams(p);
    EXPECT_EQ(e->GetParticleCount(), 200);
    // The maximum is capped where 16-bit indices end.
    p.maxParticles = 100000;
    // The maximum is clamped to MaxPoolSize. The vertex buffer then holds 65536 vertices, the most
    // that 16-bit indices can address.
    e->SetParams(p);
    EXPECT_EQ(e->GetParams().maxParticles, qwParticleEmitter::MaxPoolSize);
    EXPECT_EQ(e->GetVertexBuffer()->GetCapacity(), 65536u);
}

// ---------------------------------------------------------------- trails

TEST_F(ParticleTest, TrailsFollowTheirParticlesAndStayInTheChildListAfterThem)
{
    qwParticleEmitterParams p = StillParams();
    p.trail = true;
    // Ten per second upward, living 0.25 s, emitted only in the first 0.05 s, with trails that do
    // not age their points.
    p.trailParams.ageing = 0;
    p.burst = 2;
    p.velocity = {0.0f, 10.0f, 0.0f};
    p.life = 0.25f;
    p.emissionTime = 0.05f;
    p.removeWhenDone = true;
    qwParticleEmitter* e = Add(p);
    // The test's own reference keeps the pointer valid after the emitter leaves the scene.
    e->Retain();
    // The emitter is moved to x = 5, but the trail points are expected in its own frame: after 0.1
    // s at 10 per second a particle is at (0, 1, 0), not (5, 1, 0).
    e->SetPosition({5.0f, 0.0f, 0.0f});
    manager->UpdateScene(0.1f);
    ASSERT_EQ(e->GetChildCount(), 2u);
    for (const qwParticle* q = e->GetFirstParticle(); q; q = q->next) {
        ASSERT_NE(q->trail, nullptr);
        ASSERT_GE(q->trail->GetPointCount(), 1u);
        // In the emitter's frame: the particle rose 1 unit from the emitter's position.
        EXPECT_EQ(q->trail->GetPoint(0).position, (qwVector3{0.0f, 1.0f, 0.0f}));
    }
    // One more second is well past the 0.25 s life. The particles are gone, but their two trails
    // remain as children, so the emitter stays Stopping and stays in the render list.
    for (int i = 0; i < 10; ++i)
        manager->UpdateScene(0.1f);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_EQ(e->GetChildCount(), 2u);
    // The trails keep a stopping emitter from removing itself.
    EXPECT_EQ(e->GetState(), qwParticleEmitter::Stopping);
    EXPECT_EQ(manager->GetRenderList().size(), 1u);
    e->Release();
}

} // namespace
