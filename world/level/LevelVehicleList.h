#pragma once
// The level's vehicles in the order the in-game display counts them (the index the player picks
// a vehicle by). Each is also one of the level's physical objects, which holds it; this list only
// orders them. Keys and device input go to them first to last until one takes it.

#include <vector>

class PhysicalObject;
class qwVehicle;

class LevelVehicleList
{
public:
    // An index of -1, or at or beyond the count, appends.
    void Insert(qwVehicle* vehicle, int index);
    // Nothing happens for an object that is not one of them.
    void Erase(const PhysicalObject* object);
    void Clear() { vehicles_.clear(); }
    const std::vector<qwVehicle*>& List() const { return vehicles_; }
    int Count() const { return static_cast<int>(vehicles_.size()); }
    // Every vehicle but the one in use on its parking brake, as the vehicle switch leaves the one it
    // switches from: a machine nobody drives stays where it was left, whatever the ground's slope.
    void ParkAllBut(const qwVehicle* inUse) const;
    bool OfferKey(int keyCode, bool keyState) const;
    bool OfferDeviceInput(int device, int control, int value) const;

private:
    std::vector<qwVehicle*> vehicles_;
};
