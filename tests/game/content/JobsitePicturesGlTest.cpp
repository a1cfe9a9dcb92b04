// The shipped jobsites as a player sees them, drawn on the headless OpenGL device at 800 x 600 from
// fixed cameras and kept as pictures in the build tree ("pictures", one BMP each):
// - each jobsite from its start point along the strip and from its middle facing the sun: sky over
//   ground, and a sun that is a small disc rather than a wall of light;
// - each of the ten machines on the Training Yard's start point from the game's orbit view (the
//   machine near the middle, the horizon in the upper half) and from its cab (looking ahead along
//   the machine, the ground in the middle third, no black band);
// - Old Town's west building before and after a hit: a storey tall, and broken pieces on the ground;
// - the Quarry's hopper pouring with a heap of fresh clumps beside it: no block of the picture
//   burnt to white;
// - the Quarry's octagon from a static camera: it marks the ground inside its ring, never the sky;
//   from the start its ring stays out of the lower half of the view ahead;
// - each jobsite's four edges from a little inside: the striped band that marks the edge in view;
// - each Old Town building from its four sides: a building's breadth of wall, not a few posts;
// - the hopper from all round, above and below: no face of it left white and untextured;
// - the sedan's cab: the roof over the driver's eye, not a bar across the windscreen;
// - the wrecking ball against its crane: a colour of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "render/scene/qwCamera.h"
#include "tests/game/content/JobsiteGlFrames.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/cranes/Crane.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/wheeled/DumpTruck.h"
#include "world/base/IHudWindow.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"
#include "world/dirt/qwHopper.h"
#include "world/sky/qwOctagon.h"
#include "world/sky/qwSun.h"

namespace {

constexpr int kWidth = bfjobsite::kPictureWidth, kHeight = bfjobsite::kPictureHeight;
constexpr float kPi = 3.14159265f;
const char* const kOutput = BF_PICTURES_DIR;

// ---- Reading a picture ----

using bfjobsite::Frame;
using bfjobsite::Rgb;

// Ground is green, brown or grey-brown: blue is its weakest channel, and it is no sky. Machines and
// props fall on either side by their paint, which the checks allow for.
using bfjobsite::IsSky;
bool IsGround(const Rgb& c)
{
    return !IsSky(c) && c.b + 6 < std::max(c.r, c.g) && std::max({c.r, c.g, c.b}) > 30;
}
bool IsBlack(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) < 24;
}
// The sun's disc: the few texels a sky or a cloud never reaches.
bool IsSunlit(const Rgb& c)
{
    return c.r >= 240 && c.g >= 232;
}

// The painted edge band's two colours, as lit ground shows them.
bool IsStripeYellow(const Rgb& c)
{
    return c.r > 120 && c.g > 90 && c.r - c.b > 90 && c.g - c.b > 60;
}
bool IsStripeDark(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) < 64;
}
// A face drawn without its texture or paint: white, or the pale grey light makes of it.
bool IsBare(const Rgb& c)
{
    return std::min({c.r, c.g, c.b}) >= 215 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 24;
}

double Hue(double r, double g, double b)
{
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx - mn < 1e-6)
        return 0.0;
    double h = mx == r ? (g - b) / (mx - mn) : mx == g ? 2.0 + (b - r) / (mx - mn) : 4.0 + (r - g) / (mx - mn);
    h *= 60.0;
    return h < 0 ? h + 360.0 : h;
}

// The mean hue of rows [top, bottom), from the mean colour.
double MeanHue(const Frame& f, int top, int bottom)
{
    double r = 0, g = 0, b = 0;
    long n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kWidth; x += 4, ++n) {
            const Rgb c = f.At(x, y);
            r += c.r, g += c.g, b += c.b;
        }
    return Hue(r / n, g / n, b / n);
}

double HueApart(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

// Pixels that differ between two pictures of the same view by more than a little.
struct Difference
{
    long count = 0;
    double cx = 0, cy = 0; // centroid
    int top = kHeight, bottom = -1;
    double r = 0, g = 0, b = 0; // the mean colour of those pixels in the first picture
};
Difference Compare(const Frame& a, const Frame& b, const std::function<bool(int, int)>& also = {})
{
    Difference d;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            if (std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) <= 24)
                continue;
            if (also && !also(x, y))
                continue;
            ++d.count;
            d.cx += x, d.cy += y;
            d.r += p.r, d.g += p.g, d.b += p.b;
            d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
        }
    if (d.count) {
        d.cx /= double(d.count);
        d.cy /= double(d.count);
        d.r /= double(d.count), d.g /= double(d.count), d.b /= double(d.count);
    }
    return d;
}

// ---- The stage ----

class JobsitePictures : public bfjobsite::JobsiteGlTest
{
protected:
    JobsitePictures() : JobsiteGlTest(kOutput) {}
    // The stage and its device live for the whole program: the backend stays installed.
    void TearDown() override {}

    // The view drawn (and kept under the name) with something shown, then drawn again with it
    // hidden; show(true) puts it back.
    struct Pair
    {
        Frame with, without;
        bool Valid() const { return with.Valid() && without.Valid(); }
    };
    Pair DrawWithAndWithout(const std::string& name, const std::function<void(bool)>& show)
    {
        Pair pair;
        pair.with = Draw(name);
        show(false);
        pair.without = Draw("");
        show(true);
        return pair;
    }
    static std::function<void(bool)> Shows(qw3DObject* model)
    {
        return [model](bool on) { model->SetVisible(on); };
    }
    // Every part and support of the building.
    static std::function<void(bool)> Shows(const qwBuilding& building)
    {
        return [&building](bool on) {
            for (qwParts* part : building.GetParts())
                part->GetModel()->SetVisible(on);
            for (qwParts* part : building.GetSupports())
                part->GetModel()->SetVisible(on);
        };
    }

    static qwVector3 Ground(float x, float z, float above) { return {x, Level().GetHeight(x, z) + above, z}; }

    // Where the screen's centre looks: the ray's direction.
    static qwVector3 CentreRay()
    {
        qwVector3 origin, direction;
        EXPECT_TRUE(Graphics().ScreenToWorldRay(kWidth * 0.5f, kHeight * 0.5f, origin, direction));
        return direction;
    }
};

// Sky over ground: the top band mostly sky, the bottom band mostly ground, of different hues.
void ExpectSkyOverGround(const Frame& f, const std::string& name)
{
    EXPECT_GT(f.Share(0, kHeight / 4, IsSky), 0.6) << name << ": the top of the picture is not sky";
    EXPECT_GT(f.Share(kHeight * 3 / 4, kHeight, IsGround), 0.6) << name << ": the bottom of the picture is not ground";
    EXPECT_GT(HueApart(MeanHue(f, 0, kHeight / 2), MeanHue(f, kHeight / 2, kHeight)), 40.0)
        << name << ": sky and ground look alike";
}

// ---- Each jobsite: from its start and facing the sun ----

class EachSite : public JobsitePictures, public ::testing::WithParamInterface<const char*>
{
protected:
    std::string Name(const char* view) const
    {
        const std::string site = bfjobsite::SiteWord(GetParam());
        return "site_" + site + "_" + view;
    }
};

TEST_P(EachSite, FromTheStartTheSkyStandsOverTheGround)
{
    ASSERT_NO_FATAL_FAILURE(Build(GetParam()));
    float x = 0, z = 0;
    Stage().levels->GetStartPoint(x, z);
    PlaceCamera(Ground(x, z - 10.0f, 4.0f), 0.12f, 0.0f);
    Frames(2);
    const Frame f = Draw(Name("start"));
    ASSERT_TRUE(f.Valid());
    ExpectSkyOverGround(f, Name("start"));
    EXPECT_LT(f.Share(0, kHeight, IsSunlit), 0.02);
}

TEST_P(EachSite, FacingTheSunItIsASmallDiscOverTheHorizon)
{
    ASSERT_NO_FATAL_FAILURE(Build(GetParam()));
    auto* sun = dynamic_cast<qwSun*>(Level().FindObject("Sun"));
    ASSERT_NE(sun, nullptr);
    // The sun stands in the plane of x and up; the camera turns to it and lifts its eyes a little.
    const qwVector3 towards{-sun->GetDirection().x, -sun->GetDirection().y, -sun->GetDirection().z};
    const float yaw = towards.x >= 0 ? kPi * 0.5f : -kPi * 0.5f;
    const float elevation = std::atan2(towards.y, std::fabs(towards.x));
    EXPECT_LT(elevation, 0.45f) << "the sun stands too high to be seen over the horizon";
    const qwVector3 eye = Ground(128.0f, 128.0f, 3.0f);
    PlaceCamera(eye, -0.1f, yaw);
    Frames(2);
    const Frame f = Draw(Name("sun"));
    ASSERT_TRUE(f.Valid());
    ExpectSkyOverGround(f, Name("sun"));
    qwVector3 onScreen;
    const qwVector3 sunAt{eye.x + towards.x * 500.0f, eye.y + towards.y * 500.0f, eye.z + towards.z * 500.0f};
    ASSERT_TRUE(Graphics().ProjectPoint(onScreen, sunAt, false));
    ASSERT_TRUE(onScreen.x > 0 && onScreen.x < kWidth && onScreen.y > 0 && onScreen.y < kHeight / 2)
        << "the sun is not in the upper half of the view facing it: " << onScreen.x << ", " << onScreen.y;
    EXPECT_TRUE(IsSunlit(f.At(int(onScreen.x), int(onScreen.y)))) << "no sun where it stands";
    EXPECT_LT(f.Share(0, kHeight, IsSunlit), 0.02) << "the sun covers too much of the view";
}

// From 14 m inside each edge's middle, 3 m up, looking out over it: the band's yellow and black
// stripes lie across the view's lower half, where the ground ends, and none in the sky.
TEST_P(EachSite, EveryEdgeShowsItsStripedBand)
{
    ASSERT_NO_FATAL_FAILURE(Build(GetParam()));
    const struct
    {
        const char* name;
        float x, z, yaw;
    } edges[] = {{"west", 14.0f, 128.0f, -kPi * 0.5f},
                 {"east", 242.0f, 128.0f, kPi * 0.5f},
                 {"south", 128.0f, 14.0f, kPi},
                 {"north", 128.0f, 242.0f, 0.0f}};
    for (const auto& edge : edges) {
        SCOPED_TRACE(edge.name);
        PlaceCamera(Ground(edge.x, edge.z, 3.0f), 0.25f, edge.yaw);
        Frames(1);
        const Frame f = Draw(Name("edge_") + edge.name);
        ASSERT_TRUE(f.Valid());
        EXPECT_GT(f.Share(kHeight / 2, kHeight, IsStripeYellow), 0.03) << "no yellow stripes at the edge";
        EXPECT_GT(f.Share(kHeight / 2, kHeight, IsStripeDark), 0.03) << "no black stripes at the edge";
        EXPECT_LT(f.Share(0, kHeight / 4, IsStripeYellow), 0.01) << "the band is not on the ground";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EachSite, ::testing::ValuesIn(bfjobsite::kSiteNames),
                         [](const auto& info) { return bfjobsite::SiteWord(info.param); });

// ---- Each machine: the orbit view and the cab view ----

struct MachineView
{
    const char* className;
    int preset; // the game's orbit view of its kind (GameWindow's table), or the nearest kind's
};

// The game's orbit offsets (distance behind, height) by preset, with its rotation (-0.2, -1.55).
constexpr float kOrbitOffsets[6][2] = {{12.2f, 1.0f}, {12.2f, 1.0f}, {17.0f, 1.0f},
                                       {10.0f, 1.0f}, {23.0f, 1.5f}, {7.0f, 1.0f}};

class EachMachine : public JobsitePictures, public ::testing::WithParamInterface<MachineView>
{
protected:
    void SetUp() override
    {
        JobsitePictures::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(Build("Training Yard"));
        float x = 0, z = 0;
        Stage().levels->GetStartPoint(x, z);
        vehicle = Stage().levels->AddVehicle(GetParam().className, x, z, Stage().levels->GetStartRotation());
        ASSERT_NE(vehicle, nullptr) << GetParam().className;
        Frames(45);
        chassis = vehicle->FindBody("body_sim");
        ASSERT_TRUE(chassis && chassis->GetRigidBody());
    }
    void TearDown() override
    {
        RemoveMachine(vehicle);
        JobsitePictures::TearDown();
    }

    // The machine's heading along the ground.
    qwVector3 Heading() const { return JobsiteGlTest::Heading(*chassis); }

    // The game's orbit camera on the machine at its preset's distance and height.
    void Orbit()
    {
        const auto& view = kOrbitOffsets[GetParam().preset];
        OrbitCamera(chassis->GetRenderObject(), view[0], view[1]);
    }
    // The game's cab camera (GameWindow::InteriorCamera).
    void Cab()
    {
        qwGraphicsManager& g = Graphics();
        g.HoldCamera(0.0f);
        g.SetCameraMode(qwCamera::Cab);
        g.SetCameraTargetSmoothing(false);
        g.SetCameraPositionSmoothing(false);
        g.SetCameraMoveSpeed(0.0f, 0.0f, 0.01f);
        g.SetCameraTurnSpeed(1.0f, -1.0f, 1.0f);
        g.SnapCamera();
        Level().AddToScene(vehicle->GetInterior());
    }

    qwVehicle* vehicle = nullptr;
    PhysicsBody* chassis = nullptr;
};

TEST_P(EachMachine, TheOrbitViewHasTheMachineInTheMiddleUnderTheHorizon)
{
    const std::string name = std::string("machine_") + GetParam().className + "_orbit";
    Orbit();
    Frames(2);
    const Frame shown = Draw(name);
    vehicle->GetModel()->SetVisible(false);
    const Frame hidden = Draw("");
    vehicle->GetModel()->SetVisible(true);
    ASSERT_TRUE(shown.Valid() && hidden.Valid());
    const Difference machine = Compare(shown, hidden);
    EXPECT_GT(machine.count, kWidth * kHeight / 100) << name << ": the machine is hardly seen";
    EXPECT_NEAR(machine.cx, kWidth * 0.5, kWidth / 6.0) << name;
    EXPECT_NEAR(machine.cy, kHeight * 0.5, kHeight / 4.0) << name;
    // The horizon: where the sky ends at the picture's sides, without the machine.
    ExpectSkyOverGround(hidden, name);
    EXPECT_GT(hidden.Share(0, kHeight / 2, IsSky), 0.25) << name << ": the horizon is not in the upper half";
    EXPECT_LT(hidden.Share(0, kHeight / 2, IsSky), 0.97) << name << ": the horizon is not in the upper half";
}

TEST_P(EachMachine, TheCabLooksAheadOverTheGround)
{
    const std::string name = std::string("machine_") + GetParam().className + "_cab";
    Cab();
    Frames(2);
    const Frame f = Draw(name);
    ASSERT_TRUE(f.Valid());
    const qwVector3 ray = CentreRay();
    const qwVector3 heading = Heading();
    const float along = std::hypot(ray.x, ray.z);
    ASSERT_GT(along, 0.5f) << name << ": the cab looks up or down";
    EXPECT_GT((ray.x * heading.x + ray.z * heading.z) / along, std::cos(0.35f))
        << name << ": the cab does not look where the machine is heading";
    EXPECT_LT(ray.y, 0.1f) << name << ": the cab looks up";
    for (int third = 0; third < 3; ++third)
        EXPECT_LT(f.Share(third * kHeight / 3, (third + 1) * kHeight / 3, IsBlack), 0.35)
            << name << ": the third " << third << " of the picture is black";
    EXPECT_GT(f.Share(kHeight / 3, kHeight * 2 / 3, IsGround), 0.15) << name << ": no ground ahead";
    EXPECT_GT(f.Share(0, kHeight / 3, IsSky), 0.15) << name << ": no sky over the cab";
}

const MachineView kMachines[] = {
    {"DumpTruck", 0}, {"FlatbedTruck", 0}, {"FrontEndLoaderScoop", 1}, {"FrontEndLoaderFork", 1},
    {"Excavator", 2}, {"Bulldozer", 3},    {"CraneHook", 4},           {"CraneWreckingBall", 4},
    {"Cow", 4},       {"Sedan", 5},
};
INSTANTIATE_TEST_SUITE_P(Shipped, EachMachine, ::testing::ValuesIn(kMachines),
                         [](const auto& info) { return std::string(info.param.className); });

// A car's eye sits under its roof, well back from the windscreen's header: the roof and header
// darken at most the top 15 % of the view ahead, measured over its middle third.
class CarCab : public EachMachine
{
};

TEST_P(CarCab, TheRoofCoversLittleOfTheView)
{
    const std::string name = std::string("cab_roof_") + GetParam().className;
    Cab();
    Frames(2);
    const Frame f = Draw(name);
    ASSERT_TRUE(f.Valid());
    long roof = 0, all = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth / 3; x < kWidth * 2 / 3; x += 2, ++all)
            roof += y < kHeight / 2 && !IsSky(f.At(x, y)) && !IsGround(f.At(x, y)) ? 1 : 0;
    EXPECT_LE(double(roof) / double(all), 0.15) << name << ": the roof covers too much of the view";
    EXPECT_GT(f.Share(0, kHeight / 3, IsSky), 0.5) << name << ": little sky over the bonnet";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CarCab, ::testing::Values(MachineView{"Sedan", 5}),
                         [](const auto& info) { return std::string(info.param.className); });

// The wrecking ball stands out from its crane: seen from ahead and to the side of the machine, the
// ball's disc differs from what its crane shows behind it, and its mean colour lies well apart from
// the mean colour of the rest of the machine.
class CraneLoad : public EachMachine
{
};

TEST_P(CraneLoad, TheBallStandsOutFromItsCrane)
{
    const std::string name = std::string("load_") + GetParam().className;
    PhysicsBody* ball = vehicle->FindBody("wreckingball");
    ASSERT_TRUE(ball && ball->GetRenderObject() && ball->GetRigidBody());
    const qwVector3 at = ball->GetRigidBody()->GetPosition();
    const qwVector3 ahead = Heading();
    LookAt({at.x + ahead.x * 9.0f + ahead.z * 4.0f, at.y + 1.0f, at.z + ahead.z * 9.0f - ahead.x * 4.0f}, at);
    Frames(1);
    const Frame shown = Draw(name);
    ball->GetRenderObject()->SetVisible(false);
    const Frame noBall = Draw("");
    vehicle->GetModel()->SetVisible(false);
    const Frame none = Draw("");
    vehicle->GetModel()->SetVisible(true);
    ball->GetRenderObject()->SetVisible(true);
    ASSERT_TRUE(shown.Valid() && noBall.Valid() && none.Valid());
    qwVector3 centre, rim;
    ASSERT_TRUE(Graphics().ProjectPoint(centre, at, false));
    ASSERT_TRUE(Graphics().ProjectPoint(rim, {at.x, at.y + 0.5f, at.z}, false));
    const float radius = std::fabs(rim.y - centre.y);
    ASSERT_GT(radius, 10.0f) << name << ": the ball is too far to see";
    const auto inDisc = [&](int x, int y) { return std::hypot(x - centre.x, y - centre.y) < radius; };
    long disc = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            disc += inDisc(x, y) ? 1 : 0;
    const Difference onBall = Compare(shown, noBall, inDisc);
    const Difference onCrane = Compare(noBall, none);
    EXPECT_GT(double(onBall.count) / double(disc), 0.6) << name << ": the ball melts into what is behind it";
    const double apart =
        std::sqrt((onBall.r - onCrane.r) * (onBall.r - onCrane.r) + (onBall.g - onCrane.g) * (onBall.g - onCrane.g) +
                  (onBall.b - onCrane.b) * (onBall.b - onCrane.b));
    EXPECT_GT(apart, 80.0) << name << ": the ball (" << onBall.r << ", " << onBall.g << ", " << onBall.b
                           << ") looks like its crane (" << onCrane.r << ", " << onCrane.g << ", " << onCrane.b << ")";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CraneLoad, ::testing::Values(MachineView{"CraneWreckingBall", 4}),
                         [](const auto& info) { return std::string(info.param.className); });

// ---- A building before and after a hit ----

TEST_F(JobsitePictures, OldTownsBuildingStandsAStoreyHighAndFallsToTheGround)
{
    ASSERT_NO_FATAL_FAILURE(Build("Old Town"));
    ASSERT_FALSE(Level().Buildings().All().empty());
    qwBuilding& building = *Level().Buildings().All().front();
    const qwVector3 base = Ground(70.0f, 120.0f, 0.0f);
    const qwVector3 eye{base.x + 9.0f, base.y + 2.0f, base.z + 14.0f};
    LookAt(eye, {base.x, base.y + 1.5f, base.z});
    Frames(2);
    const auto [before, empty] = DrawWithAndWithout("building_before", Shows(building));
    ASSERT_TRUE(before.Valid() && empty.Valid());
    const Difference standing = Compare(before, empty);
    ASSERT_GT(standing.count, 0);
    // Its top reaches as high on the screen as a point 2.5 m over the ground at its place.
    qwVector3 storey;
    ASSERT_TRUE(Graphics().ProjectPoint(storey, {base.x, base.y + 2.5f, base.z}, false));
    EXPECT_LT(standing.top, storey.y) << "the building is lower than a storey";

    // The hit: every piece of the south wall knocked loose as a machine's contact knocks it, and
    // sent flying into the building by the blow.
    int broken = 0;
    for (qwParts* part : building.GetParts()) {
        if (part->GetName() != "south_wall")
            continue;
        for (std::int32_t i = 0; i < part->GetPieceCount(); ++i) {
            kit::RigidBody* body = part->GetPiece(i)->primitive->GetRigidBody();
            ASSERT_NE(body, nullptr);
            body->SetPhantom(false);
            body->SetPinned(false);
            part->BreakPiece(qwParts::kFirstPieceId + i, false);
            body->SetActive(true);
            body->SetLinearVelocity({0.3f * float(i % 3 - 1), 1.0f, -3.0f});
            ++broken;
        }
    }
    ASSERT_GT(broken, 0);
    Frames(90);
    const Frame after = Draw("building_after");
    ASSERT_TRUE(after.Valid());
    EXPECT_GT(Compare(before, after).count, standing.count / 8) << "the hit changed nothing to see";
    for (qwParts* part : building.GetParts())
        if (part->GetName() == "south_wall")
            for (std::int32_t i = 0; i < part->GetPieceCount(); ++i) {
                const qwVector3 at = part->GetPiece(i)->primitive->GetRigidBody()->GetPosition();
                EXPECT_LT(at.y, Level().GetHeight(at.x, at.z) + 1.5f) << "a broken piece hangs in the air";
            }
}

// Each of Old Town's buildings from 14 m off each side, 2 m up: what the building draws covers
// most of the face a 4 m wide, storey-high building shows there, from every side alike.
TEST_F(JobsitePictures, OldTownsBuildingsReadAsBuildingsFromEverySide)
{
    // Built afresh: another test may have broken a wall.
    std::string problem;
    ASSERT_TRUE(Stage().Build("Old Town", problem, true)) << problem;
    ASSERT_EQ(Level().Buildings().All().size(), 2u);
    int index = 0;
    for (qwBuilding* building : Level().Buildings().All()) {
        const qwVector3 base = Ground(building->GetPosition().x, building->GetPosition().z, 0.0f);
        const struct
        {
            const char* name;
            float dx, dz;
        } sides[] = {{"north", 0, -1}, {"east", 1, 0}, {"south", 0, 1}, {"west", -1, 0}};
        for (const auto& side : sides) {
            const std::string name = "building_" + std::to_string(index) + "_" + side.name;
            SCOPED_TRACE(name);
            LookAt({base.x + side.dx * 14.0f, base.y + 2.0f, base.z + side.dz * 14.0f},
                   {base.x, base.y + 1.5f, base.z});
            Frames(1);
            const auto [with, without] = DrawWithAndWithout(name, Shows(*building));
            ASSERT_TRUE(with.Valid() && without.Valid());
            // The face: 2 m either side of the middle across the view, from 0.3 m to 2.7 m up.
            float left = kWidth, right = 0, top = kHeight, bottom = 0;
            for (const float across : {-2.0f, 2.0f})
                for (const float up : {0.3f, 2.7f}) {
                    qwVector3 at;
                    ASSERT_TRUE(Graphics().ProjectPoint(
                        at, {base.x - side.dz * across, base.y + up, base.z + side.dx * across}, false));
                    left = std::min(left, at.x), right = std::max(right, at.x);
                    top = std::min(top, at.y), bottom = std::max(bottom, at.y);
                }
            const Difference face = Compare(
                with, without, [&](int x, int y) { return x >= left && x <= right && y >= top && y <= bottom; });
            const double area = double(right - left) * double(bottom - top);
            ASSERT_GT(area, 1000.0);
            EXPECT_GT(double(face.count) / area, 0.6) << "the building shows too little of itself from there";
        }
        ++index;
    }
}

// ---- Dirt pouring at the hopper ----

TEST_F(JobsitePictures, TheHoppersPourIsDustNotGlare)
{
    ASSERT_NO_FATAL_FAILURE(Build("Quarry"));
    auto* hopper = dynamic_cast<qwHopper*>(Level().FindObject("Hopper"));
    ASSERT_NE(hopper, nullptr);
    const qwVector3 point = hopper->GetDirtPoint();
    const qwVector3 base = Ground(point.x, point.z, 0.0f);
    // From above the rim, so the stream shows inside the funnel.
    LookAt({point.x - 9.0f, base.y + 12.0f, point.z + 9.0f}, {point.x, base.y + 5.0f, point.z});
    // A tipped load lies beside it, each clump trailing its dust.
    for (int i = 0; i < 30; ++i)
        Level().QueueDirt(point.x + 3.0f + float(i % 5) * 0.5f, base.y + 1.0f + float(i / 5) * 0.4f,
                          point.z + 3.0f + float(i % 3) * 0.5f);
    hopper->StartPouring();
    Frames(40);
    const Frame f = Draw("hopper_pour");
    ASSERT_TRUE(f.Valid());
    for (int by = 0; by + 32 <= kHeight; by += 32)
        for (int bx = 0; bx + 32 <= kWidth; bx += 32) {
            int white = 0;
            for (int y = by; y < by + 32; ++y)
                for (int x = bx; x < bx + 32; ++x) {
                    const Rgb c = f.At(x, y);
                    white += std::min({c.r, c.g, c.b}) >= 245 ? 1 : 0;
                }
            EXPECT_LT(white, 32 * 32 * 3 / 4) << "the block at " << bx << ", " << by << " is burnt white";
        }
}

// ---- The orbit view over a heap of two loads ----

// The display as the world asks it: the truck is the player's machine, so its dirt settles.
class PlayerHud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return index; }
    int index = 0;
};

// The dump truck on the Quarry's dump zone, facing each way, tips two full loads by its keys on the
// one spot and lowers its bed; the game's orbit view of it then shows the truck, not a wall of the
// heap's dirt.
class HeapOfTwoLoads : public JobsitePictures, public ::testing::WithParamInterface<int>
{
protected:
    // The shared stage goes on without the truck, its held keys and the display that named it,
    // whatever the test failed at.
    void TearDown() override
    {
        Stage().levels->SetGameWindow(nullptr);
        if (truck) {
            for (const char* key : {"Raise Bed", "Lower Bed"})
                bfjobsite::HoldControl(Level(), *truck, key, false);
            Level().RemoveVehicle(truck);
        }
        // The heaps stay in this Quarry's ground: the next test builds its own.
        Stage().built.clear();
        JobsitePictures::TearDown();
    }

    // The truck on the dump zone facing the case's way, the display naming it the player's.
    void PlaceTruck()
    {
        // A Quarry of its own: the one standing may have been dug or dumped on.
        std::string problem;
        ASSERT_TRUE(Stage().Build("Quarry", problem, true)) << problem;
        // Facing +x turned by quarter turns; the factory's machines face +x at yaw 0.
        const float yaw = float(GetParam()) * kPi * 0.5f;
        const qwQuaternion turn(std::cos(yaw * 0.5f), 0.0f, std::sin(yaw * 0.5f), 0.0f);
        truck = Stage().levels->AddVehicle("DumpTruck", 182.0f, 106.0f, turn);
        ASSERT_NE(truck, nullptr);
        truck->SetControlsEnabled(true);
        const auto& vehicles = Level().Vehicles().List();
        hud.index = int(std::find(vehicles.begin(), vehicles.end(), truck) - vehicles.begin());
        Stage().levels->SetGameWindow(&hud);
        Frames(30);
    }

    // Two full loads tipped by the bed's keys on the one spot, the bed lowered after each; the
    // callback runs after every frame.
    void TipTwoLoads(const std::function<void()>& eachFrame)
    {
        IDirtScooper* bed = DirtScooperOf(truck);
        ASSERT_NE(bed, nullptr);
        const auto frame = [&] {
            Frames(1);
            eachFrame();
        };
        for (int load = 0; load < 2; ++load) {
            bed->SetDirtAmount(50.0f);
            ASSERT_TRUE(bfjobsite::HoldControl(Level(), *truck, "Raise Bed", true));
            for (int f = 0; f < 450 && (truck->GetBedStatus() != 1 || bed->GetDirtAmount() >= IDirtScooper::kClumpLoad);
                 ++f)
                frame();
            ASSERT_TRUE(bfjobsite::HoldControl(Level(), *truck, "Raise Bed", false));
            for (int f = 0; f < 150; ++f)
                frame();
            ASSERT_TRUE(bfjobsite::HoldControl(Level(), *truck, "Lower Bed", true));
            for (int f = 0; f < 180 && truck->GetBedStatus() != -1; ++f)
                frame();
            ASSERT_TRUE(bfjobsite::HoldControl(Level(), *truck, "Lower Bed", false));
            EXPECT_LT(bed->GetDirtAmount(), IDirtScooper::kClumpLoad) << "load " << load + 1 << " did not pour";
        }
    }

    PlayerHud hud;
    qwVehicle* truck = nullptr;
};

TEST_P(HeapOfTwoLoads, TheOrbitViewStillShowsTheTruck)
{
    ASSERT_NO_FATAL_FAILURE(PlaceTruck());
    ASSERT_NO_FATAL_FAILURE(TipTwoLoads([] {}));
    PhysicsBody* chassis = truck->FindBody("body_sim");
    ASSERT_TRUE(chassis && chassis->GetRenderObject());
    // The game's orbit camera on the truck.
    OrbitCamera(chassis->GetRenderObject(), 12.2f, 1.0f);
    Frames(2);
    const std::string name = "heap_of_two_loads_" + std::to_string(GetParam());
    const Frame shown = Draw(name);
    truck->GetModel()->SetVisible(false);
    const Frame hidden = Draw("");
    truck->GetModel()->SetVisible(true);
    ASSERT_TRUE(shown.Valid() && hidden.Valid());
    const Difference seen = Compare(shown, hidden);
    EXPECT_GT(seen.count, kWidth * kHeight / 100) << name << ": the truck is hardly seen";
    // Seen whole from its distance, not from up against its side where the heap pushed the eye.
    EXPECT_LT(seen.count, kWidth * kHeight / 3) << name << ": the truck fills the picture";
    EXPECT_NEAR(seen.cx, kWidth * 0.5, kWidth / 4.0) << name;
    EXPECT_NEAR(seen.cy, kHeight * 0.5, kHeight / 3.0) << name;
}

// Every model under the node drawn over the scene, as the HUD arrow is (no depth test, no depth
// writes, in a late turn of its own): the truck's whole outline on the picture. The truck goes
// with the test.
void DrawOver(qw3DObject& node)
{
    node.SetSortKey(70);
    if (node.IsModel()) {
        auto& model = static_cast<qwModel&>(node);
        for (std::int32_t i = 0; i < model.GetSubsetCount(); ++i) {
            qwMaterial& material = model.GetSubset(i)->material;
            material.depthTest = false;
            material.depthWrite = false;
            material.drawInPlace = true;
        }
    }
    for (std::uint32_t i = 0; i < node.GetChildCount(); ++i)
        DrawOver(*node.GetChild(i));
    for (std::uint32_t i = 0; i < node.GetPartCount(); ++i)
        DrawOver(*node.GetPart(i));
}

// The game's orbit camera on the truck, as the display sets it up with its delays, follows it
// while it tips two loads behind it and rises over the heap they make: from frame to frame the
// ground where the truck stood moves on the picture by a few pixels at most, and at the end the
// truck is seen over the heap, a third of its outline at least, not hidden behind the dirt.
TEST_P(HeapOfTwoLoads, TheOrbitCameraEasesOverTheHeapAndShowsTheTruck)
{
    ASSERT_NO_FATAL_FAILURE(PlaceTruck());
    PhysicsBody* chassis = truck->FindBody("body_sim");
    ASSERT_TRUE(chassis && chassis->GetRenderObject());
    // Turned from the side the display starts it on to behind the truck, over where it tips.
    OrbitCamera(chassis->GetRenderObject(), 12.2f, 1.0f, -kPi * 0.5f);
    Graphics().SetCameraTargetDelay(true, 30);
    Graphics().SetCameraPositionDelay(true, 15);
    Frames(60);
    // Where the eye stands as the picture is drawn (after the hooks), and how many pixels a metre
    // across the view spans at the distance of what it follows.
    const auto eyeNow = [&] {
        math::Matrix inverse;
        math::Inverse(Graphics().GetCamera()->GetView(), inverse);
        return qwVector3(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
    };
    const auto pixelsPerMetre = [&](const qwVector3& eye) {
        const qwCamera* camera = Graphics().GetCamera();
        const float distance = (chassis->GetRenderObject()->GetPosition() - eye).Length();
        return kHeight * 0.5 / (std::tan(camera->fieldOfView * 0.5) * distance);
    };
    qwVector3 last = eyeNow();
    double worst = 0.0;
    int worstFrame = -1, frame = 0;
    float lowest = last.y, highest = last.y;
    ASSERT_NO_FATAL_FAILURE(TipTwoLoads([&] {
        ++frame;
        const qwVector3 eye = eyeNow();
        const double step = (eye - last).Length() * pixelsPerMetre(eye);
        if (step > worst) {
            worst = step;
            worstFrame = frame;
        }
        last = eye;
        lowest = std::min(lowest, eye.y);
        highest = std::max(highest, eye.y);
    }));
    Frames(60);
    const std::string name = "heap_eased_" + std::to_string(GetParam());
    EXPECT_LE(worst, 6.0) << name << ": the eye jumped " << worst << " px' worth at frame " << worstFrame
                          << "; the eye rose from " << lowest << " to " << highest << " m";
    const Frame shown = Draw(name);
    truck->GetModel()->SetVisible(false);
    const Frame hidden = Draw("");
    truck->GetModel()->SetVisible(true);
    DrawOver(*truck->GetModel());
    const Frame outline = Draw(name + "_outline");
    ASSERT_TRUE(shown.Valid() && hidden.Valid() && outline.Valid());
    const Difference seen = Compare(shown, hidden);
    const Difference whole = Compare(outline, hidden);
    ASSERT_GT(whole.count, kWidth * kHeight / 100) << name << ": the truck is out of the picture";
    // From its distance, not pulled in against it where the heap stands in the line.
    EXPECT_LT(whole.count, kWidth * kHeight / 5) << name << ": the eye came up against the truck";
    EXPECT_GE(seen.count * 3, whole.count)
        << name << ": " << seen.count << " of the truck's " << whole.count << " px show over the heap";
}

INSTANTIATE_TEST_SUITE_P(QuarryDumpZone, HeapOfTwoLoads, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return std::string("QuarterTurns") + std::to_string(info.param); });

// ---- The octagon ----

TEST_F(JobsitePictures, TheQuarrysOctagonMarksTheGroundNotTheSky)
{
    ASSERT_NO_FATAL_FAILURE(Build("Quarry"));
    auto* octagon = dynamic_cast<qwOctagon*>(Level().FindObject("Octagon"));
    ASSERT_NE(octagon, nullptr);
    ASSERT_NE(octagon->GetModel(), nullptr);
    // The Quarry's "Overlook", from outside the ring over the start towards the middle.
    for (int view = 0; view < 3; ++view)
        Stage().levels->NextStaticCamera();
    Graphics().SnapCamera();
    Frames(2);
    const Pair view = DrawWithAndWithout("octagon_quarry", Shows(octagon->GetModel()));
    ASSERT_TRUE(view.Valid());
    const Difference all = Compare(view.with, view.without);
    const Difference onSky =
        Compare(view.with, view.without, [&view](int x, int y) { return IsSky(view.without.At(x, y)); });
    EXPECT_GT(all.count, 500) << "the octagon marks nothing";
    EXPECT_LT(onSky.count, all.count / 50 + 10) << "the octagon is drawn over the sky";
}

// From the start, behind the machine as the orbit view stands and from its cab's height, the view
// ahead along the strip has no part of the ring in its lower half: the ring lies behind the start.
TEST_F(JobsitePictures, TheQuarrysRingStaysOutOfTheStartView)
{
    ASSERT_NO_FATAL_FAILURE(Build("Quarry"));
    auto* octagon = dynamic_cast<qwOctagon*>(Level().FindObject("Octagon"));
    ASSERT_TRUE(octagon && octagon->GetModel());
    float x = 0, z = 0;
    Stage().levels->GetStartPoint(x, z);
    const struct
    {
        const char* name;
        float back, above;
    } eyes[] = {{"octagon_start_behind", 12.0f, 4.0f}, {"octagon_start_cab", 0.0f, 2.5f}};
    for (const auto& eye : eyes) {
        SCOPED_TRACE(eye.name);
        PlaceCamera(Ground(x, z - eye.back, eye.above), 0.12f, 0.0f);
        Frames(1);
        const Pair view = DrawWithAndWithout(eye.name, Shows(octagon->GetModel()));
        ASSERT_TRUE(view.Valid());
        const Difference low = Compare(view.with, view.without, [](int, int y) { return y >= kHeight / 2; });
        EXPECT_LT(low.count, kWidth * kHeight / 400) << "the ring crosses the lower half of the start view";
    }
}

// ---- The hopper's faces ----

// The hopper from four sides, from above its rim and from under its chute: none of what it draws is
// a bare white face.
TEST_F(JobsitePictures, TheHopperHasNoBareFace)
{
    ASSERT_NO_FATAL_FAILURE(Build("Quarry"));
    auto* hopper = dynamic_cast<qwHopper*>(Level().FindObject("Hopper"));
    ASSERT_TRUE(hopper && hopper->GetModel());
    const qwVector3 point = hopper->GetDirtPoint();
    const qwVector3 base = Ground(point.x, point.z, 0.0f);
    const struct
    {
        const char* name;
        qwVector3 eye, at;
    } views[] = {
        {"hopper_north", {point.x, base.y + 6.0f, point.z - 14.0f}, {point.x, base.y + 5.0f, point.z}},
        {"hopper_east", {point.x + 14.0f, base.y + 6.0f, point.z}, {point.x, base.y + 5.0f, point.z}},
        {"hopper_south", {point.x, base.y + 9.0f, point.z + 14.0f}, {point.x, base.y + 5.0f, point.z}},
        {"hopper_west", {point.x - 14.0f, base.y + 3.0f, point.z + 3.0f}, {point.x, base.y + 5.0f, point.z}},
        {"hopper_above", {point.x - 6.0f, base.y + 16.0f, point.z + 6.0f}, {point.x, base.y + 6.0f, point.z}},
        {"hopper_below", {point.x + 4.0f, base.y + 1.5f, point.z + 4.0f}, {point.x, base.y + 6.0f, point.z}},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        LookAt(view.eye, view.at);
        Frames(1);
        const Pair pair = DrawWithAndWithout(view.name, Shows(hopper->GetModel()));
        ASSERT_TRUE(pair.Valid());
        const Difference drawn = Compare(pair.with, pair.without);
        const Difference bare =
            Compare(pair.with, pair.without, [&pair](int x, int y) { return IsBare(pair.with.At(x, y)); });
        EXPECT_GT(drawn.count, 2000) << "the hopper is hardly seen";
        EXPECT_LT(bare.count, drawn.count / 200 + 20) << "the hopper shows a bare white face";
    }
}

} // namespace
