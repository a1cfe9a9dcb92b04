#include "app/autopilot/ReplayKeys.h"

#include <algorithm>
#include <bitset>

namespace autopilot {

namespace {

// Room for the most a frame queues and a machine step holds: a step presses no more than four
// keys, and lets them up and puts others down within a poll or two.
constexpr std::size_t kQueuedEvents = 64;
constexpr std::size_t kMachineKeys = 16;

} // namespace

ReplayKeys::ReplayKeys()
{
    events_.reserve(kQueuedEvents);
    machineKeys_.reserve(kMachineKeys);
}

void ReplayKeys::Press(int key, bool down)
{
    if (key <= 0 || key >= input::KEY_COUNT)
        return;
    held_[static_cast<std::size_t>(key)] = down ? 0x80 : 0;
    events_.push_back({key, down});
    if (!down && heldControl_ == key)
        heldControl_ = 0;
}

void ReplayKeys::Hold(int key)
{
    Press(key, true);
    heldControl_ = key;
}

void ReplayKeys::SetKey(int key, bool down)
{
    if (key <= 0 || key >= input::KEY_COUNT || (held_[static_cast<std::size_t>(key)] != 0) == down)
        return;
    if (down && releasedThisPoll_)
        return;
    Press(key, down);
    if (down) {
        machineKeys_.push_back(key);
    } else {
        releasedThisPoll_ = true;
        machineKeys_.erase(std::remove(machineKeys_.begin(), machineKeys_.end(), key), machineKeys_.end());
    }
}

void ReplayKeys::ReleaseMachineKeys()
{
    // In the order they went down. A key that something else let up already stays listed, as
    // SetKey leaves it; every entry of a key let up here goes.
    std::bitset<input::KEY_COUNT> released;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < machineKeys_.size(); ++i) {
        const int key = machineKeys_[i];
        const std::size_t index = static_cast<std::size_t>(key);
        if (held_[index] != 0) {
            Press(key, false);
            releasedThisPoll_ = true;
            released.set(index);
        }
        if (!released.test(index))
            machineKeys_[kept++] = key;
    }
    machineKeys_.resize(kept);
}

bool ReplayKeys::NextEvent(input::KeyEvent& event)
{
    if (nextEvent_ >= events_.size())
        return false;
    event = events_[nextEvent_++];
    if (nextEvent_ == events_.size()) {
        events_.clear();
        nextEvent_ = 0;
    }
    return true;
}

} // namespace autopilot
