#pragma once
// A vehicle's cab interior: the cab model seen from the driver's seat, and the one that carries the
// camera of the cab view. Every vehicle made while the level manager runs gets one, empty, and
// its kind loads the cab model into it. The vehicle holds the interior's one reference from its
// creation; the in-game display hangs it under the level's scene root for the cab view, and that
// list holds another. The interior follows its vehicle without holding it: it forgets the vehicle
// when the vehicle's bodies go, so an interior still in a scene outlives its vehicle harmlessly.

#include <memory>
#include <string>

#include "platform/physics/RigidBody.h"
#include "render/scene/qw3DObject.h"

class PhysicalObject;
class qwVehicle;

class qwInterior : public qw3DObject, private kit::BodyListener
{
public:
    qwInterior();
    ~qwInterior() override;

    // Builds the cab model from the file (replacing one loaded before), hangs it under the
    // interior as "Interior" and follows the vehicle. False when the file could not be read.
    bool Load(const std::string& modelFile, qwVehicle* vehicle);
    // Puts the renderer's camera at the vehicle's camera point, turned like the vehicle's cab
    // body, and the cab model on that body. Nothing without a vehicle.
    bool Update(qwUpdateContext& ctx) override;

    qwVehicle* GetVehicle() const { return vehicle_; }
    // The cab model: a child of the interior.
    qw3DObject* GetInteriorModel() const { return model_; }
    PhysicalObject* GetInteriorObject() const { return object_.get(); }

private:
    void OnBodyRemoved(kit::RigidBody& body) override;
    void Follow(qwVehicle* vehicle);

    std::unique_ptr<PhysicalObject> object_; // what the cab model was built from
    qw3DObject* model_ = nullptr;            // held by the child list
    qwVehicle* vehicle_ = nullptr;           // followed, not held
    kit::RigidBody* watched_ = nullptr;      // the vehicle's first body, whose end says the vehicle went
};
