// The level's terrain operations: the terrain and its four barriers, a second terrain, a terrain
// whose height map cannot be read, the camera's bounds over the terrain, the panels and edge strip
// in the level's scene, and the loading lines with their tire spins.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "render/mesh/qwScene.h"
#include "services/base/qwDiagnostics.h"
#include "tests/world/level/LevelFixture.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "world/terrain/qwTerrain.h"

namespace {

class LevelTerrain : public bftest::LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        WriteBox("Resources/Levels/Models/world_barrier.qmf", {1, 20, 100}, 0.0f, "barrier");
        dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    }
    void WriteMap(int side, const terrain_test::PixelFn& pixel)
    {
        dir.Write("height.bmp", terrain_test::HeightMapBmp(side, side, pixel));
    }
    static std::vector<PhysicalObject*> Barriers(const qwLevel& level)
    {
        std::vector<PhysicalObject*> out;
        for (PhysicalObject* o : level.GetPhysicalObjects())
            if (o->GetName() == qwLevel::kBarrierModel)
                out.push_back(o);
        return out;
    }
    static int CountNamed(const qwLevel& level, const std::string& name)
    {
        int n = 0;
        for (GameObject* o : level.GetObjects())
            n += o->GetName() == name;
        return n;
    }
};

TEST_F(LevelTerrain, TerrainComesWithFourFixedUndrawnBarriers)
{
    auto level = MakeLevel();
    WriteMap(513, [](int, int) { return 0; });
    const std::size_t before = level->GetSceneRoot()->GetObjectCount();
    ASSERT_TRUE(level->AddTerrain("height.bmp", 512, 10, 512, "", "detail.bmp", 1, 3, ""));
    qwTerrain* terrain = level->GetBuiltTerrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(level->FindObject("Terrain"), terrain);
    // Only the terrain's render object joins the scene.
    EXPECT_EQ(level->GetSceneRoot()->GetObjectCount(), before + 1);
    const float h = terrain->GetDefaultHeight();
    const std::vector<PhysicalObject*> barriers = Barriers(*level);
    ASSERT_EQ(barriers.size(), 4u);
    const qwVector3 want[4] = {
        {0.5f, h, 256}, {561.907f, h, 256}, {281.2035f, h, 537.2035f}, {281.2035f, h, -25.2035f}};
    const float yaw[4] = {3.14159265f, 0, 1.5707963f, -1.5707963f};
    for (int n = 0; n < 4; ++n) {
        kit::RigidBody* body = Body(barriers[std::size_t(n)]);
        ASSERT_NE(body, nullptr);
        const qwVector3 at = body->GetPosition();
        EXPECT_NEAR(at.x, want[n].x, 1e-3) << n;
        EXPECT_NEAR(at.y, want[n].y, 1e-3) << n;
        EXPECT_NEAR(at.z, want[n].z, 1e-3) << n;
        // Turned about y: the body's x axis goes to (cos yaw, 0, -sin yaw).
        const qwQuaternion q = body->GetRotation();
        EXPECT_NEAR(std::fabs(q.w), std::fabs(std::cos(yaw[n] / 2)), 1e-4) << n;
        EXPECT_NEAR(std::fabs(q.v.y), std::fabs(std::sin(yaw[n] / 2)), 1e-4) << n;
        EXPECT_TRUE(body->IsFixed()) << n;
    }

    // A second terrain replaces the first; the first barriers stay.
    ASSERT_TRUE(level->AddTerrain("height.bmp", 512, 10, 512, "", "detail.bmp", 1, 3, ""));
    EXPECT_EQ(CountNamed(*level, "Terrain"), 1);
    EXPECT_EQ(Barriers(*level).size(), 8u);
    EXPECT_NE(level->GetBuiltTerrain(), nullptr);
    EXPECT_EQ(level->GetSceneRoot()->GetObjectCount(), before + 1);
    std::vector<kit::Primitive*> primitives;
    level->CollectStaticPrimitives(primitives, false, true);
    EXPECT_EQ(primitives.size(), 1u);
}

TEST_F(LevelTerrain, TerrainThatCannotBeBuiltCountsAsNone)
{
    auto level = MakeLevel();
    const std::size_t before = level->GetSceneRoot()->GetObjectCount();
    EXPECT_FALSE(level->AddTerrain("missing.bmp", 512, 10, 512, "", "detail.bmp", 1, 3, ""));
    EXPECT_NE(level->FindObject("Terrain"), nullptr);
    EXPECT_EQ(level->GetBuiltTerrain(), nullptr);
    for (auto [x, z] : {std::pair{0.0f, 0.0f}, std::pair{100.0f, 100.0f}, std::pair{-5.0f, 600.0f}})
        EXPECT_EQ(level->GetHeight(x, z), -1.0f);
    float w = 0, d = 0;
    EXPECT_FALSE(level->GetTerrainSize(w, d));
    const std::size_t withTerrain = level->GetSceneRoot()->GetObjectCount();
    level->AddTerrainPanels("detail.bmp");
    level->AddTerrainEdgeOverlay("detail.bmp", {1, 0, 1}, {9, 0, 1}, 2);
    level->SetForceLODMap("height.bmp");
    EXPECT_EQ(level->GetSceneRoot()->GetObjectCount(), withTerrain);
    EXPECT_LE(withTerrain, before + 1);
    std::vector<kit::Primitive*> primitives;
    level->CollectStaticPrimitives(primitives, false, true);
    EXPECT_TRUE(primitives.empty());
    levels->SetLevel(level.get(), false);
    qwVector3 position(-5, 100, 600);
    EXPECT_FALSE(levels->CameraBoundsHook(position));
    EXPECT_EQ(position, qwVector3(-5, 100, 600));
    levels->SetLevel(nullptr, false);
}

TEST_F(LevelTerrain, CameraStaysInsideTheTerrainAndAboveItsGround)
{
    auto level = MakeLevel();
    // Low borders, a hill of 60 m in the middle: more than 28 m above the lowest border.
    WriteMap(513, [](int c, int r) { return std::abs(c - 256) < 40 && std::abs(r - 256) < 40 ? 255 : 0; });
    ASSERT_TRUE(level->AddTerrain("height.bmp", 512, 50, 512, "", "detail.bmp", 1, 3, ""));
    levels->SetLevel(level.get(), false);
    qwVector3 position(-5, 20, 600);
    EXPECT_TRUE(levels->CameraBoundsHook(position));
    EXPECT_FLOAT_EQ(position.x, 0.0f);
    EXPECT_FLOAT_EQ(position.z, 512.0f);
    EXPECT_FLOAT_EQ(position.y, 20.0f);
    for (float y : {-100.0f, 0.0f, 30.0f, 500.0f}) {
        qwVector3 p(256, y, 256);
        EXPECT_TRUE(levels->CameraBoundsHook(p));
        EXPECT_GE(p.y, level->GetHeight(256, 256) + 0.5f - 1e-4f) << y;
        qwVector3 low(100, y, 100);
        EXPECT_TRUE(levels->CameraBoundsHook(low));
        EXPECT_GE(low.y, level->GetHeight(100, 100) + 0.5f - 1e-4f) << y;
        EXPECT_LE(low.y, level->GetHeight(-1, -1) + 28.0f + 1e-4f) << y;
    }
    levels->SetLevel(nullptr, false);
}

TEST_F(LevelTerrain, PanelsAndEdgeStripJoinTheScene)
{
    auto level = MakeLevel();
    WriteMap(33, [](int c, int r) { return std::uint8_t(c + r); });
    ASSERT_TRUE(level->AddTerrain("height.bmp", 32, 10, 32, "", "detail.bmp", 1, 3, ""));
    const std::size_t before = level->GetSceneRoot()->GetObjectCount();
    level->AddTerrainPanels("missing.bmp");
    EXPECT_EQ(level->GetSceneRoot()->GetObjectCount(), before);
    level->AddTerrainPanels("detail.bmp");
    EXPECT_EQ(level->GetSceneRoot()->GetObjectCount(), before + 1);
    qw::DiagnosticsCapture capture;
    const std::size_t spinsBefore = recorder.Lines("spin").size();
    level->AddTerrainEdgeOverlay("detail.bmp", {1, 0, 1}, {9, 0, 1}, 2);
    EXPECT_EQ(level->GetSceneRoot()->GetObjectCount(), before + 2);
    EXPECT_EQ(recorder.Lines("spin").size(), spinsBefore + 1);
    EXPECT_TRUE(
        std::regex_search(capture.output, std::regex(R"(RotateLoading\(\) AddTerrainEdgeOverlay: [-+0-9.eE]+\n)")));
    // A strip of no length adds nothing.
    level->AddTerrainEdgeOverlay("detail.bmp", {1, 0, 1}, {1, 0, 1}, 2);
    EXPECT_EQ(level->GetSceneRoot()->GetObjectCount(), before + 2);
}

TEST_F(LevelTerrain, EveryBuildStepSpinsTheTireOnceAfterItsLine)
{
    auto level = MakeLevel();
    WriteMap(33, [](int c, int) { return std::uint8_t(c * 7); });
    qw::DiagnosticsCapture capture;
    std::vector<int> linesAtSpin;
    recorder.onLine = [&](const std::string& line) {
        if (line == "spin") {
            int n = 0;
            for (std::size_t at = capture.output.find("RotateLoading() "); at != std::string::npos;
                 at = capture.output.find("RotateLoading() ", at + 1))
                ++n;
            linesAtSpin.push_back(n);
        }
    };
    ASSERT_TRUE(level->AddTerrain("height.bmp", 32, 10, 32, "", "detail.bmp", 1, 3, ""));
    recorder.onLine = nullptr;
    EXPECT_EQ(linesAtSpin, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

} // namespace

namespace {

TEST_F(LevelTerrain, DigZoneMeasuresComeFromTheTerrainAndTheRecordKeepsItsValue)
{
    EXPECT_EQ(levels->GetTerrainScore(), 0.0f);
    auto bare = MakeLevel();
    bare->AddDigZone(0, 0, 10, 10, 1);
    bare->AddDumpZone(0, 0, 10, 10);
    bare->SetDigMap("height.bmp");
    EXPECT_EQ(bare->GetDigZoneAccuracy(), 0.0f);
    EXPECT_EQ(bare->GetDumpZoneAccuracy(), 0.0f);
    bare->RecordDepthAccuracy();
    EXPECT_EQ(bare->GetRecordedDepthAccuracy(), 0.0f);

    auto level = MakeLevel();
    WriteMap(65, [](int, int) { return 100; });
    ASSERT_TRUE(level->AddTerrain("height.bmp", 65, 10, 65, "", "detail.bmp", 1, 3, ""));
    qwTerrain* terrain = level->GetBuiltTerrain();
    // Without dig zones the area is 0 and so is the accuracy.
    EXPECT_EQ(level->GetDigZoneAccuracy(), 0.0f);
    level->AddDigZone(20, 20, 10, 10, 1.0f);
    level->AddDigZone(30, 30, 40, 40, 1.0f);
    level->AddDumpZone(50, 50, 60, 60);
    ASSERT_EQ(terrain->GetDigZones().size(), 2u);
    ASSERT_EQ(terrain->GetDumpZones().size(), 1u);
    level->SetDigMap("height.bmp");
    EXPECT_TRUE(terrain->HasDigMap());
    level->RecordDepthAccuracy();
    EXPECT_EQ(level->GetRecordedDepthAccuracy(), 0.0f);

    levels->SetLevel(level.get(), false);
    // The dig map holds the ground where it is: nothing can be dug until another map frees it.
    EXPECT_EQ(terrain->Dig(15.3f, 0, 15.3f, 1.0f), 0.0f);
    dir.Write("free.bmp", terrain_test::HeightMapBmp(65, 65, [](int, int) { return 0; }));
    level->SetDigMap("free.bmp");
    for (int j = 10; j < 20; ++j)
        for (int i = 10; i < 20; ++i)
            terrain->MoveVertex(-1.5f, i, j);
    terrain->MoveVertex(2.0f, 55, 55);
    EXPECT_NEAR(level->GetDigZoneAccuracy(), 50.0f, 1e-3f);
    EXPECT_NEAR(levels->GetTerrainScore(), 50.0f, 1e-3f);
    EXPECT_NEAR(level->GetDumpZoneAccuracy(), 100.0f, 1e-3f);
    level->RecordDepthAccuracy();
    for (int j = 30; j < 40; ++j)
        for (int i = 30; i < 40; ++i)
            terrain->MoveVertex(-1.5f, i, j);
    EXPECT_NEAR(level->GetDigZoneAccuracy(), 100.0f, 1e-3f);
    EXPECT_NEAR(level->GetRecordedDepthAccuracy(), 50.0f, 1e-3f);
}

} // namespace
