#pragma once
// The input manager: polls the keyboard, the mouse and the joysticks once per frame, before the
// physics step, and turns what it reads into four callback channels: raw key changes and joystick
// object changes (which drive the vehicles through the level manager), translated key events
// (menus, text boxes, hot keys) and the application's mouse actions (the GUI cursor).
//
// Created on first use, possibly during static start-up by the level manager, so creating it and
// installing callbacks touch no device; Initialize takes the devices. Deleted by the application at
// shut-down; the destructor gives every device back.

#include "platform/input/InputBackend.h"
#include "services/base/qwSingleton.h"
#include "services/control/JoystickConfig.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace window {
class Window;
}

class MultiUserDeviceMapper;

class qwInputManager : public qwSingleton<qwInputManager>
{
public:
    using ActionCallback = std::function<bool(int actionId, bool pressed, int value, int userIndex)>;
    using KeyEventCallback = std::function<void(std::uint8_t code, bool special, bool shift, bool alt, bool ctrl)>;
    using KeyCallback = std::function<bool(int code, bool down)>;
    using DeviceCallback = std::function<bool(int device, int object, int value, bool analog)>;

    static constexpr std::int32_t S_OK = 0;
    static constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005u);

    // Joystick object ids: axis k has 2k (positive) and 2k+1 (negative), button b 16+b, direction
    // d (N, E, S, W) of POV p 48 + 16p + d.
    static constexpr int BUTTON_OBJECT_BASE = 16;
    static constexpr int POV_OBJECT_BASE = 48;
    static constexpr int POV_OBJECT_STEP = 16;

    // Auto-repeat of the held key, in seconds.
    static constexpr float REPEAT_DELAY = 0.4f;
    static constexpr float REPEAT_INTERVAL = 0.05f;
    static constexpr int MAX_REPEATS_PER_POLL = 1000;
    // Joysticks are read at most 30 times a second.
    static constexpr float JOYSTICK_POLL_INTERVAL = 1.0f / 30.0f;

    // A joystick in use: its record number, the last POV angles (compared with the next) and dead
    // zone; the last value sent for each axis id lets a jump across the centre release the other side.
    struct JoystickDevice
    {
        int deviceNumber = 0;
        std::array<int, input::JOYSTICK_POVS> lastPov{};
        int deadZone = qw::JoystickConfig::DEFAULT_DEAD_ZONE;
        std::array<int, 2 * input::JOYSTICK_AXES> axisSent{};
    };

    struct Action
    {
        int actionId = 0;
        unsigned semantic = 0;
        unsigned flags = 0;
        std::string name;
    };

    // The manager; created on the first call.
    static qwInputManager* GetInstance();

    qwInputManager();
    virtual ~qwInputManager();

    // Puts a backend in place of SDL's (tests); before Initialize.
    void SetBackend(std::unique_ptr<input::Backend> backend);

    // Takes the devices and reads the input section of the configuration file.
    bool Initialize(const std::string& configPath);

    void SetActionCallback(ActionCallback callback) { actionCallback_ = std::move(callback); }
    void SetKeyEventCallback(KeyEventCallback callback) { keyEventCallback_ = std::move(callback); }
    void SetKeyCallback(KeyCallback callback) { keyCallback_ = std::move(callback); }
    void SetDeviceCallback(DeviceCallback callback) { deviceCallback_ = std::move(callback); }
    // A device callback without the analog flag.
    template <typename F>
    requires(std::invocable<F&, int, int, int> &&
             !std::invocable<F&, int, int, int, bool>) void SetDeviceCallback(F callback)
    {
        SetDeviceCallback(DeviceCallback([f = std::move(callback)](int device, int object, int value, bool) mutable {
            return f(device, object, value);
        }));
    }
    const ActionCallback& GetActionCallback() const { return actionCallback_; }
    const KeyEventCallback& GetKeyEventCallback() const { return keyEventCallback_; }
    const KeyCallback& GetKeyCallback() const { return keyCallback_; }
    const DeviceCallback& GetDeviceCallback() const { return deviceCallback_; }

    bool AddAction(int actionId, unsigned semantic, unsigned flags, const std::string& name);
    // The six actions the GUI cursor answers to: 1 and 2 the motion across and down, 3 the wheel,
    // 4 to 6 the first, second and third button.
    void AddCursorActions();
    // Maps the devices to users for the actions added so far. actionMapGuid: 16 bytes, or null.
    std::int32_t CreateActionMap(const std::string& name, window::Window* window, int userCount,
                                 const unsigned char* actionMapGuid, unsigned genre);
    bool SetupJoysticks(window::Window* window);
    void SetMouseWindow(window::Window* window);

    // The frame's poll; false when the action callback asks to stop.
    bool Update(float dt);

    // The first three mouse buttons (left, right, middle); unchanged when the mouse cannot be read.
    bool GetMouseButtons(bool& button0, bool& button1, bool& button2);
    bool GetMouseState(input::MouseState& state);

    bool ReadConfig(const std::string& path);
    bool WriteConfig(const std::string& path);

    // A joystick found at start: its stored record, or a new one.
    void AddJoystick(const input::JoystickInfo& joystick);
    // A new record for the GUID: the next device number after the highest, dead zone 500.
    const qw::JoystickConfig& AddJoystickConfig(const qw::Guid& guid);

    // Direction flags (N, E, S, W) of a POV angle in hundredths of a degree; -1 is centred.
    static std::array<bool, 4> PovToDirections(int angle);

    // A key number as a key event: the character, or the virtual key when special. False for keys
    // that give no key event.
    static bool TranslateKey(int key, bool shift, bool capsLock, bool numLock, std::uint8_t& code, bool& special);
    // The key event of a typed character no letter of the fonts stands for (ASCII's SUB).
    static constexpr std::uint8_t kSubstituteCharacter = 26;
    // What the game's fonts draw for a typed character: itself when printable ASCII, the base
    // letters of an accented Latin letter (ö o, Å A, ß ss, Œ OE); empty when it has none.
    static std::string BaseLetters(char32_t c);

    const qw::JoystickConfigMap& GetJoystickConfigs() const { return configs_; }
    const std::map<int, JoystickDevice>& GetJoystickDevices() const { return joysticks_; }
    const std::vector<Action>& GetActions() const { return actions_; }
    const input::ActionFormat& GetActionFormat() const { return format_; }
    const MultiUserDeviceMapper* GetMapper() const { return mapper_.get(); }

private:
    void PollKeyboard(float dt);
    int DueRepeats(const input::KeyboardState& state, float dt);
    void PollJoysticks();
    bool PollUserDevices(const std::vector<input::DeviceId>& devices, int user);
    void SendAxis(int deviceNumber, JoystickDevice& device, int axis, int value);
    void SendJoystick(int deviceNumber, JoystickDevice& device, int object, int value, bool analog);
    void Teardown();

    std::unique_ptr<input::Backend> backend_;
    bool initialized_ = false;
    std::unique_ptr<MultiUserDeviceMapper> mapper_;
    std::vector<Action> actions_;
    input::ActionFormat format_;

    ActionCallback actionCallback_;
    KeyEventCallback keyEventCallback_;
    KeyCallback keyCallback_;
    DeviceCallback deviceCallback_;

    std::map<int, JoystickDevice> joysticks_; // by the backend's handle
    qw::JoystickConfigMap configs_;

    input::KeyboardState previousKeys_{};
    // Shift, Ctrl and Alt (left and right) as the key events delivered so far left them.
    std::array<bool, 6> modifiers_{};
    int repeatKey_ = 0;
    float repeatHeld_ = 0.0f;
    float repeatLast_ = 0.0f;
    float joystickTime_ = 0.0f;
};
