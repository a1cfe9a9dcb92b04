/*
 * Builds the dump truck, whose bed and tailgate share state. MoveBed keeps a running bed total,
 * and DriveBed clamps it, sets the bed motor and moves the tailgate. Raising swings the gate open,
 * and lowering starts it swinging back to the limit it left. Update first lets the scooper pour,
 * then runs the base frame, then stops a closing gate once it nears gateShut_. The scooper is set
 * up on the bed body in OnLoaded, and the throttle also feeds the reversing beep.
 */
#include "vehicles/wheeled/DumpTruck.h"

#include <algorithm>
#include <cmath>

#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "render/scene/qw3DObject.h"
#include "services/control/qwOutput.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

// Nothing refers to this object; its construction at static initialisation is its only use.
const RegisterVehicleCreator<DumpTruck> registrar;

// The bed's motor: raising is quicker than lowering.
constexpr float kRaiseSpeed = -0.5f;
constexpr float kLowerSpeed = -0.25f;
constexpr float kBedGainFactor = 8000.0f;

} // namespace

const qwTypeRecord& DumpTruck::TypeRecord()
{
    // A function-local static, built once on the first call and shared by the three type getters.
    static const qwTypeRecord record("DumpTruck", 15, nullptr);
    return record;
}

DumpTruck::DumpTruck() : qwVehicle("Resources/DumpTruck/DumpTruck.qmf")
{
    Reset();
    engineSound_ = CreateVehicleSound("Sounds/dumptruck_loop.wav", true);
    // The beep's sound is created with the other sounds, before any throttle can reach it.
    beep_.Create();
    brakeEngageSound_ = CreateVehicleSound("Sounds/truck_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/air_brake.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/truck_horn.wav", false);
    bedLoopSound_ = CreateVehicleSound("Sounds/dumptruck_bedloop.wav", false);
    bedStopSound_ = CreateVehicleSound(kBedStopSound, false);
    StartEngineSound();
    BuildVehicle(6, kSteeringSmooth, kSuspensionDefault, 0);
    WireControls();
    LoadInterior(kInterior);
}

DumpTruck::~DumpTruck()
{
    // The beep and both bed sounds are removed before the scooper is released.
    beep_.Remove();
    RemovePartSounds({&bedLoopSound_, &bedStopSound_});
    IDirtScooper::Release();
}

const std::string& DumpTruck::GetTypeName() const
{
    return TypeRecord().GetName();
}

int DumpTruck::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& DumpTruck::GetTypeRecord() const
{
    return TypeRecord();
}

void DumpTruck::WireControls()
{
    using qw::Output;
    RegisterCommand(Output::SWITCH, "Parking Brake On/Off",
                    std::make_unique<qw::Switch<qwVehicle>>(this, &qwVehicle::SetParkingBrake, 100));
    RegisterCommand(Output::ANALOG, "Brake", std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Brake, 15));
    // Raise is -1, because DriveBed treats a negative total as raising.
    RegisterCommand(Output::ANALOG, "Raise Bed",
                    std::make_unique<qw::Analog<DumpTruck>>(this, &DumpTruck::MoveBed, -1));
    RegisterCommand(Output::ANALOG, "Lower Bed", std::make_unique<qw::Analog<DumpTruck>>(this, &DumpTruck::MoveBed, 1));
    RegisterCommand(Output::ANALOG, "Steer Left", std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Steer, 1));
    RegisterCommand(Output::ANALOG, "Steer Right",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Steer, -1));
    RegisterCommand(Output::ANALOG, "Throttle Up",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, -1));
    RegisterCommand(Output::ANALOG, "Throttle Down",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, 1));
    RegisterCommand(Output::BUTTON, "Honk Horn",
                    std::make_unique<qw::Button<qwVehicle>>(this, &qwVehicle::HonkHorn, 100));
    // The two bed bindings are made under "DumpTruck" before the common driving bindings.
    WireControl("DumpTruck", "Raise Bed");
    WireControl("DumpTruck", "Lower Bed");
    WireCommonDrivingControls(*this);
}

void DumpTruck::OnLoaded()
{
    // Either lookup can be null. A missing bed body also leaves the scoop-zone primitive null.
    qw3DObject* node = GetModel() ? GetModel()->FindByName("bed_sim") : nullptr;
    PhysicsBody* bed = FindBody("bed_sim");
    ScooperSettings settings;
    settings.gridSpacing = 0.2f;
    settings.secondExtentFull = 0.75f;
    settings.fade = true;
    Setup(this, node, bed, bed ? bed->FindPrimitive("scoop_zone") : nullptr, GetModelFile(), ReadTipVector(*this),
          50.0f, 30.0f, 45.0f, &settings, 0, 0, true);
    qwVehicle::OnLoaded();
}

void DumpTruck::Update(float dt)
{
    // Dump comes before the base update (see the header).
    Dump(dt);
    qwVehicle::Update(dt);
    // The tailgate is looked up only while it is closing.
    if (HingeController* gate = gateClosing_ ? FindHinge(*this, "tailgate_hinge") : nullptr)
        if (std::fabs(gate->GetAngle() - gateShut_) < 2.0f * gate->GetTolerance()) {
            gateClosing_ = false;
            // Limits apply again, and the gate's drive goes to 0.
            gate->SetStopAtLimits(true);
            gate->SetDrive(0);
        }
}

void DumpTruck::StopSounds()
{
    qwVehicle::StopSounds();
    beep_.Stop(*this);
    StopPartSounds(*this, {&bedLoopSound_, &bedStopSound_});
}

void DumpTruck::ResetControls()
{
    qwVehicle::ResetControls();
    if (HingeController* bed = FindHinge(*this, "bed_hinge")) {
        bed->SetLocked(false);
        bed->SetDrive(0);
        bed->SetSpeedAndGain(0.0f, 0.0f);
    }
}

bool DumpTruck::Throttle(bool on, int amount)
{
    // The beep sees the input before the base throttle does, and the base's result is returned.
    beep_.OnThrottle(*this, on, amount);
    return qwVehicle::Throttle(on, amount);
}

bool DumpTruck::MoveBed(bool on, int amount)
{
    // The sound changes before the bed moves.
    RunPartSoundWithStop(*this, bedLoopSound_, bedStopSound_, on);
    // Holding Raise at 100 gives -100, and releasing it brings the total back to 0.
    bedTotal_ += on ? amount : -amount;
    DriveBed(bedTotal_);
    return true;
}

void DumpTruck::DriveBed(int total)
{
    // With both keys held, the total clamps to 0, and the bed only gets SetDrive(0); its lock,
    // speed and tailgate are left as they were.
    const int d = std::clamp(total, -100, 100);
    HingeController* bed = FindHinge(*this, "bed_hinge");
    if (!bed)
        return;
    if (d != 0) {
        bed->SetLocked(false);
        const bool raising = d < 0;
        bed->SetSpeedAndGain(raising ? kRaiseSpeed : kLowerSpeed, kBedGainFactor);
        // A raising bed opens the gate (false), and a lowering bed latches it (true).
        SetTailgate(!raising);
    }
    // Also applied when d is 0, so a total of 0 stops the bed.
    bed->SetDrive(d);
}

void DumpTruck::SetTailgate(bool latch)
{
    HingeController* gate = FindHinge(*this, "tailgate_hinge");
    if (!gate)
        return;
    // Swung shut again while the bed comes down, so the next load is carried: driven back the way
    // it opened until it reaches the limit it started from, where Update stops it and it locks.
    if (latch) {
        // Only a gate being driven open (negative drive) starts closing. One already closing or
        // stopped is left alone.
        if (gate->GetDrive() >= 0)
            return;
        float lower = 0.0f, upper = 0.0f;
        gate->GetLimits(lower, upper);
        const float angle = gate->GetAngle();
        // Picks the limit farther from the present angle, which is the one the gate left. With
        // limits -1.2 and 0 and an angle of -1.0, the distances are 0.2 and 1.0, so 0 is chosen.
        gateShut_ = std::fabs(angle - lower) > std::fabs(angle - upper) ? lower : upper;
        gateClosing_ = true;
        gate->SetLocked(false);
        // Limits are off, so the drive is not stopped short of gateShut_. Update turns them back
        // on.
        gate->SetStopAtLimits(false);
        gate->SetDrive(100);
        return;
    }
    // Opening cancels any closing in progress, so Update no longer watches the gate.
    gateClosing_ = false;
    gate->SetLocked(false);
    gate->SetStopAtLimits(false);
    gate->SetDrive(-100);
}

int DumpTruck::GetBedStatus()
{
    // The reverse of the range status: -1 at the upper limit, where the bed rests.
    return -HingeRangeStatus(FindHinge(*this, "bed_hinge"));
}
