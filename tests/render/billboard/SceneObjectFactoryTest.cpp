// The scene-object factory on the null device: each kind's object with its starting values, the
// default light on the device, a model of a mesh the manager already holds, and null for kinds
// it does not make.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "model/QM_File.h"
#include "render/scene/qwCamera.h"
#include "render/effects/qwEffectBatch.h"
#include "render/effects/qwEffectBolt.h"
#include "render/frame/qwLight.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwModel.h"
#include "render/particles/qwParticleEmitter.h"
#include "render/mesh/qwScene.h"
#include "render/billboard/qwSceneObjectFactory.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/TempDir.h"

namespace {

class FactoryTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
    void TearDown() override
    {
        for (qw3DObject* o : made)
            o->Release();
        made.clear();
        NullGraphicsTest::TearDown();
    }
    // The factory's object, held until the test ends.
    qw3DObject* Make(std::int32_t kind, const std::string& name = {})
    {
        // The factory hands back an object with no references. The test takes one here, which
        // TearDown releases; null results are neither retained nor kept.
        qw3DObject* o = CreateSceneObject(kind, name);
        if (o) {
            EXPECT_EQ(o->GetRefCount(), 0);
            o->Retain();
            made.push_back(o);
        }
        return o;
    }
    // This writes the fixtures' quad with one material to a file in the temporary directory and
    // returns its path, failing the test if it does not load back.
    std::string WritePanel(const char* file)
    {
        std::vector<std::unique_ptr<QM_Object>> objects;
        objects.push_back(bftest::MakeQuad({}));
        std::vector<std::unique_ptr<QM_Material>> materials;
        materials.push_back(bftest::MakeQuadMaterial());
        const std::string path = (dir.Path() / file).string();
        EXPECT_TRUE(bftest::SaveAndLoad(path, std::move(objects), std::move(materials)));
        return path;
    }

    bftest::TempDir dir;
    std::vector<qw3DObject*> made;
};

void ExpectVector(const qwVector3& got, const qwVector3& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST_F(FactoryTest, KindOneIsTheDefaultLightSetOnTheDeviceAndTheLastOneMadeHoldsLightZero)
{
    ClearLog();
    auto* first = dynamic_cast<qwLight*>(Make(1));
    ASSERT_NE(first, nullptr);
    const gfx::Light& record = first->GetLightRecord();
    EXPECT_EQ(record.type, gfx::LightType::Directional);
    // The factory light points along (-0.5, -1, 0.8), normalised by its length sqrt(1.89).
    const float n = std::sqrt(0.25f + 1.0f + 0.64f);
    EXPECT_NEAR(record.direction.x, -0.5f / n, 1e-6f);
    EXPECT_NEAR(record.direction.y, -1.0f / n, 1e-6f);
    EXPECT_NEAR(record.direction.z, 0.8f / n, 1e-6f);
    ExpectVector(first->GetPosition(), {0, 0, 0});

    // A second light again takes slot 0, so each light made replaces the one before on the device.
    auto* second = dynamic_cast<qwLight*>(Make(1));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    const auto lights = Lines(gfx::Op::SetLight);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0].rfind("SetLight 0 ", 0), 0u) << lights[0];
    EXPECT_EQ(lights[1].rfind("SetLight 0 ", 0), 0u) << lights[1];
    gfx::Light onDevice;
    ASSERT_EQ(Device()->GetLight(0, &onDevice), gfx::Ok);
    // The device holds the second light's record, byte for byte.
    EXPECT_EQ(std::memcmp(&onDevice, &second->GetLightRecord(), sizeof onDevice), 0);
    bool enabled = false;
    Device()->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    std::uint32_t lighting = 0;
    Device()->GetRenderState(gfx::rs::Lighting, &lighting);
    EXPECT_EQ(lighting, 1u);
}

TEST_F(FactoryTest, KindTwoIsANewCameraWithTheResetValues)
{
    auto* camera = dynamic_cast<qwCamera*>(Make(2));
    ASSERT_NE(camera, nullptr);
    // The factory makes a new camera, distinct from the manager's own.
    EXPECT_NE(camera, manager->GetCamera());
    qwCamera reset;
    EXPECT_EQ(camera->fieldOfView, reset.fieldOfView);
    EXPECT_EQ(camera->nearDistance, reset.nearDistance);
    EXPECT_EQ(camera->farDistance, reset.farDistance);
}

TEST_F(FactoryTest, KindThreeTakesTheMeshTheManagerHoldsOrLoadsIt)
{
    const std::string loaded = WritePanel("loaded.qmf");
    qwMesh* mesh = manager->LoadMesh(loaded);
    ASSERT_NE(mesh, nullptr);
    // Only the new model's reference should raise this count, by exactly one.
    const std::int32_t refs = mesh->GetRefCount();
    auto* model = dynamic_cast<qwModel*>(Make(3, loaded));
    ASSERT_NE(model, nullptr);
    // The path the manager already holds is reused, not loaded again.
    EXPECT_EQ(model->GetMesh(), mesh); // not read again
    EXPECT_EQ(manager->FindMesh(loaded), mesh);
    EXPECT_EQ(mesh->GetRefCount(), refs + 1);

    const std::string fresh = WritePanel("fresh.qmf");
    ASSERT_EQ(manager->FindMesh(fresh), nullptr);
    auto* other = dynamic_cast<qwModel*>(Make(3, fresh));
    ASSERT_NE(other, nullptr);
    // A path the manager did not yet hold is loaded by the factory and registered with the
    // manager.
    EXPECT_EQ(other->GetMesh(), manager->FindMesh(fresh));
    ASSERT_NE(other->GetMesh(), nullptr);
    EXPECT_EQ(other->GetMesh()->GetSubsetCount(), 1);
}

TEST_F(FactoryTest, KindFourIsAnEmitterWithTheDemonstrationValues)
{
    auto* emitter = dynamic_cast<qwParticleEmitter*>(Make(4, "spark.tga"));
    ASSERT_NE(emitter, nullptr);
    const qwParticleEmitterParams& p = emitter->GetParams();
    const qwParticleEmitterParams defaults;
    EXPECT_EQ(p.textureName, "spark.tga");
    // The factory sets these values; every other field keeps the default of a default-constructed
    // parameter record.
    EXPECT_FLOAT_EQ(p.emissionRate, 10.0f);
    ExpectVector(p.velocity, {8, 0, 0});
    EXPECT_FLOAT_EQ(p.startColor.r, 0.3f);
    EXPECT_FLOAT_EQ(p.startColor.g, 0.3f);
    EXPECT_FLOAT_EQ(p.startColor.b, 0.8f);
    EXPECT_FLOAT_EQ(p.startColor.a, 1.0f);
    EXPECT_FLOAT_EQ(p.startSize, 0.5f);
    // The floor sits at -10000000.
    EXPECT_FLOAT_EQ(p.floor, -10000000.0f);
    ExpectVector(emitter->GetPosition(), {0, 50, 0});
    // The rest stays at the record's defaults.
    EXPECT_EQ(p.life, defaults.life);
    ExpectVector(p.velocitySpread, defaults.velocitySpread);
    EXPECT_EQ(p.startSizeSpread, defaults.startSizeSpread);
}

TEST_F(FactoryTest, KindFiveIsATrailOfThreePointsNewestFirst)
{
    auto* batch = dynamic_cast<qwEffectBatch*>(Make(5));
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->GetPointCount(), 3u);
    // The newest point, index 0, is the highest at y = 100. The older ones follow down at y = 66
    // and 33.
    ExpectVector(batch->GetPoint(0).position, {0, 100, 0});
    ExpectVector(batch->GetPoint(1).position, {-10, 66, 0});
    ExpectVector(batch->GetPoint(2).position, {0, 33, 0});
    // The trail's point limit keeps its default.
    EXPECT_EQ(batch->GetParams().maxPoints, qwEffectBatchParams{}.maxPoints);
}

TEST_F(FactoryTest, KindSixIsABoltToOneHundredUp)
{
    auto* bolt = dynamic_cast<qwEffectBolt*>(Make(6));
    ASSERT_NE(bolt, nullptr);
    // The bolt runs from the origin straight up to y = 100, with the default number of segments.
    ExpectVector(bolt->GetBoltParams().start, {0, 0, 0});
    ExpectVector(bolt->GetBoltParams().end, {0, 100, 0});
    EXPECT_EQ(bolt->GetBoltParams().segments, qwEffectBoltParams{}.segments);
}

TEST_F(FactoryTest, KindSevenWithAFileThatDoesNotLoadGivesAnEmptyModelAndTheDefaultLight)
{
    auto* scene = dynamic_cast<qwScene*>(Make(7, (dir.Path() / "missing.qmf").string()));
    ASSERT_NE(scene, nullptr);
    // The scene stays empty until CreateTree fills it.
    EXPECT_EQ(scene->GetObjectCount(), 0u); // made when the tree creates it
    ClearLog();
    scene->CreateTree();
    // Even when the file does not load, CreateTree adds two objects and sets one light.
    EXPECT_EQ(scene->GetObjectCount(), 2u);
    EXPECT_EQ(Lines(gfx::Op::SetLight).size(), 1u);

    auto* withFile = dynamic_cast<qwScene*>(Make(7, WritePanel("site.qmf")));
    ASSERT_NE(withFile, nullptr);
    withFile->CreateTree();
    // With a file that loads, the count is still two.
    EXPECT_EQ(withFile->GetObjectCount(), 2u);
}

class FactoryOtherKinds : public FactoryTest, public ::testing::WithParamInterface<std::int32_t>
{
};

TEST_P(FactoryOtherKinds, GiveNull)
{
    // These kinds give null, and nothing is retained.
    EXPECT_EQ(CreateSceneObject(GetParam(), "anything"), nullptr);
}

// 0 and 8 lie just outside the kinds 1 to 7 tested above; -1 and 1000 lie far outside.
INSTANTIATE_TEST_SUITE_P(Kinds, FactoryOtherKinds, ::testing::Values(0, 8, -1, 1000));

} // namespace
