#pragma once
// What the input replay reads of the running game and what it does to it (the GameView), and the
// machine in use as its steps read it. The game's own view (AutopilotView.cpp) answers from the
// GUI, the mission and level managers and the application; tests bind views of their own.

#include "app/autopilot/AutopilotSteps.h"
#include "render/math/qwVector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class qwApp;

namespace autopilot {

// The machine in use as the machine steps read it, in the world's frame.
struct MachineState
{
    // Its kind ("DumpTruck"), for the lines the replay writes: a view of the kind's own name, so
    // reading the machine every poll copies no text.
    std::string_view name;
    qwVector3 position;      // the chassis
    qwVector3 forward;       // the way it drives
    float speed = 0.0f;      // m/s along forward, negative backwards
    bool tracked = false;    // it turns on its tracks, on the spot if need be
    bool folds = false;      // it steers by folding at a hinge, which holds where the keys leave it
    float fold = 0.0f;       // degrees folded; positive turns it to the left as it drives forwards
    bool cab = false;        // it has a turning cab
    qwVector3 cabPivot;      // where the cab turns
    qwVector3 cabForward;    // the way the cab faces
    bool tool = false;       // it has a tool whose point it knows
    qwVector3 toolPoint;     // a crane's hook or ball; the middle of a scoop's or blade's edge
    float toolHeight = 0.0f; // the tool's lowest point above the ground under it
    float roll = 0.0f;       // degrees the chassis leans over, positive with its left side up
    float pitch = 0.0f;      // degrees its nose points up (positive) or down
};

// What the steps read of the game and what they do to it. The game's own answers come from the
// GUI, the mission and level managers and the application; tests may bind others.
class GameView
{
public:
    virtual ~GameView() = default;
    // The key number bound to a section's control, or 0.
    virtual int FindControlKey(const std::string& section, const std::string& name) = 0;
    // Where the vehicle in use stands; false without one.
    virtual bool VehiclePosition(qwVector3& position) = 0;
    virtual bool IsObjectiveComplete(int index) = 0;
    virtual bool SaveScreenshot(const std::string& name) = 0;
    // Ends the game with the exit code, through its shut-down.
    virtual void Quit(int exitCode) = 0;
    // The machine in use; false without one.
    virtual bool ReadMachine(MachineState& state) { return false; }
    // One of the machine's statuses (bed .. extender), its cab rotation or its load; false without
    // a machine in use, or when the machine has nothing to measure (tool_tilt without a scoop).
    virtual bool ReadStatus(Measure measure, double& value) { return false; }
    // The game's clock from now on (nanoseconds from any origin); an empty function gives it the
    // real clock back.
    virtual void SetGameClock(std::function<std::int64_t()> clock) {}
    // Asked before each frame is drawn: false leaves the frame undrawn. Empty: every frame is.
    virtual void SetDrawGate(std::function<bool()> gate) {}
    // From now on the game plays the same way in every run: what earlier frames leave behind for
    // the simulation (the physics' time not yet stepped, the random generators' states) is put in
    // one fixed state.
    virtual void StartSameGame() {}
    // Where the camera draws the point, that high above the ground at (x, z), in window pixels
    // from the top left; false when it is not in front of the camera.
    virtual bool ScreenPoint(double x, double z, double above, double& screenX, double& screenY) { return false; }
    // The box on the window, in pixels from the top left, that the HUD arrow's picture covers as the
    // camera draws it: its shipped model's every vertex where the arrow now stands. False when the
    // current level shows no HUD arrow.
    virtual bool HudArrowBox(double& left, double& top, double& right, double& bottom) { return false; }
};

// The game's own view: the application object's bindings, screenshots and shut-down.
std::unique_ptr<GameView> MakeGameView(qwApp& app);

} // namespace autopilot
