#pragma once
// Receives the collision events (type 2) of one subspace and passes them to the callbacks the
// jobsite code registers for its primitives. Created with its subspace, owned by the world's
// environment.

#include "platform/physics/Events.h"

class CollisionHandler : public kit::EventCallback
{
public:
    static constexpr int kEventType = 2;
    void HandleEvent(const kit::Event&) override {}
};
