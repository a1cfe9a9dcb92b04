// The input devices over SDL. SDL's own queue belongs to the application's message pump, which
// drains input events without reading them; this backend sees every event through an event watch
// as SDL queues it (on whichever thread pushes it) and keeps its own bounded queues per device.

#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"
#include "platform/input/SdlInput.h"
#include "platform/window/Window.h"
#include "services/base/qwDiagnostics.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace input {

namespace {

// By key position; the key numbers are the classic PC scan-code set.
constexpr ScancodeKey kScancodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_MAIL, 236},
};

constexpr std::array<int, SDL_NUM_SCANCODES> MakeKeyOfScancode()
{
    std::array<int, SDL_NUM_SCANCODES> keys{};
    for (const ScancodeKey& s : kScancodes)
        keys[s.scancode] = s.key;
    return keys;
}

constexpr std::array<int, SDL_NUM_SCANCODES> kKeyOfScancode = MakeKeyOfScancode();

// SDL's mouse buttons (1 left, 2 middle, 3 right, 4 and 5 the side buttons) by device button.
int DeviceButton(int sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// Guards against a queue of key events that nobody reads (no poll for a long time).
constexpr std::size_t kKeyQueueCapacity = 256;

struct Joystick
{
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    int deadZone = DEFAULT_DEAD_ZONE;
    std::array<int, JOYSTICK_AXES> axes{}; // last scaled position
    std::array<int, JOYSTICK_POVS> povs{-1, -1, -1, -1};
    JoystickRecords records;
};

class SdlBackend final : public Backend
{
public:
    ~SdlBackend() override { Shutdown(); }

    bool Initialize() override
    {
        if (subsystems_)
            return true;
        subsystems_ =
            std::make_unique<window::SdlSubsystem>(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        if (!subsystems_->Ok()) {
            subsystems_.reset();
            return false;
        }
        SDL_JoystickEventState(SDL_ENABLE);
        SDL_AddEventWatch(&SdlBackend::Watch, this);
        return true;
    }

    void Shutdown() override
    {
        if (!subsystems_)
            return;
        SDL_DelEventWatch(&SdlBackend::Watch, this);
        ReleaseJoysticks();
        {
            std::lock_guard lock(mutex_);
            keys_.clear();
            mouse_.Unmap();
        }
        subsystems_.reset();
    }

    void BeginPoll() override
    {
        if (!subsystems_)
            return;
        // The watch has seen what the pump queues; the queue itself is flushed of input so that
        // loops that pump no window messages never fill it.
        SDL_PumpEvents();
        FollowPointer();
        SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
        SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
        SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBUTTONUP);
    }

    bool ReadKeyboardState(KeyboardState& state) override
    {
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        if (!keys)
            return false;
        state.fill(0);
        for (const ScancodeKey& s : kScancodes)
            if (s.scancode < count && keys[s.scancode])
                state[s.key] = 0x80;
        return true;
    }

    int ReadKeyEvents(std::span<KeyEvent> out) override
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        while (!keys_.empty() && static_cast<std::size_t>(n) < out.size()) {
            out[n++] = keys_.front();
            keys_.pop_front();
        }
        return n;
    }

    void GetLockStates(bool& capsLock, bool& numLock) override
    {
        SDL_Keymod mod = SDL_GetModState();
        capsLock = (mod & KMOD_CAPS) != 0;
        numLock = (mod & KMOD_NUM) != 0;
    }

    void SetMouseWindow(window::Window* window) override
    {
        window_ = window;
        if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0 && !relativeModeLogged_) {
            relativeModeLogged_ = true;
            qw::DebugPrintf("[input::SetMouseWindow] : no relative mouse mode (%s); the cursor stays free\n",
                            SDL_GetError());
        }
    }

    bool ReadMouseState(MouseState& state) override
    {
        if (!HasFocus())
            return false;
        int x = 0;
        int y = 0;
        Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        SDL_GetRelativeMouseState(&x, &y);
        state = MouseState{};
        state.x = x;
        state.y = y;
        for (int b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b) {
            int button = DeviceButton(b);
            if (button >= 0)
                state.buttons[button] = (buttons & SDL_BUTTON(b)) != 0;
        }
        std::lock_guard lock(mutex_);
        state.wheel = wheel_;
        wheel_ = 0;
        return true;
    }

    std::int32_t EnumDevicesBySemantics(const ActionFormat& format, std::vector<SemanticDevice>& out) override
    {
        out.clear();
        std::lock_guard lock(mutex_);
        if (mouse_.CountMappable(format) > 0)
            out.push_back({MOUSE_DEVICE, DEVICE_TYPE_MOUSE});
        return RESULT_OK;
    }

    int BuildActionMap(DeviceId device, const ActionFormat& format) override
    {
        std::lock_guard lock(mutex_);
        return device == MOUSE_DEVICE ? mouse_.CountMappable(format) : 0;
    }

    bool SetActionMap(DeviceId device, const ActionFormat& format) override
    {
        std::lock_guard lock(mutex_);
        return device == MOUSE_DEVICE && mouse_.Map(format) > 0;
    }

    void UnassignDevice(DeviceId device) override
    {
        std::lock_guard lock(mutex_);
        if (device == MOUSE_DEVICE)
            mouse_.Unmap();
    }

    void SetDeviceDeadZone(DeviceId, int) override {}

    bool PollDevice(DeviceId device) override { return device == MOUSE_DEVICE && HasFocus(); }

    AcquireResult AcquireDevice(DeviceId device) override
    {
        if (device != MOUSE_DEVICE)
            return AcquireResult::Failed;
        return HasFocus() ? AcquireResult::Ok : AcquireResult::OtherApplicationHasPriority;
    }

    int ReadActions(DeviceId device, std::span<ActionRecord> out) override
    {
        if (device != MOUSE_DEVICE)
            return -1;
        std::lock_guard lock(mutex_);
        return mouse_.Read(out);
    }

    std::vector<JoystickInfo> EnumJoysticks() override
    {
        ReleaseJoysticks();
        std::vector<JoystickInfo> found;
        if (!subsystems_)
            return found;
        std::vector<std::unique_ptr<Joystick>> opened;
        std::vector<SDL_JoystickGUID> sdlGuids;
        int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            SDL_Joystick* js = SDL_JoystickOpen(i);
            if (!js) {
                qw::DebugPrintf("[input::EnumJoysticks] : joystick %d: %s\n", i, SDL_GetError());
                continue;
            }
            auto joystick = std::make_unique<Joystick>();
            joystick->joystick = js;
            joystick->id = SDL_JoystickInstanceID(js);

            SDL_JoystickGUID sdlGuid = SDL_JoystickGetGUID(js);
            // Identical devices share one SDL GUID; each further one is told apart by its place
            // in the enumeration, so device numbers stay one per device.
            int same = static_cast<int>(std::count_if(sdlGuids.begin(), sdlGuids.end(), [&](const SDL_JoystickGUID& g) {
                return std::equal(std::begin(g.data), std::end(g.data), std::begin(sdlGuid.data));
            }));
            sdlGuids.push_back(sdlGuid);
            const Uint8* b = sdlGuid.data;
            JoystickInfo info;
            info.handle = static_cast<int>(opened.size());
            info.guid.Data1 =
                static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
            info.guid.Data2 = static_cast<std::uint16_t>(b[4] | b[5] << 8);
            info.guid.Data3 = static_cast<std::uint16_t>(b[6] | b[7] << 8);
            std::copy(b + 8, b + 16, info.guid.Data4.begin());
            info.guid.Data4[7] ^= static_cast<std::uint8_t>(same);
            const char* name = SDL_JoystickName(js);
            info.name = name ? name : "";
            found.push_back(info);
            opened.push_back(std::move(joystick));
        }
        std::lock_guard lock(mutex_);
        joysticks_ = std::move(opened);
        return found;
    }

    bool SetupJoystick(int handle, window::Window* window, int deadZone) override
    {
        if (window)
            window_ = window;
        std::lock_guard lock(mutex_);
        Joystick* js = Find(handle);
        if (!js)
            return false;
        js->deadZone = std::clamp(deadZone, 0, MAX_DEAD_ZONE);
        return true;
    }

    bool PollJoystick(int handle) override
    {
        SDL_Joystick* js = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (Joystick* j = Find(handle))
                js = j->joystick;
        }
        return js && SDL_JoystickGetAttached(js) && HasFocus();
    }

    AcquireResult AcquireJoystick(int handle) override
    {
        SDL_Joystick* js = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (Joystick* j = Find(handle))
                js = j->joystick;
        }
        if (!js || !SDL_JoystickGetAttached(js))
            return AcquireResult::Failed;
        return HasFocus() ? AcquireResult::Ok : AcquireResult::OtherApplicationHasPriority;
    }

    int ReadJoystickRecords(int handle, std::span<JoystickRecord> out) override
    {
        std::lock_guard lock(mutex_);
        Joystick* js = Find(handle);
        return js ? js->records.Read(out) : -1;
    }

    void ReleaseJoysticks() override
    {
        std::vector<std::unique_ptr<Joystick>> closing;
        {
            std::lock_guard lock(mutex_);
            closing.swap(joysticks_);
        }
        // After an early SDL_Quit the joysticks are already gone with the subsystem.
        if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
            return;
        for (auto& js : closing)
            SDL_JoystickClose(js->joystick);
    }

private:
    static int SDLCALL Watch(void* self, SDL_Event* event)
    {
        if (event)
            static_cast<SdlBackend*>(self)->OnEvent(*event);
        return 1;
    }

    // May run on any thread that pushes an event.
    void OnEvent(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(e.key, e.type == SDL_KEYDOWN);
            return;
        case SDL_TEXTINPUT:
            OnText(e.text.text, sizeof e.text.text);
            return;
        case SDL_MOUSEMOTION: {
            std::lock_guard lock(mutex_);
            movedX_ = movedX_ || e.motion.xrel != 0;
            movedY_ = movedY_ || e.motion.yrel != 0;
            if (mouse_.IsMapped()) {
                mouse_.PushMotion(MOUSE_X, e.motion.xrel);
                mouse_.PushMotion(MOUSE_Y, e.motion.yrel);
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            long long motion = static_cast<long long>(e.wheel.y) * 120;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                motion = -motion;
            std::lock_guard lock(mutex_);
            wheel_ = SaturatedSum(wheel_, motion);
            if (mouse_.IsMapped())
                mouse_.PushMotion(MOUSE_WHEEL, SaturatedSum(0, motion));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            std::lock_guard lock(mutex_);
            if (mouse_.IsMapped())
                mouse_.PushButton(DeviceButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            return;
        }
        case SDL_JOYAXISMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            OnJoystickEvent(e);
            return;
        case SDL_WINDOWEVENT:
            // Foreground devices lose what they buffered with the focus.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                std::lock_guard lock(mutex_);
                mouse_.Clear();
                for (auto& js : joysticks_)
                    js->records.Clear();
            }
            return;
        default:
            return;
        }
    }

    // A key's press or release, once: the manager makes its own repeats.
    void OnKey(const SDL_KeyboardEvent& e, bool down)
    {
        if (e.repeat != 0)
            return;
        // Read as a plain number: a pushed event may carry any value in the enum's place.
        std::underlying_type_t<SDL_Scancode> scancode = 0;
        std::memcpy(&scancode, &e.keysym.scancode, sizeof scancode);
        int key = KeyForScancode(static_cast<int>(scancode));
        if (key == 0)
            return;
        std::lock_guard lock(mutex_);
        if (keys_.size() < kKeyQueueCapacity)
            keys_.push_back({key, down});
    }

    // The layout's own characters: what the key positions type (ASCII) comes from the key events;
    // anything else follows the press that typed it, which then types nothing itself.
    void OnText(const char* text, std::size_t capacity)
    {
        const std::size_t length = std::find(text, text + capacity, '\0') - text;
        const std::u32string characters = DecodeUtf8(std::string_view(text, length));
        std::lock_guard lock(mutex_);
        for (const char32_t c : characters) {
            if (c < 0x80)
                continue;
            const auto press = std::find_if(keys_.rbegin(), keys_.rend(), [](const KeyEvent& k) { return k.down; });
            if (press != keys_.rend() && press->key != 0)
                press->typesNothing = true;
            if (keys_.size() < kKeyQueueCapacity)
                keys_.push_back({0, true, c, false});
        }
    }

    // An axis, hat or button of a known joystick, recorded where it changed.
    void OnJoystickEvent(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_JOYAXISMOTION: {
            std::lock_guard lock(mutex_);
            Joystick* js = FindById(e.jaxis.which);
            if (!js || e.jaxis.axis >= JOYSTICK_AXES)
                return;
            int value = ScaleAxis(e.jaxis.value, js->deadZone);
            if (value != js->axes[e.jaxis.axis]) {
                js->axes[e.jaxis.axis] = value;
                js->records.Push({JoystickRecord::Kind::Axis, e.jaxis.axis, value});
            }
            return;
        }
        case SDL_JOYHATMOTION: {
            std::lock_guard lock(mutex_);
            Joystick* js = FindById(e.jhat.which);
            if (!js || e.jhat.hat >= JOYSTICK_POVS)
                return;
            int angle = HatToPov(e.jhat.value);
            if (angle != js->povs[e.jhat.hat]) {
                js->povs[e.jhat.hat] = angle;
                js->records.Push({JoystickRecord::Kind::Pov, e.jhat.hat, angle});
            }
            return;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            std::lock_guard lock(mutex_);
            Joystick* js = FindById(e.jbutton.which);
            if (!js || e.jbutton.button >= JOYSTICK_BUTTONS)
                return;
            js->records.Push({JoystickRecord::Kind::Button, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN ? 0x80 : 0});
            return;
        }
        default:
            return;
        }
    }

    bool HasFocus() const { return !window_ || !window_->IsOpen() || window_->HasFocus(); }

    // The relative mouse mode reads the devices' raw motion, which a pointer placed at absolute
    // positions (a tablet, a remote desktop, a virtual machine's pointer, an input tool) does not
    // send, although the pointer moves on the screen all the same. An axis on which no motion came
    // since the last poll takes the pointer's own move on the screen instead, so every pointer
    // moves the cursor by as much as it moved. A mouse held against the window's edge still sends
    // raw motion while its pointer stands, so the camera keeps turning with it.
    void FollowPointer()
    {
        int x = 0;
        int y = 0;
        const bool focused =
            window_ && window_->IsOpen() && window_->HasFocus() && window::QueryPointerPlace(*window_, x, y);
        std::lock_guard lock(mutex_);
        if (pointerKnown_ && focused && mouse_.IsMapped()) {
            if (!movedX_ && x != pointerX_)
                mouse_.PushMotion(MOUSE_X, SaturatedSum(x, -static_cast<long long>(pointerX_)));
            if (!movedY_ && y != pointerY_)
                mouse_.PushMotion(MOUSE_Y, SaturatedSum(y, -static_cast<long long>(pointerY_)));
        }
        // Unfocused, the pointer roams over other windows; its place counts again from the next
        // poll with the focus. Without a place to ask for (another video system) only the raw
        // motion counts.
        pointerKnown_ = focused;
        pointerX_ = x;
        pointerY_ = y;
        movedX_ = movedY_ = false;
    }

    // Both with mutex_ held.
    Joystick* Find(int handle)
    {
        return handle >= 0 && handle < static_cast<int>(joysticks_.size()) ? joysticks_[handle].get() : nullptr;
    }
    Joystick* FindById(SDL_JoystickID id)
    {
        for (auto& js : joysticks_)
            if (js->id == id)
                return js.get();
        return nullptr;
    }

    std::unique_ptr<window::SdlSubsystem> subsystems_;
    window::Window* window_ = nullptr; // the application's window, for the focus; not owned
    bool relativeModeLogged_ = false;

    std::mutex mutex_; // the watch's queues below
    std::deque<KeyEvent> keys_;
    MouseRecords mouse_;
    int wheel_ = 0; // wheel motion since the last state read
    // The pointer's place on the screen at the last poll, and whether motion events moved each
    // axis since.
    bool pointerKnown_ = false;
    int pointerX_ = 0, pointerY_ = 0;
    bool movedX_ = false, movedY_ = false;
    std::vector<std::unique_ptr<Joystick>> joysticks_;
};

} // namespace

std::span<const ScancodeKey> ScancodeTable()
{
    return kScancodes;
}

int KeyForScancode(int scancode)
{
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? kKeyOfScancode[scancode] : 0;
}

int HatToPov(int hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return -1;
    }
}

std::unique_ptr<Backend> CreateSdlBackend()
{
    return std::make_unique<SdlBackend>();
}

} // namespace input
