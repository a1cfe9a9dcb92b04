#pragma once
// The dirt-handling half of the machines that dig or carry dirt (the dump truck, the scoop loader,
// the excavator and the bulldozer): a second base of those kinds that knows the points of the scoop
// in its body's frame, watches the scoop zone and keeps the load. Scripts reach it from a vehicle
// through DirtScooperOf. For now it digs and pours nothing: Dig and Dump count their calls, so the
// machines' frames can be checked, and the load only changes through SetDirtAmount.

#include <cstdint>
#include <optional>
#include <vector>

#include "render/math/qwVector3.h"

class Physics;
class PhantomHandler;
class PhysicsBody;
class QM_File;
class qw3DObject;
class qwVehicle;

namespace kit {
class Primitive;
} // namespace kit

// How the load is shown: the grid spacing of the mound (metres), the (empty, full) pairs of its
// ellipse's extents along the load surface's two sides (fractions of the side lengths), the
// (empty, full) mound heights (metres), and whether the ground outside the ellipse fades out.
struct ScooperSettings
{
    float gridSpacing = 0.1f;
    float firstExtentEmpty = 0.5f;
    float firstExtentFull = 1.0f;
    float secondExtentEmpty = 0.0f;
    float secondExtentFull = 0.5f;
    float moundHeightEmpty = 0.5f;
    float moundHeightFull = 1.0f;
    bool fade = false;

    bool operator==(const ScooperSettings&) const = default;
};

// What a machine hands its scooper after loading. The pointers are the machine's: the scooper
// keeps them while it lives and the machine releases the scooper before they go.
struct ScooperSetup
{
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

    IDirtScooper() = default;
    IDirtScooper(const IDirtScooper&) = delete;
    IDirtScooper& operator=(const IDirtScooper&) = delete;

    // The machine's constructor calls it first: no points, no load, no watcher.
    void Reset();
    // Keeps the record, reads the scoop's points from the model file into the scoop body's frame
    // (a missing point stays at the origin) and starts watching the scoop zone.
    void Setup(const ScooperSetup& setup);
    // The same from positional values: three numbers are capacity, pour factor and tip threshold.
    void Setup(qw3DObject* renderObject, PhysicsBody* scoopBody, kit::Primitive* scoopZone, QM_File* modelFile,
               const qwVector3& tipVector, float capacity, float pourFactor, float tipThreshold,
               const ScooperSettings* settings, int scoopPointCount, int pusher, bool tipTestOff);
    // Every frame of the machines that dig.
    void Dig();
    void Dig(float dt) { Dig(); }
    // Every frame of the four machines.
    void Dump(float dt);
    // The machine's destructor calls it: the zone is no longer watched and the points go. The
    // machines are counted objects with a Release of their own, so they call it by its full name.
    void Release();

    float GetDirtAmount() const { return load_; }
    // The load becomes the value within 0 and the capacity.
    void SetDirtAmount(float value);

    // ---- What the scooper was given and did ----
    const ScooperSetup& GetScooperSetup() const { return setup_; }
    bool IsSetUp() const { return setUp_; }
    bool IsWatchingZone() const { return watchedZone_ != nullptr; }
    const std::vector<qwVector3>& GetEdgePoints() const { return edgePoints_; }
    const std::vector<qwVector3>& GetDumpPoints() const { return dumpPoints_; }
    const std::vector<qwVector3>& GetScoopPoints() const { return scoopPoints_; }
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
    void StopWatching();

    ScooperSetup setup_;
    bool setUp_ = false;
    float load_ = 0.0f;
    std::vector<qwVector3> edgePoints_;
    std::vector<qwVector3> dumpPoints_;
    std::vector<qwVector3> scoopPoints_;
    // The zone watched and the handler and physics that hold the watch: a world made anew since
    // then took the watch with it.
    kit::Primitive* watchedZone_ = nullptr;
    PhantomHandler* watchHandler_ = nullptr;
    const Physics* watchPhysics_ = nullptr;
    int digCount_ = 0;
    int dumpCount_ = 0;
    std::uint64_t calls_ = 0;
    std::uint64_t lastDig_ = 0;
    std::uint64_t lastDump_ = 0;
};

// The scooper of a machine that carries dirt, or null for every other kind (and for null).
IDirtScooper* DirtScooperOf(qwVehicle* vehicle);
