#include "world/dirt/DirtClump.h"

#include <vector>

#include "physics/PhysicalObject.h"
#include "platform/physics/RigidBody.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/qwVehicle.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"
#include "world/terrain/qwTerrain.h"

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

void DirtClump::Restart()
{
    restHeight_ = kRestHeight;
    resting_ = false;
    restTime_ = 0.0f;
    lifeTime_ = 0.0f;
}

void DirtClump::SetModelPose(int model, const qwVector3& origin, const qwQuaternion& rotation)
{
    model_ = model;
    modelOrigin_ = origin;
    modelRotation_ = rotation;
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
        owner_->QueueRemoval(this, MagicDirt::Removal::TimedOut);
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
        owner_->QueueRemoval(this, MagicDirt::Removal::Settled);
}

bool DirtClump::Settle()
{
    qwLevel* level = owner_ ? owner_->GetLevel() : nullptr;
    IHudWindow* hud = WorldEnvironment::Get().Jobsite().Hud();
    qwTerrain* terrain = level ? level->GetBuiltTerrain() : nullptr;
    const qwVehicle* vehicle = hud && level ? level->GetVehicle(hud->GetCurrentVehicle()) : nullptr;
    if (!vehicle || !terrain || !body_ || terrain->Grid().columns < 2)
        return false;
    const float cell = terrain->Grid().sizeX / static_cast<float>(terrain->Grid().columns - 1);
    const float r = RandomFloat(cell * 0.5f) + cell * 1.5f;
    const float ox = RandomCentered(0.6f);
    const float oz = RandomCentered(0.6f);
    const qwVector3 p = body_->GetPosition();
    // The machine's dead zone where it stands now: no ground rises under it.
    const std::vector<qwVector3> deadZone = vehicle->GetDeadZonePoints();
    terrain->SettleDirt(kSettleAmount, qwVector3(p.x - r + ox, p.y, p.z - r + oz),
                        qwVector3(p.x + r + ox, p.y, p.z + r + oz), deadZone.data(), static_cast<int>(deadZone.size()));
    return true;
}
