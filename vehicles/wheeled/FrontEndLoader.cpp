/*
 * Builds the wheeled loader with a folding front. Articulate ties the front wheels' suspension to
 * the front body and takes the proxy steering, and Update copies the fold hinge's angle into that
 * steering each frame. The arm and tool hinges are cached, and the per-frame helpers run in order:
 * lifting the arm to its start angle, keeping the tool above its lowest reach, then the tool
 * update, then the base frame. State shared across calls includes steeringTotal_, toolLevelling_,
 * startArm_ and mostToolTip_; a negative startArm_ or mostToolTip_ turns its feature off. The
 * output section and tilt names come from the constructor.
 */
#include "vehicles/wheeled/FrontEndLoader.h"

#include <algorithm>

#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/ExternalBodySuspension.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "platform/physics/vehicle/Steering.h"
#include "services/control/qwOutput.h"
#include "vehicles/base/MachineParts.h"

namespace {

// The fold, the arm and the tool: each part's motor speed and gain factor.
constexpr float kFoldSpeed = -0.5f, kFoldGain = 2000.0f;
constexpr float kArmSpeed = -0.25f, kArmGain = 8000.0f;
constexpr float kToolSpeed = -0.75f, kToolGain = 2000.0f;
// A tool stopped at its tip limit overshoots it by up to a frame's turn; only past that does the
// limit tilt it back.
constexpr float kTipSlack = 0.05f;

} // namespace

FrontEndLoader::FrontEndLoader(const std::string& modelPath, const char* section, const char* tiltUp,
                               const char* tiltDown)
    : qwVehicle(modelPath)
{
    engineSound_ = CreateVehicleSound("Sounds/frontendloader_loop.wav", true);
    brakeEngageSound_ = CreateVehicleSound("Sounds/loader_park_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/loader_park_release.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/horn2.wav", false);
    armSound_ = CreateVehicleSound("Sounds/loader_arm.wav", false);
    toolSound_ = CreateVehicleSound("Sounds/crane_arm_extend.wav", false);
    StartEngineSound();
    // Proxy steering and an external-body suspension, which Articulate expects.
    BuildVehicle(4, kSteeringProxy, kSuspensionExternalBody, 0);
    // frontHinge_ is looked up only when articulation succeeds.
    if (Articulate())
        frontHinge_ = FindHinge(*this, "front_hinge");
    // The tip limit reads both every frame: looked up by name once.
    armHinge_ = FindHinge(*this, "scoop_arm_hinge");
    toolHinge_ = FindHinge(*this, "scoop_hinge");
    // Wired after the hinge lookups.
    WireControls(section, tiltUp, tiltDown);
    LoadInterior(kInterior);
}

bool FrontEndLoader::Articulate()
{
    PhysicsBody* front = FindBody("front_sim");
    PhysicsBody* wheel1 = FindBody("wheel1_sim");
    PhysicsBody* wheel2 = FindBody("wheel2_sim");
    kit::RaycastVehicle* vehicle = GetKitVehicle();
    auto* suspension = vehicle ? dynamic_cast<kit::ExternalBodySuspension*>(vehicle->GetSuspension()) : nullptr;
    // Needs all three bodies with rigid bodies, "front_hinge" and an external-body suspension.
    // Without any one of them, nothing is changed.
    if (!front || !front->GetRigidBody() || !wheel1 || !wheel1->GetRigidBody() || !wheel2 || !wheel2->GetRigidBody() ||
        !FindHinge(*this, "front_hinge") || !suspension)
        return false;
    // Where each front wheel stands in the front frame, as the model placed them.
    const kit::Transform frame = front->GetRigidBody()->GetTransform();
    // Subtracts the front's position, then rotates by the conjugate (the inverse, for a unit
    // rotation), which takes the wheel's world point into the front body's frame.
    const auto inFront = [&](const PhysicsBody& wheel) {
        return kit::Rotate(kit::Conjugate(frame.rotation),
                           wheel.GetRigidBody()->GetTransform().position - frame.position);
    };
    suspension->SetExternalBody(front->GetRigidBody());
    // wheel1 goes to index 0 and wheel2 to index 1.
    suspension->SetExternalPoint(0, inFront(*wheel1));
    suspension->SetExternalPoint(1, inFront(*wheel2));
    // Null when the steering is not proxy steering; Update then skips the copy.
    proxy_ = dynamic_cast<kit::ProxySteering*>(vehicle->GetSteering());
    return true;
}

FrontEndLoader::~FrontEndLoader()
{
    RemovePartSounds({&armSound_, &toolSound_});
}

void FrontEndLoader::WireControls(const char* section, const char* tiltUp, const char* tiltDown)
{
    using qw::Output;
    using Command = qw::Analog<FrontEndLoader>;
    // The order is parking brake, brake, steering, throttle, tool, arm, horn. The common bindings
    // come first, then the four part bindings under the section.
    RegisterCommand(Output::SWITCH, "Parking Brake On/Off",
                    std::make_unique<qw::Switch<qwVehicle>>(this, &qwVehicle::SetParkingBrake, 100));
    RegisterCommand(Output::ANALOG, "Brake", std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Brake, 15));
    // Left (+1) and Right (-1) go to the fold handler, not to the base's steering.
    RegisterCommand(Output::ANALOG, "Steer Left", std::make_unique<Command>(this, &FrontEndLoader::Steer, 1));
    RegisterCommand(Output::ANALOG, "Steer Right", std::make_unique<Command>(this, &FrontEndLoader::Steer, -1));
    RegisterCommand(Output::ANALOG, "Throttle Up",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, -1));
    RegisterCommand(Output::ANALOG, "Throttle Down",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, 1));
    RegisterCommand(Output::ANALOG, tiltUp, std::make_unique<Command>(this, &FrontEndLoader::MoveTool, 1));
    RegisterCommand(Output::ANALOG, tiltDown, std::make_unique<Command>(this, &FrontEndLoader::MoveTool, -1));
    RegisterCommand(Output::ANALOG, "Raise Arm", std::make_unique<Command>(this, &FrontEndLoader::MoveArm, 1));
    RegisterCommand(Output::ANALOG, "Lower Arm", std::make_unique<Command>(this, &FrontEndLoader::MoveArm, -1));
    RegisterCommand(Output::BUTTON, "Honk Horn",
                    std::make_unique<qw::Button<qwVehicle>>(this, &qwVehicle::HonkHorn, 100));
    WireCommonDrivingControls(*this);
    for (const char* name : {tiltUp, tiltDown, "Raise Arm", "Lower Arm"})
        WireControl(section, name);
}

void FrontEndLoader::Update(float dt)
{
    // The front wheels' steering follows the fold's angle before the base frame.
    if (proxy_ && frontHinge_)
        proxy_->SetAngle(frontHinge_->GetAngle());
    LiftArmToStart();
    KeepToolInReach();
    UpdateTool(dt);
    qwVehicle::Update(dt);
}

void FrontEndLoader::StopSounds()
{
    qwVehicle::StopSounds();
    StopPartSounds(*this, {&armSound_, &toolSound_});
}

void FrontEndLoader::ResetControls()
{
    qwVehicle::ResetControls();
    steeringTotal_ = 0;
    toolLevelling_ = false;
    for (HingeController* hinge : {frontHinge_, armHinge_, toolHinge_})
        if (hinge)
            hinge->SetDrive(0);
}

// The fold's hinge points down, so its angle grows as the front turns to the left as the world is
// drawn (render/math/WorldFrame.h); a positive drive at the fold's negative speed folds it that way,
// and the front wheels' steering, positive to the left, follows the angle as it stands.
bool FrontEndLoader::Steer(bool on, int amount)
{
    // The total is kept even without the fold hinge, so ResetControls can still clear it.
    steeringTotal_ += on ? amount : -amount;
    if (!frontHinge_)
        return true;
    if (steeringTotal_ != 0)
        DriveHinge(frontHinge_, kFoldSpeed, kFoldGain, steeringTotal_);
    else
        frontHinge_->SetDrive(0);
    return true;
}

float FrontEndLoader::GetLowestToolAngle() const
{
    const HingeController* tool = toolHinge_;
    if (!tool)
        return 0.0f;
    float lower, upper;
    tool->GetLimits(lower, upper);
    const HingeController* arm = armHinge_;
    // When mostToolTip_ is negative, or there is no arm, the hinge's own lower limit applies.
    if (mostToolTip_ < 0.0f || !arm)
        return lower;
    // Below its rest line the arm leaves the hinge's own limit alone.
    return std::max(lower, -mostToolTip_ - std::max(arm->GetAngle(), 0.0f));
}

void FrontEndLoader::KeepToolInReach()
{
    HingeController* tool = toolHinge_;
    if (mostToolTip_ < 0.0f || !tool)
        return;
    const float lowest = GetLowestToolAngle();
    const float angle = tool->GetAngle();
    // For example, with lowest -0.9, an angle of -0.96 is past -0.95 and triggers the tilt back,
    // while -0.93 does not.
    if (angle < lowest - kTipSlack) {
        // Tipped past the limit by the arm coming down: back up to it, whatever key is held.
        if (tool->GetDrive() <= 0) {
            DriveHinge(tool, kToolSpeed, kToolGain, 100);
            toolLevelling_ = true;
        }
    } else if ((toolLevelling_ && angle >= lowest) || (tool->GetDrive() < 0 && angle <= lowest)) {
        tool->SetDrive(0);
        toolLevelling_ = false;
    }
}

void FrontEndLoader::LiftArmToStart()
{
    HingeController* arm = armHinge_;
    if (startArm_ < 0.0f || !arm)
        return;
    // Once the arm reaches the start angle, it stops and startArm_ goes negative, so this runs to
    // completion only once.
    if (arm->GetAngle() >= startArm_) {
        arm->SetDrive(0);
        startArm_ = -1.0f;
    } else if (arm->GetDrive() == 0) {
        DriveHinge(arm, kArmSpeed, kArmGain, 100);
    }
}

bool FrontEndLoader::MoveArm(bool on, int amount)
{
    // A key on the arm cancels the lift to the start angle.
    startArm_ = -1.0f;
    MovePart(armSound_, "scoop_arm_hinge", kArmSpeed, kArmGain, on, amount);
    return true;
}

bool FrontEndLoader::MoveTool(bool on, int amount)
{
    // A key on the tool ends levelling. The stop at the lowest angle still applies when the tool
    // is driven down.
    toolLevelling_ = false;
    MovePart(toolSound_, "scoop_hinge", kToolSpeed, kToolGain, on, amount);
    return true;
}

void FrontEndLoader::MovePart(const SoundWizard::SWHandle& sound, const char* hingeName, float speed, float gainFactor,
                              bool on, int amount)
{
    // The sound changes even when the hinge is missing; the hinge is looked up by name on each
    // call.
    RunPartSound(*this, sound, on);
    if (HingeController* hinge = FindHinge(*this, hingeName)) {
        if (on)
            DriveHinge(hinge, speed, gainFactor, amount);
        else
            hinge->SetDrive(0);
    }
}
