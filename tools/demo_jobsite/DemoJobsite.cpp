#include "tools/demo_jobsite/DemoJobsite.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/gfx/Device.h"
#include "platform/physics/RigidBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/WorldFrame.h"
#include "render/scene/qwCamera.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwRandom.h"
#include "services/control/ControlBindings.h"
#include "services/control/InputNames.h"
#include "services/control/qwWiring.h"
#include "tools/content/WorldContent.h"
#include "tools/drive_check/DriveCheck.h"
#include "tools/drive_check/DriveWorld.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/wheeled/DumpTruck.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"
#include "world/dirt/MagicDirt.h"
#include "world/dirt/qwHopper.h"
#include "world/level/qwLevel.h"
#include "world/level/WorldManagers.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"
#include "world/terrain/qwTerrainDigging.h"

namespace demo {

namespace {

constexpr float kPi = 3.14159265f;

// ---- The layout, in metres on the 256 m demo terrain ----
constexpr float kExtent = 256.0f;
// Every machine of the parking row faces the site, towards -z: from +x, where a machine faces
// before it is turned, a quarter turn to the right as the world is drawn.
constexpr float kFacingSite = -90.0f;
constexpr float kParkingZ = 190.0f;
constexpr float kParkingFirstX = 48.0f;
constexpr float kParkingStep = 8.0f;
// The scoop loader starts at the dig zone's south edge, its scoop towards the zone.
constexpr float kLoaderX = 172.0f;
constexpr float kLoaderZ = 98.0f;
// It backs down to here before it tips: its scoop then hangs over the dump zone.
constexpr float kLoaderDumpZ = 138.0f;
// Where its scoop went into the ground.
constexpr float kLoaderDug = 89.0f;
constexpr float kTruckDumpX = 186.0f;
constexpr float kTruckDumpZ = 148.0f;
constexpr float kHopperX = 50.0f;
constexpr float kHopperZ = 50.0f;
constexpr float kBuildingX = 64.0f;
constexpr float kBuildingZ = 64.0f;
// The oak the sedan runs into, and where it starts for it and for the building's south wall.
constexpr float kTreeX = 80.0f;
constexpr float kTreeZ = 120.0f;
constexpr float kSedanSpeed = 10.0f;
constexpr int kOctagonSegments = 8;

// ---- The timeline, in frames of 1/30 s ----
constexpr int kSettleEnd = 60;    // every machine rests on the ground
constexpr int kDigEnd = 210;      // the loader's arm down, creeping into the dig zone
constexpr int kRaiseEnd = 270;    // its arm and scoop up; the depth accuracy is recorded
constexpr int kBackEnd = 900;     // the latest it stops backing towards the dump zone
constexpr int kTipFrames = 90;    // it tips for this long once it stopped
constexpr int kArmDrop = 30;      // its arm comes down for this long meanwhile
constexpr int kPourStart = 75;    // the dump truck under the hopper, made the player's
constexpr int kTruckDump = 390;   // the loaded truck tips at the dump zone
constexpr int kDebrisStart = 420; // the roadway debris; the sedan becomes the player's
constexpr int kTruckBack = 750;   // the emptied truck back in the row
constexpr int kTreeRun = 120;
constexpr int kWallRun = 120;
constexpr int kMouseAt = kDebrisStart + kTreeRun + kWallRun;
// Each machine's drive turn: its forward control held, then its brake until it stands. The
// turns begin once the loader is done.
constexpr int kDriveFrames = 60;
constexpr int kBrakeFrames = 30;
constexpr int kTurnFrames = kDriveFrames + kBrakeFrames;
constexpr int kTurnsEarliest = kMouseAt + 30;
// Frames stop here whatever happens, so a machine that never arrives cannot hang the run.
constexpr int kLastFrame = kBackEnd + kTipFrames + 15 + int(kKinds.size()) * kTurnFrames;

class NoFonts : public qwFontHost
{
public:
    bool LoadFont(const std::string&, const std::string&, int) override { return true; }
    bool MakeFont(const std::string&, int, const std::string&) override { return true; }
};
NoFonts g_fonts;

class FixedWindow final : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 800, 600}; }
};

bool ParseInt(std::string_view text, int& out)
{
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

int KeyByName(const std::string& name)
{
    static const std::pair<const char*, const char*> aliases[] = {
        {"Up", "UpArrow"}, {"Down", "DownArrow"}, {"Left", "LeftArrow"}, {"Right", "RightArrow"}};
    if (name.empty())
        return 0;
    std::string wanted = name;
    for (const auto& [alias, full] : aliases)
        if (name == alias)
            wanted = full;
    for (int code = 1; code < 256; ++code)
        if (GetKeyName(code) == wanted)
            return code;
    return 0;
}

// The parking row's place of the machine at the index (the scoop loader has none).
float ParkingX(int index)
{
    return kParkingFirstX + kParkingStep * float(index < kScoopLoader ? index : index - 1);
}

// The turn about up by the degrees, to the left as the world is drawn.
qwQuaternion Heading(float degrees)
{
    const float half = degrees * kPi / 360.0f;
    return qwQuaternion(std::cos(half), 0.0f, math::kLeftTurn * std::sin(half), 0.0f);
}

float Distance(const qwVector3& a, const qwVector3& b)
{
    return (a - b).Length();
}

// Sets the machine down at (x, z) facing the heading, at rest, its chassis as high above the
// ground as it rested (its wheels' rays must start above the ground to find it).
void SetDown(qwLevel& level, qwVehicle& vehicle, float x, float z, float headingDegrees, float restHeight)
{
    // The placement turns the machine from where it faces now.
    drive::PlaceVehicle(vehicle, x, z, headingDegrees - drive::HeadingDegrees(vehicle), 0.0f, level.GetHeight(x, z));
    const qwVector3 placed = drive::ChassisPosition(vehicle);
    vehicle.SetPosition("body_sim", placed.x, level.GetHeight(placed.x, placed.z) + restHeight + 0.1f, placed.z);
    for (const auto& body : vehicle.GetBodies())
        if (kit::RigidBody* rigid = body->GetRigidBody()) {
            rigid->SetLinearVelocity({});
            rigid->SetAngularVelocity({});
        }
}

void Launch(qwVehicle& vehicle, const qwVector3& velocity)
{
    for (const auto& body : vehicle.GetBodies())
        if (kit::RigidBody* rigid = body->GetRigidBody())
            rigid->SetLinearVelocity(velocity);
}

qwVector3 PrimitivePosition(const kit::Primitive& primitive)
{
    const kit::RigidBody* body = primitive.GetRigidBody();
    return body->GetPosition() + kit::Rotate(body->GetRotation(), primitive.GetLocalTransform().position);
}

} // namespace

bool ParseDemoArguments(const std::vector<std::string>& args, DemoOptions& options, std::string& error)
{
    DemoOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--gl") {
            parsed.gl = true;
            continue;
        }
        if (a == "--play") {
            parsed.play = true;
            continue;
        }
        if (a != "--content" && a != "--frames" && a != "--screenshot" && a != "--keys") {
            error = "unknown argument " + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (a == "--content")
            parsed.content = value;
        else if (a == "--screenshot")
            parsed.screenshot = value;
        else if (a == "--keys")
            parsed.keys = value;
        else if (!ParseInt(value, parsed.frames) || parsed.frames < 0 || parsed.frames > 1000000) {
            error = "--frames must be a whole number from 0 to 1000000";
            return false;
        }
    }
    if (parsed.content.empty()) {
        error = "--content is required";
        return false;
    }
    if (!parsed.keys.empty() && !parsed.play) {
        error = "--keys needs --play";
        return false;
    }
    std::vector<ScriptedKey> keys;
    if (!ParseKeyScript(parsed.keys, keys, error))
        return false;
    options = parsed;
    return true;
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys, std::string& error)
{
    std::vector<ScriptedKey> parsed;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t at = item.rfind('@');
        ScriptedKey key;
        if (at == std::string::npos || (key.key = KeyByName(item.substr(0, at))) == 0) {
            error = "not a key item: " + item;
            return false;
        }
        const std::string_view frames = std::string_view(item).substr(at + 1);
        const std::size_t dash = frames.find('-');
        const bool ok = dash == std::string_view::npos ? ParseInt(frames, key.first) && ParseInt(frames, key.last)
                                                       : ParseInt(frames.substr(0, dash), key.first) &&
                                                             ParseInt(frames.substr(dash + 1), key.last);
        if (!ok || key.first < 0 || key.last < key.first) {
            error = "not a frame range: " + item;
            return false;
        }
        parsed.push_back(key);
    }
    keys = std::move(parsed);
    return true;
}

// ---- The stage ----

DemoSite::DemoSite(gfx::WindowHost* window)
{
    if (!window) {
        ownWindow_ = std::make_unique<FixedWindow>();
        window = ownWindow_.get();
    }
    graphics_ = std::make_unique<qwGraphicsManager>();
    graphics_->SetFontHost(&g_fonts);
    qwGraphicsManager::Settings settings;
    settings.BitsPerPixel = 32;
    gfx::Rect client = window->GetClientRect();
    settings.FSDisplayWidth = static_cast<std::uint32_t>(client.right - client.left);
    settings.FSDisplayHeight = static_cast<std::uint32_t>(client.bottom - client.top);
    if (!graphics_->Initialize(window, nullptr, &settings, false)) {
        qw::DebugOutput("[demo_jobsite] : no graphics manager\n");
        return;
    }
    // As the game sets it at start-up: model textures are found through each model's "Maps".
    qwGraphicsManager::SetGraphicsFolder("");
    graphics_->SetNearFar(0.25f, 2000.0f);
    qwGraphicsManager::SetClearColor(0xFF000000u);
    world_ = std::make_unique<WorldManagers>();
    world_->GetLevels().SetGameWindow(&hud_);
    ready_ = true;
}

DemoSite::~DemoSite()
{
    timeline_.reset();
    if (world_) {
        world_->GetLevels().SetGameWindow(nullptr);
        world_->GetLevels().DeleteLevel();
    }
    level_.reset();
    world_.reset();
    graphics_.reset();
}

// ---- The layout ----

namespace {

const std::string kDemoFolder = "Resources\\Levels\\Demo\\";

// The terrain with its maps, panels and edge, and the dig and dump zones; false when the terrain
// cannot be built.
bool BuildGround(qwLevel& level, const content::DemoLayout& site)
{
    const std::string& demo = kDemoFolder;
    const float relief = static_cast<float>(content::kDemoRelief);
    if (!level.AddTerrain(demo + "height.bmp", kExtent, relief, kExtent, demo + "colour.bmp", demo + "detail.tga", 1, 3,
                          demo + "dirt_overlay.tga")) {
        qw::DebugOutput("[demo_jobsite] : the demo terrain could not be built\n");
        return false;
    }
    level.SetForceLODMap(demo + "forcelod.bmp");
    level.SetDigMap(demo + "dig.bmp");
    level.AddTerrainPanels(demo + "panel.tga");
    level.AddTerrainEdgeOverlay(demo + "edge.tga", {0.0f, 0.0f, 0.0f}, {kExtent, 0.0f, 0.0f}, 4.0f);
    level.AddDigZone(float(site.digZone.x0), float(site.digZone.z0), float(site.digZone.x1), float(site.digZone.z1),
                     1.5f);
    level.AddDumpZone(float(site.dumpZone.x0), float(site.dumpZone.z0), float(site.dumpZone.x1),
                      float(site.dumpZone.z1));
    return true;
}

// A box, a cloud layer, a morning sun with three flares, and an octagon whose ring takes in the
// dump zone (it stands around the terrain's centre).
void BuildSky(qwLevel& level)
{
    const std::string& demo = kDemoFolder;
    level.AddSkybox(demo + "sky_west.tga", demo + "sky_north.tga", demo + "sky_east.tga", demo + "sky_south.tga",
                    demo + "sky_top.tga");
    level.AddCloudPlane(demo + "clouds.tga", 180.0f, 0.01f);
    // A sun of about three degrees in a soft glow, and flares a few degrees wide.
    level.AddSun(0.35f, demo + "sun.tga", 0.55f, 0.45f, 0.45f, 0.5f);
    level.AddLensFlareLayer(demo + "flare1.tga", 1.0f, 4.0f);
    level.AddLensFlareLayer(demo + "flare2.tga", 2.0f, 2.5f);
    level.AddLensFlareLayer(demo + "flare3.tga", -1.0f, 6.0f);
    level.AddOctagon(kOctagonSegments, 75.0f, 2.0f);
    for (int segment = 0; segment < kOctagonSegments; ++segment)
        level.SetOctagonTexture(segment, demo + "octagon.tga");
}

// Trees, where both kinds break and the oak costs more, and the props, where the skids count for
// placement inside their zone, which holds the plywood pair.
void PlaceTreesAndProps(qwLevel& level)
{
    const std::string& demo = kDemoFolder;
    level.SetTreePlacementBitmap(demo + "trees.bmp");
    const std::vector<content::PlacedKind>& treeKinds = content::DemoTreeKinds();
    for (std::size_t i = 0; i < treeKinds.size(); ++i) {
        const content::Rgb c = treeKinds[i].colour;
        level.AssignTreeToColor(treeKinds[i].file, c.r, c.g, c.b, 6.0f, 9.0f, 1, i == 0 ? 30.0f : 50.0f);
    }
    level.PlaceTrees();

    level.SetQMFPlacementBitmap(demo + "props.bmp");
    for (const content::PlacedKind& kind : content::DemoPropKinds()) {
        const std::string file = kind.file;
        const bool skid = file.find("skid") != std::string::npos;
        level.AssignQMFToColor(file, kind.colour.r, kind.colour.g, kind.colour.b, 0.0f, 0.0f, 0.0f, 3.0f, 5.0f, 0.0f,
                               skid ? 1 : -1, 2.0f);
    }
    level.PlaceQMFs();
    level.AddPlacementZone(1, {6.0f, 4.0f, 14.0f}, {100.0f, level.GetHeight(100.0f, 53.0f) + 1.0f, 53.0f});
}

// A floor, a wall on its south and north edges, a post by the east edge.
void BuildBuilding(qwLevel& level)
{
    const std::string pieces = "Resources\\Levels\\Buildings\\";
    level.CreateNewBuilding(kBuildingX, kBuildingZ, 0.0f);
    level.AddBuildingPiece(pieces + "floor.qmf", "floor", "", "", "center", 0.0f, 1.0f);
    level.AddBuildingPiece(pieces + "wall_4x3_door.qmf", "south_wall", "floor", "south", "bottom", 0.0f, 0.0f);
    level.AddBuildingPiece(pieces + "wall_4x3.qmf", "north_wall", "floor", "north", "bottom", 0.0f, 0.0f);
    level.AddBuildingSupport(pieces + "support.qmf", "post", "floor", "east", "bottom", 0.0f);
    level.AttachSupports();
    level.AddBuildingZone(1, {14.0f, 8.0f, 14.0f}, {kBuildingX, level.GetHeight(kBuildingX, kBuildingZ), kBuildingZ});
}

// The hopper and the depth gauge; the HUD arrow points at the hopper's chute, and a help arrow
// hangs over the dig zone for good.
void PlaceHopperAndArrows(qwLevel& level, const content::DemoLayout& site)
{
    qwHopper::AddToLevel(level, kHopperX, kHopperZ, 0.0f);
    level.AddDepthGuage();
    level.SetHUDArrowTarget(kHopperX + 1.0f, level.GetHeight(kHopperX, kHopperZ) + 5.0f, kHopperZ);
    const float digX = float(site.digZone.x0 + site.digZone.x1) * 0.5f;
    const float digZ = float(site.digZone.z0 + site.digZone.z1) * 0.5f;
    level.SetHelpArrowPosition(1, digX, level.GetHeight(digX, digZ) + 4.0f, digZ, 0.0f);
}

} // namespace

bool DemoSite::Build(int graphicDetail)
{
    if (!ready_)
        return false;
    // A site built again in the same process replays the same: the random numbers start over, and
    // so does the process-wide count of digs, which decides when a scrape sounds and so when the
    // scrape draws a random number.
    SeedRandom(1);
    qwTerrainDigging::ResetDigCallCount();
    app_.detail = graphicDetail;
    WorldEnvironment::Get().SetApp(&app_);
    level_ = std::make_shared<qwLevel>();
    world_->GetLevels().SetLevel(level_.get(), false);
    level_->SetShown(true);
    qwLevel& level = *level_;
    const content::DemoLayout& site = content::GetDemoLayout();
    if (!BuildGround(level, site))
        return false;
    BuildSky(level);
    PlaceTreesAndProps(level);
    BuildBuilding(level);
    PlaceHopperAndArrows(level, site);
    AddVehicles();
    for (int i = 0; i < int(kKinds.size()); ++i)
        if (!GetVehicle(i)) {
            qw::DebugPrintf("[demo_jobsite] : no %s\n", kKinds[std::size_t(i)]);
            return false;
        }
    SelectVehicle(kSedan);
    LookAtSite();
    world_->GetLevels().BindCameraToLevel();
    world_->GetLevels().FinishLoading();
    return true;
}

void DemoSite::AddVehicles()
{
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        const bool loader = int(i) == kScoopLoader;
        const float x = loader ? kLoaderX : ParkingX(int(i));
        const float z = loader ? kLoaderZ : kParkingZ;
        world_->GetLevels().AddVehicle(kKinds[i], x, z, Heading(kFacingSite), -1);
    }
}

qwVehicle* DemoSite::GetVehicle(int index) const
{
    return level_ ? level_->GetVehicle(index) : nullptr;
}

void DemoSite::Park(qwVehicle& vehicle)
{
    vehicle.Brake(true, 100);
    vehicle.SetParkingBrake(true, 0);
}

void DemoSite::Unpark(qwVehicle& vehicle)
{
    vehicle.SetParkingBrake(false, 0);
    vehicle.Brake(false, 100);
}

void DemoSite::Settle()
{
    for (int f = 0; f < kSettleEnd; ++f)
        Frame(kFrame);
}

qwVector3 DemoSite::ChassisPosition(qwVehicle& vehicle)
{
    return drive::ChassisPosition(vehicle);
}

void DemoSite::SelectVehicle(int index)
{
    if (!level_ || index < 0 || index >= level_->Vehicles().Count())
        return;
    hud_.current = index;
    for (int i = 0; i < level_->Vehicles().Count(); ++i)
        if (qwVehicle* vehicle = level_->GetVehicle(i))
            vehicle->SetControlsEnabled(i == index);
}

void DemoSite::LookAtSite()
{
    graphics_->SetCameraMode(qwCamera::Placed);
    graphics_->SetCameraAngleSpring(false);
    graphics_->SetCameraPositionSpring(false);
    graphics_->SetCameraTarget(nullptr, 0);
    const qwVector3 eye(128.0f, 0.0f, 250.0f);
    const qwVector3 at(128.0f, 0.0f, 110.0f);
    const float eyeY = level_->GetHeight(eye.x, eye.z) + 22.0f;
    const float atY = level_->GetHeight(at.x, at.z);
    const qwVector3 d = qwVector3(at.x, atY, at.z) - qwVector3(eye.x, eyeY, eye.z);
    const float length = d.Length();
    graphics_->SetCameraPosition(eye.x, eyeY, eye.z);
    graphics_->SetCameraRotation(std::asin(-d.y / length), std::atan2(d.x, d.z), 0.0f);
}

// ---- One frame ----

void DemoSite::StepPhysics(float dt)
{
    qwCamera::SetPhysicsStepped(world_->GetPhysics().Step(dt));
}

void DemoSite::UpdateLevel(float dt)
{
    world_->GetLevels().Update(dt);
    world_->GetPotties().Update(dt);
    // The sounds' tasks are polled as the game polls them, so the one-shot sounds the site plays
    // go once they end.
    world_->UpdateSound(dt);
}

void DemoSite::UpdateParticles(float dt)
{
    float particleDt = dt;
    world_->GetParticles().Update(particleDt);
}

void DemoSite::Render()
{
    graphics_->UpdateScene(kFrame);
    graphics_->Render();
}

void DemoSite::Frame(float dt)
{
    const float clamped = std::min(dt, Physics::kMaxFrameTime);
    StepPhysics(clamped);
    UpdateLevel(clamped);
    UpdateParticles(dt);
    Render();
    ++frame_;
}

// ---- The timeline ----

// The timeline is a list of timed actions, each one machine's at one frame, run in the list's
// order within a frame. Most frames are fixed; the loader's tipping is timed from where it stopped
// backing, and the drive turns from when it is done. All are made before the first frame (the
// later ones without a frame until their start is known), so the frames themselves allocate
// nothing.
struct DemoSite::Timeline
{
    static constexpr int kNotYet = -1;
    struct Action
    {
        int frame;
        std::function<void()> run;
    };
    std::vector<Action> actions;
    std::size_t tipActions = 0;  // the loader's tipping, two actions from here
    std::size_t turnActions = 0; // the drive turns, three a machine and the end, from here
    std::array<qwVector3, kKinds.size()> turnStart{};
    qw::Input throttle[kKinds.size()];
    qw::Input brake[kKinds.size()];
    int loaderStopped = -1;
    int turnsStart = -1;
    bool done = false;
};

void DemoSite::Track()
{
    if (IDirtScooper* s = DirtScooperOf(GetVehicle(kScoopLoader)))
        counts_.loaderLoad = std::max(counts_.loaderLoad, s->GetDirtAmount());
    if (IDirtScooper* s = DirtScooperOf(GetVehicle(kDumpTruck)))
        counts_.truckLoad = std::max(counts_.truckLoad, s->GetDirtAmount());
}

void DemoSite::PlanLoader(Timeline& t)
{
    qwVehicle& loader = *GetVehicle(kScoopLoader);
    // It digs, then lifts; the depth accuracy is recorded as it comes up and backs off.
    t.actions.push_back({kSettleEnd, [this, &loader] {
                             for (std::size_t i = 0; i < kKinds.size(); ++i) {
                                 qwVehicle& v = *GetVehicle(int(i));
                                 const qwVector3 p = ChassisPosition(v);
                                 counts_.restHeight[i] = p.y - level_->GetHeight(p.x, p.z);
                                 if (int(i) != kScoopLoader)
                                     Park(v);
                             }
                             // The loader's own control directions: a negative throttle pulls forward.
                             loader.RaiseArm(true, -100);
                             loader.TiltScoop(true, -100);
                             loader.Throttle(true, -40);
                         }});
    t.actions.push_back({kDigEnd, [&loader] {
                             loader.Throttle(false, 0);
                             loader.RaiseArm(true, 100);
                             loader.TiltScoop(true, 100);
                         }});
    t.actions.push_back({kRaiseEnd, [this, &loader] {
                             level_->RecordDepthAccuracy();
                             loader.Throttle(true, 100);
                         }});
}

void DemoSite::PlanLoaderTip(Timeline& t)
{
    qwVehicle& loader = *GetVehicle(kScoopLoader);
    t.tipActions = t.actions.size();
    t.actions.push_back({Timeline::kNotYet, [&loader] { loader.RaiseArm(false, 0); }});
    t.actions.push_back({Timeline::kNotYet, [&loader] {
                             loader.TiltScoop(false, 0);
                             loader.RaiseArm(false, 0);
                         }});
}

void DemoSite::StopLoader(Timeline& t, int stopped)
{
    qwVehicle& loader = *GetVehicle(kScoopLoader);
    loader.Throttle(false, 0);
    Park(loader);
    // Tipped from the top of its lift the scoop stays level: the arm comes down part way.
    loader.TiltScoop(true, -100);
    loader.RaiseArm(true, -100);
    t.loaderStopped = stopped;
    t.actions[t.tipActions].frame = stopped + kArmDrop;
    t.actions[t.tipActions + 1].frame = stopped + kTipFrames;
}

void DemoSite::PlanTruck(Timeline& t)
{
    qwVehicle& truck = *GetVehicle(kDumpTruck);
    const auto bed = [&truck](bool move, int amount) {
        if (auto* dumpTruck = dynamic_cast<DumpTruck*>(&truck))
            dumpTruck->MoveBed(move, amount);
    };
    // Under the hopper, made the player's, with its load zone straight under the hopper's chute.
    t.actions.push_back({kPourStart, [this, &truck, &rest = counts_.restHeight[kDumpTruck]] {
                             Unpark(truck);
                             SetDown(*level_, truck, kHopperX, kHopperZ, kFacingSite, rest);
                             if (kit::Primitive* zone = truck.FindPrimitive("dirtzone")) {
                                 const qwVector3 offset = PrimitivePosition(*zone) - ChassisPosition(truck);
                                 SetDown(*level_, truck, kHopperX + 1.0f - offset.x, kHopperZ - offset.z, kFacingSite,
                                         rest);
                             }
                             SelectVehicle(kDumpTruck);
                         }});
    t.actions.push_back({kPourStart + kSettleEnd, [&truck] { Park(truck); }});
    // Loaded, it tips its bed at the dump zone's east side, clear of the loader's way.
    t.actions.push_back({kTruckDump, [this, &truck, bed, &rest = counts_.restHeight[kDumpTruck]] {
                             Unpark(truck);
                             SetDown(*level_, truck, kTruckDumpX, kTruckDumpZ, kFacingSite, rest);
                             bed(true, -100);
                         }});
    t.actions.push_back({kTruckDump + kSettleEnd, [&truck] { Park(truck); }});
    // Back to its place in the row, its bed down, off the ground its load keeps raising.
    t.actions.push_back({kTruckBack, [this, &truck, bed, &rest = counts_.restHeight[kDumpTruck]] {
                             bed(true, 100);
                             Unpark(truck);
                             SetDown(*level_, truck, ParkingX(kDumpTruck), kParkingZ, kFacingSite, rest);
                         }});
    t.actions.push_back({kTruckBack + kSettleEnd, [&truck, bed] {
                             bed(false, 0);
                             Park(truck);
                         }});
    // The roadway debris, just before the sedan is made the player's.
    t.actions.push_back({kDebrisStart, [this] { level_->DumpRoadwayDebris(); }});
}

void DemoSite::PlanSedan(Timeline& t)
{
    qwVehicle& sedan = *GetVehicle(kSedan);
    // Into a tree, then into the building's south wall, then parked with the mouse over the ground
    // the loader dug, for the depth gauge.
    t.actions.push_back({kDebrisStart, [this, &t, &sedan] {
                             SelectVehicle(kSedan);
                             Unpark(sedan);
                             SetDown(*level_, sedan, kTreeX, kTreeZ + 16.0f, kFacingSite, counts_.restHeight[kSedan]);
                             Launch(sedan, {0.0f, 0.0f, -kSedanSpeed});
                             world_->GetLevels().OnKey(t.throttle[kSedan].code, true);
                         }});
    t.actions.push_back({kDebrisStart + kTreeRun, [this, &sedan] {
                             SetDown(*level_, sedan, kBuildingX, kBuildingZ + 16.0f, kFacingSite,
                                     counts_.restHeight[kSedan]);
                             Launch(sedan, {0.0f, 0.0f, -kSedanSpeed});
                         }});
    t.actions.push_back({kMouseAt, [this, &t, &sedan] {
                             world_->GetLevels().OnKey(t.throttle[kSedan].code, false);
                             Park(sedan);
                             const qwVector3 dug(kLoaderX, level_->GetHeight(kLoaderX, kLoaderDug), kLoaderDug);
                             qwVector3 screen;
                             if (graphics_->ProjectToScreen(screen, dug, false))
                                 SetMouse(int(screen.x), int(screen.y));
                         }});
}

void DemoSite::PlanTurns(Timeline& t)
{
    // Each machine in turn drives ahead through the level manager's keys, brakes and parks; what
    // it and the others moved meanwhile is counted.
    t.turnActions = t.actions.size();
    for (int turn = 0; turn < int(kKinds.size()); ++turn) {
        t.actions.push_back({Timeline::kNotYet, [this, &t, turn] {
                                 SelectVehicle(turn);
                                 Unpark(*GetVehicle(turn));
                                 for (std::size_t i = 0; i < kKinds.size(); ++i)
                                     t.turnStart[i] = ChassisPosition(*GetVehicle(int(i)));
                                 world_->GetLevels().OnKey(t.throttle[turn].code, true);
                             }});
        t.actions.push_back({Timeline::kNotYet, [this, &t, turn] {
                                 world_->GetLevels().OnKey(t.throttle[turn].code, false);
                                 for (std::size_t i = 0; i < kKinds.size(); ++i) {
                                     const float moved = Distance(ChassisPosition(*GetVehicle(int(i))), t.turnStart[i]);
                                     if (int(i) == turn)
                                         counts_.driven[i] = moved;
                                     else
                                         counts_.others[std::size_t(turn)] =
                                             std::max(counts_.others[std::size_t(turn)], moved);
                                 }
                                 world_->GetLevels().OnKey(t.brake[turn].code, true);
                             }});
        t.actions.push_back({Timeline::kNotYet, [this, &t, turn] {
                                 world_->GetLevels().OnKey(t.brake[turn].code, false);
                                 Park(*GetVehicle(turn));
                             }});
    }
    t.actions.push_back({Timeline::kNotYet, [&t] { t.done = true; }});
}

void DemoSite::StartTurns(Timeline& t, int start)
{
    t.turnsStart = start;
    const int count = int(kKinds.size());
    for (int turn = 0; turn < count; ++turn) {
        const int at = start + turn * kTurnFrames;
        t.actions[t.turnActions + 3 * std::size_t(turn)].frame = at;
        t.actions[t.turnActions + 3 * std::size_t(turn) + 1].frame = at + kDriveFrames;
        t.actions[t.turnActions + 3 * std::size_t(turn) + 2].frame = at + kTurnFrames - 1;
    }
    t.actions[t.turnActions + 3 * std::size_t(count)].frame = start + count * kTurnFrames;
}

bool DemoSite::RunTimeline(int frames, const std::function<void()>& afterFrame)
{
    if (!level_ || level_->Vehicles().Count() != int(kKinds.size()))
        return false;
    timeline_ = std::make_unique<Timeline>();
    Timeline& t = *timeline_;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        std::string reason;
        if (!drive::FindBinding(world_->GetBindings(), *GetVehicle(int(i)), kKinds[i], "Throttle Up", t.throttle[i],
                                reason) ||
            !drive::FindBinding(world_->GetBindings(), *GetVehicle(int(i)), kKinds[i], "Brake", t.brake[i], reason)) {
            qw::DebugPrintf("[demo_jobsite] : %s\n", reason.c_str());
            return false;
        }
    }
    PlanLoader(t);
    PlanLoaderTip(t);
    PlanTruck(t);
    PlanSedan(t);
    PlanTurns(t);
    qwVehicle& loader = *GetVehicle(kScoopLoader);
    const int end = frames < 0 ? kLastFrame : std::min(frames, kLastFrame);
    for (int f = 0; f < end; ++f) {
        // The loader backs towards the dump zone until it is there (or out of time), then tips.
        if (f > kRaiseEnd && t.loaderStopped < 0 && (ChassisPosition(loader).z >= kLoaderDumpZ || f == kBackEnd))
            StopLoader(t, f);
        if (t.turnsStart < 0 && f >= kTurnsEarliest && t.loaderStopped >= 0 && f >= t.loaderStopped + kTipFrames + 15)
            StartTurns(t, f);
        for (const Timeline::Action& action : t.actions)
            if (action.frame == f)
                action.run();
        if (t.done)
            break;
        Frame(kFrame);
        Track();
        if (afterFrame)
            afterFrame();
    }
    return t.done;
}

void DemoSite::PrintMeasures(std::FILE* out) const
{
    const qwLevel& level = *level_;
    const auto line = [out](const std::string& name, double value) {
        std::fprintf(out, "%s %.3f\n", name.c_str(), value);
    };
    line("GetHitSafetyScore", level.GetHitSafetyScore());
    line("GetDemolitionSafetyScore", level.GetDemolitionSafetyScore());
    line("GetDamages", level.GetDamages());
    line("GetDigZoneAccuracy", level.GetDigZoneAccuracy());
    line("GetDumpZoneAccuracy", level.GetDumpZoneAccuracy());
    line("GetDemolitionAccuracy", level.GetDemolitionAccuracy());
    line("GetPlacementAccuracy", level.GetPlacementAccuracy());
    line("GetPlacementPointScore", level.GetPlacementPointScore());
    line("AreAllBuildingsDown", level.AreAllBuildingsDown() ? 1.0 : 0.0);
    line("GetRecordedDepthAccuracy", level.GetRecordedDepthAccuracy());

    MagicDirt::Counts clumps;
    if (const MagicDirt* dirt = level.Dirt().Validator())
        clumps = dirt->GetCounts();
    line("clumps_made", clumps.made);
    line("clumps_settled", clumps.settled);
    line("clumps_picked_up", clumps.pickedUp);
    line("clumps_timed_out", clumps.timedOut);
    const auto* hopper = dynamic_cast<const qwHopper*>(level.FindObject("Hopper"));
    line("hopper_clumps", hopper ? hopper->GetDropCount() : 0);
    int cones = 0;
    for (const PhysicalObject* object : level.Objects().Physical())
        cones += object->GetName() == qwLevel::kConeModel;
    line("cones", cones);
    line("broken_trees", world_ ? world_->GetTrees().GetBrokenCount() : 0);
    int broken = 0;
    for (const qwBuilding* building : level.Buildings().All()) {
        std::vector<qwParts*> parts = building->GetParts();
        parts.insert(parts.end(), building->GetSupports().begin(), building->GetSupports().end());
        for (const qwParts* part : parts)
            for (int p = 0; p < part->GetPieceCount(); ++p)
                broken += part->GetPiece(p)->broken;
    }
    line("broken_pieces", broken);
    line("loader_load", counts_.loaderLoad);
    line("truck_load", counts_.truckLoad);
    std::fprintf(out, "depth_label %s\n", hud_.depth.text.empty() ? "-" : hud_.depth.text.c_str());
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        line(std::string("drive_") + kKinds[i], counts_.driven[i]);
        line(std::string("others_") + kKinds[i], counts_.others[i]);
        line(std::string("rest_") + kKinds[i], counts_.restHeight[i]);
    }
}

} // namespace demo
