#pragma once
// The loose-dirt manager of one level (its "dirt validator"): it drops dirt clumps where the
// scoops, the hopper and the scripts ask, and removes the clumps that settled, timed out or were
// picked up. Removal only ever happens at the start of a world step (this is a step action of the
// physics world, added by the level when it is built and removed when it is destroyed), never from
// inside a collision or phantom callback, which only queue a clump.
//
// Owned by its level, and works on that level whether or not it is current; once the level is
// destroyed it makes nothing. Holds a reference on every live clump (the level holds another) and
// its own pinned phantom validator object. Clumps share one collision group of the physics world,
// so they pass through each other at no cost per pair. Single-threaded.

#include <cstdint>
#include <vector>

#include "physics/GameObject.h"
#include "platform/physics/Action.h"
#include "render/math/qwVector3.h"

class DirtClump;
class PhysicalObject;
class qwLevel;

namespace kit {
class Primitive;
} // namespace kit

class MagicDirt : public kit::StepAction
{
public:
    // The clumps' models, numbered 1 .. kClumpModels (the doubled slashes are the files' names).
    static constexpr const char* kClumpModel = "Resources//Dirt//dirtmodel_%d.qmf";
    static constexpr int kClumpModels = 9;
    static constexpr const char* kValidatorModel = "Resources/Dirt/DirtClump.qmf";

    explicit MagicDirt(qwLevel* level);
    ~MagicDirt() override;

    // Removes what was queued since the last step.
    void Step(float dt) override;
    // Drops one dirt clump at the point; false (nothing made) for a point that is not finite, a
    // destroyed level or a clump model without a body.
    bool AddDirt(float x, float y, float z);
    // Makes the clumps the level may drop later and puts them by, each model in turn, so the game
    // does not build them while it is played. Run once the level is built.
    void MakeSpares();
    // Why a clump goes, for the counts a run reports.
    enum class Removal
    {
        Other,
        Settled,
        TimedOut,
        PickedUp,
    };
    // How many clumps this validator made, and how many went for each reason (a clump queued
    // twice counts once).
    struct Counts
    {
        int made = 0;
        int settled = 0;
        int timedOut = 0;
        int pickedUp = 0;
    };
    // The clump goes at the start of the next world step; queuing it again changes nothing.
    void QueueRemoval(DirtClump* clump, Removal reason = Removal::Other);
    // Removes every queued clump that is still live.
    void ProcessRemovals();
    // Removes every clump at once (the script's removeAllDirt, the level's clearing).
    void RemoveAll();

    // Whether the primitive is the first primitive of a live clump's body.
    bool IsClumpPrimitive(const kit::Primitive* primitive) const;
    // A scoop takes the clump of that primitive: a puff of dirt where it was, and it is queued.
    void PickUpByPrimitive(const kit::Primitive* primitive);
    // Two dirt spheres rising to either side of the view at the position.
    void SpawnPickupPuff(const qwVector3& position);

    qwLevel* GetLevel() const { return level_; }
    const std::vector<qwRefPtr<DirtClump>>& GetClumps() const { return clumps_; }
    const std::vector<DirtClump*>& GetRemovals() const { return removals_; }
    std::size_t GetSpareCount() const { return spares_.size(); }
    PhysicalObject* GetValidatorObject() const { return validator_.Get(); }
    const Counts& GetCounts() const { return counts_; }

private:
    // The collision group of this validator's clumps in the current physics world.
    std::uint32_t ClumpGroup();
    // Keeps a clump that went for a later one, when it can be made again.
    void Keep(qwRefPtr<DirtClump> clump);
    // Places a clump that went before, of that model if one is kept, at the point: false when
    // none is kept.
    bool Reuse(int model, float x, float y, float z);
    // A new clump of the model at the point, live in the level; null when the model has no body.
    DirtClump* Make(int model, float x, float y, float z);

    // How many clumps that went are kept for reuse.
    static constexpr std::size_t kMaxSpares = 64;
    // Where the spares are made: far below any ground.
    static constexpr float kSpareDepth = -10000.0f;

    qwLevel* level_; // the owner
    std::vector<qwRefPtr<DirtClump>> clumps_;
    std::vector<DirtClump*> removals_;   // each one of clumps_ when queued
    std::vector<DirtClump*> processing_; // the queue being worked through
    // Clumps that went, with their bodies out of the world: digging and pouring make and drop
    // clumps all the time, and a new one would read its model and build its body and dust again.
    std::vector<qwRefPtr<DirtClump>> spares_;
    qwRefPtr<PhysicalObject> validator_;
    std::uint32_t group_ = 0;
    std::uint64_t groupGeneration_ = 0;
    Counts counts_;
};
