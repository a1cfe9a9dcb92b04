/*
 * Gives each of up to MAX_USERS users the unassigned devices the backend enumerates for the action
 * format: it builds and sets the format's action map on each device and records the device in one
 * list per user. Create works user by user and stops at the first user that got no mapped device.
 * Release unassigns every recorded device, and the destructor calls it, so the backend must
 * outlive the mapper.
 */
#include "services/input/MultiUserDeviceMapper.h"

#include <algorithm>

namespace {

// Device types whose whole device gets the mapper's dead zone (every type but the mouse).
constexpr int kDeadZoneTypes = 0xED;
constexpr int kMapperDeadZone = 1000;

const std::vector<input::DeviceId> kNoDevices;

} // namespace

MultiUserDeviceMapper::MultiUserDeviceMapper(std::vector<std::string> userNames, input::Backend& backend)
    : backend_(backend), userNames_(std::move(userNames))
{
}

MultiUserDeviceMapper::~MultiUserDeviceMapper()
{
    Release();
}

std::int32_t MultiUserDeviceMapper::Create(window::Window* window, int& userCount, const input::ActionFormat& format,
                                           void* callbackParameter)
{
    window_ = window;
    format_ = format;
    callbackParameter_ = callbackParameter;
    // userCount is written back clamped, so a request for 6 users becomes 4 for the caller too.
    userCount = std::clamp(userCount, 0, MAX_USERS);
    userCount_ = userCount;

    for (int user = 0; user < userCount_; ++user) {
        std::vector<input::SemanticDevice> found;
        std::int32_t result = backend_.EnumDevicesBySemantics(format_, found);
        if (result < 0)
            return result;
        bool mapped = false;
        for (const input::SemanticDevice& device : found) {
            if (device.type == input::DEVICE_TYPE_DEVICE_CONTROL || IsAssigned(device.id))
                continue;
            // A full list takes no more devices.
            if (static_cast<int>(devices_[user].size()) >= MAX_DEVICES_PER_USER)
                continue;
            if (backend_.BuildActionMap(device.id, format_) <= 0)
                continue;
            // A device is assigned once its map has been built, even if setting the map then
            // fails; only a map that was set counts toward this user being mapped.
            bool set = backend_.SetActionMap(device.id, format_);
            Assign(device, user);
            if (set)
                mapped = true;
        }
        if (!mapped)
            return assignedCount_ < userCount_ ? E_TOO_MANY_USERS : E_DEVICES_TAKEN;
    }
    return input::RESULT_OK;
}

void MultiUserDeviceMapper::Release()
{
    for (auto& list : devices_) {
        for (input::DeviceId device : list)
            backend_.UnassignDevice(device);
        list.clear();
    }
    assignedCount_ = 0;
}

const std::vector<input::DeviceId>& MultiUserDeviceMapper::GetUserDevices(int user) const
{
    return user >= 0 && user < MAX_USERS ? devices_[user] : kNoDevices;
}

bool MultiUserDeviceMapper::IsAssigned(input::DeviceId device) const
{
    return std::any_of(devices_.begin(), devices_.end(), [&](const std::vector<input::DeviceId>& list) {
        return std::find(list.begin(), list.end(), device) != list.end();
    });
}

void MultiUserDeviceMapper::Assign(const input::SemanticDevice& device, int user)
{
    if (device.type & kDeadZoneTypes)
        backend_.SetDeviceDeadZone(device.id, kMapperDeadZone);
    devices_[user].push_back(device.id);
    ++assignedCount_;
}
