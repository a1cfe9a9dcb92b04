#include "world/dirt/DirtClump.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/PhysicalObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "platform/physics/vehicle/VehicleComponents.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "vehicles/base/qwVehicle.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"
#include "world/terrain/qwTerrain.h"

namespace {

// The cells the machine's tyres stand on: for each wheel, every cell that the ground under it
// reaches into within the wheel's radius (the tyre's patch as it rolls and sinks in). A raised
// corner of such a cell tilts the very triangle the wheel stands on, and a machine's wheels stand
// outside its dead zone, which covers its body.
std::vector<qwGridCell> CellsUnderWheels(const qwVehicle& vehicle, const qwTerrainGrid& grid)
{
    std::vector<qwGridCell> cells;
    const kit::RaycastVehicle* kit = vehicle.GetKitVehicle();
    if (!kit || grid.cellX <= 0.0f || grid.cellZ <= 0.0f)
        return cells;
    const kit::Wheels* blueprints = kit->GetBlueprint().wheels;
    for (int w = 0; w < kit->GetWheelCount(); ++w) {
        const kit::WheelInfo& wheel = kit->GetWheelInfo(w);
        float radius = blueprints && w < blueprints->GetCount() ? blueprints->Get(w).radius : 0.5f;
        radius = std::isfinite(radius) ? std::clamp(radius, 0.0f, 2.0f) : 0.5f;
        const qwVector3 ground = wheel.inContact ? wheel.contactPoint : wheel.wheelCenter + wheel.directionWS * radius;
        if (!std::isfinite(ground.x) || !std::isfinite(ground.z))
            continue;
        // Clamped to the grid before the conversion, so a machine far off it names no cell.
        const auto column = [&](float x) {
            return int(std::clamp(std::floor(x / grid.cellX), -1.0f, float(grid.columns)));
        };
        const auto row = [&](float z) { return int(std::clamp(std::floor(z / grid.cellZ), -1.0f, float(grid.rows))); };
        for (int i = column(ground.x - radius); i <= column(ground.x + radius); ++i)
            for (int j = row(ground.z - radius); j <= row(ground.z + radius); ++j)
                cells.push_back({i, j});
    }
    return cells;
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
    const qwVector3 p = body_->GetPosition();
    // The machine's dead zone where it stands now: no ground rises under it, nor under its tyres.
    const std::vector<qwVector3> deadZone = vehicle->GetDeadZonePoints();
    terrain->SettleDirt(kSettleAmount, qwVector3(p.x - r + ox, p.y, p.z - r + oz),
                        qwVector3(p.x + r + ox, p.y, p.z + r + oz), deadZone.data(), static_cast<int>(deadZone.size()),
                        CellsUnderWheels(*vehicle, terrain->Grid()));
    return true;
}
