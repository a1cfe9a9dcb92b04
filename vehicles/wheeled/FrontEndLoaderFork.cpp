#include "vehicles/wheeled/FrontEndLoaderFork.h"

#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<FrontEndLoaderFork> registrar;

} // namespace

const qwTypeRecord& FrontEndLoaderFork::TypeRecord()
{
    static const qwTypeRecord record("FrontEndLoaderFork", 18, nullptr);
    return record;
}

FrontEndLoaderFork::FrontEndLoaderFork()
    : FrontEndLoader("Resources/FrontEndFork/FrontEndFork.qmf", "FrontEndLoaderFork", "Tilt Fork Up", "Tilt Fork Down")
{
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
