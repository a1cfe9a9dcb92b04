/*
 * Keeps the order of the level's vehicles and hands them parking, keys and device input in that
 * order.
 */
#include "world/level/LevelVehicleList.h"

#include <algorithm>

#include "vehicles/base/qwVehicle.h"

void LevelVehicleList::Insert(qwVehicle* vehicle, int index)
{
    // Example: with three vehicles, index 1 puts the new one second, while -1, 3 or 7 appends it.
    if (index == -1 || index >= static_cast<int>(vehicles_.size()))
        vehicles_.push_back(vehicle);
    else
        vehicles_.insert(vehicles_.begin() + index, vehicle);
}

void LevelVehicleList::Erase(const PhysicalObject* object)
{
    // Matched by pointer, so a physical object that is no vehicle matches nothing; only the first
    // match is erased.
    auto it = std::find_if(vehicles_.begin(), vehicles_.end(),
                           [object](const qwVehicle* vehicle) { return vehicle == object; });
    if (it != vehicles_.end())
        vehicles_.erase(it);
}

void LevelVehicleList::ParkAllBut(const qwVehicle* inUse) const
{
    // The vehicle in use is skipped; a null inUse parks every vehicle.
    for (qwVehicle* vehicle : vehicles_)
        if (vehicle != inUse)
            vehicle->Park();
}

bool LevelVehicleList::OfferKey(int keyCode, bool keyState) const
{
    // By index: a vehicle's handler may change the list.
    for (std::size_t i = 0; i < vehicles_.size(); ++i)
        if (vehicles_[i]->OnKey(keyCode, keyState))
            return true;
    return false;
}

bool LevelVehicleList::OfferDeviceInput(int device, int control, int value) const
{
    // The first vehicle to take the input ends the offer, so those after it never see it.
    for (std::size_t i = 0; i < vehicles_.size(); ++i)
        if (vehicles_[i]->OnJoystick(device, control, value))
            return true;
    return false;
}
