// Material stages and their texture references, with textures from the cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/frame/qwMaterial.h"
#include "render/textures/qwTexture.h"
#include "tests/render/textures/TextureTestFixture.h"

namespace {

class MaterialTextures : public bftest::TextureTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
};

TEST_F(MaterialTextures, AssignSharesTheStageTextures)
{
    qwTexture* t = qwTextureCache::GetTexture(WriteBmp("a.bmp", 4, 4), true);
    ASSERT_NE(t, nullptr);
    {
        qwMaterial source;
        source.depthWrite = false;
        source.AddTextureStage(t, 1, 0, 0, false, false);
        qwMaterial copy;
        copy.Assign(source);
        EXPECT_FALSE(copy.depthWrite);
        EXPECT_EQ(copy.GetTexture(0), t);
        EXPECT_EQ(t->GetRefCount(), 3);
        copy.Assign(copy);
        EXPECT_EQ(t->GetRefCount(), 3);
    }
    EXPECT_EQ(t->GetRefCount(), 1);
    t->Release();
}

TEST_F(MaterialTextures, SetStagesTextureMovesEveryStageToTheNewTexture)
{
    qwMaterial material;
    qwTexture* a = material.AddTextureStageByName(WriteBmp("a.bmp", 4, 4), true, 1, 0, 0, false, false);
    qwTexture* b = material.AddTextureStageByName(WriteBmp("b.bmp", 4, 4), true, 1, 0, 1, false, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->Retain();
    b->Retain();
    EXPECT_FALSE(material.SetStagesTexture((dir.Path() / "missing.bmp").string()));
    EXPECT_EQ(material.GetTexture(0), a);

    ASSERT_TRUE(material.SetStagesTexture(WriteBmp("c.bmp", 4, 4)));
    qwTexture* c = material.GetTexture(0);
    EXPECT_EQ(material.GetTexture(1), c);
    EXPECT_EQ(c->GetRefCount(), 2);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    // Bound to both stages, the texture reaches the device for each.
    ClearLog();
    material.Apply(*manager);
    EXPECT_EQ(Log().Count(gfx::Op::SetTexture), 2u);
    a->Release();
    b->Release();
}

// A stage of an unknown kind binds nothing and takes no device stage: the stage after it is
// device stage 0, where its null texture replaces the one bound before.
TEST_F(MaterialTextures, UnknownKindTakesNoStageAndANullTextureUnbinds)
{
    qwMaterial textured;
    textured.AddTextureStageByName(WriteBmp("a.bmp", 4, 4), true, 1, 0, 0, false, false);
    ASSERT_NE(textured.GetTexture(0), nullptr);
    textured.Apply(*manager);

    qwMaterial odd;
    odd.AddTextureStage(nullptr, 1, 7, 0, false, false);
    odd.AddTextureStage(nullptr, 1, qwTextureStage::DoubleModulate, 1, false, false);
    ClearLog();
    odd.Apply(*manager);
    EXPECT_EQ(Lines(gfx::Op::SetTexture), (std::vector<std::string>{"SetTexture 0 -"}));
    const auto ts = Lines(gfx::Op::SetTextureStageState);
    const auto has = [&](const char* line) { return std::find(ts.begin(), ts.end(), line) != ts.end(); };
    EXPECT_TRUE(has("SetTextureStageState 0 1 5"));  // COLOROP modulate 2x on stage 0
    EXPECT_TRUE(has("SetTextureStageState 0 11 1")); // with its texture set
    EXPECT_FALSE(std::any_of(ts.begin(), ts.end(), [](const std::string& l) {
        return l.rfind("SetTextureStageState 1 1 ", 0) == 0 && l != "SetTextureStageState 1 1 1";
    }));
}

// With more lights than the device takes, only the first ones are set and enabled.
TEST_F(MaterialTextures, LightsBeyondTheDeviceMaximumAreNotSet)
{
    std::vector<bftest::TestLight> lights(10);
    manager->UpdateScene(0.01f);
    for (auto& l : lights)
        manager->AddLight(&l);
    ClearLog();
    manager->ApplyLights();
    EXPECT_EQ(manager->GetMaxActiveLights(), 8u);
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back("LightEnable " + std::to_string(i) + " 1");
    EXPECT_EQ(Lines(gfx::Op::LightEnable), expected);
    const auto set = Lines(gfx::Op::SetLight);
    ASSERT_EQ(set.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(set[i].rfind("SetLight " + std::to_string(i) + " ", 0), 0u) << set[i];
}

} // namespace
