// The octagon: its segments on the circle around the terrain's centre at the ground's outside
// height, its textures per segment, and the level operations that make it and what they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "render/mesh/qwScene.h"
#include "services/base/qwDiagnostics.h"
#include "tests/world/sky/SkyFixture.h"
#include "world/sky/qwOctagon.h"
#include "world/terrain/qwTerrain.h"

namespace {

// A flat 33 x 33 height map, a detail texture and an empty level for each test. The terrain is
// added by each test itself, so one test can try the octagon before any terrain exists.
class Octagon : public sky_test::SkyTest
{
protected:
    void SetUp() override
    {
        SkyTest::SetUp();
        WriteBox("Resources/Levels/Models/world_barrier.qmf", {1, 20, 100}, 0.0f, "barrier");
        // The ground is flat. The segment test reads the built terrain's height rather than
        // relying on this number.
        ASSERT_TRUE(content::HeightMap((dir.Path() / "height.bmp").string(), 33, 33, content::Flat(100)));
        WriteTexture("detail.tga");
        level = MakeLevel();
    }
    void TearDown() override
    {
        // The level is released first, while the base fixture's stage it was made on still stands.
        level.reset();
        SkyTest::TearDown();
    }
    // The sizes 64 and 48 put the terrain's centre at x 32, z 24, which is the cx, cz the segment
    // test measures from.
    void AddTerrain() { ASSERT_TRUE(level->AddTerrain("height.bmp", 64, 10, 48, "", "detail.tga", 1, 3, "")); }

    std::shared_ptr<qwLevel> level;
};

TEST_F(Octagon, SegmentsStandOnTheCircleAroundTheTerrainCentre)
{
    AddTerrain();
    // The capture and the spin count are taken just before AddOctagon, so only its own line and
    // spins are counted.
    qw::DiagnosticsCapture capture;
    const std::size_t spins = recorder.Lines("spin").size();
    // Eight segments on a circle of radius 20, each 2 high. The subset count, the radius and the
    // upper-edge checks below read these back.
    level->AddOctagon(8, 20, 2);
    qwOctagon* octagon = level->Sky().Octagon();
    ASSERT_NE(octagon, nullptr);
    EXPECT_EQ(level->FindObject("Octagon"), octagon);
    // A loading step that spins no tire.
    EXPECT_TRUE(std::regex_search(capture.output, std::regex(R"(RotateLoading\(\) AddOctagon: [-+0-9.eE]+\n)")));
    EXPECT_EQ(recorder.Lines("spin").size(), spins);

    qwMesh* mesh = octagon->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // After the terrain (-40), so that the ground it stands on is there to test against.
    EXPECT_EQ(mesh->GetSortKey(), -39);
    EXPECT_TRUE(mesh->GetNoFog());
    ASSERT_EQ(mesh->GetSubsetCount(), 8);
    // A point off the terrain gives the ground's outside height. Every segment's lower edge must
    // sit exactly there.
    const float g = level->Terrain().Built()->GetHeight(-1, -1);
    const float cx = 32, cz = 24;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("segment " + std::to_string(k));
        qwMeshSubset& subset = *mesh->GetSubset(k);
        ASSERT_EQ(subset.GetVertexCount(), 4);
        // Two triangles over the segment's four vertices.
        EXPECT_EQ(Indices(subset), (std::vector<std::uint16_t>{1, 2, 0, 3, 2, 1}));
        const std::vector<float> v = Vertices(*mesh, subset);
        for (int j = 0; j < 2; ++j) {
            // Each vertex is five floats: x, y, z, u, v. Vertices 0 and 1 are the lower and upper
            // ends of one edge, and 2 and 3 are the next edge's, so a pair starts every 10 floats.
            const float* lower = &v[std::size_t(j * 10)];
            const float* upper = lower + 5;
            // Segment 7's second edge is pair 8. Its angle wraps to pair 0's through pair % 8,
            // while its u keeps counting up to 8.
            const int pair = k + j;
            // On the circle, one eighth of a turn apart, the last pair repeating the first.
            const float angle = std::atan2(lower[0] - cx, lower[2] - cz);
            // For example, pair 2 expects 2 * 6.2831853 / 8, about 1.5708, a quarter turn.
            const float expectedAngle = float(pair % 8) * 6.2831853f / 8;
            EXPECT_NEAR(std::hypot(lower[0] - cx, lower[2] - cz), 20.0f, 1e-3f);
            // atan2 returns -pi..pi, so the difference is wrapped. Pair 5 expects 3.927 while
            // atan2 gives -2.356; the difference 6.283 wraps to 0.
            EXPECT_NEAR(std::remainder(angle - expectedAngle, 6.2831853f), 0.0f, 1e-4f);
            EXPECT_EQ(lower[1], g);
            // u is the pair number, and v is 1 at the ground and 0 at the top.
            EXPECT_EQ(lower[3], float(pair));
            EXPECT_EQ(lower[4], 1.0f);
            EXPECT_EQ(upper[0], lower[0]);
            EXPECT_EQ(upper[2], lower[2]);
            EXPECT_EQ(upper[1], g + 2);
            EXPECT_EQ(upper[3], float(pair));
            EXPECT_EQ(upper[4], 0.0f);
        }
        const qwMaterial& m = subset.GetMaterial();
        EXPECT_FALSE(m.lighting);
        EXPECT_TRUE(m.depthTest);
        EXPECT_FALSE(m.depthWrite);
        // No texture stage until SetOctagonTexture gives one.
        EXPECT_EQ(m.GetStageCount(), 0u);
    }
}

TEST_F(Octagon, TexturesGoToTheirSegmentAndBadIndicesAreIgnored)
{
    AddTerrain();
    level->AddOctagon(8, 20, 2);
    qwMesh& mesh = *level->Sky().Octagon()->GetMesh();
    const std::string texture = WriteTexture("octagon.tga");
    // Each index outside 0..7, including both int extremes, must leave every segment untouched.
    for (int index : {-1, 8, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        level->SetOctagonTexture(index, texture);
    level->SetOctagonTexture(3, texture);
    // A texture that cannot be loaded gives segment 5 no stage.
    level->SetOctagonTexture(5, "missing.tga");
    for (int k = 0; k < 8; ++k) {
        const qwMaterial& m = mesh.GetSubset(k)->GetMaterial();
        EXPECT_EQ(m.GetStageCount(), k == 3 ? 1u : 0u) << "segment " << k;
    }
    EXPECT_NE(mesh.GetSubset(3)->GetMaterial().GetTexture(0), nullptr);
    // A second texture replaces the first; a missing one takes it away.
    level->SetOctagonTexture(3, texture);
    EXPECT_EQ(mesh.GetSubset(3)->GetMaterial().GetStageCount(), 1u);
    level->SetOctagonTexture(3, "missing.tga");
    EXPECT_EQ(mesh.GetSubset(3)->GetMaterial().GetStageCount(), 0u);
}

TEST_F(Octagon, NothingWithoutDetailTerrainSegmentsOrFiniteNumbers)
{
    // No terrain yet, so nothing is made.
    level->AddOctagon(8, 20, 2);
    EXPECT_EQ(level->Sky().Octagon(), nullptr) << "no terrain";
    level->SetOctagonTexture(0, "octagon.tga"); // no octagon: nothing
    AddTerrain();
    // Baseline for proving that none of the refused calls below adds anything to the scene.
    const std::size_t inScene = level->Scene().Root()->GetObjectCount();
    // Detail 0 refuses the octagon; detail goes back to 1 for the other refusals.
    recorder.graphicDetail = 0;
    level->AddOctagon(8, 20, 2);
    recorder.graphicDetail = 1;
    // Zero and negative segment counts are refused.
    for (int n : {0, -3, std::numeric_limits<int>::min()})
        level->AddOctagon(n, 20, 2);
    // A NaN radius and an infinite height are refused.
    level->AddOctagon(8, std::numeric_limits<float>::quiet_NaN(), 2);
    level->AddOctagon(8, 20, std::numeric_limits<float>::infinity());
    EXPECT_EQ(level->Sky().Octagon(), nullptr);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene);
}

TEST_F(Octagon, HugeCountsAreCappedAndANewerOctagonTakesOver)
{
    AddTerrain();
    level->AddOctagon(8, 20, 2);
    qwOctagon* first = level->Sky().Octagon();
    // A count of int max is cut to kMaxSegments, both for the octagon and for its mesh's subsets.
    level->AddOctagon(std::numeric_limits<int>::max(), 30, 1);
    qwOctagon* second = level->Sky().Octagon();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetSegmentCount(), qwOctagon::kMaxSegments);
    EXPECT_EQ(second->GetMesh()->GetSubsetCount(), qwOctagon::kMaxSegments);
    // Both stay in the level.
    EXPECT_EQ(CountNamed(*level, "Octagon"), 2);
    // The level forgets an octagon that leaves it.
    level->RemoveObject(second);
    EXPECT_EQ(level->Sky().Octagon(), nullptr);
    // The level still holds the first octagon but the sky tracks none, so this call runs with no
    // tracked octagon.
    level->SetOctagonTexture(0, "octagon.tga");
}

} // namespace
