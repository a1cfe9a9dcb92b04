/*
 * Switches the renderer's camera among the orbit, static, watch, cab and free views for the
 * vehicle the panels report in use, and remembers enough to return to the last choice. Each button
 * handler first calls Leave, which takes the cab interior out of the scene, saves the free
 * camera's place if it was active, and writes the player's orbit view into the current vehicle
 * kind's slot. The chosen setup then reconfigures the graphics manager and records its key in
 * m_LastCameraKey, which Restore replays. The graphics manager, level manager, level and vehicle
 * may each be null, and each step checks for that and skips.
 */
#include "game/display/GameWindowCamera.h"

#include "game/base/GameEnvironment.h"
#include "game/base/WidgetSteps.h"
#include "game/display/GameWindow.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGroup.h"
#include "physics/PhysicsBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwCamera.h"
#include "vehicles/base/qwVehicle.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>
#include <iterator>

namespace game {
namespace {

// The orbit views as a new display has them: the cranes sit further back than the others.
constexpr GameWindowCamera::OrbitPreset kFirstPresets[GameWindowCamera::kOrbitPresets] = {
    {{0.0f, 1.0f, 12.2f}, {-0.2f, -1.55f, 0.0f}}, // dump truck
    {{0.0f, 1.0f, 12.2f}, {-0.2f, -1.55f, 0.0f}}, // loaders
    {{0.0f, 1.0f, 17.0f}, {-0.2f, -1.55f, 0.0f}}, // excavator
    {{0.0f, 1.0f, 10.0f}, {-0.2f, -1.55f, 0.0f}}, // bulldozer
    {{0.0f, 1.5f, 23.0f}, {-0.2f, -1.55f, 0.0f}}, // cranes
    {{0.0f, 1.0f, 7.0f}, {-0.2f, -1.55f, 0.0f}},  // sedan
};

struct PresetOfClass
{
    const char* className;
    int preset;
};
// Maps a vehicle class to its slot in m_OrbitPresets. Both loader classes share slot 1 and both
// crane classes share slot 4, so a view steered on one is the view the other gets.
constexpr PresetOfClass kPresetOfClass[] = {
    {"DumpTruck", 0}, {"FrontEndLoaderScoop", 1}, {"FrontEndLoaderFork", 1}, {"Excavator", 2},
    {"Bulldozer", 3}, {"CraneHook", 4},           {"CraneWreckingBall", 4},  {"Sedan", 5},
};

qwGraphicsManager* Graphics()
{
    return qwGraphicsManager::GetInstance();
}

qwLevel* CurrentLevel()
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->GetCurrentLevel() : nullptr;
}

} // namespace

// Widgets are looked up by name, so a layout without a button leaves that button unbound and
// nothing else changes.
GameWindowCamera::GameWindowCamera(GameWindow& window) : m_Window(window)
{
    window.GetChild("camera group", m_Group);
    window.GetChild("camera text", m_Text);
    // Each click handler ignores its int argument and calls the member through the captured
    // pointer on this part. That is why the part must not move after construction.
    auto bind = [this, &window](const char* name, bool (GameWindowCamera::*handler)()) {
        guiButton* button = nullptr;
        if (window.GetChild(name, button))
            button->SetClickHandler([this, handler](int) { (this->*handler)(); });
    };
    bind("orbit button", &GameWindowCamera::OnOrbitButton);
    bind("static button", &GameWindowCamera::OnStaticButton);
    bind("watch button", &GameWindowCamera::OnWatchButton);
    bind("interior button", &GameWindowCamera::OnInteriorButton);
    bind("free button", &GameWindowCamera::OnFreeButton);
    // Because the key starts from the saved DefaultCam setting, a Restore before any button press
    // replays the camera chosen in an earlier session.
    m_LastCameraKey = Environment::Get().App().GetDefaultCamera();
    // The presets are copied, so the views the player steers change only this display's table and
    // never kFirstPresets.
    std::copy(std::begin(kFirstPresets), std::end(kFirstPresets), m_OrbitPresets.begin());
}

void GameWindowCamera::ShowPanel(bool show)
{
    SetShown(m_Group, show);
}

void GameWindowCamera::PlacePanel(const guiCoord& at)
{
    if (m_Group)
        m_Group->SetPosition(at);
}

// Uses a linear, exact, case-sensitive match. For example "CraneHook" gives 4. An unlisted class
// gives -1.
int GameWindowCamera::OrbitPresetOf(const std::string& className)
{
    for (const PresetOfClass& entry : kPresetOfClass)
        if (className == entry.className)
            return entry.preset;
    return -1;
}

qw3DObject* GameWindowCamera::FollowedObject(qwVehicle* vehicle)
{
    PhysicsBody* body = vehicle ? vehicle->FindBody("body_sim") : nullptr;
    return body ? body->GetRenderObject() : nullptr;
}

void GameWindowCamera::Leave()
{
    if (qwVehicle* vehicle = m_Window.Panels().VehicleInUse())
        if (qwLevel* level = CurrentLevel())
            level->RemoveFromScene(vehicle->GetInterior());
    qwGraphicsManager* graphics = Graphics();
    // The free camera's place is read back only while it was active, so Free resumes where the
    // player left it. Clearing the flag stops a second Leave from overwriting that place with
    // another camera's view.
    if (m_FreeCameraActive) {
        if (graphics) {
            if (const qwVector3* position = graphics->GetCameraPosition())
                m_FreeCameraPosition = *position;
            m_FreeCameraRotation = graphics->GetCameraRotation();
        }
        m_FreeCameraActive = false;
    }
    // The view the player steered to stays with that vehicle kind.
    if (m_LastCameraKey == kOrbitKey && graphics)
        if (const qwVector3* offset = graphics->GetCameraOffset()) {
            // The view goes into m_OrbitPresetIndex, the slot chosen by the last SetupVehicle.
            // Leave must therefore run before SetupVehicle picks another vehicle's slot. For
            // example, steering the excavator's view and then pressing static saves it into slot
            // 2.
            m_OrbitPresets[m_OrbitPresetIndex].offset = *offset;
            m_OrbitPresets[m_OrbitPresetIndex].rotation = graphics->GetCameraRotation();
        }
}

void GameWindowCamera::SetupVehicle()
{
    qwVehicle* vehicle = m_Window.Panels().VehicleInUse();
    qw3DObject* followed = FollowedObject(vehicle);
    qwGraphicsManager* graphics = Graphics();
    // With nothing to follow or no renderer, only the key is set to orbit, so a later Restore
    // tries the setup again.
    if (!followed || !graphics) {
        m_LastCameraKey = kOrbitKey;
        return;
    }
    graphics->HoldCamera(0.0f);
    graphics->SetCameraTarget(followed, -1);
    if (qwCamera* camera = graphics->GetCamera()) {
        camera->SetMaxOffset(0.0f, 0.0f, 30.0f);
        camera->SetTargetForward(-1.0f, 0.0f, 0.0f);
    }
    graphics->SetCameraMode(qwCamera::Orbit);
    graphics->SetCameraTargetSmoothing(false);
    graphics->SetCameraPositionSmoothing(false);
    // The follow delays apply only when graphic detail is not 0. At detail 0 the camera follows
    // with no target or position delay.
    if (Environment::Get().App().GetGraphicDetail() != 0) {
        graphics->SetCameraTargetDelay(true, 30);
        graphics->SetCameraPositionDelay(true, 15);
    }
    // The vehicle is not null here, because a followed object exists only for a vehicle. An
    // unlisted class keeps the renderer's current offset and rotation and leaves
    // m_OrbitPresetIndex unchanged.
    const int preset = OrbitPresetOf(vehicle->GetName());
    if (preset >= 0) {
        const OrbitPreset& view = m_OrbitPresets[preset];
        graphics->SetCameraOffset(view.offset.x, view.offset.y, view.offset.z);
        graphics->SetCameraRotation(view.rotation.x, view.rotation.y, view.rotation.z);
        m_OrbitPresetIndex = preset;
    }
    graphics->SetCameraMoveSpeed(0.0f, 0.0f, 0.01f);
    graphics->SetCameraTurnSpeed(1.0f, -1.0f, 1.0f);
    // Snapping comes after every setting, so the camera jumps straight to the new view instead of
    // easing toward it.
    graphics->SnapCamera();
    Environment::Get().App().SetDefaultCamera(kOrbitKey);
    SetText(m_Text, "Orbit");
    m_LastCameraKey = kOrbitKey;
}

void GameWindowCamera::Static()
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    // Each call advances the level manager to its next static camera and shows its name. With no
    // level manager the text is emptied.
    SetText(m_Text, levels ? levels->NextStaticCamera() : std::string());
    m_LastCameraKey = kStaticKey;
    Environment::Get().App().SetDefaultCamera(kStaticKey);
}

// The key becomes watch even when nothing can be followed, so Restore retries later. The
// DefaultCam setting is written only when the setup succeeds.
void GameWindowCamera::Watch()
{
    qwGraphicsManager* graphics = Graphics();
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (qw3DObject* followed = FollowedObject(m_Window.Panels().VehicleInUse()); followed && graphics && levels) {
        graphics->HoldCamera(0.0f);
        graphics->SetCameraTarget(followed, -1);
        SetText(m_Text, levels->NextWatchCamera());
        Environment::Get().App().SetDefaultCamera(kWatchKey);
    }
    m_LastCameraKey = kWatchKey;
}

// Adds the vehicle's interior to the scene. Leave removes it again, so every switch away must pass
// through Leave.
void GameWindowCamera::Interior()
{
    qwGraphicsManager* graphics = Graphics();
    if (qwVehicle* vehicle = m_Window.Panels().VehicleInUse(); vehicle && graphics) {
        graphics->HoldCamera(0.0f);
        graphics->SetCameraMode(qwCamera::Cab);
        graphics->SetCameraTargetSmoothing(false);
        graphics->SetCameraPositionSmoothing(false);
        graphics->SetCameraMoveSpeed(0.0f, 0.0f, 0.01f);
        graphics->SetCameraTurnSpeed(1.0f, -1.0f, 1.0f);
        graphics->SnapCamera();
        // The cab view is remembered as the orbit camera for the next session.
        Environment::Get().App().SetDefaultCamera(kOrbitKey);
        SetText(m_Text, "Interior");
        if (qwLevel* level = CurrentLevel())
            level->AddToScene(vehicle->GetInterior());
    }
    m_LastCameraKey = kInteriorKey;
}

void GameWindowCamera::Free()
{
    // Leave runs before the flag is set, so it does not save the current non-free view as the free
    // camera's place. The stored position and rotation are then applied. DefaultCam is not written
    // here.
    Leave();
    m_FreeCameraActive = true;
    if (qwGraphicsManager* graphics = Graphics()) {
        graphics->HoldCamera(0.0f);
        graphics->SetCameraMode(qwCamera::Free);
        graphics->SetCameraMoveSpeed(-0.1f, 0.1f, 0.05f);
        graphics->SetCameraTurnSpeed(0.5f, 0.5f, 0.5f);
        graphics->SetCameraTargetSmoothing(true);
        graphics->SetCameraPositionSmoothing(true);
        graphics->SetCameraPosition(m_FreeCameraPosition.x, m_FreeCameraPosition.y, m_FreeCameraPosition.z);
        graphics->SetCameraRotation(m_FreeCameraRotation.x, m_FreeCameraRotation.y, m_FreeCameraRotation.z);
    }
    m_LastCameraKey = kFreeKey;
    SetText(m_Text, "Free");
}

// Returns to the level's last static camera rather than advancing, and leaves the camera text as
// it is.
void GameWindowCamera::RestoreStatic()
{
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
        levels->LastStaticCamera();
    m_LastCameraKey = kStaticKey;
}

void GameWindowCamera::RestoreWatch()
{
    qwGraphicsManager* graphics = Graphics();
    if (qw3DObject* followed = FollowedObject(m_Window.Panels().VehicleInUse()); followed && graphics) {
        graphics->HoldCamera(0.0f);
        graphics->SetCameraTarget(followed, -1);
    }
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
        levels->LastWatchCamera();
    m_LastCameraKey = kWatchKey;
}

// The interior case calls Leave first, so any interior in the scene is removed before Interior
// adds the current vehicle's. The key 'q' does nothing. The result is 0 when there is no renderer
// camera.
int GameWindowCamera::Restore()
{
    switch (m_LastCameraKey) {
    case kOrbitKey:
        SetupVehicle();
        break;
    case kStaticKey:
        RestoreStatic();
        break;
    case kWatchKey:
        RestoreWatch();
        break;
    case kInteriorKey:
        Leave();
        Interior();
        break;
    case kFreeKey:
        Free();
        break;
    default:
        break;
    }
    const qwGraphicsManager* graphics = Graphics();
    const qwCamera* camera = graphics ? graphics->GetCamera() : nullptr;
    return camera ? camera->GetMode() : 0;
}

// Every handler except the free one runs Leave before its setup, which keeps the orbit view and
// free camera place saved. Each returns true as a handled click.
bool GameWindowCamera::OnOrbitButton()
{
    Leave();
    SetupVehicle();
    return true;
}

bool GameWindowCamera::OnStaticButton()
{
    Leave();
    Static();
    return true;
}

bool GameWindowCamera::OnWatchButton()
{
    Leave();
    Watch();
    return true;
}

bool GameWindowCamera::OnInteriorButton()
{
    Leave();
    Interior();
    return true;
}

bool GameWindowCamera::OnFreeButton()
{
    Free();
    return true;
}

} // namespace game
