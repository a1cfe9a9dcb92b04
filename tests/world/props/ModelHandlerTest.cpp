// The model handler: what impacts do to a placed prop (crash sounds, light and loose damage,
// knocking it loose, screw-ups), what a machine's long push under throttle does to it, placement
// zones and the accuracy points that score how well the player set props down in them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/world/props/PropsFixture.h"

namespace bftest {
namespace {

constexpr content::Rgb kProp{200, 10, 20};
constexpr content::Rgb kOther{10, 200, 20};
const std::string kPair = "Resources/Levels/Models/pair.qmf";
const std::string kSkid = "Resources/Levels/Models/skid.qmf";

class ModelHandlerTest : public PropsTest
{
protected:
    void SetUp() override
    {
        PropsTest::SetUp();
        level = MakeLevel();
        AddFlatTerrain(*level);
        levels->SetLevel(level.get(), false);
    }
    // The level's scene goes before the renderer it draws with.
    void TearDown() override
    {
        level.reset();
        PropsTest::TearDown();
    }

    // Places the model at each dot through the prop placement image.
    void Place(const std::vector<content::PlacementDot>& dots)
    {
        ASSERT_TRUE(Map("props.bmp", 33, 33, dots));
        ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
        level->PlaceQMFs();
    }

    // The pinned two-body prop of break speed 4, light damage 2 and loose damage 5.
    PhysicalObject* PlacePair()
    {
        WriteTwoBodies(kPair);
        level->AssignQMFToColor(kPair, kProp.r, kProp.g, kProp.b, 0, 0, 0, 4, 2, 0, -1, 5);
        Place({{5, 5, kProp}});
        return Named(*level, kPair).at(0);
    }

    // A loose box moving at the speed along x.
    PhysicalObject* Mover(float speed)
    {
        PhysicalObject* box = AddBox(*level, {30, 20, 30});
        Body(box)->SetLinearVelocity({speed, 0, 0});
        return box;
    }

    bool Pinned(const PhysicalObject* object) const
    {
        for (const auto& body : object->GetBodies())
            if (!body->GetRigidBody()->IsPinned())
                return false;
        return true;
    }

    qwModelHandler& Handler() { return *level->Props().ModelHandler(); }

    std::shared_ptr<qwLevel> level;
};

struct ImpactCase
{
    const char* name;
    float speed;    // of the other body, m/s
    float strength; // of the impact
    int mode;
    float damage;
    bool knockedLoose;
    int screwUps;
    int volume; // of the crash sound; 1: none
};

class Impacts : public ModelHandlerTest, public ::testing::WithParamInterface<ImpactCase>
{
};

TEST_P(Impacts, PayDamageKnockLooseAndSound)
{
    const ImpactCase& c = GetParam();
    levels->SetGameMode(c.mode);
    PhysicalObject* prop = PlacePair();
    PhysicalObject* other = Mover(c.speed);
    ASSERT_TRUE(Pinned(prop));
    const qwVector3 at(1, 2, 3);
    recorder.log.clear();
    EXPECT_TRUE(Handler().OnImpact(400, Impact(FirstPrimitive(prop), FirstPrimitive(other), c.strength, at)));
    EXPECT_FLOAT_EQ(Handler().GetDamage(), c.damage);
    EXPECT_EQ(Pinned(prop), !c.knockedLoose);
    for (const auto& body : prop->GetBodies())
        EXPECT_EQ(body->GetRigidBody()->IsPinned(), !c.knockedLoose) << "every body of the prop";
    EXPECT_EQ(recorder.Count("mission screw up"), c.screwUps);
    const std::vector<std::string> sounds = recorder.Lines("sound ");
    if (c.volume == 1) {
        EXPECT_TRUE(sounds.empty());
    } else {
        ASSERT_EQ(sounds.size(), 1u);
        const std::string tail = " " + std::to_string(c.volume) + " at 1 2 3";
        EXPECT_TRUE(sounds[0] == "sound Sounds\\pole_crash.wav" + tail ||
                    sounds[0] == "sound Sounds\\post_crash.wav" + tail)
            << sounds[0];
    }

    // Each damage is paid once: the same impact again adds nothing.
    if (!c.knockedLoose) {
        Handler().OnImpact(400, Impact(FirstPrimitive(prop), FirstPrimitive(other), 0.5f));
        EXPECT_FLOAT_EQ(Handler().GetDamage(), c.damage);
        // Knocked loose later, it still pays its loose damage once.
        Body(other)->SetLinearVelocity({2.5f, 0, 0});
        Handler().OnImpact(400, Impact(FirstPrimitive(prop), FirstPrimitive(other), 0.5f));
        EXPECT_FLOAT_EQ(Handler().GetDamage(), c.damage + 5);
        EXPECT_FALSE(Pinned(prop));
    }
    // A loose prop hit by a loose body: nothing at all.
    recorder.log.clear();
    EXPECT_FALSE(Handler().OnImpact(400, Impact(FirstPrimitive(prop), FirstPrimitive(other), 12)));
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_FLOAT_EQ(Handler().GetDamage(), c.knockedLoose ? c.damage : c.damage + 5);
}

INSTANTIATE_TEST_SUITE_P(Table, Impacts,
                         ::testing::Values(ImpactCase{"LooseInCareer", 2.5f, 0.8f, 3, 5, true, 1, 1},
                                           ImpactCase{"LooseInTraining", 2.5f, 0.8f, 1, 5, true, 0, 1},
                                           ImpactCase{"Light", 1.9f, 0.8f, 3, 2, false, 0, 1},
                                           ImpactCase{"LightAndLoud", 1.9f, 12, 3, 2, false, 0, 0},
                                           ImpactCase{"LightAndQuiet", 1.9f, 3, 3, 2, false, 0, -3000},
                                           ImpactCase{"JustAboveOne", 1.9f, 1.01f, 3, 2, false, 0, -3000},
                                           ImpactCase{"One", 1.9f, 1.0f, 3, 2, false, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelHandlerTest, WithoutAJobsiteACrashPaysItsDamageSilentlyAndCountsAgainstNobody)
{
    levels->SetGameMode(3);
    PhysicalObject* prop = PlacePair();
    PhysicalObject* other = Mover(2.5f);
    IWorldJobsite& managers = WorldEnvironment::Get().Jobsite();
    IWorldJobsite none;
    WorldEnvironment::Get().SetJobsite(&none);
    recorder.log.clear();
    EXPECT_TRUE(Handler().OnImpact(400, Impact(FirstPrimitive(prop), FirstPrimitive(other), 12, {1, 2, 3})));
    WorldEnvironment::Get().SetJobsite(&managers);
    EXPECT_FLOAT_EQ(Handler().GetDamage(), 5);
    EXPECT_FALSE(Pinned(prop));
    EXPECT_TRUE(recorder.Lines("sound ").empty());
    EXPECT_EQ(recorder.Count("mission screw up"), 0);
}

TEST_F(ModelHandlerTest, UnknownIdsAndMissingBodiesDoNothing)
{
    PhysicalObject* prop = PlacePair();
    PhysicalObject* other = Mover(2.5f);
    for (int id : {399, 401, -1})
        EXPECT_FALSE(Handler().OnImpact(id, Impact(FirstPrimitive(prop), FirstPrimitive(other), 12))) << id;
    EXPECT_FALSE(Handler().OnImpact(400, Impact(FirstPrimitive(prop), nullptr, 12)));
    EXPECT_FALSE(Handler().OnImpact(400, Impact(nullptr, FirstPrimitive(prop), 12)));
    EXPECT_EQ(Handler().GetDamage(), 0.0f);
    EXPECT_TRUE(Pinned(prop));
    EXPECT_TRUE(recorder.Lines("sound ").empty());
}

TEST_F(ModelHandlerTest, OnlyThePropComesLooseNotTheBodyItHit)
{
    PhysicalObject* prop = PlacePair();
    // The prop's second body was already freed and moves; it hits a pinned box.
    kit::RigidBody* moving = prop->GetBodies()[1]->GetRigidBody();
    moving->SetPinned(false);
    moving->SetLinearVelocity({0, 0, 2.5f});
    PhysicalObject* other = AddBox(*level, {30, 20, 30});
    Body(other)->SetPinned(true);
    std::vector<kit::Primitive*> primitives;
    prop->ForEachPrimitive(primitives, false, true);
    ASSERT_EQ(primitives.size(), 2u);
    Handler().OnImpact(400, Impact(primitives[1], FirstPrimitive(other), 0.5f));
    EXPECT_FLOAT_EQ(Handler().GetDamage(), 5);
    EXPECT_FALSE(prop->GetBodies()[0]->GetRigidBody()->IsPinned());
    EXPECT_TRUE(Body(other)->IsPinned()) << "the other body keeps its own state";
}

TEST_F(ModelHandlerTest, ImpactBetweenThePropsOwnPinnedBodiesPaysLightDamage)
{
    PhysicalObject* prop = PlacePair();
    std::vector<kit::Primitive*> primitives;
    prop->ForEachPrimitive(primitives, false, true);
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_TRUE(Handler().OnImpact(400, Impact(primitives[0], primitives[1], 0.5f)));
    EXPECT_FLOAT_EQ(Handler().GetDamage(), 2);
    EXPECT_TRUE(Pinned(prop));
}

TEST_F(ModelHandlerTest, ImpactsFromThePhysicsStepReachTheProp)
{
    PhysicalObject* prop = PlacePair();
    const qwVector3 at = Body(prop)->GetPosition();
    // A heavy box dropped onto the pinned prop from above.
    PhysicalObject* box = AddBox(*level, {at.x, at.y + 3, at.z});
    Body(box)->SetLinearVelocity({0, -8, 0});
    for (int n = 0; n < 30 && Handler().GetDamage() == 0.0f; ++n)
        Play(1);
    EXPECT_GT(Handler().GetDamage(), 0.0f);
    EXPECT_FALSE(recorder.Lines("sound Sounds\\p").empty());
}

// A machine pressing on the pinned prop a step at a time, as the physics step reports it, without
// ever reaching the break speed: held under throttle against its side long enough, the prop comes
// loose and pays its loose damage; standing idle against it, resting on top of it, or pushing for
// too short a time, or in two spells broken by a gap, leaves it pinned with its light damage paid.
struct PushRuleCase
{
    const char* name;
    bool throttle;
    float normalY;  // the contact normal's up component, from the machine into the prop
    float seconds;  // of contact
    float gapAfter; // seconds into the push when the contact breaks off for half a second; < 0: never
    bool loose;
};

class PushRule : public ModelHandlerTest, public ::testing::WithParamInterface<PushRuleCase>
{
};

TEST_P(PushRule, KnocksThePropLooseOnlyAfterALongPushUnderThrottle)
{
    const PushRuleCase& c = GetParam();
    levels->SetGameMode(3);
    PhysicalObject* prop = PlacePair();
    WriteVehicleModel("Test/Sedan.qmf");
    RegisterTestKind("PushRuleMachine", TestKindConfig{});
    qwVehicle* machine = levels->AddVehicle("PushRuleMachine", 50, 50, {});
    ASSERT_NE(machine, nullptr);
    machine->SetControlsEnabled(true);
    if (c.throttle)
        machine->Throttle(true, -100);
    ASSERT_EQ(machine->IsDriven(), c.throttle);
    const float horizontal = std::sqrt(std::max(0.0f, 1.0f - c.normalY * c.normalY));
    // The prop is A: the normal points from the machine's surface into it.
    CollisionEvent event = Impact(FirstPrimitive(prop), FirstPrimitive(machine), 0.1f);
    event.contactNormal = {horizontal, c.normalY, 0.0f};
    const float step = 1.0f / 30.0f;
    float t = 100.0f;
    physics->SetSimulatedTime(t);
    for (float pushed = 0.0f; pushed < c.seconds; pushed += step) {
        if (c.gapAfter >= 0.0f && pushed >= c.gapAfter && pushed < c.gapAfter + step)
            t += 0.5f;
        t += step;
        physics->SetSimulatedTime(t);
        Handler().OnImpact(400, event);
    }
    EXPECT_EQ(Pinned(prop), !c.loose);
    EXPECT_FLOAT_EQ(Handler().GetDamage(), c.loose ? 2 + 5 : 2);
    EXPECT_EQ(recorder.Count("mission screw up"), c.loose ? 1 : 0);
    if (c.throttle)
        machine->Throttle(false, -100);
}

INSTANTIATE_TEST_SUITE_P(Table, PushRule,
                         ::testing::Values(PushRuleCase{"UnderThrottleFromTheSide", true, 0.0f, 2.0f, -1.0f, true},
                                           PushRuleCase{"UnderThrottleAtAnAngle", true, 0.5f, 2.0f, -1.0f, true},
                                           PushRuleCase{"UnderThrottleForASecond", true, 0.0f, 1.0f, -1.0f, false},
                                           PushRuleCase{"IdleAgainstIt", false, 0.0f, 5.0f, -1.0f, false},
                                           PushRuleCase{"OnTopUnderThrottle", true, -1.0f, 5.0f, -1.0f, false},
                                           PushRuleCase{"InTwoSpellsUnderThrottle", true, 0.0f, 2.0f, 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pinned prop that a free body pushes up from below, slower than its break speed, is being lifted
// (forks under a skid): it comes loose and pays nothing. Pressed from above, pushed from the side,
// or pushed up by a body that is itself held, it pays its light damage as any touch does.
struct LiftCase
{
    const char* name;
    qwVector3 intoProp; // the contact's normal, from the other body into the prop
    bool propIsA;       // the prop is the event's primitive A, else B
    const char* other;  // "free", "pinned" or "fixed"
    float speed;        // of the other body, upwards, m/s
    bool loose;
    float damage;
    int screwUps;
};

class Lifts : public ModelHandlerTest, public ::testing::WithParamInterface<LiftCase>
{
};

TEST_P(Lifts, FreeTheLiftedPropWithoutDamage)
{
    const LiftCase& c = GetParam();
    levels->SetGameMode(3);
    PhysicalObject* prop = PlacePair();
    PhysicalObject* other = AddBox(*level, {30, 20, 30});
    Body(other)->SetLinearVelocity({0, c.speed, 0});
    if (std::string(c.other) == "pinned")
        Body(other)->SetPinned(true);
    if (std::string(c.other) == "fixed")
        Body(other)->SetMass(0.0f);
    CollisionEvent event = c.propIsA ? Impact(FirstPrimitive(prop), FirstPrimitive(other), 0.5f)
                                     : Impact(FirstPrimitive(other), FirstPrimitive(prop), 0.5f);
    event.isA = c.propIsA;
    // The normal points from B's surface towards A.
    event.contactNormal = c.propIsA ? c.intoProp : qwVector3() - c.intoProp;
    EXPECT_TRUE(Handler().OnImpact(400, event));
    for (const auto& body : prop->GetBodies())
        EXPECT_EQ(body->GetRigidBody()->IsPinned(), !c.loose) << "every body of the prop";
    EXPECT_FLOAT_EQ(Handler().GetDamage(), c.damage);
    EXPECT_EQ(recorder.Count("mission screw up"), c.screwUps);
    EXPECT_EQ(Body(other)->IsPinned(), std::string(c.other) == "pinned") << "the other body keeps its own state";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lifts,
    ::testing::Values(LiftCase{"FromBelow", {0, 1, 0}, true, "free", 0.5f, true, 0, 0},
                      LiftCase{"FromBelowToTheOtherBodysCallback", {0, 1, 0}, false, "free", 0.5f, true, 0, 0},
                      LiftCase{"AtASlant", {0.6f, 0.8f, 0}, true, "free", 0.5f, true, 0, 0},
                      LiftCase{"TooSlanted", {0.75f, 0.66f, 0}, true, "free", 0.5f, false, 2, 0},
                      LiftCase{"FromTheSide", {0, 0, 1}, true, "free", 0.5f, false, 2, 0},
                      LiftCase{"FromAbove", {0, -1, 0}, true, "free", 0.5f, false, 2, 0},
                      LiftCase{"FromAboveToTheOtherBodysCallback", {0, -1, 0}, false, "free", 0.5f, false, 2, 0},
                      LiftCase{"ByAPinnedBody", {0, 1, 0}, true, "pinned", 0.0f, false, 2, 0},
                      LiftCase{"ByAFixedBody", {0, 1, 0}, true, "fixed", 0.5f, false, 2, 0},
                      LiftCase{"FasterThanItsBreakSpeed", {0, 1, 0}, true, "free", 2.5f, true, 5, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelHandlerTest, AFreeBodyRisingUnderAPinnedPropInThePhysicsStepLiftsItWithoutDamage)
{
    levels->SetGameMode(3);
    // A slab 1.5 m over the model's origin, pinned where the placement put it.
    const std::string slab = "Resources/Levels/Models/slab.qmf";
    content::ModelBuilder model;
    model.AddBox("slab", {2, 0.2f, 2}, {0, 1.5f, 0});
    model.AddBody("slab", 10.0f, {0, 1.5f, 0});
    std::filesystem::create_directories((dir.Path() / slab).parent_path());
    ASSERT_TRUE(model.Save(At(slab)));
    level->AssignQMFToColor(slab, kProp.r, kProp.g, kProp.b, 0, 0, 0, 4, 2, 0, -1, 5);
    Place({{5, 5, kProp}});
    PhysicalObject* prop = Named(*level, slab).at(0);
    ASSERT_TRUE(Pinned(prop));
    const qwVector3 at = Body(prop)->GetPosition();

    // A box coming up under it at 1.5 m/s, 5 cm below it.
    PhysicalObject* box = AddBox(*level, {at.x, at.y - 0.65f, at.z});
    Body(box)->SetLinearVelocity({0, 1.5f, 0});
    for (int n = 0; n < 30 && Pinned(prop); ++n)
        Play(1);
    EXPECT_FALSE(Pinned(prop));
    EXPECT_EQ(Handler().GetDamage(), 0.0f);
    EXPECT_EQ(recorder.Count("mission screw up"), 0);
}

// ---- Placement zones and accuracy points ----

class AccuracyTest : public ModelHandlerTest
{
protected:
    // A one-body model with the attachment points given.
    std::string WriteWithPoints(const std::string& path, const std::vector<content::Vec3>& points, int first = 1)
    {
        content::ModelBuilder model;
        model.AddBox("body", {1, 1, 1});
        model.AddBody("body", 10.0f);
        for (std::size_t n = 0; n < points.size(); ++n)
            model.AddAttachmentPoint("accuracypoint" + std::to_string(first + int(n)), points[n]);
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        EXPECT_TRUE(model.Save(At(path)));
        return path;
    }
};

TEST_F(AccuracyTest, PointsFollowThePropAndCountInEveryZoneOfItsId)
{
    WriteWithPoints(kSkid, {{-0.4f, 0.5f, -0.4f}, {0.4f, 0.5f, -0.4f}, {-0.4f, 0.5f, 0.4f}, {0.4f, 0.5f, 0.4f}});
    const std::string gap = WriteWithPoints("Resources/Levels/Models/gap.qmf", {{0, 0, 0}}, 2);
    level->AssignQMFToColor(kSkid, kProp.r, kProp.g, kProp.b, 0, 0, 0, 0, 0, 0, 1, 0);
    level->AssignQMFToColor(kSkid, kOther.r, kOther.g, kOther.b, 0, 0, 0, 0, 0, 0, -1, 0);
    level->AssignQMFToColor(gap, kProp.r, kProp.g, kProp.b, 0, 0, 0, 0, 0, 0, 1, 0);
    Place({{5, 5, kProp}, {20, 20, kOther}});
    const auto& models = Handler().GetHandledModels();
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0]->accuracyPointCount, 4);
    EXPECT_EQ(models[1]->accuracyPointCount, 0) << "without accuracypoint1 there are none";
    EXPECT_EQ(models[2]->accuracyPointCount, 4);
    EXPECT_EQ(Handler().GetAccuracyPointCount(), 4) << "only props that belong in a zone";
    EXPECT_EQ(level->GetPlacementAccuracy(), 0.0f);

    PhysicalObject* skid = models[0]->object;
    const qwVector3 at = Body(skid)->GetPosition();
    level->AddPlacementZone(1, {2, 2, 2}, at);
    level->AddPlacementZone(2, {2, 2, 2}, at);  // another prop's zone
    level->AddPlacementZone(-1, {2, 2, 2}, at); // no zone at all
    EXPECT_EQ(Handler().GetPlacementZones().size(), 2u);
    EXPECT_EQ(Handler().CountPointsInZones(), 4);
    EXPECT_FLOAT_EQ(level->GetPlacementAccuracy(), 100);

    // Moved away, then turned half round over a zone that holds only the x > 0 half of it.
    skid->Translate(10, 0, 0);
    EXPECT_EQ(Handler().CountPointsInZones(), 0);
    level->AddPlacementZone(1, {0.6f, 2, 2}, at + qwVector3(10.4f, 0, 0));
    EXPECT_EQ(Handler().CountPointsInZones(), 2);
    skid->SetRotation(0, 1, 0, 0);
    EXPECT_EQ(Handler().CountPointsInZones(), 2);
    // A second zone over the same points counts them again.
    level->AddPlacementZone(1, {3, 3, 3}, at + qwVector3(10, 0, 0));
    EXPECT_EQ(Handler().CountPointsInZones(), 6);
    EXPECT_FLOAT_EQ(level->GetPlacementAccuracy(), 150) << "left for the scoring to clamp";
}

TEST_F(AccuracyTest, AccuracyAndPointScoreFromThePointsInside)
{
    WriteWithPoints(kSkid, {{0, 0, 0}, {0.2f, 0, 0}, {0.4f, 0, 0}, {3, 0, 0}});
    level->AssignQMFToColor(kSkid, kProp.r, kProp.g, kProp.b, 0, 0, 0, 0, 0, 0, 3, 0);
    Place({{5, 5, kProp}});
    level->AddPlacementZone(3, {2, 2, 2}, Body(Named(*level, kSkid)[0])->GetPosition());
    EXPECT_EQ(Handler().CountPointsInZones(), 3);
    EXPECT_FLOAT_EQ(level->GetPlacementAccuracy(), 75);
    EXPECT_FLOAT_EQ(level->GetPlacementPointScore(), 3 * 0.033333335f * 100);

    for (const auto& [points, score] : {std::make_pair(4, 40.0f), std::make_pair(15, 150.0f)}) {
        auto other = MakeLevel();
        AddFlatTerrain(*other);
        const std::string model = WriteWithPoints("Resources/Levels/Models/p" + std::to_string(points) + ".qmf",
                                                  std::vector<content::Vec3>(std::size_t(points), {0, 0, 0}));
        ASSERT_TRUE(Map("three.bmp", 33, 33, {{5, 5, kProp}, {6, 5, kProp}, {7, 5, kProp}}));
        ASSERT_TRUE(other->SetQMFPlacementBitmap("three.bmp"));
        other->AssignQMFToColor(model, kProp.r, kProp.g, kProp.b, 0, 0, 0, 0, 0, 0, 0, 0);
        other->PlaceQMFs();
        other->AddPlacementZone(0, {20, 20, 20}, Body(Named(*other, model)[1])->GetPosition());
        EXPECT_EQ(other->Props().ModelHandler()->CountPointsInZones(), 3 * points);
        EXPECT_FLOAT_EQ(other->GetPlacementPointScore(), score);
    }
}

// A job asking for fewer props than stand about is scored on the props set down nearest their
// zones, as many as it asks: the others, never touched, do not pull it down.
struct AskedCase
{
    const char* name;
    int asked;                    // 0: every prop with a zone
    std::vector<qwVector3> moves; // where the first props go, from the zone's middle
    float accuracy;
};

class AskedAccuracyTest : public AccuracyTest, public ::testing::WithParamInterface<AskedCase>
{
};

TEST_P(AskedAccuracyTest, ScoresTheBestPlacedOfThePropsAsked)
{
    const AskedCase& c = GetParam();
    WriteWithPoints(kSkid, {{-0.4f, 0.5f, -0.4f}, {0.4f, 0.5f, -0.4f}, {-0.4f, 0.5f, 0.4f}, {0.4f, 0.5f, 0.4f}});
    level->AssignQMFToColor(kSkid, kProp.r, kProp.g, kProp.b, 0, 0, 0, 0, 0, 0, 1, 0);
    Place({{5, 5, kProp}, {10, 5, kProp}, {15, 5, kProp}});
    const std::vector<PhysicalObject*> skids = Named(*level, kSkid);
    ASSERT_EQ(skids.size(), 3u);
    // A 2 m zone well away from where the skids were placed, its floor under their points.
    const qwVector3 zone = Body(skids[0])->GetPosition() + qwVector3(0, 0, 12);
    level->AddPlacementZone(1, {2, 2, 2}, zone);
    level->SetPlacementsAsked(c.asked);
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        const qwVector3 from = Body(skids[i])->GetPosition();
        const qwVector3 to = zone + c.moves[i];
        skids[i]->Translate(to.x - from.x, to.y - from.y - 0.5f, to.z - from.z);
    }
    EXPECT_FLOAT_EQ(level->GetPlacementAccuracy(), c.accuracy);
    EXPECT_EQ(Handler().GetAccuracyPointCount(), 12) << "the points themselves are all still counted";
}

INSTANTIATE_TEST_SUITE_P(Cases, AskedAccuracyTest,
                         ::testing::Values(AskedCase{"OneAskedSetDownSquarely", 1, {{0, 0, 0}}, 100},
                                           AskedCase{"OneAskedHalfIn", 1, {{1, 0, 0}}, 50},
                                           AskedCase{"OneAskedACornerIn", 1, {{1, 0, 1}}, 25},
                                           AskedCase{"OneAskedNoneMoved", 1, {}, 0},
                                           AskedCase{"OneAskedTheBetterOfTwoCounts", 1, {{1, 0, 1}, {0, 0, 0}}, 100},
                                           AskedCase{"TwoAskedOneIn", 2, {{0, 0, 0}}, 50},
                                           AskedCase{"TwoAskedOneInOneHalf", 2, {{0, 0, 0}, {0, 0, 1}}, 75},
                                           AskedCase{"MoreAskedThanThereAre", 5, {{0, 0, 0}}, 100.0f / 3.0f},
                                           AskedCase{"EveryPropWhenNoneAsked", 0, {{0, 0, 0}}, 100.0f / 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccuracyTest, ZonesOfAnEarlierPhysicsWorldAreNotRead)
{
    WriteWithPoints(kSkid, {{0, 0, 0}});
    level->AssignQMFToColor(kSkid, kProp.r, kProp.g, kProp.b, 0, 0, 0, 0, 0, 0, 1, 0);
    Place({{5, 5, kProp}});
    level->AddPlacementZone(1, {2, 2, 2}, Body(Named(*level, kSkid)[0])->GetPosition());
    EXPECT_EQ(Handler().CountPointsInZones(), 1);
    physics->Reset();
    EXPECT_EQ(Handler().CountPointsInZones(), 0);
}

} // namespace
} // namespace bftest
