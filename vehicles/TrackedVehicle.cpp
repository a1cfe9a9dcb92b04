/*
 * Base for the tracked machines. It builds a four-wheel body whose second driver component, when
 * it is angular driving, steers by the tracks. It swaps named track nodes for TankTreadModels
 * whose textures slide with the first two wheels' rotation. It registers the driving and horn
 * outputs. It also holds helpers its kinds use for hinged parts, their sounds and the tip vector.
 */
#include "vehicles/TrackedVehicle.h"

#include <algorithm>

#include "physics/Controller.h"
#include "platform/physics/vehicle/AngularDriving.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "services/control/qwOutput.h"
#include "vehicles/TankTreadModel.h"

TrackedVehicle::TrackedVehicle(const std::string& modelPath) : qwVehicle(modelPath)
{
    BuildVehicle(4, kSteeringDefault, kSuspensionDefault, 1);
    if (kit::RaycastVehicle* vehicle = GetKitVehicle()) {
        const auto& components = vehicle->GetDriverComponents();
        // trackDriver_ is set only when a second component exists and is AngularDriving; otherwise
        // Steer falls back to the driver input's steering.
        if (components.size() > 1)
            trackDriver_ = dynamic_cast<kit::AngularDriving*>(components[1]);
    }
}

TrackedVehicle::~TrackedVehicle()
{
    // Each tread was retained in AddTread, so this gives that reference back.
    for (TankTreadModel* tread : treads_)
        tread->Release();
    treads_.clear();
}

float TrackedVehicle::TreadOffset(float wheelAngle)
{
    // A negative angle is shifted up by kPi, then scaled by kTreadTravel per full turn: an angle
    // of kPi gives half of kTreadTravel.
    if (wheelAngle < 0.0f)
        wheelAngle += kPi;
    return kTreadTravel * wheelAngle / kTwoPi;
}

void TrackedVehicle::Update(float dt)
{
    qwVehicle::Update(dt);
    kit::RaycastVehicle* vehicle = GetKitVehicle();
    // While a hold is active the treads keep their last offset.
    if (IsHoldActive() || !vehicle)
        return;
    // Tread i follows wheel i. At most two treads move, and only as far as both the wheels and the
    // treads exist.
    for (int i = 0; i < 2 && i < vehicle->GetWheelCount(); ++i)
        if (std::size_t(i) < treads_.size())
            treads_[std::size_t(i)]->SetTreadOffset(TreadOffset(vehicle->GetWheelInfo(i).rotationAngle));
}

void TrackedVehicle::ResetControls()
{
    qwVehicle::ResetControls();
    // Steering is a running total of held steer amounts, so it is zeroed with the controls;
    // otherwise a later Steer would resume from the old sum.
    steeringTotal_ = 0;
    if (trackDriver_)
        trackDriver_->SetInput(0.0f);
}

bool TrackedVehicle::Steer(bool on, int amount)
{
    // Engage adds the amount and withdraw subtracts it, so the total returns to 0 once every held
    // steer is released. The track driver gets the raw sum. The fallback is clamped to ±100 and
    // scaled to ±1, so a sum of 150 gives 1.0.
    steeringTotal_ += on ? amount : -amount;
    if (trackDriver_)
        trackDriver_->SetInput(float(steeringTotal_));
    else if (kit::BrakingAnalogDriverInput* input = GetDriverInput())
        input->steering = float(std::clamp(steeringTotal_, -100, 100)) * 0.01f;
    return true;
}

void TrackedVehicle::AddTread(const std::string& name)
{
    qw3DObject* model = GetModel();
    qw3DObject* node = model ? model->FindByName(name) : nullptr;
    qw3DObject* parent = node ? node->GetParent() : nullptr;
    // Nothing is replaced when the name is not found, the node has no parent, or the node is not a
    // model.
    if (!parent || !node->IsModel())
        return;
    auto* tread = new TankTreadModel(*static_cast<qwModel*>(node));
    // This reference is the one the destructor releases.
    tread->Retain();
    // The tread takes the node's place under its parent, so the scene draws the copy instead of
    // the original.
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
    for (const char* name :
         {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Parking Brake On/Off", "Brake", "Honk Horn"})
        WireControl("Common", name);
}

// ---- Hinged parts ----

void TrackedVehicle::DriveHinge(const char* name, bool on, int amount, float speed, float strength,
                                const SoundWizard::SWHandle& sound, bool hingeFirst)
{
    auto* hinge = dynamic_cast<HingeController*>(FindController(name));
    // drive and play capture the arguments by reference and run in the order hingeFirst picks. A
    // missing hinge or a missing sound service skips only its own half.
    auto drive = [&] {
        if (!hinge)
            return;
        // Engaging unlocks the hinge and sets speed and gain before the drive. Releasing only
        // zeroes the drive and leaves the hinge unlocked.
        if (on) {
            hinge->SetLocked(false);
            hinge->SetSpeedAndGain(speed, strength);
            hinge->SetDrive(amount);
        } else {
            hinge->SetDrive(0);
        }
    };
    auto play = [&] {
        SoundWizard* sounds = SoundWizard::GetInstance();
        if (!sounds)
            return;
        if (on && IsSoundOn())
            sounds->LoopSound(sound, 0);
        else
            sounds->StopSound(sound);
    };
    if (hingeFirst) {
        drive();
        play();
    } else {
        play();
        drive();
    }
}

qwVector3 TrackedVehicle::ReadTipVector()
{
    kit::hkKeyValueVehicleSetup& parameters = GetSetup();
    return {parameters.GetFloat("Application", "TipVectorX"), parameters.GetFloat("Application", "TipVectorY"),
            parameters.GetFloat("Application", "TipVectorZ")};
}

void TrackedVehicle::StopHinges(std::initializer_list<const char*> hinges)
{
    for (const char* name : hinges)
        if (auto* hinge = dynamic_cast<HingeController*>(FindController(name)))
            hinge->SetDrive(0);
}

int TrackedVehicle::HingeArmStatus(const char* name) const
{
    const auto* hinge = dynamic_cast<const HingeController*>(FindController(name));
    if (!hinge)
        return 0;
    const float angle = hinge->GetAngle();
    // Example: with upper limit 1.0 and tolerance 0.05, angle 0.9 gives 1, angle -0.1 gives -1,
    // and angle 0.5 gives 0. Any negative angle counts as lowered, whatever the lower limit is.
    if (angle + 2.0f * hinge->GetTolerance() >= hinge->GetUpperLimit())
        return 1;
    return angle < 0.0f ? -1 : 0;
}

int TrackedVehicle::HingeRangeStatus(const char* name) const
{
    const auto* hinge = dynamic_cast<const HingeController*>(FindController(name));
    if (!hinge)
        return 0;
    const float angle = hinge->GetAngle();
    const float t2 = 2.0f * hinge->GetTolerance();
    // Example: with limits -0.5 and 1.0 and tolerance 0.05, t2 is 0.1, so angle 0.95 gives 1,
    // angle -0.45 gives -1, and angle 0.2 gives 0. When both tests hold, the upper one wins.
    if (angle + t2 >= hinge->GetUpperLimit())
        return 1;
    return angle - t2 <= hinge->GetLowerLimit() ? -1 : 0;
}

// ---- Sounds ----

void TrackedVehicle::StopSoundsOf(std::initializer_list<const SoundWizard::SWHandle*> handles)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (const SoundWizard::SWHandle* h : handles)
            sounds->StopSound(*h);
}

void TrackedVehicle::DropSounds(std::initializer_list<SoundWizard::SWHandle*> handles)
{
    // Each handle is stopped before it is removed. Without a sound service none are touched.
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (SoundWizard::SWHandle* h : handles) {
            sounds->StopSound(*h);
            sounds->RemoveSound(*h);
        }
}

void TrackedVehicle::PlaceSounds(std::initializer_list<const SoundWizard::SWHandle*> handles)
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    // Positions update only while the vehicle's sounds are on, and every handle goes to the
    // vehicle's current position.
    if (!sounds || !IsSoundOn())
        return;
    const qwVector3 at = GetPosition();
    for (const SoundWizard::SWHandle* h : handles)
        sounds->SetSoundPosition(*h, at);
}
