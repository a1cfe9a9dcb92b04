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
    for (Subspace* s : subspaces_)
        if (s->IsEnabled())
            s->Step(dt, substeps, time_);
    time_ += dt;
}

} // namespace kit
