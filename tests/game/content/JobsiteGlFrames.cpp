/*
 * Helpers for the jobsite picture tests. SetUp brings up the shared stage at the picture size and
 * makes the picture folder. Frames steps the world and updates the scene once per frame. Draw
 * updates and renders the scene, reads the back buffer into a Frame, and writes it as a BMP when
 * given a name. Frame::Share turns a frame into the fraction of sampled pixels that pass a colour
 * test, and the camera helpers turn an eye and a target, or a chassis pose, into placement angles.
 */
#include "tests/game/content/JobsiteGlFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/images/qwBmpWriter.h"
#include "render/scene/qwCamera.h"
#include "services/base/SafeFile.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/cranes/Crane.h"

namespace bfjobsite {

// Samples every other column, so each row gives 400 of its 800 pixels; rows [0, 150) give 60000
// samples.
double Frame::Share(int top, int bottom, const std::function<bool(const Rgb&)>& test) const
{
    long hits = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kPictureWidth; x += 2, ++all)
            hits += test(At(x, y)) ? 1 : 0;
    // An empty or reversed row range samples nothing and yields 0 instead of dividing by zero.
    return all ? double(hits) / double(all) : 0.0;
}

std::string SiteWord(const std::string& site)
{
    std::string word = site;
    // Only spaces are removed: "Training Yard" becomes "TrainingYard".
    word.erase(std::remove(word.begin(), word.end(), ' '), word.end());
    return word;
}

bool IsSky(const Rgb& c)
{
    // Example: (100, 140, 160) is blue, since 160 > 112 and 160 >= 140.
    const bool blue = c.b > c.r + 12 && c.b >= c.g;
    // Example: (190, 192, 200) has a spread of 10 and blue over 175, so it counts as cloud.
    const bool cloud = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 18 && c.b > 175 && c.b >= c.r;
    return blue || cloud;
}

void JobsiteGlTest::SetUp()
{
    HeadlessGlTest::SetUp();
    // A skipped base test has no device, so nothing below may run.
    if (IsSkipped())
        return;
    // A failed ASSERT returns from SetUp, and the stage is never requested.
    ASSERT_NE(std::getenv("BF_GAME_DIR"), nullptr) << "run through CTest, which names the game folder";
    JobsiteStage& stage = StageEnvironment::Stage({true, kPictureWidth, kPictureHeight});
    ASSERT_TRUE(stage.graphicsOk);
    ASSERT_TRUE(stage.scriptsOk) << stage.errors;
    // Leaves an existing folder as it is.
    std::filesystem::create_directories(folder_);
}

void JobsiteGlTest::Build(const std::string& site)
{
    std::string problem;
    ASSERT_TRUE(Stage().Build(site, problem)) << site << ": " << problem;
}

void JobsiteGlTest::Frames(int n)
{
    qwCamera::SetPhysicsStepped(true);
    // Each stage step is followed by its own scene update, so the cameras follow every step rather
    // than only the last.
    for (int i = 0; i < n; ++i) {
        Stage().Frames(1);
        Graphics().UpdateScene(kFrame);
    }
}

Frame JobsiteGlTest::Draw(const std::string& name) const
{
    qwCamera::SetPhysicsStepped(true);
    Graphics().UpdateScene(kFrame);
    EXPECT_EQ(Graphics().Render(), gfx::Ok);
    std::vector<std::uint8_t> bgr;
    // A full read-back is 800 * 600 * 3 = 1,440,000 bytes, which is the size Frame::Valid
    // requires.
    EXPECT_EQ(Graphics().GetDevice()->ReadBackBuffer({0, 0, kPictureWidth, kPictureHeight}, bgr), gfx::Ok);
    Frame frame(std::move(bgr));
    // A short read-back is still returned, so the caller's Valid check reports it.
    if (frame.Valid() && !name.empty()) {
        const std::vector<std::uint8_t> bmp = qw::EncodeBmp24(kPictureWidth, kPictureHeight, frame.Bytes());
        EXPECT_TRUE(qw::WriteFileSafely((std::filesystem::path(folder_) / (name + ".bmp")).string(),
                                        std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size())));
    }
    return frame;
}

void JobsiteGlTest::LookAt(const qwVector3& eye, const qwVector3& at)
{
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Looking down gives a positive pitch. Example: eye (0, 10, 0) and target (0, 0, 10) give
    // pitch asin(10 / 14.14) ≈ 0.785 and yaw atan2(0, 10) = 0.
    bfjobsite::PlaceCamera(Graphics(), eye, std::asin(-dy / length), std::atan2(dx, dz));
}

qwVector3 JobsiteGlTest::Heading(const PhysicsBody& chassis)
{
    const kit::Transform pose = chassis.GetRigidBody()->GetTransform();
    // Subtracting the transformed origin removes the translation, leaving the rotated +x axis.
    const qwVector3 ahead = kit::TransformPoint(pose, {1, 0, 0}) - kit::TransformPoint(pose, {0, 0, 0});
    const float length = std::hypot(ahead.x, ahead.z);
    // Dropping y and dividing by the flat length turns (0.6, 0.5, 0.8) into (0.6, 0, 0.8).
    return {ahead.x / length, 0.0f, ahead.z / length};
}

void JobsiteGlTest::RemoveMachine(qwVehicle*& vehicle)
{
    if (!vehicle)
        return;
    Level().RemoveFromScene(vehicle->GetInterior());
    if (auto* crane = dynamic_cast<Crane*>(vehicle))
        if (GameObject* cable = crane->GetCable()) {
            // The cable is detached from the crane before the level removes it as an object of its
            // own.
            crane->ClearCable();
            Level().RemoveObject(cable);
        }
    Level().RemoveVehicle(vehicle);
    // Nulling the caller's pointer makes a second call do nothing.
    vehicle = nullptr;
}

void JobsiteGlTest::OrbitCamera(qw3DObject* target, float distance, float height, float turn)
{
    bfjobsite::OrbitCamera(Graphics(), target, distance, height, turn);
}

} // namespace bfjobsite
