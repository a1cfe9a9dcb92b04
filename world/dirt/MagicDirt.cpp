#include "world/dirt/MagicDirt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "world/dirt/DirtClump.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"
#include "world/particles/ParticleManager.h"

namespace {

// The dust a clump trails: a thin cloud of at most ten puffs, cheap enough for a truckload.
const qwParticleEmitterParams& DustParams()
{
    static const qwParticleEmitterParams params = [] {
        qwParticleEmitterParams p;
        p.emissionRate = 4.0f;
        p.maxParticles = 10;
        p.life = 1.5f;
        p.lifeSpread = 0.5f;
        p.startSize = 0.3f;
        p.endSize = 0.8f;
        p.spawnBox = {0.2f, 0.1f, 0.2f};
        p.velocity = {0.0f, 0.3f, 0.0f};
        p.velocitySpread = {0.3f, 0.1f, 0.3f};
        p.acceleration = {0.0f, 0.0f, 0.0f};
        p.startColor = {1.0f, 1.0f, 1.0f, 0.6f};
        p.endColor = {1.0f, 1.0f, 1.0f, 0.0f};
        p.startColorSpread = {0.0f, 0.0f, 0.0f, 0.0f};
        p.textureName = "Resources/Dirt/dirt_cloud.tga";
        return p;
    }();
    return params;
}

kit::RigidBody* FirstRigidBody(const PhysicalObject& object)
{
    PhysicsBody* first = object.GetFirstBody();
    return first ? first->GetRigidBody() : nullptr;
}

const kit::Primitive* FirstPrimitive(const kit::RigidBody* body)
{
    return body && !body->GetPrimitives().empty() ? body->GetPrimitives().front().get() : nullptr;
}

} // namespace

MagicDirt::MagicDirt(qwLevel* level) : level_(level)
{
    validator_ = qwRefPtr<PhysicalObject>(new PhysicalObject(kValidatorModel));
    validator_->SetName("DirtValidator");
    validator_->SetPinned(true);
    validator_->SetPhantom(true);
}

MagicDirt::~MagicDirt()
{
    RemoveAll();
}

void MagicDirt::Step(float)
{
    ProcessRemovals();
}

std::uint32_t MagicDirt::ClumpGroup()
{
    // Group numbers are never handed out twice, so one group serves every world.
    if (group_ == 0)
        if (Physics* physics = Physics::GetInstance())
            group_ = physics->CreateCollisionGroup();
    return group_;
}

bool MagicDirt::AddDirt(float x, float y, float z)
{
    if (!level_ || level_->IsDestroyed() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    const int modelNumber = 1 + RandomInt(kClumpModels);
    if (!Reuse(modelNumber, x, y, z) && !Make(modelNumber, x, y, z))
        return false;
    ++counts_.made;
    return true;
}

DirtClump* MagicDirt::Make(int modelNumber, float x, float y, float z)
{
    char model[64];
    std::snprintf(model, sizeof model, kClumpModel, modelNumber);
    qwRefPtr<PhysicalObject> object(new PhysicalObject(model));
    kit::RigidBody* body = FirstRigidBody(*object);
    // A model without a body makes no clump and leaves nothing behind.
    if (!body)
        return nullptr;
    const qwVector3 modelOrigin = body->GetPosition();
    const qwQuaternion modelRotation = body->GetRotation();
    object->SetName("Dirt");
    object->SetType(PhysicalObject::kTypeDirtClump);
    object->Translate(x, y, z);
    body->SetElasticity(DirtClump::kElasticity);
    body->SetFriction(DirtClump::kFriction);
    if (Physics* physics = Physics::GetInstance())
        physics->SetCollisionGroup(body, ClumpGroup());
    level_->AddPhysicalObject(object.Get(), true);

    auto* emitter = new qwParticleEmitter(DustParams().textureName, &DustParams());
    emitter->SetTextureFiltering(1);
    emitter->SetPosition(body->GetPosition());
    level_->AddToScene(emitter);
    // Dust hides what lies behind it: blended over the scene, not added to it, so a truckload of
    // clumps reads as a brown cloud rather than a white glare. (Joining the scene made its
    // device objects, which start additive.)
    emitter->SetBlendMode(0);

    qwRefPtr<DirtClump> clump(new DirtClump(this, object.Get(), body, emitter, nullptr));
    clump->SetModelPose(modelNumber, modelOrigin, modelRotation);
    level_->AddObject(clump.Get(), false);
    clumps_.push_back(clump);
    return clump.Get();
}

void MagicDirt::MakeSpares()
{
    if (!level_ || level_->IsDestroyed() || !Physics::GetInstance())
        return;
    clumps_.reserve(kMaxSpares);
    removals_.reserve(kMaxSpares);
    processing_.reserve(kMaxSpares);
    spares_.reserve(kMaxSpares);
    // Every model in turn, all made far under the site before any is put by: the level's lists
    // and its scene grow once to hold them all, as they will in play, and nothing of the level
    // sees them between, nor does any count take them for dirt that fell.
    for (std::size_t made = spares_.size(); made < kMaxSpares; ++made)
        if (DirtClump* clump = Make(1 + static_cast<int>(made % kClumpModels), 0.0f, kSpareDepth, 0.0f))
            QueueRemoval(clump);
    ProcessRemovals();
}

bool MagicDirt::Reuse(int model, float x, float y, float z)
{
    // A clump of the model drawn, else any put by: the models are all alike to look at, and a new
    // clump would read its model and build its body and dust in the middle of the game.
    auto it = std::find_if(spares_.begin(), spares_.end(),
                           [model](const qwRefPtr<DirtClump>& c) { return c->GetModelNumber() == model; });
    if (it == spares_.end())
        it = spares_.begin();
    Physics* physics = Physics::GetInstance();
    if (it == spares_.end() || !physics)
        return false;
    qwRefPtr<DirtClump> clump = std::move(*it);
    spares_.erase(it);
    kit::RigidBody* body = clump->GetBody();
    body->SetTransform(clump->GetModelOrigin() + qwVector3(x, y, z), clump->GetModelRotation());
    body->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    body->SetAngularVelocity({0.0f, 0.0f, 0.0f});
    physics->AddBodyToSubspace(body);
    physics->SetCollisionGroup(body, ClumpGroup());
    body->SetActive(true);
    clump->GetObject()->Update(0.0f);
    level_->AddPhysicalObject(clump->GetObject(), true);

    qwParticleEmitter* dust = clump->GetDust();
    dust->Restart(DustParams());
    dust->SetPosition(body->GetPosition());
    level_->AddToScene(dust);

    clump->Restart();
    level_->AddObject(clump.Get(), false);
    clumps_.push_back(std::move(clump));
    return true;
}

void MagicDirt::QueueRemoval(DirtClump* clump, Removal reason)
{
    if (!clump || std::find(removals_.begin(), removals_.end(), clump) != removals_.end())
        return;
    removals_.push_back(clump);
    switch (reason) {
    case Removal::Settled:
        ++counts_.settled;
        break;
    case Removal::TimedOut:
        ++counts_.timedOut;
        break;
    case Removal::PickedUp:
        ++counts_.pickedUp;
        break;
    case Removal::Other:
        break;
    }
}

void MagicDirt::ProcessRemovals()
{
    // The queue is swapped with a list kept for the purpose, so both keep their room from one
    // step to the next.
    processing_.clear();
    processing_.swap(removals_);
    for (DirtClump* queuedClump : processing_) {
        auto it = std::find_if(clumps_.begin(), clumps_.end(),
                               [queuedClump](const qwRefPtr<DirtClump>& c) { return c.Get() == queuedClump; });
        if (it == clumps_.end())
            continue;
        // Held until its level has let go of everything it owns.
        qwRefPtr<DirtClump> clump = *it;
        clumps_.erase(it);
        if (level_) {
            level_->RemoveFromScene(clump->GetDust());
            level_->RemoveFromScene(clump->GetSecond());
            level_->RemovePhysicalObject(clump->GetObject());
            level_->RemoveObject(clump.Get());
        }
        Keep(std::move(clump));
    }
}

void MagicDirt::Keep(qwRefPtr<DirtClump> clump)
{
    // Only a clump nothing else holds (the object only by the clump) and with a body of the
    // world can be made again; the rest go.
    Physics* physics = Physics::GetInstance();
    kit::RigidBody* body = clump->GetBody();
    if (spares_.size() >= kMaxSpares || !physics || !level_ || level_->IsDestroyed() || clump->GetModelNumber() == 0 ||
        !clump->GetDust() || clump->GetSecond() || clump->GetRefCount() != 1 || !clump->GetObject() ||
        clump->GetObject()->GetRefCount() != 1 || !body || !body->GetSubspace())
        return;
    physics->TakeBodyOut(body);
    clump->GetDust()->StopEmitting();
    spares_.push_back(std::move(clump));
}

void MagicDirt::RemoveAll()
{
    for (const qwRefPtr<DirtClump>& clump : clumps_)
        QueueRemoval(clump.Get());
    ProcessRemovals();
}

bool MagicDirt::IsClumpPrimitive(const kit::Primitive* primitive) const
{
    return primitive && std::any_of(clumps_.begin(), clumps_.end(), [primitive](const qwRefPtr<DirtClump>& c) {
               return FirstPrimitive(c->GetBody()) == primitive;
           });
}

void MagicDirt::PickUpByPrimitive(const kit::Primitive* primitive)
{
    if (!primitive)
        return;
    for (const qwRefPtr<DirtClump>& clump : clumps_)
        if (FirstPrimitive(clump->GetBody()) == primitive) {
            SpawnPickupPuff(clump->GetBody()->GetPosition());
            QueueRemoval(clump.Get(), Removal::PickedUp);
            return;
        }
}

void MagicDirt::SpawnPickupPuff(const qwVector3& position)
{
    ParticleManager* particles = ParticleManager::GetInstance();
    qwVector3 front;
    qwVector3 up;
    if (!particles || !WorldEnvironment::Get().Camera().GetFrontAndUp(front, up))
        return;
    qwVector3 right = Cross(up, front).Normalized();
    up = up.Normalized();
    const qwVector3 none{0.0f, 0.0f, 0.0f};
    particles->SpawnDirtSpheres(1, position, ((right + 2.0f * up) * 0.5f).Normalized(), none);
    particles->SpawnDirtSpheres(1, position, ((-right + 2.0f * up) * 0.5f).Normalized(), none);
}
