/*
 * Holds the parts shared by tracked machines. The constructor builds the kit vehicle, and AddTread
 * swaps named track nodes for tread models, which Update scrolls from the rollers' rotation.
 * Steering is a running total of held inputs, sent to the track driver or to the driver input. The
 * output registration and the hinge and sound helpers forward to free functions, so that each kind
 * lists only its own names and motor values.
 */
#include "vehicles/tracked/TrackedVehicle.h"

#include <algorithm>

#include "physics/Controller.h"
#include "platform/physics/vehicle/AngularDriving.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "services/control/qwOutput.h"
#include "vehicles/base/MachineParts.h"
#include "vehicles/tracked/TankTreadModel.h"

TrackedVehicle::TrackedVehicle(const std::string& modelPath) : qwVehicle(modelPath)
{
    BuildVehicle(4, kSteeringDefault, kSuspensionDefault, 1);
}

TrackedVehicle::~TrackedVehicle()
{
    // Drops the reference that AddTread took with Retain.
    for (TankTreadModel* tread : treads_)
        tread->Release();
    treads_.clear();
}

float TrackedVehicle::TreadOffset(float wheelAngle)
{
    // For example, -pi/2 becomes pi/2, and the result is 0.36 * (pi/2) / (2 pi) = 0.09. An angle
    // of pi gives 0.18.
    if (wheelAngle < 0.0f)
        wheelAngle += kPi;
    return kTreadTravel * wheelAngle / kTwoPi;
}

void TrackedVehicle::Update(float dt)
{
    qwVehicle::Update(dt);
    kit::RaycastVehicle* vehicle = GetKitVehicle();
    // While the hold is active, the treads keep their last offset.
    if (IsHoldActive() || !vehicle)
        return;
    // At most two treads. Both bounds are checked, so a missing tread or wheel is simply skipped.
    for (int i = 0; i < 2 && i < vehicle->GetWheelCount(); ++i)
        if (std::size_t(i) < treads_.size())
            treads_[std::size_t(i)]->SetTreadOffset(TreadOffset(vehicle->GetWheelInfo(i).rotationAngle));
}

void TrackedVehicle::ResetControls()
{
    qwVehicle::ResetControls();
    steeringTotal_ = 0;
    if (kit::AngularDriving* driver = GetTurnDriver())
        driver->SetInput(0.0f);
}

bool TrackedVehicle::Steer(bool on, int amount)
{
    // Engage adds the amount and release subtracts it. With Left (+1) and Right (-1) both held at
    // 100, the total is 0.
    steeringTotal_ += on ? amount : -amount;
    if (kit::AngularDriving* driver = GetTurnDriver())
        driver->SetInput(float(steeringTotal_));
    else if (kit::BrakingAnalogDriverInput* input = GetDriverInput())
        input->steering = float(std::clamp(steeringTotal_, -100, 100)) * 0.01f;
    return true;
}

void TrackedVehicle::AddTread(const std::string& name)
{
    qw3DObject* model = GetModel();
    qw3DObject* node = model ? model->FindByName(name) : nullptr;
    qw3DObject* parent = node ? node->GetParent() : nullptr;
    // A non-null parent implies a non-null node, so the node is never dereferenced when null here.
    if (!parent || !node->IsModel())
        return;
    auto* tread = new TankTreadModel(*static_cast<qwModel*>(node));
    // This reference belongs to treads_. The parent is given the tread after the original node is
    // taken out.
    tread->Retain();
    parent->RemoveChild(node);
    parent->AddChild(tread);
    treads_.push_back(tread);
}

// ---- Outputs ----

void TrackedVehicle::RegisterDrivingOutputs()
{
    using qw::Output;
    RegisterCommand(Output::SWITCH, "Parking Brake On/Off",
                    std::make_unique<qw::Switch<qwVehicle>>(this, &qwVehicle::SetParkingBrake, 100));
    RegisterCommand(Output::ANALOG, "Brake", std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Brake, 15));
    // Steering goes to this class's Steer with +1 for left and -1 for right. The throttle scales
    // are -1 up and +1 down.
    RegisterCommand(Output::ANALOG, "Steer Left",
                    std::make_unique<qw::Analog<TrackedVehicle>>(this, &TrackedVehicle::Steer, 1));
    RegisterCommand(Output::ANALOG, "Steer Right",
                    std::make_unique<qw::Analog<TrackedVehicle>>(this, &TrackedVehicle::Steer, -1));
    RegisterCommand(Output::ANALOG, "Throttle Up",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, -1));
    RegisterCommand(Output::ANALOG, "Throttle Down",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, 1));
}

void TrackedVehicle::RegisterHornOutput()
{
    RegisterCommand(qw::Output::BUTTON, "Honk Horn",
                    std::make_unique<qw::Button<qwVehicle>>(this, &qwVehicle::HonkHorn, 100));
}

void TrackedVehicle::WireCommonNames()
{
    WireCommonDrivingControls(*this);
}

// ---- Hinged parts ----

void TrackedVehicle::DriveHinge(const char* name, bool on, int amount, float speed, float strength,
                                const SoundWizard::SWHandle& sound, bool hingeFirst)
{
    HingeController* hinge = FindHinge(*this, name);
    auto drive = [&] {
        if (on)
            ::DriveHinge(hinge, speed, strength, amount);
        else if (hinge)
            hinge->SetDrive(0);
    };
    // The order of the hinge drive and the sound follows hingeFirst. The drive turns off the hinge
    // with SetDrive(0), and only when the hinge exists.
    if (hingeFirst) {
        drive();
        RunPartSound(*this, sound, on);
    } else {
        RunPartSound(*this, sound, on);
        drive();
    }
}

qwVector3 TrackedVehicle::ReadTipVector()
{
    return ::ReadTipVector(*this);
}

void TrackedVehicle::StopHinges(std::initializer_list<const char*> hinges)
{
    // Hinges that are not found are skipped.
    for (const char* name : hinges)
        if (HingeController* hinge = FindHinge(*this, name))
            hinge->SetDrive(0);
}

int TrackedVehicle::HingeArmStatus(const char* name) const
{
    return ::HingeArmStatus(FindHinge(*this, name));
}

int TrackedVehicle::HingeRangeStatus(const char* name) const
{
    return ::HingeRangeStatus(FindHinge(*this, name));
}

// ---- Sounds ----

void TrackedVehicle::StopSoundsOf(std::initializer_list<const SoundWizard::SWHandle*> handles)
{
    StopPartSounds(*this, handles);
}

void TrackedVehicle::DropSounds(std::initializer_list<SoundWizard::SWHandle*> handles)
{
    RemovePartSounds(handles);
}
