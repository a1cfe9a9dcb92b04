// Scenes made from model files: their model, their lights or the default light, once.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "model/QM_File.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwModel.h"
#include "render/mesh/qwScene.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/model/ModelFixtures.h"

namespace fs = std::filesystem;
using namespace bftest;

namespace {

// Fixture that starts the null device and gives each test a temporary directory for panel files.
// The scene a test builds is released in TearDown if one was made.
class SceneTest : public NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        // The process id keeps concurrent runs from sharing one directory.
        dir = fs::temp_directory_path() / ("bf_scene_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (scene)
            scene->Release();
        NullGraphicsTest::TearDown();
        fs::remove_all(dir);
    }
    // A panel file with the given number of light records.
    std::string PanelFile(int lights)
    {
        // The quad comes first, then the requested number of lights, so the file holds lights + 1
        // objects.
        std::vector<std::unique_ptr<QM_Object>> objects;
        objects.push_back(MakeQuad({}));
        for (int i = 0; i < lights; ++i)
            objects.push_back(MakeLight(false));
        std::vector<std::unique_ptr<QM_Material>> mats;
        mats.push_back(MakeQuadMaterial());
        const fs::path path = dir / ("panel" + std::to_string(lights) + ".qmf");
        // An EXPECT rather than an ASSERT, since this helper returns a value. A failure is
        // recorded and the path is still handed back.
        EXPECT_TRUE(SaveAndLoad(path, std::move(objects), std::move(mats)));
        return path.string();
    }
    void Make(const std::string& file)
    {
        // Builds the scene from a file path, keeps a reference and creates its tree. The pointer
        // is the one TearDown releases.
        scene = new qwScene(file);
        scene->Retain();
        scene->CreateTree();
    }

    fs::path dir;
    qwScene* scene = nullptr;
};

TEST_F(SceneTest, FileLightsBecomeDeviceLightsInFileOrder)
{
    // The log is cleared before the scene is built, so the LightEnable lines counted come only
    // from this scene.
    ClearLog();
    Make(PanelFile(2));
    EXPECT_EQ(scene->GetLightCount(), 2);
    EXPECT_EQ(scene->GetObjectCount(), 3u); // the model and two lights
    const auto enables = Lines(gfx::Op::LightEnable);
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0], "LightEnable 0 1");
    EXPECT_EQ(enables[1], "LightEnable 1 1");
}

TEST_F(SceneTest, FileWithoutLightsOrThatFailsGetsTheDefaultLightOnce)
{
    // A file with no lights and a file that does not exist must both end with one model object and
    // one default light on slot 0.
    for (const std::string& file : {PanelFile(0), (dir / "absent.qmf").string()}) {
        // The previous iteration's scene is released before the next one replaces the pointer.
        if (scene)
            scene->Release();
        ClearLog();
        Make(file);
        EXPECT_EQ(scene->GetObjectCount(), 2u) << file;
        EXPECT_EQ(Lines(gfx::Op::LightEnable), std::vector<std::string>{"LightEnable 0 1"});
        EXPECT_EQ(scene->GetLightCount(), 0);
        gfx::Light light;
        ASSERT_EQ(Device()->GetLight(0, &light), gfx::Ok);
        EXPECT_EQ(light.type, gfx::LightType::Directional);
        // The default light's direction is normalised: the vector before scaling has z = 0.8 and
        // squared length 1.89.
        EXPECT_NEAR(light.direction.z, 0.8f / std::sqrt(1.89f), 1e-5);
        EXPECT_EQ(manager->GetCachedRenderState(gfx::rs::Lighting), 1u);
        // Invalidating and restoring the tree, then calling OnRestore, must not add a second
        // default light; the object count stays at 2.
        scene->InvalidateTree();
        scene->RestoreTree();
        scene->OnRestore();
        EXPECT_EQ(scene->GetObjectCount(), 2u);
    }
}

TEST_F(SceneTest, RemoveObjectNeedsTheNumberItWasAddedUnder)
{
    scene = new qwScene();
    scene->Retain();
    auto* a = new qw3DObject();
    a->Retain(); // kept by the test too
    // The number AddObject returns is stored on the object as its render-list id.
    const std::int32_t n = scene->AddObject(a);
    EXPECT_EQ(a->GetRenderListId(), n);
    // Removal looks the object up by that stored id, so a changed id makes RemoveObject fail and
    // leaves the object in the scene.
    a->SetRenderListId(n + 5);
    EXPECT_FALSE(scene->RemoveObject(a));
    EXPECT_EQ(scene->GetObjectCount(), 1u);
    a->SetRenderListId(n);
    EXPECT_TRUE(scene->RemoveObject(a));
    EXPECT_EQ(scene->GetObjectCount(), 0u);
    // Drops the test's own reference taken above.
    a->Release();
}

} // namespace

namespace {

TEST_F(SceneTest, ScenesOfOneFileShareTheManagersLoadedMesh)
{
    const std::string file = PanelFile(0);
    Make(file);
    // The manager keeps the loaded mesh under the file's path; a second scene of the same file
    // finds the same mesh, and an unknown path gives null.
    qwMesh* mesh = manager->FindMesh(file);
    ASSERT_NE(mesh, nullptr);
    auto* second = new qwScene(file);
    second->Retain();
    second->CreateTree();
    EXPECT_EQ(manager->FindMesh(file), mesh);
    EXPECT_EQ(manager->FindMesh("other.qmf"), nullptr);
    // The second scene is released here; the first is released by TearDown.
    second->Release();
}

} // namespace

namespace {

TEST_F(SceneTest, DeviceResetRestoresTheSceneWithoutPlacingItsFileAgain)
{
    // The scene is handed to the manager and not stored in the fixture's pointer, so TearDown does
    // not release it.
    auto* placed = new qwScene(PanelFile(1));
    manager->AddObject(placed);
    ASSERT_EQ(manager->Render(), gfx::Ok);
    ASSERT_EQ(placed->GetObjectCount(), 2u);
    gfx::TestControl* control = Device()->GetTestControl();
    // The render after the simulated loss is not checked. Only once a reset is allowed does the
    // next render perform exactly one reset.
    control->SimulateLoss();
    manager->Render();
    control->AllowReset();
    ClearLog();
    EXPECT_EQ(manager->Render(), gfx::Ok);
    ASSERT_EQ(Log().Count(gfx::Op::Reset), 1u);
    // After the reset the scene still has its model and its one light, without duplicates, and it
    // draws once.
    EXPECT_EQ(placed->GetObjectCount(), 2u);
    EXPECT_EQ(placed->GetLightCount(), 1);
    EXPECT_EQ(Lines(gfx::Op::DrawIndexedPrimitive).size(), 1u);
}

} // namespace
