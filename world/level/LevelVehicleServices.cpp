/*
 * Answers vehicles' questions about terrain, dirt, objects and effects. It first finds the
 * vehicle's level through LevelOf, then forwards to that level's terrain, dirt or objects. Smoke,
 * falling dirt and the detail setting go to the particle manager and the application, with no
 * level needed. When no level, terrain or dirt validator is found, each answer falls back to null,
 * false, 0 or nothing done. LevelPhysicsObjects hands the physics world's body lookups to the
 * level manager.
 */
#include "world/level/LevelVehicleServices.h"

#include "physics/PhysicalObject.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "vehicles/base/qwVehicle.h"
#include "world/base/WorldEnvironment.h"
#include "world/dirt/DirtClump.h"
#include "world/dirt/DirtLump.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"
#include "world/sky/qwInterior.h"
#include "world/terrain/qwTerrain.h"

namespace {

// A clump a scoop took waits for the next world step to go: no second scoop takes it again.
bool IsLiveClump(const MagicDirt& dirt, const kit::Primitive* primitive)
{
    // Only the dirt's own clump primitives count. After that, a clump already queued for removal
    // is excluded.
    if (!dirt.IsClumpPrimitive(primitive))
        return false;
    for (const DirtClump* clump : dirt.GetRemovals()) {
        const kit::RigidBody* body = clump->GetBody();
        // A queued clump is matched by its body's first primitive only; a body without primitives
        // or with no body is passed over.
        if (body && !body->GetPrimitives().empty() && body->GetPrimitives().front().get() == primitive)
            return false;
    }
    return true;
}

} // namespace

qwLevel* LevelVehicleServices::LevelOf(qwVehicle& vehicle) const
{
    qwLevel* current = levels_.GetCurrentLevel();
    PhysicsBody* first = vehicle.GetFirstBody();
    const kit::RigidBody* body = first ? first->GetRigidBody() : nullptr;
    // A vehicle with no first body, or a body with no rigid body yet, is still being built and
    // gets the current level.
    if (!body)
        return current;
    // The current level is tried first. The match must be the vehicle itself, not some other
    // object owning that body.
    if (current && current->FindObjectByBody(body) == &vehicle)
        return current;
    for (qwLevel* level : levels_.GetLoadedLevels())
        if (level->FindObjectByBody(body) == &vehicle)
            return level;
    // A body that no level owns falls back to the current level, which may itself be null.
    return current;
}

qwTerrain* LevelVehicleServices::BuiltTerrain(qwVehicle& vehicle) const
{
    qwLevel* level = LevelOf(vehicle);
    // Null when the level's terrain is not built; HasBuiltTerrain tests exactly this.
    return level ? level->Terrain().Built() : nullptr;
}

PhysicalObject* LevelVehicleServices::FindTerrain(qwVehicle& vehicle)
{
    qwLevel* level = LevelOf(vehicle);
    // Looked up by the object name, then cast: an object of that name that is not physical gives
    // null.
    return level ? dynamic_cast<PhysicalObject*>(level->FindObject("Terrain")) : nullptr;
}

bool LevelVehicleServices::AddObject(qwVehicle& vehicle, GameObject* object, bool intoScene)
{
    qwLevel* level = LevelOf(vehicle);
    return level && level->AddObject(object, intoScene);
}

void LevelVehicleServices::SpawnSmoke(int count, const qwVector3& position, const qwVector3& velocity,
                                      const qwVector3& spread, const qwVector3& unused)
{
    // Without a particle manager the smoke is dropped.
    if (ParticleManager* particles = ParticleManager::GetInstance())
        particles->SpawnSmoke(count, position, velocity, spread, unused);
}

int LevelVehicleServices::GraphicDetail()
{
    // Goes through the world environment, whose default application answers when none is bound.
    return WorldEnvironment::Get().App().GetGraphicDetail();
}

qw3DObject* LevelVehicleServices::CreateInterior(qwVehicle&)
{
    return new qwInterior();
}

bool LevelVehicleServices::LoadInterior(qwVehicle& vehicle, qw3DObject* interior, const std::string& modelPath)
{
    // An interior not made as a qwInterior fails the cast, and loading answers false.
    auto* cab = dynamic_cast<qwInterior*>(interior);
    return cab && cab->Load(modelPath, &vehicle);
}

float LevelVehicleServices::TerrainHeight(qwVehicle& vehicle, float x, float z)
{
    const qwTerrain* terrain = BuiltTerrain(vehicle);
    // Without a built terrain the height is 0.0f, the same as for ground at zero.
    return terrain ? terrain->GetHeight(x, z) : 0.0f;
}

float LevelVehicleServices::TerrainCeiling(qwVehicle& vehicle, float minX, float minZ, float maxX, float maxZ)
{
    const qwTerrain* terrain = BuiltTerrain(vehicle);
    return terrain ? terrain->GetCeiling(minX, minZ, maxX, maxZ) : 0.0f;
}

float LevelVehicleServices::DigTerrain(qwVehicle& vehicle, const qwVector3& point, float depth)
{
    qwTerrain* terrain = BuiltTerrain(vehicle);
    // Without a built terrain, 0.0f comes back and nothing is dug.
    return terrain ? terrain->Dig(point.x, point.y, point.z, depth) : 0.0f;
}

void LevelVehicleServices::QueueDirt(qwVehicle& vehicle, const qwVector3& point)
{
    if (qwLevel* level = LevelOf(vehicle))
        level->QueueDirt(point.x, point.y, point.z);
}

bool LevelVehicleServices::IsClumpPrimitive(qwVehicle& vehicle, const kit::Primitive* primitive)
{
    qwLevel* level = LevelOf(vehicle);
    // False when the level has no dirt validator, so no primitive counts as a clump.
    return level && level->Dirt().Validator() && IsLiveClump(*level->Dirt().Validator(), primitive);
}

void LevelVehicleServices::PickUpClump(qwVehicle& vehicle, const kit::Primitive* primitive)
{
    qwLevel* level = LevelOf(vehicle);
    // Nothing is picked up when there is no level or no validator.
    if (MagicDirt* dirt = level ? level->Dirt().Validator() : nullptr)
        dirt->PickUpByPrimitive(primitive);
}

void LevelVehicleServices::SpawnFallingDirt(const std::string& texture, int effect, int count,
                                            const qwVector3& position, const qwVector3& velocity,
                                            const qwVector3& velocitySpread)
{
    if (ParticleManager* particles = ParticleManager::GetInstance())
        particles->SpawnFallingDirt(texture, effect, count, position, velocity, velocitySpread);
}

ScooperLoadMesh* LevelVehicleServices::CreateLoadMesh(qwVehicle& vehicle, qw3DObject* node, const LoadOutline& outline,
                                                      const ScooperSettings& settings)
{
    qwLevel* level = LevelOf(vehicle);
    // Null when no level is found; otherwise the lump is made against that level.
    return level ? CreateDirtLump(*level, node, outline, settings) : nullptr;
}

PhysicalObject* LevelPhysicsObjects::FindObject(kit::RigidBody* body)
{
    // Delegated wholly to the level manager's lookup.
    return levels_.FindObjectByBody(body);
}
