#pragma once
// What the input manager needs of the input devices: the keyboard as 256 key states and buffered
// key events in the program's key numbers, the mouse as a state and as buffered action records,
// the joysticks as buffered records of their axes, buttons and POV hats. The SDL backend serves the
// game; tests drive the manager through a scripted one.

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace window {
class Window;
}

namespace input {

// A device instance GUID, as the device layer reports it.
struct Guid
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    auto operator<=>(const Guid&) const = default;
};

// Joystick dead zones are in 1/10000 of an axis's range.
inline constexpr int DEFAULT_DEAD_ZONE = 500;
inline constexpr int MAX_DEAD_ZONE = 10000;

inline constexpr int KEY_COUNT = 256;
using KeyboardState = std::array<std::uint8_t, KEY_COUNT>; // bit 7 set = down

// Reads ask for at most these many records at a time; the rest waits for the next poll.
inline constexpr int KEY_EVENTS_PER_READ = 5;
inline constexpr int JOYSTICK_RECORDS_PER_READ = 10;
inline constexpr int ACTION_RECORDS_PER_READ = 16;

// Joystick axis positions and the action format's axis range.
inline constexpr int AXIS_MIN = -100;
inline constexpr int AXIS_MAX = 100;

// Result codes of the device layer.
inline constexpr std::int32_t RESULT_OK = 0;
inline constexpr std::int32_t RESULT_FAIL = static_cast<std::int32_t>(0x80004005u);

struct KeyEvent
{
    int key = 0; // key number 0-255; 0 for a typed character alone
    bool down = false;
    // A character the keyboard's layout typed that no key position of the game's types (an
    // accented letter); its key's own event, before it, then types nothing.
    char32_t character = 0;
    bool typesNothing = false;
};

// The code points of UTF-8 text; a byte that starts no valid sequence is skipped.
std::u32string DecodeUtf8(std::string_view text);

struct MouseState
{
    int x = 0; // relative motion since the last read
    int y = 0;
    int wheel = 0;
    std::array<bool, 8> buttons{}; // 0 left, 1 right, 2 middle
};

// A mapped device's buffered record: the application's action id and the device's data (relative
// motion of an axis, or 0x80 / 0 for a button).
struct ActionRecord
{
    int action = 0;
    int data = 0;
};

struct JoystickRecord
{
    enum class Kind
    {
        Axis,   // index 0-7 (X, Y, Z, RX, RY, RZ, Slider 0, Slider 1), value -100..100 after the dead zone
        Button, // index 0-31, value 0x80 pressed, 0 released
        Pov     // index 0-3, value in hundredths of a degree clockwise from north, -1 centred
    };
    Kind kind = Kind::Axis;
    int index = 0;
    int value = 0;
};

inline constexpr int JOYSTICK_AXES = 8;
inline constexpr int JOYSTICK_BUTTONS = 32;
inline constexpr int JOYSTICK_POVS = 4;

struct JoystickInfo
{
    int handle = 0; // the backend's handle for the device
    Guid guid;      // instance GUID, distinct per device
    std::string name;
};

enum class AcquireResult
{
    Ok,
    Failed,
    OtherApplicationHasPriority // the window does not have the input focus
};

// One application action as the action format carries it. The last three fields are the device's
// to fill; nothing reads them.
struct Action
{
    int actionId = 0; // the application data
    std::uint32_t semantic = 0;
    std::uint32_t flags = 0;
    std::string name;
    Guid instance;
    std::uint32_t objectId = 0;
    std::uint32_t how = 0;
};

// The action format handed to the device layer when an action map is built.
struct ActionFormat
{
    std::uint32_t size = 328;
    std::uint32_t actionSize = 40;
    std::uint32_t dataSize = 0; // 4 x number of actions
    std::vector<Action> actions;
    std::array<std::uint8_t, 16> guid{};
    std::uint32_t genre = 0;
    std::uint32_t bufferSize = ACTION_RECORDS_PER_READ;
    int axisMin = AXIS_MIN;
    int axisMax = AXIS_MAX;
    std::uintptr_t instance = 0;
    std::uint32_t timeStamp = 0;
    std::uint32_t crc = 0;
    std::string name;
};

// Devices reached through action maps.
using DeviceId = int;
inline constexpr DeviceId MOUSE_DEVICE = 0;
// Device types as the semantic enumeration reports them.
inline constexpr int DEVICE_TYPE_DEVICE_CONTROL = 0x19;
inline constexpr int DEVICE_TYPE_MOUSE = 0x12;

struct SemanticDevice
{
    DeviceId id = 0;
    int type = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;

    // Takes the platform's input subsystems; Shutdown gives them back.
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    // Called at the start of every poll: lets the platform gather what arrived since the last one.
    virtual void BeginPoll() = 0;

    // Keyboard.
    virtual bool ReadKeyboardState(KeyboardState& state) = 0;
    // Takes up to out.size() buffered key events; -1 when the keyboard cannot be read.
    virtual int ReadKeyEvents(std::span<KeyEvent> out) = 0;
    virtual void GetLockStates(bool& capsLock, bool& numLock) = 0;

    // Mouse.
    virtual void SetMouseWindow(window::Window* window) = 0;
    virtual bool ReadMouseState(MouseState& state) = 0;

    // Devices that carry semantics of the format, whether assigned or not; a failure code stops
    // the mapping.
    virtual std::int32_t EnumDevicesBySemantics(const ActionFormat& format, std::vector<SemanticDevice>& out) = 0;
    // How many of the format's actions the device can take.
    virtual int BuildActionMap(DeviceId device, const ActionFormat& format) = 0;
    virtual bool SetActionMap(DeviceId device, const ActionFormat& format) = 0;
    // Drops the device's action map (and its buffered records).
    virtual void UnassignDevice(DeviceId device) = 0;
    virtual void SetDeviceDeadZone(DeviceId device, int deadZone) = 0;
    virtual bool PollDevice(DeviceId device) = 0;
    virtual AcquireResult AcquireDevice(DeviceId device) = 0;
    // Up to out.size() action records; -1 when the device cannot be read.
    virtual int ReadActions(DeviceId device, std::span<ActionRecord> out) = 0;

    // Joysticks: those attached now, in enumeration order.
    virtual std::vector<JoystickInfo> EnumJoysticks() = 0;
    // Prepares a joystick for buffered reads with the dead zone (10000 = the whole range).
    virtual bool SetupJoystick(int handle, window::Window* window, int deadZone) = 0;
    virtual bool PollJoystick(int handle) = 0;
    virtual AcquireResult AcquireJoystick(int handle) = 0;
    // Up to out.size() records; -1 when the joystick cannot be read.
    virtual int ReadJoystickRecords(int handle, std::span<JoystickRecord> out) = 0;
    virtual void ReleaseJoysticks() = 0;
};

// A backend that hands every call to another one; a wrapper that changes a few of them (a replay
// of recorded input, a keyboard fed from elsewhere) overrides just those.
class ForwardingBackend : public Backend
{
public:
    explicit ForwardingBackend(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) {}

    bool Initialize() override { return inner_->Initialize(); }
    void Shutdown() override { inner_->Shutdown(); }
    void BeginPoll() override { inner_->BeginPoll(); }
    bool ReadKeyboardState(KeyboardState& state) override { return inner_->ReadKeyboardState(state); }
    int ReadKeyEvents(std::span<KeyEvent> out) override { return inner_->ReadKeyEvents(out); }
    void GetLockStates(bool& capsLock, bool& numLock) override { inner_->GetLockStates(capsLock, numLock); }
    void SetMouseWindow(window::Window* window) override { inner_->SetMouseWindow(window); }
    bool ReadMouseState(MouseState& state) override { return inner_->ReadMouseState(state); }
    std::int32_t EnumDevicesBySemantics(const ActionFormat& format, std::vector<SemanticDevice>& out) override
    {
        return inner_->EnumDevicesBySemantics(format, out);
    }
    int BuildActionMap(DeviceId device, const ActionFormat& format) override
    {
        return inner_->BuildActionMap(device, format);
    }
    bool SetActionMap(DeviceId device, const ActionFormat& format) override
    {
        return inner_->SetActionMap(device, format);
    }
    void UnassignDevice(DeviceId device) override { inner_->UnassignDevice(device); }
    void SetDeviceDeadZone(DeviceId device, int deadZone) override { inner_->SetDeviceDeadZone(device, deadZone); }
    bool PollDevice(DeviceId device) override { return inner_->PollDevice(device); }
    AcquireResult AcquireDevice(DeviceId device) override { return inner_->AcquireDevice(device); }
    int ReadActions(DeviceId device, std::span<ActionRecord> out) override { return inner_->ReadActions(device, out); }
    std::vector<JoystickInfo> EnumJoysticks() override { return inner_->EnumJoysticks(); }
    bool SetupJoystick(int handle, window::Window* window, int deadZone) override
    {
        return inner_->SetupJoystick(handle, window, deadZone);
    }
    bool PollJoystick(int handle) override { return inner_->PollJoystick(handle); }
    AcquireResult AcquireJoystick(int handle) override { return inner_->AcquireJoystick(handle); }
    int ReadJoystickRecords(int handle, std::span<JoystickRecord> out) override
    {
        return inner_->ReadJoystickRecords(handle, out);
    }
    void ReleaseJoysticks() override { inner_->ReleaseJoysticks(); }

protected:
    std::unique_ptr<Backend> inner_;
};

// The game's backend over SDL.
std::unique_ptr<Backend> CreateSdlBackend();

} // namespace input
