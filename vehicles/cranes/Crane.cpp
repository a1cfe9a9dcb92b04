/*
 * Drives a crane vehicle. The constructor loads its part sounds, builds the vehicle, makes the
 * winch cable and hands it to the level, hooks collision callbacks onto the outrigger legs and
 * locks the boom slide. The control handlers bound by WireCraneControls either drive hinges at
 * once or only record a flag and an amount, which Update then applies to the slide and the winch's
 * rest length by fixed steps each frame. Update also notes the rigid-body motion serial around the
 * base update, so FollowCable and DampBody read the winch ends from node matrices only while no
 * body has moved since. The arm motor's speed and gain are one file-level value shared by every
 * crane.
 */
#include "vehicles/cranes/Crane.h"

#include <algorithm>
#include <memory>

#include "physics/CollisionHandler.h"
#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "physics/Physics.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/RigidBody.h"
#include "render/scene/qw3DObject.h"
#include "services/control/qwOutput.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/base/MachineParts.h"
#include "vehicles/base/VehicleEnvironment.h"

namespace {

// File-wide, not per crane: LiftArm overwrites it on each press, and GetArmMotor and SetArmMotor
// read and replace the same value for all cranes.
Crane::ArmMotor armMotor;

const char* const kInterior = "resources\\levels\\models\\crane_interior.qmf";

std::string OutriggerName(int index)
{
    // OutriggerName(2) gives "Outrigger2_Hinge"; callers count legs from 1.
    return "Outrigger" + std::to_string(index) + "_Hinge";
}

} // namespace

Crane::ArmMotor Crane::GetArmMotor()
{
    return armMotor;
}

void Crane::SetArmMotor(const ArmMotor& motor)
{
    armMotor = motor;
}

Crane::Crane(const std::string& modelPath) : qwVehicle(modelPath)
{
    engineSound_ = CreateVehicleSound("Sounds/crane_loop.wav", true);
    brakeEngageSound_ = CreateVehicleSound("Sounds/crane_park_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/crane_park_release.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/horn.wav", false);
    cabSound_ = CreateVehicleSound("Sounds/crane_cab_rotate.wav", false);
    armExtendSound_ = CreateVehicleSound("Sounds/crane_arm_extend.wav", false);
    armSound_ = CreateVehicleSound("Sounds/crane_arm.wav", false);
    outriggerSound_ = CreateVehicleSound("Sounds/crane_outrigger.wav", false);
    outriggerStopSound_ = CreateVehicleSound("Sounds/crane_outrigger_stop.wav", false);
    cableSound_ = CreateVehicleSound("Sounds/crane_cable.wav", false);
    StartEngineSound();
    BuildVehicle(4, kSteeringSmooth, kSuspensionDefault, 0);

    // The cab turns round and round; only the boom and the outriggers stop at their limits.
    if (HingeController* cab = FindHinge("Cab_Hinge"))
        cab->SetStopAtLimits(false);

    // Without a level to take it the cable goes again at once.
    qwRefPtr<Cable> cable(new Cable(this));
    cable->Build();
    // A true return means the level took the cable, and only then does the crane keep a raw
    // pointer to it; otherwise ClearCrane stops the cable, freed when the holder goes, from
    // calling back into this crane.
    if (VehicleEnvironment::Get().World().AddObject(*this, cable.Get(), true))
        cable_ = cable.Get();
    else
        cable->ClearCrane();

    // The lambda captures this, so the destructor has to drop the callbacks from the same legs'
    // primitives before the crane goes.
    if (CollisionHandler* handler = Physics::GetInstance() ? Physics::GetInstance()->GetCollisionHandler() : nullptr)
        for (int i = 1; i <= kOutriggers; ++i)
            for (kit::Primitive* primitive : OutriggerPrimitives(i))
                handler->AddCallback(
                    primitive, [this](CollisionEvent event, std::int32_t value) { OnOutriggerContact(event, value); },
                    i - 1, 0);

    LoadInterior(kInterior);
    // Both stepping actions start idle, so Update moves neither the slide nor the winch until a
    // control is pressed.
    extendActive_ = false;
    extendAmount_ = 0;
    cableActive_ = false;
    cableAmount_ = 0;
    // The boom slide moves only by its own steps: held from the start, a turning cab or the
    // carrier rising on its outriggers cannot fling the extension out.
    if (PrismaticController* slide = FindSlide())
        slide->SetLocked(true);
}

Crane::~Crane()
{
    // Cuts the cable's link back to this crane first, so the level-owned cable, which may outlive
    // it, no longer reads from it.
    ClearCable();
    // Only the part sounds this class added are stopped and removed here; the engine, brake and
    // horn handles are not in this list.
    if (SoundWizard* sounds = SoundWizard::GetInstance())
        for (SoundWizard::SWHandle* h :
             {&cabSound_, &armExtendSound_, &armSound_, &outriggerSound_, &outriggerStopSound_, &cableSound_}) {
            sounds->StopSound(*h);
            sounds->RemoveSound(*h);
        }
    if (CollisionHandler* handler = Physics::GetInstance() ? Physics::GetInstance()->GetCollisionHandler() : nullptr)
        for (int i = 1; i <= kOutriggers; ++i)
            for (kit::Primitive* primitive : OutriggerPrimitives(i))
                handler->RemoveCallbacks(primitive);
    if (PrismaticController* slide = FindSlide())
        slide->SetLocked(true);
}

void Crane::ClearCable()
{
    if (cable_)
        cable_->ClearCrane();
    cable_ = nullptr;
}

std::vector<kit::Primitive*> Crane::OutriggerPrimitives(int index) const
{
    std::vector<kit::Primitive*> primitives;
    // The leg is taken to be the hinge's second body; a missing hinge or body gives an empty list,
    // so the callers' loops do nothing.
    if (HingeController* hinge = FindHinge(OutriggerName(index)))
        if (PhysicsBody* leg = hinge->GetBody2())
            leg->CollectPrimitives(primitives, false, true);
    return primitives;
}

// ---- Parts ----

HingeController* Crane::FindHinge(std::string_view name) const
{
    // Qualified so the call reaches the free function rather than recursing into this member.
    return ::FindHinge(*this, name);
}

PrismaticController* Crane::FindSlide() const
{
    // Null when the controller is absent or is not prismatic, and every caller checks for that.
    return dynamic_cast<PrismaticController*>(FindController("PrismaticLowerArm"));
}

SpringNamedAction* Crane::FindWinch() const
{
    return FoundOnce(winch_, [this] { return FindSpring("Spring01"); });
}

PhysicsBody* Crane::FindBall() const
{
    return FoundOnce(ball_, [this] { return FindBody("wreckingball"); });
}

// ---- Controls ----

void Crane::WireCraneControls(std::string_view section, bool hook)
{
    using qw::Output;
    const struct
    {
        const char* name;
        qw::Handler<Crane> handler;
        int scale;
    } analogs[] = {
        {"Brake", &qwVehicle::Brake, 15},
        {"Steer Left", &qwVehicle::Steer, 1},
        {"Steer Right", &qwVehicle::Steer, -1},
        // Through the virtual slot, so a kind's own throttle is the one called.
        {"Throttle Up", &qwVehicle::Throttle, -1},
        {"Throttle Down", &qwVehicle::Throttle, 1},
        {"Extend Arm", &Crane::ExtendArm, 1},
        {"Retract Arm", &Crane::ExtendArm, -1},
        {"Raise Arm", &Crane::LiftArm, 1},
        {"Lower Arm", &Crane::LiftArm, -1},
        {"Cab Left", &Crane::RotateCab, 3},
        {"Cab Right", &Crane::RotateCab, -3},
        {"Honk Horn", nullptr, 0},
        {"Raise Outrigger", &Crane::MoveOutriggers, 1},
        {"Lower Outrigger", &Crane::MoveOutriggers, -1},
        {"Raise Cable", &Crane::WindCable, 1},
        {"Lower Cable", &Crane::WindCable, -1},
    };
    for (const auto& row : analogs) {
        // A row with no handler, here only Honk Horn, becomes a button calling HonkHorn with 100;
        // every other row becomes an analog command with its scale.
        if (row.handler)
            RegisterCommand(Output::ANALOG, row.name,
                            std::make_unique<qw::Analog<Crane>>(this, row.handler, row.scale));
        else
            RegisterCommand(Output::BUTTON, row.name,
                            std::make_unique<qw::Button<Crane>>(this, &qwVehicle::HonkHorn, 100));
    }
    // Only the hook kinds get Disengage Hook, which is registered here and wired under the crane's
    // own section below.
    if (hook)
        RegisterCommand(Output::ANALOG, "Disengage Hook",
                        std::make_unique<qw::Analog<Crane>>(this, &Crane::DisengageHook, 1));

    // The driving controls always come from the Common section, whatever the kind; the crane-part
    // controls come from the section the caller names.
    for (const char* name : {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Brake", "Honk Horn"})
        WireControl("Common", name);
    for (const char* name : {"Extend Arm", "Retract Arm", "Raise Arm", "Lower Arm", "Cab Left", "Cab Right",
                             "Raise Outrigger", "Lower Outrigger", "Raise Cable", "Lower Cable"})
        WireControl(section, name);
    if (hook)
        WireControl(section, "Disengage Hook");
}

bool Crane::DisengageHook(bool on, int amount)
{
    // Unhook is passed 1 while the control is pressed and 0 on release, with the amount unchanged.
    return Unhook(on ? 1 : 0, amount);
}

void Crane::LoopWhile(bool on, const SoundWizard::SWHandle& sound)
{
    RunPartSound(*this, sound, on);
}

// ---- Handlers ----

bool Crane::ExtendArm(bool on, int amount)
{
    LoopWhile(on, armExtendSound_);
    // Only records the press: Update moves the slide by one step each frame for as long as
    // extendActive_ holds.
    extendActive_ = on;
    extendAmount_ = amount;
    return true;
}

bool Crane::LiftArm(bool on, int amount)
{
    LoopWhile(on, armSound_);
    HingeController* arm = FindHinge("Arm_Hinge");
    if (!arm)
        return true;
    // Release only zeroes the drive; the hinge stays unlocked, as the press left it.
    if (!on) {
        arm->SetDrive(0);
        return true;
    }
    arm->SetLocked(false);
    // Lowering (amount below 1) uses a fixed slow, weak motor. When raising and no slide is found,
    // the motor last stored, possibly by another crane, is used again.
    if (amount < 1) {
        armMotor = {-0.15f, 7000.0f};
    } else if (PrismaticController* slide = FindSlide()) {
        // The further out the boom, the faster and harder it is raised; a slide with no travel
        // counts as retracted.
        const float span = slide->GetSecondLimit() - slide->GetFirstLimit();
        const float e = span != 0.0f ? (slide->GetPosition() - slide->GetFirstLimit()) / span : 0.0f;
        // e is the slide's fraction of travel. Retracted (e 0) gives speed -0.3 and gain 12000;
        // half out gives -(0.85 + 0.3) = -1.15 and 17000; fully out gives -2.0 and 22000.
        armMotor = {-(1.7f * e + 0.3f), 10000.0f * e + 12000.0f};
    }
    arm->SetSpeedAndGain(armMotor.speed, armMotor.gainFactor);
    arm->SetDrive(amount);
    return true;
}

// The cab's hinge points down and its motor turns the cab about the axis for a positive drive at
// this negative speed, which as the world is drawn is to the left (render/math/WorldFrame.h): so
// "Cab Left" drives it by +3.
bool Crane::RotateCab(bool on, int amount)
{
    if (HingeController* cab = FindHinge("Cab_Hinge")) {
        if (on) {
            cab->SetLocked(false);
            cab->SetSpeedAndGain(-0.5f, 1800.0f);
            cab->SetDrive(amount);
        } else {
            cab->SetDrive(0);
        }
    }
    LoopWhile(on, cabSound_);
    return true;
}

bool Crane::MoveOutriggers(bool on, int amount)
{
    // The sound is updated before the hinges are looked up, so it follows the press even when a
    // leg hinge is missing.
    RunPartSoundWithStop(*this, outriggerSound_, outriggerStopSound_, on);
    HingeController* legs[kOutriggers];
    // All legs or none: if one hinge is missing, no leg is driven, so no subset of the legs ever
    // moves alone.
    for (int i = 0; i < kOutriggers; ++i)
        if (!(legs[i] = FindHinge(OutriggerName(i + 1))))
            return true;
    for (HingeController* leg : legs) {
        if (on) {
            leg->SetLocked(false);
            leg->SetSpeedAndGain(-2.875f, 7000.0f);
            leg->SetDrive(amount);
        } else {
            leg->SetDrive(0);
        }
    }
    return true;
}

bool Crane::WindCable(bool on, int amount)
{
    LoopWhile(on, cableSound_);
    // Update takes amount times kWinchStep off the rest length each frame, so Raise Cable (+1)
    // shortens it and Lower Cable (-1) lengthens it.
    cableActive_ = on;
    cableAmount_ = amount;
    return true;
}

bool Crane::OnOutriggerContact(const CollisionEvent&, std::int32_t)
{
    // Adds one for every report, whatever the event or the value.
    SetOutriggerContactCount(GetOutriggerContactCount() + 1);
    return true;
}

// ---- Frame ----

void Crane::Update(float dt)
{
    // Read before the base update. If any body moves during that update, the serial differs
    // afterwards and nodesCurrent_ becomes false, so WinchEndNodeMatrix refuses the node matrices
    // this frame.
    const std::uint64_t serial = kit::RigidBody::GetMotionSerial();
    qwVehicle::Update(dt);
    // Every body's node now holds the body's matrix, unless something moved a body meanwhile.
    nodesSerial_ = serial;
    nodesCurrent_ = kit::RigidBody::GetMotionSerial() == serial;
    // Runs before this frame's slide and winch steps are applied below.
    FollowCable();
    // Per frame, not per second: the boom and the winch move by fixed steps.
    if (extendActive_)
        if (PrismaticController* slide = FindSlide()) {
            slide->SetLocked(false);
            // With amount 1, the slide advances by kExtendStep each frame; the lock is lifted only
            // around this write.
            slide->SetPosition(slide->GetPosition() + float(extendAmount_) * kExtendStep);
            slide->SetLocked(true);
        }
    if (cableActive_)
        if (SpringNamedAction* winch = FindWinch())
            winch->SetRestLength(
                std::clamp(winch->GetRestLength() - float(cableAmount_) * kWinchStep, 0.0f, kMaxCableLength));
}

const math::Matrix* Crane::WinchEndNodeMatrix(int end, const kit::RigidBody& rigid) const
{
    // Gives an answer only while the nodes were current after the last Update and no body has
    // moved since; otherwise it returns null.
    if (!nodesCurrent_ || nodesSerial_ != kit::RigidBody::GetMotionSerial())
        return nullptr;
    // winchEnds_ remembers which crane body owns each end's rigid body. It is searched again only
    // when that slot is empty or points at another rigid body, and it stays null if no body
    // matches.
    PhysicsBody*& slot = winchEnds_[end];
    if (!slot || slot->GetRigidBody() != &rigid) {
        slot = nullptr;
        for (const auto& body : GetBodies())
            if (body->GetRigidBody() == &rigid)
                slot = body.get();
    }
    const qw3DObject* node = slot ? slot->GetModel() : nullptr;
    return node ? &node->GetLocalMatrix() : nullptr;
}

void Crane::FollowCable()
{
    // Cleared first, so any early return below leaves DampBody on its fallback path.
    tipEndSerial_ = 0;
    const SpringNamedAction* winch = FindWinch();
    const kit::Spring* spring = winch ? winch->GetSpring() : nullptr;
    kit::RigidBody* a = spring ? spring->GetBodyA() : nullptr;
    kit::RigidBody* b = spring ? spring->GetBodyB() : nullptr;
    const math::Matrix* frameA = a ? WinchEndNodeMatrix(0, *a) : nullptr;
    if (!frameA)
        return;
    // The tip's end of the winch, which the damping brakes against.
    tipBody_ = a;
    tipEnd_ = Cable::WorldPoint(*frameA, spring->GetPointA());
    // Stamped with the serial at which the nodes were current; DampBody uses tipEnd_ only while
    // the serial still matches.
    tipEndSerial_ = nodesSerial_;
    // tipEnd_ is set even without a cable; the cable moves only when the crane still holds one and
    // end B's node matrix is current.
    if (const math::Matrix* frameB = cable_ && b ? WinchEndNodeMatrix(1, *b) : nullptr)
        cable_->Follow(*spring, *frameA, *frameB);
}

void Crane::StopSounds()
{
    qwVehicle::StopSounds();
    StopPartSounds(*this,
                   {&cabSound_, &armExtendSound_, &armSound_, &outriggerSound_, &outriggerStopSound_, &cableSound_});
}

void Crane::ResetControls()
{
    qwVehicle::ResetControls();
    extendActive_ = false;
    extendAmount_ = 0;
    if (PrismaticController* slide = FindSlide())
        slide->SetLocked(true);
    // Zeroes each drive but leaves the hinges' locks as they were, while the slide above is locked
    // again.
    for (const std::string& name : {std::string("Arm_Hinge"), std::string("Cab_Hinge"), OutriggerName(1),
                                    OutriggerName(2), OutriggerName(3), OutriggerName(4)})
        if (HingeController* hinge = FindHinge(name))
            hinge->SetDrive(0);
    cableActive_ = false;
    cableAmount_ = 0;
}

void Crane::DampBody(kit::RigidBody* body) const
{
    if (!body)
        return;
    // Relative to the boom tip, where the cable hangs from: through the matrix its node was handed
    // this frame, while no body has moved since; else from the tip's own pose.
    if (tipEndSerial_ != 0 && tipEndSerial_ == kit::RigidBody::GetMotionSerial() && tipBody_ != body) {
        body->DampAtWorldPoint(*tipBody_, tipEnd_);
        return;
    }
    const SpringNamedAction* winch = FindWinch();
    const kit::Spring* spring = winch ? winch->GetSpring() : nullptr;
    const kit::RigidBody* tip = spring ? spring->GetBodyA() : nullptr;
    // A body is never damped against itself: the tip is damped with no reference body and a
    // default point.
    if (tip == body)
        tip = nullptr;
    body->Damp(tip, tip ? spring->GetPointA() : qwVector3());
}

// ---- Statuses ----

int Crane::GetArmStatus()
{
    return HingeArmStatus(FindHinge("Arm_Hinge"));
}

int Crane::GetExtenderStatus()
{
    const PrismaticController* slide = FindSlide();
    if (!slide)
        return 0;
    const float position = slide->GetPosition();
    // Within 1 of a limit counts as at it. For example, limits 0 and 10 give 1 from 9 up, -1 up to
    // 1, and 0 between.
    if (position >= slide->GetSecondLimit() - 1.0f)
        return 1;
    return position <= slide->GetFirstLimit() + 1.0f ? -1 : 0;
}

float Crane::GetCabRotation()
{
    const HingeController* cab = FindHinge("Cab_Hinge");
    return cab ? cab->GetAngle() : 0.0f;
}

int Crane::GetCableStatus()
{
    const SpringNamedAction* winch = FindWinch();
    if (!winch)
        return 0;
    const float length = winch->GetRestLength();
    // The winch step clamps the rest length to 0 and kMaxCableLength, so the ends are met exactly:
    // 1 fully paid out, -1 fully wound in.
    if (length >= kMaxCableLength)
        return 1;
    return length <= 0.0f ? -1 : 0;
}

int Crane::GetOutriggerStatus()
{
    // Only the first outrigger is read; MoveOutriggers drives all the legs together.
    return HingeRangeStatus(FindHinge(OutriggerName(1)));
}

qwVector3 Crane::GetCameraPoint()
{
    PhysicsBody* cab = GetCabBody();
    // Without a cab body or its rigid body, the attach point is returned as it is, untransformed.
    if (!cab || !cab->GetRigidBody())
        return GetCameraAttachPoint();
    return kit::TransformPoint(cab->GetRigidBody()->GetTransform(), GetCameraAttachPoint());
}

PhysicsBody* Crane::GetCabBody()
{
    return FindBody("crane_cab");
}
