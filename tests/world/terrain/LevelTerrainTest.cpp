// The level's terrain operations: the terrain and the barriers on its edges, a second terrain, a terrain
// whose height map cannot be read, the camera's bounds over the terrain, the panels and edge strip
// in the level's scene, and the loading lines with their tire spins.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "render/mesh/qwScene.h"
#include "services/base/qwDiagnostics.h"
#include "tests/world/level/LevelFixture.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "platform/physics/Geometry.h"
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
        for (PhysicalObject* o : level.Objects().Physical())
            if (o->GetName() == qwLevel::kBarrierModel)
                out.push_back(o);
        return out;
    }
    static int CountNamed(const qwLevel& level, const std::string& name)
    {
        int n = 0;
        for (GameObject* o : level.Objects().Objects())
            n += o->GetName() == name;
        return n;
    }
};

// The world box of every vertex of the object's primitives as it stands.
kit::Aabb VertexBounds(const PhysicalObject& object)
{
    kit::Aabb box{qwVector3(1e9f, 1e9f, 1e9f), qwVector3(-1e9f, -1e9f, -1e9f)};
    for (const auto& body : object.GetBodies())
        for (const auto& primitive : body->GetRigidBody()->GetPrimitives()) {
            const auto* mesh = dynamic_cast<const kit::MeshGeometry*>(primitive->GetGeometry());
            if (!mesh)
                continue;
            for (const qwVector3& v : mesh->GetVertices()) {
                const qwVector3 p = kit::TransformPoint(body->GetRigidBody()->GetTransform(),
                                                        kit::TransformPoint(primitive->GetLocalTransform(), v));
                box.min = qwVector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
                box.max = qwVector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
            }
        }
    return box;
}

struct BarrierCase
{
    const char* name;
    int side;      // height map samples a side
    float w, d, H; // terrain size and relief
    terrain_test::PixelFn pixel;
};

class EdgeWalls : public LevelTerrain, public ::testing::WithParamInterface<BarrierCase>
{
};

// The walls (here a 1 x 20 x 100 m box, shorter than the edges and lower than the hill) stand on
// all four edges: their inner faces on the edge lines, nothing inside the rectangle, every point
// just outside an edge, from the deepest digging up to above the highest ground, inside a wall;
// each fixed and undrawn. A second terrain leaves the first one's walls and adds as many again.
TEST_P(EdgeWalls, StandOnEveryEdgeOfTheTerrainAndCloseIt)
{
    const BarrierCase& c = GetParam();
    auto level = MakeLevel();
    WriteMap(c.side, c.pixel);
    const std::size_t before = level->Scene().Root()->GetObjectCount();
    ASSERT_TRUE(level->AddTerrain("height.bmp", c.w, c.H, c.d, "", "detail.bmp", 1, 3, ""));
    qwTerrain* terrain = level->Terrain().Built();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(level->FindObject("Terrain"), terrain);
    // Only the terrain's render object joins the scene.
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 1);
    const std::vector<PhysicalObject*> barriers = Barriers(*level);
    ASSERT_GE(barriers.size(), 4u);
    std::vector<kit::Aabb> boxes;
    for (PhysicalObject* barrier : barriers) {
        kit::RigidBody* body = Body(barrier);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsFixed());
        // The world's edge: a machine pressed against it gets no drive into it, and its push does
        // not rear or tip a machine.
        EXPECT_TRUE(body->IsBoundary());
        boxes.push_back(VertexBounds(*barrier));
        const kit::Aabb& b = boxes.back();
        // Wholly outside the rectangle, its inner face on an edge line.
        const bool west = std::fabs(b.max.x) < 1e-3f, east = std::fabs(b.min.x - c.w) < 1e-3f;
        const bool south = std::fabs(b.max.z) < 1e-3f, north = std::fabs(b.min.z - c.d) < 1e-3f;
        EXPECT_TRUE(west || east || south || north) << b.min.x << " " << b.min.z << " " << b.max.x << " " << b.max.z;
    }
    float highest = 0.0f;
    for (float x = 0.0f; x <= c.w; x += c.w / 16.0f)
        for (float z = 0.0f; z <= c.d; z += c.d / 16.0f)
            highest = std::max(highest, terrain->GetHeight(x, z));
    const auto walled = [&](const qwVector3& p) {
        for (const kit::Aabb& b : boxes)
            if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
                p.z <= b.max.z)
                return true;
        return false;
    };
    const float top = highest + qwLevel::kBarrierClearance;
    for (float y = qwLevel::kLowestGround; y <= top; y += 1.0f) {
        for (float z = -0.4f; z <= c.d + 0.4f; z += 0.5f) {
            EXPECT_TRUE(walled({-0.2f, y, z})) << "west " << y << " " << z;
            EXPECT_TRUE(walled({c.w + 0.2f, y, z})) << "east " << y << " " << z;
        }
        for (float x = -0.4f; x <= c.w + 0.4f; x += 0.5f) {
            EXPECT_TRUE(walled({x, y, -0.2f})) << "south " << y << " " << x;
            EXPECT_TRUE(walled({x, y, c.d + 0.2f})) << "north " << y << " " << x;
        }
        if (HasFailure())
            break;
    }

    // A second terrain replaces the first; the first barriers stay.
    ASSERT_TRUE(level->AddTerrain("height.bmp", c.w, c.H, c.d, "", "detail.bmp", 1, 3, ""));
    EXPECT_EQ(CountNamed(*level, "Terrain"), 1);
    EXPECT_EQ(Barriers(*level).size(), 2 * barriers.size());
    EXPECT_NE(level->Terrain().Built(), nullptr);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 1);
    std::vector<kit::Primitive*> primitives;
    level->CollectStaticPrimitives(primitives, false, true);
    EXPECT_EQ(primitives.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Terrains, EdgeWalls,
                         ::testing::Values(BarrierCase{"FlatSquare", 513, 512, 512, 10, [](int, int) { return 0; }},
                                           // Narrow and long, with a hill three walls high in its middle.
                                           BarrierCase{"HillyStrip", 65, 40, 300, 60,
                                                       [](int c, int r) {
                                                           return std::abs(c - 32) < 8 && std::abs(r - 32) < 8 ? 255
                                                                                                               : 0;
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTerrain, TerrainThatCannotBeBuiltCountsAsNone)
{
    auto level = MakeLevel();
    const std::size_t before = level->Scene().Root()->GetObjectCount();
    EXPECT_FALSE(level->AddTerrain("missing.bmp", 512, 10, 512, "", "detail.bmp", 1, 3, ""));
    // The jobsite is not to be started, and says why.
    EXPECT_EQ(level->GetBuildFaultMessage(), "The jobsite could not be built: missing.bmp: the file is missing.");
    EXPECT_NE(level->FindObject("Terrain"), nullptr);
    EXPECT_EQ(level->Terrain().Built(), nullptr);
    for (auto [x, z] : {std::pair{0.0f, 0.0f}, std::pair{100.0f, 100.0f}, std::pair{-5.0f, 600.0f}})
        EXPECT_EQ(level->GetHeight(x, z), -1.0f);
    float w = 0, d = 0;
    EXPECT_FALSE(level->Terrain().Size(w, d));
    const std::size_t withTerrain = level->Scene().Root()->GetObjectCount();
    level->AddTerrainPanels("detail.bmp");
    level->AddTerrainEdgeOverlay("detail.bmp", {1, 0, 1}, {9, 0, 1}, 2);
    level->SetForceLODMap("height.bmp");
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), withTerrain);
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
    const std::size_t before = level->Scene().Root()->GetObjectCount();
    level->AddTerrainPanels("missing.bmp");
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before);
    level->AddTerrainPanels("detail.bmp");
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 1);
    qw::DiagnosticsCapture capture;
    const std::size_t spinsBefore = recorder.Lines("spin").size();
    level->AddTerrainEdgeOverlay("detail.bmp", {1, 0, 1}, {9, 0, 1}, 2);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 2);
    EXPECT_EQ(recorder.Lines("spin").size(), spinsBefore + 1);
    EXPECT_TRUE(
        std::regex_search(capture.output, std::regex(R"(RotateLoading\(\) AddTerrainEdgeOverlay: [-+0-9.eE]+\n)")));
    // A strip of no length adds nothing.
    level->AddTerrainEdgeOverlay("detail.bmp", {1, 0, 1}, {1, 0, 1}, 2);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), before + 2);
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
    qwTerrain* terrain = level->Terrain().Built();
    // Without dig zones the area is 0 and so is the accuracy.
    EXPECT_EQ(level->GetDigZoneAccuracy(), 0.0f);
    level->AddDigZone(20, 20, 10, 10, 1.0f);
    level->AddDigZone(30, 30, 40, 40, 1.0f);
    level->AddDumpZone(50, 50, 60, 60);
    ASSERT_EQ(terrain->Zones().GetDigZones().size(), 2u);
    ASSERT_EQ(terrain->Zones().GetDumpZones().size(), 1u);
    level->SetDigMap("height.bmp");
    EXPECT_TRUE(terrain->Zones().HasDigMap());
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
