#pragma once
// Hands the devices that can take the application's actions to the players. Each user gets the
// free devices that carry the action format's semantics; in practice that is the mouse, which goes
// to the first user. Owned by the input manager from CreateActionMap to its teardown.

#include "platform/input/InputBackend.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace window {
class Window;
}

class MultiUserDeviceMapper
{
public:
    static constexpr int MAX_USERS = 4;
    static constexpr int MAX_DEVICES_PER_USER = 24;

    // A user got no device although there are enough: devices are taken.
    static constexpr std::int32_t E_DEVICES_TAKEN = static_cast<std::int32_t>(0x800403E6u);
    // Fewer devices than users.
    static constexpr std::int32_t E_TOO_MANY_USERS = static_cast<std::int32_t>(0x800403E7u);

    // userNames: one name per user, in order.
    MultiUserDeviceMapper(std::vector<std::string> userNames, input::Backend& backend);
    ~MultiUserDeviceMapper();
    MultiUserDeviceMapper(const MultiUserDeviceMapper&) = delete;
    MultiUserDeviceMapper& operator=(const MultiUserDeviceMapper&) = delete;

    // Maps the devices for userCount users (at most MAX_USERS). callbackParameter is kept for its
    // meaning only: the program passes none.
    std::int32_t Create(window::Window* window, int& userCount, const input::ActionFormat& format,
                        void* callbackParameter);
    // Unassigns every device.
    void Release();

    int GetUserCount() const { return userCount_; }
    // The user's devices; empty for a user out of range.
    const std::vector<input::DeviceId>& GetUserDevices(int user) const;
    int GetAssignedCount() const { return assignedCount_; }

private:
    bool IsAssigned(input::DeviceId device) const;
    void Assign(const input::SemanticDevice& device, int user);

    input::Backend& backend_; // the input manager's backend, which outlives the mapper
    std::vector<std::string> userNames_;
    std::array<std::vector<input::DeviceId>, MAX_USERS> devices_;
    int userCount_ = 0;
    window::Window* window_ = nullptr; // not owned
    input::ActionFormat format_;
    void* callbackParameter_ = nullptr;
    int assignedCount_ = 0;
};
