#pragma once
// One loose lump of dirt: a small body with a dust cloud that falls and rolls, and once it has lain
// near the ground long enough settles into the terrain (raising the ground around it, never under
// the machine the player drives nor under its tyres) and goes; one that never settles
// goes after kLife seconds. Made by its level's MagicDirt, which holds it alongside the level; it
// never removes itself, it asks its validator to at the next world step.

#include "physics/GameObject.h"
#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"

class MagicDirt;
class PhysicalObject;
class qw3DObject;
class qwParticleEmitter;

namespace kit {
class RigidBody;
} // namespace kit

class DirtClump : public GameObject
{
public:
    static constexpr float kLife = 4.0f;
    // A clump rests while it is less than this far above the ground.
    static constexpr float kRestHeight = 0.6f;
    // Seconds of rest before it settles.
    static constexpr float kSettleTime = 0.5f;
    // Metres of ground a settling clump raises, spread over the vertices around it.
    static constexpr float kSettleAmount = 0.75f * 0.7f;
    static constexpr float kElasticity = 0.0f;
    static constexpr float kFriction = 2.0f;

    // Takes a reference on the object, the dust and the second render object (none here).
    DirtClump(MagicDirt* owner, PhysicalObject* object, kit::RigidBody* body, qwParticleEmitter* dust,
              qw3DObject* second);
    ~DirtClump() override;
    DirtClump(const DirtClump&) = delete;
    DirtClump& operator=(const DirtClump&) = delete;

    void Update(float dt) override;
    bool IsResting() const;
    // Made again from the start: no rest, no life spent.
    void Restart();
    // The model the clump was made of (its number) and its body's pose in that model, for a
    // clump made again at another point.
    void SetModelPose(int model, const qwVector3& origin, const qwQuaternion& rotation);
    int GetModelNumber() const { return model_; }
    const qwVector3& GetModelOrigin() const { return modelOrigin_; }
    const qwQuaternion& GetModelRotation() const { return modelRotation_; }

    MagicDirt* GetOwner() const { return owner_; }
    PhysicalObject* GetObject() const { return object_; }
    kit::RigidBody* GetBody() const { return body_; }
    qwParticleEmitter* GetDust() const { return dust_; }
    qw3DObject* GetSecond() const { return second_; }
    float GetRestHeight() const { return restHeight_; }
    bool GetResting() const { return resting_; }
    float GetRestTime() const { return restTime_; }
    float GetLifeTime() const { return lifeTime_; }

private:
    // Raises the ground around the clump; false when there is no player's vehicle or no terrain
    // to settle on (the clump waits and tries again).
    bool Settle();

    MagicDirt* owner_;
    PhysicalObject* object_;  // one reference
    kit::RigidBody* body_;    // the object's first body's
    qwParticleEmitter* dust_; // one reference
    qw3DObject* second_;      // one reference, or null
    float restHeight_ = kRestHeight;
    bool resting_ = false;
    float restTime_ = 0.0f;
    float lifeTime_ = 0.0f;
    int model_ = 0;
    qwVector3 modelOrigin_;
    qwQuaternion modelRotation_;
};
