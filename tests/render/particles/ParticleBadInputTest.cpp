// Extreme parameter records and frame times: world code and scripts fill the records, so none of
// them may hang, divide by zero or write outside the buffers (this runs under the sanitizers).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/render/particles/ParticleTestFixture.h"

namespace {

using bftest::ParticleTest;

// One extreme input. The name becomes the test's name, the edit changes the base parameters, and
// the frame time is passed to every scene update, 0.1 s unless a case sets it.
struct BadCase
{
    const char* name;
    std::function<void(qwParticleEmitterParams&)> edit;
    float frameTime = 0.1f;
};

class ParticleBadInputTest : public ParticleTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(ParticleBadInputTest, RunsFramesWithoutFault)
{
    qwParticleEmitterParams p;
    // The base emits 50 per second plus a burst of 5, so every case has particles to age, draw and
    // clamp.
    p.emissionRate = 50.0f;
    p.burst = 5;
    GetParam().edit(p);
    // The texture name from the edited parameters is passed to Add separately from the parameter
    // record.
    qwParticleEmitter* e = Add(p, p.textureName);
    // Checked every frame for 30 frames: the maximum has become non-negative, the particle count
    // stays within it, and the count agrees with the live count.
    for (int i = 0; i < 30; ++i) {
        manager->UpdateScene(GetParam().frameTime);
        ASSERT_EQ(manager->Render(), gfx::Ok);
        const auto& params = e->GetParams();
        EXPECT_GE(params.maxParticles, 0);
        EXPECT_LE(e->GetParticleCount(), params.maxParticles);
        EXPECT_EQ(e->GetParticleCount(), e->GetLiveCount());
    }
    // Frames that cannot be used leave everything where it was born.
    const float t = GetParam().frameTime;
    // The condition catches zero, negative and NaN frame times, because any comparison with NaN is
    // false, and isfinite catches infinity. Such frames must not move or age any particle.
    if (!(t > 0.0f) || !std::isfinite(t)) {
        for (const qwParticle* q = e->GetFirstParticle(); q; q = q->next) {
            EXPECT_EQ(q->position, qwVector3{}) << GetParam().name;
            EXPECT_EQ(q->remainingLife, q->totalLife);
        }
    }
}

// Shared by the cases below and by the later tests.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleBadInputTest,
    ::testing::Values(
        BadCase{"maxParticlesZero", [](auto& p) { p.maxParticles = 0; }},
        BadCase{"maxParticlesNegative", [](auto& p) { p.maxParticles = -7; }},
        BadCase{"maxParticlesHuge", [](auto& p) { p.maxParticles = 2000000000; }},
        BadCase{"lifeZero", [](auto& p) { p.life = 0.0f; }},
        BadCase{"lifeZeroNoSpread", [](auto& p) { p.life = 0.0f; p.lifeSpread = 0.0f; }},
        BadCase{"lifeNegative", [](auto& p) { p.life = -3.0f; }},
        BadCase{"fadeStartOne", [](auto& p) { p.fadeStart = 1.0f; p.lifeSpread = 0.0f; p.life = 0.3f; }},
        BadCase{"fadeStartAboveOne", [](auto& p) { p.fadeStart = 3.0f; }},
        BadCase{"fadeStartNegative", [](auto& p) { p.fadeStart = -1.0f; }},
        BadCase{"frameTimeZeroSequence",
                [](auto& p) {
                    // A numbered sequence with a zero time per frame.
                    p.textureMode = 2;
                    p.textureName = "dust0.tga";
                    p.frameTime = 0.0f;
                }},
        BadCase{"frameTimeNegativeList",
                [](auto& p) {
                    // A texture list with a negative time per frame.
                    p.textureMode = 1;
                    p.textureList = {"a.tga", "b.tga"};
                    p.frameTime = -1.0f;
                }},
        BadCase{"twelveDigitFrameNumber",
                [](auto& p) {
                    // A frame number twelve digits long.
                    p.textureMode = 2;
                    p.textureName = "dust000000000000.tga";
                }},
        BadCase{"emptyTextureList", [](auto& p) { p.textureMode = 1; }},
        BadCase{"unknownTextureMode", [](auto& p) { p.textureMode = -4; }},
        BadCase{"rateHuge", [](auto& p) { p.emissionRate = 1e30f; }},
        BadCase{"rateNegative", [](auto& p) { p.emissionRate = -50.0f; }},
        BadCase{"rateNaN", [](auto& p) { p.emissionRate = kNaN; }},
        BadCase{"burstHuge", [](auto& p) { p.burst = 2000000000; }},
        BadCase{"frameTimeZero", [](auto&) {}, 0.0f},
        BadCase{"frameTimeNegative", [](auto& p) { p.burst = 3; }, -0.5f},
        BadCase{"frameTimeNaN", [](auto&) {}, kNaN},
        BadCase{"frameTimeInfinite", [](auto&) {}, kInf},
        BadCase{"zeroSpinAxisShaded",
                [](auto& p) {
                    // With random axes off and both spin axis and facing direction zero,
                    // orientation has only zero-length vectors to work from.
                    p.oriented = p.spin = p.shaded = true;
                    p.randomAxis = false;
                    p.spinAxis = {0.0f, 0.0f, 0.0f};
                    p.facingDirection = {0.0f, 0.0f, 0.0f};
                }},
        BadCase{"bounceWithoutCallback", [](auto& p) { p.collide = true; }},
        BadCase{"trailMaxPointsZero",
                [](auto& p) {
                    // Trails with no room for points, then with room for one.
                    p.trail = true;
                    p.trailParams.maxPoints = 0;
                }},
        BadCase{"trailMaxPointsOne",
                [](auto& p) {
                    p.trail = true;
                    p.trailParams.maxPoints = 1;
                }},
        BadCase{"trailDegenerate",
                [](auto& p) {
                    // A trail with zero length, zero taper and zero fade time, with both fades
                    // switched on.
                    p.trail = true;
                    p.trailParams.length = 0.0f;
                    p.trailParams.taperOut = 0.0f;
                    p.trailParams.colorFade = true;
                    p.trailParams.fadeTime = 0.0f;
                    p.trailParams.fadeAlong = true;
                }},
        BadCase{"nanEverywhere",
                [](auto& p) {
                    // NaN in life, size, velocity, colour, floor and fade start at once.
                    p.life = kNaN;
                    p.startSize = kNaN;
                    p.velocity = {kNaN, kNaN, kNaN};
                    p.startColor = {kNaN, kNaN, kNaN, kNaN};
                    p.floor = kNaN;
                    p.fadeStart = kNaN;
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleTest, ABounceWithAZeroNormalStaysFinite)
{
    // Five updates in which every step bounces off a normal of zero length; the test requires each
    // velocity component to stay finite.
    qwParticleEmitterParams p = bftest::StillParams();
    p.collide = true;
    p.burst = 2;
    p.restitution = 0.0f;
    qwParticleEmitter* e = Add(p);
    e->SetCollisionCallback([](qwVector3& h, qwVector3& n, const qwVector3&, const qwVector3& to, void*&) {
        h = to;
        n = {0.0f, 0.0f, 0.0f};
        return true;
    });
    for (int i = 0; i < 5; ++i)
        e->Update(0.1f);
    for (const qwParticle* q = e->GetFirstParticle(); q; q = q->next)
        EXPECT_TRUE(std::isfinite(q->velocity.x) && std::isfinite(q->velocity.y) && std::isfinite(q->velocity.z));
}

TEST_F(ParticleTest, AnEmitterEmitsAgainOnceARateThatIsNotFiniteIsReplaced)
{
    // Runs once with NaN and once with infinity as the rate.
    for (const float bad : {kNaN, kInf}) {
        qwParticleEmitterParams p = bftest::StillParams();
        p.emissionRate = bad;
        qwParticleEmitter* e = Add(p);
        e->Update(0.1f);
        // A zero-length update with the bad rate still in place.
        e->Update(0.0f);
        // A new maximum rebuilds the pool, so what the bad rate spawned is gone.
        p.emissionRate = 10.0f;
        p.maxParticles = 50;
        // Changing the maximum to 50 rebuilds the pool, so the count starts at 0. At 10 per
        // second, each 0.1 s update then adds one particle, giving 5 after five updates.
        e->SetParams(p);
        ASSERT_EQ(e->GetParticleCount(), 0);
        for (int i = 0; i < 5; ++i)
            e->Update(0.1f);
        EXPECT_EQ(e->GetParticleCount(), 5) << bad;
    }
}

} // namespace
