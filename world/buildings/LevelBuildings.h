#pragma once
// A level's demolition buildings: the buildings the scripts assemble piece by piece (each one of
// the level's objects), the current one the pieces go to with the texture and detection flags
// they take, the building zones, and the safety and accuracy measures the mission scoring reads.
// Part of the level (qwLevel holds one); it adds its buildings and zone bodies through the level.

#include <string>
#include <vector>

#include "render/math/qwVector3.h"

class GameObject;
class PhysicalObject;
class qwBuilding;
class qwLevel;

namespace kit {
class RigidBody;
} // namespace kit

class LevelBuildings
{
public:
    explicit LevelBuildings(qwLevel& level) : level_(level) {}
    LevelBuildings(const LevelBuildings&) = delete;
    LevelBuildings& operator=(const LevelBuildings&) = delete;

    qwBuilding* Create(float x, float z, float angle);
    void AddPiece(const std::string& modelFile, const std::string& name, const std::string& toPiece,
                  const std::string& toPoint, const std::string& fromPoint, float angle, float value);
    void AddSupport(const std::string& modelFile, const std::string& name, const std::string& toPiece,
                    const std::string& toPoint, const std::string& fromPoint, float angle);
    void UseAltTexture(const std::string& texture) { altTexture_ = texture; }
    const std::string& AltTexture() const { return altTexture_; }
    void EnableEdgeDetection(bool on) { edgeDetection_ = on; }
    void EnableSupportDetection(bool on) { supportDetection_ = on; }
    void AttachSupports();
    void DisableAllCollisions();
    void AddZone(int id, const qwVector3& size, const qwVector3& position);
    const std::vector<kit::RigidBody*>& Zones() const { return zones_; }
    qwBuilding* Current() const { return current_; }
    const std::vector<qwBuilding*>& All() const { return buildings_; }

    void SetMaxModelsHit(int count) { maxModelsHit_ = count; }
    int MaxModelsHit() const { return maxModelsHit_; }
    float HitSafetyScore() const;
    float DemolitionSafetyScore() const;
    float DemolitionAccuracy() const;
    bool AllDown() const;

    // A building leaving the level's objects, or a part of one leaving its physical objects.
    void Forget(const GameObject* object);
    void ForgetPart(PhysicalObject* part);
    // The buildings, the zones and the texture waiting for the next piece go; the flags and the
    // hit allowance stay as the scripts set them.
    void Reset();

private:
    qwLevel& level_;
    std::vector<qwBuilding*> buildings_; // also among the level's objects
    qwBuilding* current_ = nullptr;
    std::string altTexture_;
    bool edgeDetection_ = true;
    bool supportDetection_ = false;
    std::vector<kit::RigidBody*> zones_; // also the level's zone bodies
    int maxModelsHit_ = 10;
};
