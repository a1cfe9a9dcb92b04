// The integer height field: heights, the cell split, contact, samples changed in place.

#include <cmath>

#include "tests/physics/PhysicsTestUtil.h"

#include "platform/physics/Geometry.h"

namespace {

// Fixture that puts one integer height field on a static terrain body at the origin. The vector
// `samples` must stay the same size while the field lives, because the field holds a pointer into
// it.
class HeightFieldTest : public PhysicsTest
{
protected:
    // A field of extent (40, 40, 40), so a sample of 16384 stands 10 m high.
    kit::HeightFieldInteger* MakeField(int columns, int rows, uint16_t fill)
    {
        // Every sample starts at `fill`, so a test can edit single entries afterwards, such as the
        // centre of a 3×3 field at index 4.
        samples.assign(size_t(columns) * size_t(rows), fill);
        // The field takes `samples.data()` and not a copy: the lowering test edits `samples`
        // afterwards and expects `GetHeight` to follow.
        field = std::make_shared<kit::HeightFieldInteger>(samples.data(), qwVector3(40, 40, 40), columns, rows);
        terrain = std::make_unique<kit::RigidBody>();
        kit::PrimitiveDesc desc;
        desc.kind = kit::KindHeightField;
        desc.geometry = field;
        terrain->AddPrimitive(desc);
        // The body is added both to the simulation, for contacts, and to the cast set, so
        // `CastDown` can hit it.
        physics->AddRigidBody(terrain.get(), {0, 0, 0}, qwQuaternion());
        physics->AddCastBody(terrain.get());
        return field.get();
    }

    kit::RigidBody* DropBall(const qwVector3& at)
    {
        return AddBox(physics_test::MakeBody(physics_test::BallGeometry(0.5f), 1.0f), at);
    }

    float CastDown(float x, float z)
    {
        qwVector3 hit, normal;
        // The segment runs from y 60 down to -10, which covers the whole 0..40 extent whatever the
        // samples hold.
        EXPECT_TRUE(physics->CastSegment(hit, normal, {x, 60, z}, {x, -10, z}));
        return hit.y;
    }

    std::vector<uint16_t> samples;
    std::shared_ptr<kit::HeightFieldInteger> field;
    std::unique_ptr<kit::RigidBody> terrain;
};

TEST_F(HeightFieldTest, FlatFieldHeightAndRest)
{
    kit::HeightFieldInteger* f = MakeField(5, 5, 16384);
    for (float x : {0.0f, 20.0f, 40.0f})
        for (float z : {0.0f, 20.0f, 40.0f})
            EXPECT_NEAR(f->GetHeight(x, z), 10.0f, 1e-4) << x << "," << z;
    // The terrain is expected to carry no mass, so it stays still under the ball.
    EXPECT_FALSE(terrain->GetMass() > 0.0f);
    kit::RigidBody* ball = DropBall({13, 15, 17});
    Frames(90);
    // A ball of radius 0.5 resting on the 10 m surface has its centre at 10.5.
    EXPECT_NEAR(ball->GetPosition().y, 10.5f, 0.01f);
}

// Corner heights of one cell and the expected height at a point of it, on the triangle the point
// lies in.
float PlaneHeight(float h00, float h10, float h01, float h11, float u, float v)
{
    // The split line u+v=1 joins the cell corners (1,0) and (0,1). Below it is the plane through
    // h00, h10 and h01; above it is the plane through h11, h01 and h10. For example, u=0.7, v=0.6
    // gives a sum of 1.3, so the upper plane is used.
    if (u + v <= 1.0f)
        return h00 + u * (h10 - h00) + v * (h01 - h00);
    return h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
}

TEST_F(HeightFieldTest, CellsSplitAlongTheRisingDiagonal)
{
    kit::HeightFieldInteger* f = MakeField(3, 3, 16384);
    // Raising only the centre gives each cell one flat triangle and one sloped triangle. For cell
    // (0,0) at u=0.7, v=0.6: 20 + 0.3·(10−20) + 0.4·(10−20) = 13.
    samples[4] = 32768; // the centre: 20 m
    const float cell = 20.0f;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const float h00 = f->SampleHeight(i, j), h10 = f->SampleHeight(i + 1, j);
            const float h01 = f->SampleHeight(i, j + 1), h11 = f->SampleHeight(i + 1, j + 1);
            // Two points of triangle A, two of triangle B.
            for (auto [u, v] :
                 {std::pair{0.2f, 0.3f}, std::pair{0.6f, 0.1f}, std::pair{0.7f, 0.6f}, std::pair{0.3f, 0.9f}}) {
                // Three samples across 40 m make two cells of 20 m, so cell i spans x from 20i to
                // 20i+20.
                const float x = (float(i) + u) * cell, z = (float(j) + v) * cell;
                const float expected = PlaneHeight(h00, h10, h01, h11, u, v);
                EXPECT_NEAR(f->GetHeight(x, z), expected, 1e-4) << i << j << " " << u << "," << v;
                EXPECT_NEAR(CastDown(x, z), expected, 1e-3) << i << j << " " << u << "," << v;
            }
        }
    }
}

// Also for a body that has fallen asleep on the field: the digging wakes it.
class LoweredFieldTest : public HeightFieldTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(LoweredFieldTest, LoweredSamplesActWithoutARebuild)
{
    kit::HeightFieldInteger* f = MakeField(5, 5, 16384);
    // The ball starts with its underside 0.3 above the surface, so it settles quickly.
    kit::RigidBody* ball = DropBall({13, 10.8f, 17});
    Frames(GetParam());
    const float before = ball->GetPosition().y;
    ASSERT_NEAR(before, 10.5f, 0.01f);
    // After 30 frames the ball is expected to be awake, and after 200 frames asleep. The value 60
    // sits between the two.
    EXPECT_EQ(ball->IsActive(), GetParam() < 60);
    for (uint16_t& s : samples)
        s -= 1638;
    EXPECT_NEAR(f->GetHeight(13, 17), 10.0f - 1638 * 40.0f / 65536, 1e-4);
    Frames(30);
    // The ball has to follow the lowered surface down by about 1 m, even when it was asleep before
    // the change.
    EXPECT_NEAR(before - ball->GetPosition().y, 1.0f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Settle, LoweredFieldTest, ::testing::Values(30, 200));

TEST_F(HeightFieldTest, TheHighestSampleStaysInside)
{
    kit::HeightFieldInteger* f = MakeField(5, 5, 65535);
    // Heights scale by extent/65536, so the largest sample, 65535, lands just under the 40 m
    // extent at about 39.9994.
    const float top = 40.0f * 65535.0f / 65536.0f;
    EXPECT_NEAR(f->GetHeight(20, 20), top, 1e-4);
    EXPECT_NEAR(CastDown(20, 20), top, 1e-3);
    // The terrain's bounds may pass the extent top only by a small margin.
    EXPECT_LE(terrain->GetAabb().max.y, 40.5f);
    kit::RigidBody* ball = DropBall({21, 45, 19});
    Frames(90);
    EXPECT_NEAR(ball->GetPosition().y, top + 0.5f, 0.01f);
}

TEST_F(HeightFieldTest, APlacedFieldKeepsItsCornerAtTheBodyOrigin)
{
    samples.assign(9, 16384);
    samples[4] = 32768;
    field = std::make_shared<kit::HeightFieldInteger>(samples.data(), qwVector3(40, 40, 40), 3, 3);
    terrain = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindHeightField;
    desc.geometry = field;
    terrain->AddPrimitive(desc);
    // The field is placed at (100, 5, -50) instead of the origin.
    physics->AddRigidBody(terrain.get(), {100, 5, -50}, qwQuaternion());
    physics->AddCastBody(terrain.get());
    // (120, -30) is local (20, 20), which is the raised centre sample at 20 m, plus the body's y
    // of 5.
    EXPECT_NEAR(CastDown(120, -30), 5 + 20.0f, 1e-3);
    // (101, -49) is local (1, 1), so the cast has to match the field's own height there, offset by
    // 5.
    EXPECT_NEAR(CastDown(101, -49), 5 + field->GetHeight(1, 1), 1e-3);
    const kit::Aabb box = terrain->GetAabb();
    EXPECT_NEAR(box.min.x, 100.0f, 0.01f);
    // -50 + 40 = -10. The field extends along +z from the body origin, so its corner, not its
    // centre, sits there.
    EXPECT_NEAR(box.max.z, -10.0f, 0.01f);
}

TEST(HeightFieldGeometry, UnusableFieldsAnswerZero)
{
    uint16_t s[4] = {100, 100, 100, 100};
    // A null sample pointer, a single column (1×4) and a negative y extent are each rejected.
    EXPECT_FALSE(kit::HeightFieldInteger(nullptr, {1, 1, 1}, 2, 2).IsValid());
    EXPECT_FALSE(kit::HeightFieldInteger(s, {1, 1, 1}, 1, 4).IsValid());
    EXPECT_FALSE(kit::HeightFieldInteger(s, {1, -1, 1}, 2, 2).IsValid());
    // A rejected field answers 0 for any height query.
    EXPECT_EQ(kit::HeightFieldInteger(s, {1, 1, 1}, 1, 4).GetHeight(0, 0), 0.0f);
}

} // namespace
