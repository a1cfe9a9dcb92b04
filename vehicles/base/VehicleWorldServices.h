#pragma once
// What a vehicle needs of the jobsite it drives on: the terrain its hold pins it to, a place for the
// objects it makes (a crane's cable), its cab interior, exhaust smoke, the graphic detail, and the
// ground, loose dirt and load mound of the machines that scoop. The
// world fills one in and puts it in the vehicles' environment (vehicles/base/VehicleEnvironment.h);
// this base answers as if there were no jobsite at all. Each
// operation takes the calling vehicle, so the world can answer from that vehicle's level.

#include "render/math/qwVector3.h"
#include "vehicles/dirt/ScooperLoadMesh.h"

#include <limits>
#include <string>

class GameObject;
class PhysicalObject;
class qw3DObject;
class qwVehicle;

namespace kit {
class Primitive;
} // namespace kit

class VehicleWorldServices
{
public:
    virtual ~VehicleWorldServices() = default;

    // The level's "Terrain" object, or null.
    virtual PhysicalObject* FindTerrain(qwVehicle& vehicle) { return nullptr; }
    // Hands the object to the level (which takes a reference); with intoScene its model goes under
    // the level's scene root. False without a level.
    virtual bool AddObject(qwVehicle& vehicle, GameObject* object, bool intoScene) { return false; }
    // A new, empty cab interior with no reference taken yet; the vehicle takes the one it keeps.
    virtual qw3DObject* CreateInterior(qwVehicle& vehicle) { return nullptr; }
    // Builds the interior's model from the file under the interior object.
    virtual bool LoadInterior(qwVehicle& vehicle, qw3DObject* interior, const std::string& modelPath) { return false; }
    // Starts an exhaust-smoke emitter of count puffs at the position, moving at the velocity; a and
    // b are the emitter's two direction vectors.
    virtual void SpawnSmoke(int count, const qwVector3& position, const qwVector3& velocity, const qwVector3& a,
                            const qwVector3& b)
    {
    }
    // The player's graphic detail setting: 0 low, 1 medium, 2 high (the default, as the
    // application's own and the world's).
    virtual int GraphicDetail() { return 2; }

    // ---- Dirt (the scooping machines) ----
    // Whether the vehicle's level has a built terrain; the other ground questions need one.
    virtual bool HasBuiltTerrain(qwVehicle& vehicle) { return false; }
    virtual float TerrainHeight(qwVehicle& vehicle, float x, float z) { return 0.0f; }
    // No TerrainHeight over the rectangle from (minX, minZ) to (maxX, maxZ) is above it; a digger
    // clear of it asks nothing point by point. Without an answer, infinite: always ask.
    virtual float TerrainCeiling(qwVehicle& vehicle, float minX, float minZ, float maxX, float maxZ)
    {
        return std::numeric_limits<float>::infinity();
    }
    // Lowers the ground under the point by up to depth metres; what it actually removed.
    virtual float DigTerrain(qwVehicle& vehicle, const qwVector3& point, float depth) { return 0.0f; }
    // The level drops one clump of dirt at the point at its next update.
    virtual void QueueDirt(qwVehicle& vehicle, const qwVector3& point) {}
    // Whether the primitive is the first primitive of one of the level's live dirt clumps.
    virtual bool IsClumpPrimitive(qwVehicle& vehicle, const kit::Primitive* primitive) { return false; }
    // Takes that clump out of the world with its pick-up puff.
    virtual void PickUpClump(qwVehicle& vehicle, const kit::Primitive* primitive) {}
    // One falling-dirt effect of count emissions.
    virtual void SpawnFallingDirt(const std::string& texture, int effect, int count, const qwVector3& position,
                                  const qwVector3& velocity, const qwVector3& velocitySpread)
    {
    }
    // A load mound hung under the node with the outline in the node's frame, generated empty and
    // hidden; the caller holds it until it calls Detach. Null without a level.
    virtual ScooperLoadMesh* CreateLoadMesh(qwVehicle& vehicle, qw3DObject* node, const LoadOutline& outline,
                                            const ScooperSettings& settings)
    {
        return nullptr;
    }
};
