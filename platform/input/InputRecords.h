#pragma once
// The bounded record queues of the devices, shared by every backend. A fast mouse or a noisy stick
// must not fill a queue between two polls, so motion is merged; buttons are kept in order.

#include "platform/input/InputBackend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace input {

// The mouse's objects: its three axes and eight buttons.
enum MouseObject
{
    MOUSE_X = 0,
    MOUSE_Y = 1,
    MOUSE_WHEEL = 2,
    MOUSE_BUTTON0 = 3, // left; 1 right, 2 middle, then the side buttons
    MOUSE_OBJECT_COUNT = MOUSE_BUTTON0 + 8
};

// The mouse semantics of action formats.
inline constexpr std::uint32_t SEMANTIC_MOUSE_X = 0x82000300;
inline constexpr std::uint32_t SEMANTIC_MOUSE_Y = 0x82000304;
inline constexpr std::uint32_t SEMANTIC_MOUSE_WHEEL = 0x82000308;
inline constexpr std::uint32_t SEMANTIC_MOUSE_BUTTON0 = 0x8200040c; // BUTTON1 0x8200040d, ... BUTTON7 0x82000413

// The mouse object a semantic names; -1 when it is not a mouse semantic.
int MouseObjectForSemantic(std::uint32_t semantic);

// The mouse's buffered records and its action map.
class MouseRecords
{
public:
    explicit MouseRecords(std::size_t capacity = 256) : capacity_(capacity) {}

    // Motion adds to the same axis's record in the run of motion records at the end.
    void PushMotion(int object, int delta);
    void PushButton(int button, bool pressed);
    void Clear() { records_.clear(); }

    // The number of the format's actions that a mouse semantic names; maps them.
    int Map(const ActionFormat& format);
    int CountMappable(const ActionFormat& format) const;
    void Unmap();
    bool IsMapped() const;

    // Takes up to out.size() records of mapped objects as action records; unmapped ones are dropped.
    int Read(std::span<ActionRecord> out);

private:
    struct Record
    {
        int object;
        int data;
    };
    std::size_t capacity_;
    std::deque<Record> records_;
    std::vector<int> actionOf_ = std::vector<int>(MOUSE_OBJECT_COUNT, -1);
    bool mapped_ = false;
};

// One joystick's buffered records. Consecutive changes of the same axis collapse into the last.
class JoystickRecords
{
public:
    explicit JoystickRecords(std::size_t capacity = 256) : capacity_(capacity) {}

    void Push(const JoystickRecord& record);
    void Clear() { records_.clear(); }
    int Read(std::span<JoystickRecord> out);

private:
    std::size_t capacity_;
    std::deque<JoystickRecord> records_;
};

// a + b, held within int's range (motion from a device can be any number).
int SaturatedSum(int a, long long b);

// A raw axis position (-32768..32767) as -100..100 with the dead zone taken out and the rest
// stretched over the whole range. deadZone is in 1/10000 of the range.
int ScaleAxis(int raw, int deadZone);

} // namespace input
