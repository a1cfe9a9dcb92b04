// The root functions of "plus": the ones that belong to no jobsite, machine or job.

#include "game/base/GameEnvironment.h"
#include "game/missions/IntroCameras.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/bindings/Definitions.h"
#include "physics/Physics.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/qwColor.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwCameraAnimation.h"
#include "services/base/qwDiagnostics.h"
#include "services/sound/SoundWizard.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace py = pybind11;

namespace qwPython {

// The values arrive as doubles, so float arguments widen exactly. The first non-finite value
// raises, and the message names the function but not which value. An empty list passes.
void RequireFinite(const char* function, std::initializer_list<double> values)
{
    for (double value : values)
        if (!std::isfinite(value))
            throw py::value_error(std::string(function) + "() needs finite numbers");
}

namespace {

constexpr float kPi = 3.1415927f;

// The fixed steps a script may set: the world takes at most Physics::kMaxStepsPerFrame steps in a
// frame of at most Physics::kMaxFrameTime, so the shortest still keeps up with the clock.
constexpr float kShortestStep = Physics::kMaxFrameTime / float(Physics::kMaxStepsPerFrame);
constexpr float kLongestStep = 0.1f;
// Kept in double so ShortestEnd's remainder and tie test work at double precision.
constexpr double kTwoPi = 6.2831855;

// Written into a fixed 160-byte buffer with %g; snprintf cuts anything longer. A step of 0.5 gives
// "setTimestep(0.5): the step must be … to 0.1 seconds".
std::string StepRangeError(float step)
{
    char text[160];
    std::snprintf(text, sizeof text, "setTimestep(%g): the step must be %g to %g seconds", double(step),
                  double(kShortestStep), double(kLongestStep));
    return text;
}

// With the shortest turn the end angle moves by whole turns to within half a turn of the start.
// The remainder does in one step what subtracting turns one by one does, also for angles so large
// that a float step of one turn is lost.
float ShortestEnd(float start, float end)
{
    // The difference is taken in double, so the float angles lose nothing to the subtraction.
    const double difference = static_cast<double>(end) - start;
    // Within half a turn, the end stands. For start 0 and end 3.0 the result is 3.0.
    if (difference > kPi || difference < -kPi) {
        // remainder subtracts the nearest whole number of turns. For start 0 and end 7.0: 7.0 −
        // 6.2832 = 0.7168, so the end becomes 0.7168. An end of −4.0 becomes 2.2832.
        double turned = std::remainder(difference, kTwoPi);
        // remainder rounds an exact half-turn quotient to the even turn count, which can yield −π
        // for a positive difference. A difference of exactly 3π (1.5 turns) rounds to 2 turns,
        // giving −π, and is set to +π here.
        if (turned == -kTwoPi / 2 && difference > 0)
            turned = kTwoPi / 2; // turns are taken off a larger end until it lies within, never past
        // The sum is formed in double, then narrowed back to float.
        return static_cast<float>(start + turned);
    }
    return end;
}

qwGraphicsManager* Graphics()
{
    return qwGraphicsManager::GetInstance();
}

// With no SoundWizard, the script gets a default-constructed SWHandle, which is what the script
// class's empty constructor makes.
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
    // Also gives an empty handle when there is no SoundWizard.
    return sound->CreateSequence(first, second, third, 0, false, qwVector3(0.0f, 0.0f, 0.0f), 100.0f, 4.0f);
}

void AnimateCamera(const py::object& startPosition, const py::object& startRotation, float startFov,
                   const py::object& endPosition, const py::object& endRotation, float endFov, float startTime,
                   float endTime, Flag shortestTurn)
{
    const auto from = ReadFloats<3>(startPosition, "startPosition");
    // Mutable, unlike the positions, because the shortest-turn step may rewrite the end angles.
    auto fromAngles = ReadFloats<2>(startRotation, "startRotation");
    const auto to = ReadFloats<3>(endPosition, "endPosition");
    auto toAngles = ReadFloats<2>(endRotation, "endRotation");
    // All fourteen numbers are checked before the scene is touched, so a bad value raises even
    // when there is no camera.
    RequireFinite("animateCamera", {from[0], from[1], from[2], fromAngles[0], fromAngles[1], startFov, to[0], to[1],
                                    to[2], toAngles[0], toAngles[1], endFov, startTime, endTime});
    qw3DObject* root = SceneRoot();
    qwGraphicsManager* graphics = Graphics();
    // With no scene root, graphics manager or camera, the call returns without error.
    if (!root || !graphics || !graphics->GetCamera())
        return;
    // Pitch and yaw are each moved on their own, so each angle takes its shortest turn.
    if (shortestTurn)
        for (int i = 0; i < 2; ++i)
            toAngles[i] = ShortestEnd(fromAngles[i], toAngles[i]);

    qwCameraAnimation* animation = qwCameraAnimation::Create(graphics->GetCamera());
    animation->AddPositionTrack(qwVector3(from[0], from[1], from[2]), qwVector3(to[0], to[1], to[2]), startTime,
                                endTime);
    animation->AddTargetTrack(fromAngles[0], fromAngles[1], toAngles[0], toAngles[1], startTime, endTime);
    animation->AddFOVTrack(startFov, endFov, startTime, endTime);
    // When KeepIntroAnimation refuses the animation, the function returns before any camera
    // setting changes.
    if (!game::KeepIntroAnimation(animation, root))
        return;

    // The camera is switched over only once the animation is kept. Its move and turn speeds are
    // zeroed and its field of view is set to the start value.
    graphics->SetCameraMode(4);
    graphics->SetCameraMoveSpeed(0.0f, 0.0f, 0.0f);
    graphics->SetCameraTurnSpeed(0.0f, 0.0f, 0.0f);
    graphics->SetCameraFOV(startFov);
}

} // namespace

void DefineRootFunctions(game::ScriptModule& module)
{
    // Lets scripts read which revision of the API they run against.
    module.Module().attr("API_REVISION") = kApiRevision;
    module.Def(
        "cls", [] { game::Environment::Get().App().ClearConsole(); }, "Empties the debug console's output.");
    module.Def(
        "test", [] { return 3; }, "Returns 3: a check that the module answers.");
    module.Def(
        "setBackColor",
        [](float r, float g, float b) { qwGraphicsManager::SetClearColor(qwColor(r, g, b, 1.0f).GetARGB()); },
        py::arg("r"), py::arg("g"), py::arg("b"), "Sets the colour the screen is cleared to, each part 0 to 1.");
    module.Def(
        "setTimestep",
        [](float step) {
            // Finiteness is checked first, so NaN gets the "finite numbers" message. The negated
            // range test would also reject NaN.
            RequireFinite("setTimestep", {step});
            // The world takes at most a few steps a frame: a shorter step stalls it, a longer one
            // lets it stand still between steps; either looks like a frozen game.
            if (!(step >= kShortestStep && step <= kLongestStep))
                throw py::value_error(StepRangeError(step));
            if (Physics* physics = Physics::GetInstance())
                physics->SetFixedStep(step);
        },
        py::arg("step"), "Sets the physics world's fixed step in seconds (1/240 to 1/10).");
    module.Def(
        "setSubsteps",
        [](int substeps) {
            // The count is checked against Physics::kMaxSubsteps. A count of 0 raises
            // "setSubsteps(0): the count must be 1 to …".
            if (substeps < 1 || substeps > Physics::kMaxSubsteps)
                throw py::value_error("setSubsteps(" + std::to_string(substeps) + "): the count must be 1 to " +
                                      std::to_string(Physics::kMaxSubsteps));
            if (Physics* physics = Physics::GetInstance())
                physics->SetSubsteps(substeps);
        },
        py::arg("substeps"), "Sets how many substeps the physics world takes per step (1 to 16).");
    module.Def(
        "showFPS", [](Flag show) { game::Environment::Get().App().SetShowFPS(show); }, py::arg("show"),
        "Shows or hides the frames-per-second readout on the debug console.");
    module.Def(
        "getFPS", [] { return game::Environment::Get().App().GetFPS(); },
        "Returns the frames per second last counted.");
    module.Def(
        "caughtError",
        [](const Text& message, const py::object&, const py::object&) { qw::DebugOutput(message.value + "\n"); },
        py::arg("message"), py::arg("unused1"), py::arg("unused2"),
        "Writes the message to the debugger output; the other two values are not used.");
    module.Def(
        "isDebugMode", [] { return false; }, "Returns False: the game has no debug mode.");
}

void DefineCameraFunctions(game::ScriptModule& module)
{
    module.Def(
        "setCameraPosition",
        [](float x, float y, float z) {
            RequireFinite("setCameraPosition", {x, y, z});
            if (qwGraphicsManager* graphics = Graphics())
                graphics->SetCameraPosition(x, y, z);
        },
        py::arg("x"), py::arg("y"), py::arg("z"), "Moves the camera to the point, in metres.");
    module.Def(
        "setCameraRotation",
        [](float first, float second) {
            RequireFinite("setCameraRotation", {first, second});
            // Roll is fixed at 0. The two values are applied in pitch-then-yaw order.
            if (qwGraphicsManager* graphics = Graphics())
                graphics->SetCameraRotation(first, second, 0.0f);
        },
        py::arg("pitch"), py::arg("yaw"), "Turns the camera to the pitch and yaw, in radians.");
    module.Def(
        "setCameraFOV",
        [](float fov) {
            RequireFinite("setCameraFOV", {fov});
            if (qwGraphicsManager* graphics = Graphics())
                graphics->SetCameraFOV(fov);
        },
        py::arg("fov"), "Sets the camera's field of view, in radians.");
    module.Def(
        "setCameraFOVRange",
        [](float nearDistance, float farDistance, float nearFov, float farFov) {
            RequireFinite("setCameraFOVRange", {nearDistance, farDistance, nearFov, farFov});
            if (qwGraphicsManager* graphics = Graphics())
                graphics->SetCameraFOVRange(nearDistance, farDistance, nearFov, farFov);
        },
        py::arg("nearDistance"), py::arg("farDistance"), py::arg("nearFov"), py::arg("farFov"),
        "Lets the field of view follow the distance to the target between the two distances.");
    module.Def("animateCamera", &AnimateCamera, py::arg("startPosition"), py::arg("startRotation"), py::arg("startFov"),
               py::arg("endPosition"), py::arg("endRotation"), py::arg("endFov"), py::arg("startTime"),
               py::arg("endTime"), py::arg("shortestTurn"),
               "Flies the camera from the start view to the end view: positions (x, y, z), rotations (pitch, yaw).");
    module.Def(
        "getCameraFOV",
        [] {
            qwGraphicsManager* graphics = Graphics();
            // Answers 0.0 when there is no graphics manager or camera.
            return graphics && graphics->GetCamera() ? graphics->GetCamera()->fieldOfView : 0.0f;
        },
        "Returns the camera's field of view, in radians.");
    module.Def(
        "getCameraPos",
        [] {
            qwGraphicsManager* graphics = Graphics();
            const qwVector3* position = graphics ? graphics->GetCameraPosition() : nullptr;
            // Answers (0.0, 0.0, 0.0) when no position is available.
            return position ? py::make_tuple(position->x, position->y, position->z) : py::make_tuple(0.0f, 0.0f, 0.0f);
        },
        "Returns the camera's position as a tuple (x, y, z).");
    module.Def("introComplete", &game::EndIntro,
               "Ends the intro: its camera flights stop, the camera is reset and the job starts.");
}

void DefinePhysicsFunctions(game::ScriptModule& module)
{
    module.Def(
        "addPlane",
        [](float offset, const py::object& normal) {
            // The normal goes in as given; it is neither normalised nor checked here.
            const auto n = ReadFloats<3>(normal, "normal");
            if (Physics* physics = Physics::GetInstance())
                physics->AddPlane(offset, qwVector3(n[0], n[1], n[2]));
        },
        py::arg("offset"), py::arg("normal"), "Adds a fixed plane to the physics world (normal: 3 numbers).");
    module.Def(
        "setGravity",
        [](float x, float y, float z) {
            // Gravity is passed on without a finiteness check.
            if (Physics* physics = Physics::GetInstance())
                physics->SetGravity(x, y, z);
        },
        py::arg("x"), py::arg("y"), py::arg("z"), "Sets the physics world's gravity, in metres per second squared.");
    module.Def(
        "setActiveSubspace",
        [](int index) {
            if (Physics* physics = Physics::GetInstance())
                physics->SetActiveSubspace(index);
        },
        py::arg("index"), "Makes the physics subspace of that index the one new bodies join.");
}

void DefineSoundApi(game::ScriptModule& module)
{
    using Handle = SoundWizard::SWHandle;
    // Both fields are read-write, so a script can build a handle by hand and pass it to the play
    // and stop functions.
    py::class_<Handle>(module.Module(), "SWHandle", "A sound made by createSound or createSequence.")
        .def(py::init<>(), "An empty handle, naming no sound.")
        .def_readwrite("iHandle", &Handle::iHandle, "The sound's number.")
        .def_readwrite("iState_ID", &Handle::iState_ID, "The number of the sound's state.");
    module.Def("createSound", &CreateSound, py::arg("file"), "Makes a sound from the file and returns its SWHandle.");
    module.Def("createSequence", &CreateSequence, py::arg("first"), py::arg("second"), py::arg("third"),
               "Makes a sound of the three files played one after another and returns its SWHandle.");
    module.Def(
        "playSequence",
        [](const Handle& handle) {
            if (SoundWizard* sound = SoundWizard::GetInstance())
                sound->PlaySequence(handle, 0);
        },
        py::arg("handle"), "Plays a sequence made by createSequence.");
    module.Def(
        "playSound",
        [](const Handle& handle) {
            if (SoundWizard* sound = SoundWizard::GetInstance())
                sound->PlaySound(handle, false, 0);
        },
        py::arg("handle"), "Plays the sound once.");
    module.Def(
        "playSoundOnce",
        [](const Text& file) {
            if (SoundWizard* sound = SoundWizard::GetInstance()) {
                // A local handle receives the sound and is dropped afterwards. The script is never
                // given it.
                Handle handle;
                sound->PlaySoundOnce(handle, file, 0, false, qwVector3(0.0f, 0.0f, 0.0f), true);
            }
        },
        py::arg("file"), "Plays the sound file once; the sound goes when it ends.");
    module.Def(
        "loopSound",
        [](const Handle& handle) {
            if (SoundWizard* sound = SoundWizard::GetInstance())
                sound->LoopSound(handle, 0);
        },
        py::arg("handle"), "Plays the sound over and over until stopSound.");
    module.Def(
        "stopSound",
        [](const Handle& handle) {
            if (SoundWizard* sound = SoundWizard::GetInstance())
                sound->StopSound(handle);
        },
        py::arg("handle"), "Stops the sound.");
    module.Def(
        "removeSound",
        [](Handle& handle) {
            if (SoundWizard* sound = SoundWizard::GetInstance())
                sound->RemoveSound(handle, 0, 0);
        },
        py::arg("handle"), "Stops the sound and lets it go.");
}

} // namespace qwPython
