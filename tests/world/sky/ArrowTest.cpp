// The HUD arrow every level makes and the help arrows the scripts place: where they stand, how they
// turn, when they go, and how each mode draws.

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "tests/world/sky/ArrowFixture.h"
#include "world/sky/qwArrow.h"

namespace bftest {
namespace {

constexpr float kDt = 1.0f / 30.0f;

// Every model subset's material under the node.
void CollectMaterials(qw3DObject& node, std::vector<qwMaterial*>& out)
{
    if (node.IsModel()) {
        auto& model = static_cast<qwModel&>(node);
        for (std::int32_t i = 0; i < model.GetSubsetCount(); ++i)
            out.push_back(&model.GetSubset(i)->material);
    }
    for (std::uint32_t i = 0; i < node.GetChildCount(); ++i)
        CollectMaterials(*node.GetChild(i), out);
    for (std::uint32_t i = 0; i < node.GetPartCount(); ++i)
        CollectMaterials(*node.GetPart(i), out);
}

// Where the rotation sends the model's forward axis (+z).
qwVector3 Forward(const math::Quaternion& q)
{
    return math::TransformNormal({0, 0, 1}, math::RotationQuaternion(q));
}

// In the world: depth test and writes, a blended subset in the sorted pass; else over everything,
// in the arrow's own turn.
void ExpectDrawnInTheWorld(qwArrow& arrow, bool inWorld)
{
    std::vector<qwMaterial*> materials;
    CollectMaterials(*arrow.GetArrowModel(), materials);
    ASSERT_FALSE(materials.empty());
    for (const qwMaterial* m : materials) {
        EXPECT_EQ(m->depthTest, inWorld);
        EXPECT_EQ(m->depthWrite, inWorld);
        EXPECT_EQ(m->drawInPlace, !inWorld);
    }
}

class Arrows : public ArrowStage
{
protected:
    qwArrow& Hud() { return *level->Sky().Arrow(); }
    qwVector3 HudModelPosition() { return WorldPosition(*Hud().GetArrowModel()); }
};

TEST_F(Arrows, ALevelMakesItsHudArrowUnderItsSceneRootDrawnOverEverything)
{
    qwArrow* arrow = level->Sky().Arrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetMode(), qwArrow::kHudArrow);
    EXPECT_EQ(arrow->GetSortKey(), 70);
    EXPECT_EQ(arrow->FindByName("Arrow"), arrow->GetArrowModel());
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), 2u) << "the alpha sorter and the arrow";
    EXPECT_GT(arrow->GetRefCount(), 0) << "held by the scene root";
    // Shown only: the picture put nothing into the physics world.
    std::vector<kit::RigidBody*> bodies;
    physics->CollectAllBodies(bodies);
    EXPECT_TRUE(bodies.empty());
    ExpectDrawnInTheWorld(*arrow, false);
    // Nothing to point at yet: the picture stays hidden.
    UpdateScene(kDt);
    EXPECT_FALSE(arrow->GetArrowModel()->IsVisible());
}

struct CameraModeCase
{
    int mode;
    bool shown;
    float distance; // the least distance; further when the arrow would not fit above its point
};

class HudArrowModes : public Arrows, public ::testing::WithParamInterface<CameraModeCase>
{
};

TEST_P(HudArrowModes, TheArrowStandsOnTheRayThroughTheTopCentreOrHides)
{
    const CameraModeCase& c = GetParam();
    manager->SetCameraMode(c.mode);
    const qwVector3 eye(10, 5, 20);
    Look(eye, eye + qwVector3(0.3f, -0.2f, 1.0f));
    level->SetHUDArrowTarget(40, 0, 60);
    UpdateScene(kDt);
    EXPECT_EQ(Hud().GetArrowModel()->IsVisible(), c.shown);
    if (!c.shown)
        return;
    // trunc(800 / 2), trunc(600 / 10) on the null device's 800 x 600 viewport.
    qwVector3 origin;
    qwVector3 direction;
    ASSERT_TRUE(manager->ScreenToWorldRay(400, 60, origin, direction));
    const qwVector3 at = HudModelPosition();
    const float distance = (at - eye).Length();
    EXPECT_GT(distance, c.distance) << "a metre-long arrow would not fit at the least distance";
    const qwVector3 expected = origin + direction.Scale(Dot(at - origin, direction));
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    // The arrow is a metre long, centred on its point, with a head half a metre across: turned any
    // way it reaches no further than 0.56 m from its point, and all of that is drawn in the view.
    constexpr float kReach = 0.56f;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                if (dx == 0 && dy == 0 && dz == 0)
                    continue;
                const qwVector3 way = qwVector3(float(dx), float(dy), float(dz)).Normalized();
                qwVector3 shown;
                ASSERT_TRUE(manager->ProjectToScreen(shown, at + way.Scale(kReach), false));
                EXPECT_GE(shown.y, 0.0f) << "cut off at the top, reaching " << dx << " " << dy << " " << dz;
                EXPECT_GE(shown.x, 0.0f);
                EXPECT_LE(shown.x, 800.0f);
            }
}

INSTANTIATE_TEST_SUITE_P(CameraModes, HudArrowModes,
                         ::testing::Values(CameraModeCase{1, true, 3.0f}, CameraModeCase{2, true, 3.0f},
                                           CameraModeCase{3, false, 0}, CameraModeCase{4, false, 0},
                                           CameraModeCase{5, false, 0}, CameraModeCase{6, false, 0},
                                           CameraModeCase{7, true, 2.0f}, CameraModeCase{8, true, 3.0f}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

struct AngleCase
{
    const char* name;
    qwVector3 offset; // target - camera
    float yaw, pitch;
};

class HudArrowAngles : public Arrows, public ::testing::WithParamInterface<AngleCase>
{
};

TEST_P(HudArrowAngles, TheArrowTurnsItsNoseTowardsTheTarget)
{
    const AngleCase& c = GetParam();
    const qwVector3 eye(5, 6, 7);
    Look(eye, eye + qwVector3(0, 0, 1));
    const qwVector3 target = eye + c.offset;
    level->SetHUDArrowTarget(target.x, target.y, target.z);
    UpdateScene(kDt);
    EXPECT_NEAR(Hud().GetYaw(), c.yaw, 1e-3f);
    EXPECT_NEAR(Hud().GetPitch(), c.pitch, 1e-3f);
    const qwVector3 nose = Forward(Hud().GetArrowModel()->GetOrientation());
    const qwVector3 want = c.offset.Scale(1.0f / c.offset.Length());
    EXPECT_NEAR(nose.x, want.x, 1e-4f);
    EXPECT_NEAR(nose.y, want.y, 1e-4f);
    EXPECT_NEAR(nose.z, want.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Targets, HudArrowAngles,
                         ::testing::Values(AngleCase{"Ahead", {0, 0, 10}, 0, 0}, AngleCase{"Right", {10, 0, 0}, 90, 0},
                                           AngleCase{"Behind", {0, 0, -10}, 180, 0},
                                           AngleCase{"Left", {-10, 0, 0}, 270, 0},
                                           AngleCase{"AheadRightUp", {3, 3 * std::sqrt(2.0f), 3}, 45, 45},
                                           AngleCase{"BehindRightDown", {3, -3 * std::sqrt(2.0f), -3}, 135, 315},
                                           AngleCase{"BehindLeftUp", {-2, 1, -2}, 225, 19.471221f},
                                           AngleCase{"AheadLeftDown", {-2, -1, 2}, 315, 340.528779f},
                                           AngleCase{"Above", {0, 4, 0}, 0, 90},
                                           AngleCase{"Below", {0, -4, 0}, 0, 270}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Arrows, HideHUDArrowHidesItUntilTheNextTarget)
{
    Look({0, 2, 0}, {0, 2, 1});
    level->SetHUDArrowTarget(0, 0, 50);
    UpdateScene(kDt);
    EXPECT_TRUE(Hud().IsVisible());
    EXPECT_TRUE(Hud().GetArrowModel()->IsVisible());
    level->HideHUDArrow();
    UpdateScene(kDt);
    EXPECT_FALSE(Hud().IsVisible());
    EXPECT_FALSE(Hud().GetArrowModel()->IsVisible());
    level->SetHUDArrowTarget(NAN, 0, 50);
    EXPECT_FALSE(Hud().IsVisible());
    level->SetHUDArrowTarget(0, 0, -50);
    UpdateScene(kDt);
    EXPECT_TRUE(Hud().GetArrowModel()->IsVisible());
    EXPECT_NEAR(Hud().GetYaw(), 180, 1e-3f);
}

// ---- Help arrows ----

TEST_F(Arrows, OneIdMovesOneHelpArrowAndAnotherIdMakesASecond)
{
    const std::size_t before = level->Scene().Root()->GetObjectCount();
    level->SetHelpArrowPosition(4, 10, 1, 10, 0);
    level->SetHelpArrowPosition(4, 12, 2, 14, 0);
    ASSERT_EQ(level->Sky().HelpArrows().size(), 1u);
    qwArrow* first = level->Sky().HelpArrows()[0];
    EXPECT_EQ(first->GetId(), 4);
    EXPECT_EQ(first->GetMode(), qwArrow::kHelpArrow);
    EXPECT_EQ(first->GetTarget(), qwVector3(12, 2, 14));
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 1);
    // In the world: drawn with the depth test.
    ExpectDrawnInTheWorld(*first, true);

    level->SetHelpArrowPosition(7, 0, 0, 0, 0);
    ASSERT_EQ(level->Sky().HelpArrows().size(), 2u);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 2);

    // Numbers that are not finite change nothing.
    level->SetHelpArrowPosition(4, NAN, 0, 0, 0);
    level->SetHelpArrowPosition(4, 0, 0, 0, INFINITY);
    level->SetHelpArrowPosition(9, 0, -INFINITY, 0, 0);
    EXPECT_EQ(level->Sky().HelpArrows().size(), 2u);
    EXPECT_EQ(first->GetTarget(), qwVector3(12, 2, 14));
}

TEST_F(Arrows, KillHelpArrowTakesItFromTheSceneAndTheList)
{
    const std::size_t before = level->Scene().Root()->GetObjectCount();
    level->SetHelpArrowPosition(1, 0, 0, 0, 0);
    level->SetHelpArrowPosition(2, 5, 0, 5, 0);
    level->KillHelpArrow(3);
    EXPECT_EQ(level->Sky().HelpArrows().size(), 2u);
    level->KillHelpArrow(1);
    ASSERT_EQ(level->Sky().HelpArrows().size(), 1u);
    EXPECT_EQ(level->Sky().HelpArrows()[0]->GetId(), 2);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 1);
    level->KillHelpArrow(1);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 1);
    UpdateScene(kDt);
}

// Frames of 1/30 s until the arrow's picture hides; -1 when it is still shown after the limit.
int FramesUntilHidden(qwArrow& arrow, const std::function<void()>& frame, int limit)
{
    for (int n = 1; n <= limit; ++n) {
        frame();
        if (!arrow.GetArrowModel()->IsVisible())
            return n;
    }
    return -1;
}

TEST_F(Arrows, AHelpArrowGoesAtTheFirstFullTurnAfterItsTimeAndBobsUntilThen)
{
    level->SetHelpArrowPosition(1, 10, 3, 10, 3.0f);
    level->SetHelpArrowPosition(2, 20, 3, 20, 0.0f);
    qwArrow& timed = *level->Sky().HelpArrows()[0];
    qwArrow& lasting = *level->Sky().HelpArrows()[1];
    int checked = 0;
    const int hidden = FramesUntilHidden(
        timed,
        [&] {
            UpdateScene(kDt);
            if (!timed.GetArrowModel()->IsVisible())
                return;
            // Bobbing over its point, turned by its spin.
            const qwVector3 at = WorldPosition(*timed.GetArrowModel());
            EXPECT_NEAR(at.x, 10, 1e-5f);
            EXPECT_NEAR(at.y, 3 + 0.1f * std::sin(timed.GetSpin()), 1e-5f);
            const qwVector3 nose = Forward(timed.GetArrowModel()->GetOrientation());
            EXPECT_NEAR(nose.x, std::sin(timed.GetSpin()), 1e-4f);
            EXPECT_NEAR(nose.z, std::cos(timed.GetSpin()), 1e-4f);
            ++checked;
        },
        400);
    // Turns take 2 pi / 5 s: the third ends after 3.7699 s, the first end past 3 s.
    const float turn = 6.283184f / 5.0f;
    EXPECT_NEAR(hidden * kDt, 3 * turn, kDt + 1e-4f);
    EXPECT_FALSE(timed.GetArrowVisible());
    EXPECT_GT(checked, 100);
    // It stays hidden; the lasting one never goes.
    UpdateScene(kDt);
    EXPECT_FALSE(timed.GetArrowModel()->IsVisible());
    EXPECT_EQ(FramesUntilHidden(
                  lasting, [&] { UpdateScene(kDt); }, 600),
              -1);
    // A new place shows it again.
    level->SetHelpArrowPosition(1, 10, 3, 10, 3.0f);
    UpdateScene(kDt);
    EXPECT_TRUE(timed.GetArrowModel()->IsVisible());
}

} // namespace
} // namespace bftest
