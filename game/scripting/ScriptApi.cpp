/*
 * Defines the root script functions in a fixed order of groups (root, GUI classes, windows,
 * camera, intro, physics, sound) and registers release hooks that take down camera fly-throughs
 * and script windows when the scripting engine releases. animateCamera checks all of its numbers
 * first, then builds a camera animation with position, target and field-of-view tracks and hangs
 * it under the current scene root. Each started animation is recorded in two lists that are filled
 * and emptied together, holding one reference each on the animation and its root.
 * ClearCameraAnimations gives those references back. Most bindings do nothing when their graphics,
 * physics or sound service is absent.
 */
#include "game/scripting/ScriptApi.h"

#include "game/AppHooks.h"
#include "game/missions/MissionApi.h"
#include "game/scripting/LevelApi.h"
#include "game/scripting/ScriptGui.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/qwScriptingEngine.h"
#include "physics/Physics.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/qwColor.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwCameraAnimation.h"
#include "services/base/qwDiagnostics.h"
#include "services/sound/SoundWizard.h"

#include <cmath>
#include <string>

namespace py = pybind11;
using qwPython::Flag;
using qwPython::ReadFloats;
using qwPython::RequireFinite;
using qwPython::Text;

namespace qwPython {

// Every value is checked before the caller changes anything, and the first non-finite one throws:
// setTimestep(nan) raises ValueError "setTimestep() needs finite numbers".
void RequireFinite(const char* function, std::initializer_list<double> values)
{
    for (double value : values)
        if (!std::isfinite(value))
            throw py::value_error(std::string(function) + "() needs finite numbers");
}

namespace {

// One started fly-through: the animation and the scene root it hangs under, each holding one
// reference, so taking it off later is safe even after its level went.
struct CameraAnimationEntry
{
    // One reference, taken in AnimateCamera and given back in ClearCameraAnimations.
    qwCameraAnimation* animation;
    qw3DObject* root;
};
// Entries and the list below are pushed and cleared together, so both keep the same order and
// length.
std::vector<CameraAnimationEntry> g_cameraAnimations;
// The animations alone, so GetCameraAnimations can hand out a reference without building a copy.
std::vector<qwCameraAnimation*> g_cameraAnimationList;

// kPi is the half-turn threshold in ShortestEnd; kTwoPi is the whole turn that std::remainder
// divides by.
constexpr float kPi = 3.1415927f;
constexpr double kTwoPi = 6.2831855;

// With the shortest turn the end angle moves by whole turns to within half a turn of the start.
// The remainder does in one step what subtracting turns one by one does, also for angles so large
// that a float step of one turn is lost.
float ShortestEnd(float start, float end)
{
    // The difference is taken in double so a large float angle does not lose the small part.
    const double difference = static_cast<double>(end) - start;
    if (difference > kPi || difference < -kPi) {
        // std::remainder leaves a value within half a turn of zero. For example, start 0.1 and end
        // 6.2 give a difference of 6.1, a remainder of about -0.183, and a new end of about
        // -0.083.
        double turned = std::remainder(difference, kTwoPi);
        if (turned == -kTwoPi / 2 && difference > 0)
            turned = kTwoPi / 2; // turns are taken off a larger end until it lies within, never past
        return static_cast<float>(start + turned);
    }
    return end;
}

// May return null; every caller checks it before use.
qwGraphicsManager* Graphics()
{
    return qwGraphicsManager::GetInstance();
}

// Without a sound service, scripts get a default-constructed handle.
SoundWizard::SWHandle CreateSound(const Text& file)
{
    SoundWizard* sound = SoundWizard::GetInstance();
    if (!sound)
        return {};
    return sound->CreateSound(file, false, false, qwVector3(0.0f, 0.0f, 0.0f), 100.0f, 4.0f);
}

SoundWizard::SWHandle CreateSequence(const Text& first, const Text& second, const Text& third)
{
    SoundWizard* sound = SoundWizard::GetInstance();
    if (!sound)
        return {};
    return sound->CreateSequence(first, second, third, 0, false, qwVector3(0.0f, 0.0f, 0.0f), 100.0f, 4.0f);
}

void AnimateCamera(const py::object& startPosition, const py::object& startRotation, float startFov,
                   const py::object& endPosition, const py::object& endRotation, float endFov, float startTime,
                   float endTime, Flag shortestTurn)
{
    const auto from = ReadFloats<3>(startPosition);
    auto fromAngles = ReadFloats<2>(startRotation);
    const auto to = ReadFloats<3>(endPosition);
    auto toAngles = ReadFloats<2>(endRotation);
    // All fourteen numbers are checked before anything is created, so a NaN raises ValueError even
    // when no level is current.
    RequireFinite("animateCamera", {from[0], from[1], from[2], fromAngles[0], fromAngles[1], startFov, to[0], to[1],
                                    to[2], toAngles[0], toAngles[1], endFov, startTime, endTime});
    qw3DObject* root = SceneRoot();
    qwGraphicsManager* graphics = Graphics();
    // With no current level, graphics or camera, nothing is started and no error is raised.
    if (!root || !graphics || !graphics->GetCamera())
        return;
    // Only the end angles move, and only by whole turns, so the start pose is exactly what the
    // script gave.
    if (shortestTurn)
        for (int i = 0; i < 2; ++i)
            toAngles[i] = ShortestEnd(fromAngles[i], toAngles[i]);

    qwCameraAnimation* animation = qwCameraAnimation::Create(graphics->GetCamera());
    animation->AddPositionTrack(qwVector3(from[0], from[1], from[2]), qwVector3(to[0], to[1], to[2]), startTime,
                                endTime);
    animation->AddTargetTrack(fromAngles[0], fromAngles[1], toAngles[0], toAngles[1], startTime, endTime);
    animation->AddFOVTrack(startFov, endFov, startTime, endTime);
    // This reference is the list's own. If AddChild fails it is given back, and nothing is
    // recorded.
    animation->Retain();
    if (!root->AddChild(animation)) {
        animation->Release();
        return;
    }
    // The root is retained only after the child is in place, so each recorded entry holds exactly
    // one reference on each object, matching the two Releases in ClearCameraAnimations.
    root->Retain();
    g_cameraAnimations.push_back({animation, root});
    g_cameraAnimationList.push_back(animation);

    // The camera is switched over only after the animation is hung. Move and turn speeds are
    // zeroed and the field of view starts at startFov.
    graphics->SetCameraMode(4);
    graphics->SetCameraMoveSpeed(0.0f, 0.0f, 0.0f);
    graphics->SetCameraTurnSpeed(0.0f, 0.0f, 0.0f);
    graphics->SetCameraFOV(startFov);
}

// Functions, first group.
void DefineRootFunctions(ScriptModule& module)
{
    module.Def("addBillboard", &AddBillboard);
    // Alpha is fixed at 1; the colour is passed on as ARGB.
    module.Def("setBackColor",
               [](float r, float g, float b) { qwGraphicsManager::SetClearColor(qwColor(r, g, b, 1.0f).GetARGB()); });
    // Checked before the physics lookup, so a bad step raises even without physics.
    module.Def("setTimestep", [](float step) {
        RequireFinite("setTimestep", {step});
        if (Physics* physics = Physics::GetInstance())
            physics->SetFixedStep(step);
    });
    module.Def("setSubsteps", [](int substeps) {
        if (Physics* physics = Physics::GetInstance())
            physics->SetSubsteps(substeps);
    });
    module.Def("showFPS", [](Flag show) { game::GetAppHooks().SetShowFPS(show); });
    module.Def("getFPS", [] { return game::GetAppHooks().GetFPS(); });
    // Only the message is written, with a newline; the other two arguments are accepted and
    // ignored.
    module.Def("caughtError", [](const Text& message, const py::object&, const py::object&) {
        qw::DebugOutput(message.value + "\n");
    });
    // Always reports False.
    module.Def("isDebugMode", [] { return false; });
}

// Functions, second group, after the GUI windows and fades: the camera part.
void DefineCameraFunctions(ScriptModule& module)
{
    // Each camera setter checks its numbers first, then does nothing if graphics is absent.
    module.Def("setCameraPosition", [](float x, float y, float z) {
        RequireFinite("setCameraPosition", {x, y, z});
        if (qwGraphicsManager* graphics = Graphics())
            graphics->SetCameraPosition(x, y, z);
    });
    // Roll is always passed as 0.
    module.Def("setCameraRotation", [](float first, float second) {
        RequireFinite("setCameraRotation", {first, second});
        if (qwGraphicsManager* graphics = Graphics())
            graphics->SetCameraRotation(first, second, 0.0f);
    });
    module.Def("setCameraFOV", [](float fov) {
        RequireFinite("setCameraFOV", {fov});
        if (qwGraphicsManager* graphics = Graphics())
            graphics->SetCameraFOV(fov);
    });
    module.Def("setCameraFOVRange", [](float nearDistance, float farDistance, float nearFov, float farFov) {
        RequireFinite("setCameraFOVRange", {nearDistance, farDistance, nearFov, farFov});
        if (qwGraphicsManager* graphics = Graphics())
            graphics->SetCameraFOVRange(nearDistance, farDistance, nearFov, farFov);
    });
    module.Def("animateCamera", &AnimateCamera);
    module.Def("getCameraFOV", [] {
        qwGraphicsManager* graphics = Graphics();
        // Reports 0.0 when there is no graphics or camera.
        return graphics && graphics->GetCamera() ? graphics->GetCamera()->fieldOfView : 0.0f;
    });
    module.Def("getCameraPos", [] {
        qwGraphicsManager* graphics = Graphics();
        const qwVector3* position = graphics ? graphics->GetCameraPosition() : nullptr;
        // Reports (0, 0, 0) when no camera position is available.
        return position ? py::make_tuple(position->x, position->y, position->z) : py::make_tuple(0.0f, 0.0f, 0.0f);
    });
    module.Def("introComplete", &EndIntro);
}

void DefinePhysicsFunctions(ScriptModule& module)
{
    module.Def("addPlane", [](float offset, const py::object& normal) {
        const auto n = ReadFloats<3>(normal);
        if (Physics* physics = Physics::GetInstance())
            physics->AddPlane(offset, qwVector3(n[0], n[1], n[2]));
    });
    module.Def("setGravity", [](float x, float y, float z) {
        if (Physics* physics = Physics::GetInstance())
            physics->SetGravity(x, y, z);
    });
    module.Def("setActiveSubspace", [](int index) {
        if (Physics* physics = Physics::GetInstance())
            physics->SetActiveSubspace(index);
    });
    module.Def("addZone", &AddZone);
}

void DefineSoundApi(ScriptModule& module)
{
    using Handle = SoundWizard::SWHandle;
    // The handle's two fields are readable and writable, so scripts can keep a handle and pass it
    // back.
    py::class_<Handle>(module.Module(), "SWHandle")
        .def(py::init<>())
        .def_readwrite("iHandle", &Handle::iHandle)
        .def_readwrite("iState_ID", &Handle::iState_ID);
    module.Def("createSound", &CreateSound);
    module.Def("createSequence", &CreateSequence);
    module.Def("playSequence", [](const Handle& handle) {
        if (SoundWizard* sound = SoundWizard::GetInstance())
            sound->PlaySequence(handle, 0);
    });
    module.Def("playSound", [](const Handle& handle) {
        if (SoundWizard* sound = SoundWizard::GetInstance())
            sound->PlaySound(handle, false, 0);
    });
    module.Def("playSoundOnce", [](const Text& file) {
        if (SoundWizard* sound = SoundWizard::GetInstance()) {
            // A fresh handle that is dropped afterwards: the script gets nothing to stop or
            // remove.
            Handle handle;
            sound->PlaySoundOnce(handle, file, 0, false, qwVector3(0.0f, 0.0f, 0.0f), true);
        }
    });
    module.Def("loopSound", [](const Handle& handle) {
        if (SoundWizard* sound = SoundWizard::GetInstance())
            sound->LoopSound(handle, 0);
    });
    module.Def("stopSound", [](const Handle& handle) {
        if (SoundWizard* sound = SoundWizard::GetInstance())
            sound->StopSound(handle);
    });
    module.Def("removeSound", [](Handle& handle) {
        if (SoundWizard* sound = SoundWizard::GetInstance())
            sound->RemoveSound(handle, 0, 0);
    });
}

} // namespace

const std::vector<qwCameraAnimation*>& GetCameraAnimations()
{
    // The live list: later animateCamera or ClearCameraAnimations calls change what a holder sees.
    return g_cameraAnimationList;
}

void ClearCameraAnimations()
{
    std::vector<CameraAnimationEntry> entries;
    // After the swap, the globals are already empty while children are removed and references
    // dropped. Any call reached from those releases therefore finds no entry to clear a second
    // time.
    entries.swap(g_cameraAnimations);
    g_cameraAnimationList.clear();
    for (CameraAnimationEntry& entry : entries) {
        // The child is taken off before the references go. The root is released last, because the
        // entry's own reference keeps it alive for RemoveChild.
        entry.root->RemoveChild(entry.animation);
        entry.animation->Release();
        entry.root->Release();
    }
}

} // namespace qwPython

void RegisterScriptApi(ScriptModule& module)
{
    // The order of these calls is the order in which the functions enter the module.
    qwPython::DefineRootFunctions(module);
    qwPython::DefineGuiClasses(module);
    qwPython::DefineWindowFunctions(module);
    qwPython::DefineCameraFunctions(module);
    qwPython::DefineIntroFunction(module);
    qwPython::DefinePhysicsFunctions(module);
    qwPython::DefineSoundApi(module);
    // The module's list holds scene objects that must not outlive the session, and the scripts'
    // windows leave the GUI before it shuts down.
    if (qwScriptingEngine* engine = qwScriptingEngine::GetInstance()) {
        engine->AddReleaseHook(&qwPython::ClearCameraAnimations);
        engine->AddReleaseHook(&qwPython::RemoveScriptWindows);
    }
}
