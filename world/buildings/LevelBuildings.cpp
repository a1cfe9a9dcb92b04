// The level's building operations: buildings and their pieces as the scripts assemble them, the
// building zones, switching the pieces' mutual collisions off, and the measures of the buildings
// and trees that the mission scoring reads.

#include "world/buildings/LevelBuildings.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"
#include "world/level/qwLevel.h"
#include "world/props/TreeManager.h"

// Returns null, adding nothing, when the level is destroyed, any argument is NaN or infinite, or
// the level refuses the object. The angle comes in degrees and y is fixed at 0. A building that is
// added becomes current: AddPiece, AddSupport and AttachSupports work on it until another is
// created or it is forgotten.
qwBuilding* LevelBuildings::Create(float x, float z, float angle)
{
    if (level_.IsDestroyed() || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(angle))
        return nullptr;
    qwRefPtr<qwBuilding> building(
        new qwBuilding(qwVector3(x, 0.0f, z), angle * qwBuilding::kDegreesToRadians, &level_));
    if (!level_.AddObject(building.Get(), true))
        return nullptr;
    buildings_.push_back(building.Get());
    current_ = building.Get();
    return building.Get();
}

namespace {

// What a placed piece and a support share: the model, its name and the points it joins by.
qwBuilding::PieceArgs Joined(const std::string& modelFile, const std::string& name, const std::string& toPiece,
                             const std::string& toPoint, const std::string& fromPoint, float angle)
{
    qwBuilding::PieceArgs args;
    args.modelFile = modelFile;
    args.name = name;
    args.toPiece = toPiece;
    args.toPoint = toPoint;
    args.fromPoint = fromPoint;
    args.angle = angle;
    return args;
}

} // namespace

// Without a current building the piece is dropped silently. The alternate texture is cleared
// either way, so a texture set for one piece never carries over to the next.
void LevelBuildings::AddPiece(const std::string& modelFile, const std::string& name, const std::string& toPiece,
                              const std::string& toPoint, const std::string& fromPoint, float angle, float value)
{
    if (current_) {
        qwBuilding::PieceArgs args = Joined(modelFile, name, toPiece, toPoint, fromPoint, angle);
        args.value = value;
        args.altTexture = altTexture_;
        args.edgeDetection = edgeDetection_;
        args.attachToSupports = supportDetection_;
        current_->AddBuildingPiece(args);
    }
    altTexture_.clear();
}

void LevelBuildings::AddSupport(const std::string& modelFile, const std::string& name, const std::string& toPiece,
                                const std::string& toPoint, const std::string& fromPoint, float angle)
{
    if (current_) {
        qwBuilding::PieceArgs args = Joined(modelFile, name, toPiece, toPoint, fromPoint, angle);
        // Supports never use edge detection, and they take neither the alternate texture nor a
        // value.
        args.edgeDetection = false;
        args.isSupport = true;
        current_->AddBuildingPiece(args);
    }
    altTexture_.clear();
}

void LevelBuildings::AttachSupports()
{
    if (current_)
        current_->AttachSupports();
}

void LevelBuildings::DisableAllCollisions()
{
    Physics* physics = Physics::GetInstance();
    if (level_.IsDestroyed() || !physics || !level_.Objects().SameWorld())
        return;
    // Every body present now joins one collision group: its members never touch each other, which
    // is what disabling every pair among them does, without a pair per two bodies. Bodies added
    // later are outside it and collide with them.
    std::set<kit::RigidBody*> bodies;
    std::vector<kit::Primitive*> primitives;
    for (const qwBuilding* building : buildings_)
        for (std::int32_t i = 0; i < building->GetPartCount(); ++i) {
            primitives.clear();
            building->GetPart(i)->ForEachPrimitive(primitives, true, true);
            for (kit::Primitive* primitive : primitives)
                if (primitive->GetRigidBody())
                    bodies.insert(primitive->GetRigidBody());
        }
    // With fewer than two bodies nothing could collide within the group, so no group is created.
    if (bodies.size() < 2)
        return;
    const std::uint32_t group = physics->CreateCollisionGroup();
    for (kit::RigidBody* body : bodies)
        physics->SetCollisionGroup(body, group);
}

// A negative id makes no zone body and sets every building's zone to null. Otherwise the new body
// becomes the zone of each building that exists now. If the body cannot be made, the buildings
// keep their zones.
void LevelBuildings::AddZone(int id, const qwVector3& size, const qwVector3& position)
{
    if (level_.IsDestroyed())
        return;
    kit::RigidBody* zone = nullptr;
    if (id >= 0) {
        zone = level_.CreateZoneBody(size, position);
        if (!zone)
            return;
        zones_.push_back(zone);
    }
    for (qwBuilding* building : buildings_)
        building->SetBuildingZone(zone);
}

// ---- Measures ----

float LevelBuildings::HitSafetyScore() const
{
    const TreeManager* trees = TreeManager::GetInstance();
    std::int64_t hits = trees ? trees->GetBrokenCount() : 0;
    // Each building's stray pieces count for 0.4 of a hit, truncated before the next is added.
    for (const qwBuilding* building : buildings_)
        hits += static_cast<std::int64_t>(0.4f * static_cast<float>(building->CountStrayBrokenPieces()));
    // With no hit limit the score is all or nothing: 100 with no hits, else 0.
    if (maxModelsHit_ == 0)
        return hits <= 0 ? 100.0f : 0.0f;
    // For example, a limit of 10, with 2 broken trees and one building with 7 stray pieces, gives
    // 2 + trunc(2.8) = 4 hits and a score of 60. More hits than the limit give a negative score.
    return (1.0f - static_cast<float>(hits) / static_cast<float>(maxModelsHit_)) * 100.0f;
}

float LevelBuildings::DemolitionSafetyScore() const
{
    float total = 0.0f;
    float unsafe = 0.0f;
    for (const qwBuilding* building : buildings_) {
        total += static_cast<float>(building->CountTargetPieces());
        unsafe += static_cast<float>(building->CountUnsafePieces());
    }
    // With no target pieces the score is 0, not 100. For example, 20 targets with 5 unsafe give
    // 75.
    return total != 0.0f ? (1.0f - unsafe / total) * 100.0f : 0.0f;
}

float LevelBuildings::DemolitionAccuracy() const
{
    if (buildings_.empty())
        return 0.0f;
    float total = 0.0f;
    float inside = 0.0f;
    for (const qwBuilding* building : buildings_) {
        total += static_cast<float>(building->CountTargetPieces());
        inside += static_cast<float>(building->CountPiecesInZone());
    }
    // For example, 8 of 10 target pieces inside the zone give 80.
    return total > 0.0f ? inside / total * 100.0f : 0.0f;
}

// With no buildings this answers true.
bool LevelBuildings::AllDown() const
{
    for (const qwBuilding* building : buildings_)
        if (!building->IsDown())
            return false;
    return true;
}

// ---- Lifetime ----

void LevelBuildings::Forget(const GameObject* object)
{
    // The match is by pointer, so an object that is not one of the buildings changes nothing.
    auto it = std::find(buildings_.begin(), buildings_.end(), object);
    if (it == buildings_.end())
        return;
    buildings_.erase(it);
    // Forgetting the current building clears current_, so later pieces and supports are dropped
    // until Create runs again.
    if (current_ == object)
        current_ = nullptr;
}

void LevelBuildings::ForgetPart(PhysicalObject* part)
{
    for (qwBuilding* building : buildings_)
        building->ForgetPart(part);
}

// Only the lists, the current building and the alternate texture are cleared. maxModelsHit_ and
// the edge and support detection settings keep their values.
void LevelBuildings::Reset()
{
    buildings_.clear();
    current_ = nullptr;
    zones_.clear();
    altTexture_.clear();
}
