#pragma once
// Bundles closest-hit segment tests so they run as one pass through an intersection solver: the
// vehicle's wheel rays. The members stay owned by the caller.

#include <vector>

#include "platform/physics/Intersection.h"

namespace kit {

class GroupSegmentTest
{
public:
    // Members beyond the reserved count allocate; a vehicle reserves its wheel count once.
    void Reserve(size_t count);
    void Clear();
    void Add(ClosestHitSegmentTest& test);

    const std::vector<ClosestHitSegmentTest*>& GetMembers() const { return members_; }
    // The members that have not finished yet (all of them until Run).
    const std::vector<ClosestHitSegmentTest*>& GetRunning() const { return running_; }
    // The bounding box of the running members' segments; empty (min > max) with none.
    const Aabb& GetRunningBounds() const { return bounds_; }

    // Runs every running member through the solver; returns how many hit.
    int Run(const IntersectionSolver& solver);

private:
    void UpdateBounds();
    std::vector<ClosestHitSegmentTest*> members_;
    std::vector<ClosestHitSegmentTest*> running_;
    Aabb bounds_{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
};

} // namespace kit
