// Lights: the device light made in code and from a model file's record, and the update that puts
// a light into the frame's light list at its world position.

#include <gtest/gtest.h>

#include <cmath>

#include "model/QM_Light.h"
#include "render/frame/qwLight.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace {

// Compares each channel within 1e-3, which leaves room for byte-to-float rounding.
void ExpectColor(const gfx::ColorValue& c, float r, float g, float b, float a)
{
    EXPECT_NEAR(c.r, r, 1e-3f);
    EXPECT_NEAR(c.g, g, 1e-3f);
    EXPECT_NEAR(c.b, b, 1e-3f);
    EXPECT_NEAR(c.a, a, 1e-3f);
}

TEST(LightRecord, ColourBytesAndIntensity)
{
    QM_Light record;
    record.color = 0xFF0080FFu; // red 255, green 128, blue 0, alpha 255
    record.intensity = 2.0f;
    record.nodeTM.rows[3][0] = 4.0f;
    // Retain and the closing Release bracket the test's use of the light.
    auto* light = new qwLight(record);
    light->Retain();
    const gfx::Light& l = light->GetLightRecord();
    EXPECT_EQ(l.type, gfx::LightType::Point);
    // Diffuse is each channel over 255 times the intensity: green 128/255 ≈ 0.502, times 2 gives
    // 1.004.
    ExpectColor(l.diffuse, 2.0f, 1.004f, 0.0f, 2.0f);
    // Specular has the same channels without the intensity, for example green 0.502.
    ExpectColor(l.specular, 1.0f, 0.502f, 0.0f, 1.0f);
    // The light's x position comes from the record's node transform, set to 4 above.
    EXPECT_FLOAT_EQ(light->GetPosition().x, 4.0f);
    light->Release();
}

struct AttenuationCase
{
    const char* name;
    // The value written to the record's farAttenuation flag, as 1 or 0.
    bool far;
    float end;
    // The expected constant, linear and quadratic terms and the expected range.
    float a0, a1, a2, range;
};

class LightAttenuation : public ::testing::TestWithParam<AttenuationCase>
{
};

// With an end of 100 the expected terms are 0.4, 0.03 and 0.004 with range 100; an end of zero, a
// negative or NaN end, or no far flag expects constant 1 and range 10000.
TEST_P(LightAttenuation, FollowsTheFarEnd)
{
    const AttenuationCase& c = GetParam();
    QM_Light record;
    record.farAttenuation = c.far ? 1 : 0;
    record.attenuationEnd = c.end;
    record.lightType = 2; // not omni: still a complete point light
    auto* light = new qwLight(record);
    light->Retain();
    const gfx::Light& l = light->GetLightRecord();
    EXPECT_NEAR(l.attenuation0, c.a0, 1e-6f);
    EXPECT_NEAR(l.attenuation1, c.a1, 1e-6f);
    EXPECT_NEAR(l.attenuation2, c.a2, 1e-6f);
    EXPECT_FLOAT_EQ(l.range, c.range);
    light->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, LightAttenuation,
                         ::testing::Values(AttenuationCase{"far100", true, 100.0f, 0.4f, 0.03f, 0.004f, 100.0f},
                                           AttenuationCase{"farZero", true, 0.0f, 1.0f, 0.0f, 0.0f, 10000.0f},
                                           AttenuationCase{"farNegative", true, -5.0f, 1.0f, 0.0f, 0.0f, 10000.0f},
                                           AttenuationCase{"farNaN", true, NAN, 1.0f, 0.0f, 0.0f, 10000.0f},
                                           AttenuationCase{"noFar", false, 100.0f, 1.0f, 0.0f, 0.0f, 10000.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LightInCode, NormalisesItsDirection)
{
    // The direction (0, -2, 0) has length 2, so the normalised y is -1.
    auto* light = new qwLight(3, {0, 10, 0}, {0, -2, 0});
    light->Retain();
    const gfx::Light& l = light->GetLightRecord();
    EXPECT_EQ(l.type, gfx::LightType::Directional);
    EXPECT_FLOAT_EQ(l.direction.y, -1.0f);
    EXPECT_FLOAT_EQ(l.range, 1000.0f);
    // The position passed to the constructor is kept as given.
    EXPECT_FLOAT_EQ(light->GetPosition().y, 10.0f);
    light->Release();
}

class LightSceneTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
};

// The root sits at x 5 and both lights are its children at the origin, so a light placed by the
// update shines at world x 5.
TEST_F(LightSceneTest, UpdatedLightsShineAtTheirWorldPosition)
{
    auto* root = new qw3DObject;
    root->SetPosition({5, 0, 0});
    auto* shining = new qwLight(1, {0, 0, 0}, {0, -1, 0});
    auto* resting = new qwLight(1, {0, 0, 0}, {0, -1, 0});
    // With its update flag off, this light never enters the frame's light list, leaving one entry.
    resting->SetUpdateFlag(false);
    root->AddChild(shining);
    root->AddChild(resting);
    manager->AddObject(root);
    manager->UpdateScene(0.01f);
    ASSERT_EQ(manager->GetLights().size(), 1u);
    EXPECT_EQ(manager->GetLights()[0], static_cast<qwLightSource*>(shining));
    EXPECT_FLOAT_EQ(shining->GetLightRecord().position.x, 5.0f);
    ClearLog();
    manager->Render();
    const auto enables = Lines(gfx::Op::LightEnable);
    ASSERT_FALSE(enables.empty());
    // The first enable call turns slot 0 on for the one listed light.
    EXPECT_EQ(enables[0], "LightEnable 0 1");
    // A light that goes away leaves the list at once.
    manager->RemoveObject(root);
    EXPECT_TRUE(manager->GetLights().empty());
}

} // namespace
