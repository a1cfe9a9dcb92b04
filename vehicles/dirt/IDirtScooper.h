#pragma once
// The dirt-handling half of the machines that dig or carry dirt (the dump truck, the scoop loader,
// the excavator and the bulldozer): a second base of those kinds. Its scoop points cut the ground
// and fill the load, clumps that enter its scoop zone are picked up, a tipped scoop pours the load
// out as clumps, and a mound in the scoop shows the load. Its world work goes through the vehicle
// world services, answered from the machine's own level. Scripts reach it from a vehicle through
// DirtScooperOf.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "render/math/Matrix.h"
#include "render/math/qwVector3.h"
#include "vehicles/dirt/ScooperLoadMesh.h"

class Physics;
class PhantomHandler;
class PhysicsBody;
class QM_File;
class qw3DObject;
class qwVehicle;

namespace kit {
class Primitive;
} // namespace kit

// What a machine hands its scooper after loading. The pointers are the machine's: the scooper
// keeps them while it lives and the machine releases the scooper before they go.
struct ScooperSetup
{
    qwVehicle* vehicle = nullptr;       // the machine; without one the scooper has no world
    qw3DObject* renderObject = nullptr; // the node the load hangs under
    PhysicsBody* scoopBody = nullptr;
    kit::Primitive* scoopZone = nullptr; // a phantom primitive, or none
    QM_File* modelFile = nullptr;        // its attachment points are read
    qwVector3 tipVector;                 // in the scoop body's frame
    float capacity = 0.0f;
    float pourFactor = 0.0f;
    float tipThreshold = 0.0f;
    std::optional<ScooperSettings> settings; // none: no load mesh
    int scoopPointCount = 0;
    // A pusher (the blade) has no dump points, digs whatever its load and never dumps.
    int pusher = 0;
    // While set, digging does not ask whether the scoop points downwards.
    bool tipTestOff = true;

    bool operator==(const ScooperSetup&) const = default;
};

class IDirtScooper
{
public:
    static constexpr int kEdgePointCount = 8;
    static constexpr int kDumpPointCount = 2;
    // A scoop point count beyond any model's; larger counts are cut to it.
    static constexpr int kMaxScoopPoints = 64;
    // Each poured or picked-up clump carries this much load.
    static constexpr float kClumpLoad = 0.75f;
    // Loaded and clear of the ground this long before the first pour.
    static constexpr float kDumpWait = 2.0f;
    // A scoop point this close above the ground still blocks pouring.
    static constexpr float kDumpClearance = 0.2f;
    // With the tip test on, the tip vector's world y must reach this to dig.
    static constexpr float kDigTipY = 0.075f;

    IDirtScooper() = default;
    IDirtScooper(const IDirtScooper&) = delete;
    IDirtScooper& operator=(const IDirtScooper&) = delete;

    // The machine's constructor calls it first: no points, no load, no watcher.
    void Reset();
    // Keeps the record, reads the scoop's points from the model file into the scoop body's frame
    // (a missing point stays at the origin), hangs the load mound under the render object with its
    // outline in that object's frame, and starts watching the scoop zone.
    void Setup(const ScooperSetup& setup);
    // The same from positional values: three numbers are capacity, pour factor and tip threshold.
    void Setup(qwVehicle* vehicle, qw3DObject* renderObject, PhysicsBody* scoopBody, kit::Primitive* scoopZone,
               QM_File* modelFile, const qwVector3& tipVector, float capacity, float pourFactor, float tipThreshold,
               const ScooperSettings* settings, int scoopPointCount, int pusher, bool tipTestOff);
    // Every frame of the machines that dig: scoop points under the ground dig it and fill the load.
    void Dig();
    void Dig(float dt) { Dig(); }
    // Every frame of the four machines: a loaded scoop clear of the ground and tipped pours.
    void Dump(float dt);
    // Turns rate x dt of load into clumps of kClumpLoad falling between the dump points.
    void Pour(float rate, float dt);
    // The load changes by delta, within 0 and the capacity, and the mound follows.
    void AddLoad(float delta);
    // The mound shows load / capacity.
    void UpdateLoadMesh();
    // The scoop zone's watcher: on an entering event every clump inside the zone is picked up.
    void OnScoopZoneEvent(int direction);
    // A clump that fits adds its load and leaves the world; one that does not fit stays.
    void PickUpClump(kit::Primitive* clump);
    // The machine's destructor calls it: the zone is no longer watched and the points go. The
    // machines are counted objects with a Release of their own, so they call it by its full name.
    void Release();

    float GetDirtAmount() const { return load_; }
    // The load becomes the value within 0 and the capacity (NaN counts as 0).
    void SetDirtAmount(float value);

    // ---- What the scooper was given and did ----
    const ScooperSetup& GetScooperSetup() const { return setup_; }
    bool IsSetUp() const { return setUp_; }
    bool IsWatchingZone() const { return watchedZone_ != nullptr; }
    const std::vector<qwVector3>& GetEdgePoints() const { return edgePoints_; }
    const std::vector<qwVector3>& GetDumpPoints() const { return dumpPoints_; }
    const std::vector<qwVector3>& GetScoopPoints() const { return scoopPoints_; }
    // Where the scoop points were at the last Dig.
    const std::vector<qwVector3>& GetWorldScoopPoints() const;
    // The dump points in world space now (none for a pusher or without a scoop body).
    std::vector<qwVector3> GetWorldDumpPoints() const;
    // The tip vector turned into world space by the scoop body now.
    qwVector3 GetWorldTipVector() const;
    ScooperLoadMesh* GetLoadMesh() const { return loadMesh_; }
    float GetDumpTimer() const { return dumpTimer_; }
    float GetPourAccumulator() const { return pourAccumulator_; }
    int GetDigCount() const { return digCount_; }
    int GetDumpCount() const { return dumpCount_; }
    // The order of the last calls among all of this scooper's Dig and Dump calls (0: none yet).
    std::uint64_t GetLastDigOrder() const { return lastDig_; }
    std::uint64_t GetLastDumpOrder() const { return lastDump_; }

protected:
    // Only the machines are destroyed, and they release their scooper first.
    ~IDirtScooper() = default;

private:
    void ReadPoint(const char* name, qwVector3& out) const;
    bool ReadPointInNode(const char* name, qwVector3& out) const;
    void StopWatching();
    void DropLoadMesh();
    // The machine, when it stands in a level with a built terrain.
    qwVehicle* GroundedVehicle() const;
    // Whether the box around the scoop points, placed by the frame, stands clear above the highest
    // ground under it: then no point can dig. False whenever in doubt.
    bool ClearOfGround(qwVehicle& vehicle, const math::Matrix& frame) const;

    ScooperSetup setup_;
    bool setUp_ = false;
    float load_ = 0.0f;
    std::vector<qwVector3> edgePoints_;
    std::vector<qwVector3> dumpPoints_;
    std::vector<qwVector3> scoopPoints_;
    // Worked out from digFrame_ when first asked after a Dig: a scoop clear of the ground needs
    // them only when something reads them.
    mutable std::vector<qwVector3> worldScoopPoints_;
    mutable bool worldPointsStale_ = false;
    math::Matrix digFrame_;
    // The box around the scoop points in the scoop body's frame.
    qwVector3 boxCentre_, boxHalf_;
    ScooperLoadMesh* loadMesh_ = nullptr;
    float dumpTimer_ = 0.0f;
    // Load poured but not yet a whole clump; each scooper keeps its own.
    float pourAccumulator_ = 0.0f;
    // The zone watched and the handler and physics that hold the watch: a world made anew since
    // then took the watch with it.
    kit::Primitive* watchedZone_ = nullptr;
    PhantomHandler* watchHandler_ = nullptr;
    const Physics* watchPhysics_ = nullptr;
    // The world's touching pairs as the zone reads them, kept between events.
    std::vector<std::pair<kit::Primitive*, kit::Primitive*>> zonePairs_;
    int digCount_ = 0;
    int dumpCount_ = 0;
    std::uint64_t calls_ = 0;
    std::uint64_t lastDig_ = 0;
    std::uint64_t lastDump_ = 0;
};

// The scooper of a machine that carries dirt, or null for every other kind (and for null).
IDirtScooper* DirtScooperOf(qwVehicle* vehicle);
