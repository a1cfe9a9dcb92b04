/*
 * Supplies the world a vehicle test runs in. VehicleStage enters a folder and installs a physics
 * world, mesh cache, sound, control bindings and the world services, then undoes them in reverse
 * in its destructor. RecordingWorldServices answers a vehicle's queries from a TerrainFixture and
 * appends every call to a public list for the test to inspect. TestVehicleKind builds itself from
 * a TestKindConfig, and RegisterTestKind enters it in the vehicle factory. WriteVehicleModel
 * writes model and ".hkv" files into the folder. SpawnVehicle creates a vehicle by name through
 * the factory and places it on the fixture's slope.
 */
#include "tests/support/vehicles/VehicleWorld.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "physics/PhysicsBody.h"
#include "physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwTypeRecord.h"
#include "services/sound/SoundWizard.h"
#include "tests/support/vehicles/SampleVehicle.h"
#include "tests/support/vehicles/VehicleRig.h"
#include "tools/content/ModelBuilder.h"
#include "tools/drive_check/DriveWorld.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "vehicles/base/VehicleEnvironment.h"

namespace bftest {

namespace {

void MakeParent(const std::string& path)
{
    // A bare file name has an empty parent and creates nothing; otherwise every missing directory
    // on the way is made.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
}

} // namespace

// ---- Stage ----

VehicleStage::VehicleStage(const std::filesystem::path& folder, VehicleWorldServices& services)
{
    // Entered first, so later relative paths such as the terrain model resolve inside folder; it
    // is reset last in the destructor.
    cwd = std::make_unique<ScopedCurrentDir>(folder);
    Physics::SetAccumulatorForTest(0.0f);
    physics = std::make_unique<Physics>();
    meshes = std::make_unique<MeshManager>();
    // When no device starts, the sound manager is never initialized, and the destructor skips its
    // shutdown on the same flag.
    audio = device.Initialize(nullptr);
    if (audio)
        sounds.Initialize(&device, true);
    bindings.AddDefaultControls();
    qwVehicle::SetControlBindings(&bindings);
    // Installed last here and removed first in the destructor.
    VehicleEnvironment::Get().SetWorld(&services);
}

VehicleStage::~VehicleStage()
{
    VehicleEnvironment::Get().SetWorld(nullptr);
    qwVehicle::SetControlBindings(nullptr);
    if (audio) {
        sounds.Shutdown();
        device.Shutdown();
    }
    // The mesh cache keys on the graphics manager's model files: it goes while they are there.
    meshes->Clear();
    meshes.reset();
    physics.reset();
    cwd.reset();
}

// ---- Terrain ----

TerrainFixture::TerrainFixture(float slopeDegrees, Kind kind) : slope_(kind == Kind::HeightField ? 0.0f : slopeDegrees)
{
    // A height-field fixture has slope 0 from the initializer, so HeightAt and Normal describe
    // flat ground at y = 0.
    object_ = drive::MakeGround("Terrain/Terrain.qmf", slope_);
    // The height field takes the plane's place as the object's one body.
    if (kind == Kind::HeightField && object_ && object_->GetFirstBody() && Physics::GetInstance())
        object_->GetFirstBody()->SetRigidBody(
            vehicle_test::MakeFlatField(*Physics::GetInstance(), 65, 200.0f, samples_));
}

TerrainFixture::~TerrainFixture() = default;

float TerrainFixture::HeightAt(float x, float) const
{
    // The z coordinate is ignored, because the ground changes only along x.
    return drive::GroundHeight(slope_, x);
}

qwVector3 TerrainFixture::Normal() const
{
    return drive::GroundNormal(slope_);
}

// ---- Services ----

RecordingWorldServices::~RecordingWorldServices()
{
    // Drops the objects' references, then releases the reference each interior took in
    // CreateInterior.
    ReleaseObjects();
    for (qw3DObject* interior : interiors)
        interior->Release();
}

PhysicalObject* RecordingWorldServices::FindTerrain(qwVehicle&)
{
    // Counted even when no terrain is set; in that case the answer is null.
    ++terrainQueries;
    return terrain ? terrain->Object() : nullptr;
}

void RecordingWorldServices::ReleaseObjects()
{
    objects.clear();
}

bool RecordingWorldServices::AddObject(qwVehicle&, GameObject* object, bool intoScene)
{
    // Every offer is recorded, refused ones included; only accepted objects are kept in objects.
    added.push_back({object, intoScene});
    if (!acceptObjects)
        return false;
    objects.emplace_back(object);
    return true;
}

qw3DObject* RecordingWorldServices::CreateInterior(qwVehicle&)
{
    if (!makeInteriors)
        return nullptr;
    auto* interior = new qw3DObject();
    interior->Retain();
    interiors.push_back(interior);
    return interior;
}

bool RecordingWorldServices::LoadInterior(qwVehicle&, qw3DObject*, const std::string& modelPath)
{
    loadedInteriors.push_back(modelPath);
    return true;
}

void RecordingWorldServices::SpawnSmoke(int count, const qwVector3& position, const qwVector3& velocity,
                                        const qwVector3& a, const qwVector3& b)
{
    smoke.push_back({count, position, velocity, a, b});
}

float RecordingWorldServices::TerrainHeight(qwVehicle&, float x, float z)
{
    ++heightQueries;
    return terrain ? terrain->HeightAt(x, z) : 0.0f;
}

float RecordingWorldServices::TerrainCeiling(qwVehicle&, float minX, float, float maxX, float)
{
    if (!terrain)
        return 0.0f;
    // A reversed range, or a NaN bound (which fails the comparison), gives infinity.
    if (!(minX <= maxX))
        return std::numeric_limits<float>::infinity();
    // The ground is straight along x, so its highest point over an interval is at one end. On
    // ground rising along +x, the answer is the height at maxX.
    return std::max(terrain->HeightAt(minX, 0.0f), terrain->HeightAt(maxX, 0.0f));
}

float RecordingWorldServices::DigTerrain(qwVehicle&, const qwVector3& point, float depth)
{
    dug.push_back({point, depth});
    // Records the depth asked for and returns the part removed: depth 0.4 with digFraction 0.5
    // returns 0.2.
    return depth * digFraction;
}

bool RecordingWorldServices::IsClumpPrimitive(qwVehicle&, const kit::Primitive* primitive)
{
    return std::find(clumps.begin(), clumps.end(), primitive) != clumps.end();
}

void RecordingWorldServices::PickUpClump(qwVehicle&, const kit::Primitive* primitive)
{
    pickedUp.push_back(primitive);
    // std::erase removes every copy of the primitive, so IsClumpPrimitive answers false for it
    // afterwards.
    std::erase(clumps, primitive);
}

void RecordingWorldServices::SpawnFallingDirt(const std::string& texture, int effect, int count,
                                              const qwVector3& position, const qwVector3& velocity,
                                              const qwVector3& velocitySpread)
{
    fallingDirt.push_back({texture, effect, count, position, velocity, velocitySpread});
}

ScooperLoadMesh* RecordingWorldServices::CreateLoadMesh(qwVehicle&, qw3DObject* node, const LoadOutline& outline,
                                                        const ScooperSettings& settings)
{
    if (!makeLoadMeshes)
        return nullptr;
    auto mesh = std::make_unique<RecordingLoadMesh>();
    mesh->node = node;
    mesh->outline = outline;
    mesh->settings = settings;
    // The services own the mesh; the returned pointer stays valid while loadMeshes holds it.
    loadMeshes.push_back(std::move(mesh));
    return loadMeshes.back().get();
}

// ---- The test kind ----

const qwTypeRecord& TestVehicleKind::TypeRecord()
{
    // Made once, on first use, and shared by every TestVehicleKind.
    static const qwTypeRecord record("TestVehicle", 90, nullptr);
    return record;
}

TestKindConfig& TestVehicleKind::DefaultConfig()
{
    // One mutable config: a test's change to it applies to every kind the default constructor
    // makes later.
    static TestKindConfig config;
    return config;
}

TestVehicleKind::TestVehicleKind() : TestVehicleKind(DefaultConfig()) {}

TestVehicleKind::TestVehicleKind(const TestKindConfig& config) : qwVehicle(config.model)
{
    BuildVehicle(config.wheels, config.steering, config.suspension, config.treaded);
    // Sounds are made only when a sound manager exists, and an empty path yields an empty handle.
    // Only the engine sound is created with the frequency flag set.
    if (SoundWizard* sounds = SoundWizard::GetInstance()) {
        auto make = [sounds](const std::string& file, bool frequency) {
            return file.empty()
                       ? SoundWizard::SWHandle{}
                       : sounds->CreateSound(file, frequency, true, qwVector3(), kSoundMaxDistance, kSoundMinDistance);
        };
        engineSound_ = make(config.engineSound, true);
        brakeEngageSound_ = make(config.engageSound, false);
        brakeReleaseSound_ = make(config.releaseSound, false);
        hornSound_ = make(config.hornSound, false);
    }
    StartEngineSound();
    RegisterCommonOutputs(config.parkingBrake);
    WireCommonControls(config.parkingBrake);
}

const std::string& TestVehicleKind::GetTypeName() const
{
    return TypeRecord().GetName();
}

int TestVehicleKind::GetTypeId() const
{
    return TypeRecord().GetKind();
}

const qwTypeRecord& TestVehicleKind::GetTypeRecord() const
{
    return TypeRecord();
}

void RegisterTestKind(const std::string& name, const TestKindConfig& config)
{
    // The config is captured by value, so changing the caller's config after registering does not
    // change the vehicles made.
    qwVehicleFactory::GetInstance().Register(
        name, [config] { return qwVehicleFactory::Holder(new TestVehicleKind(config)); });
}

// ---- Models ----

void WriteVehicleModel(const std::string& path, const ModelOptions& options)
{
    MakeParent(path);
    content::ModelBuilder m(path);
    // Without the chassis option, the model has no body_sim, only wheels and points.
    if (options.chassis) {
        m.AddBox("body_sim", {4.0f, 2.0f, 1.0f});
        m.AddBody("body_sim", 1000.0f, {0, 0, 0});
    }
    std::vector<content::Vec3> wheels = {
        {1.5f, 0.8f, -0.5f}, {1.5f, -0.8f, -0.5f}, {-1.5f, 0.8f, -0.5f}, {-1.5f, -0.8f, -0.5f}};
    // Any wheel count other than 6 writes just the four corner wheels.
    if (options.wheels == 6) {
        wheels.push_back({0.0f, 0.8f, -0.5f});
        wheels.push_back({0.0f, -0.8f, -0.5f});
    }
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const std::string name = "wheel" + std::to_string(i + 1) + "_sim";
        m.AddBox(name, {0.6f, 0.3f, 0.6f}, wheels[i]);
        m.AddBody(name, 20.0f, wheels[i]);
    }
    if (options.outrigger) {
        m.AddBox("foot", {0.3f, 0.3f, 0.3f}, {1.0f, 1.3f, 0.0f});
        m.AddBody("foot", 10.0f, {1.0f, 1.3f, 0.0f});
        m.AddDisabledPair("body_sim", "foot");
        QM_HavokConstraintSolver& solver = m.AddSolver("Outriggers");
        m.AddHinge(solver, "Outrigger1_Hinge", "body_sim", "foot", {1.0f, 1.0f, 0.0f}, {1, 0, 0});
    }
    for (int k = 1; k <= options.fillerPoints; ++k)
        m.AddAttachmentPoint("filler" + std::to_string(k), {0.0f, 0.0f, float(k)});
    m.AddAttachmentPoint("camera_attachpoint", {0.5f, 0.4f, 0.8f});
    m.AddAttachmentPoint("vehicle_attachpoint", {-1.0f, 0.0f, 0.6f});
    m.AddAttachmentPoint("smokepoint", {-2.0f, 0.5f, 0.2f});
    for (int k = 1; k <= options.deadZones; ++k) {
        // The first four make a rectangle just inside the footprint; more go around it.
        const float x = (k % 2 ? 1.9f : -1.9f) + 0.01f * float(k / 5);
        // k = 1 to 4 give (1.9, 0.9), (-1.9, 0.9), (1.9, -0.9) and (-1.9, -0.9). From k = 5, 0.01
        // x (k / 5) is added to x: k = 5 gives (1.91, 0.9) and k = 6 gives (-1.89, 0.9).
        const float y = ((k - 1) / 2) % 2 ? -0.9f : 0.9f;
        m.AddAttachmentPoint("deadzone" + std::to_string(k), {x, y, -0.5f});
    }
    m.Save(path);
    if (options.hkv) {
        // Swaps the last four characters, the ".qmf" extension, for ".hkv". If the file cannot be
        // opened, no ".hkv" is written and nothing is reported.
        const std::string hkv = path.substr(0, path.size() - 4) + ".hkv";
        std::FILE* f = std::fopen(hkv.c_str(), "wb");
        if (f) {
            // hkvExtra goes after the sample text, so its lines override the sample's.
            const std::string text = VehicleHkv(options.wheels) + options.hkvExtra;
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
}

std::string VehicleHkv(int wheels)
{
    std::string text = SampleCarHkv();
    // Any count other than 6 gets the sample car unchanged.
    if (wheels != 6)
        return text;
    // A middle pair under the chassis's centre: carried, braked, neither driven nor steered.
    text += "[General]\nNumberOfWheels=6\n";
    // These lines are appended after the car's and so override its wheel count, which is written
    // in both General and Wheel. Wheels 5 and 6 hang at x = 0, y = +-0.8, z = 0.
    std::string wheel, steering, transmission, brakes, suspension;
    for (int n : {5, 6}) {
        const std::string w = "Wheel" + std::to_string(n);
        wheel += w + "AttachedToAxle=1\n" + w + "Radius=0.5\n" + w + "Width=0.3\n" + w + "Friction=1.5\n" + w +
                 "ViscosityFriction=0.01\n" + w + "Mass=20\n";
        steering += w + "DoesSteer=0\n";
        transmission += w + "TorqueRatio=0\n";
        brakes += w + "MaxBrakingTorque=1500\n" + w + "IsConnectedToHandbrake=0\n" + w + "MinPedalInput=0.5\n" + w +
                  "MinimumTime=1\n";
        suspension += w + "Length=0.3\n" + w + "Strength=20\n" + w + "DampingCompression=4\n" + w +
                      "DampingRelaxation=5\n" + w + "HardpointX=0\n" + w + "HardpointY=" + (n == 5 ? "0.8" : "-0.8") +
                      "\n" + w + "HardpointZ=0\n" + w + "DirectionX=0\n" + w + "DirectionY=0\n" + w + "DirectionZ=-1\n";
    }
    text += "[Wheel]\nNumberOfWheels=6\n" + wheel + "[Steering]\n" + steering + "[Transmission]\n" + transmission +
            "[Brakes]\n" + brakes + "[Suspension]\n" + suspension;
    return text;
}

// ---- Spawning ----

qwRefPtr<qwVehicle> SpawnVehicle(const std::string& name, float x, float z, float headingDegrees,
                                 const TerrainFixture* ground)
{
    qwVehicleFactory::Holder holder = qwVehicleFactory::GetInstance().Create(name);
    // Null when the factory knows no such name or makes something that is not a qwVehicle. The
    // vehicle is taken from the holder before the holder is reset.
    qwRefPtr<qwVehicle> vehicle(dynamic_cast<qwVehicle*>(holder.Get()));
    holder.Reset();
    if (!vehicle)
        return vehicle;
    // OnLoaded runs before naming and placement. Placement uses the fixture's slope, or flat
    // ground when there is no fixture.
    vehicle->OnLoaded();
    vehicle->SetName(name);
    drive::PlaceVehicle(*vehicle, x, z, headingDegrees, ground ? ground->Slope() : 0.0f);
    return vehicle;
}

} // namespace bftest
