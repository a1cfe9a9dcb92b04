#pragma once
// The hook crane: its cable carries the body "hook", whose phantom primitive "hook" catches a load
// that touches it. The load hangs from a short stiff cable until "Disengage Hook" or a script lets
// it go. Made by the vehicle factory under "CraneHook".

#include <cstdint>
#include <memory>
#include <string>

#include "platform/physics/RigidBody.h"
#include "vehicles/cranes/Crane.h"

class PhysicalObject;

namespace kit {
class ConstraintGroup;
class DistanceConstraint;
} // namespace kit

// A load on the hook: ten times heavier while it hangs there, its own mass given back exactly when
// it is let go.
class HookedLoad
{
public:
    static constexpr float kMassFactor = 10.0f;

    explicit HookedLoad(kit::RigidBody& body);
    // Gives the body its mass back.
    void Restore();

    kit::RigidBody* GetBody() const { return body_; }
    float GetMass() const { return mass_; }

private:
    kit::RigidBody* body_; // not owned; the crane listens for its removal
    float mass_;
};

class CraneHook : public Crane, private kit::BodyListener
{
public:
    // A load let go cannot be caught again before this much free time has passed.
    static constexpr float kRehookTime = 5.0f;
    static constexpr float kCableLength = 0.5f;
    // The model file name of a hook crane: two hook cranes never catch each other.
    static constexpr const char* kModelName = "Resources/CraneHook/CraneHook";

    static const qwTypeRecord& TypeRecord();

    CraneHook();
    ~CraneHook() override;

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;

    // The crane's frame; the hook's swing, and the load's while one hangs there, damped.
    void Update(float dt) override;
    // 1 while a load hangs on the hook, -1 otherwise.
    int GetHookStatus() override;
    // Both arguments are ignored; true when a load was let go.
    bool Unhook(std::int32_t a, std::int32_t b) override;
    void WireControls();

    // The watcher of the hook's phantom: catches the first load among all the hook overlaps that it
    // may catch, whichever contact was reported.
    void OnHookContact(int direction, std::int32_t otherType, PhysicalObject* object1, PhysicalObject* object2);

    const HookedLoad* GetHookedLoad() const { return hooked_.get(); }
    const HookedLoad* GetLastReleased() const { return lastReleased_.get(); }
    float GetTimeSinceRelease() const { return timeSinceRelease_; }
    kit::DistanceConstraint* GetHookConstraint() const { return constraint_; }
    // Null once the world that made it is gone or was reset.
    kit::ConstraintGroup* GetHookGroup() const;
    // The hook's attach point in the frame of the "hook" body.
    const qwVector3& GetHookPoint() const { return hookPoint_; }
    const SoundWizard::SWHandle& GetAttachSound() const { return attachSound_; }
    const SoundWizard::SWHandle& GetReleaseSound() const { return releaseSound_; }

private:
    // A load's body destroyed while it hangs: the hook lets go without touching it.
    void OnBodyRemoved(kit::RigidBody& body) override;
    // Whether the body may be caught now: it moves, was not just let go, and belongs to an object
    // that is no hook crane and has a hook point; where it then hangs from, in its own frame.
    bool MayCatch(kit::RigidBody& load, qwVector3& loadPoint) const;
    // Takes out the joint a destroyed load left broken.
    void DropBrokenConstraint();
    kit::RigidBody* HookBody() const;

    std::unique_ptr<HookedLoad> hooked_;
    std::unique_ptr<HookedLoad> lastReleased_;
    float timeSinceRelease_ = 0.0f;
    kit::DistanceConstraint* constraint_ = nullptr; // the group's
    kit::DistanceConstraint* broken_ = nullptr;     // the group's; its load is gone
    mutable PhysicsBody* hookBody_ = nullptr;       // "hook", found once
    // The world's environment's, for the crane's life: emptied and taken out, never deleted.
    kit::ConstraintGroup* group_ = nullptr;
    uint64_t groupGeneration_ = 0;            // the world it belongs to
    kit::Primitive* hookPrimitive_ = nullptr; // the hook body's
    qwVector3 hookPoint_;
    SoundWizard::SWHandle attachSound_;
    SoundWizard::SWHandle releaseSound_;
};
