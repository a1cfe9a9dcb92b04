#pragma once
// The loose-dirt manager of one level: it drops dirt clumps where the digging and the scripts ask
// and settles them, once at the start of every world step (a step action of the physics world,
// added by the level when it is built and removed when it is destroyed). Owned by its level.

#include "platform/physics/Action.h"

class qwLevel;

class MagicDirt : public kit::StepAction
{
public:
    explicit MagicDirt(qwLevel* level) : level_(level) {}
    ~MagicDirt() override = default;

    void Step(float dt) override;
    // Drops one dirt clump at the point; false when none was made.
    bool AddDirt(float x, float y, float z);
    // Removes every dirt clump of the level.
    void RemoveAll();

    qwLevel* GetLevel() const { return level_; }

private:
    qwLevel* level_; // the owner
};
