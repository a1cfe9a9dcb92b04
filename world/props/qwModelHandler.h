#pragma once
// The placed props of one level with its placement zones and accuracy points. Owned by its level,
// which tells it whose it is when it is built. Each prop gets the id 400 + its index; its collision
// callbacks call OnImpact with that id from inside the physics step. The props and zone bodies are
// the level's: the handler asks the level whether a prop is still there before it reads it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/math/qwVector3.h"

class PhysicalObject;
class qwLevel;
class qwModelBatch;
struct CollisionEvent;

namespace kit {
class RigidBody;
}

// One placed prop.
class qwHandledModel
{
public:
    virtual ~qwHandledModel() = default;

    float breakSpeed = 0.0f;
    float lightDamage = 0.0f;
    float looseDamage = 0.0f;
    std::int32_t zoneId = -1;
    PhysicalObject* object = nullptr; // a level object
    std::int32_t accuracyPointCount = 0;
    // In the frame of the object's first body.
    std::unique_ptr<qwVector3[]> accuracyPoints;
    // The world's simulated time when a driven machine began pushing the pinned prop, and when it
    // last touched it; negative while nothing pushes.
    float pushStart = -1.0f;
    float lastPush = -1.0f;
};

// A box the player sets props down in, a fixed phantom of the level.
class qwPlacementZone
{
public:
    virtual ~qwPlacementZone() = default;

    std::int32_t id = -1;
    kit::RigidBody* body = nullptr;
    qwVector3 size; // the box's full extent
    // The physics world the body lives in: a world made since has freed it.
    std::uint64_t physicsGeneration = 0;
};

class qwModelHandler
{
public:
    static constexpr std::int32_t kFirstId = 400;
    static constexpr const char* kCrashSounds[2] = {"Sounds\\pole_crash.wav", "Sounds\\post_crash.wav"};

    explicit qwModelHandler(qwLevel* level) : level_(level) {}
    virtual ~qwModelHandler();
    qwModelHandler(const qwModelHandler&) = delete;
    qwModelHandler& operator=(const qwModelHandler&) = delete;

    qwLevel* GetLevel() const { return level_; }

    // Takes over the kind's values and its last placed object, counts the model's accuracy points
    // ("accuracypoint1", "accuracypoint2", ... up to the first missing name) and keeps them in its
    // first body's frame. A prop without bodies has none. Returns the prop's id.
    std::int32_t AddHandledModel(const qwModelBatch& kind);
    // A pinned prop that a driven machine keeps pushing this long (seconds of simulated time)
    // comes loose, as if struck: a machine creeping into a cone is never held by it for good. The
    // contacts of one push may miss this long between them.
    static constexpr float kPushLooseTime = 1.5f;
    static constexpr float kPushGap = 0.3f;

    // The collision callback of a prop: crash sound, damage, knocking it loose. A pinned prop that
    // a free body pushes up from below, slower than its break speed, comes loose without damage:
    // it is being lifted (forks under a skid). One that a machine under throttle keeps pushing
    // from the side comes loose after kPushLooseTime, paying its loose damage.
    bool OnImpact(std::int32_t id, const CollisionEvent& event);
    // A zone of the full size at the position; nothing for a negative id.
    void AddPlacementZone(std::int32_t id, const qwVector3& size, const qwVector3& position);

    float GetDamage() const { return damage_; }
    float GetDamagePotential() const { return damagePotential_; }
    // The accuracy points of props that belong in a zone.
    std::int32_t GetAccuracyPointCount() const;
    // Those of them inside a zone of their prop's id, once per such zone.
    std::int32_t CountPointsInZones() const;
    // A job that asks for only some of the props to be set down (0: all of them) is scored on as
    // many props as it asks, those with the most points inside their zones: the points of those
    // inside, and all of their points.
    void SetPlacementsAsked(std::int32_t count);
    std::int32_t GetPlacementsAsked() const { return placementsAsked_; }
    void CountAskedPoints(std::int32_t& inside, std::int32_t& total) const;

    std::int32_t GetLastId() const { return lastId_; }
    const std::vector<std::unique_ptr<qwHandledModel>>& GetHandledModels() const { return models_; }
    const qwHandledModel* GetHandledModel(std::int32_t id) const;
    const std::vector<std::unique_ptr<qwPlacementZone>>& GetPlacementZones() const { return zones_; }

private:
    // The prop's object while the level still holds it.
    PhysicalObject* LiveObject(const qwHandledModel& model) const;
    std::int32_t PointsInZones(const qwHandledModel& model) const;
    // The prop comes loose and pays its loose damage, once; a career job counts it as a mistake.
    void KnockLoose(qwHandledModel& model);
    // Whether the contact is part of a push long enough to knock the pinned prop loose: the other
    // body is a machine whose driver holds its throttle, pressing on the prop from the side.
    bool PushedLongEnough(qwHandledModel& model, kit::RigidBody& other, float pushedUp);

    qwLevel* level_; // the owner
    std::vector<std::unique_ptr<qwHandledModel>> models_;
    float damagePotential_ = 0.0f;
    std::int32_t lastId_ = kFirstId - 1;
    float damage_ = 0.0f;
    std::vector<std::unique_ptr<qwPlacementZone>> zones_;
    std::int32_t placementsAsked_ = 0;
};
