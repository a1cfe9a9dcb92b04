#pragma once
// What the three cranes share: a telescopic boom (the slide "PrismaticLowerArm" and the hinge
// "Arm_Hinge"), a cab turning on "Cab_Hinge", four outriggers that steady the machine, a winch whose
// cable is the spring "Spring01" and is drawn by a separate level object, the crane commands with
// their sounds, and the statuses the mission scripts read. Never made by name: the kinds are.
// Every part is looked up by name when it is needed; a missing part makes its operation a no-op.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vehicles/base/qwVehicle.h"

class Cable;
class HingeController;
class PrismaticController;
class SpringNamedAction;
struct CollisionEvent;

namespace kit {
class Primitive;
class RigidBody;
} // namespace kit

class Crane : public qwVehicle
{
public:
    // The boom moves this far per frame for each unit of the command's amount, the winch this far.
    static constexpr float kExtendStep = 0.00066666666f;
    static constexpr float kWinchStep = 0.001f;
    static constexpr float kMaxCableLength = 15.0f;
    static constexpr int kOutriggers = 4;

    // The raising arm's motor speed and gain factor. One pair for every crane of the program: a
    // crane without a slide raises with whatever pair was stored last.
    struct ArmMotor
    {
        float speed = 0.0f;
        float gainFactor = 0.0f;
    };
    static ArmMotor GetArmMotor();
    // Tests start from a known pair.
    static void SetArmMotor(const ArmMotor& motor);

    explicit Crane(const std::string& modelPath);
    ~Crane() override;

    void Update(float dt) override;
    void StopSounds() override;
    void ResetControls() override;
    int GetArmStatus() override;
    int GetExtenderStatus() override;
    float GetCabRotation() override;
    int GetCableStatus() override;
    int GetOutriggerStatus() override;
    // The base's, by the pose of "crane_cab".
    qwVector3 GetCameraPoint() override;
    PhysicsBody* GetCabBody() override;

    // ---- Handlers ----
    bool ExtendArm(bool on, int amount);
    bool LiftArm(bool on, int amount);
    bool RotateCab(bool on, int amount);
    bool MoveOutriggers(bool on, int amount);
    bool WindCable(bool on, int amount);
    // Every collision of every outrigger primitive counts, whatever it hits; the hold zeroes the
    // count.
    bool OnOutriggerContact(const CollisionEvent& event, std::int32_t userValue);

    // ---- The cable ----
    // The level object that draws the winch cable, or null once the level took it back (or there
    // was no level to hand it to).
    Cable* GetCable() const { return cable_; }
    // The crane and the cable forget each other: the cable, left in the level, stops drawing.
    void ClearCable();

    // Takes the body's spin out at once and its drift from the boom tip over the next world step;
    // once a frame, so a swinging load settles while one carried along with the crane does not
    // hold it back. Without a winch the drift is the body's own. Null does nothing.
    void DampBody(kit::RigidBody* body) const;

    // ---- Parts and state ----
    HingeController* FindHinge(std::string_view name) const;
    PrismaticController* FindSlide() const;
    SpringNamedAction* FindWinch() const;
    // The swinging ball "wreckingball" of the ball cranes, or null.
    PhysicsBody* FindBall() const;
    bool IsExtendActive() const { return extendActive_; }
    int GetExtendAmount() const { return extendAmount_; }
    const SoundWizard::SWHandle& GetCabSound() const { return cabSound_; }
    const SoundWizard::SWHandle& GetArmExtendSound() const { return armExtendSound_; }
    const SoundWizard::SWHandle& GetArmSound() const { return armSound_; }
    const SoundWizard::SWHandle& GetOutriggerSound() const { return outriggerSound_; }
    const SoundWizard::SWHandle& GetOutriggerStopSound() const { return outriggerStopSound_; }
    const SoundWizard::SWHandle& GetCableSound() const { return cableSound_; }

protected:
    // The outputs of every crane in their order ("Disengage Hook" last for the hook crane), then
    // their bindings: the common ones from "Common", the crane's own from the kind's section.
    void WireCraneControls(std::string_view section, bool hook);

    // "Disengage Hook": the hook crane's release, through the virtual slot; both calls of a key
    // reach it, and the second finds nothing to release.
    bool DisengageHook(bool on, int amount);
    // Loops the sound while on with the vehicle's sound on, and stops it otherwise.
    void LoopWhile(bool on, const SoundWizard::SWHandle& sound);

private:
    // The non-phantom primitives of the second body of each outrigger hinge that has one.
    std::vector<kit::Primitive*> OutriggerPrimitives(int index) const;
    // Hands the cable the winch's two bodies' matrices as their nodes have just taken them (the
    // frame's WakeAndUpdate), so that it reads nothing from the physics again this frame.
    void FollowCable();
    // The matrix of the winch's body at the end (0 for the spring's body A, 1 for B) as its node
    // took it in this frame's update, while no body has moved since; else (or for a body without a
    // node) null.
    const math::Matrix* WinchEndNodeMatrix(int end, const kit::RigidBody& rigid) const;

    Cable* cable_ = nullptr; // the level's; the cable tells the crane when it goes
    // Looked up every frame: kept once found (see FoundOnce).
    mutable SpringNamedAction* winch_ = nullptr;
    mutable PhysicsBody* ball_ = nullptr;
    // The bodies holding the winch's two ends, checked against the spring's each frame.
    mutable PhysicsBody* winchEnds_[2] = {};
    // The bodies' motion serial when the frame's update handed every body to its node, and
    // whether none moved during that update.
    std::uint64_t nodesSerial_ = 0;
    bool nodesCurrent_ = false;
    // The winch's end on the boom tip in the world, worked out from the tip node's matrix, and the
    // motion serial it holds for (0: none).
    kit::RigidBody* tipBody_ = nullptr;
    qwVector3 tipEnd_;
    std::uint64_t tipEndSerial_ = 0;
    bool extendActive_ = false;
    int extendAmount_ = 0;
    bool cableActive_ = false;
    int cableAmount_ = 0;
    SoundWizard::SWHandle cabSound_;
    SoundWizard::SWHandle armExtendSound_;
    SoundWizard::SWHandle armSound_;
    SoundWizard::SWHandle outriggerSound_;
    SoundWizard::SWHandle outriggerStopSound_;
    SoundWizard::SWHandle cableSound_;
};
