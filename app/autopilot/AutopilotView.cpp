// The input replay's view of the running game: the player's bindings, the mission, the machine in
// use as its bodies and statuses report it, screenshots, the game's clock and its drawing.

#include "app/autopilot/GameView.h"

#include "app/Brickfall.h"
#include "app/Services.h"
#include "physics/Controller.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/math/WorldFrame.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "render/pools/qwBufferPools.h"
#include "render/scene/qwCamera.h"
#include "services/base/qwRandom.h"
#include "services/base/qwTimer.h"
#include "vehicles/base/MachineParts.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/cranes/Crane.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "vehicles/tracked/TrackedVehicle.h"
#include "world/level/qwLevel.h"
#include "world/sky/qwArrow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

using game::MissionManager;

namespace autopilot {

namespace {

// Rotated by a body's rotation, this gives the way that body faces in the world. ReadMachine uses
// it for both the chassis and the cab.
const qwVector3 kAhead{1.0f, 0.0f, 0.0f};
// The chassis's own up (the vehicles' chassis frame has x forward and z up).
const qwVector3 kUp{0.0f, 0.0f, 1.0f};
// The program generator's state when a replay takes the game's clock.
constexpr std::uint32_t kReplaySeed = 1;

// Returns null when the level manager singleton does not exist yet, as well as when it has no
// current level. Callers test the result before use.
qwLevel* CurrentLevel()
{
    qwLevelMgr* levels = qwSingleton<qwLevelMgr>::GetInstance();
    return levels ? levels->GetCurrentLevel() : nullptr;
}

// Returns the vehicle that the level manager reports for its own game window. Returns null when
// there is no manager, and may also return null when no vehicle is in use.
qwVehicle* VehicleInUse()
{
    const qwLevelMgr* levels = qwSingleton<qwLevelMgr>::GetInstance();
    return levels ? levels->GetVehicleInUse(levels->GetGameWindow()) : nullptr;
}

// Folds two failures into one null, a missing body and a body without a rigid body, so each caller
// tests only once.
kit::RigidBody* RigidOf(PhysicsBody* body)
{
    return body ? body->GetRigidBody() : nullptr;
}

// The tool's point and its lowest point above the ground: a crane's hook or ball, else the middle
// of the scoop points of a machine that digs or carries dirt.
bool FindTool(qwVehicle& vehicle, const qwLevel& level, qwVector3& point, float& height)
{
    // Cranes are tried first, so a crane that could also be read as a scooper is always measured
    // at its ball, or at its hook when it has no ball.
    if (auto* crane = dynamic_cast<Crane*>(&vehicle)) {
        PhysicsBody* tool = crane->FindBall();
        if (!tool)
            tool = crane->FindBody("hook");
        kit::RigidBody* rigid = RigidOf(tool);
        if (!rigid)
            return false;
        point = rigid->GetPosition();
        // The world's up is y. The height is the point's y minus the ground height sampled under
        // it at (x, z).
        height = point.y - level.GetHeight(point.x, point.z);
        return true;
    }
    IDirtScooper* scooper = DirtScooperOf(&vehicle);
    kit::RigidBody* rigid = scooper ? RigidOf(scooper->GetScooperSetup().scoopBody) : nullptr;
    // An empty list of scoop points would divide by zero in the mean below, so it counts as having
    // no tool.
    if (!rigid || scooper->GetScoopPoints().empty())
        return false;
    const math::Matrix& frame = rigid->GetMatrix();
    qwVector3 sum;
    // Starting at the float maximum lets the first scoop point always set the minimum.
    height = std::numeric_limits<float>::max();
    for (const qwVector3& local : scooper->GetScoopPoints()) {
        // Scoop points are given in the scoop body's own frame, and its matrix carries them into
        // the world.
        const qwVector3 p = kit::TransformPoint(frame, local);
        sum = sum + p;
        height = std::min(height, p.y - level.GetHeight(p.x, p.z));
    }
    // The point is the mean of the scoop points, while the height is the lowest one's. For
    // example, points at y 1 and 3 over flat ground at 0 give a point at y 2 and a height of 1.
    point = sum * (1.0f / static_cast<float>(scooper->GetScoopPoints().size()));
    return true;
}

// The window pixels a picture's vertices fall on, every model below it walked.
struct ArrowBox
{
    // Each subset's vertex format is looked up here, so the stride follows each mesh's own layout.
    qwBufferPools& pools;
    // View times projection. Each subset's world matrix is multiplied in front of it, giving one
    // matrix from model space to clip space.
    math::Matrix viewProjection;
    double width, height;
    // Stays false until some vertex in front of the camera is taken. The first such vertex sets
    // all four edges, and later vertices only widen them.
    bool any = false;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;

    // Walks depth first: a model's subsets, then the node's children, then its parts. Nodes that
    // are not models are still walked for their children and parts.
    void Take(const qw3DObject& node)
    {
        if (node.IsModel()) {
            const auto& model = static_cast<const qwModel&>(node);
            for (std::int32_t i = 0; i < model.GetSubsetCount(); ++i)
                if (qwMeshSubset* subset = model.GetSubset(i))
                    TakeSubset(*subset, node.GetWorldMatrix());
        }
        for (std::uint32_t i = 0; i < node.GetChildCount(); ++i)
            Take(*node.GetChild(i));
        for (std::uint32_t i = 0; i < node.GetPartCount(); ++i)
            Take(*node.GetPart(i));
    }

    void TakeSubset(qwMeshSubset& subset, const math::Matrix& world)
    {
        const std::uint32_t stride = qwMesh::VertexSize(pools.GetVertexFormat(subset.sourceVertexHandle));
        std::uint8_t* vertices = nullptr;
        std::uint16_t* indices = nullptr;
        // A stride smaller than three floats cannot hold a position. A failed lock returns here,
        // so only a successful lock reaches the unlock below.
        if (stride < 3 * sizeof(float) || !subset.LockSourceBuffers(&vertices, &indices))
            return;
        const math::Matrix toClip = world * viewProjection;
        for (std::int32_t v = 0; v < subset.vertexSpan; ++v) {
            float p[3];
            // The position is read as the vertex's first three floats. memcpy reads them from the
            // byte buffer whatever the buffer's alignment.
            std::memcpy(p, vertices + std::size_t(v) * stride, sizeof p);
            const math::Vector4 clip = math::Transform(qwVector3(p[0], p[1], p[2]), toClip);
            // A w at or below zero means the point is at or behind the camera. Dividing by it
            // would flip or blow up the point, so it is left out of the box.
            if (clip.w <= 0.0f)
                continue;
            // Maps clip space to window pixels, with y flipped so that 0 is the top row. For
            // example, x/w 0.5 at width 800 gives 600, and y/w 0.5 at height 600 gives 150.
            const double x = (clip.x / clip.w + 1.0) * 0.5 * width;
            const double y = (1.0 - clip.y / clip.w) * 0.5 * height;
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x) : x;
            top = any ? std::min(top, y) : y;
            bottom = any ? std::max(bottom, y) : y;
            any = true;
        }
        subset.UnlockSourceBuffers();
    }
};

class AppView final : public GameView
{
public:
    // Keeps a reference to the application, so the application must outlive this view.
    explicit AppView(qwApp& app) : app_(app) {}

    // Only controls whose input control_type is 0 count, and the first match on section and name
    // wins. Returns 0 both when nothing matches and when the application has no hooks.
    int FindControlKey(const std::string& section, const std::string& name) override
    {
        auto* hooks = dynamic_cast<game::AppHooks*>(&app_);
        if (!hooks)
            return 0;
        for (const auto& control : hooks->GetControls())
            if (control && control->vehicle == section && control->name == name && control->input.control_type == 0)
                return control->input.code;
        return 0;
    }

    bool VehiclePosition(qwVector3& position) override
    {
        qwVehicle* vehicle = VehicleInUse();
        if (!vehicle)
            return false;
        // Reports the vehicle's camera point, not its chassis position as ReadMachine gives it.
        position = vehicle->GetCameraPoint();
        return true;
    }

    bool IsObjectiveComplete(int index) override
    {
        MissionManager* missions = qwSingleton<MissionManager>::GetInstance();
        // Also returns false when no mission manager exists, so a caller cannot tell that case
        // from an incomplete objective.
        return missions && missions->IsObjectiveComplete(index);
    }

    bool SaveScreenshot(const std::string& name) override
    {
        qwGraphicsManager* graphics = qwSingleton<qwGraphicsManager>::GetInstance();
        auto* hooks = dynamic_cast<game::AppHooks*>(&app_);
        if (!graphics || !hooks)
            return false;
        std::error_code ignored;
        // Errors are ignored because an existing folder or a missing old file is normal. Removing
        // the old .bmp first means a failed save cannot leave an earlier picture under this name.
        std::filesystem::create_directory("ScreenShots", ignored);
        std::filesystem::remove("ScreenShots/" + name + ".bmp", ignored);
        return graphics->SaveScreenshot(hooks->GetGraphicsWindow(), "ScreenShots/" + name);
    }

    void Quit(int exitCode) override
    {
        // Posts the quit with its exit code; for an application with hooks, it also sets their
        // quit flag.
        app_.PostQuit(exitCode);
        if (auto* hooks = dynamic_cast<game::AppHooks*>(&app_))
            hooks->SetQuit(true);
    }

    bool ReadMachine(MachineState& state) override
    {
        qwVehicle* vehicle = VehicleInUse();
        qwLevel* level = CurrentLevel();
        // The chassis is the body named body_sim. Without it, or without a level, the method
        // returns false and leaves state untouched.
        kit::RigidBody* chassis = vehicle ? RigidOf(vehicle->FindBody("body_sim")) : nullptr;
        if (!chassis || !level)
            return false;
        // Resets the state so the cab, fold and tool fields of an earlier machine cannot carry
        // over to this one.
        state = MachineState{};
        state.name = vehicle->GetTypeName();
        state.position = chassis->GetPosition();
        state.forward = kit::Rotate(chassis->GetRotation(), kAhead);
        const qwVector3 left = math::LeftOf(state.forward, kit::Rotate(chassis->GetRotation(), kUp));
        // Because the world's up is y, left.y is the sine of the roll. For example, a left side
        // raised 30 degrees gives 0.5, and asin gives 30. The clamp stops rounding past ±1 from
        // making asin return NaN, and 57.29578 converts radians to degrees.
        state.roll = std::asin(std::clamp(left.y, -1.0f, 1.0f)) * 57.29578f;
        state.pitch = std::asin(std::clamp(state.forward.y, -1.0f, 1.0f)) * 57.29578f;
        // The velocity projected on the forward direction, so driving backwards gives a negative
        // speed.
        state.speed = Dot(chassis->GetLinearVelocity(), state.forward);
        state.tracked = dynamic_cast<TrackedVehicle*>(vehicle) != nullptr;
        // Only a vehicle with a hinge controller named front_hinge counts as folding.
        if (HingeController* hinge = FindHinge(*vehicle, "front_hinge")) {
            state.folds = true;
            state.fold = hinge->GetAngle() * 57.29578f;
        }
        PhysicsBody* cabBody = vehicle->GetCabBody();
        // A cab that resolves to the chassis's own rigid body cannot turn apart from it, so it is
        // not reported as a cab.
        if (kit::RigidBody* cab = RigidOf(cabBody); cab && cab != chassis) {
            state.cab = true;
            state.cabPivot = cab->GetPosition();
            state.cabForward = kit::Rotate(cab->GetRotation(), kAhead);
        }
        // FindTool writes nothing when it fails, so a machine without a tool keeps the zeroed tool
        // fields from the reset above.
        state.tool = FindTool(*vehicle, *level, state.toolPoint, state.toolHeight);
        return true;
    }

    // Every measure except ToolTilt and unlisted ones returns true once a vehicle exists. Dug and
    // Dirt read 0 rather than failing when there is no level or no scooper.
    bool ReadStatus(Measure measure, double& value) override
    {
        qwVehicle* vehicle = VehicleInUse();
        if (!vehicle)
            return false;
        switch (measure) {
        case Measure::Bed:
            value = vehicle->GetBedStatus();
            return true;
        case Measure::Arm:
            value = vehicle->GetArmStatus();
            return true;
        case Measure::Scoop:
            value = vehicle->GetScoopStatus();
            return true;
        case Measure::Blade:
            value = vehicle->GetBladeStatus();
            return true;
        case Measure::Cable:
            value = vehicle->GetCableStatus();
            return true;
        case Measure::Hook:
            value = vehicle->GetHookStatus();
            return true;
        case Measure::Outrigger:
            value = vehicle->GetOutriggerStatus();
            return true;
        case Measure::Extender:
            value = vehicle->GetExtenderStatus();
            return true;
        case Measure::Cab:
            value = vehicle->GetCabRotation();
            return true;
        case Measure::ToolTilt: {
            // The way its scoop's tip points, up or down: what decides whether it pours. A machine
            // without a scoop has no such reading; a made-up level one would satisfy a wait on it.
            const IDirtScooper* scooper = DirtScooperOf(vehicle);
            if (!scooper)
                return false;
            value = scooper->GetWorldTipVector().y;
            return true;
        }
        case Measure::Dug: {
            qwLevel* level = CurrentLevel();
            value = level ? level->GetDigZoneAccuracy() : 0.0;
            return true;
        }
        case Measure::Dirt: {
            const IDirtScooper* scooper = DirtScooperOf(vehicle);
            // A machine without a scooper carries no dirt, so 0 is a real reading here, unlike the
            // tool tilt above.
            value = scooper ? scooper->GetDirtAmount() : 0.0;
            return true;
        }
        default:
            return false;
        }
    }

    bool HudArrowBox(double& left, double& top, double& right, double& bottom) override
    {
        qwGraphicsManager* graphics = qwSingleton<qwGraphicsManager>::GetInstance();
        const qwCamera* camera = graphics ? graphics->GetCamera() : nullptr;
        qwLevel* level = CurrentLevel();
        const qwArrow* arrow = level ? level->Sky().Arrow() : nullptr;
        const qw3DObject* picture = arrow ? arrow->GetArrowModel() : nullptr;
        // All of these are required: a camera, the arrow model, the arrow's own shown flag, and
        // both the arrow's and the model's visibility.
        if (!camera || !picture || !arrow->GetArrowVisible() || !arrow->IsVisible() || !picture->IsVisible())
            return false;
        // Uses the same view-times-projection product as ScreenPoint, at the window's current
        // size, so the box and projected points agree.
        ArrowBox box{graphics->GetBufferPools(), camera->GetView() * camera->GetProjection(),
                     double(graphics->GetCurrentWidth()), double(graphics->GetCurrentHeight())};
        box.Take(*picture);
        // The box stays empty when every vertex lies behind the camera or no subset could be
        // locked.
        if (!box.any)
            return false;
        left = box.left;
        top = box.top;
        right = box.right;
        bottom = box.bottom;
        return true;
    }

    void SetGameClock(std::function<std::int64_t()> clock) override { qw::SetTimerClock(std::move(clock)); }

    void StartSameGame() override
    {
        // The frames of real time before leave the physics a part of a step that differs in every
        // run, and with it the frames that step the world once more or once less. Any fixed seed
        // does for the generator; the game's own comes from the start-up's tick count.
        Physics::SetAccumulatorForTest(0.0f);
        SeedRandom(kReplaySeed);
        // A second generator, reset apart from the one seeded above, so that both start alike in
        // every run.
        qw::ResetRuntimeRand();
    }

    void SetDrawGate(std::function<bool()> gate) override
    {
        // Only the Brickfall application can gate its drawing. For any other application the gate
        // is dropped and every frame is drawn.
        if (auto* game = dynamic_cast<Brickfall*>(&app_))
            game->SetDrawGate(std::move(gate));
    }

    bool ScreenPoint(double x, double z, double above, double& screenX, double& screenY) override
    {
        qwGraphicsManager* graphics = qwSingleton<qwGraphicsManager>::GetInstance();
        const qwCamera* camera = graphics ? graphics->GetCamera() : nullptr;
        qwLevel* level = CurrentLevel();
        if (!camera || !level)
            return false;
        // Builds the point with y up: the ground height at (x, z) plus above. For example, ground
        // at 2.0 with above 1.5 gives y 3.5.
        const qwVector3 point(float(x), level->GetHeight(float(x), float(z)) + float(above), float(z));
        const math::Vector4 clip = math::Transform(point, camera->GetView() * camera->GetProjection());
        // Returns false for points at or behind the camera, where the perspective divide would
        // give a flipped or infinite position.
        if (clip.w <= 0.0f)
            return false;
        screenX = (clip.x / clip.w + 1.0) * 0.5 * graphics->GetCurrentWidth();
        screenY = (1.0 - clip.y / clip.w) * 0.5 * graphics->GetCurrentHeight();
        return true;
    }

private:
    qwApp& app_;
};

} // namespace

// The returned view holds the application by reference, so the application must outlive it.
std::unique_ptr<GameView> MakeGameView(qwApp& app)
{
    return std::make_unique<AppView>(app);
}

} // namespace autopilot
