#pragma once
// What a vehicle needs of the jobsite it drives on: the terrain its hold pins it to, a place for the
// objects it makes (a crane's cable), its cab interior, exhaust smoke and the graphic detail. The
// world fills one in and installs it; this base answers as if there were no jobsite at all. Each
// operation takes the calling vehicle, so the world can answer from that vehicle's level.

#include "render/math/qwVector3.h"

#include <string>

class GameObject;
class PhysicalObject;
class qw3DObject;
class qwVehicle;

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
    // The player's graphic detail setting; 0 is the lowest.
    virtual int GraphicDetail() { return 0; }
};

// Installs the world's services (not owned; it must outlive its installation); null puts back the
// base, which answers null, false or 0.
void SetVehicleWorldServices(VehicleWorldServices* services);
// The installed services, or the base.
VehicleWorldServices& GetVehicleWorldServices();
