/*
 * Connects the jobsite's current level to the input manager, the physics and vehicle environments,
 * the camera and the scripts, and answers the world's questions about that level. The constructor
 * registers callbacks and services that point back at the manager, and the destructor withdraws
 * them only where they are still its own. The current level is held as a shared pointer together
 * with its script owner, and most calls either forward to that level or return an empty default.
 * Vehicles are built through the factory and set on the ground. The camera hooks use the level's
 * terrain to keep the eye above the ground and its line of sight clear.
 */
#include "world/level/qwLevelMgr.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwCamera.h"
#include "render/textures/qwTextureCache.h"
#include "services/base/qwRandom.h"
#include "services/input/qwInputManager.h"
#include "physics/base/PhysicsEnvironment.h"
#include "vehicles/base/VehicleEnvironment.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/base/IHudWindow.h"
#include "world/base/IWorldJobsite.h"
#include "world/dirt/MagicDirt.h"
#include "world/base/WorldEnvironment.h"
#include "world/props/TreeManager.h"
#include "world/level/LevelVehicleServices.h"
#include "world/level/qwLevel.h"
#include "world/particles/ParticleManager.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainDigging.h"

namespace {

// Exact zero in all four components. AddVehicle uses it to reject a rotation that cannot describe
// any turn.
bool IsZero(const qwQuaternion& q)
{
    return q.w == 0.0f && q.v.x == 0.0f && q.v.y == 0.0f && q.v.z == 0.0f;
}

// Sets the vehicle down with the lowest point of its bodies' boxes at height h and "body_sim" over
// (x, z): for vehicles built without a "base_body".
void PlaceByLowestPoint(qwVehicle& vehicle, float x, float h, float z)
{
    PhysicsBody* sim = vehicle.FindBody("body_sim");
    // The anchor that is placed over (x, z) is "body_sim" when it has a rigid body; otherwise it
    // becomes the first body found with one.
    const kit::RigidBody* anchor = sim && sim->GetRigidBody() ? sim->GetRigidBody() : nullptr;
    // Starts at infinity so any box lowers it. With no rigid bodies it stays infinite, and the
    // check below leaves the vehicle where it was.
    float lowest = std::numeric_limits<float>::infinity();
    for (const auto& body : vehicle.GetBodies())
        if (const kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr) {
            lowest = std::min(lowest, rigid->GetAabb().min.y);
            if (!anchor)
                anchor = rigid;
        }
    if (!anchor || !kit::IsFinite(lowest))
        return;
    const qwVector3 at = anchor->GetPosition();
    // For example, with the anchor at (3, 1.2, 4), the lowest point at 0.7 and a target of (10,
    // 5.2, 2), the vehicle moves by (7, 4.5, -2). Its lowest point then sits at 5.2 and the anchor
    // is over (10, 2).
    vehicle.Translate(x - at.x, h - lowest, z - at.z);
}

// Holds the camera still for a fixed view and moves the level to its next or last one; that view's
// name, empty without a level.
std::string CycleCamera(std::shared_ptr<qwLevel> level, std::string (qwLevel::*name)(), bool stopHold)
{
    if (!level)
        return {};
    IWorldCamera& camera = WorldEnvironment::Get().Camera();
    // Every setting below is applied before Snap, so the camera jumps to the chosen view instead
    // of gliding there.
    camera.SetMode(4);
    camera.SetMoveSpeed(0.0f, 0.0f, 0.0f);
    camera.SetTurnSpeed(0.0f, 0.0f, 0.0f);
    camera.SetTargetSmoothing(false);
    camera.SetPositionSmoothing(false);
    camera.SetTargetDelay(false, 30);
    // The static-camera callers pass true and the watch-camera callers pass false.
    if (stopHold)
        camera.CancelHold();
    camera.Snap();
    // Calls the chosen qwLevel member, which advances the level's camera and returns the view's
    // name.
    return ((*level).*name)();
}

} // namespace

qwLevelMgr::qwLevelMgr()
{
    qwInputManager* input = qwInputManager::GetInstance();
    // Both callbacks capture this; the destructor swaps them for inert ones so the input manager
    // never calls into a destroyed manager.
    input->SetKeyCallback([this](int code, bool down) { return OnKey(code, down); });
    // Without a level the device's input goes on to the others that read it.
    input->SetDeviceCallback([this](int device, int control, int value) {
        // The local copy keeps the level alive through its own handler, even if that handler
        // switches or destroys the current level.
        std::shared_ptr<qwLevel> level = current_;
        return level ? level->OnDeviceInput(device, control, value) : true;
    });
    physicsObjects_ = std::make_unique<LevelPhysicsObjects>(*this);
    PhysicsEnvironment::Get().SetObjects(physicsObjects_.get());
    vehicleServices_ = std::make_unique<LevelVehicleServices>(*this);
    VehicleEnvironment::Get().SetWorld(vehicleServices_.get());
    WorldEnvironment::Get().SetJobsite(&jobsite_);
}

qwLevelMgr::~qwLevelMgr()
{
    // Clears the global only if it still points at this manager's object, so a later registration
    // is left in place.
    if (&PhysicsEnvironment::Get().Objects() == physicsObjects_.get())
        PhysicsEnvironment::Get().SetObjects(nullptr);
    if (&VehicleEnvironment::Get().World() == vehicleServices_.get())
        VehicleEnvironment::Get().SetWorld(nullptr);
    if (qwInputManager* input = qwSingleton<qwInputManager>::GetInstance()) {
        input->SetKeyCallback([](int, bool) { return false; });
        // Inert callbacks: keys report unhandled and device input passes on, as it does when no
        // level is current.
        input->SetDeviceCallback([](int, int, int) { return true; });
    }
    // The hooks capture this, so they are emptied before the manager goes.
    SetCameraCollisionHook({});
    SetCameraBoundsHook({});
    // Only the hold goes: a level the scripts still hold lives on with them.
    loaded_.clear();
    std::shared_ptr<qwLevel> level = std::move(current_);
    std::shared_ptr<void> script = std::move(currentScript_);
    // The script owner is released before the level it made.
    script.reset();
    level.reset();
    // Last, so what a level does as it goes still finds the display and the mode.
    if (&WorldEnvironment::Get().Jobsite() == &jobsite_)
        WorldEnvironment::Get().SetJobsite(nullptr);
}

// ---- Levels ----

bool qwLevelMgr::CreateLevel(const LevelDetail& detail)
{
    const bool ran = WorldEnvironment::Get().Scripts().CallFunction("Levels", "createLevel", "(i)", detail.id);
    // Runs whether or not the script call succeeded, binding whatever level is now current.
    BindCameraToLevel();
    return ran;
}

void qwLevelMgr::FinishLoading()
{
    // The loose dirt the jobsite may drop and the pool of effects are made now, so their textures
    // and buffers are among those prepared and the game builds neither while it is played.
    if (MagicDirt* dirt = current_ ? current_->Dirt().Validator() : nullptr)
        dirt->MakeSpares();
    if (ParticleManager* particles = ParticleManager::GetInstance(); particles && current_)
        particles->Prepare();
    // The ground's scrapes sound while a machine digs: loaded now, not at the first dig.
    if (current_ && current_->Terrain().Get())
        for (const std::string& scrape : qwTerrainDigging::GetScrapeSounds())
            WorldEnvironment::Get().Sound().Preload(scrape, true);
    // Passes the texture-cache number recorded in SetLevel, covering only the textures loaded
    // since the level was set.
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance(); graphics && current_)
        graphics->PreLoadResources(texturesBefore_);
}

void qwLevelMgr::SetLevel(qwLevel* level, bool deletePrevious)
{
    if (!level || level->IsDestroyed())
        return;
    // Fails for a level no std::shared_ptr owns; such a level is ignored.
    std::shared_ptr<qwLevel> hold = level->weak_from_this().lock();
    if (!hold)
        return;
    // Taken before the swap so the level and its script owner become current together.
    std::shared_ptr<void> script = level->HoldScriptOwner();
    // Re-setting the same level keeps the earlier mark, so its textures stay in FinishLoading's
    // range.
    if (current_.get() != level)
        texturesBefore_ = qwTextureCache::LastNumber();
    // With deletePrevious the new level replaces the old one without being added to loaded_.
    if (current_ && current_.get() != level && deletePrevious) {
        DeleteLevel();
    } else if (std::find(loaded_.begin(), loaded_.end(), level) == loaded_.end()) {
        loaded_.push_back(level);
    }
    // The previous hold goes after the new one is in place, so nothing runs in between.
    std::swap(current_, hold);
    std::swap(currentScript_, script);
    script.reset();
    hold.reset();
    BindCameraToLevel();
}

void qwLevelMgr::DeleteLevel()
{
    // Moved out first, so current_ is already empty while Destroy runs.
    std::shared_ptr<qwLevel> level = std::move(current_);
    std::shared_ptr<void> script = std::move(currentScript_);
    if (level)
        level->Destroy();
    script.reset();
    level.reset();
}

void qwLevelMgr::Reset()
{
    WorldEnvironment::Get().Camera().CancelHold();
    // This is qwLevel's own reset, called through the pointer; the shared pointer itself is
    // released later in DeleteLevel.
    if (current_)
        current_->reset();
    if (Physics* physics = Physics::GetInstance())
        physics->Reset();
    WorldEnvironment::Get().Mission().ClearMission();
    if (ParticleManager* particles = ParticleManager::GetInstance())
        particles->Clear();
    if (TreeManager* trees = TreeManager::GetInstance())
        trees->Clear();
    // Cleared before DeleteLevel, so the destroyed level is not listed afterwards.
    loaded_.clear();
    DeleteLevel();
}

void qwLevelMgr::StartJobAfresh()
{
    if (Physics* physics = Physics::GetInstance())
        physics->RestartClock();
    RestartRandom();
    qw::ResetRuntimeRand();
    qwTerrainDigging::ResetDigCallCount();
}

void qwLevelMgr::Update(float dt)
{
    // Counted on every call, with or without a level.
    ++frames_.count;
    frames_.lastTime = dt;
    // Held locally so the level outlives its own Update even if it is destroyed during it.
    if (std::shared_ptr<qwLevel> level = current_)
        level->Update(dt);
    if (TreeManager* trees = TreeManager::GetInstance())
        trees->Update(dt);
    IWorldSound& sound = WorldEnvironment::Get().Sound();
    if (sound.Is3DSoundEnabled()) {
        IWorldCamera& camera = WorldEnvironment::Get().Camera();
        qwVector3 position;
        qwVector3 front;
        qwVector3 up;
        // The listener is moved only when both camera queries succeed; otherwise it keeps its last
        // pose.
        if (camera.GetPosition(position) && camera.GetFrontAndUp(front, up)) {
            sound.SetListenerPosition(position);
            sound.SetListenerOrientation(front, up);
        }
    }
}

std::vector<qwLevelMgr::LevelDetail>& qwLevelMgr::EnumAvailable()
{
    // Cleared first, so the result holds only what is added through AddLevelDetail while the
    // script runs.
    available_.clear();
    WorldEnvironment::Get().Scripts().RunString("Levels.enumAvailable()\n");
    return available_;
}

void qwLevelMgr::AddLevelDetail(const LevelDetail& detail)
{
    // Appends without checking for duplicates.
    available_.push_back(detail);
}

// ---- The current level's answers ----

qwScene* qwLevelMgr::GetSceneRoot() const
{
    return current_ ? current_->Scene().Root() : nullptr;
}

float qwLevelMgr::GetTerrainScore() const
{
    return current_ ? current_->GetDigZoneAccuracy() : 0.0f;
}

bool qwLevelMgr::IsBuildingDown() const
{
    return current_ ? current_->AreAllBuildingsDown() : false;
}

void qwLevelMgr::GetStartPoint(float& x, float& z) const
{
    // Zeroed first, so the caller gets defined values even without a level.
    x = 0.0f;
    z = 0.0f;
    if (current_)
        current_->GetStartPoint(x, z);
}

void qwLevelMgr::SetStartPoint(float x, float z)
{
    if (current_)
        current_->SetStartPoint(x, z);
}

qwQuaternion qwLevelMgr::GetStartRotation() const
{
    return current_ ? current_->GetStartRotation() : qwQuaternion();
}

void qwLevelMgr::SetStartRotation(const qwQuaternion& rotation)
{
    if (current_)
        current_->SetStartRotation(rotation);
}

qwVehicle* qwLevelMgr::GetVehicle(int index) const
{
    return current_ ? current_->GetVehicle(index) : nullptr;
}

qwVehicle* qwLevelMgr::GetVehicleInUse(IHudWindow* display) const
{
    // Free play always drives vehicle 0 and ignores the display.
    if (GetGameMode() == IWorldJobsite::kFreePlay)
        return GetVehicle(0);
    return display ? GetVehicle(display->GetCurrentVehicle()) : nullptr;
}

qwVehicle* qwLevelMgr::AddVehicle(const std::string& className, float x, float z, const qwQuaternion& rotation,
                                  int index)
{
    std::shared_ptr<qwLevel> level = current_;
    // An index of -1 appends. Non-finite coordinates, a non-finite or all-zero rotation, or no
    // level make the call return null before anything is built.
    if (!level || index < -1 || !kit::IsFinite({x, z}) || !kit::IsFinite(rotation) || IsZero(rotation))
        return nullptr;
    qwVehicleFactory::Holder holder = qwVehicleFactory::GetInstance().Create(className);
    // An object the factory makes that is not a qwVehicle yields null.
    auto* vehicle = dynamic_cast<qwVehicle*>(holder.Get());
    if (!vehicle)
        return nullptr;
    vehicle->OnLoaded();
    vehicle->SetName(className);
    // A machine that could not be built still joins (so the scripts go on), but the jobsite is not
    // started with it.
    std::string faultFile, faultCause;
    // The fault is reported to the level, but the vehicle is still placed and added.
    if (vehicle->GetLoadFault(faultFile, faultCause))
        level->ReportBuildFault(faultFile, faultCause);

    // For example, ground at 3.0 gives a drop height of 3.2.
    const float h = level->GetHeight(x, z) + kVehicleDropHeight;
    const bool hasBase = vehicle->FindBody("base_body") != nullptr;
    if (hasBase)
        vehicle->SetPosition("base_body", x, h, z);
    if (PhysicsBody* sim = vehicle->FindBody("body_sim"); sim && sim->GetRigidBody()) {
        // The requested rotation is applied on top of body_sim's current orientation.
        qwQuaternion q = kit::Multiply(rotation, sim->GetRigidBody()->GetRotation());
        if (index >= 0) {
            qwQuaternion quarter;
            // A quarter turn (π/2) about x, applied after the requested rotation, only when an
            // explicit index is given.
            quarter.SetAxisAngle(static_cast<float>(M_PI / 2.0), qwVector3(1.0f, 0.0f, 0.0f));
            q = kit::Multiply(q, quarter);
        }
        // Passes the components as x, y, z, w.
        vehicle->SetRotationAbout("body_sim", q.v.x, q.v.y, q.v.z, q.w);
    }
    // Without a "base_body" the vehicle is set down after its turn, which moves its lowest point.
    if (!hasBase)
        PlaceByLowestPoint(*vehicle, x, h, z);
    // If the level refuses the vehicle, the caller gets null.
    if (!level->AddVehicle(vehicle, index))
        return nullptr;
    return vehicle;
}

PhysicalObject* qwLevelMgr::AddPhysicalObject(const std::string& modelFile, const qwVector3& position,
                                              const qwQuaternion& rotation, int activation)
{
    if (!current_)
        return nullptr;
    PhysicalObject* object = current_->CreatePhysicalObject(modelFile, position, rotation, activation, true);
    // Only a created object is reported; a null result is returned unchanged.
    if (object)
        current_->ReportMissingModel(*object);
    return object;
}

PhysicalObject* qwLevelMgr::FindObjectByBody(const kit::RigidBody* body) const
{
    return current_ ? current_->FindObjectByBody(body) : nullptr;
}

PhysicalObject* qwLevelMgr::FindObjectByBody(const kit::Primitive* primitive) const
{
    return current_ ? current_->FindObjectByBody(primitive) : nullptr;
}

// ---- Cameras ----

std::string qwLevelMgr::NextStaticCamera()
{
    return CycleCamera(current_, &qwLevel::NextStaticCamera, true);
}

std::string qwLevelMgr::LastStaticCamera()
{
    return CycleCamera(current_, &qwLevel::LastStaticCamera, true);
}

std::string qwLevelMgr::NextWatchCamera()
{
    return CycleCamera(current_, &qwLevel::NextWatchCamera, false);
}

std::string qwLevelMgr::LastWatchCamera()
{
    return CycleCamera(current_, &qwLevel::LastWatchCamera, false);
}

void qwLevelMgr::BindCameraToLevel()
{
    Physics* physics = Physics::GetInstance();
    // The cast geometry is replaced only when a level and physics exist. The hooks below are
    // installed in every case.
    if (current_ && physics) {
        physics->ClearSegmentCastSolver();
        std::vector<kit::Primitive*> primitives;
        current_->CollectStaticPrimitives(primitives, false, true);
        for (kit::Primitive* primitive : primitives)
            physics->AddSegmentCastPrimitive(primitive);
    }
    SetCameraCollisionHook([this](qwVector3& out, qwVector3& normal, const qwVector3& from, const qwVector3& to) {
        return CameraCollisionHook(out, normal, from, to);
    });
    SetCameraBoundsHook([this](qwVector3& position) { return CameraBoundsHook(position); });
}

qwVector3 qwLevelMgr::OverTheGround(const qwVector3& centre, const qwVector3& position) const
{
    float width = 0.0f, depth = 0.0f;
    // Without a sized terrain the position is returned unchanged.
    if (!current_ || !current_->Terrain().Size(width, depth))
        return position;
    const auto clear = [&](const qwVector3& eye) {
        const qwVector3 line = centre - eye;
        const float length = line.Length();
        // A non-finite distance counts as clear, so the position is kept.
        if (!std::isfinite(length))
            return true;
        // Samples every 0.5 m for up to 200 m, which is at most 400 samples.
        const int samples = int(std::min(length, 200.0f) / 0.5f);
        for (int k = 0; k <= samples; ++k) {
            const float along = float(k) * 0.5f;
            // Stops 1.5 m short of the centre. For a length of 10, points at 0 through 8.5 are
            // tested (18 samples) and the loop ends at 9.
            if (along > length - 1.5f)
                break;
            const qwVector3 p = eye + line * (along / length);
            if (p.y < current_->GetHeight(p.x, p.z) + kCameraLineClearance)
                return false;
        }
        return true;
    };
    if (clear(position))
        return position;
    // The ceiling is the height reported at (-1, -1) plus kCameraCeiling.
    const float ceiling = current_->GetHeight(-1.0f, -1.0f) + kCameraCeiling;
    // First swung up about the centre at its distance, so a heap or a crest close behind what it
    // follows has the eye look down over it rather than climb high above it out at its distance.
    const qwVector3 away = position - centre;
    const float reach = away.Length();
    const float flat = std::sqrt(away.x * away.x + away.z * away.z);
    // The flat guard avoids dividing by a near-zero horizontal distance when the eye is almost
    // straight above the centre.
    if (std::isfinite(reach) && reach > kCameraRiseStep && flat > 0.01f) {
        // An angle step that moves the eye about 0.25 m along its arc. At a reach of 10 this is
        // 0.025 rad.
        const float step = kCameraRiseStep / reach;
        for (float angle = std::atan2(away.y, flat) + step; angle < kCameraSteepest; angle += step) {
            // Scales the horizontal offset so the eye stays exactly reach away from the centre.
            const float across = std::cos(angle) * reach / flat;
            const qwVector3 eye(centre.x + away.x * across, centre.y + std::sin(angle) * reach,
                                centre.z + away.z * across);
            if (eye.y > ceiling)
                break;
            if (clear(eye))
                return eye;
        }
    }
    qwVector3 eye = position;
    // Rises in 0.25 m steps up to the ceiling, capped at 400 steps (100 m).
    for (int n = 0; n < 400 && eye.y < ceiling; ++n) {
        eye.y = std::min(eye.y + kCameraRiseStep, ceiling);
        if (clear(eye))
            return eye;
    }
    return position;
}

bool qwLevelMgr::CameraCollisionHook(qwVector3& out, qwVector3& normal, const qwVector3& from, const qwVector3& to)
{
    if (!current_)
        return false;
    // The target is lifted clear of the ground first, and the segment cast runs toward the lifted
    // point.
    const qwVector3 over = OverTheGround(from, to);
    bool hit = false;
    if (Physics* physics = Physics::GetInstance())
        hit = physics->CastSegment(out, normal, from, over);
    else
        out = over;
    // Whatever the cast gives is then kept at least kCameraClearance above the ground beneath it.
    const float ground = current_->GetHeight(out.x, out.z) + kCameraClearance;
    if (ground > out.y)
        out.y = ground;
    return hit;
}

bool qwLevelMgr::CameraBoundsHook(qwVector3& position)
{
    float width = 0.0f;
    float depth = 0.0f;
    if (!current_ || !current_->Terrain().Size(width, depth))
        return false;
    // For example, x = -3 on a terrain 200 wide becomes 0, and x = 250 becomes 200.
    position.x = std::clamp(position.x, 0.0f, width);
    position.z = std::clamp(position.z, 0.0f, depth);
    // The ceiling first, so a ground higher than the ceiling still keeps the camera above it.
    position.y = std::min(position.y, current_->GetHeight(-1.0f, -1.0f) + kCameraCeiling);
    position.y = std::max(position.y, current_->GetHeight(position.x, position.z) + kCameraBoundsClearance);
    return true;
}

// ---- Input ----

bool qwLevelMgr::OnKey(int keyCode, bool keyState)
{
    // Held locally for the same reason as the device callback.
    std::shared_ptr<qwLevel> level = current_;
    return level ? level->OnKey(keyCode, keyState) : false;
}

// ---- Level destruction ----

void qwLevelMgr::OnLevelDestroyed(qwLevel& level)
{
    // Removes every entry for the level, not just the first.
    std::erase(loaded_, &level);
    if (current_.get() == &level) {
        // The level keeps itself alive through its destruction; the hold can go now.
        current_.reset();
        currentScript_.reset();
    }
    // Listeners are told of every destroyed level, whether or not it was current.
    destroyedListeners_.Tell(level);
}
