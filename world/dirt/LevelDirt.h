#pragma once
// A level's loose dirt: its dirt validator (MagicDirt, a step action of the physics world the level
// was built in) and the points the scoops and the hopper queue for it during a frame, added at the
// end of the level's update. Part of the level (qwLevel holds one).

#include <cstddef>
#include <memory>
#include <vector>

#include "render/math/qwVector3.h"

class MagicDirt;
class qwLevel;

class LevelDirt
{
public:
    LevelDirt();
    ~LevelDirt();
    LevelDirt(const LevelDirt&) = delete;
    LevelDirt& operator=(const LevelDirt&) = delete;

    // Makes the level's validator and joins it to the physics world's steps.
    void Start(qwLevel& level);
    MagicDirt* Validator() const { return validator_.get(); }
    void Queue(float x, float y, float z);
    const std::vector<qwVector3>& Queued() const { return queued_; }
    // Dirt queued while this runs waits for the next call.
    void AddQueued();
    // The validator's clumps go, and with a world still the level's (sameWorld) it leaves the
    // world's steps; a world made since never had it.
    void Reset(bool sameWorld);

private:
    // Room for a busy frame's dirt: scoops and the hopper queue a few points a frame each.
    static constexpr std::size_t kReserved = 64;
    std::unique_ptr<MagicDirt> validator_;
    std::vector<qwVector3> queued_;
    std::vector<qwVector3> adding_; // the queue being worked through
};
