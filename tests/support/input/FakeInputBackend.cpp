/*
 * A scriptable input backend for tests. Tests press keys, queue key events, attach joysticks and
 * queue their records, then the code under test reads them back through the backend's interface.
 * Queues drain in order, at most as many entries as the caller's span holds per call, and the
 * remainder waits for the next call. Flags such as keyboardFails, mouseFails and hasMouse, and the
 * scripted enumResults queue, choose failures. Counters such as keyboardReads, enumCalls and
 * joystickReads let tests check how often each call was made.
 */
#include "tests/support/input/FakeInputBackend.h"

namespace bftest {

// Builds one action per kMouseActions entry, all with flags 0x10. dataSize allows 4 bytes per
// action, so three actions give 12.
input::ActionFormat MouseActionFormat()
{
    input::ActionFormat format;
    for (const MouseAction& m : kMouseActions) {
        input::Action a;
        a.actionId = m.id;
        a.semantic = m.semantic;
        a.flags = 0x10;
        a.name = m.name;
        format.actions.push_back(a);
    }
    format.dataSize = static_cast<std::uint32_t>(4 * format.actions.size());
    return format;
}

// Sets the key's state to 0x80 and queues a press event. Release sets 0 and queues a release
// event.
void FakeInputBackend::Press(int key)
{
    keys[key] = 0x80;
    keyEvents.push_back({key, true});
}

void FakeInputBackend::Release(int key)
{
    keys[key] = 0;
    keyEvents.push_back({key, false});
}

// A new joystick is attached, has dead zone -1 and no window. Its index is its handle.
int FakeInputBackend::AddJoystick(const input::Guid& guid, const std::string& name)
{
    joysticks.push_back({guid, name, {}, true, -1, nullptr});
    return static_cast<int>(joysticks.size()) - 1;
}

// joysticks.at throws std::out_of_range for an unknown handle, unlike Find, which returns null.
void FakeInputBackend::PushAxis(int handle, int axis, int value)
{
    joysticks.at(handle).records.push_back({input::JoystickRecord::Kind::Axis, axis, value});
}

void FakeInputBackend::PushButton(int handle, int button, bool pressed)
{
    // Button values follow the key convention: 0x80 when pressed, 0 when released.
    joysticks.at(handle).records.push_back({input::JoystickRecord::Kind::Button, button, pressed ? 0x80 : 0});
}

void FakeInputBackend::PushPov(int handle, int pov, int angle)
{
    joysticks.at(handle).records.push_back({input::JoystickRecord::Kind::Pov, pov, angle});
}

bool FakeInputBackend::Initialize()
{
    initialized = true;
    return true;
}

void FakeInputBackend::Shutdown()
{
    initialized = false;
}

// The read is counted even when it fails.
bool FakeInputBackend::ReadKeyboardState(input::KeyboardState& state)
{
    ++keyboardReads;
    if (keyboardFails)
        return false;
    state = keys;
    return true;
}

// Returns -1 on failure and leaves the queue intact. Otherwise it drains in order: five queued
// events and a span of two return 2 and leave 3.
int FakeInputBackend::ReadKeyEvents(std::span<input::KeyEvent> out)
{
    if (keyboardFails)
        return -1;
    int n = 0;
    while (!keyEvents.empty() && static_cast<std::size_t>(n) < out.size()) {
        out[n++] = keyEvents.front();
        keyEvents.pop_front();
    }
    return n;
}

void FakeInputBackend::GetLockStates(bool& caps, bool& num)
{
    caps = capsLock;
    num = numLock;
}

bool FakeInputBackend::ReadMouseState(input::MouseState& state)
{
    if (!hasMouse || mouseFails)
        return false;
    state = mouseState;
    return true;
}

// Each call takes one scripted result from enumResults, if any. A result other than RESULT_OK is
// returned with out already cleared. Otherwise the mouse is offered only when it exists and its
// records map at least one action of the format.
std::int32_t FakeInputBackend::EnumDevicesBySemantics(const input::ActionFormat& format,
                                                      std::vector<input::SemanticDevice>& out)
{
    ++enumCalls;
    out.clear();
    if (!enumResults.empty()) {
        std::int32_t result = enumResults.front();
        enumResults.pop_front();
        if (result != input::RESULT_OK)
            return result;
    }
    if (hasMouse && mouseRecords.CountMappable(format) > 0)
        out.push_back({input::MOUSE_DEVICE, input::DEVICE_TYPE_MOUSE});
    return input::RESULT_OK;
}

// Only the mouse can be mapped; every other device maps nothing.
int FakeInputBackend::BuildActionMap(input::DeviceId device, const input::ActionFormat& format)
{
    return device == input::MOUSE_DEVICE && hasMouse ? mouseRecords.CountMappable(format) : 0;
}

bool FakeInputBackend::SetActionMap(input::DeviceId device, const input::ActionFormat& format)
{
    return device == input::MOUSE_DEVICE && hasMouse && mouseRecords.Map(format) > 0;
}

// Every call is counted, but only the mouse's records are unmapped.
void FakeInputBackend::UnassignDevice(input::DeviceId device)
{
    ++unassigned;
    if (device == input::MOUSE_DEVICE)
        mouseRecords.Unmap();
}

// Each device and dead-zone pair is kept in call order.
void FakeInputBackend::SetDeviceDeadZone(input::DeviceId device, int deadZone)
{
    deadZonesSet.emplace_back(device, deadZone);
}

bool FakeInputBackend::PollDevice(input::DeviceId device)
{
    return device == input::MOUSE_DEVICE && hasMouse && !mouseFails;
}

// The device is ignored; mouseFails alone decides the result.
input::AcquireResult FakeInputBackend::AcquireDevice(input::DeviceId)
{
    return mouseFails ? input::AcquireResult::OtherApplicationHasPriority : input::AcquireResult::Ok;
}

// Returns -1 for any device but an existing mouse, and otherwise leaves the reading to
// mouseRecords.
int FakeInputBackend::ReadActions(input::DeviceId device, std::span<input::ActionRecord> out)
{
    if (device != input::MOUSE_DEVICE || !hasMouse)
        return -1;
    return mouseRecords.Read(out);
}

// Lists only attached joysticks, with their index as the handle.
std::vector<input::JoystickInfo> FakeInputBackend::EnumJoysticks()
{
    std::vector<input::JoystickInfo> found;
    for (std::size_t i = 0; i < joysticks.size(); ++i)
        if (joysticks[i].attached)
            found.push_back({static_cast<int>(i), joysticks[i].guid, joysticks[i].name});
    return found;
}

// Bounds-checked lookup; out-of-range handles give null.
FakeInputBackend::Joystick* FakeInputBackend::Find(int handle)
{
    return handle >= 0 && handle < static_cast<int>(joysticks.size()) ? &joysticks[handle] : nullptr;
}

// Stores the dead zone and window whether or not the joystick is attached.
bool FakeInputBackend::SetupJoystick(int handle, window::Window* window, int deadZone)
{
    Joystick* js = Find(handle);
    if (!js)
        return false;
    js->deadZone = deadZone;
    js->window = window;
    return true;
}

bool FakeInputBackend::PollJoystick(int handle)
{
    Joystick* js = Find(handle);
    return js && js->attached;
}

// Every attempt is counted, including those on unknown or detached handles.
input::AcquireResult FakeInputBackend::AcquireJoystick(int handle)
{
    ++joystickAcquires;
    Joystick* js = Find(handle);
    return js && js->attached ? input::AcquireResult::Ok : input::AcquireResult::Failed;
}

// Returns -1 for an unknown or detached handle, and otherwise drains records in order up to the
// span's size, like ReadKeyEvents.
int FakeInputBackend::ReadJoystickRecords(int handle, std::span<input::JoystickRecord> out)
{
    ++joystickReads;
    Joystick* js = Find(handle);
    if (!js || !js->attached)
        return -1;
    int n = 0;
    while (!js->records.empty() && static_cast<std::size_t>(n) < out.size()) {
        out[n++] = js->records.front();
        js->records.pop_front();
    }
    return n;
}

} // namespace bftest
