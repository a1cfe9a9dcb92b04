// Material setup on the recording null device: the states each switch sends, the stage limits of
// low detail, the sphere-map matrix of a reflection stage, and the caches keeping a repeat quiet.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "render/frame/qwMaterial.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace {

// Matches whole recorded lines only, so an expected "27 1" cannot be met by a line such as "27
// 10".
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class MaterialTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
    // Clears the log first, so Lines and Log show only what this Apply sent. After an earlier
    // Apply on the same manager, that is only the states whose values changed, as the tests below
    // rely on.
    void Apply(const qwMaterial& material)
    {
        ClearLog();
        material.Apply(*manager);
    }
};

// One parameterised case. set changes a default material, renderStates holds "state value" pairs
// and stageStates holds "stage state value" triples, each prefixed with its call name before
// lookup. The lists are a subset: other states may be sent too.
struct StateCase
{
    const char* name;
    std::function<void(qwMaterial&)> set;
    std::vector<std::string> renderStates; // each must be sent
    std::vector<std::string> stageStates;
};

class MaterialStates : public MaterialTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(MaterialStates, SendsTheStatesOfItsSwitches)
{
    qwMaterial material;
    GetParam().set(material);
    Apply(material);
    const auto rs = Lines(gfx::Op::SetRenderState);
    const auto ts = Lines(gfx::Op::SetTextureStageState);
    for (const auto& line : GetParam().renderStates)
        EXPECT_TRUE(Has(rs, "SetRenderState " + line)) << line;
    for (const auto& line : GetParam().stageStates)
        EXPECT_TRUE(Has(ts, "SetTextureStageState " + line)) << line;
}

// Cases are named after their name field. additive expects "20 2" where plain blending expects "20
// 6". wireframeNoCull also sets power 8, which brings in the "29 1" pair the specular test ties to
// a non-zero power.
INSTANTIATE_TEST_SUITE_P(Cases, MaterialStates,
                         ::testing::Values(StateCase{"blendTested",
                                                     [](qwMaterial& m) { m.blend = true; },
                                                     {"19 5", "20 6", "27 1", "15 1", "25 7", "24 16"},
                                                     {"0 4 4"}},
                                           StateCase{"blendSorted",
                                                     [](qwMaterial& m) {
                                                         m.blend = true;
                                                         m.sorted = true;
                                                     },
                                                     {"27 1"},
                                                     {}},
                                           StateCase{"additive",
                                                     [](qwMaterial& m) {
                                                         m.blend = true;
                                                         m.blendMode = 1;
                                                     },
                                                     {"20 2", "27 1"},
                                                     {}},
                                           StateCase{"wireframeNoCull",
                                                     [](qwMaterial& m) {
                                                         m.fillMode = 1;
                                                         m.cull = false;
                                                         m.SetPower(8);
                                                     },
                                                     {"8 2", "22 1", "29 1"},
                                                     {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The blended material goes first, so the plain one's values differ from what the device holds and
// must be sent. The log then holds only the plain Apply.
TEST_F(MaterialTest, BlendOffSelectsTextureAlphaWithoutTests)
{
    qwMaterial blended;
    blended.blend = true;
    Apply(blended);
    qwMaterial plain;
    Apply(plain);
    const auto rs = Lines(gfx::Op::SetRenderState);
    EXPECT_TRUE(Has(rs, "SetRenderState 15 0"));
    EXPECT_TRUE(Has(rs, "SetRenderState 27 0"));
    EXPECT_TRUE(Has(Lines(gfx::Op::SetTextureStageState), "SetTextureStageState 0 4 2"));
}

// The second Apply of an unchanged material finds every render and stage state already sent and
// sends none. The device material is still sent once.
TEST_F(MaterialTest, ASecondApplySendsOnlyTheDeviceMaterial)
{
    qwMaterial material;
    material.blend = true;
    material.AddTextureStage(nullptr, 1, 0, 0, false, false);
    material.AddTextureStage(nullptr, 1, 0, 1, true, false);
    Apply(material);
    Apply(material);
    EXPECT_EQ(Log().Count(gfx::Op::SetRenderState), 0u);
    EXPECT_EQ(Log().Count(gfx::Op::SetTextureStageState), 0u);
    EXPECT_EQ(Log().Count(gfx::Op::SetMaterial), 1u);
}

// At normal detail stage 1 gets "1 1 4" and stage 2 gets no stage state at all. At low detail
// stage 1 gets "1 1 1" and "1 11 1" instead.
TEST_F(MaterialTest, LowDetailDrawsOneStageAndSwitchesTheSecondOff)
{
    qwMaterial material;
    for (int i = 0; i < 3; ++i)
        material.AddTextureStage(nullptr, 1, 0, 0, false, false);
    Apply(material);
    auto ts = Lines(gfx::Op::SetTextureStageState);
    EXPECT_TRUE(Has(ts, "SetTextureStageState 1 1 4"));
    EXPECT_FALSE(std::any_of(ts.begin(), ts.end(),
                             [](const std::string& l) { return l.rfind("SetTextureStageState 2 ", 0) == 0; }));
    manager->SetLowDetail(true);
    Apply(material);
    ts = Lines(gfx::Op::SetTextureStageState);
    EXPECT_TRUE(Has(ts, "SetTextureStageState 1 1 1"));
    EXPECT_TRUE(Has(ts, "SetTextureStageState 1 11 1"));
}

// Low detail sends "29 0" even though the power stays at 8. Back at normal detail with power 0,
// the wanted value is again "29 0", which the device already holds, so no render state is sent.
TEST_F(MaterialTest, SpecularOnlyWithPowerOutsideLowDetail)
{
    qwMaterial material;
    material.SetPower(8);
    Apply(material);
    EXPECT_TRUE(Has(Lines(gfx::Op::SetRenderState), "SetRenderState 29 1"));
    manager->SetLowDetail(true);
    Apply(material);
    EXPECT_TRUE(Has(Lines(gfx::Op::SetRenderState), "SetRenderState 29 0"));
    manager->SetLowDetail(false);
    material.SetPower(0);
    Apply(material);
    EXPECT_EQ(Log().Count(gfx::Op::SetRenderState), 0u); // still 0
}

// Only the second stage is of kind 2. One transform is sent in all, and its line starts with 17.
TEST_F(MaterialTest, ReflectionStageLoadsTheSphereMapIntoItsOwnTextureMatrix)
{
    qwMaterial material;
    material.AddTextureStage(nullptr, 1, 0, 0, false, false);
    material.AddTextureStage(nullptr, 1, 2, 0, false, false);
    Apply(material);
    const auto transforms = Lines(gfx::Op::SetTransform);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0].rfind("SetTransform 17", 0), 0u) << transforms[0];
    const auto ts = Lines(gfx::Op::SetTextureStageState);
    EXPECT_TRUE(Has(ts, "SetTextureStageState 1 1 7"));
    EXPECT_TRUE(Has(ts, "SetTextureStageState 1 11 65536"));
    EXPECT_TRUE(Has(ts, "SetTextureStageState 1 24 2"));
}

// Assign carries the changed switches and leaves the untouched textureScaleU at 1.0. With no
// stages, GetTexture returns null for index 0 and for index 5.
TEST_F(MaterialTest, AssignCopiesSwitchesAndSharesTextures)
{
    qwMaterial source;
    source.depthWrite = false;
    source.textureScaleV = 0.5f;
    EXPECT_EQ(source.GetTexture(0), nullptr);
    qwMaterial copy;
    copy.Assign(source);
    EXPECT_FALSE(copy.depthWrite);
    EXPECT_EQ(copy.textureScaleV, 0.5f);
    EXPECT_EQ(copy.textureScaleU, 1.0f);
    EXPECT_EQ(copy.GetTexture(5), nullptr);
}

} // namespace
