#include "platform/physics/World.h"

#include "platform/physics/Subspace.h"

namespace kit {

World::World(int interfaceVersion) : version_(interfaceVersion) {}

World::~World()
{
    // Newest first: bodies go before the geometry they use and the subspace they live in.
    subspaces_.clear();
    while (!owned_.empty())
        owned_.pop_back();
}

void World::Step(float dt, int substeps)
{
    // By index over the count at the start: a callback may add subspaces, which moves the list.
    const size_t count = subspaces_.size();
    for (size_t i = 0; i < count; ++i)
        if (subspaces_[i]->IsEnabled())
            subspaces_[i]->Step(dt, substeps, time_);
    time_ += double(dt);
}

} // namespace kit
