#pragma once
// The jobsite a vehicle test drives on: world services that record what vehicles ask of them, a
// "Terrain" object whose body is a fixed plane (tilted where asked), a test-only vehicle kind
// configured by the test, a writer of small vehicle models with their ".hkv" files, and spawning
// through the factory as the level does it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/control/ControlBindings.h"
#include "services/sound/SoundWizard.h"
#include "services/sound/qwAudioDevice.h"
#include "tests/support/TempDir.h"
#include "services/base/IRefCountable.h"
#include "tools/drive_check/DriveWorld.h"
#include "vehicles/base/VehicleWorldServices.h"
#include "vehicles/base/qwVehicle.h"

class qwTypeRecord;

namespace bftest {

// What a vehicle needs around it besides a graphics manager, made in order and undone in reverse:
// the working folder entered, a fresh physics world, the mesh cache, a sound manager on OpenAL
// (audio says whether a device started), the default control bindings and the given world services
// installed. Made after the graphics manager and gone before it.
class VehicleStage
{
public:
    VehicleStage(const std::filesystem::path& folder, VehicleWorldServices& services);
    ~VehicleStage();
    VehicleStage(const VehicleStage&) = delete;
    VehicleStage& operator=(const VehicleStage&) = delete;

    std::unique_ptr<ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    qwAudioDevice device;
    SoundWizard sounds;
    bool audio = false;
    qw::ControlBindings bindings;
};

// A "Terrain" physical object: one fixed plane through the origin, its normal turned from up
// towards -x by slopeDegrees, so the ground rises along +x; or a flat height field of 200 m with
// its top at y = 0. Loaded from a model written into the current folder.
class TerrainFixture
{
public:
    enum class Kind
    {
        Plane,
        HeightField,
    };
    explicit TerrainFixture(float slopeDegrees = 0.0f, Kind kind = Kind::Plane);
    ~TerrainFixture();
    PhysicalObject* Object() const { return object_.get(); }
    float Slope() const { return slope_; }
    // The ground's height under (x, z).
    float HeightAt(float x, float z) const;
    // Unit normal of the ground.
    qwVector3 Normal() const;

private:
    std::unique_ptr<PhysicalObject> object_;
    std::vector<std::uint16_t> samples_;
    float slope_;
};

// A load mound that only records what its scooper asked of it, without taking from the heap.
class RecordingLoadMesh final : public ScooperLoadMesh
{
public:
    void SetFill(float fill) override
    {
        lastFill = fill;
        ++fills;
    }
    void Update(float dt) override { updated += dt; }
    void SetShown(bool on) override { shown = on; }
    bool IsShown() const override { return shown; }
    void Detach() override { detached = true; }

    qw3DObject* node = nullptr;
    LoadOutline outline{};
    ScooperSettings settings;
    int fills = 0;
    float lastFill = 0.0f;
    float updated = 0.0f;
    bool shown = false;
    bool detached = false;
};

// Services that answer from the test's fixture and record every call.
class RecordingWorldServices : public VehicleWorldServices
{
public:
    struct Dug
    {
        qwVector3 point;
        float depth;
    };
    struct FallingDirt
    {
        std::string texture;
        int effect, count;
        qwVector3 position, velocity, spread;
    };

    struct Smoke
    {
        int count;
        qwVector3 position, velocity, a, b;
    };
    struct Added
    {
        GameObject* object;
        bool intoScene;
    };

    PhysicalObject* FindTerrain(qwVehicle& vehicle) override;
    bool AddObject(qwVehicle& vehicle, GameObject* object, bool intoScene) override;
    // A plain scene object; the services keep a reference of their own to every interior made.
    qw3DObject* CreateInterior(qwVehicle& vehicle) override;
    bool LoadInterior(qwVehicle& vehicle, qw3DObject* interior, const std::string& modelPath) override;
    void SpawnSmoke(int count, const qwVector3& position, const qwVector3& velocity, const qwVector3& a,
                    const qwVector3& b) override;
    int GraphicDetail() override { return graphicDetail; }
    // The ground is the fixture's; a dig removes digFraction of the depth asked for.
    bool HasBuiltTerrain(qwVehicle& vehicle) override { return terrain != nullptr; }
    float TerrainHeight(qwVehicle& vehicle, float x, float z) override;
    // The plane's highest point over the rectangle's x.
    float TerrainCeiling(qwVehicle& vehicle, float minX, float minZ, float maxX, float maxZ) override;
    float DigTerrain(qwVehicle& vehicle, const qwVector3& point, float depth) override;
    void QueueDirt(qwVehicle& vehicle, const qwVector3& point) override { queuedDirt.push_back(point); }
    // Clumps are the primitives listed in clumps; a picked-up one leaves the list.
    bool IsClumpPrimitive(qwVehicle& vehicle, const kit::Primitive* primitive) override;
    void PickUpClump(qwVehicle& vehicle, const kit::Primitive* primitive) override;
    void SpawnFallingDirt(const std::string& texture, int effect, int count, const qwVector3& position,
                          const qwVector3& velocity, const qwVector3& velocitySpread) override;
    // A RecordingLoadMesh kept in loadMeshes (none while makeLoadMeshes is false).
    ScooperLoadMesh* CreateLoadMesh(qwVehicle& vehicle, qw3DObject* node, const LoadOutline& outline,
                                    const ScooperSettings& settings) override;

    ~RecordingWorldServices() override;
    // Lets go of the objects handed over, as the level does when it is cleared.
    void ReleaseObjects();

    TerrainFixture* terrain = nullptr;
    int graphicDetail = 2;
    bool makeInteriors = true;
    int terrainQueries = 0;
    int heightQueries = 0; // TerrainHeight calls
    std::vector<Smoke> smoke;
    std::vector<Added> added;
    // False answers as if there were no level: nothing is taken.
    bool acceptObjects = true;
    std::vector<qwRefPtr<GameObject>> objects; // one reference each, as the level holds them
    std::vector<qw3DObject*> interiors;        // one reference each
    std::vector<std::string> loadedInteriors;
    float digFraction = 1.0f;
    std::vector<Dug> dug;
    std::vector<qwVector3> queuedDirt;
    std::vector<const kit::Primitive*> clumps;
    std::vector<const kit::Primitive*> pickedUp;
    std::vector<FallingDirt> fallingDirt;
    bool makeLoadMeshes = true;
    std::vector<std::unique_ptr<RecordingLoadMesh>> loadMeshes;
};

// What a test-only kind builds: the model, BuildVehicle's arguments, the common controls and the
// four sounds (an empty path makes none).
struct TestKindConfig
{
    std::string model = "Test/Sedan.qmf";
    int wheels = 4;
    int steering = qwVehicle::kSteeringSmooth;
    int suspension = qwVehicle::kSuspensionDefault;
    int treaded = 0;
    bool parkingBrake = true;
    std::string engineSound, engageSound, releaseSound, hornSound;
};

// A kind that builds itself from a config; the default constructor takes DefaultConfig().
class TestVehicleKind : public qwVehicle
{
public:
    static const qwTypeRecord& TypeRecord();
    static TestKindConfig& DefaultConfig();

    TestVehicleKind();
    explicit TestVehicleKind(const TestKindConfig& config);

    const std::string& GetTypeName() const override;
    int GetTypeId() const override;
    const qwTypeRecord& GetTypeRecord() const override;
};

// Enters a creator of TestVehicleKind with the config under the name.
void RegisterTestKind(const std::string& name, const TestKindConfig& config);

// A sedan-like model written under the current folder at path (".qmf") with its ".hkv" beside it:
// a 1000 kg chassis "body_sim" of 4 x 2 x 1 m (authored z up, x forward, y left) at the model's
// origin, wheels "wheel1_sim" .. at (+-1.5, +-0.8, -0.5), front pair first (six wheels add a middle
// pair at x = 0), the camera, vehicle and smoke points and deadZones points "deadzone1" ...
struct ModelOptions
{
    int wheels = 4;
    bool chassis = true;
    int deadZones = 4;
    bool outrigger = false;
    bool hkv = true;
    std::string hkvExtra; // appended to the ".hkv" text: later lines win
    int fillerPoints = 0; // attachment points "filler1" ... written before the named ones
};
void WriteVehicleModel(const std::string& path, const ModelOptions& options = {});
// The sample car's parameters for that many wheels (4 or 6).
std::string VehicleHkv(int wheels);

// Makes the vehicle through the factory, runs OnLoaded and stands it on the fixture's ground
// (wheels just touching) at (x, z), its heading turned by headingDegrees about world up (positive
// turns it left). Null for a name the factory does not know.
qwRefPtr<qwVehicle> SpawnVehicle(const std::string& name, float x, float z, float headingDegrees,
                                 const TerrainFixture* ground = nullptr);

using drive::ChassisPosition;
using drive::Forward;
using drive::HeadingDegrees;

} // namespace bftest
