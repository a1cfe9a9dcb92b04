/*
 * Builds the flatbed, a six-wheeled truck with only the common driving outputs and a reversing
 * beep. The constructor creates the sounds and the beep, builds the kit vehicle and wires the
 * controls. Throttle passes each input to the beep before the base, and StopSounds silences the
 * beep too.
 */
#include "vehicles/wheeled/FlatbedTruck.h"

#include "vehicles/base/MachineParts.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

// Nothing refers to this object; its construction at static initialisation is its only use.
const RegisterVehicleCreator<FlatbedTruck> registrar;

} // namespace

const qwTypeRecord& FlatbedTruck::TypeRecord()
{
    static const qwTypeRecord record("FlatbedTruck", 16, nullptr);
    return record;
}

FlatbedTruck::FlatbedTruck() : qwVehicle("Resources/FlatbedTruck/FlatbedTruck.qmf")
{
    engineSound_ = CreateVehicleSound("Sounds/dumptruck_loop.wav", true);
    // Created before any throttle input can reach the beep.
    beep_.Create();
    brakeEngageSound_ = CreateVehicleSound("Sounds/truck_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/air_brake.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/truck_horn.wav", false);
    StartEngineSound();
    // The same kit-vehicle arguments as the dump truck's.
    BuildVehicle(6, kSteeringSmooth, kSuspensionDefault, 0);
    WireControls();
    // The same truck cab as the dump truck's, seen from the same seat.
    LoadInterior("resources\\levels\\models\\dumptruck_interior.qmf");
}

FlatbedTruck::~FlatbedTruck()
{
    beep_.Remove();
}

const std::string& FlatbedTruck::GetTypeName() const
{
    return TypeRecord().GetName();
}

int FlatbedTruck::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& FlatbedTruck::GetTypeRecord() const
{
    return TypeRecord();
}

void FlatbedTruck::WireControls()
{
    RegisterCommonOutputs(true);
    WireCommonDrivingControls(*this);
}

// Adds nothing to the base frame.
void FlatbedTruck::Update(float dt)
{
    qwVehicle::Update(dt);
}

void FlatbedTruck::StopSounds()
{
    qwVehicle::StopSounds();
    beep_.Stop(*this);
}

bool FlatbedTruck::Throttle(bool on, int amount)
{
    // The beep hears every input first, and the base's result is returned unchanged.
    beep_.OnThrottle(*this, on, amount);
    return qwVehicle::Throttle(on, amount);
}
