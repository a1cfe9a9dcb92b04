#include "tools/demo_jobsite/DemoPlay.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>

#include "physics/PhysicsBody.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/input/InputBackend.h"
#include "platform/input/SdlInput.h"
#include "platform/window/Window.h"
#include "platform/window/WindowPump.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwCamera.h"
#include "tools/window_loop/WindowLoop.h"
#include "services/input/qwInputManager.h"
#include "vehicles/base/qwVehicle.h"
#include "world/level/qwLevel.h"

namespace demo {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The chase view: this far behind the machine, looking down a little as the game's orbit views
// do (a negative pitch lifts the eye over the machine; a positive one would put it under the
// ground, where the camera's bounds push it up to look at the machine from below).
constexpr float kChaseDistance = 16.0f;
constexpr float kChasePitch = -0.2f;
// The arrows drive as the bindings' W, S, A and D do.
constexpr std::array<std::pair<int, int>, 4> kArrowKeys = {{{200, 17}, {208, 31}, {203, 30}, {205, 32}}};

// The SDL keyboard, with every key an SDL key event holds down counted as held: a key event the
// program pushes itself reaches the raw-key callbacks like a key of the keyboard.
class PlayKeyboard final : public input::ForwardingBackend
{
public:
    explicit PlayKeyboard(std::unique_ptr<input::Backend> inner) : ForwardingBackend(std::move(inner))
    {
        SDL_AddEventWatch(&PlayKeyboard::Watch, this);
    }
    ~PlayKeyboard() override { SDL_DelEventWatch(&PlayKeyboard::Watch, this); }

    bool ReadKeyboardState(input::KeyboardState& state) override
    {
        if (!inner_->ReadKeyboardState(state))
            state.fill(0);
        std::lock_guard lock(mutex_);
        for (std::size_t key = 0; key < held_.size() && key < state.size(); ++key)
            if (held_[key])
                state[key] = 0x80;
        for (const auto& [arrow, key] : kArrowKeys)
            if (state[std::size_t(arrow)])
                state[std::size_t(key)] = 0x80;
        return true;
    }

private:
    static int SDLCALL Watch(void* self, SDL_Event* event)
    {
        if (!event || (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) || event->key.repeat)
            return 1;
        const int key = input::KeyForScancode(static_cast<int>(event->key.keysym.scancode));
        auto* keyboard = static_cast<PlayKeyboard*>(self);
        std::lock_guard lock(keyboard->mutex_);
        if (key > 0 && std::size_t(key) < keyboard->held_.size())
            keyboard->held_[std::size_t(key)] = event->type == SDL_KEYDOWN;
        return 1;
    }

    std::mutex mutex_;
    std::array<bool, 256> held_{};
};

SDL_Scancode ScancodeOf(int key)
{
    for (const input::ScancodeKey& s : input::ScancodeTable())
        if (s.key == key)
            return static_cast<SDL_Scancode>(s.scancode);
    return SDL_SCANCODE_UNKNOWN;
}

void PushKey(int key, bool down, Uint32 windowId)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = ScancodeOf(key);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
}

// The chase view behind the player's machine, or its cab: the machine's interior joins the scene
// and carries the camera (the interior shown is remembered, so it leaves again).
void Follow(DemoSite& site, bool cab, qw3DObject*& shownInterior)
{
    qwGraphicsManager* graphics = site.GetGraphics();
    qwLevel* level = site.GetLevel();
    qwVehicle* vehicle = site.GetVehicle(site.GetCurrentVehicle());
    PhysicsBody* chassis = vehicle ? vehicle->FindBody("body_sim") : nullptr;
    if (!chassis)
        return;
    if (shownInterior) {
        level->RemoveFromScene(shownInterior);
        shownInterior = nullptr;
    }
    if (cab && vehicle->GetInterior()) {
        shownInterior = vehicle->GetInterior();
        level->AddToScene(shownInterior);
        graphics->SetCameraMode(qwCamera::Cab);
        return;
    }
    graphics->SetCameraMode(qwCamera::Orbit);
    if (qwCamera* camera = graphics->GetCamera())
        camera->SetTargetForward(1.0f, 0.0f, 0.0f);
    graphics->SetCameraOffset(0.0f, 2.0f, kChaseDistance);
    graphics->SetCameraTarget(chassis->GetModel(), 0);
    graphics->SetCameraRotation(kChasePitch, 0.0f, 0.0f);
}

// What the player asked for at the keyboard, and what the window shows of it.
struct PlayerChoice
{
    bool running = true;
    bool cab = false;
    int next = 0; // the machine to drive
    bool shownCab = false;
    qw3DObject* shownInterior = nullptr; // the interior in the scene for the cab view
};

// Tab and Shift+Tab pick the next or previous machine, C toggles the cab view, Esc ends the play.
void ListenToPlayer(qwInputManager& input, DemoSite& site, PlayerChoice& choice)
{
    input.SetKeyEventCallback([&site, &choice](std::uint8_t code, bool, bool shift, bool, bool) {
        const int count = site.GetLevel()->Vehicles().Count();
        if (code == '\t' && count > 0)
            choice.next = (site.GetCurrentVehicle() + (shift ? count - 1 : 1)) % count;
        else if (code == 'c' || code == 'C')
            choice.cab = !choice.cab, choice.next = site.GetCurrentVehicle();
        else if (code == 27)
            choice.running = false;
    });
}

// The machines come to rest before the player takes over; only the driven one lets go of its
// brakes.
void SettleAndPark(DemoSite& site)
{
    site.Settle();
    for (int i = 0; i < site.GetLevel()->Vehicles().Count(); ++i)
        if (i != site.GetCurrentVehicle())
            DemoSite::Park(*site.GetVehicle(i));
}

std::vector<qwVector3> ChassisPositions(DemoSite& site)
{
    std::vector<qwVector3> positions;
    for (int i = 0; i < site.GetLevel()->Vehicles().Count(); ++i)
        positions.push_back(DemoSite::ChassisPosition(*site.GetVehicle(i)));
    return positions;
}

// A change of machine or view the player asked for: the machine left is parked, the one taken
// lets go of its brakes, and the camera follows.
void TakeChoice(DemoSite& site, PlayerChoice& choice, int frame)
{
    if (choice.next == site.GetCurrentVehicle() && choice.cab == choice.shownCab)
        return;
    if (choice.next != site.GetCurrentVehicle()) {
        DemoSite::Park(*site.GetVehicle(site.GetCurrentVehicle()));
        DemoSite::Unpark(*site.GetVehicle(choice.next));
        site.SelectVehicle(choice.next);
        std::printf("current %d %d\n", frame, choice.next);
    }
    Follow(site, choice.cab, choice.shownInterior);
    choice.shownCab = choice.cab;
}

// The screenshot asked for, and how far each machine moved from where it stood.
void Report(DemoSite& site, gfx::WindowHost& host, const DemoOptions& options, const std::vector<qwVector3>& start)
{
    if (!options.screenshot.empty() && !site.GetGraphics()->SaveScreenshot(&host, options.screenshot))
        std::fprintf(stderr, "demo_jobsite: no screenshot written to %s\n", options.screenshot.c_str());
    for (std::size_t i = 0; i < start.size(); ++i)
        std::printf("moved %zu %.3f\n", i, (DemoSite::ChassisPosition(*site.GetVehicle(int(i))) - start[i]).Length());
}

// The site built in the window and played frame by frame, the scripted keys pressed on their
// frames; the process's exit code.
int PlaySite(window::Window& win, gfx::WindowHost& host, const DemoOptions& options,
             const std::vector<ScriptedKey>& script)
{
    DemoSite site(&host);
    qwInputManager* input = qwInputManager::GetInstance();
    if (!site.IsReady() || !input || !site.Build()) {
        std::fprintf(stderr, "demo_jobsite: the site could not be built\n");
        return 1;
    }
    input->SetBackend(std::make_unique<PlayKeyboard>(input::CreateSdlBackend()));
    input->Initialize("Brickfall.cfg");
    input->SetupJoysticks(&win);
    PlayerChoice choice;
    choice.next = site.GetCurrentVehicle();
    ListenToPlayer(*input, site, choice);
    SettleAndPark(site);
    choice.shownCab = choice.cab;
    Follow(site, choice.cab, choice.shownInterior);
    const std::vector<qwVector3> start = ChassisPositions(site);
    std::printf("current 0 %d\n", site.GetCurrentVehicle());
    const auto pushScripted = [&](int frame) {
        for (const ScriptedKey& key : script) {
            if (frame == key.first)
                PushKey(key.key, true, win.Id());
            if (frame == key.last + 1)
                PushKey(key.key, false, win.Id());
        }
    };
    const auto play = [&](int frame, float dt) {
        int mouseX = 0;
        int mouseY = 0;
        if (window::GetCursorPosition(win, mouseX, mouseY))
            site.SetMouse(mouseX, mouseY);
        TakeChoice(site, choice, frame);
        site.Frame(dt);
        return choice.running && (options.frames < 0 || frame + 1 < options.frames);
    };
    if (options.frames != 0)
        tools::RunFrames(*input, pushScripted, play);
    Report(site, host, options, start);
    if (choice.shownInterior)
        site.GetLevel()->RemoveFromScene(choice.shownInterior);
    input->SetKeyEventCallback(nullptr);
    return 0;
}

} // namespace

int RunPlay(const DemoOptions& options)
{
    std::vector<ScriptedKey> script;
    std::string error;
    ParseKeyScript(options.keys, script, error);
    bool opened = false;
    const int result = tools::RunInGlWindow("Brickfall demo jobsite", kWidth, kHeight,
                                            [&](window::Window& win, gfx::WindowHost& host) {
                                                opened = true;
                                                return PlaySite(win, host, options, script);
                                            });
    if (!opened)
        std::fprintf(stderr, "demo_jobsite: no video or window\n");
    return result;
}

} // namespace demo
