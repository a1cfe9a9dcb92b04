// Bounces: the position callback's contract, reflection, the random bounce off any plane, the
// hit callback, the near-skip band and the module's default callback.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/particles/ParticleTestFixture.h"

namespace {

using bftest::ParticleTest;
using bftest::StillParams;

struct Hit
{
    qwVector3 point, velocity, normal;
    void* object = nullptr;
};

class ParticleCollideTest : public ParticleTest
{
protected:
    // An emitter with one particle at position moving at velocity; every step hits a plane
    // through the origin with the normal (not normalised).
    qwParticle& OneParticle(const qwParticleEmitterParams& params, const qwVector3& position, const qwVector3& velocity,
                            const qwVector3& normal)
    {
        qwParticleEmitterParams p = params;
        p.collide = true;
        p.burst = 1;
        p.hitCallback = [this](const qwVector3& point, const qwVector3& v, const qwVector3& n, void* object) {
            hits.push_back({point, v, n, object});
        };
        emitter = Add(p);
        emitter->Update(0.0f);
        emitter->SetCollisionCallback(
            [this, normal](qwVector3& hit, qwVector3& n, const qwVector3& from, const qwVector3& to, void*& object) {
                ++asked;
                lastFrom = from;
                lastTo = to;
                hit = {to.x, 0.0f, to.z};
                n = normal;
                object = &asked;
                return true;
            });
        qwParticle& q = *emitter->GetFirstParticle();
        q.position = position;
        q.velocity = velocity;
        return q;
    }

    qwParticleEmitter* emitter = nullptr;
    std::vector<Hit> hits;
    int asked = 0;
    qwVector3 lastFrom, lastTo;
};

TEST_F(ParticleCollideTest, ReflectingOffAFloorHalvesAndMirrorsTheVelocity)
{
    qwParticleEmitterParams p = StillParams();
    p.reflect = true;
    p.restitution = 0.5f;
    p.acceleration = {0.0f, -2.0f, 0.0f};
    qwParticle& q = OneParticle(p, {0.0f, 1.0f, 0.0f}, {1.0f, -2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    emitter->Collide(q, 0.5f);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lastFrom, (qwVector3{0.0f, 1.0f, 0.0f}));
    // from + v t + a t^2 / 2
    EXPECT_EQ(lastTo, (qwVector3{0.5f, -0.25f, 0.0f}));
    EXPECT_FLOAT_EQ(q.velocity.x, 0.5f);
    EXPECT_FLOAT_EQ(q.velocity.y, 1.0f);
    EXPECT_FLOAT_EQ(q.velocity.z, 0.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].point, (qwVector3{0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(hits[0].velocity, q.velocity);
    EXPECT_EQ(hits[0].normal, (qwVector3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(hits[0].object, &asked);
}

class RandomBounceTest : public ParticleCollideTest, public ::testing::WithParamInterface<qwVector3>
{
};

TEST_P(RandomBounceTest, GivesAFiniteVelocityOfTheRestitutionsShare)
{
    qwParticleEmitterParams p = StillParams();
    p.restitution = 0.5f;
    const qwVector3 v{1.0f, -2.0f, 0.5f};
    qwParticle& q = OneParticle(p, {3.0f, 4.0f, 5.0f}, v, GetParam());
    for (int i = 0; i < 20; ++i) {
        q.velocity = v;
        emitter->Collide(q, 0.1f);
        ASSERT_TRUE(std::isfinite(q.velocity.x) && std::isfinite(q.velocity.y) && std::isfinite(q.velocity.z));
        EXPECT_NEAR(q.velocity.Length(), v.Length() * 0.5f, 1e-4f) << i;
    }
    EXPECT_EQ(hits.size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Normals, RandomBounceTest,
                         ::testing::Values(qwVector3{0.0f, 1.0f, 0.0f}, qwVector3{1.0f, 0.0f, 0.0f},
                                           qwVector3{0.0f, 0.0f, -1.0f}, qwVector3{0.7071f, 0.7071f, 0.0f},
                                           qwVector3{0.0f, 0.6f, 0.8f}, qwVector3{0.6f, 0.0f, 0.8f},
                                           qwVector3{0.3f, -0.5f, 0.8f}));

TEST_F(ParticleCollideTest, ARandomBouncePointsAtAPointOfThePlane)
{
    // Normal (0.7071, 0.7071, 0) through the hit point (to.x, 0, to.z): the target has y drawn as
    // p.y r1, z as p.z r2, and x solved so it lies on the plane.
    qwParticleEmitterParams p = StillParams();
    qwParticle& q = OneParticle(p, {3.0f, 4.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {0.7071f, 0.7071f, 0.0f});
    q.velocity = {0.0f, -1.0f, 0.0f};
    emitter->Collide(q, 1.0f);
    // hit = (3, 0, 5): the plane is x + y = 3. From p = (3, 4, 5) along the new direction d, the
    // target Q = p + k d has Q.x + Q.y = 3 for some k > 0, so d.x + d.y < 0.
    EXPECT_LT(q.velocity.x + q.velocity.y, 0.0f);
}

TEST_F(ParticleCollideTest, NearSkipLeavesParticlesInsideTheBandUntested)
{
    qwParticleEmitterParams p = StillParams();
    p.reflect = true;
    qwParticle& q = OneParticle(p, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    emitter->SetNearSkip(true, 5.0f);
    EXPECT_TRUE(emitter->GetNearSkip());
    EXPECT_EQ(emitter->GetNearSkipBand(), 5.0f);
    struct Case
    {
        float height;
        int asked;
    };
    // |trunc(height)| < band skips: 5.9 truncates to 5, which is not inside.
    const Case cases[] = {{0.0f, 0}, {4.9f, 0}, {-4.9f, 0}, {5.9f, 1}, {-7.0f, 1}};
    for (const Case& c : cases) {
        asked = 0;
        q.position = {0.0f, c.height, 0.0f};
        emitter->Collide(q, 0.1f);
        EXPECT_EQ(asked, c.asked) << c.height;
    }
    emitter->SetNearSkip(false, 5.0f);
    asked = 0;
    q.position = {0.0f, 0.0f, 0.0f};
    emitter->Collide(q, 0.1f);
    EXPECT_EQ(asked, 1);
}

TEST_F(ParticleCollideTest, TheDefaultCallbackServesEmittersWithoutTheirOwn)
{
    qwParticleEmitterParams p = StillParams();
    p.collide = true;
    p.reflect = true;
    p.burst = 1;
    p.velocity = {0.0f, -1.0f, 0.0f};
    qwParticleEmitter* e = Add(p);
    e->Update(0.0f);
    // Without any callback nothing hits and the hit point is the new position.
    qwVector3 hit, normal;
    void* object = nullptr;
    EXPECT_FALSE(e->CorrectPosition(hit, normal, {1, 2, 3}, {4, 5, 6}, object));
    EXPECT_EQ(hit, (qwVector3{4, 5, 6}));
    e->Update(0.1f);
    EXPECT_FLOAT_EQ(e->GetFirstParticle()->velocity.y, -1.0f);

    int calls = 0;
    qwParticleEmitter::SetDefaultCollisionCallback(
        [&](qwVector3& h, qwVector3& n, const qwVector3&, const qwVector3& to, void*&) {
            ++calls;
            h = to;
            n = {0.0f, 2.0f, 0.0f}; // not unit: the reflection normalises it
            return true;
        });
    e->Update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(e->GetFirstParticle()->velocity.y, 1.0f);
    // An emitter's own callback wins.
    bool own = false;
    e->SetCollisionCallback([&](qwVector3& h, qwVector3&, const qwVector3&, const qwVector3& to, void*&) {
        own = true;
        h = to;
        return false;
    });
    e->Update(0.1f);
    EXPECT_TRUE(own);
    EXPECT_EQ(calls, 1);
}

} // namespace
