#include "vehicles/base/qwVehicle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "physics/Physics.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/Intersection.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/AngularDriving.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwPath.h"
#include "services/control/ControlBindings.h"
#include "services/control/qwInput.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "vehicles/base/VehicleEnvironment.h"

namespace {

const qw::ControlBindings* controlBindings = nullptr;

// The turn that stands a model authored z-up on the world's y-up ground.
constexpr float kStandUpAngle = -1.5707964f;

// The model path with its last ".qmf" (any letter case) turned into ".hkv".
std::string ParameterPathOf(const std::string& modelPath)
{
    std::string lower = modelPath;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::size_t at = lower.rfind(".qmf");
    if (at == std::string::npos)
        return modelPath + ".hkv";
    std::string path = modelPath;
    path.replace(at, 4, ".hkv");
    return path;
}

qwVector3 ToLocal(const kit::Transform& frame, const qwVector3& world)
{
    return kit::Rotate(kit::Conjugate(frame.rotation), world - frame.position);
}

qwVector3 PointOf(const QM_AttachmentPt& point)
{
    const float* p = point.GetPosition();
    return {p[0], p[1], p[2]};
}

int ClampTotal(int total)
{
    return std::clamp(total, -100, 100);
}

} // namespace

qwVehicle::qwVehicle(const std::string& modelPath)
    : PhysicalObject(modelPath), setup_(std::make_unique<kit::hkKeyValueVehicleSetup>())
{
    // The wheel rays see what stands in the world now, never the vehicle itself nor pure phantoms.
    Physics* physics = Physics::GetInstance();
    if (physics && physics->GetActiveSubspace()) {
        solver_ = std::make_unique<kit::IntersectionSolver>(*physics->GetActiveSubspace());
        std::vector<kit::RigidBody*> bodies;
        physics->CollectAllBodies(bodies);
        for (kit::RigidBody* body : bodies)
            if (body && !OwnsRigidBody(body) && !body->IsPhantomBody())
                solver_->AddBody(*body);
    }
    setup_->SetSegmentCastSolver(solver_.get());
    parameterPath_ = ParameterPathOf(modelPath);
    type_ = kTypeVehicle;
    if (physics) {
        holdGroup_ = physics->CreateConstraintGroup();
        holdGeneration_ = physics->GetGeneration();
    }
    if ((interior_ = VehicleEnvironment::Get().World().CreateInterior(*this)))
        interior_->Retain();
}

qwVehicle::~qwVehicle()
{
    if (interior_) {
        interior_->Release();
        interior_ = nullptr;
    }
    DeactivateMovementConstraints();
    // The group belongs to the world's environment: emptied and taken out, never deleted.
    if (kit::ConstraintGroup* group = GetHoldGroup())
        Physics::GetInstance()->RemoveAction(group);
    holdGroup_ = nullptr;
    // The kit vehicle leaves the world before the setup that owns it goes; the solver it casts
    // through goes last.
    if (kitVehicle_ && Physics::GetInstance())
        Physics::GetInstance()->RemoveAction(kitVehicle_);
    kitVehicle_ = nullptr;
    turnDriver_ = nullptr;
    setup_.reset();
    driverInput_.reset();
    solver_.reset();
    deadZones_.clear();
    if (SoundWizard* sounds = SoundWizard::GetInstance()) {
        for (SoundWizard::SWHandle* h : {&engineSound_, &brakeEngageSound_, &brakeReleaseSound_, &hornSound_}) {
            sounds->StopSound(*h);
            sounds->RemoveSound(*h);
        }
    }
    // The kinds' part sounds go with their own removal; none is followed any longer.
    followed_.clear();
    wirings_.clear();
    outputs_.clear();
}

// ---- Building ----

void qwVehicle::BuildVehicle(int wheelCount, int steeringKind, int suspensionKind, int treaded)
{
    if (kitVehicle_)
        return;
    // Room for every sound a machine plays at once (engine, brakes, horn and its kind's parts'), so
    // a sound that starts in play, the reversing beep, is followed without allocating.
    followed_.reserve(16);
    kit::AnalogDriverInputBP settings;
    settings.slopeChangePoint = 0.7f;
    settings.initialSlope = 0.5f;
    settings.deadZone = 0.0f;
    settings.autoReverse = true;
    driverInput_ = std::make_unique<kit::BrakingAnalogDriverInput>(settings);

    Physics* physics = Physics::GetInstance();
    wheelBodies_.clear();
    std::vector<kit::RigidBody*> rigid;
    for (int i = 1; i <= std::max(wheelCount, 0); ++i) {
        PhysicsBody* wheel = FindBody("wheel" + std::to_string(i) + "_sim");
        wheelBodies_.push_back(wheel);
        rigid.push_back(wheel ? wheel->GetRigidBody() : nullptr);
        if (wheel && physics)
            physics->RemoveBodyFromCollisions(wheel->GetRigidBody());
    }
    PhysicsBody* chassis = FindBody("body_sim");
    kit::RigidBody* chassisBody = chassis ? chassis->GetRigidBody() : nullptr;
    // Without a chassis the kit has nothing to carry: no file is read and no vehicle is built.
    if (!chassisBody)
        return;

    if (!setup_->ReadFile(parameterPath_)) {
        parameterProblem_ = qw::DescribeFileProblem(parameterPath_, kit::hkKeyValueVehicleSetup::kMaxFileSize);
        if (parameterProblem_.empty())
            parameterProblem_ = "it cannot be read";
    }
    // Validate() stores the counts it copies, so what the file held is looked at before.
    const bool noParameters = setup_->GetStore().empty();
    setup_->Validate();
    // A file that fails its own check builds a machine that cannot be driven (a missing key reads
    // 0): the machine is refused with the first thing the check found. The kit vehicle is still
    // built, so the scripts that hold the machine go on.
    if (parameterProblem_.empty() && !setup_->GetFirstFinding().empty())
        parameterProblem_ = noParameters ? "it holds no parameters (it is empty or not a parameter file)"
                                         : "it fails its check (" + setup_->GetFirstFinding() + ")";
    kitVehicle_ =
        setup_->Build(driverInput_.get(), chassisBody, rigid, steeringKind, suspensionKind, treaded == 1 ? 1 : 0);
    if (kitVehicle_ && physics)
        physics->AddAction(kitVehicle_);
    turnDriver_ = kitVehicle_ && kitVehicle_->GetDriverComponents().size() > 1
                      ? dynamic_cast<kit::AngularDriving*>(kitVehicle_->GetDriverComponents()[1])
                      : nullptr;
}

bool qwVehicle::GetLoadFault(std::string& file, std::string& cause) const
{
    if (!GetModelFile()) {
        file = GetModelFileName();
        cause = qw::DescribeFileProblem(file, std::numeric_limits<std::size_t>::max());
        if (cause.empty())
            cause = "it is not a model the game reads";
        return true;
    }
    if (!FindBody("body_sim")) {
        file = GetModelFileName();
        // A file that did not read whole is named for that rather than for the part it lacks.
        std::error_code error;
        if (GetModelFile()->ReadOk())
            cause = "it has no chassis body \"body_sim\"";
        else if (std::string path; qw::FindPath(file, path) && std::filesystem::file_size(path, error) == 0 && !error)
            cause = "it is empty";
        else
            cause = "it is damaged or cut short";
        return true;
    }
    if (!parameterProblem_.empty() || !kitVehicle_) {
        file = parameterPath_;
        cause = parameterProblem_.empty() ? "it does not describe a machine the game can build" : parameterProblem_;
        return true;
    }
    return false;
}

void qwVehicle::StartEngineSound()
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (!sounds || !engineSound_.IsValid())
        return;
    std::uint32_t hertz = 0;
    if (sounds->GetFrequency(engineSound_, hertz))
        engineBaseFrequency_ = hertz;
    if (soundOn_)
        LoopVehicleSound(engineSound_);
}

void qwVehicle::LoopVehicleSound(const SoundWizard::SWHandle& sound)
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (!sounds || !sound.IsValid())
        return;
    sounds->SetSoundPosition(sound, GetPosition());
    sounds->LoopSound(sound, 0);
    auto it =
        std::find_if(followed_.begin(), followed_.end(), [&](const FollowedSound& f) { return f.sound == sound; });
    if (it == followed_.end())
        followed_.push_back({sound, true});
    else
        it->loop = true;
}

void qwVehicle::PlayVehicleSound(const SoundWizard::SWHandle& sound)
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (!sounds || !sound.IsValid())
        return;
    sounds->SetSoundPosition(sound, GetPosition());
    sounds->PlaySound(sound, false, 0);
    // A loop that is played once again keeps looping: it is followed as a loop until stopped.
    if (std::none_of(followed_.begin(), followed_.end(), [&](const FollowedSound& f) { return f.sound == sound; }))
        followed_.push_back({sound, false});
}

void qwVehicle::StopVehicleSound(const SoundWizard::SWHandle& sound)
{
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        sounds->StopSound(sound);
    std::erase_if(followed_, [&](const FollowedSound& f) { return f.sound == sound; });
}

void qwVehicle::FollowSounds()
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (followed_.empty() || !sounds)
        return;
    const qwVector3 at = GetPosition();
    std::erase_if(followed_, [&](const FollowedSound& f) {
        if (!f.loop && !sounds->IsPlaying(f.sound))
            return true;
        sounds->SetSoundPosition(f.sound, at);
        return false;
    });
}

SoundWizard::SWHandle qwVehicle::CreateVehicleSound(const char* file, bool frequency)
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (!sounds)
        return SoundWizard::SWHandle();
    return sounds->CreateSound(file, frequency, true, qwVector3(), kSoundMaxDistance, kSoundMinDistance);
}

bool qwVehicle::LoadInterior(const std::string& modelPath)
{
    return interior_ && VehicleEnvironment::Get().World().LoadInterior(*this, interior_, modelPath);
}

// ---- Commands and wirings ----

void qwVehicle::RegisterCommand(int flags, const std::string& name, std::unique_ptr<qw::Command> command)
{
    outputs_.push_back(std::make_shared<qw::Output>(name, std::move(command), flags));
}

qw::Output* qwVehicle::FindOutput(std::string_view name) const
{
    for (const auto& output : outputs_)
        if (output->GetName() == name)
            return output.get();
    return nullptr;
}

void qwVehicle::Wire(const qw::Input& input, qw::Output* output)
{
    if (output)
        wirings_.push_back(std::make_shared<qw::Wiring>(input, *output));
}

void qwVehicle::WireControl(std::string_view section, const std::string& name)
{
    if (controlBindings)
        Wire(controlBindings->GetControl(section, name), FindOutput(name));
}

bool qwVehicle::DispatchInput(const qw::Input& input)
{
    if (!controlsEnabled_)
        return false;
    bool matched = false;
    for (const auto& wiring : wirings_)
        matched = wiring->Apply(input) || matched;
    return matched;
}

const std::vector<std::string>& qwVehicle::CommonControlNames(bool parkingBrake)
{
    static const std::vector<std::string> withBrake = {
        "Parking Brake On/Off", "Brake", "Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Honk Horn"};
    static const std::vector<std::string> without(withBrake.begin() + 1, withBrake.end());
    return parkingBrake ? withBrake : without;
}

void qwVehicle::RegisterCommonOutputs(bool parkingBrake, qw::Handler<qwVehicle> steering)
{
    using qw::Output;
    if (parkingBrake)
        RegisterCommand(Output::SWITCH, "Parking Brake On/Off",
                        std::make_unique<qw::Switch<qwVehicle>>(this, &qwVehicle::SetParkingBrake, 100));
    RegisterCommand(Output::ANALOG, "Brake", std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Brake, 15));
    RegisterCommand(Output::ANALOG, "Steer Left", std::make_unique<qw::Analog<qwVehicle>>(this, steering, 1));
    RegisterCommand(Output::ANALOG, "Steer Right", std::make_unique<qw::Analog<qwVehicle>>(this, steering, -1));
    // Through the virtual slot, so a kind's own throttle is the one called.
    RegisterCommand(Output::ANALOG, "Throttle Up",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, -1));
    RegisterCommand(Output::ANALOG, "Throttle Down",
                    std::make_unique<qw::Analog<qwVehicle>>(this, &qwVehicle::Throttle, 1));
    RegisterCommand(Output::BUTTON, "Honk Horn",
                    std::make_unique<qw::Button<qwVehicle>>(this, &qwVehicle::HonkHorn, 100));
}

void qwVehicle::WireCommonControls(bool parkingBrake)
{
    for (const std::string& name : CommonControlNames(parkingBrake))
        WireControl("Common", name);
}

void qwVehicle::SetControlBindings(const qw::ControlBindings* bindings)
{
    controlBindings = bindings;
}

const qw::ControlBindings* qwVehicle::GetControlBindings()
{
    return controlBindings;
}

// ---- Handlers ----

bool qwVehicle::Steer(bool on, int amount)
{
    steeringTotal_ += on ? amount : -amount;
    if (driverInput_)
        driverInput_->steering = float(ClampTotal(steeringTotal_)) * 0.01f;
    return true;
}

bool qwVehicle::Throttle(bool on, int amount)
{
    throttleTotal_ += on ? amount : -amount;
    // A release of either key stops the engine's pull, even while the other key is held.
    if (!on || parkingBrake_)
        throttleTotal_ = 0;
    if (driverInput_)
        driverInput_->acceleration = float(ClampTotal(throttleTotal_)) * 0.01f;
    return true;
}

bool qwVehicle::Brake(bool on, int amount)
{
    brakeLevel_ += on ? amount : -amount;
    if (brakeLevel_ < 0)
        brakeLevel_ = 0;
    else if (brakeLevel_ > 99)
        brakeLevel_ = 90;
    if (driverInput_)
        driverInput_->brake = float(brakeLevel_) * 0.01f;
    return true;
}

bool qwVehicle::SetParkingBrake(bool engage, int)
{
    if (!kitVehicle_)
        return false;
    if (engage) {
        if (parkingBrake_)
            return true;
        if (CountWheelsInContact() < int(wheelBodies_.size()) / 2)
            return false;
        ActivateMovementConstraints();
        parkingBrake_ = true;
        if (soundOn_)
            PlayVehicleSound(brakeEngageSound_);
        return true;
    }
    if (!parkingBrake_)
        return true;
    DeactivateMovementConstraints();
    parkingBrake_ = false;
    if (soundOn_)
        PlayVehicleSound(brakeReleaseSound_);
    return true;
}

void qwVehicle::Park()
{
    // The hold itself engages in UpdateHold once the machine is settled on its wheels; until then it
    // stands on its handbrake.
    if (kitVehicle_)
        parkingBrake_ = true;
}

bool qwVehicle::HonkHorn(bool on, int)
{
    if (on && soundOn_)
        PlayVehicleSound(hornSound_);
    return true;
}

// ---- The hold ----

kit::ConstraintGroup* qwVehicle::GetHoldGroup() const
{
    const Physics* physics = Physics::GetInstance();
    return holdGroup_ && physics && physics->GetGeneration() == holdGeneration_ ? holdGroup_ : nullptr;
}

kit::RigidBody* qwVehicle::GroundBody()
{
    PhysicalObject* terrain = VehicleEnvironment::Get().World().FindTerrain(*this);
    PhysicsBody* ground = terrain ? terrain->GetFirstBody() : nullptr;
    return ground ? ground->GetRigidBody() : nullptr;
}

bool qwVehicle::ActivateMovementConstraints()
{
    kit::ConstraintGroup* group = GetHoldGroup();
    if (holdActive_ || !kitVehicle_ || !group)
        return false;
    RemoveHoldConstraints();
    kit::RigidBody* groundBody = GroundBody();
    kit::RigidBody* chassis = kitVehicle_->GetChassisBody();
    if (!groundBody || !chassis)
        return false;
    holdConstraints_.reserve(wheelBodies_.size());
    // Each hold taken off goes to the spares: room for all of them now, not when the machine
    // drives off.
    spareHolds_.reserve(wheelBodies_.size());
    // Kept holds serve only the chassis and ground they were made for.
    std::erase_if(spareHolds_, [chassis, groundBody](const std::unique_ptr<kit::HoldConstraint>& hold) {
        return hold->IsBroken() || hold->GetBodyA() != chassis || hold->GetBodyB() != groundBody;
    });
    for (PhysicsBody* wheel : wheelBodies_) {
        if (!wheel || !wheel->GetRigidBody())
            continue;
        const qwVector3 at = wheel->GetRigidBody()->GetPosition();
        std::unique_ptr<kit::HoldConstraint> hold;
        if (spareHolds_.empty()) {
            hold = std::make_unique<kit::HoldConstraint>(*chassis, groundBody, at);
        } else {
            hold = std::move(spareHolds_.back());
            spareHolds_.pop_back();
            hold->HoldAt(at);
        }
        hold->Finish();
        holdConstraints_.push_back(group->AddConstraint(std::move(hold)));
    }
    holdActive_ = true;
    return true;
}

bool qwVehicle::DeactivateMovementConstraints()
{
    if (!kitVehicle_ || !(holdActive_ || guidesActive_))
        return false;
    const bool held = holdActive_;
    RemoveHoldConstraints();
    return held;
}

void qwVehicle::OnSetDown()
{
    if (holdActive_ || guidesActive_)
        RemoveHoldConstraints();
    settledFrames_ = 0;
    placed_ = true;
}

void qwVehicle::RemoveHoldConstraints()
{
    if (kit::ConstraintGroup* group = GetHoldGroup()) {
        for (kit::Constraint* hold : holdConstraints_) {
            if (!dynamic_cast<kit::HoldConstraint*>(hold)) {
                group->RemoveConstraint(hold);
                continue;
            }
            std::unique_ptr<kit::Constraint> taken = group->TakeConstraint(hold);
            if (taken)
                spareHolds_.emplace_back(static_cast<kit::HoldConstraint*>(taken.release()));
        }
    }
    holdConstraints_.clear();
    holdActive_ = false;
    guidesActive_ = false;
}

bool qwVehicle::ActivateSettleGuides()
{
    kit::ConstraintGroup* group = GetHoldGroup();
    if (guidesActive_ || holdActive_ || !kitVehicle_ || !group)
        return false;
    kit::RigidBody* groundBody = GroundBody();
    kit::RigidBody* chassis = kitVehicle_->GetChassisBody();
    if (!groundBody || !chassis)
        return false;
    const kit::Transform frame = chassis->GetTransform();
    const kit::Transform groundFrame = groundBody->GetTransform();
    qwVector3 forward = kit::TransformDirection(chassis->GetMatrix(), kitVehicle_->GetCoordinateSystem().forward);
    forward.y = 0.0f;
    if (forward.Normalize() == 0.0f)
        forward = qwVector3(1.0f, 0.0f, 0.0f);
    // Each point keeps its distance from an anchor far off along x and one far off along z.
    for (const float along : {-2.0f, 2.0f}) {
        const qwVector3 point = frame.position + forward * along;
        for (const qwVector3& away : {qwVector3(kGuideReach, 0.0f, 0.0f), qwVector3(0.0f, 0.0f, kGuideReach)}) {
            auto guide = std::make_unique<kit::DistanceConstraint>(*chassis, groundBody);
            guide->SetPivots(ToLocal(frame, point), ToLocal(groundFrame, point + away));
            guide->SetRestLength(kGuideReach);
            guide->Finish();
            holdConstraints_.push_back(group->AddConstraint(std::move(guide)));
        }
    }
    guidesActive_ = true;
    return true;
}

bool qwVehicle::IsDriven() const
{
    if (!driverInput_)
        return false;
    if (driverInput_->acceleration != 0.0f)
        return true;
    // A tracked machine turns on the spot through its second driver component.
    return kitVehicle_ && kitVehicle_->GetDriverComponents().size() > 1 && turnDriver_ &&
           turnDriver_->GetInput() != 0.0f;
}

int qwVehicle::CountWheelsInContact() const
{
    if (!kitVehicle_)
        return 0;
    int touching = 0;
    for (int i = 0; i < kitVehicle_->GetWheelCount(); ++i)
        touching += kitVehicle_->GetWheelInfo(i).inContact ? 1 : 0;
    return touching;
}

void qwVehicle::UpdateHold()
{
    if (!kitVehicle_ || !driverInput_)
        return;
    kit::RigidBody* chassis = kitVehicle_->GetChassisBody();
    // The chassis's up through its matrix, which its node has just taken: no quaternion.
    const bool still =
        chassis &&
        std::fabs(Dot(chassis->GetLinearVelocity(),
                      kit::TransformDirection(chassis->GetMatrix(), kitVehicle_->GetCoordinateSystem().up))) <
            kSettledSpeed;
    settledFrames_ = still ? std::min(settledFrames_ + 1, kSettledFrames) : 0;
    driverInput_->handbrake = false;
    if (parkingBrake_) {
        // Set down elsewhere by code, a parked vehicle stands on its handbrake until it holds
        // again where it came to rest.
        if (!holdActive_) {
            driverInput_->handbrake = true;
            if (IsSettled() && CountWheelsInContact() >= int(wheelBodies_.size()) / 2)
                ActivateMovementConstraints();
        }
        return;
    }
    const int wheels = int(wheelBodies_.size());
    const int touching = CountWheelsInContact();
    HingeController* outrigger =
        FoundOnce(outrigger_, [this] { return dynamic_cast<HingeController*>(FindController("Outrigger1_Hinge")); });
    // A crane on its outriggers stays held with its wheels in the air.
    if (touching < 3 * wheels / 4 && (!outrigger || outriggerContacts_ < 3)) {
        DeactivateMovementConstraints();
        outriggerContacts_ = 0;
        return;
    }
    // Moving outriggers count as driving on every kind: an idle crane lowering its legs must be let
    // go, or the hold pins its wheels to the ground and it can never stand up on them.
    bool idle = (!outrigger || outrigger->GetDrive() == 0) && !IsDriven();
    if (kitVehicle_->GetDriverComponents().size() <= 1)
        idle = idle && driverInput_->steering == 0.0f;
    // Pinned before the springs have settled, a parked vehicle would hover above its rest and drop
    // when first driven; until then it stands on its handbrake, so that it cannot roll away.
    if (controlsEnabled_ && idle) {
        if (chassis && chassis->GetLinearVelocity().Length() < kHoldSpeed && !holdActive_) {
            if (IsSettled()) {
                ActivateMovementConstraints();
            } else {
                driverInput_->handbrake = true;
                if (placed_)
                    ActivateSettleGuides();
            }
        }
    } else {
        DeactivateMovementConstraints();
    }
    if (IsSettled())
        placed_ = false;
}

// ---- Frame ----

void qwVehicle::Update(float dt)
{
    const float speed = kitVehicle_ ? kitVehicle_->GetInfo().speed * 3.6f : 0.0f;
    moving_ = (int(speed) == 0 || holdActive_) ? 0 : 1;

    WakeAndUpdate(dt);

    FollowSounds();
    UpdateEngineSound(dt);
    UpdateHold();
    SpawnExhaust();
}

void qwVehicle::UpdateEngineSound(float dt)
{
    SoundWizard* sounds = SoundWizard::GetInstance();
    if (!sounds || !engineSound_.IsValid())
        return;
    engineSampleTime_ += dt;
    engineSampleSum_ += kitVehicle_ ? kitVehicle_->GetInfo().rpm : 0.0f;
    engineSampleCount_ += 1;
    if (engineSampleTime_ >= kEngineSampleTime) {
        const float mean = engineSampleSum_ / float(engineSampleCount_);
        sounds->SetFrequency(engineSound_, std::uint32_t(std::max(GetEngineSoundValue(mean, kEngineMaxRpm), 0)));
        engineSampleTime_ = 0.0f;
        engineSampleSum_ = 0.0f;
        engineSampleCount_ = 0;
    }
}

void qwVehicle::SpawnExhaust()
{
    if (!hasSmokePoint_ || !driverInput_)
        return;
    const int count = int(2.0f * std::fabs(driverInput_->acceleration));
    if (count < 1)
        return;
    PhysicsBody* chassis = FindChassis();
    kit::RigidBody* body = chassis ? chassis->GetRigidBody() : nullptr;
    if (!body)
        return;
    const qwVector3 at = kit::TransformPoint(body->GetMatrix(), smokePoint_);
    VehicleEnvironment::Get().World().SpawnSmoke(count, at, body->GetLinearVelocity() * 0.9f, qwVector3(0.0f, -0.5f, 0.0f),
                                         qwVector3(0.0f, 1.0f, 0.0f));
}

int qwVehicle::GetEngineSoundValue(float value, float maximum)
{
    const std::uint32_t base = engineBaseFrequency_;
    if (base <= 100)
        return 100;
    // The two factors are the double constants 0.6 and 1.1; the low end is kept in single precision,
    // so a base of 22050 spans exactly 13230 to 24255.
    const float low = float(double(base) * 0.6);
    const int span = int(double(base) * 1.1 - double(low));
    return int(low + float(int(float(span) * value / maximum)));
}

bool qwVehicle::AttachPointInBody(const char* name, PhysicsBody* body, qwVector3& out) const
{
    const QM_File* file = GetModelFile();
    if (!file || !body || !body->GetRigidBody())
        return false;
    const QM_AttachmentPt* point = file->GetAttachmentPoint(file->FindAttachmentPoint(name));
    if (!point)
        return false;
    out = ToLocal(body->GetRigidBody()->GetTransform(), PointOf(*point));
    return true;
}

void qwVehicle::OnLoaded()
{
    PhysicsBody* chassis = FindBody("body_sim");
    // 1. The camera's point in the cab's frame, the vehicle's in the chassis's.
    AttachPointInBody("camera_attachpoint", GetCabBody(), cameraPoint_);
    AttachPointInBody("vehicle_attachpoint", chassis, vehiclePoint_);

    // 2. Exhaust smoke only where the player wants the detail.
    if (VehicleEnvironment::Get().World().GraphicDetail() > 0 && AttachPointInBody("smokepoint", chassis, smokePoint_))
        hasSmokePoint_ = true;

    // 3. Stand the model up: its z axis becomes the world's up.
    if (chassis) {
        const float half = kStandUpAngle * 0.5f;
        RotateAbout(chassis, std::sin(half), 0.0f, 0.0f, std::cos(half));
    }

    // 4. The dead-zone polygon, kept in the chassis frame so that it moves with the vehicle.
    deadZones_.clear();
    if (const QM_File* file = GetModelFile(); file && chassis) {
        for (int k = 1; k <= kMaxDeadZones; ++k) {
            const QM_AttachmentPt* point =
                file->GetAttachmentPoint(file->FindAttachmentPoint(("deadzone" + std::to_string(k)).c_str()));
            if (!point)
                break;
            deadZones_.push_back(PointOf(*point));
        }
    }
    deadZones_.shrink_to_fit();
}

std::vector<qwVector3> qwVehicle::GetDeadZonePoints() const
{
    std::vector<qwVector3> points;
    PhysicsBody* chassis = FindBody("body_sim");
    if (!chassis || !chassis->GetRigidBody())
        return points;
    const kit::Transform frame = chassis->GetRigidBody()->GetTransform();
    points.reserve(deadZones_.size());
    for (const qwVector3& p : deadZones_)
        points.push_back(kit::TransformPoint(frame, p));
    return points;
}

// ---- Slots ----

void qwVehicle::StopSounds()
{
    for (const SoundWizard::SWHandle* h : {&brakeEngageSound_, &brakeReleaseSound_, &hornSound_})
        StopVehicleSound(*h);
}

void qwVehicle::ResetControls()
{
    steeringTotal_ = 0;
    throttleTotal_ = 0;
    if (driverInput_) {
        driverInput_->steering = 0.0f;
        driverInput_->acceleration = 0.0f;
    }
}

bool qwVehicle::OnKey(int keyCode, bool down)
{
    if (kitVehicle_)
        DispatchInput(qw::Input(0, 0, keyCode, down ? 1 : 0));
    return false;
}

bool qwVehicle::OnJoystick(int device, int object, int value)
{
    return DispatchInput(qw::Input(1, device, object, value));
}

float qwVehicle::GetValue()
{
    return 0.0f;
}
int qwVehicle::GetArmStatus()
{
    return 0;
}
bool qwVehicle::RaiseArm(bool, int)
{
    return false;
}
int qwVehicle::GetBladeStatus()
{
    return 0;
}
int qwVehicle::GetScoopStatus()
{
    return 0;
}
bool qwVehicle::TiltScoop(bool, int)
{
    return false;
}
int qwVehicle::GetExtenderStatus()
{
    return 0;
}
float qwVehicle::GetCabRotation()
{
    return 0.0f;
}
int qwVehicle::GetBedStatus()
{
    return 0;
}
int qwVehicle::GetCableStatus()
{
    return 0;
}
int qwVehicle::GetOutriggerStatus()
{
    return 0;
}
int qwVehicle::GetHookStatus()
{
    return 0;
}
bool qwVehicle::Unhook(std::int32_t, std::int32_t)
{
    return false;
}

void qwVehicle::SetSoundOn(bool on)
{
    soundOn_ = on;
    if (!on)
        StopVehicleSound(engineSound_);
}

qwVector3 qwVehicle::GetCameraPoint()
{
    PhysicsBody* chassis = FindBody("body_sim");
    if (!chassis || !chassis->GetRigidBody())
        return cameraPoint_;
    return kit::TransformPoint(chassis->GetRigidBody()->GetTransform(), cameraPoint_);
}

PhysicsBody* qwVehicle::GetCabBody()
{
    return FindChassis();
}

PhysicsBody* qwVehicle::FindChassis() const
{
    return FoundOnce(chassis_, [this] { return FindBody("body_sim"); });
}
