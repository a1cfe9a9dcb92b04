#include "vehicles/wheeled/FrontEndLoaderFork.h"

#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<FrontEndLoaderFork> registrar;

// The arm's stop leaves the tines a few centimetres over the ground, at a skid's openings, where
// they would catch the ground as the machine rocks on the move: it starts with them lifted this far
// (about 20 cm at their middle), and the player lowers them to the stop to take a skid.
constexpr float kCarryArm = 0.07f;

} // namespace

const qwTypeRecord& FrontEndLoaderFork::TypeRecord()
{
    static const qwTypeRecord record("FrontEndLoaderFork", 18, nullptr);
    return record;
}

FrontEndLoaderFork::FrontEndLoaderFork()
    : FrontEndLoader("Resources/FrontEndFork/FrontEndFork.qmf", "FrontEndLoaderFork", "Tilt Fork Up", "Tilt Fork Down")
{
    StartWithArmAt(kCarryArm);
}

const std::string& FrontEndLoaderFork::GetTypeName() const
{
    return TypeRecord().GetName();
}

int FrontEndLoaderFork::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& FrontEndLoaderFork::GetTypeRecord() const
{
    return TypeRecord();
}
