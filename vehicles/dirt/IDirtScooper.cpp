#include "vehicles/dirt/IDirtScooper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/PhantomHandler.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/math/Matrix.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/VehicleEnvironment.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/dirt/ParamSegment.h"

namespace {

// NaN would stick in the load and poison every later comparison.
float ClampLoad(float value, float capacity)
{
    return value == value ? std::clamp(value, 0.0f, std::max(capacity, 0.0f)) : 0.0f;
}

const kit::RigidBody* RigidOf(const PhysicsBody* body)
{
    return body ? body->GetRigidBody() : nullptr;
}

// Through the body's matrix, which the scoop reads every frame: no quaternion.
qwVector3 ToWorld(const math::Matrix& frame, const qwVector3& local)
{
    return kit::TransformPoint(frame, local);
}

bool IsPartOf(const qw3DObject& node, const qw3DObject& owner)
{
    for (std::uint32_t i = 0; i < owner.GetPartCount(); ++i)
        if (owner.GetPart(i) == &node)
            return true;
    return false;
}

// The node's world matrix from the poses of it and its owners as they are now: the matrix the
// scene keeps is only as new as the last update pass. A part lives in its owner's parent's frame.
math::Matrix CurrentWorldMatrix(const qw3DObject& node)
{
    math::Matrix world = node.GetLocalMatrix();
    const qw3DObject* frameOf = &node;
    for (const qw3DObject* owner = node.GetParent(); owner; owner = owner->GetParent()) {
        const bool part = frameOf && IsPartOf(*frameOf, *owner);
        frameOf = owner;
        if (part)
            continue;
        world = world * owner->GetLocalMatrix();
    }
    return world;
}

} // namespace

void IDirtScooper::Reset()
{
    StopWatching();
    DropLoadMesh();
    setup_ = ScooperSetup{};
    setUp_ = false;
    load_ = 0.0f;
    dumpTimer_ = 0.0f;
    pourAccumulator_ = 0.0f;
    edgePoints_.clear();
    dumpPoints_.clear();
    scoopPoints_.clear();
    worldScoopPoints_.clear();
    worldPointsStale_ = false;
    digCount_ = 0;
    dumpCount_ = 0;
    calls_ = 0;
    lastDig_ = 0;
    lastDump_ = 0;
}

void IDirtScooper::Setup(qwVehicle* vehicle, qw3DObject* renderObject, PhysicsBody* scoopBody,
                         kit::Primitive* scoopZone, QM_File* modelFile, const qwVector3& tipVector, float capacity,
                         float pourFactor, float tipThreshold, const ScooperSettings* settings, int scoopPointCount,
                         int pusher, bool tipTestOff)
{
    ScooperSetup setup;
    setup.vehicle = vehicle;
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
    DropLoadMesh();
    setup_ = setup;
    setup_.scoopPointCount = std::clamp(setup.scoopPointCount, 0, kMaxScoopPoints);
    setUp_ = true;
    // Room for a busy jobsite's touching pairs, so reading them at a zone event in play never
    // grows the list.
    zonePairs_.reserve(512);

    // The edges outline the shown load in the frame of the node the mound hangs under, so only a
    // scooper that shows one needs them.
    edgePoints_.clear();
    if (setup_.modelFile && setup_.settings) {
        edgePoints_.resize(kEdgePointCount);
        for (int i = 0; i < kEdgePointCount; ++i)
            ReadPointInNode(("edge " + std::to_string(i)).c_str(), edgePoints_[size_t(i)]);
        if (setup_.vehicle && setup_.renderObject) {
            LoadOutline outline;
            std::copy(edgePoints_.begin(), edgePoints_.end(), outline.begin());
            loadMesh_ = VehicleEnvironment::Get().World().CreateLoadMesh(*setup_.vehicle, setup_.renderObject, outline,
                                                                 *setup_.settings);
        }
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
            handler->AddWatcher(setup_.scoopZone,
                                [this](int direction, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                       kit::Primitive*, kit::Primitive*) { OnScoopZoneEvent(direction); });
            watchedZone_ = setup_.scoopZone;
            watchHandler_ = handler;
            watchPhysics_ = physics;
        }
    }

    scoopPoints_.assign(size_t(setup_.scoopPointCount), qwVector3{});
    for (int i = 0; i < setup_.scoopPointCount; ++i)
        ReadPoint(("scooppoint" + std::to_string(i)).c_str(), scoopPoints_[size_t(i)]);
    qwVector3 low = scoopPoints_.empty() ? qwVector3{} : scoopPoints_[0], high = low;
    for (const qwVector3& p : scoopPoints_) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    boxCentre_ = (low + high) * 0.5f;
    boxHalf_ = (high - low) * 0.5f;
    // Until the first dig the points are where the scoop stands now.
    worldPointsStale_ = false;
    worldScoopPoints_ = scoopPoints_;
    if (const kit::RigidBody* rigid = RigidOf(setup_.scoopBody)) {
        const math::Matrix& frame = rigid->GetMatrix();
        for (qwVector3& p : worldScoopPoints_)
            p = ToWorld(frame, p);
    }
    UpdateLoadMesh();
}

void IDirtScooper::ReadPoint(const char* name, qwVector3& out) const
{
    const QM_File* file = setup_.modelFile;
    const kit::RigidBody* rigid = RigidOf(setup_.scoopBody);
    if (!file || !rigid)
        return;
    const QM_AttachmentPt* point = file->GetAttachmentPoint(file->FindAttachmentPoint(name));
    if (!point)
        return;
    const float* p = point->GetPosition();
    const kit::Transform frame = rigid->GetTransform();
    out = kit::Rotate(kit::Conjugate(frame.rotation), qwVector3{p[0], p[1], p[2]} - frame.position);
}

bool IDirtScooper::ReadPointInNode(const char* name, qwVector3& out) const
{
    const QM_File* file = setup_.modelFile;
    const QM_AttachmentPt* point = file ? file->GetAttachmentPoint(file->FindAttachmentPoint(name)) : nullptr;
    if (!point)
        return false;
    const float* p = point->GetPosition();
    out = {p[0], p[1], p[2]};
    if (!setup_.renderObject)
        return true;
    math::Matrix inverse;
    if (math::Inverse(CurrentWorldMatrix(*setup_.renderObject), inverse))
        out = math::TransformCoord(out, inverse);
    return true;
}

qwVehicle* IDirtScooper::GroundedVehicle() const
{
    qwVehicle* vehicle = setup_.vehicle;
    // Asked each time: a level's terrain may be replaced while the machine stands in it.
    return vehicle && RigidOf(setup_.scoopBody) && VehicleEnvironment::Get().World().HasBuiltTerrain(*vehicle) ? vehicle
                                                                                                       : nullptr;
}

void IDirtScooper::Dig()
{
    ++digCount_;
    lastDig_ = ++calls_;
    if (scoopPoints_.empty())
        return;
    qwVehicle* vehicle = GroundedVehicle();
    if (!vehicle)
        return;
    const math::Matrix& frame = RigidOf(setup_.scoopBody)->GetMatrix();
    digFrame_ = frame;
    worldPointsStale_ = true;
    // NaN never passes, nor does a tip vector of zero length.
    if (!setup_.tipTestOff && !(kit::TransformDirection(frame, setup_.tipVector).y >= kDigTipY))
        return;
    if (!(setup_.capacity > load_) && !setup_.pusher)
        return;
    if (ClearOfGround(*vehicle, frame))
        return;
    VehicleWorldServices& world = VehicleEnvironment::Get().World();
    float removed = 0.0f;
    for (const qwVector3& p : GetWorldScoopPoints()) {
        const float depth = world.TerrainHeight(*vehicle, p.x, p.z) - p.y;
        if (depth > 0.0f)
            removed += world.DigTerrain(*vehicle, p, depth);
    }
    // Nothing came out (the scoop is clear of the ground, or the ground may not be dug there): the
    // load and its mound, which rebuilds itself on every change, are left alone.
    if (removed != 0.0f)
        AddLoad(removed);
}

const std::vector<qwVector3>& IDirtScooper::GetWorldScoopPoints() const
{
    if (worldPointsStale_) {
        for (size_t i = 0; i < scoopPoints_.size(); ++i)
            worldScoopPoints_[i] = ToWorld(digFrame_, scoopPoints_[i]);
        worldPointsStale_ = false;
    }
    return worldScoopPoints_;
}

bool IDirtScooper::ClearOfGround(qwVehicle& vehicle, const math::Matrix& frame) const
{
    // Rounding may put a point a little outside the box as placed: it must stand clear by more.
    constexpr float kMargin = 0.01f;
    const auto& m = frame.m;
    const qwVector3 c = ToWorld(frame, boxCentre_);
    const qwVector3& e = boxHalf_;
    const float ex = std::fabs(m[0][0]) * e.x + std::fabs(m[1][0]) * e.y + std::fabs(m[2][0]) * e.z + kMargin;
    const float ey = std::fabs(m[0][1]) * e.x + std::fabs(m[1][1]) * e.y + std::fabs(m[2][1]) * e.z + kMargin;
    const float ez = std::fabs(m[0][2]) * e.x + std::fabs(m[1][2]) * e.y + std::fabs(m[2][2]) * e.z + kMargin;
    // NaN anywhere fails the comparison: the points are then asked one by one.
    const float ceiling = VehicleEnvironment::Get().World().TerrainCeiling(vehicle, c.x - ex, c.z - ez, c.x + ex, c.z + ez);
    return c.y - ey > ceiling + kMargin;
}

void IDirtScooper::Dump(float dt)
{
    ++dumpCount_;
    lastDump_ = ++calls_;
    if (!(load_ > 0.0f) || setup_.pusher)
        return;
    qwVehicle* vehicle = GroundedVehicle();
    if (!vehicle)
        return;
    VehicleWorldServices& world = VehicleEnvironment::Get().World();
    for (const qwVector3& p : GetWorldScoopPoints())
        if (!(p.y > world.TerrainHeight(*vehicle, p.x, p.z) + kDumpClearance))
            return;
    if (std::isfinite(dt) && dt > 0.0f)
        dumpTimer_ += dt;
    if (dumpTimer_ <= kDumpWait)
        return;
    const float y = GetWorldTipVector().y;
    if (y < setup_.tipThreshold)
        Pour(-y * setup_.pourFactor, dt);
}

void IDirtScooper::Pour(float rate, float dt)
{
    // Kept within 0 and the load: a scoop tipped the other way for a long time must not owe
    // its next pour that long.
    const float sum = pourAccumulator_ + rate * dt;
    pourAccumulator_ = sum == sum ? std::clamp(sum, 0.0f, std::max(load_, 0.0f)) : 0.0f;
    const int clumps = int(pourAccumulator_ / kClumpLoad);
    if (clumps < 1)
        return;
    const float poured = float(clumps) * kClumpLoad;

    // Clumps fall between the dump points; a scooper without them (a pusher) only loses load.
    const kit::RigidBody* rigid = RigidOf(setup_.scoopBody);
    const bool segment = rigid && dumpPoints_.size() == size_t(kDumpPointCount);
    qwVector3 a, b;
    if (segment) {
        const math::Matrix& frame = rigid->GetMatrix();
        a = ToWorld(frame, dumpPoints_[0]);
        b = ToWorld(frame, dumpPoints_[1]);
    }
    VehicleWorldServices& world = VehicleEnvironment::Get().World();
    if (setup_.vehicle && segment)
        for (int i = 0; i < clumps; ++i)
            world.QueueDirt(*setup_.vehicle, Lerp(a, b, RandomFloat(1.0f)));
    AddLoad(-poured);
    pourAccumulator_ -= poured;

    if (!segment || world.GraphicDetail() < 1)
        return;
    static const std::string textures[3] = {"Resources\\Dirt\\dirtfalling1.tga", "Resources\\Dirt\\dirtfalling2.tga",
                                            "Resources\\Dirt\\dirtfalling3.tga"};
    for (int k = 0; k < 3; ++k) {
        const qwVector3 at = Lerp(a, b, RandomFloat(1.0f));
        // Braced: the three draws are made in order.
        const qwVector3 velocity{RandomFloat(0.7f) - 0.35f, -RandomFloat(1.0f) - 2.5f, RandomFloat(0.7f) - 0.35f};
        world.SpawnFallingDirt(textures[k], 6 + k, 1, at, velocity, {0.0f, -0.5f, 0.0f});
    }
}

void IDirtScooper::AddLoad(float delta)
{
    load_ = ClampLoad(load_ + delta, setup_.capacity);
    UpdateLoadMesh();
}

void IDirtScooper::UpdateLoadMesh()
{
    if (loadMesh_ && setup_.capacity > 0.0f)
        loadMesh_->SetFill(load_ / setup_.capacity);
}

void IDirtScooper::OnScoopZoneEvent(int direction)
{
    if (direction != 1 || !watchedZone_ || !setup_.vehicle)
        return;
    const Physics* physics = Physics::GetInstance();
    if (!physics)
        return;
    physics->GetIntersectingPairs(zonePairs_);
    VehicleWorldServices& world = VehicleEnvironment::Get().World();
    for (const auto& [a, b] : zonePairs_) {
        kit::Primitive* other = a == watchedZone_ ? b : b == watchedZone_ ? a : nullptr;
        if (other && !other->IsPhantom() && world.IsClumpPrimitive(*setup_.vehicle, other))
            PickUpClump(other);
    }
}

void IDirtScooper::PickUpClump(kit::Primitive* clump)
{
    // A clump that does not fit stays in the world rather than vanish.
    if (!setup_.vehicle || !(setup_.capacity > load_ + kClumpLoad))
        return;
    AddLoad(kClumpLoad);
    VehicleEnvironment::Get().World().PickUpClump(*setup_.vehicle, clump);
}

std::vector<qwVector3> IDirtScooper::GetWorldDumpPoints() const
{
    std::vector<qwVector3> out;
    if (const kit::RigidBody* rigid = RigidOf(setup_.scoopBody)) {
        const math::Matrix& frame = rigid->GetMatrix();
        for (const qwVector3& p : dumpPoints_)
            out.push_back(ToWorld(frame, p));
    }
    return out;
}

qwVector3 IDirtScooper::GetWorldTipVector() const
{
    const kit::RigidBody* rigid = RigidOf(setup_.scoopBody);
    return rigid ? kit::TransformDirection(rigid->GetMatrix(), setup_.tipVector) : setup_.tipVector;
}

void IDirtScooper::Release()
{
    StopWatching();
    DropLoadMesh();
    edgePoints_ = {};
    dumpPoints_ = {};
    scoopPoints_ = {};
    worldScoopPoints_ = {};
    worldPointsStale_ = false;
    setup_.scoopPointCount = 0;
}

void IDirtScooper::DropLoadMesh()
{
    if (ScooperLoadMesh* mesh = std::exchange(loadMesh_, nullptr))
        mesh->Detach();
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
    load_ = ClampLoad(value, setup_.capacity);
    UpdateLoadMesh();
}

IDirtScooper* DirtScooperOf(qwVehicle* vehicle)
{
    return dynamic_cast<IDirtScooper*>(vehicle);
}
