#include "world/dirt/DirtClump.h"

#include "physics/PhysicalObject.h"
#include "platform/physics/RigidBody.h"
#include "render/particles/qwParticleEmitter.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"

DirtClump::DirtClump(MagicDirt* owner, PhysicalObject* object, kit::RigidBody* body, qwParticleEmitter* dust,
                     qw3DObject* second)
    : owner_(owner), object_(object), body_(body), dust_(dust), second_(second)
{
    if (object_)
        object_->AddRef();
    if (dust_)
        dust_->Retain();
    if (second_)
        second_->Retain();
}

DirtClump::~DirtClump()
{
    if (second_)
        second_->Release();
    if (dust_)
        dust_->Release();
    if (object_)
        object_->Release();
}

bool DirtClump::IsResting() const
{
    const qwLevel* level = owner_ ? owner_->GetLevel() : nullptr;
    if (!body_ || !level)
        return false;
    const qwVector3 p = body_->GetPosition();
    return p.y - level->GetHeight(p.x, p.z) < restHeight_;
}

void DirtClump::Update(float dt)
{
    if (dust_ && body_)
        dust_->SetPosition(body_->GetPosition());
    lifeTime_ += dt;
    if (lifeTime_ > kLife) {
        owner_->QueueRemoval(this);
        return;
    }
    resting_ = IsResting();
    if (!resting_)
        return;
    // Rest time adds up over every spell of rest; a roll in between does not start it again.
    restTime_ += dt;
    if (restTime_ <= kSettleTime)
        return;
    if (Settle())
        owner_->QueueRemoval(this);
}

bool DirtClump::Settle()
{
    return false;
}
