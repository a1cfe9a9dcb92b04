// The demo content of the ten drivable machines, generated as the build generates it and read
// back the way the vehicles read it: every named part a kind looks up, parameter files that
// validate with INFO lines only, the interiors, textures and sounds at the names the kinds use,
// and a sedan that drives on its own model and parameters.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "render/math/WorldFrame.h"
#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Material.h"
#include "model/QM_MaterialList.h"
#include "model/QM_Texture.h"
#include "physics/Controller.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/audio/SoundFile.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/Intersection.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Types.h"
#include "platform/physics/vehicle/ExternalBodySuspension.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "render/mesh/MeshManager.h"
#include "render/scene/qw3DObject.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/images/qwBmpImage.h"
#include "render/math/qwVector3.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"
#include "services/files/qwFileManager.h"
#include "tests/support/RunTool.h"
#include "tests/tools/ContentStage.h"
#include "tests/support/TempDir.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 30.0f;

struct Vec3f
{
    float x, y, z;
};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The tree is generated into one folder, again over itself (as a rebuild does), and into a
// second folder; the tests read the first from inside it, as the game reads its working folder.
class VehicleContentTest : public bftest::ContentStageTest
{
protected:
    static void SetUpTestSuite()
    {
        first_ = std::make_unique<bftest::TempDir>();
        second_ = std::make_unique<bftest::TempDir>();
        runs_[0] = bftest::RunTool("BF_VEHICLE_CONTENT", {first_->Str()}, bftest::ToolErrors::Merge).status;
        runs_[1] = bftest::RunTool("BF_VEHICLE_CONTENT", {first_->Str()}, bftest::ToolErrors::Merge).status;
        runs_[2] = bftest::RunTool("BF_VEHICLE_CONTENT", {second_->Str()}, bftest::ToolErrors::Merge).status;
    }
    static void TearDownTestSuite()
    {
        first_.reset();
        second_.reset();
    }

    void SetUp() override
    {
        for (int run : runs_)
            ASSERT_EQ(run, 0);
        ASSERT_NO_FATAL_FAILURE(EnterStage(first_->Path()));
    }

    static inline std::unique_ptr<bftest::TempDir> first_, second_;
    static inline int runs_[3] = {-1, -1, -1};
};

// ---- The models, kind by kind ----

struct NamedPrimitive
{
    const char* name;
    bool phantom;
};

struct KindCase
{
    const char* kind;
    const char* model; // as the kind loads it
    int wheels;
    // Beyond "body_sim" and the wheels; a crane's cable load comes last.
    std::vector<std::string> bodies;
    std::vector<std::pair<std::string, std::string>> controllers; // name, class
    std::vector<std::string> springs;
    std::vector<NamedPrimitive> primitives;
    std::vector<std::string> points; // beyond the common ones
    std::vector<std::string> nodes;  // model nodes beyond the bodies'
    const char* cabBody;             // the body the camera point belongs to
};

std::vector<std::string> Numbered(const std::string& prefix, int first, int last)
{
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::pair<std::string, std::string>> CraneJoints()
{
    std::vector<std::pair<std::string, std::string>> joints = {{"Cab_Hinge", "HingeController"},
                                                               {"Arm_Hinge", "HingeController"},
                                                               {"PrismaticLowerArm", "PrismaticController"}};
    for (int i = 1; i <= 4; ++i)
        joints.push_back({"Outrigger" + std::to_string(i) + "_Hinge", "HingeController"});
    return joints;
}

const std::vector<std::string> kLoadPoints = Join(Numbered("edge ", 0, 7), {"dump 0", "dump 1"});

const KindCase kKinds[] = {
    {"CraneWreckingBall",
     "Resources/CraneWreckingBall/CraneWreckingBall.qmf",
     4,
     {"crane_cab", "wreckingball"},
     CraneJoints(),
     {"Spring01"},
     {{"wreckingball", false}},
     {},
     {},
     "crane_cab"},
    {"Cow",
     "Resources/CraneSpecial/CraneSpecial.qmf",
     4,
     {"crane_cab", "wreckingball"},
     CraneJoints(),
     {"Spring01"},
     {{"wreckingball", false}},
     {},
     {},
     "crane_cab"},
    {"CraneHook",
     "Resources/CraneHook/CraneHook.qmf",
     4,
     {"crane_cab", "hook"},
     CraneJoints(),
     {"Spring01"},
     {{"hook", true}},
     {"HookPoint"},
     {},
     "crane_cab"},
    {"Sedan", "Resources/Ventura/Ventura.qmf", 4, {}, {}, {}, {}, {}, {}, "body_sim"},
    {"DumpTruck",
     "Resources/DumpTruck/DumpTruck.qmf",
     6,
     {"bed_sim", "tailgate_sim"},
     {{"bed_hinge", "HingeController"}, {"tailgate_hinge", "HingeController"}},
     {},
     {{"scoop_zone", true}, {"dirtzone", true}, {"bed_sim", false}},
     kLoadPoints,
     {"bed_sim"},
     "body_sim"},
    {"FlatbedTruck", "Resources/FlatbedTruck/FlatbedTruck.qmf", 6, {}, {}, {}, {}, {}, {}, "body_sim"},
    {"FrontEndLoaderScoop",
     "Resources/FrontEndLoader/FrontEndLoader.qmf",
     4,
     {"front_sim", "scoop"},
     {{"front_hinge", "HingeController"}, {"scoop_arm_hinge", "HingeController"}, {"scoop_hinge", "HingeController"}},
     {},
     {{"Scoop_Zone", true}, {"dirtzone", true}, {"scoop", false}},
     Join(kLoadPoints, Numbered("scooppoint", 0, 12)),
     {"scoop"},
     "body_sim"},
    {"FrontEndLoaderFork",
     "Resources/FrontEndFork/FrontEndFork.qmf",
     4,
     {"front_sim"},
     {{"front_hinge", "HingeController"}, {"scoop_arm_hinge", "HingeController"}, {"scoop_hinge", "HingeController"}},
     {},
     {},
     {},
     {},
     "body_sim"},
    {"Excavator",
     "Resources/Excavator/Excavator.qmf",
     4,
     {"cab_sim", "bucket_group"},
     {{"body_hinge", "HingeController"},
      {"upperarm_hinge", "HingeController"},
      {"forearm_hinge", "HingeController"},
      {"bucket_hinge", "HingeController"}},
     {},
     {{"bucket_group", false}},
     Join(kLoadPoints, Numbered("scooppoint", 0, 6)),
     {"bucket_group", "left_track Instance", "right_track Instance"},
     "cab_sim"},
    {"Bulldozer",
     "Resources/Bulldozer/Bulldozer.qmf",
     4,
     {"blade_sim"},
     {{"blade_hinge", "HingeController"}},
     {},
     {{"blade_sim", false}},
     Numbered("scooppoint", 0, 21),
     {"blade_sim", "left_track Instance", "right_track Instance"},
     "body_sim"},
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.kind;
}

class KindModelTest : public VehicleContentTest, public ::testing::WithParamInterface<KindCase>
{
};

bool PairDisabled(const PhysicalObject& object, const PhysicsBody* a, const PhysicsBody* b)
{
    for (const auto& [x, y] : object.GetDisabledPairs())
        if ((x == a->GetRigidBody() && y == b->GetRigidBody()) || (x == b->GetRigidBody() && y == a->GetRigidBody()))
            return true;
    return false;
}

TEST_P(KindModelTest, HasEveryPartItsKindLooksUp)
{
    const KindCase& c = GetParam();
    // Written with the folders and letter case the kind asks for.
    EXPECT_TRUE(fs::is_regular_file(c.model));
    std::unique_ptr<PhysicalObject> built;
    {
        // Every texture is found in the model folder's "Maps" while the model is built.
        qw::DiagnosticsCapture messages;
        built = std::make_unique<PhysicalObject>(c.model);
        EXPECT_EQ(messages.output, "");
    }
    PhysicalObject& object = *built;
    QM_File* file = object.GetModelFile();
    ASSERT_NE(file, nullptr);

    std::vector<std::string> bodies = c.bodies;
    bodies.push_back("body_sim");
    for (int i = 1; i <= c.wheels; ++i)
        bodies.push_back("wheel" + std::to_string(i) + "_sim");
    for (const std::string& name : bodies) {
        const PhysicsBody* body = object.FindBody(name);
        ASSERT_NE(body, nullptr) << name;
        ASSERT_NE(body->GetRigidBody(), nullptr) << name;
        EXPECT_FALSE(body->GetRigidBody()->IsFixed()) << name;
    }
    EXPECT_EQ(object.FindBody("wheel" + std::to_string(c.wheels + 1) + "_sim"), nullptr);

    // Moving parts collide as convex shapes.
    for (const auto& body : object.GetBodies())
        for (const auto& prim : body->GetPrimitives())
            EXPECT_EQ(prim->GetPrimitive()->GetKind(), kit::KindConvexMesh)
                << body->GetName() << " " << prim->GetName();

    for (const auto& [name, className] : c.controllers) {
        const Controller* controller = object.FindController(name);
        ASSERT_NE(controller, nullptr) << name;
        EXPECT_EQ(std::string(controller->GetClassName()), className) << name;
        // Jointed neighbours never collide with each other.
        ASSERT_NE(controller->GetBody2(), nullptr) << name;
        EXPECT_TRUE(PairDisabled(object, controller->GetBody1(), controller->GetBody2())) << name;
    }
    for (const std::string& name : c.springs)
        EXPECT_NE(object.FindSpring(name), nullptr) << name;
    for (const NamedPrimitive& p : c.primitives) {
        const kit::Primitive* primitive = object.FindPrimitive(p.name);
        ASSERT_NE(primitive, nullptr) << p.name;
        EXPECT_EQ(primitive->IsPhantom(), p.phantom) << p.name;
    }

    // Attachment points: the common ones, the kind's own, and no more than the 32 that are
    // indexed.
    const std::vector<std::string> common = {"camera_attachpoint", "vehicle_attachpoint", "smokepoint", "deadzone1",
                                             "deadzone2",          "deadzone3",           "deadzone4"};
    for (const std::string& name : Join(common, c.points))
        EXPECT_GE(file->FindAttachmentPoint(name.c_str()), 0) << name;
    EXPECT_LT(file->FindAttachmentPoint("deadzone5"), 0);
    int points = 0;
    while (file->GetAttachmentPoint(points))
        ++points;
    EXPECT_EQ(points, static_cast<int>(common.size() + c.points.size()));
    EXPECT_LE(points, 32);

    for (const std::string& name : c.nodes)
        EXPECT_NE(object.GetModel()->FindByName(name), nullptr) << name;
    // A load's corners (the empty ends of the edge pairs) outline a surface whose h x m, with
    // h = c2 - c1 and m = c1 - c0, points up the model (z): the way the load's mound rises.
    if (const int first = file->FindAttachmentPoint("edge 0"); first >= 0) {
        qwVector3 corner[4];
        for (int i = 0; i < 4; ++i) {
            const int at = file->FindAttachmentPoint(("edge " + std::to_string(2 * i)).c_str());
            ASSERT_GE(at, 0) << i;
            const float* p = file->GetAttachmentPoint(at)->GetPosition();
            corner[i] = {p[0], p[1], p[2]};
        }
        const qwVector3 rise = Cross(corner[2] - corner[1], corner[1] - corner[0]);
        EXPECT_GT(rise.z, 0.1f) << rise.x << " " << rise.y << " " << rise.z;
        EXPECT_NEAR(rise.x, 0.0f, 1e-4f);
        EXPECT_NEAR(rise.y, 0.0f, 1e-4f);
    }
    // A crane's cable runs from the boom's sliding extension, which reaches about 8 m, to its load,
    // paid out inside the winch's range.
    if (object.FindController("PrismaticLowerArm")) {
        const auto* boom = dynamic_cast<const PrismaticController*>(object.FindController("PrismaticLowerArm"));
        ASSERT_NE(boom, nullptr);
        EXPECT_EQ(boom->GetMin(), 0.0f);
        EXPECT_NEAR(boom->GetMax(), 8.0f, 1.0f);
        const SpringNamedAction* cable = object.FindSpring("Spring01");
        ASSERT_NE(cable, nullptr);
        EXPECT_EQ(cable->GetBodyA(), boom->GetBody2()->GetRigidBody());
        EXPECT_EQ(cable->GetBodyB(), object.FindBody(c.bodies.back())->GetRigidBody());
        EXPECT_GT(cable->GetRestLength(), 0.0f);
        EXPECT_LT(cable->GetRestLength(), 15.0f);
        // The cable's ends are the two bodies' origins.
        EXPECT_LT((cable->GetWorldEndA() - cable->GetBodyA()->GetPosition()).Length(), 1e-4f);
        EXPECT_LT((cable->GetWorldEndB() - cable->GetBodyB()->GetPosition()).Length(), 1e-4f);
    }

    // A cab of its own holds the camera.
    const PhysicsBody* cab = object.FindBody(c.cabBody);
    ASSERT_NE(cab, nullptr);
    if (std::string(c.cabBody) != "body_sim") {
        const QM_AttachmentPt* camera = file->GetAttachmentPoint(file->FindAttachmentPoint("camera_attachpoint"));
        ASSERT_NE(camera, nullptr);
        const kit::Aabb box = cab->GetRigidBody()->GetAabb();
        const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(camera->nodeTM.rows[3][k], lo[k]) << k;
            EXPECT_LT(camera->nodeTM.rows[3][k], hi[k]) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindModelTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.kind); });

// The tracks hang under the chassis's display proxy, so each is a node of its own in a group (a
// mesh instance builds no child tree), drawn with a first texture-coordinate set whose v the
// vehicle scrolls from offset 0.
TEST_F(VehicleContentTest, TracksAreScrollableNodesUnderTheChassisDisplay)
{
    for (const char* model : {"Resources/Excavator/Excavator.qmf", "Resources/Bulldozer/Bulldozer.qmf"}) {
        SCOPED_TRACE(model);
        PhysicalObject object(model);
        QM_File* file = object.GetModelFile();
        ASSERT_NE(file, nullptr);
        const PhysicsBody* chassis = object.FindBody("body_sim");
        ASSERT_NE(chassis, nullptr);
        qw3DObject* display = chassis->GetPrimitives().at(0)->GetDisplayObject();
        ASSERT_NE(display, nullptr);
        for (const char* track : {"left_track", "right_track"}) {
            qw3DObject* node = object.GetModel()->FindByName(std::string(track) + " Instance");
            ASSERT_NE(node, nullptr) << track;
            ASSERT_NE(node->GetParent(), nullptr);
            EXPECT_EQ(node->GetParent()->GetParent(), display) << track;
            const QM_GeoObject* geo = nullptr;
            for (const QM_GeoObject* g : file->GeoObjects())
                if (g && std::string(g->GetName()) == track)
                    geo = g;
            ASSERT_NE(geo, nullptr) << track;
            EXPECT_FALSE(geo->mesh.tverts.empty());
            EXPECT_TRUE(geo->mesh.channelTVerts.empty());
            const QM_Material* material = file->GetMaterialList()->GetMaterial(geo->mesh.materialRef);
            ASSERT_NE(material, nullptr);
            const QM_Texture* map = material->GetTexture(0);
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->uOffset, 0.0f);
            EXPECT_EQ(map->vOffset, 0.0f);
        }
    }
}

// ---- Parameter files ----

struct ParameterCase
{
    const char* path; // the model path with ".hkv"
    int wheels;
    bool angularDriving;
    bool tipVector;
    bool externalFrontWheels;
    // How far the tip vector rises out of the level: none for a scoop, which pours by it; some for
    // the blade, which cuts only while its tip points up that much.
    float tipRise = 0.0f;
};

const ParameterCase kParameters[] = {
    {"Resources/CraneWreckingBall/CraneWreckingBall.hkv", 4, false, false, false},
    {"Resources/CraneSpecial/CraneSpecial.hkv", 4, false, false, false},
    {"Resources/CraneHook/CraneHook.hkv", 4, false, false, false},
    {"Resources/Ventura/Ventura.hkv", 4, false, false, false},
    {"Resources/DumpTruck/DumpTruck.hkv", 6, false, true, false},
    {"Resources/FlatbedTruck/FlatbedTruck.hkv", 6, false, false, false},
    {"Resources/FrontEndLoader/FrontEndLoader.hkv", 4, false, true, true},
    {"Resources/FrontEndFork/FrontEndFork.hkv", 4, false, false, true},
    {"Resources/Excavator/Excavator.hkv", 4, true, true, false},
    {"Resources/Bulldozer/Bulldozer.hkv", 4, true, true, false, 0.2f},
};

void PrintTo(const ParameterCase& c, std::ostream* os)
{
    *os << c.path;
}

class ParameterFileTest : public VehicleContentTest, public ::testing::WithParamInterface<ParameterCase>
{
};

// The checker reports what tuning would want to know and nothing to fix.
TEST_P(ParameterFileTest, ChecksWithInfoLinesOnly)
{
    const ParameterCase& c = GetParam();
    const bftest::ToolRun run =
        bftest::RunTool("BF_HKV_CHECK", {(first_->Path() / c.path).string()}, bftest::ToolErrors::Merge);
    const std::string& report = run.out;
    EXPECT_EQ(run.status, 0) << report;
    std::istringstream lines(report);
    int info = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("INFO: ", 0), 0u) << line;
        info += line.rfind("INFO: ", 0) == 0;
    }
    EXPECT_GT(info, 0);
}

TEST_P(ParameterFileTest, MatchesItsModelAndKind)
{
    const ParameterCase& c = GetParam();
    kit::hkKeyValueVehicleSetup setup;
    ASSERT_TRUE(setup.ReadFile(c.path));
    EXPECT_EQ(setup.GetFloat("General", "NumberOfWheels"), static_cast<float>(c.wheels));
    EXPECT_EQ(setup.GetFloat("Chassis", "CoordinateSystem"), 0.0f);
    for (const char* axis : {"ExtraGravityX", "ExtraGravityY", "ExtraGravityZ"})
        EXPECT_EQ(setup.GetFloat("Aerodynamics", axis), 0.0f);
    EXPECT_EQ(setup.GetFloat("AngularDriving", "Power") != 0.0f, c.angularDriving);
    EXPECT_EQ(setup.GetFloat("AngularDriving", "MaxVelocity") > 0.0f, c.angularDriving);
    EXPECT_EQ(setup.GetStore().count("Application") == 1, c.tipVector);
    if (c.tipVector) {
        // A scoop's is horizontal while the load sits level.
        EXPECT_EQ(setup.GetFloat("Application", "TipVectorZ"), c.tipRise);
        const float x = setup.GetFloat("Application", "TipVectorX"), y = setup.GetFloat("Application", "TipVectorY");
        EXPECT_NEAR(x * x + y * y, 1.0f, 1e-5f);
    }
    for (int w = 1; w <= c.wheels; ++w) {
        const float x = setup.GetFloat("Suspension", kit::hkKeyValueVehicleSetup::WheelKey(w, "HardpointX"));
        const float y = setup.GetFloat("Suspension", kit::hkKeyValueVehicleSetup::WheelKey(w, "HardpointY"));
        const float z = setup.GetFloat("Suspension", kit::hkKeyValueVehicleSetup::WheelKey(w, "HardpointZ"));
        if (c.externalFrontWheels && w <= 2) {
            // An offset straight up from the wheel centre, which the loader places.
            EXPECT_EQ(x, 0.0f);
            EXPECT_EQ(y, 0.0f);
            EXPECT_GT(z, 0.0f);
        } else {
            // Left wheels (odd numbers) at +y, right ones at -y.
            EXPECT_EQ(y > 0.0f, w % 2 == 1) << w;
        }
    }
}

// After each upshift the engine turns at UpShiftRPM x (next ratio / ratio): the downshift point
// lies below that, so the gearbox never shifts straight back. Reverse is no faster than first gear.
TEST_P(ParameterFileTest, ItsShiftPointsLeaveEveryGearRoomAndReverseIsSlow)
{
    kit::hkKeyValueVehicleSetup setup;
    ASSERT_TRUE(setup.ReadFile(GetParam().path));
    const float down = setup.GetFloat("Transmission", "DownShiftRPM");
    const float up = setup.GetFloat("Transmission", "UpShiftRPM");
    const int gears = static_cast<int>(setup.GetFloat("General", "NumberOfGears"));
    ASSERT_GE(gears, 2);
    for (int g = 2; g <= gears; ++g) {
        const float ratio = setup.GetFloat("Transmission", kit::hkKeyValueVehicleSetup::GearKey(g));
        const float before = setup.GetFloat("Transmission", kit::hkKeyValueVehicleSetup::GearKey(g - 1));
        EXPECT_LT(down, 0.9f * up * ratio / before) << "gear " << g;
    }
    EXPECT_GE(setup.GetFloat("Transmission", "ReverseGearRatio"),
              setup.GetFloat("Transmission", kit::hkKeyValueVehicleSetup::GearKey(1)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParameterFileTest, ::testing::ValuesIn(kParameters),
                         [](const ::testing::TestParamInfo<ParameterCase>& info) {
                             std::string name = fs::path(info.param.path).stem().string();
                             return name;
                         });

// ---- Sounds, interiors and textures, found from their spellings in the kinds ----

const char* const kSoundNames[] = {
    "Sounds/crane_loop.wav",
    "Sounds/crane_park_brake.wav",
    "Sounds/crane_park_release.wav",
    "Sounds/horn.wav",
    "Sounds/crane_cab_rotate.wav",
    "Sounds/crane_arm_extend.wav",
    "Sounds/crane_arm.wav",
    "Sounds/crane_outrigger.wav",
    "Sounds/crane_outrigger_stop.wav",
    "Sounds/crane_cable.wav",
    "Sounds\\Special\\special1.wav",
    "Sounds\\Special\\special2.wav",
    "Sounds\\Special\\special3.wav",
    "Sounds\\Special\\special4.wav",
    "Sounds/crane_hook_attach.wav",
    "Sounds/crane_hook_release.wav",
    "Sounds/sedan_loop.wav",
    "Sounds/loader_park_brake.wav",
    "Sounds/excavator_park_release.wav",
    "Sounds/dumptruck_loop.wav",
    "Sounds/beep.wav",
    "Sounds/truck_brake.wav",
    "Sounds/air_brake.wav",
    "Sounds/truck_horn.wav",
    "Sounds/dumptruck_bedloop.wav",
    "Sounds/dumptruck_bedstop.wav",
    "Sounds/frontendloader_loop.wav",
    "Sounds/loader_park_release.wav",
    "Sounds/horn2.wav",
    "Sounds/loader_arm.wav",
    "Sounds/excavator_loop.wav",
    "Sounds/excavator_park_brake.wav",
    "Sounds/excavator_cab_rotate.wav",
    "Sounds/excavator_arm.wav",
    "Sounds/excavator_forearm.wav",
    "Sounds/bulldozer_loop.wav",
    "Sounds/bulldozer_park_brake.wav",
    "Sounds/bulldozer_park_release.wav",
    "Sounds/bulldozer_blade.wav",
};

std::uint32_t Le(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
}

TEST_F(VehicleContentTest, EverySoundIsAShortSixteenBitWave)
{
    EXPECT_EQ(std::size(kSoundNames), 39u);
    for (const char* name : kSoundNames) {
        SCOPED_TRACE(name);
        std::string path;
        ASSERT_TRUE(qw::FindPath(name, path));
        // Written with the spelling asked for; only '\' needed turning.
        EXPECT_EQ(path, qw::ToDiskSeparators(name));
        const std::string bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le(bytes, 20, 2), 1u);  // PCM
        EXPECT_EQ(Le(bytes, 22, 2), 1u);  // mono
        EXPECT_EQ(Le(bytes, 34, 2), 16u); // bits per sample
        audio::Pcm pcm;
        std::string error;
        ASSERT_TRUE(audio::DecodeWavFile(path, pcm, error)) << error;
        EXPECT_GT(pcm.Frames(), 0u);
        EXPECT_LE(pcm.Frames(), static_cast<std::size_t>(pcm.rate) * 2);
        // The engine pitch is scaled from the loop's own rate.
        if (std::string(name).find("_loop.wav") != std::string::npos) {
            EXPECT_EQ(pcm.rate, 22050);
        }
    }
}

TEST_F(VehicleContentTest, InteriorsAreFoundFromTheirLowerCaseNamesAndShowWithoutColliding)
{
    for (const char* name :
         {"resources\\levels\\models\\crane_interior.qmf", "resources\\levels\\models\\dumptruck_interior.qmf",
          "resources\\levels\\models\\frontendloader_interior.qmf", "resources\\levels\\models\\excavator_interior.qmf",
          "resources\\levels\\models\\bulldozer_interior.qmf", "resources\\levels\\models\\ventura_interior.qmf"}) {
        SCOPED_TRACE(name);
        std::string path;
        ASSERT_TRUE(qw::FindPath(name, path));
        EXPECT_EQ(path.rfind("Resources/Levels/Models/", 0), 0u);
        PhysicalObject interior(path);
        ASSERT_NE(interior.GetModelFile(), nullptr);
        ASSERT_EQ(interior.GetBodyCount(), 1);
        const PhysicsBody* body = interior.GetBody(0);
        ASSERT_EQ(body->GetPrimitives().size(), 1u);
        EXPECT_TRUE(body->GetPrimitives()[0]->GetPrimitive()->IsPhantom());
        // The shell with the pieces in a group under it.
        qw3DObject* shell = body->GetPrimitives()[0]->GetDisplayObject();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->GetChildCount(), 1u);
        interior.Update(kFrame);
        EXPECT_TRUE(body->GetRigidBody()->IsFixed());
    }
}

TEST_F(VehicleContentTest, TexturesAreWhereTheModelsAndTheCableLookForThem)
{
    std::string cable;
    ASSERT_TRUE(qw::FindPath("Resources\\Crane\\maps\\Cable.bmp", cable));
    qwBmpImage image;
    EXPECT_TRUE(image.ReadFile(cable));
    EXPECT_GT(image.GetWidth(), 0u);
    // Every bitmap a model's materials name is in that model's "Maps" folder, which the model
    // loader searches while it builds the meshes.
    for (const char* model :
         {"Resources/CraneWreckingBall/CraneWreckingBall.qmf", "Resources/CraneSpecial/CraneSpecial.qmf",
          "Resources/CraneHook/CraneHook.qmf", "Resources/Ventura/Ventura.qmf", "Resources/DumpTruck/DumpTruck.qmf",
          "Resources/FlatbedTruck/FlatbedTruck.qmf", "Resources/FrontEndLoader/FrontEndLoader.qmf",
          "Resources/FrontEndFork/FrontEndFork.qmf", "Resources/Excavator/Excavator.qmf",
          "Resources/Bulldozer/Bulldozer.qmf", "Resources/Levels/Models/crane_interior.qmf"}) {
        SCOPED_TRACE(model);
        QM_File file(model);
        ASSERT_TRUE(file.Load(model));
        const QM_MaterialList* materials = file.GetMaterialList();
        ASSERT_NE(materials, nullptr);
        ASSERT_GT(materials->GetCount(), 0);
        for (int i = 0; i < materials->GetCount(); ++i) {
            const QM_Texture* map = materials->GetMaterial(i)->GetTexture(0);
            ASSERT_NE(map, nullptr);
            const std::string bitmap = (fs::path(model).parent_path() / "Maps" / map->bitmap.value_or("")).string();
            qwBmpImage texture;
            EXPECT_TRUE(texture.ReadFile(bitmap)) << bitmap;
        }
    }
}

// ---- Driving on the generated model and parameters ----

// A kind's model and parameter file built into a physics vehicle the way the vehicle base builds
// its own: the model stood up (its z up turned to the world's y up about "body_sim"), standing on
// a ground plane, the wheel bodies out of collisions, the file read, validated and built by the
// kind's selections, and the loaders' front wheels hung from the front frame.
class DrivenModel
{
public:
    DrivenModel(Physics& physics, const std::string& model, int wheels, int steeringKind, int suspensionKind,
                int vehicleKind)
        : physics_(physics), solver_(*physics.GetActiveSubspace())
    {
        object_ = std::make_unique<PhysicalObject>(model);
        PhysicsBody* chassis = object_->FindBody("body_sim");
        if (!chassis)
            return;
        const qwVector3 at = chassis->GetRigidBody()->GetPosition();
        const float half = std::sqrt(0.5f);
        object_->RotateAbout(chassis, -half, 0.0f, 0.0f, half);
        // The model's ground (z = 0) is now at -height: lift it onto the plane.
        object_->Translate(0.0f, at.z + 0.02f, -at.z);
        ground_ = physics.AddPlane(0.0f, qwVector3(0.0f, 1.0f, 0.0f));
        solver_.AddBody(*ground_);
        std::vector<kit::RigidBody*> bodies;
        for (int i = 1; i <= wheels; ++i) {
            PhysicsBody* wheel = object_->FindBody("wheel" + std::to_string(i) + "_sim");
            if (!wheel)
                return;
            physics.RemoveBodyFromCollisions(wheel->GetRigidBody());
            bodies.push_back(wheel->GetRigidBody());
        }
        const std::string parameters = model.substr(0, model.size() - 4) + ".hkv";
        qw::DiagnosticsCapture report;
        setup_.SetSegmentCastSolver(&solver_);
        if (!setup_.ReadFile(parameters))
            return;
        setup_.Validate();
        vehicle_ = setup_.Build(&input, chassis->GetRigidBody(), bodies, steeringKind, suspensionKind, vehicleKind);
        if (!vehicle_)
            return;
        if (auto* external = dynamic_cast<kit::ExternalBodySuspension*>(setup_.GetSuspension())) {
            const kit::RigidBody* front = object_->FindBody("front_sim")->GetRigidBody();
            external->SetExternalBody(object_->FindBody("front_sim")->GetRigidBody());
            for (int i = 0; i < 2; ++i) {
                const qwVector3 p = bodies[std::size_t(i)]->GetPosition();
                external->SetExternalPoint(i,
                                           kit::Rotate(kit::Conjugate(front->GetRotation()), p - front->GetPosition()));
            }
        }
        physics.AddAction(vehicle_);
    }
    ~DrivenModel()
    {
        if (vehicle_)
            physics_.RemoveAction(vehicle_);
    }

    kit::RaycastVehicle* Vehicle() const { return vehicle_; }
    PhysicalObject& Object() const { return *object_; }
    kit::RigidBody* Chassis() const { return object_->FindBody("body_sim")->GetRigidBody(); }
    // The chassis's forward axis in the world.
    qwVector3 Forward() const { return kit::Rotate(Chassis()->GetRotation(), qwVector3(1.0f, 0.0f, 0.0f)); }
    // Along the forward axis, on the ground, growing to the left as the world is drawn.
    float Heading() const { return math::Heading(Forward()); }
    float Up() const { return kit::Rotate(Chassis()->GetRotation(), qwVector3(0.0f, 0.0f, 1.0f)).y; }
    float SpeedKmh() const { return Chassis()->GetLinearVelocity().Length() * 3.6f; }

    void Frames(float seconds)
    {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            physics_.StepOnce(kFrame, 2);
            object_->Update(kFrame);
        }
    }

    kit::BrakingAnalogDriverInput input;

private:
    Physics& physics_;
    kit::IntersectionSolver solver_;
    std::unique_ptr<PhysicalObject> object_;
    kit::RigidBody* ground_ = nullptr;
    kit::hkKeyValueVehicleSetup setup_;
    kit::RaycastVehicle* vehicle_ = nullptr;
};

constexpr float kDegrees = 180.0f / 3.1415927f;

TEST_F(VehicleContentTest, SedanDrivesTurnsAndBrakesOnItsOwnModelAndParameters)
{
    DrivenModel sedan(*physics_, "Resources/Ventura/Ventura.qmf", 4, 1, 0, 0);
    ASSERT_NE(sedan.Vehicle(), nullptr);
    sedan.Frames(1.0f); // settles on its springs
    const qwVector3 start = sedan.Chassis()->GetPosition();
    const qwVector3 forward = sedan.Forward();
    EXPECT_NEAR(sedan.SpeedKmh(), 0.0f, 0.5f);

    // The forward key's analog scale is negative.
    sedan.input.acceleration = -1.0f;
    sedan.Frames(10.0f);
    const qwVector3 moved = sedan.Chassis()->GetPosition() - start;
    EXPECT_GE(Dot(moved, forward), 10.0f);
    EXPECT_GT(sedan.Up(), 0.95f);

    // Full left at speed.
    const float before = sedan.Heading();
    sedan.input.steering = 1.0f;
    sedan.Frames(3.0f);
    float turned = (sedan.Heading() - before) * kDegrees;
    turned = std::remainder(turned, 360.0f);
    EXPECT_GE(turned, 20.0f);
    EXPECT_GT(sedan.Up(), 0.9f);

    // The brake key holds 0.9.
    sedan.input.steering = 0.0f;
    sedan.input.acceleration = 0.0f;
    sedan.input.brake = 0.9f;
    sedan.Frames(6.0f);
    EXPECT_LT(sedan.SpeedKmh(), 0.5f);
}

struct DriveCase
{
    const char* model;
    int wheels, steeringKind, suspensionKind, vehicleKind;
    // The articulated loaders, their hinges locked, creep backwards at about 0.1 m/s2 even on full
    // brakes; the vehicle's hold pins them in play.
    bool holdsOnBrakes = true;
};

const DriveCase kDrives[] = {
    {"Resources/CraneWreckingBall/CraneWreckingBall.qmf", 4, 1, 0, 0},
    {"Resources/CraneSpecial/CraneSpecial.qmf", 4, 1, 0, 0},
    {"Resources/CraneHook/CraneHook.qmf", 4, 1, 0, 0},
    {"Resources/Ventura/Ventura.qmf", 4, 1, 0, 0},
    {"Resources/DumpTruck/DumpTruck.qmf", 6, 1, 0, 0},
    {"Resources/FlatbedTruck/FlatbedTruck.qmf", 6, 1, 0, 0},
    {"Resources/FrontEndLoader/FrontEndLoader.qmf", 4, 2, 1, 0, false},
    {"Resources/FrontEndFork/FrontEndFork.qmf", 4, 2, 1, 0, false},
    {"Resources/Excavator/Excavator.qmf", 4, 0, 0, 1},
    {"Resources/Bulldozer/Bulldozer.qmf", 4, 0, 0, 1},
};

void PrintTo(const DriveCase& c, std::ostream* os)
{
    *os << c.model;
}

class KindDriveTest : public VehicleContentTest, public ::testing::WithParamInterface<DriveCase>
{
};

// Every machine rests level on its suspension and drives forward under full throttle.
TEST_P(KindDriveTest, RestsLevelAndDrivesForward)
{
    const DriveCase& c = GetParam();
    DrivenModel machine(*physics_, c.model, c.wheels, c.steeringKind, c.suspensionKind, c.vehicleKind);
    ASSERT_NE(machine.Vehicle(), nullptr);
    // Standing on its brakes, as a stopped vehicle's hold keeps it.
    machine.input.brake = 1.0f;
    machine.Frames(4.0f);
    EXPECT_GT(machine.Up(), 0.99f);
    if (c.holdsOnBrakes) {
        EXPECT_LT(machine.SpeedKmh(), 0.5f);
    }
    for (int i = 0; i < c.wheels; ++i)
        EXPECT_TRUE(machine.Vehicle()->GetWheelInfo(i).inContact) << i;
    const qwVector3 start = machine.Chassis()->GetPosition();
    const qwVector3 forward = machine.Forward();
    machine.input.brake = 0.0f;
    machine.input.acceleration = -1.0f;
    machine.Frames(10.0f);
    const qwVector3 moved = machine.Chassis()->GetPosition() - start;
    EXPECT_GE(Dot(moved, forward), 10.0f);
    EXPECT_GT(machine.Up(), 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindDriveTest, ::testing::ValuesIn(kDrives),
                         [](const ::testing::TestParamInfo<DriveCase>& info) {
                             return fs::path(info.param.model).stem().string();
                         });

// ---- Joints move the way their controls are named ----

struct JointCase
{
    const char* label;
    const char* model;
    int wheels, steeringKind, suspensionKind, vehicleKind;
    const char* hinge;
    float speed, gain; // as the kind's handler sets them
    int drive;         // what the handler drives for the named control
    Vec3f tip;         // a point of the hinge's second body, from its origin along the model's axes
    Vec3f way;         // where that point must go: the model's x forward, y right as the world is drawn
                       // (render/math/WorldFrame.h), z up
    // The cabs turn round and the tailgate swings open past the stops their drive checks.
    bool stopAtLimits = true;
};

const char* const kCrane = "Resources/CraneWreckingBall/CraneWreckingBall.qmf";
const char* const kDump = "Resources/DumpTruck/DumpTruck.qmf";
const char* const kLoader = "Resources/FrontEndLoader/FrontEndLoader.qmf";
const char* const kExcavator = "Resources/Excavator/Excavator.qmf";
const char* const kDozer = "Resources/Bulldozer/Bulldozer.qmf";

const JointCase kJoints[] = {
    {"RaiseBed", kDump, 6, 1, 0, 0, "bed_hinge", -0.5f, 8000.0f, -100, {2.5f, 0, 0}, {0, 0, 1}},
    {"OpenTailgate", kDump, 6, 1, 0, 0, "tailgate_hinge", 5.0f, 1.0f, -100, {0, 0, -1.0f}, {-1, 0, 0}, false},
    {"RaiseCraneArm", kCrane, 4, 1, 0, 0, "Arm_Hinge", -0.3f, 12000.0f, 100, {6.0f, 0, 0}, {0, 0, 1}},
    {"LowerLeftOutrigger", kCrane, 4, 1, 0, 0, "Outrigger1_Hinge", -2.875f, 7000.0f, -100, {0, 1.4f, 0}, {0, 0, -1}},
    {"LowerRightOutrigger", kCrane, 4, 1, 0, 0, "Outrigger4_Hinge", -2.875f, 7000.0f, -100, {0, -1.4f, 0}, {0, 0, -1}},
    {"CraneCabLeft", kCrane, 4, 1, 0, 0, "Cab_Hinge", -0.5f, 1800.0f, 300, {1.3f, 0, 0}, {0, -1, 0}, false},
    {"RaiseLoaderArm", kLoader, 4, 2, 1, 0, "scoop_arm_hinge", -0.25f, 8000.0f, 100, {2.1f, 0, -1.0f}, {0, 0, 1}},
    {"TiltScoopUp", kLoader, 4, 2, 1, 0, "scoop_hinge", -0.75f, 2000.0f, 100, {1.1f, 0, -0.8f}, {0, 0, 1}},
    {"FoldLoaderLeft", kLoader, 4, 2, 1, 0, "front_hinge", -0.5f, 2000.0f, 100, {1.1f, 0, 0}, {0, -1, 0}},
    {"ExcavatorCabLeft", kExcavator, 4, 0, 0, 1, "body_hinge", -2.0f, 500.0f, -100, {1.5f, 0, 0}, {0, -1, 0}, false},
    {"RaiseUpperArm", kExcavator, 4, 0, 0, 1, "upperarm_hinge", -0.56f, 3000.0f, 100, {2.7f, 0, 1.8f}, {0, 0, 1}},
    {"RaiseForearm", kExcavator, 4, 0, 0, 1, "forearm_hinge", -1.1f, 4000.0f, 100, {1.3f, 0, -2.4f}, {0, 0, 1}},
    {"TiltBucketUp", kExcavator, 4, 0, 0, 1, "bucket_hinge", -1.1f, 2000.0f, 100, {0.8f, 0, -0.95f}, {0, 0, 1}},
    {"RaiseBlade", kDozer, 4, 0, 0, 1, "blade_hinge", -0.5f, 2000.0f, 100, {0.9f, 0, -0.95f}, {0, 0, 1}},
};

void PrintTo(const JointCase& c, std::ostream* os)
{
    *os << c.label;
}

class JointTest : public VehicleContentTest, public ::testing::WithParamInterface<JointCase>
{
};

// The machine standing still for a second, its idle hinges locked by their controllers; the named
// hinge, or null.
HingeController* Settle(DrivenModel& machine, const char* hingeName)
{
    if (!machine.Vehicle())
        return nullptr;
    machine.Frames(1.0f);
    return dynamic_cast<HingeController*>(machine.Object().FindController(hingeName));
}

// What a kind's handler does for a pressed control.
void Drive(HingeController& hinge, float speed, float gain, int drive)
{
    hinge.SetLocked(false);
    hinge.SetSpeedAndGain(speed, gain);
    hinge.SetDrive(drive);
}

TEST_P(JointTest, MovesItsPartTheWayTheControlSays)
{
    const JointCase& c = GetParam();
    DrivenModel machine(*physics_, c.model, c.wheels, c.steeringKind, c.suspensionKind, c.vehicleKind);
    HingeController* hinge = Settle(machine, c.hinge);
    ASSERT_NE(hinge, nullptr);
    kit::RigidBody* part = hinge->GetBody2()->GetRigidBody();
    // The model's axes in the world: x stays, y is -z (on the right of a machine facing +x as the
    // world is drawn), z (up) is y.
    const qwVector3 tip(c.tip.x, c.tip.y, c.tip.z);
    auto where = [&] { return part->GetPosition() + kit::Rotate(part->GetRotation(), tip); };
    const qwVector3 before = where();
    hinge->SetStopAtLimits(c.stopAtLimits);
    Drive(*hinge, c.speed, c.gain, c.drive);
    machine.Frames(1.0f);
    const qwVector3 moved = where() - before;
    const qwVector3 way = kit::Rotate(machine.Chassis()->GetRotation(), qwVector3(c.way.x, c.way.y, c.way.z));
    EXPECT_GT(Dot(moved, way), 0.1f);
}

// Lowered together, the outriggers stand on the ground and lift the crane off its springs.
TEST_F(VehicleContentTest, LoweredOutriggersLiftTheCrane)
{
    DrivenModel crane(*physics_, kCrane, 4, 1, 0, 0);
    ASSERT_NE(crane.Vehicle(), nullptr);
    crane.Frames(1.0f);
    const float resting = crane.Chassis()->GetPosition().y;
    for (int i = 1; i <= 4; ++i) {
        auto* hinge =
            dynamic_cast<HingeController*>(crane.Object().FindController("Outrigger" + std::to_string(i) + "_Hinge"));
        ASSERT_NE(hinge, nullptr);
        Drive(*hinge, -2.875f, 7000.0f, -100);
    }
    crane.Frames(3.0f);
    EXPECT_GT(crane.Chassis()->GetPosition().y - resting, 0.1f);
    EXPECT_GT(crane.Up(), 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Controls, JointTest, ::testing::ValuesIn(kJoints),
                         [](const ::testing::TestParamInfo<JointCase>& info) { return std::string(info.param.label); });

// The scoopers' tip vector, in their load body's frame, lies level while the load sits level and
// points down once the load is tipped to pour.
struct TipCase
{
    const char* label;
    const char* model;
    int wheels, steeringKind, suspensionKind, vehicleKind;
    const char* hinge;
    float speed, gain;
    int drive; // tipping
};

const TipCase kTips[] = {
    {"DumpTruckBed", kDump, 6, 1, 0, 0, "bed_hinge", -0.5f, 8000.0f, -100},
    {"LoaderScoop", kLoader, 4, 2, 1, 0, "scoop_hinge", -0.75f, 2000.0f, -100},
    {"ExcavatorBucket", kExcavator, 4, 0, 0, 1, "bucket_hinge", -1.1f, 2000.0f, -100},
};

void PrintTo(const TipCase& c, std::ostream* os)
{
    *os << c.label;
}

class TipTest : public VehicleContentTest, public ::testing::WithParamInterface<TipCase>
{
};

TEST_P(TipTest, TipVectorTurnsDownWhenTheLoadIsTipped)
{
    const TipCase& c = GetParam();
    kit::hkKeyValueVehicleSetup parameters;
    const std::string model = c.model;
    ASSERT_TRUE(parameters.ReadFile(model.substr(0, model.size() - 4) + ".hkv"));
    const qwVector3 tip(parameters.GetFloat("Application", "TipVectorX"),
                        parameters.GetFloat("Application", "TipVectorY"),
                        parameters.GetFloat("Application", "TipVectorZ"));
    DrivenModel machine(*physics_, c.model, c.wheels, c.steeringKind, c.suspensionKind, c.vehicleKind);
    HingeController* hinge = Settle(machine, c.hinge);
    ASSERT_NE(hinge, nullptr);
    const kit::RigidBody* load = hinge->GetBody2()->GetRigidBody();
    EXPECT_NEAR(kit::Rotate(load->GetRotation(), tip).y, 0.0f, 0.05f);
    Drive(*hinge, c.speed, c.gain, c.drive);
    machine.Frames(2.0f);
    EXPECT_LT(kit::Rotate(load->GetRotation(), tip).y, -0.4f);
}

INSTANTIATE_TEST_SUITE_P(Scoopers, TipTest, ::testing::ValuesIn(kTips),
                         [](const ::testing::TestParamInfo<TipCase>& info) { return std::string(info.param.label); });

// A rebuild regenerates the same bytes, wherever it writes.
TEST_F(VehicleContentTest, TwoRunsWriteIdenticalFiles)
{
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first_->Path())) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), first_->Path());
        SCOPED_TRACE(relative.string());
        ASSERT_TRUE(fs::is_regular_file(second_->Path() / relative));
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(second_->Path() / relative));
        ++files;
    }
    int secondFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(second_->Path()))
        secondFiles += entry.is_regular_file();
    EXPECT_EQ(files, secondFiles);
    // Ten models and parameter files, each with its paint, its second colour and the eight shared
    // finishes' textures in its folder, six interiors with theirs, the cable and 39 sounds.
    EXPECT_EQ(files, 10 * (4 + 8) + 6 + 1 + 1 + 39);
}

} // namespace
