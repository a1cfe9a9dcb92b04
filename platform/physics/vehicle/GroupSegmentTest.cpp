/*
 * Keeps a caller-owned list of segment tests, the subset still to run, and a bounding box over the
 * running tests' endpoints that every change recomputes. Run hands each running test to the solver
 * once and then empties the running list, so another pass needs Clear and Add again.
 */
#include "platform/physics/vehicle/GroupSegmentTest.h"

#include <algorithm>

namespace kit {

void GroupSegmentTest::Reserve(size_t count)
{
    members_.reserve(count);
    running_.reserve(count);
}

void GroupSegmentTest::Clear()
{
    members_.clear();
    running_.clear();
    UpdateBounds();
}

void GroupSegmentTest::Add(ClosestHitSegmentTest& test)
{
    members_.push_back(&test);
    running_.push_back(&test);
    UpdateBounds();
}

void GroupSegmentTest::UpdateBounds()
{
    // The inverted box stays when nothing runs; the first endpoint replaces it.
    bounds_ = Aabb{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    bool first = true;
    for (const ClosestHitSegmentTest* t : running_) {
        for (const qwVector3& p : {t->GetSegment().GetStart(), t->GetSegment().GetEnd()}) {
            if (first) {
                bounds_ = Aabb{p, p};
                first = false;
                continue;
            }
            bounds_.min =
                qwVector3(std::min(bounds_.min.x, p.x), std::min(bounds_.min.y, p.y), std::min(bounds_.min.z, p.z));
            bounds_.max =
                qwVector3(std::max(bounds_.max.x, p.x), std::max(bounds_.max.y, p.y), std::max(bounds_.max.z, p.z));
        }
    }
}

int GroupSegmentTest::Run(const IntersectionSolver& solver)
{
    int hits = 0;
    for (ClosestHitSegmentTest* t : running_)
        hits += solver.Run(*t) ? 1 : 0;
    running_.clear();
    UpdateBounds();
    return hits;
}

} // namespace kit
