#pragma once
// Everything placed in a jobsite: a named, reference-counted object that the level updates once a
// frame. Its holders share it through the reference count.

#include <string>
#include <string_view>

#include "platform/physics/Types.h"
#include "services/base/IRefCountable.h"

class qw3DObject;

class GameObject : public IRefCountable
{
public:
    GameObject() = default;
    ~GameObject() override = default;

    // The object's scene node; none here.
    virtual qw3DObject* GetModel() const { return nullptr; }
    // Once a frame with the frame time in seconds.
    virtual void Update(float dt) = 0;
    // Taken after an update: while it holds (kit::RigidBody::StillResting), the next updates would
    // change nothing and may be passed over. None by default.
    virtual kit::RestProbe GetRestProbe() const { return {}; }

    const std::string& GetName() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }

private:
    std::string name_;
};
