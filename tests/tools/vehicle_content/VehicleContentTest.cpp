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
#include <sstream>
#include <string>
#include <vector>

#include "model/QM_File.h"
#include "model/QM_Material.h"
#include "model/QM_MaterialList.h"
#include "model/QM_Texture.h"
#include "physics/Controller.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/audio/SoundFile.h"
#include "platform/physics/Intersection.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "render/mesh/MeshManager.h"
#include "render/scene/qw3DObject.h"
#include "render/images/qwBmpImage.h"
#include "services/base/qwPath.h"
#include "services/files/qwFileManager.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/support/TempDir.h"
#include "vehicles/hkKeyValueVehicleSetup.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 30.0f;

// Runs a tool given by an environment variable; its exit status and what it printed.
int RunTool(const char* variable, const std::string& argument, std::string* output = nullptr)
{
    const char* tool = std::getenv(variable);
    if (!tool)
        return -1;
    const std::string command = "'" + std::string(tool) + "' '" + argument + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::string text;
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The tree is generated into one folder, again over itself (as a rebuild does), and into a
// second folder; the tests read the first from inside it, as the game reads its working folder.
class VehicleContentTest : public bftest::NullGraphicsTest
{
protected:
    static void SetUpTestSuite()
    {
        first_ = std::make_unique<bftest::TempDir>();
        second_ = std::make_unique<bftest::TempDir>();
        runs_[0] = RunTool("BF_VEHICLE_CONTENT", first_->Str());
        runs_[1] = RunTool("BF_VEHICLE_CONTENT", first_->Str());
        runs_[2] = RunTool("BF_VEHICLE_CONTENT", second_->Str());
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
        Physics::SetAccumulatorForTest(0.0f);
        physics_ = std::make_unique<Physics>();
        ASSERT_TRUE(Start());
        meshes_ = std::make_unique<MeshManager>();
        cwd_ = std::make_unique<bftest::ScopedCurrentDir>(first_->Path());
        PhysicalObject::SetLightEffects(false);
    }
    void TearDown() override
    {
        // The mesh cache keys on the registry's files: it goes before them.
        meshes_->Clear();
        meshes_.reset();
        bftest::NullGraphicsTest::TearDown();
        physics_.reset();
        cwd_.reset();
    }

    static inline std::unique_ptr<bftest::TempDir> first_, second_;
    static inline int runs_[3] = {-1, -1, -1};
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<MeshManager> meshes_;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd_;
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
    std::vector<std::string> bodies;                              // beyond "body_sim" and the wheels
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
     {{"scoop_zone", true}, {"bed_sim", false}},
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
     {{"Scoop_Zone", true}, {"scoop", false}},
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
    PhysicalObject object(c.model);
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
    EXPECT_NE(object.FindBody(c.cabBody), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindModelTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.kind); });

} // namespace
