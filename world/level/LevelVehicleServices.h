#pragma once
// The vehicles' and the physics world's view of the jobsite: each question is answered from the
// asking vehicle's level (the current level, then the loaded ones; a vehicle being built belongs to
// none yet and gets the current level). The level manager makes one of each and puts it in the
// vehicles' and the physics environment for its lifetime.

#include "physics/base/PhysicsEnvironment.h"
#include "vehicles/base/VehicleWorldServices.h"

class qwLevel;
class qwLevelMgr;
class qwTerrain;

class LevelVehicleServices final : public VehicleWorldServices
{
public:
    explicit LevelVehicleServices(qwLevelMgr& levels) : levels_(levels) {}

    PhysicalObject* FindTerrain(qwVehicle& vehicle) override;
    bool AddObject(qwVehicle& vehicle, GameObject* object, bool intoScene) override;
    void SpawnSmoke(int count, const qwVector3& position, const qwVector3& velocity, const qwVector3& spread,
                    const qwVector3& unused) override;
    int GraphicDetail() override;
    // The vehicle's reference is the interior's only one from its making.
    qw3DObject* CreateInterior(qwVehicle&) override;
    bool LoadInterior(qwVehicle& vehicle, qw3DObject* interior, const std::string& modelPath) override;

    bool HasBuiltTerrain(qwVehicle& vehicle) override { return BuiltTerrain(vehicle) != nullptr; }
    float TerrainHeight(qwVehicle& vehicle, float x, float z) override;
    float TerrainCeiling(qwVehicle& vehicle, float minX, float minZ, float maxX, float maxZ) override;
    float DigTerrain(qwVehicle& vehicle, const qwVector3& point, float depth) override;
    void QueueDirt(qwVehicle& vehicle, const qwVector3& point) override;
    bool IsClumpPrimitive(qwVehicle& vehicle, const kit::Primitive* primitive) override;
    void PickUpClump(qwVehicle& vehicle, const kit::Primitive* primitive) override;
    void SpawnFallingDirt(const std::string& texture, int effect, int count, const qwVector3& position,
                          const qwVector3& velocity, const qwVector3& velocitySpread) override;
    ScooperLoadMesh* CreateLoadMesh(qwVehicle& vehicle, qw3DObject* node, const LoadOutline& outline,
                                    const ScooperSettings& settings) override;

private:
    qwLevel* LevelOf(qwVehicle& vehicle) const;
    qwTerrain* BuiltTerrain(qwVehicle& vehicle) const;

    qwLevelMgr& levels_;
};

// The owners of the physics world's bodies are the level manager's objects.
class LevelPhysicsObjects final : public IPhysicsObjects
{
public:
    explicit LevelPhysicsObjects(qwLevelMgr& levels) : levels_(levels) {}

    PhysicalObject* FindObject(kit::RigidBody* body) override;

private:
    qwLevelMgr& levels_;
};
