#pragma once
// The demo jobsite: one level laid out from the generated data tree through the same level
// operations a jobsite script calls, in a script's order, with one machine of every kind. It runs
// headless on a fixed timeline that exercises every part of the world and prints the measures the
// mission scoring reads, or, in the playable mode, in a window under the player's own controls.
//
// DemoSite owns the world it runs in (the renderer and the world's managers on it: mesh cache,
// physics, sound, the level manager and the particle, tree and voice-over managers) for its
// lifetime; one at a time. The caller makes
// the data tree the working folder first. Single-threaded.

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/math/qwVector3.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"

namespace gfx {
class WindowHost;
}
class WorldManagers;
class qwGraphicsManager;
class qwLevel;
class qwVehicle;

namespace demo {

// The simulated frame of the headless runs.
constexpr float kFrame = 1.0f / 30.0f;

// The ten machine kinds, in the order they join the level (the fixture display's indices).
inline constexpr std::array<const char*, 10> kKinds = {
    "Sedan",     "FlatbedTruck",        "CraneWreckingBall",  "Cow",       "CraneHook",
    "DumpTruck", "FrontEndLoaderScoop", "FrontEndLoaderFork", "Excavator", "Bulldozer"};
enum KindIndex
{
    kSedan = 0,
    kDumpTruck = 5,
    kScoopLoader = 6,
};

struct DemoOptions
{
    std::string content;
    int frames = -1; // -1: the whole timeline (headless) or until the window closes (play)
    bool gl = false;
    std::string screenshot;
    bool play = false;
    std::string keys;
};

// Reads "--content DIR [--frames N] [--gl] [--screenshot BASE] [--play] [--keys SCRIPT]"; false
// with the reason when they do not parse.
bool ParseDemoArguments(const std::vector<std::string>& args, DemoOptions& options, std::string& error);

// One key of a scripted key list: held from its first frame through its last.
struct ScriptedKey
{
    int key = 0; // the program's key number
    int first = 0;
    int last = 0;
};
// "Tab@10,Up@20-50": key names as the options screen shows them ("Tab", "W", "UpArrow"), or Up,
// Down, Left and Right for the arrows; a single frame or a range. False with the reason.
bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys, std::string& error);

// The in-game display as the world sees it, until the real one exists: the index of the machine
// the player drives and the "depth" text box, which remembers what it was told.
class DemoTextBox final : public IHudTextBox
{
public:
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    void SetPosition(int px, int py) override
    {
        x = px;
        y = py;
    }
    void BringToFront() override { ++frontCalls; }
    void SetText(const std::string& value) override { text = value; }

    bool shown = false;
    int x = 0;
    int y = 0;
    int frontCalls = 0;
    std::string text;
};

class DemoHud final : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return current; }
    IHudTextBox* FindTextBox(const std::string& name) override { return name == "depth" ? &depth : nullptr; }

    int current = 0;
    DemoTextBox depth;
};

// The application as the demo's world asks it: the detail the site was built with and the cursor.
class DemoApp final : public IWorldApp
{
public:
    int GetGraphicDetail() const override { return detail; }
    WorldPoint MousePosition() override { return mouse; }

    int detail = 1;
    WorldPoint mouse;
};

// What the timeline counts and measures besides the level's own measures.
struct DemoCounts
{
    float loaderLoad = 0.0f; // the most either machine held at once
    float truckLoad = 0.0f;
    std::array<float, kKinds.size()> restHeight{}; // "body_sim" above the ground at 2 s
    std::array<float, kKinds.size()> driven{};     // how far it went in its drive turn
    std::array<float, kKinds.size()> others{};     // the most any other machine moved meanwhile
};

class DemoSite
{
public:
    // The renderer on the window host (not owned; null for a fixed 800 x 600 host of its own).
    explicit DemoSite(gfx::WindowHost* window = nullptr);
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // Whether the renderer and the physics world came up.
    bool IsReady() const { return ready_; }

    // Lays the jobsite out and adds the ten machines, the player in the first; false (with the
    // reason on the diagnostics sink) when the terrain or a machine could not be made.
    bool Build(int graphicDetail = 1);

    // ---- One frame, in the order the application runs it ----
    void StepPhysics(float dt);
    void UpdateLevel(float dt);
    void UpdateParticles(float dt);
    void Render();
    void Frame(float dt);

    // Runs the timeline from its start for at most frames frames (all of it for -1), calling
    // afterFrame after each. Returns whether it ran to its end.
    bool RunTimeline(int frames, const std::function<void()>& afterFrame = {});
    // The measure and counter lines, "name value".
    void PrintMeasures(std::FILE* out) const;

    // ---- The player ----
    // Makes the machine at the index current: the display's index, its controls on and every
    // other machine's off.
    void SelectVehicle(int index);
    int GetCurrentVehicle() const { return hud_.current; }
    qwVehicle* GetVehicle(int index) const;
    // A parked machine stands on its brakes (the parking brake holds only with its wheels down);
    // it lets go of them to be driven.
    static void Park(qwVehicle& vehicle);
    static void Unpark(qwVehicle& vehicle);
    // Runs the frames the machines need to come to rest on their springs.
    void Settle();
    // Where the machine's "body_sim" is; the origin without one.
    static qwVector3 ChassisPosition(qwVehicle& vehicle);
    // Where the world sees the mouse (the depth gauge follows it), in screen pixels.
    void SetMouse(int x, int y)
    {
        app_.mouse.x = x;
        app_.mouse.y = y;
    }
    // Places the demo's fixed camera over the site.
    void LookAtSite();

    qwLevel* GetLevel() const { return level_.get(); }
    qwGraphicsManager* GetGraphics() const { return graphics_.get(); }
    DemoHud& GetHud() { return hud_; }
    const DemoCounts& GetCounts() const { return counts_; }
    int GetFrame() const { return frame_; }

private:
    struct Timeline;
    // The timeline's actions: each machine's at fixed frames, the loader's tipping from the frame
    // it stopped (StopLoader), and the drive turns from their start (StartTurns).
    void PlanLoader(Timeline& t);
    void PlanLoaderTip(Timeline& t);
    void StopLoader(Timeline& t, int stopped);
    void PlanTruck(Timeline& t);
    void PlanSedan(Timeline& t);
    void PlanTurns(Timeline& t);
    void StartTurns(Timeline& t, int start);
    void AddVehicles();
    void Track();

    bool ready_ = false;
    DemoHud hud_;
    DemoCounts counts_;
    int frame_ = 0;
    DemoApp app_;
    std::unique_ptr<gfx::WindowHost> ownWindow_;
    std::unique_ptr<qwGraphicsManager> graphics_;
    std::unique_ptr<WorldManagers> world_;
    std::shared_ptr<qwLevel> level_;
    std::unique_ptr<Timeline> timeline_;
};

} // namespace demo
