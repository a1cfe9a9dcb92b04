#include "world/props/qwModelHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/CollisionHandler.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/qwVehicle.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"
#include "world/props/qwModelBatch.h"

namespace {

// A contact whose normal points this steeply up into the prop holds it from below.
constexpr float kLiftedFromBelow = 0.7f;

kit::RigidBody* FirstRigidBody(const PhysicalObject& object)
{
    PhysicsBody* body = object.GetFirstBody();
    return body ? body->GetRigidBody() : nullptr;
}

qwVector3 ToLocal(const kit::Transform& frame, const qwVector3& world)
{
    return kit::Rotate(kit::Conjugate(frame.rotation), world - frame.position);
}

float LengthSquared(const qwVector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

} // namespace

qwModelHandler::~qwModelHandler() = default;

PhysicalObject* qwModelHandler::LiveObject(const qwHandledModel& model) const
{
    if (!model.object || !level_)
        return nullptr;
    const std::vector<PhysicalObject*>& objects = level_->Objects().Physical();
    return std::find(objects.begin(), objects.end(), model.object) != objects.end() ? model.object : nullptr;
}

std::int32_t qwModelHandler::AddHandledModel(const qwModelBatch& kind)
{
    auto model = std::make_unique<qwHandledModel>();
    model->breakSpeed = kind.breakSpeed;
    model->lightDamage = kind.lightDamage;
    model->looseDamage = kind.looseDamage;
    model->zoneId = kind.zoneId;
    model->object = kind.lastPlaced;
    const std::int32_t id = ++lastId_;
    damagePotential_ += kind.lightDamage + kind.looseDamage;

    // The points are kept in the first body's frame, so they follow the prop wherever it goes; a
    // prop without a body has nothing to carry them.
    const PhysicalObject* object = model->object;
    const QM_File* file = object ? object->GetModelFile() : nullptr;
    const kit::RigidBody* body = object ? FirstRigidBody(*object) : nullptr;
    if (file && body) {
        std::vector<qwVector3> points;
        for (int n = 1;; ++n) {
            const std::string name = "accuracypoint" + std::to_string(n);
            const QM_AttachmentPt* point = file->GetAttachmentPoint(file->FindAttachmentPoint(name.c_str()));
            if (!point)
                break;
            const float* p = point->GetPosition();
            points.push_back(ToLocal(body->GetTransform(), qwVector3(p[0], p[1], p[2])));
        }
        model->accuracyPointCount = static_cast<std::int32_t>(points.size());
        if (!points.empty()) {
            model->accuracyPoints = std::make_unique<qwVector3[]>(points.size());
            std::copy(points.begin(), points.end(), model->accuracyPoints.get());
        }
    }
    models_.push_back(std::move(model));
    return id;
}

const qwHandledModel* qwModelHandler::GetHandledModel(std::int32_t id) const
{
    const std::int64_t index = std::int64_t(id) - kFirstId;
    return index >= 0 && index < std::int64_t(models_.size()) ? models_[std::size_t(index)].get() : nullptr;
}

bool qwModelHandler::OnImpact(std::int32_t id, const CollisionEvent& event)
{
    auto* model = const_cast<qwHandledModel*>(GetHandledModel(id));
    if (!model)
        return false;
    kit::RigidBody* a = event.primitiveA ? event.primitiveA->GetRigidBody() : nullptr;
    kit::RigidBody* b = event.primitiveB ? event.primitiveB->GetRigidBody() : nullptr;
    if (!a || !b || (!a->IsPinned() && !b->IsPinned()))
        return false;

    const IWorldJobsite& jobsite = WorldEnvironment::Get().Jobsite();
    const float volume = jobsite.ImpactVolume(event.impactSpeed);
    if (event.impactSpeed > 1.0f && volume > IWorldJobsite::kSilent) {
        const char* sound = kCrashSounds[RandomInt(2)];
        WorldEnvironment::Get().Sound().PlayOnce(sound, static_cast<int>(volume), true, event.contactPoint);
    }

    // The prop's side of the contact, and the way the contact pushes it.
    const kit::RigidBody* prop = event.isA ? a : b;
    kit::RigidBody* other = event.isA ? b : a;
    const float pushedUp = event.isA ? event.contactNormal.y : -event.contactNormal.y;

    // Each body's speed as they met, or as it moves now if faster: a machine that struck the
    // pinned prop has been stopped by it before this runs.
    const float speedA = std::max(LengthSquared(a->GetLinearVelocity()), LengthSquared(event.velocityA));
    const float speedB = std::max(LengthSquared(b->GetLinearVelocity()), LengthSquared(event.velocityB));
    if (speedA > model->breakSpeed || speedB > model->breakSpeed) {
        KnockLoose(*model);
    } else if (prop->IsPinned() && PushedLongEnough(*model, *other, pushedUp)) {
        KnockLoose(*model);
    } else if (prop->IsPinned() && !other->IsPinned() && !other->IsFixed() && pushedUp > kLiftedFromBelow) {
        // Forks or a bed coming up under a placed load take it up: that is handling it, not a knock.
        if (PhysicalObject* object = LiveObject(*model))
            object->SetPinned(false);
    } else {
        damage_ += model->lightDamage;
        model->lightDamage = 0.0f;
    }
    return true;
}

void qwModelHandler::KnockLoose(qwHandledModel& model)
{
    // Only the prop comes loose: the other body may be another prop, a pinned load or a building
    // piece, each with its own accounting.
    if (PhysicalObject* object = LiveObject(model))
        object->SetPinned(false);
    model.pushStart = model.lastPush = -1.0f;
    damage_ += model.looseDamage;
    model.looseDamage = 0.0f;
    if (WorldEnvironment::Get().Jobsite().GameMode() == IWorldJobsite::kCareer)
        WorldEnvironment::Get().Mission().ScrewUp();
}

bool qwModelHandler::PushedLongEnough(qwHandledModel& model, kit::RigidBody& other, float pushedUp)
{
    // Resting on top of the prop is not pushing it, and coming up under it is lifting it.
    if (other.IsPinned() || other.IsFixed() || std::fabs(pushedUp) > kLiftedFromBelow)
        return false;
    const Physics* physics = Physics::GetInstance();
    const auto* machine = dynamic_cast<const qwVehicle*>(Physics::FindObject(&other));
    if (!physics || !machine || !machine->IsDriven())
        return false;
    // The step's time, so a push lasts as long however the frames fall.
    const float now = physics->GetSimulatedTime();
    if (model.pushStart < 0.0f || !(now - model.lastPush <= kPushGap) || now < model.pushStart)
        model.pushStart = now;
    model.lastPush = now;
    return now - model.pushStart >= kPushLooseTime;
}

void qwModelHandler::AddPlacementZone(std::int32_t id, const qwVector3& size, const qwVector3& position)
{
    if (id < 0 || !level_)
        return;
    kit::RigidBody* body = level_->CreateZoneBody(size, position);
    if (!body)
        return;
    auto zone = std::make_unique<qwPlacementZone>();
    zone->id = id;
    zone->body = body;
    zone->size = size;
    zone->physicsGeneration = Physics::GetInstance()->GetGeneration();
    zones_.push_back(std::move(zone));
}

std::int32_t qwModelHandler::GetAccuracyPointCount() const
{
    std::int32_t count = 0;
    for (const auto& model : models_)
        if (model->zoneId >= 0)
            count += model->accuracyPointCount;
    return count;
}

std::int32_t qwModelHandler::CountPointsInZones() const
{
    std::int32_t inside = 0;
    for (const auto& model : models_)
        inside += PointsInZones(*model);
    return inside;
}

std::int32_t qwModelHandler::PointsInZones(const qwHandledModel& model) const
{
    if (model.zoneId < 0 || model.accuracyPointCount <= 0)
        return 0;
    const PhysicalObject* object = LiveObject(model);
    const kit::RigidBody* body = object ? FirstRigidBody(*object) : nullptr;
    if (!body)
        return 0;
    const Physics* physics = Physics::GetInstance();
    const std::uint64_t generation = physics ? physics->GetGeneration() : 0;
    const kit::Transform frame = body->GetTransform();
    std::int32_t inside = 0;
    for (std::int32_t p = 0; p < model.accuracyPointCount; ++p) {
        const qwVector3 world = kit::TransformPoint(frame, model.accuracyPoints[std::size_t(p)]);
        for (const auto& zone : zones_) {
            if (zone->id != model.zoneId || zone->physicsGeneration != generation)
                continue;
            const qwVector3 local = ToLocal(zone->body->GetTransform(), world);
            if (std::fabs(local.x) <= std::fabs(zone->size.x) * 0.5f &&
                std::fabs(local.y) <= std::fabs(zone->size.y) * 0.5f &&
                std::fabs(local.z) <= std::fabs(zone->size.z) * 0.5f)
                ++inside;
        }
    }
    return inside;
}

void qwModelHandler::SetPlacementsAsked(std::int32_t count)
{
    placementsAsked_ = std::max<std::int32_t>(count, 0);
}

void qwModelHandler::CountAskedPoints(std::int32_t& inside, std::int32_t& total) const
{
    inside = total = 0;
    if (placementsAsked_ <= 0) {
        inside = CountPointsInZones();
        total = GetAccuracyPointCount();
        return;
    }
    // The props that came nearest to their zones are the ones the player set down; of two as near,
    // the one with fewer points.
    std::vector<std::pair<std::int32_t, std::int32_t>> props; // points inside, points
    for (const auto& model : models_)
        if (model->zoneId >= 0 && model->accuracyPointCount > 0)
            props.emplace_back(PointsInZones(*model), model->accuracyPointCount);
    std::sort(props.begin(), props.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    const std::size_t asked = std::min(props.size(), std::size_t(placementsAsked_));
    for (std::size_t i = 0; i < asked; ++i) {
        inside += props[i].first;
        total += props[i].second;
    }
}
