#pragma once
// The kit's top-level world together with its environment: the list of kit objects it owns and
// releases, newest first, when it is deleted. Subspaces are stepped in creation order.

#include <memory>
#include <vector>

#include "platform/physics/Types.h"

namespace kit {

class World
{
public:
    static constexpr int kInterfaceVersion = 10800;

    // The version is the interface the caller was written against; ours matches it.
    explicit World(int interfaceVersion = kInterfaceVersion);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool VersionMatches() const { return version_ == kInterfaceVersion; }

    // Hands an object to the environment, which releases it with the world.
    template <class T> T* Keep(std::shared_ptr<T> object)
    {
        T* raw = object.get();
        owned_.push_back(std::move(object));
        return raw;
    }
    template <class T> T* Keep(std::unique_ptr<T> object) { return Keep(std::shared_ptr<T>(std::move(object))); }

    // The subspace must be kept by the environment too.
    void AddSubspace(Subspace& subspace) { subspaces_.push_back(&subspace); }
    const std::vector<Subspace*>& GetSubspaces() const { return subspaces_; }

    // Steps every subspace enabled when the step begins by dt with the substep count, in creation
    // order; a subspace added during the step (by a callback inside it) steps from the next one.
    void Step(float dt, int substeps);
    // The sum of the steps' lengths, kept in double precision: a float's step at hours of play is
    // coarser than a substep.
    double GetTime() const { return time_; }

private:
    std::vector<std::shared_ptr<void>> owned_;
    std::vector<Subspace*> subspaces_;
    int version_;
    double time_ = 0.0;
};

} // namespace kit
