/*
 * Keeps the level's MagicDirt and a queue of dirt points. Queue collects points during a frame;
 * AddQueued hands them to the validator. Reset clears its clumps and destroys it, first removing
 * it from the physics steps only when sameWorld.
 */
#include "world/dirt/LevelDirt.h"

#include "physics/Physics.h"
#include "world/dirt/MagicDirt.h"

LevelDirt::LevelDirt() = default;

LevelDirt::~LevelDirt() = default;

void LevelDirt::Start(qwLevel& level)
{
    queued_.reserve(kReserved);
    adding_.reserve(kReserved);
    validator_ = std::make_unique<MagicDirt>(&level);
    if (Physics* physics = Physics::GetInstance())
        physics->AddStepAction(validator_.get());
}

void LevelDirt::Queue(float x, float y, float z)
{
    queued_.emplace_back(x, y, z);
}

void LevelDirt::AddQueued()
{
    // Swapped with a list kept for the purpose, so both keep their room from frame to frame.
    adding_.clear();
    adding_.swap(queued_);
    for (const qwVector3& point : adding_)
        if (validator_)
            validator_->AddDirt(point.x, point.y, point.z);
}

void LevelDirt::Reset(bool sameWorld)
{
    if (validator_) {
        validator_->RemoveAll();
        if (sameWorld)
            Physics::GetInstance()->RemoveAction(static_cast<kit::StepAction*>(validator_.get()));
        validator_.reset();
    }
    queued_.clear();
}
