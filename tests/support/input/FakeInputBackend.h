#pragma once
// A scripted input backend for tests of the input manager and of its users: keyboard states, key
// events and lock states, a mouse with its records, joysticks with their records, and failures to
// read, poll or acquire. The test keeps a pointer to it after handing it to the manager.

#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace bftest {

// The application's six mouse actions: action id, semantic and name.
struct MouseAction
{
    int id;
    std::uint32_t semantic;
    const char* name;
};
inline constexpr MouseAction kMouseActions[] = {
    {1, 0x82000300u, "Cursor Left / Right"}, {2, 0x82000304u, "Cursor Up / Down"},
    {3, 0x82000308u, "Cursor Wheel"},        {4, 0x8200040Cu, "Cursor Pri Button"},
    {5, 0x8200040Eu, "Cursor Sec Button"},   {6, 0x8200040Du, "Cursor Ter Button"},
};
// An action format of the six.
input::ActionFormat MouseActionFormat();

class FakeInputBackend : public input::Backend
{
public:
    struct Joystick
    {
        input::Guid guid;
        std::string name;
        std::deque<input::JoystickRecord> records;
        bool attached = true; // false: polls and acquisitions fail
        int deadZone = -1;    // as set up by the manager
        window::Window* window = nullptr;
    };

    // Keyboard.
    input::KeyboardState keys{};
    bool keyboardFails = false;
    std::deque<input::KeyEvent> keyEvents;
    bool capsLock = false;
    bool numLock = false;

    // Mouse.
    bool hasMouse = true;
    bool mouseFails = false; // state reads and polls fail
    input::MouseState mouseState;
    input::MouseRecords mouseRecords;
    window::Window* mouseWindow = nullptr;

    // Semantic enumeration: results handed out one per call before the normal answer (RESULT_OK).
    std::deque<std::int32_t> enumResults;

    std::vector<Joystick> joysticks;

    // What the manager did.
    bool initialized = false;
    int beginPolls = 0;
    int keyboardReads = 0;
    int joystickReads = 0;
    int joystickAcquires = 0;
    int enumCalls = 0;
    int unassigned = 0;
    std::vector<std::pair<input::DeviceId, int>> deadZonesSet;

    // Script helpers.
    void Press(int key); // the state and a buffered event
    void Release(int key);
    int AddJoystick(const input::Guid& guid, const std::string& name);
    void PushAxis(int handle, int axis, int value);
    void PushButton(int handle, int button, bool pressed);
    void PushPov(int handle, int pov, int angle);

    bool Initialize() override;
    void Shutdown() override;
    void BeginPoll() override { ++beginPolls; }
    bool ReadKeyboardState(input::KeyboardState& state) override;
    int ReadKeyEvents(std::span<input::KeyEvent> out) override;
    void GetLockStates(bool& caps, bool& num) override;
    void SetMouseWindow(window::Window* window) override { mouseWindow = window; }
    bool ReadMouseState(input::MouseState& state) override;
    std::int32_t EnumDevicesBySemantics(const input::ActionFormat& format,
                                        std::vector<input::SemanticDevice>& out) override;
    int BuildActionMap(input::DeviceId device, const input::ActionFormat& format) override;
    bool SetActionMap(input::DeviceId device, const input::ActionFormat& format) override;
    void UnassignDevice(input::DeviceId device) override;
    void SetDeviceDeadZone(input::DeviceId device, int deadZone) override;
    bool PollDevice(input::DeviceId device) override;
    input::AcquireResult AcquireDevice(input::DeviceId device) override;
    int ReadActions(input::DeviceId device, std::span<input::ActionRecord> out) override;
    std::vector<input::JoystickInfo> EnumJoysticks() override;
    bool SetupJoystick(int handle, window::Window* window, int deadZone) override;
    bool PollJoystick(int handle) override;
    input::AcquireResult AcquireJoystick(int handle) override;
    int ReadJoystickRecords(int handle, std::span<input::JoystickRecord> out) override;
    void ReleaseJoysticks() override {}

private:
    Joystick* Find(int handle);
};

} // namespace bftest
