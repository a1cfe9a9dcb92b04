/*
 * Builds the sedan: the constructor makes its engine, brake and horn sounds, starts the engine
 * loop, builds a four-wheeled body with smooth steering and default suspension, wires the common
 * outputs and driving bindings, then sets its object type and loads its cab interior. Every type
 * query answers from the one static record.
 */
#include "vehicles/wheeled/Ventura.h"

#include "vehicles/base/MachineParts.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<Ventura> registrar;

} // namespace

const qwTypeRecord& Ventura::TypeRecord()
{
    // The factory and the type queries go by this record's name, "Sedan", not by the class name.
    static const qwTypeRecord record("Sedan", 14, nullptr);
    return record;
}

Ventura::Ventura() : qwVehicle("Resources/Ventura/Ventura.qmf")
{
    engineSound_ = CreateVehicleSound("Sounds/sedan_loop.wav", true);
    brakeEngageSound_ = CreateVehicleSound("Sounds/loader_park_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/excavator_park_release.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/horn.wav", false);
    StartEngineSound();
    BuildVehicle(4, kSteeringSmooth, kSuspensionDefault, 0);
    WireControls();
    SetType(kObjectType);
    // The car has a cab view like the machines: its dashboard and pillars around the camera.
    LoadInterior("resources\\levels\\models\\ventura_interior.qmf");
}

const std::string& Ventura::GetTypeName() const
{
    return TypeRecord().GetName();
}

int Ventura::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& Ventura::GetTypeRecord() const
{
    return TypeRecord();
}

// The outputs go in before the bindings that drive them.
void Ventura::WireControls()
{
    RegisterCommonOutputs(true);
    WireCommonDrivingControls(*this);
}
