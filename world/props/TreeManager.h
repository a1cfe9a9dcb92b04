#pragma once
// The trees of the loaded jobsites. A breakable tree has an invisible box in the physics world;
// when a vehicle of the current level drives into it the tree breaks: the vehicle is slowed, the
// billboard shows the stump, a copy of the tree falls over for a second, a breaking sound plays,
// and the scoring counts it. Records are kept by index (the box's collision callbacks carry it):
// a record whose level is destroyed is emptied in place, so the other indices stay valid.
//
// A static manager built after the level manager; the level manager updates it every frame with
// the clamped time and clears it when the jobsite is left, the application at shutdown.
// Single-threaded: hits arrive from inside the physics step, before the frame's update.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/math/qwColor.h"
#include "render/math/qwVector3.h"
#include "services/base/qwSingleton.h"

class PhysicalObject;
class qwBillboard;
class qwLevel;
class qwMesh;
struct CollisionEvent;

namespace kit {
class RigidBody;
}

class TreeManager : public qwSingleton<TreeManager>
{
public:
    struct Tree
    {
        qwVector3 position;
        float size = 0.0f;
        bool breakable = false;
        std::string texture;
        qwBillboard* billboard = nullptr; // the level's, under its alpha sorter
        PhysicalObject* box = nullptr;    // the level's; null for a tree that cannot break
        float damage = 0.0f;
        bool justBroken = false;
        bool broken = false;
        qwMesh* fallingQuad = nullptr; // one reference; under the level's scene root while it falls
        float fallTime = 0.0f;
        float fallSide = 0.0f;
        qwLevel* level = nullptr;
        // The falling quad's corners as last written (0 and 1 the bottom edge).
        qwVector3 corners[4];
        std::uint32_t colour = 0;
    };

    static constexpr int kBreakSoundCount = 4;
    // The vehicle's speed drops by (size clamped to these) / 5 x kBrake m/s.
    static constexpr float kSmallest = 0.5f;
    static constexpr float kLargest = 5.0f;
    static constexpr float kBrake = 75.0f;
    // Radians per second the falling quad turns; it falls for one second.
    static constexpr float kFallRate = 3.14f;

    TreeManager();
    virtual ~TreeManager();
    TreeManager(const TreeManager&) = delete;
    TreeManager& operator=(const TreeManager&) = delete;

    // Appends a record of the level's tree; every primitive of the box gets a collision callback
    // that carries the record's index.
    bool AddTree(qwLevel& level, const qwVector3& position, float size, bool breakable, const std::string& texture,
                 qwBillboard* billboard, PhysicalObject* box, float damage);
    bool OnTreeHit(std::int32_t index, const CollisionEvent& event);
    // The falling quads; only with a current level.
    void Update(float dt);
    void Clear();
    // Every broken tree of every level.
    int GetBrokenCount() const;
    float GetBrokenDamage() const;
    // Whether one of the current level's vehicles owns the body.
    bool IsVehicleBody(const kit::RigidBody* body) const;
    // The level is going: its records are emptied and their quads released.
    void ForgetLevel(const qwLevel& level);

    const std::vector<std::unique_ptr<Tree>>& GetTrees() const { return trees_; }
    // The number of the break sound played last, process-wide; -1 before the first.
    static int GetLastBreakSound();
    static void ResetLastBreakSound();
    // A texture name with its extension (the last four characters) turned into the stump's.
    static std::string BrokenTexture(const std::string& texture);

private:
    void MakeFallingQuad(Tree& tree);
    void WriteQuad(Tree& tree);
    void DropQuad(Tree& tree);

    std::vector<std::unique_ptr<Tree>> trees_; // null where a destroyed level's tree was
    std::string breakSounds_[kBreakSoundCount];
};
