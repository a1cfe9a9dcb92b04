/*
 * Builds the excavator on the tracked base. The constructor creates its sounds, wires its outputs,
 * swaps both track meshes for tread models and lets the cab hinge turn past its limits. Each part
 * output is one analog command whose handler calls the base's DriveHinge with that part's hinge
 * name, motor values and loop sound. OnLoaded sets up the dirt scooper on the bucket group before
 * the base's own OnLoaded. Update runs the tracked frame, then dumping, then digging; the status
 * getters and the camera read the hinges and the cab body by name.
 */
#include "vehicles/tracked/Excavator.h"

#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwTypeRecord.h"
#include "services/control/qwOutput.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

// Nothing refers to this object; its construction at static initialisation is its only use.
const RegisterVehicleCreator<Excavator> registrar;

} // namespace

const qwTypeRecord& Excavator::TypeRecord()
{
    // A function-local static, built once on the first call; the three type getters below all
    // answer from this one record.
    static const qwTypeRecord record("Excavator", 19, nullptr);
    return record;
}

Excavator::Excavator() : TrackedVehicle("Resources/Excavator/Excavator.qmf")
{
    // Qualified so the scooper base is reset here; its Setup waits for OnLoaded, once the model
    // and bodies exist.
    IDirtScooper::Reset();
    engineSound_ = CreateVehicleSound("Sounds/excavator_loop.wav", true);
    brakeEngageSound_ = CreateVehicleSound("Sounds/excavator_park_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/excavator_park_release.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/horn2.wav", false);
    cabSound_ = CreateVehicleSound("Sounds/excavator_cab_rotate.wav", false);
    upperArmSound_ = CreateVehicleSound("Sounds/excavator_arm.wav", false);
    bucketSound_ = CreateVehicleSound("Sounds/crane_arm_extend.wav", false);
    forearmSound_ = CreateVehicleSound("Sounds/excavator_forearm.wav", false);
    // Needs engineSound_, so it comes after the sound handles are created.
    StartEngineSound();
    WireControls();
    // Left first and right second: Update pairs treads_[0] with wheel 0 and treads_[1] with wheel
    // 1.
    AddTread("left_track Instance");
    AddTread("right_track Instance");
    // The cab turns round and round.
    if (auto* cab = dynamic_cast<HingeController*>(FindController("body_hinge")))
        cab->SetStopAtLimits(false);
    LoadInterior("resources\\levels\\models\\excavator_interior.qmf");
}

Excavator::~Excavator()
{
    // Only the four part sounds are passed here; the engine, brake and horn handles are not.
    DropSounds({&cabSound_, &upperArmSound_, &bucketSound_, &forearmSound_});
    IDirtScooper::Release();
}

const std::string& Excavator::GetTypeName() const
{
    return TypeRecord().GetName();
}

int Excavator::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& Excavator::GetTypeRecord() const
{
    return TypeRecord();
}

void Excavator::WireControls()
{
    using Command = qw::Analog<Excavator>;
    // The driving outputs come first and the horn after the eight part outputs, so the
    // registration order is driving, parts, horn.
    RegisterDrivingOutputs();
    // Each pair shares one handler with opposite scales, so the handler's sign alone picks the
    // direction.
    const struct
    {
        const char* name;
        qw::Handler<Excavator> handler;
        int scale;
    } own[] = {{"Tilt Scoop Up", &Excavator::TiltBucket, 1}, {"Tilt Scoop Down", &Excavator::TiltBucket, -1},
               {"Raise Scoop", &Excavator::MoveForearm, 1},  {"Lower Scoop", &Excavator::MoveForearm, -1},
               {"Raise Arm", &Excavator::MoveUpperArm, 1},   {"Lower Arm", &Excavator::MoveUpperArm, -1},
               {"Cab Left", &Excavator::RotateCab, -1},      {"Cab Right", &Excavator::RotateCab, 1}};
    for (const auto& output : own)
        RegisterCommand(qw::Output::ANALOG, output.name, std::make_unique<Command>(this, output.handler, output.scale));
    RegisterHornOutput();
    WireCommonNames();
    // The same table binds each name under "Excavator", so a registered output and its binding
    // cannot drift apart.
    for (const auto& output : own)
        WireControl("Excavator", output.name);
}

bool Excavator::TiltBucket(bool on, int amount)
{
    // hingeFirst false: the bucket's sound changes before its hinge is driven. Like every part
    // handler, it returns true even when the hinge is missing.
    DriveHinge("bucket_hinge", on, amount, -1.1f, 2000.0f, bucketSound_, false);
    return true;
}

bool Excavator::MoveForearm(bool on, int amount)
{
    DriveHinge("forearm_hinge", on, amount, -1.1f, 4000.0f, forearmSound_, false);
    return true;
}

bool Excavator::MoveUpperArm(bool on, int amount)
{
    DriveHinge("upperarm_hinge", on, amount, -0.56f, 3000.0f, upperArmSound_, false);
    return true;
}

// The cab's hinge points up and its motor turns the cab about the axis for a positive drive at
// this negative speed, which as the world is drawn is to the right (render/math/WorldFrame.h): so
// "Cab Left" drives it by -1.
bool Excavator::RotateCab(bool on, int amount)
{
    // Only the cab passes hingeFirst true, so its hinge is driven before its sound changes.
    DriveHinge("body_hinge", on, amount, -2.0f, 500.0f, cabSound_, true);
    return true;
}

void Excavator::OnLoaded()
{
    qw3DObject* model = GetModel();
    const ScooperSettings settings;
    // Without a model the node is null. No scoop-zone primitive is passed, and the settings are
    // left at their defaults.
    IDirtScooper::Setup(this, model ? model->FindByName("bucket_group") : nullptr, FindBody("bucket_group"), nullptr,
                        GetModelFile(), ReadTipVector(), 45.0f, 10.0f, 0.0f, &settings, 7, 0, true);
    // The scooper is set up first, then the base's OnLoaded runs.
    qwVehicle::OnLoaded();
}

void Excavator::Update(float dt)
{
    // The base frame runs first, then Dump and Dig. The dump truck instead dumps before its base
    // update.
    TrackedVehicle::Update(dt);
    Dump(dt);
    Dig(dt);
}

void Excavator::StopSounds()
{
    TrackedVehicle::StopSounds();
    StopSoundsOf({&cabSound_, &upperArmSound_, &bucketSound_, &forearmSound_});
}

void Excavator::ResetControls()
{
    TrackedVehicle::ResetControls();
    // Runs after the base reset has zeroed the steering, so every hinge on the machine ends at
    // drive 0.
    StopHinges({"bucket_hinge", "forearm_hinge", "upperarm_hinge", "body_hinge"});
}

int Excavator::GetArmStatus()
{
    // The arm uses the arm status (any negative angle gives -1); the scoop and the extender use
    // the range status.
    return HingeArmStatus("upperarm_hinge");
}

int Excavator::GetScoopStatus()
{
    return HingeRangeStatus("bucket_hinge");
}

int Excavator::GetExtenderStatus()
{
    return HingeRangeStatus("forearm_hinge");
}

float Excavator::GetCabRotation()
{
    const auto* cab = dynamic_cast<const HingeController*>(FindController("body_hinge"));
    // The cast is null when the controller is missing or is not a hinge, and either case reads 0.
    return cab ? cab->GetAngle() : 0.0f;
}

qwVector3 Excavator::GetCameraPoint()
{
    PhysicsBody* cab = GetCabBody();
    if (!cab || !cab->GetRigidBody())
        return GetCameraAttachPoint();
    // Maps the attach point from the cab's body frame into the world, so the camera follows the
    // cab's turn. Without a cab body, the point is returned unmapped.
    return kit::TransformPoint(cab->GetRigidBody()->GetTransform(), GetCameraAttachPoint());
}

PhysicsBody* Excavator::GetCabBody()
{
    return FindBody("cab_sim");
}
