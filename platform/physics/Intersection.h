#pragma once
// Segment queries against a chosen list of bodies. The solver listens on each listed body, so a
// destroyed body leaves the list by itself. Phantom primitives and bodies out of collisions are
// never reported.

#include <vector>

#include "platform/physics/RigidBody.h"

namespace kit {

class Segment
{
public:
    Segment(const qwVector3& start, const qwVector3& end) : start_(start), end_(end) {}
    const qwVector3& GetStart() const { return start_; }
    const qwVector3& GetEnd() const { return end_; }

private:
    qwVector3 start_;
    qwVector3 end_;
};

// The closest hit along a segment: distance from the start, surface normal facing the start, body.
class ClosestHitSegmentTest
{
public:
    explicit ClosestHitSegmentTest(const Segment& segment) : segment_(segment) {}
    const Segment& GetSegment() const { return segment_; }
    bool HasHit() const { return body_ != nullptr; }
    float GetDistance() const { return distance_; }
    const qwVector3& GetNormal() const { return normal_; }
    RigidBody* GetBody() const { return body_; }

private:
    friend class IntersectionSolver;
    Segment segment_;
    float distance_ = 0.0f;
    qwVector3 normal_;
    RigidBody* body_ = nullptr;
};

class IntersectionSolver final : public BodyListener
{
public:
    explicit IntersectionSolver(Subspace& subspace) : subspace_(&subspace) {}
    ~IntersectionSolver();
    IntersectionSolver(const IntersectionSolver&) = delete;
    IntersectionSolver& operator=(const IntersectionSolver&) = delete;

    // Entered once; a second call does nothing.
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void Clear();
    const std::vector<RigidBody*>& GetBodies() const { return bodies_; }
    bool Contains(const RigidBody& body) const;

    // Runs the test in the solver's subspace; false on a miss (also for a zero-length or
    // non-finite segment).
    bool Run(ClosestHitSegmentTest& test) const;

private:
    void OnBodyRemoved(RigidBody& body) override;
    Subspace* subspace_;
    std::vector<RigidBody*> bodies_;
};

} // namespace kit
