/*
 * Builds the bulldozer, a tracked vehicle that also acts as a dirt scooper. The constructor loads
 * the model, sounds, controls, treads and interior. OnLoaded then hands the scooper the
 * "blade_sim" part once the model exists. Each Update runs the tracked step before Dump and Dig.
 * The blade moves only through the "blade_hinge" hinge, from both the scoop commands and RaiseArm.
 */
#include "vehicles/tracked/Bulldozer.h"

#include "render/scene/qw3DObject.h"
#include "services/base/qwTypeRecord.h"
#include "services/control/qwOutput.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

const RegisterVehicleCreator<Bulldozer> registrar;

} // namespace

const qwTypeRecord& Bulldozer::TypeRecord()
{
    // A function-local static, built on first call and shared by every bulldozer; GetTypeName,
    // GetTypeId and GetTypeRecord all read this one record.
    static const qwTypeRecord record("Bulldozer", 20, nullptr);
    return record;
}

Bulldozer::Bulldozer() : TrackedVehicle("Resources/Bulldozer/Bulldozer.qmf")
{
    IDirtScooper::Reset();
    engineSound_ = CreateVehicleSound("Sounds/bulldozer_loop.wav", true);
    brakeEngageSound_ = CreateVehicleSound("Sounds/bulldozer_park_brake.wav", false);
    brakeReleaseSound_ = CreateVehicleSound("Sounds/bulldozer_park_release.wav", false);
    hornSound_ = CreateVehicleSound("Sounds/horn.wav", false);
    bladeSound_ = CreateVehicleSound("Sounds/bulldozer_blade.wav", false);
    StartEngineSound();
    WireControls();
    AddTread("left_track Instance");
    AddTread("right_track Instance");
    LoadInterior("resources\\levels\\models\\bulldozer_interior.qmf");
}

Bulldozer::~Bulldozer()
{
    DropSounds({&bladeSound_});
    IDirtScooper::Release();
}

const std::string& Bulldozer::GetTypeName() const
{
    return TypeRecord().GetName();
}

int Bulldozer::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& Bulldozer::GetTypeRecord() const
{
    return TypeRecord();
}

void Bulldozer::WireControls()
{
    RegisterDrivingOutputs();
    // Both scoop commands call MoveBlade and differ only in the 1 or -1 bound with it.
    RegisterCommand(qw::Output::ANALOG, "Raise Scoop",
                    std::make_unique<qw::Analog<Bulldozer>>(this, &Bulldozer::MoveBlade, 1));
    RegisterCommand(qw::Output::ANALOG, "Lower Scoop",
                    std::make_unique<qw::Analog<Bulldozer>>(this, &Bulldozer::MoveBlade, -1));
    RegisterHornOutput();
    WireCommonNames();
    WireControl("Bulldozer", "Raise Scoop");
    WireControl("Bulldozer", "Lower Scoop");
}

bool Bulldozer::MoveBlade(bool on, int amount)
{
    // Reports success whatever the hinge does.
    DriveHinge("blade_hinge", on, amount, -0.5f, 2000.0f, bladeSound_, false);
    return true;
}

void Bulldozer::OnLoaded()
{
    qw3DObject* model = GetModel();
    // A model without "blade_sim", or no model at all, gives the scooper a null object, while the
    // body is still looked up by the same name.
    IDirtScooper::Setup(this, model ? model->FindByName("blade_sim") : nullptr, FindBody("blade_sim"), nullptr,
                        GetModelFile(), ReadTipVector(), 0.0f, 10.0f, 0.0f, nullptr, 22, 1, false);
    qwVehicle::OnLoaded();
}

void Bulldozer::Update(float dt)
{
    TrackedVehicle::Update(dt);
    // Dump and Dig run each frame, after the tracks have moved.
    Dump(dt);
    Dig(dt);
}

void Bulldozer::StopSounds()
{
    TrackedVehicle::StopSounds();
    StopSoundsOf({&bladeSound_});
}

void Bulldozer::ResetControls()
{
    TrackedVehicle::ResetControls();
    StopHinges({"blade_hinge"});
}

int Bulldozer::GetBladeStatus()
{
    return HingeArmStatus("blade_hinge");
}

bool Bulldozer::RaiseArm(bool on, int amount)
{
    return MoveBlade(on, amount);
}
