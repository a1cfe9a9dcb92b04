// What a player sees on the shipped jobsites, drawn on the headless OpenGL device at 800 x 600 with
// the shipped content and kept as pictures in the build tree ("views", one BMP each):
// - each machine from the side the sun lights and from the side in its shade: the machine's paint
//   and steel keep their colours, so the share of near-white pixels on it is much the same from
//   both sides, and a black track stays dark from both;
// - each jobsite's four edges seen by the orbit camera from outside, looking back in over a machine
//   on the edge band: ground or the outside panels under the band, never a black hole or the sky;
// - the HUD arrow from the orbit camera behind a machine, pointing ahead, to the side and up: its
//   whole shape inside the view, and never a filled square (an arrow seen end-on).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "render/scene/qwCamera.h"
#include "tests/game/content/JobsiteGlFrames.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/cranes/Crane.h"
#include "world/terrain/qwTerrain.h"
#include "world/sky/LevelSky.h"
#include "world/sky/qwArrow.h"
#include "world/sky/qwSun.h"

namespace {

constexpr int kWidth = bfjobsite::kPictureWidth, kHeight = bfjobsite::kPictureHeight;
constexpr float kPi = 3.14159265f;
const char* const kOutput = BF_VIEWS_DIR;

using bfjobsite::Frame;
using bfjobsite::Rgb;

bool Differs(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 6;
}

// Light burnt to white: every channel at 90 % or more.
bool NearWhite(const Rgb& c)
{
    return std::min({c.r, c.g, c.b}) >= 230;
}

// Nothing drawn: the cleared frame.
bool PureBlack(const Rgb& c)
{
    return std::max({c.r, c.g, c.b}) <= 3;
}

// The pixels where two pictures of one view differ: what was hidden between them.
struct Mask
{
    std::vector<bool> on = std::vector<bool>(std::size_t(kWidth) * kHeight, false);
    long count = 0;
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    bool At(int x, int y) const { return on[std::size_t(y) * kWidth + std::size_t(x)]; }
};
Mask Between(const Frame& shown, const Frame& hidden)
{
    Mask m;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Differs(shown.At(x, y), hidden.At(x, y))) {
                m.on[std::size_t(y) * kWidth + std::size_t(x)] = true;
                ++m.count;
                m.left = std::min(m.left, x), m.right = std::max(m.right, x);
                m.top = std::min(m.top, y), m.bottom = std::max(m.bottom, y);
            }
    return m;
}

class JobsiteViews : public bfjobsite::JobsiteGlTest
{
protected:
    JobsiteViews() : JobsiteGlTest(kOutput) {}
    void TearDown() override { RemoveMachine(vehicle); }

    // A machine of the class at the point, turned about y, left to settle on its wheels.
    void Place(const char* className, float x, float z, const qwQuaternion& turn)
    {
        vehicle = Stage().levels->AddVehicle(className, x, z, turn);
        ASSERT_NE(vehicle, nullptr) << className;
        Frames(45);
        chassis = vehicle->FindBody("body_sim");
        ASSERT_TRUE(chassis && chassis->GetRenderObject() && chassis->GetRigidBody());
    }
    qwVector3 Centre() const { return chassis->GetRigidBody()->GetPosition(); }
    // The machine's heading along the ground.
    qwVector3 Heading() const { return JobsiteGlTest::Heading(*chassis); }

    // The game's orbit camera on the machine, turned about it by the yaw the player gives it.
    void Orbit(float distance, float height, float turn = 0.0f)
    {
        OrbitCamera(chassis->GetRenderObject(), distance, height, turn);
    }

    qwVehicle* vehicle = nullptr;
    PhysicsBody* chassis = nullptr;
};

// ---- Machines in the sun and in the shade ----

struct SunlitMachine
{
    const char* className;
    bool tracked;
};

class MachineInTheSun : public JobsiteViews, public ::testing::WithParamInterface<SunlitMachine>
{
};

TEST_P(MachineInTheSun, KeepsItsColoursOnTheSunnySide)
{
    ASSERT_NO_FATAL_FAILURE(Build("Training Yard"));
    float x = 0, z = 0;
    Stage().levels->GetStartPoint(x, z);
    ASSERT_NO_FATAL_FAILURE(Place(GetParam().className, x, z, Stage().levels->GetStartRotation()));
    auto* sun = dynamic_cast<qwSun*>(Level().FindObject("Sun"));
    ASSERT_NE(sun, nullptr);
    // Towards the sun along the ground: the camera on the sunny side stands that way of the machine.
    const qwVector3 light = sun->GetDirection();
    const float along = std::hypot(light.x, light.z);
    ASSERT_GT(along, 0.3f) << "the sun stands too high to light one side more than the other";
    const float sx = -light.x / along, sz = -light.z / along;
    std::vector<qw3DObject*> tracks;
    // A model drawn from a mesh is named after it.
    for (const char* name : {"left_track Instance", "right_track Instance"})
        if (qw3DObject* track = chassis->GetRenderObject()->FindByName(name))
            tracks.push_back(track);
    if (GetParam().tracked) {
        ASSERT_EQ(tracks.size(), 2u) << "no tracks found on the model";
    }

    const qwVector3 centre = Centre();
    double shares[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const char* sideName = side == 0 ? "sunny" : "shady";
        SCOPED_TRACE(sideName);
        const float k = side == 0 ? 1.0f : -1.0f;
        // A little off the line to the sun, so the camera does not stand in the machine's own shade
        // line and sees two of its sides.
        const float ox = k * sx * 11.0f + sz * 3.0f, oz = k * sz * 11.0f - sx * 3.0f;
        LookAt({centre.x + ox, centre.y + 2.5f, centre.z + oz}, {centre.x, centre.y + 0.5f, centre.z});
        Frames(1);
        const std::string name = std::string("sun_") + GetParam().className + "_" + sideName;
        const Frame shown = Draw(name);
        vehicle->GetModel()->SetVisible(false);
        const Frame hidden = Draw("");
        vehicle->GetModel()->SetVisible(true);
        ASSERT_TRUE(shown.Valid() && hidden.Valid());
        const Mask machine = Between(shown, hidden);
        ASSERT_GT(machine.count, kWidth * kHeight / 50) << name << ": the machine is hardly seen";
        long white = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px)
                white += machine.At(px, py) && NearWhite(shown.At(px, py)) ? 1 : 0;
        shares[side] = double(white) / double(machine.count);

        if (!tracks.empty()) {
            for (qw3DObject* track : tracks)
                track->SetVisible(false);
            const Frame noTracks = Draw("");
            for (qw3DObject* track : tracks)
                track->SetVisible(true);
            const Mask onTracks = Between(shown, noTracks);
            ASSERT_GT(onTracks.count, 500) << name << ": the tracks are hardly seen";
            double sum = 0;
            for (int py = 0; py < kHeight; ++py)
                for (int px = 0; px < kWidth; ++px)
                    if (onTracks.At(px, py)) {
                        const Rgb c = shown.At(px, py);
                        sum += (c.r + c.g + c.b) / 3.0;
                    }
            EXPECT_LT(sum / double(onTracks.count), 255.0 / 3.0) << name << ": the black tracks read light";
        }
    }
    // Near-white pixels as a share of the machine: within 2x of each other. A share below one in
    // five hundred (a lamp's lens, a glint of glass) counts as that floor on either side.
    constexpr double kFloor = 0.002;
    const double sunny = std::max(shares[0], kFloor), shady = std::max(shares[1], kFloor);
    EXPECT_LT(std::max(sunny, shady) / std::min(sunny, shady), 2.0)
        << GetParam().className << ": near-white " << shares[0] * 100.0 << " % of the machine from its sunny side, "
        << shares[1] * 100.0 << " % from its shady side";
}

const SunlitMachine kSunlit[] = {
    {"Bulldozer", true},
    {"Excavator", true},
    {"DumpTruck", false},
    {"FlatbedTruck", false},
    {"FrontEndLoaderScoop", false},
    {"FrontEndLoaderFork", false},
    {"CraneHook", false},
    {"CraneWreckingBall", false},
    {"Cow", false},
    {"Sedan", false},
};
INSTANTIATE_TEST_SUITE_P(Shipped, MachineInTheSun, ::testing::ValuesIn(kSunlit),
                         [](const auto& info) { return std::string(info.param.className); });

// ---- The edge from outside ----

class SiteEdges : public JobsiteViews, public ::testing::WithParamInterface<const char*>
{
protected:
    std::string Name(const char* edge) const
    {
        const std::string site = bfjobsite::SiteWord(GetParam());
        return "edge_outside_" + site + "_" + edge;
    }
};

// A machine on the band in each edge's middle, facing out; the orbit camera behind it turned half
// round, so it stands outside the jobsite looking back in over the machine, as far out as the
// camera goes. Below the horizon, along the band (40 px above and below the ground's edge as drawn),
// nothing is cleared black and nothing is the sky's.
TEST_P(SiteEdges, TheGroundMeetsTheBandFromOutside)
{
    ASSERT_NO_FATAL_FAILURE(Build(GetParam()));
    const qwTerrainGrid& grid = Level().Terrain().Get()->Grid();
    const float w = grid.sizeX, d = grid.sizeZ;
    const struct
    {
        const char* name;
        float x, z, yaw;
    } edges[] = {{"west", 3.0f, d * 0.5f, kPi},
                 {"east", w - 3.0f, d * 0.5f, 0.0f},
                 {"south", w * 0.5f, 3.0f, kPi * 0.5f},
                 {"north", w * 0.5f, d - 3.0f, -kPi * 0.5f}};
    for (const auto& edge : edges) {
        SCOPED_TRACE(edge.name);
        ASSERT_NO_FATAL_FAILURE(Place("Bulldozer", edge.x, edge.z,
                                      qwQuaternion(std::cos(edge.yaw * 0.5f), 0.0f, std::sin(edge.yaw * 0.5f), 0.0f)));
        for (const float height : {1.0f, 4.0f}) {
            // The camera goes round the machine until it stands outside, looking back in.
            bool outside = false;
            qwVector3 eye;
            for (int k = 0; k < 8 && !outside; ++k) {
                Orbit(30.0f, height, float(k) * kPi * 0.25f);
                Frames(2);
                eye = Graphics().GetCamera()->GetPosition();
                outside = eye.x < -5.0f || eye.z < -5.0f || eye.x > w + 5.0f || eye.z > d + 5.0f;
            }
            ASSERT_TRUE(outside) << "the camera did not go outside: " << eye.x << ", " << eye.z;
            const std::string name = Name(edge.name) + (height > 2.0f ? "_high" : "_low");
            const Frame f = Draw(name);
            ASSERT_TRUE(f.Valid());
            // The horizon: where a point far out at the eye's height along the view is drawn.
            qwVector3 ray, origin;
            ASSERT_TRUE(Graphics().ScreenToWorldRay(kWidth * 0.5f, kHeight * 0.5f, origin, ray));
            const float flat = std::hypot(ray.x, ray.z);
            ASSERT_GT(flat, 0.1f);
            qwVector3 horizon;
            ASSERT_TRUE(Graphics().ProjectPoint(
                horizon, {eye.x + ray.x / flat * 3000.0f, eye.y, eye.z + ray.z / flat * 3000.0f}, false));
            const int from = std::clamp(int(horizon.y) + 12, 0, kHeight);
            ASSERT_LT(from, kHeight - 50) << name << ": the horizon is too low to see the ground";
            // Along the band: every column where the ground's edge is drawn, from 40 px above the
            // edge to 40 px below it (and never above the horizon).
            std::vector<int> edgeRow(kWidth, -1);
            const bool alongX = edge.name[0] == 's' || edge.name[0] == 'n';
            const float length = alongX ? w : d;
            for (float t = 0.0f; t <= length; t += 0.05f) {
                const float px = alongX ? t : (edge.name[0] == 'w' ? 0.0f : w);
                const float pz = alongX ? (edge.name[0] == 's' ? 0.0f : d) : t;
                qwVector3 at;
                if (!Graphics().ProjectPoint(at, {px, Level().GetHeight(px, pz), pz}, false))
                    continue;
                if (at.x >= 0.0f && at.x < kWidth && at.z > 0.0f && at.z < 1.0f)
                    edgeRow[std::size_t(at.x)] = std::max(edgeRow[std::size_t(at.x)], int(at.y));
            }
            long black = 0, sky = 0, all = 0;
            for (int x = 0; x < kWidth; ++x) {
                if (edgeRow[std::size_t(x)] < 0)
                    continue;
                const int top = std::max(from, edgeRow[std::size_t(x)] - 40);
                const int bottom = std::min(kHeight, edgeRow[std::size_t(x)] + 40);
                for (int y = top; y < bottom; ++y, ++all) {
                    black += PureBlack(f.At(x, y)) ? 1 : 0;
                    sky += bfjobsite::IsSky(f.At(x, y)) ? 1 : 0;
                }
            }
            ASSERT_GT(all, kWidth * 10) << name << ": the edge is hardly in view";
            EXPECT_EQ(black, 0) << name << ": pixels cleared black along the band";
            EXPECT_EQ(sky, 0) << name << ": sky-coloured pixels along the band, under the horizon";
        }
        RemoveMachine(vehicle);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SiteEdges, ::testing::ValuesIn(bfjobsite::kSiteNames),
                         [](const auto& info) { return bfjobsite::SiteWord(info.param); });

// ---- The HUD arrow from the orbit camera ----

class ArrowView : public JobsiteViews, public ::testing::WithParamInterface<const char*>
{
};

// Behind a machine at the start, the arrow pointing straight ahead (seen from behind), to the side,
// up at a high point and down at a low one, and from the camera turned round the machine: each
// time all of the arrow is inside the view, and its pixels are no filled square.
TEST_P(ArrowView, ShowsItsShapeInsideTheView)
{
    ASSERT_NO_FATAL_FAILURE(Build(GetParam()));
    float x = 0, z = 0;
    Stage().levels->GetStartPoint(x, z);
    ASSERT_NO_FATAL_FAILURE(Place("Bulldozer", x, z, Stage().levels->GetStartRotation()));
    qwArrow* arrow = Level().Sky().Arrow();
    ASSERT_NE(arrow, nullptr);
    const qwVector3 c = Centre();
    const float hx = Heading().x, hz = Heading().z;
    const struct
    {
        const char* name;
        float ahead, side, up, turn;
    } aims[] = {{"ahead", 40.0f, 0.0f, 1.0f, 0.0f}, {"ahead_far", 150.0f, 0.0f, 1.0f, 0.0f},
                {"side", 10.0f, 30.0f, 1.0f, 0.0f}, {"high", 12.0f, 0.0f, 25.0f, 0.0f},
                {"below", 6.0f, 0.0f, -3.0f, 0.0f}, {"turned", 40.0f, 0.0f, 1.0f, 1.2f},
                {"behind", 40.0f, 0.0f, 1.0f, kPi}};
    // The turn of the orbit camera that stands it behind the machine, looking along its heading.
    float behind = 0.0f, best = -2.0f;
    for (int k = 0; k < 16; ++k) {
        Orbit(10.0f, 1.0f, float(k) * kPi / 8.0f);
        Frames(1);
        const qwVector3 eye = Graphics().GetCamera()->GetPosition();
        const float dx = c.x - eye.x, dz = c.z - eye.z, length = std::hypot(dx, dz);
        const float along = length > 0.0f ? (dx * hx + dz * hz) / length : -1.0f;
        if (along > best)
            best = along, behind = float(k) * kPi / 8.0f;
    }
    ASSERT_GT(best, 0.9f) << "the orbit camera never stood behind the machine";
    for (const auto& aim : aims) {
        SCOPED_TRACE(aim.name);
        const qwVector3 target{c.x + hx * aim.ahead - hz * aim.side, c.y + aim.up,
                               c.z + hz * aim.ahead + hx * aim.side};
        Orbit(10.0f, 1.0f, behind + aim.turn);
        Level().SetHUDArrowTarget(target.x, target.y, target.z);
        Frames(2);
        const std::string name = std::string("arrow_") + GetParam() + "_" + aim.name;
        const Frame shown = Draw(name);
        static_cast<qw3DObject*>(arrow)->SetVisible(false);
        const Frame hidden = Draw("");
        static_cast<qw3DObject*>(arrow)->SetVisible(true);
        ASSERT_TRUE(shown.Valid() && hidden.Valid());
        const Mask m = Between(shown, hidden);
        ASSERT_GT(m.count, 100) << name << ": the arrow is hardly seen";
        EXPECT_GT(m.top, 0) << name << ": the arrow is cut off at the top";
        EXPECT_GT(m.left, 0) << name << ": the arrow is cut off at the left";
        EXPECT_LT(m.right, kWidth - 1) << name << ": the arrow is cut off at the right";
        EXPECT_LT(m.bottom, kHeight - 1) << name << ": the arrow is cut off at the bottom";
        const long box = long(m.right - m.left + 1) * long(m.bottom - m.top + 1);
        const double fill = double(m.count) / double(box);
        const double aspect = double(m.right - m.left + 1) / double(m.bottom - m.top + 1);
        EXPECT_FALSE(fill > 0.7 && aspect > 0.6 && aspect < 1.67)
            << name << ": the arrow is a filled square (" << m.right - m.left + 1 << " x " << m.bottom - m.top + 1
            << " px, " << fill * 100.0 << " % filled)";
        // Nor a large blot: the arrow stays a HUD mark, no more than a fifth of the view's height.
        EXPECT_LE(m.bottom - m.top + 1, kHeight / 5) << name << ": the arrow is drawn too large";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ArrowView, ::testing::ValuesIn(bfjobsite::kSiteNames),
                         [](const auto& info) { return bfjobsite::SiteWord(info.param); });

} // namespace
