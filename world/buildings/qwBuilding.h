#pragma once
// A demolition building: the piece models a level script snaps together at load time (ordinary
// parts and supports), what breaks them when something runs into them, the crash sounds, the
// building zone the pieces should land in and the measures the mission scoring reads.
//
// A building is a level object; its parts are the level's static parts and are deleted with the
// level. The building keeps plain pointers to them and is told (ForgetPart) when the level lets
// one go before the end. Its contact handlers are registered through the level, which removes
// them with the parts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/GameObject.h"
#include "render/math/qwVector3.h"

class PhysicalObject;
class qwLevel;
class qwParts;

namespace kit {
class Primitive;
class RigidBody;
} // namespace kit

// A phantom event as the building's handlers see it.
struct BuildingPhantomEvent
{
    PhysicalObject* object1 = nullptr;
    PhysicalObject* object2 = nullptr;
    bool phantom1 = false;
    bool phantom2 = false;
    kit::Primitive* primitive1 = nullptr;
    kit::Primitive* primitive2 = nullptr;
};

struct CollisionEvent;

class qwBuilding : public GameObject
{
public:
    static constexpr const char* kCrashSounds[6] = {"Sounds\\building_crash0.wav", "Sounds\\building_crash1.wav",
                                                    "Sounds\\building_crash3.wav", "Sounds\\building_crash4.wav",
                                                    "Sounds\\building_crash5.wav", "Sounds\\building_crash6.wav"};
    static constexpr float kCrashCooldown = 0.85f;
    static constexpr float kDegreesToRadians = 0.017453289f;
    // Hitter slowing: a piece's mass counts up to this much.
    static constexpr float kMaxSlowingMass = 25.0f;

    struct PieceArgs
    {
        std::string modelFile;
        std::string name;
        std::string toPiece;
        std::string toPoint;
        std::string fromPoint;
        float angle = 0.0f; // degrees
        float value = 0.0f;
        std::string altTexture;
        bool edgeDetection = true;
        bool attachToSupports = false;
        bool isSupport = false;
    };

    qwBuilding(const qwVector3& position, float yaw, qwLevel* level);
    ~qwBuilding() override;

    void Update(float dt) override;

    // Loads the model as a part and snaps its FROM point onto the TO point of a part already
    // placed (the first part onto the ground at the building's position). Null when the part was
    // refused (the reason goes to the debugger output) or the arguments are not finite.
    qwParts* AddBuildingPiece(const PieceArgs& args);
    void AttachSupports();
    // A null zone still makes this a zone building.
    void SetBuildingZone(kit::RigidBody* zone);
    // The level lets the part go: it leaves every list.
    void ForgetPart(const PhysicalObject* part);

    qwParts* FindPartByBody(const kit::RigidBody* body) const;
    qwParts* FindPartByPrimitive(const kit::Primitive* primitive) const;
    qwParts* FindSupportByBody(const kit::RigidBody* body) const;
    bool IsVehicleBody(const kit::RigidBody* body) const;

    // ---- Contact handlers ----
    void OnPhantomContact(std::int32_t pieceId, const BuildingPhantomEvent& event);
    void OnCollision(const CollisionEvent& event);
    void OnSupportContact(const BuildingPhantomEvent& event);
    void OnZoneContact(int direction, const BuildingPhantomEvent& event);
    // Every broken piece that lies in one of the building's zones has reached it, whether or not
    // the zone saw it come in: a piece already inside when it broke free makes no new overlap.
    void RecordBrokenPiecesInZone();

    // ---- Measures ----
    float GetDamage() const;
    std::int32_t CountPiecesInZone() const;
    std::int32_t CountTargetPieces() const;
    std::int32_t CountUnsafePieces() const;
    std::int32_t CountStrayBrokenPieces() const;
    bool IsDown() const;

    // ---- Accessors ----
    qwParts* GetPart(std::int32_t index) const;
    std::int32_t GetPartCount() const { return static_cast<std::int32_t>(parts_.size()); }
    const std::vector<qwParts*>& GetParts() const { return parts_; }
    const std::vector<qwParts*>& GetSupports() const { return supports_; }
    qwParts* GetFirstPart() const { return firstPart_; }
    const qwVector3& GetPosition() const { return position_; }
    float GetYaw() const { return yaw_; }
    qwLevel* GetLevel() const { return level_; }
    bool HasBuildingZone() const { return hasBuildingZone_; }

private:
    // A crash sound unless one played within the cooldown.
    void Crash();
    // The steps of AddBuildingPiece after the part is loaded: where its FROM point goes (false,
    // said, for a TO piece or point that is not there), turning and moving it there, and the
    // watchers on its pieces.
    bool FindTarget(const PieceArgs& args, qwVector3& target) const;
    void PlacePiece(qwParts& part, const PieceArgs& args, const qwVector3& target) const;
    void WatchPieces(qwParts& part, const PieceArgs& args);
    template <class Count> std::int32_t CountPieces(Count count) const;

    std::vector<qwParts*> parts_;
    std::vector<qwParts*> supports_;
    qwVector3 position_;
    float yaw_ = 0.0f;
    qwLevel* level_ = nullptr;
    qwParts* firstPart_ = nullptr;
    float crashCooldown_ = 0.0f;
    bool hasBuildingZone_ = false;
    std::vector<kit::RigidBody*> zones_; // the level's zone bodies, of the physics world below
    std::uint64_t zonesGeneration_ = 0;
    // The handlers registered on the parts hold it weakly: a building gone before its parts is
    // never called.
    std::shared_ptr<qwBuilding*> alive_;
};
