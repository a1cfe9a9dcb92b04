/*
 * Tests the records placed by a transform: lights, cameras, data tags and attachment points. Light
 * bytes are built by hand to check that the far-attenuation word is gated on version 3 and that
 * writing raises the version. Fixture round trips check exact ComputeSize formulas with and
 * without a target transform. Parameterised cases map enum values to their text words and show
 * that values without a word, and the spot shape in binary, are not written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ModelTestUtil.h"
#include "services/base/qwDiagnostics.h"

namespace {

using bftest::ByteBuilder;
using modeltest::HasLine;
using modeltest::Lines;
using modeltest::Text;

// A light body from its version on, then a sphere in the same object list.
std::vector<std::uint8_t> LightList(std::int32_t version, bool farWord)
{
    // The body is built on its own so its exact length can go into the header's size word.
    ByteBuilder body;
    Text(body, "lamp");
    QM_NodeTM tm = bftest::MakeNodeTM("lamp");
    body.Bytes(bftest::WriteBinary(tm));
    body.I32(0);
    body.I32(0).I32(1).I32(1).U32(0xFFFFFFFF);
    // Seven floats 0 to 6; the test reads the last one back as targetDistance.
    for (int i = 0; i < 7; ++i)
        body.F32(float(i));
    // The far-attenuation word exists only in version 3 bodies.
    if (farWord)
        body.U32(1);
    ByteBuilder b;
    // Object list version 2, size 0, count 2, then the light (code 5) with the given version and
    // its exact body size.
    b.I32(2).U32(0).I32(2).I32(5).I32(version).U32(static_cast<std::uint32_t>(body.Size())).Bytes(body.Data());
    QM_CollisionSphere ball;
    b.Bytes(bftest::WriteBinary(ball));
    return b.Data();
}

TEST(QM_Light, FarAttenuationWordFromVersionThree)
{
    for (std::int32_t version : {2, 3}) {
        QM_Stream s;
        auto bytes = LightList(version, version >= 3);
        s.OpenMemory(bytes, QM_Stream::kModeBinary);
        QM_ObjectList list;
        ASSERT_TRUE(list.Read(&s));
        ASSERT_EQ(list.GetCount(), 2);
        auto& light = static_cast<QM_Light&>(*list.GetAt(0));
        // The 6.0 target distance shows the floats line up in both versions, and the sphere that
        // follows shows no byte was left over or taken too many.
        EXPECT_EQ(light.farAttenuation, version >= 3 ? 1 : 0);
        EXPECT_EQ(light.targetDistance, 6.0f);
        EXPECT_EQ(list.GetAt(1)->typeCode, 26);
    }
}

TEST(QM_Light, ANewLightIsWrittenAsVersionThree)
{
    QM_Light light;
    // A new light reports version 2 in memory, yet the bytes written carry 3 at offset 4, after
    // the type code, so the far-attenuation word goes with them.
    EXPECT_EQ(light.version, 2);
    EXPECT_EQ(light.useLight, 1);
    EXPECT_EQ(light.aspect, 1.0f);
    light.farAttenuation = 1;
    auto bytes = bftest::WriteBinary(light);
    std::int32_t version;
    std::memcpy(&version, bytes.data() + 4, 4);
    EXPECT_EQ(version, 3);
    auto back = bftest::ReadRecord<QM_Light>(bftest::WithoutTypeCode(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->farAttenuation, 1);
}

TEST(QM_PlacedRecords, WithAndWithoutTargetRoundTripWithExactSizes)
{
    for (bool target : {false, true}) {
        auto light = bftest::MakeLight(target);
        auto camera = bftest::MakeCamera(target);
        auto lightBack = modeltest::RoundTrip(*light, false);
        auto cameraBack = modeltest::RoundTrip(*camera, false);
        ASSERT_TRUE(lightBack && cameraBack);
        // A light's size is 68 fixed bytes plus its name and transform, plus a 12-byte header and
        // the target transform when there is a target. A camera's is the same with 48 fixed bytes.
        EXPECT_EQ(light->ComputeSize(), 68 + light->NameLength() + light->nodeTM.BodyBytes() +
                                            (target ? 12 + light->targetTM.BodyBytes() : 0));
        EXPECT_EQ(camera->ComputeSize(), 48 + camera->NameLength() + camera->nodeTM.BodyBytes() +
                                             (target ? 12 + camera->targetTM.BodyBytes() : 0));
        // The camera fixture's 0xC0FFEE word has to survive the round trip, and a target transform
        // name exists only when a target was written.
        EXPECT_EQ(cameraBack->cameraWord, 0xC0FFEEu);
        EXPECT_EQ(lightBack->targetTM.name.has_value(), target);
    }
}

// Each case sets one light field, names a text line, and says whether that line must appear.
struct LightLineCase
{
    const char* what;
    std::function<void(QM_Light&)> set;
    const char* line;
    bool present;
};

class LightTextLine : public ::testing::TestWithParam<LightLineCase>
{
};

TEST_P(LightTextLine, Printed)
{
    QM_Light light;
    GetParam().set(light);
    std::string text = bftest::WriteText(light);
    EXPECT_EQ(HasLine(text, GetParam().line), GetParam().present) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LightTextLine,
    ::testing::Values(
        LightLineCase{"omni", [](QM_Light& l) { l.lightType = 0; }, "\t*LIGHT_TYPE\tOmni", true},
        LightLineCase{"target", [](QM_Light& l) { l.lightType = 1; }, "\t*LIGHT_TYPE\tTarget", true},
        LightLineCase{"directional", [](QM_Light& l) { l.lightType = 2; }, "\t*LIGHT_TYPE\tDirectional", true},
        LightLineCase{"free", [](QM_Light& l) { l.lightType = 4; }, "\t*LIGHT_TYPE\tFree", true},
        LightLineCase{"noAttnStart", [](QM_Light& l) { l.lightType = 2; }, "\t*LIGHT_ATTNSTART\t0.000000", false},
        LightLineCase{"noAttnEnd", [](QM_Light& l) { l.lightType = 2; }, "\t*LIGHT_ATTNEND\t0.000000", false},
        LightLineCase{"attnEnd", [](QM_Light& l) { l.lightType = 1; }, "\t*LIGHT_ATTNEND\t0.000000", true},
        LightLineCase{"shadows", [](QM_Light& l) { l.shadows = 2; }, "\t*LIGHT_SHADOWS\tRaytraced", true},
        LightLineCase{"far", [](QM_Light& l) { l.farAttenuation = 1; }, "\t*USE FAR ATTENUATION = \t1", true},
        LightLineCase{"colour", [](QM_Light& l) { l.color = 255; }, "\t*LIGHT_COLOR\t0xff", true}),
    [](const auto& info) { return std::string(info.param.what); });

// Type 3, shadows 3 and spot shape 2 have no word, so their whole line is left out rather than
// printed blank.
TEST(QM_Light, LinesWithoutAWordAreLeftOut)
{
    QM_Light light;
    light.lightType = 3;
    light.shadows = 3;
    light.spotShape = 2;
    auto text = bftest::WriteText(light);
    EXPECT_EQ(text.find("*LIGHT_TYPE"), std::string::npos);
    EXPECT_EQ(text.find("*LIGHT_SHADOWS"), std::string::npos);
    EXPECT_EQ(text.find("*LIGHT_SPOTSHAPE"), std::string::npos);
}

TEST(QM_Light, SpotShapeLivesInTheTextFormOnly)
{
    QM_Light rect, circle;
    circle.spotShape = 1;
    // The spot shape changes only the text. Both binary forms are identical, and in text its line
    // sits between USELIGHT and COLOR.
    EXPECT_EQ(bftest::WriteBinary(rect), bftest::WriteBinary(circle));
    auto lines = Lines(bftest::WriteText(circle));
    auto at = std::find(lines.begin(), lines.end(), "\t*LIGHT_SPOTSHAPE\tCircle");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "\t*LIGHT_USELIGHT\t1");
    EXPECT_EQ(*(at + 1), "\t*LIGHT_COLOR\t0x0");
}

TEST(QM_Camera, TypeLineComesBeforeTheTransform)
{
    QM_Camera camera;
    // Any nonzero hasTarget, 5 here, prints as Target. The type line is the fourth line, before
    // NODE_TM.
    camera.hasTarget = 5;
    camera.targetTM.name = "t";
    auto lines = Lines(bftest::WriteText(camera));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "\t*CAMERA_TYPE\tTarget");
    EXPECT_EQ(lines[4], "\t*NODE_TM");
    camera.hasTarget = 0;
    EXPECT_EQ(Lines(bftest::WriteText(camera))[3], "\t*CAMERA_TYPE\tFree");
    // Without a target nothing of the target is stored.
    EXPECT_EQ(bftest::WriteBinary(camera).size(), 12u + 48 + 52);
}

TEST(QM_DataTag, TextForm)
{
    QM_DataTag tag;
    tag.name = "spawn";
    tag.userData = "kind=start";
    tag.nodeTM.name = "spawn";
    EXPECT_EQ(bftest::WriteText(tag), "*QMID_DATA_TAG\n"
                                      "{\n"
                                      "\t*NODE_NAME\tspawn\n"
                                      "\t*NODE_TM\n"
                                      "\t{\n"
                                      "\t\t*NODE_NAME\tspawn\n"
                                      "\t\t*TM_ROW0 0.000000\t0.000000\t0.000000\n"
                                      "\t\t*TM_ROW1 0.000000\t0.000000\t0.000000\n"
                                      "\t\t*TM_ROW2 0.000000\t0.000000\t0.000000\n"
                                      "\t\t*TM_ROW3 0.000000\t0.000000\t0.000000\n"
                                      "\t}\n"
                                      "\tUSER DATA\tkind=start\n"
                                      "}\n");
}

TEST(QM_AttachmentPt, DefaultsUserDataAndPosition)
{
    // The defaults are flag word 0, no sets, and -1 in both slots of every set.
    QM_AttachmentPt att;
    EXPECT_EQ(att.typeFlags, 0u);
    EXPECT_EQ(att.setCount, 0);
    for (int i = 0; i < QM_AttachmentPt::kMaxSets; ++i) {
        EXPECT_EQ(att.setFirst[i], -1);
        EXPECT_EQ(att.setSecond[i], -1);
    }
    att.name = "hook";
    auto bytes = bftest::WriteBinary(att);
    // The 5 is the stored bytes of the name "hook", including its zero. No user data means no USER
    // DATA line.
    EXPECT_EQ(att.ComputeSize(), 20u + 5 + att.nodeTM.BodyBytes());
    EXPECT_EQ(bytes.size(), 12 + att.bodySize);
    EXPECT_EQ(bftest::WriteText(att).find("USER DATA"), std::string::npos);
    // GetPosition reads the translation from the transform's fourth row, so setting row 3 moves
    // it.
    att.nodeTM.rows[3][0] = 1;
    att.nodeTM.rows[3][1] = 2;
    att.nodeTM.rows[3][2] = 3;
    EXPECT_EQ(att.GetPosition()[2], 3.0f);
}

} // namespace
