#pragma once
// Receives the phantom events (type 5) of one subspace and passes them to the watchers of its
// phantom primitives. Created with its subspace, owned by the world's environment.

#include "platform/physics/Events.h"

class PhantomHandler : public kit::EventCallback
{
public:
    static constexpr int kEventType = 5;
    void HandleEvent(const kit::Event&) override {}
};
