/*
 * Puts a single dirt hopper into a level and pours dirt from it. AddToLevel builds the hopper,
 * fixes it in place on the ground and calls Setup, which finds the dirt point and hooks the
 * hopper's "dirtzone" to the phantom handler. Zone events from the current vehicle's "dirtzone"
 * start pouring or cut it short. Update then queues a clump with the level every kDropInterval
 * seconds and draws the falling stream on each update while pouring.
 */
#include "world/dirt/qwHopper.h"

#include <cmath>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/PhantomHandler.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/qwVehicle.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"
#include "world/particles/ParticleManager.h"

qwHopper::qwHopper(const std::string& modelPath) : PhysicalObject(modelPath) {}

// The zone's watchers go with its body.
qwHopper::~qwHopper() = default;

qwHopper* qwHopper::AddToLevel(qwLevel& level, float x, float z, float angleDegrees)
{
    // Nothing is touched until every check passes, so a refused call leaves any existing hopper in
    // place.
    if (level.IsDestroyed() || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(angleDegrees))
        return nullptr;
    // Only the first object named "Hopper" is removed before the new one takes the name.
    if (GameObject* old = level.FindObject("Hopper"))
        level.RemoveObject(old);
    // The hopper stands at the terrain height under (x, z).
    const float y = level.GetHeight(x, z);
    qwQuaternion turn;
    turn.SetAxisAngle(angleDegrees * kDegrees, qwVector3(0.0f, 1.0f, 0.0f));

    // The static light-effects setting is on only while the hopper is built, placed and fixed. It
    // is off again before Setup and before the level receives the hopper.
    PhysicalObject::SetLightEffects(true);
    qwRefPtr<qwHopper> hopper(new qwHopper(kModel));
    hopper->SetName("Hopper");
    hopper->Translate(x, y, z);
    hopper->SetRotation(turn.v.x, turn.v.y, turn.v.z, turn.w);
    hopper->MakeFixed();
    PhysicalObject::SetLightEffects(false);

    // Setup runs before SetLevel. This is harmless because OnZoneEvent returns while level_ is
    // null.
    hopper->Setup(x, y, z);
    hopper->SetLevel(&level);
    level.AddPhysicalObject(hopper.Get(), true);
    return hopper.Get();
}

void qwHopper::Setup(float x, float y, float z)
{
    const qwVector3 position(x, y, z);
    // The dirt point is the hopper's position raised by kDropRise, plus the rotated "hopper_point"
    // offset. For example, at (10, 2, 5) with an unrotated offset of (0, 3, 0), the point is (10,
    // 10, 5).
    dirtPoint_ = position + qwVector3(0.0f, kDropRise, 0.0f);
    QM_File* file = GetModelFile();
    const QM_AttachmentPt* point = file ? file->GetAttachmentPoint(file->FindAttachmentPoint("hopper_point")) : nullptr;
    if (point) {
        const float* p = point->GetPosition();
        PhysicsBody* first = GetFirstBody();
        const kit::RigidBody* body = first ? first->GetRigidBody() : nullptr;
        // The offset is turned by the first body's rotation. Without a body, the fallback
        // quaternion is used.
        const qwQuaternion turn = body ? body->GetRotation() : qwQuaternion(1.0f, 0.0f, 0.0f, 0.0f);
        dirtPoint_ += kit::Rotate(turn, qwVector3(p[0], p[1], p[2]));
    }

    zone_ = FindPrimitive("dirtzone");
    Physics* physics = Physics::GetInstance();
    PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr;
    // The watcher captures this, so it must not outlive the hopper; the destructor comment ties
    // the watchers to the zone's body.
    if (zone_ && handler)
        handler->AddWatcher(zone_, [this](int direction, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                          kit::Primitive* primitive1, kit::Primitive* primitive2) {
            OnZoneEvent(direction, primitive1, primitive2);
        });
}

void qwHopper::OnZoneEvent(int direction, const kit::Primitive* primitive1, const kit::Primitive* primitive2)
{
    IHudWindow* hud = WorldEnvironment::Get().Jobsite().Hud();
    if (!hud || !level_)
        return;
    const qwVehicle* vehicle = level_->GetVehicle(hud->GetCurrentVehicle());
    const kit::Primitive* zone = vehicle ? vehicle->FindPrimitive("dirtzone") : nullptr;
    // Only events in which one of the two primitives is the current vehicle's own "dirtzone"
    // count.
    if (!zone || (zone != primitive1 && zone != primitive2))
        return;
    // A direction of -1 means leaving. It sets the next drop to 20 seconds, past kPourEnd (10), so
    // the next update ends pouring. Any other direction starts pouring, and a repeat start is
    // ignored while pouring.
    if (direction == -1)
        nextDropTime_ = kLeaveTime;
    else
        StartPouring();
}

void qwHopper::StartPouring()
{
    if (pouring_)
        return;
    pouring_ = true;
    // The clock and the next drop both restart at 0, so the first update with dt above 0 drops a
    // clump at once.
    clock_ = 0.0f;
    nextDropTime_ = 0.0f;
}

void qwHopper::Update(float dt)
{
    if (pouring_) {
        clock_ += dt;
        if (nextDropTime_ < kPourEnd) {
            // The comparison is strict, so an update with dt of 0 drops nothing. After a drop at
            // clock 0.25, the next one waits until the clock passes 0.35.
            if (nextDropTime_ < clock_) {
                nextDropTime_ = clock_ + kDropInterval;
                if (level_) {
                    level_->QueueDirt(dirtPoint_.x, dirtPoint_.y, dirtPoint_.z);
                    // Drops are counted only when a level was there to queue them.
                    ++dropCount_;
                }
            }
        } else {
            // The stream is still drawn once on the update that ends pouring, because the detail
            // check below sits inside the same block.
            pouring_ = false;
        }
        if (WorldEnvironment::Get().App().GetGraphicDetail() > 0)
            PourStream();
    }
    // The base update runs every frame, whether pouring or not.
    PhysicalObject::Update(dt);
}

void qwHopper::PourStream()
{
    // Without a particle manager, there is no stream. Drops are unaffected.
    ParticleManager* particles = ParticleManager::GetInstance();
    if (!particles)
        return;
    static const std::string kTextures[3] = {"Resources\\Dirt\\dirtfalling1-hopper.tga",
                                             "Resources\\Dirt\\dirtfalling2-hopper.tga",
                                             "Resources\\Dirt\\dirtfalling3-hopper.tga"};
    for (int i = 0; i < 3; ++i) {
        // Drawn in this order, once per effect.
        const float spreadX = RandomCentered(2.6f);
        const float spreadY = RandomCentered(6.8f);
        const float spreadZ = RandomCentered(2.6f);
        const float velocityX = RandomFloat(0.7f) - 0.35f;
        const float velocityY = -3.0f - RandomFloat(3.0f);
        const float velocityZ = RandomFloat(0.7f) - 0.35f;
        const float size = RandomFloat(0.12f) + 0.2f;
        // Three effects run, one per texture, with layer 6, 7 and 8 and kStreamCount particles
        // each. Each particle gets the same random size in both dimensions. The particles end at
        // dirtPoint_.y - kStreamDepth; for example, a point at y 10 gives 6.5.
        particles->SpawnHopperDirt(kTextures[i], 6 + i, kStreamCount, dirtPoint_, {spreadX, spreadY, spreadZ},
                                   {0.0f, -3.0f, 0.0f}, {velocityX, velocityY, velocityZ}, size, size, 0.0f,
                                   dirtPoint_.y - kStreamDepth);
    }
}
