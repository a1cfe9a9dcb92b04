#include "vehicles/wheeled/FrontEndLoaderScoop.h"

#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "render/scene/qw3DObject.h"
#include "vehicles/base/MachineParts.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<FrontEndLoaderScoop> registrar;

constexpr int kScoopPoints = 13;
// Tipped further below level, the full bucket held over a truck's bed would turn into its far side
// or pour behind itself; this much still empties it.
constexpr float kMostTip = 0.8f;

} // namespace

const qwTypeRecord& FrontEndLoaderScoop::TypeRecord()
{
    static const qwTypeRecord record("FrontEndLoaderScoop", 17, nullptr);
    return record;
}

FrontEndLoaderScoop::FrontEndLoaderScoop()
    : FrontEndLoader("Resources/FrontEndLoader/FrontEndLoader.qmf", "FrontEndLoaderScoop", "Tilt Scoop Up",
                     "Tilt Scoop Down")
{
    Reset();
    LimitToolTip(kMostTip);
}

FrontEndLoaderScoop::~FrontEndLoaderScoop()
{
    IDirtScooper::Release();
}

const std::string& FrontEndLoaderScoop::GetTypeName() const
{
    return TypeRecord().GetName();
}

int FrontEndLoaderScoop::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& FrontEndLoaderScoop::GetTypeRecord() const
{
    return TypeRecord();
}

void FrontEndLoaderScoop::OnLoaded()
{
    qw3DObject* node = GetModel() ? GetModel()->FindByName("scoop") : nullptr;
    PhysicsBody* scoop = FindBody("scoop");
    const ScooperSettings settings;
    Setup(this, node, scoop, scoop ? scoop->FindPrimitive("Scoop_Zone") : nullptr, GetModelFile(), ReadTipVector(*this),
          50.0f, 30.0f, 0.0f, &settings, kScoopPoints, 0, true);
    FrontEndLoader::OnLoaded();
}

void FrontEndLoaderScoop::UpdateTool(float dt)
{
    Dump(dt);
    Dig(dt);
}

int FrontEndLoaderScoop::GetArmStatus()
{
    return HingeArmStatus(FindHinge(*this, "scoop_arm_hinge"));
}

bool FrontEndLoaderScoop::RaiseArm(bool on, int amount)
{
    return MoveArm(on, amount);
}

int FrontEndLoaderScoop::GetScoopStatus()
{
    const HingeController* scoop = FindHinge(*this, "scoop_hinge");
    const int status = HingeRangeStatus(scoop);
    // Fully down is as far as the tip limit lets it go at the arm's height.
    if (scoop && status == 0 && scoop->GetAngle() - 2.0f * scoop->GetTolerance() <= GetLowestToolAngle())
        return -1;
    return status;
}

bool FrontEndLoaderScoop::TiltScoop(bool on, int amount)
{
    return MoveTool(on, amount);
}
