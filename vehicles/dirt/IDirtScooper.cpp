#include "vehicles/dirt/IDirtScooper.h"

#include <algorithm>
#include <string>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/PhantomHandler.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "vehicles/base/qwVehicle.h"

void IDirtScooper::Reset()
{
    StopWatching();
    setup_ = ScooperSetup{};
    setUp_ = false;
    load_ = 0.0f;
    edgePoints_.clear();
    dumpPoints_.clear();
    scoopPoints_.clear();
    digCount_ = 0;
    dumpCount_ = 0;
    calls_ = 0;
    lastDig_ = 0;
    lastDump_ = 0;
}

void IDirtScooper::Setup(qw3DObject* renderObject, PhysicsBody* scoopBody, kit::Primitive* scoopZone,
                         QM_File* modelFile, const qwVector3& tipVector, float capacity, float pourFactor,
                         float tipThreshold, const ScooperSettings* settings, int scoopPointCount, int pusher,
                         bool tipTestOff)
{
    ScooperSetup setup;
    setup.renderObject = renderObject;
    setup.scoopBody = scoopBody;
    setup.scoopZone = scoopZone;
    setup.modelFile = modelFile;
    setup.tipVector = tipVector;
    setup.capacity = capacity;
    setup.pourFactor = pourFactor;
    setup.tipThreshold = tipThreshold;
    if (settings)
        setup.settings = *settings;
    setup.scoopPointCount = scoopPointCount;
    setup.pusher = pusher;
    setup.tipTestOff = tipTestOff;
    Setup(setup);
}

void IDirtScooper::Setup(const ScooperSetup& setup)
{
    StopWatching();
    setup_ = setup;
    setup_.scoopPointCount = std::clamp(setup.scoopPointCount, 0, kMaxScoopPoints);
    setUp_ = true;

    // The edges outline the shown load, so only a scooper that shows one needs them.
    edgePoints_.clear();
    if (setup_.modelFile && setup_.settings) {
        edgePoints_.resize(kEdgePointCount);
        for (int i = 0; i < kEdgePointCount; ++i)
            ReadPoint(("edge " + std::to_string(i)).c_str(), edgePoints_[size_t(i)]);
    }

    dumpPoints_.clear();
    if (!setup_.pusher) {
        dumpPoints_.resize(kDumpPointCount);
        for (int i = 0; i < kDumpPointCount; ++i)
            ReadPoint(("dump " + std::to_string(i)).c_str(), dumpPoints_[size_t(i)]);
    }

    if (setup_.scoopZone) {
        Physics* physics = Physics::GetInstance();
        if (PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr) {
            // What enters the zone is picked up by the digging scooper; this one only holds the watch.
            handler->AddWatcher(setup_.scoopZone, [](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                                     kit::Primitive*, kit::Primitive*) {});
            watchedZone_ = setup_.scoopZone;
            watchHandler_ = handler;
            watchPhysics_ = physics;
        }
    }

    scoopPoints_.assign(size_t(setup_.scoopPointCount), qwVector3{});
    for (int i = 0; i < setup_.scoopPointCount; ++i)
        ReadPoint(("scooppoint" + std::to_string(i)).c_str(), scoopPoints_[size_t(i)]);
}

void IDirtScooper::ReadPoint(const char* name, qwVector3& out) const
{
    const QM_File* file = setup_.modelFile;
    const PhysicsBody* body = setup_.scoopBody;
    if (!file || !body || !body->GetRigidBody())
        return;
    const QM_AttachmentPt* point = file->GetAttachmentPoint(file->FindAttachmentPoint(name));
    if (!point)
        return;
    const float* p = point->GetPosition();
    const kit::Transform frame = body->GetRigidBody()->GetTransform();
    out = kit::Rotate(kit::Conjugate(frame.rotation), qwVector3{p[0], p[1], p[2]} - frame.position);
}

void IDirtScooper::Dig()
{
    ++digCount_;
    lastDig_ = ++calls_;
}

void IDirtScooper::Dump(float dt)
{
    ++dumpCount_;
    lastDump_ = ++calls_;
}

void IDirtScooper::Release()
{
    StopWatching();
    edgePoints_ = {};
    dumpPoints_ = {};
    scoopPoints_ = {};
    setup_.scoopPointCount = 0;
}

void IDirtScooper::StopWatching()
{
    if (!watchedZone_)
        return;
    // A world reset since the watch began took its handler and the watch with it.
    const Physics* physics = Physics::GetInstance();
    if (physics && physics == watchPhysics_ && physics->GetPhantomHandler() == watchHandler_)
        watchHandler_->RemoveWatcher(watchedZone_);
    watchedZone_ = nullptr;
    watchHandler_ = nullptr;
    watchPhysics_ = nullptr;
}

void IDirtScooper::SetDirtAmount(float value)
{
    // NaN would stick in the load and poison every later comparison.
    load_ = value == value ? std::clamp(value, 0.0f, std::max(setup_.capacity, 0.0f)) : 0.0f;
}

IDirtScooper* DirtScooperOf(qwVehicle* vehicle)
{
    return dynamic_cast<IDirtScooper*>(vehicle);
}
