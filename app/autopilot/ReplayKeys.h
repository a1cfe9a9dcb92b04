#pragma once
// The input the replay adds to what the devices report: the keys it holds, the key events it
// queues for the input manager's next read, and its mouse's motion and buttons. The replay owns
// it and its steps press the keys; the replay's input backend reads it at every poll.
//
// A machine step's keys are kept apart, so the step can let all of them up at its end; the key
// events wait in a queue that is emptied as it is read and keeps its room, so pressing keys
// allocates nothing once the queue has grown to the most a frame queues.

#include "platform/input/InputBackend.h"
#include "platform/input/InputRecords.h"

#include <cstddef>
#include <vector>

namespace autopilot {

class ReplayKeys
{
public:
    ReplayKeys();

    // A new poll: no key let up in it yet.
    void BeginPoll() { releasedThisPoll_ = false; }
    // Puts the key down or up and queues its event.
    void Press(int key, bool down);
    // Queues a key's event without holding it (a typed character's whole stroke in one read).
    void Queue(int key, bool down) { events_.push_back({key, down}); }
    // Queues a character a keyboard layout types that no key position does (an accented letter).
    void QueueCharacter(char32_t character) { events_.push_back({0, true, character, false}); }
    // hold_control's key, down until Press lets it up; 0 when none is held.
    void Hold(int key);
    int HeldControl() const { return heldControl_; }
    // A machine step's key, down or up once: nothing when it already is. The game reads a poll's
    // keys in the order of their numbers, and a part's handler stops on the release of its other
    // key: a key goes down only in a poll that let none up.
    void SetKey(int key, bool down);
    // Lets up every key a machine step holds.
    void ReleaseMachineKeys();

    const input::KeyboardState& Held() const { return held_; }
    // The next queued key event; false when none is left.
    bool NextEvent(input::KeyEvent& event);
    input::MouseRecords& Mouse() { return mouse_; }

private:
    input::KeyboardState held_{};
    std::vector<input::KeyEvent> events_; // queued from nextEvent_ on
    std::size_t nextEvent_ = 0;
    input::MouseRecords mouse_;
    std::vector<int> machineKeys_;  // the keys the machine step now running holds down
    bool releasedThisPoll_ = false; // a machine step let a key up in this poll
    int heldControl_ = 0;
};

} // namespace autopilot
