#include "world/dirt/DirtClump.h"

#include <cmath>
#include <vector>

#include "physics/PhysicalObject.h"
#include "platform/physics/RigidBody.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/qwVehicle.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"
#include "world/terrain/qwTerrain.h"

namespace {

// The footprint grown outwards by one terrain cell along every edge: a vertex that near the
// footprint is a corner of a triangle that reaches under it, so a vertex raised there lifts the
// ground under the machine's wheels. Each edge moves out by the cell's reach across it; the corners
// follow where the moved edges meet. Points go round the way the dead zones are measured.
std::vector<qwVector3> GrownByCell(const std::vector<qwVector3>& zone, float cellX, float cellZ)
{
    // Points that stand one over the other make no edge in x and z. A zone without three corners
    // left is flat and kept as it is.
    std::vector<qwVector3> polygon;
    for (const qwVector3& p : zone)
        if (polygon.empty() || std::fabs(p.x - polygon.back().x) + std::fabs(p.z - polygon.back().z) > 1e-4f)
            polygon.push_back(p);
    while (polygon.size() > 1 &&
           std::fabs(polygon.front().x - polygon.back().x) + std::fabs(polygon.front().z - polygon.back().z) <= 1e-4f)
        polygon.pop_back();
    const std::size_t n = polygon.size();
    if (n < 3)
        return zone;
    // Each edge's outward normal in x and z, and how far it moves.
    std::vector<float> nx(n), nz(n), out(n);
    for (std::size_t k = 0; k < n; ++k) {
        const qwVector3& a = polygon[k];
        const qwVector3& b = polygon[(k + 1) % n];
        const float ex = b.z - a.z, ez = a.x - b.x;
        const float length = std::sqrt(ex * ex + ez * ez);
        nx[k] = length > 0.0f ? ex / length : 0.0f;
        nz[k] = length > 0.0f ? ez / length : 0.0f;
        out[k] = cellX * std::fabs(nx[k]) + cellZ * std::fabs(nz[k]);
    }
    std::vector<qwVector3> grown(polygon);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t before = (k + n - 1) % n;
        // The corner's shift d meets both moved edges: n_before . d = out_before, n_k . d = out_k.
        const float det = nx[before] * nz[k] - nz[before] * nx[k];
        float dx = nx[k] * out[k], dz = nz[k] * out[k];
        if (std::fabs(det) > 1e-3f) {
            dx = (out[before] * nz[k] - out[k] * nz[before]) / det;
            dz = (nx[before] * out[k] - nx[k] * out[before]) / det;
        }
        grown[k].x += dx;
        grown[k].z += dz;
    }
    return grown;
}

} // namespace

DirtClump::DirtClump(MagicDirt* owner, PhysicalObject* object, kit::RigidBody* body, qwParticleEmitter* dust,
                     qw3DObject* second)
    : owner_(owner), object_(object), body_(body), dust_(dust), second_(second)
{
    if (object_)
        object_->AddRef();
    if (dust_)
        dust_->Retain();
    if (second_)
        second_->Retain();
}

DirtClump::~DirtClump()
{
    if (second_)
        second_->Release();
    if (dust_)
        dust_->Release();
    if (object_)
        object_->Release();
}

void DirtClump::Restart()
{
    restHeight_ = kRestHeight;
    resting_ = false;
    restTime_ = 0.0f;
    lifeTime_ = 0.0f;
}

void DirtClump::SetModelPose(int model, const qwVector3& origin, const qwQuaternion& rotation)
{
    model_ = model;
    modelOrigin_ = origin;
    modelRotation_ = rotation;
}

bool DirtClump::IsResting() const
{
    const qwLevel* level = owner_ ? owner_->GetLevel() : nullptr;
    if (!body_ || !level)
        return false;
    const qwVector3 p = body_->GetPosition();
    return p.y - level->GetHeight(p.x, p.z) < restHeight_;
}

void DirtClump::Update(float dt)
{
    if (dust_ && body_)
        dust_->SetPosition(body_->GetPosition());
    lifeTime_ += dt;
    if (lifeTime_ > kLife) {
        owner_->QueueRemoval(this, MagicDirt::Removal::TimedOut);
        return;
    }
    resting_ = IsResting();
    if (!resting_)
        return;
    // Rest time adds up over every spell of rest; a roll in between does not start it again.
    restTime_ += dt;
    if (restTime_ <= kSettleTime)
        return;
    if (Settle())
        owner_->QueueRemoval(this, MagicDirt::Removal::Settled);
}

bool DirtClump::Settle()
{
    qwLevel* level = owner_ ? owner_->GetLevel() : nullptr;
    IHudWindow* hud = WorldEnvironment::Get().Jobsite().Hud();
    qwTerrain* terrain = level ? level->Terrain().Built() : nullptr;
    const qwVehicle* vehicle = hud && level ? level->GetVehicle(hud->GetCurrentVehicle()) : nullptr;
    if (!vehicle || !terrain || !body_ || terrain->Grid().columns < 2)
        return false;
    const float cell = terrain->Grid().sizeX / static_cast<float>(terrain->Grid().columns - 1);
    const float r = RandomFloat(cell * 0.5f) + cell * 1.5f;
    const float ox = RandomCentered(0.6f);
    const float oz = RandomCentered(0.6f);
    qwVector3 p = body_->GetPosition();
    // The machine's dead zone where it stands now, grown by a cell: no ground rises under it, nor
    // on the triangles its wheels stand on.
    const std::vector<qwVector3> deadZone =
        GrownByCell(vehicle->GetDeadZonePoints(), terrain->Grid().cellX, terrain->Grid().cellZ);
    const int count = static_cast<int>(deadZone.size());
    // A clump that came to rest against the machine (tipped out behind a truck's bed, rolled under
    // it) slides off it: its heap goes straight out from the machine's middle until the clump is
    // clear of the grown zone by half the heap's reach, so the heap's foot meets the zone's edge
    // and the dirt is not heaped onto the few vertices just outside it.
    if (count >= 3) {
        qwVector3 middle;
        for (const qwVector3& q : deadZone)
            middle = middle + q;
        middle = middle * (1.0f / float(count));
        qwVector3 away(p.x - middle.x, 0.0f, p.z - middle.z);
        if (away.Normalize() > 0.0f) {
            const float step = cell * 0.25f;
            const auto clear = [&](const qwVector3& q) {
                return !qwTerrain::IsInsidePolygon(deadZone.data(), count, q - away * (r * 0.5f));
            };
            for (int n = 0; n < kMaxSlideSteps && !clear(p); ++n)
                p = p + away * step;
        }
    }
    terrain->SettleDirt(kSettleAmount, qwVector3(p.x - r + ox, p.y, p.z - r + oz),
                        qwVector3(p.x + r + ox, p.y, p.z + r + oz), deadZone.data(), count);
    return true;
}
