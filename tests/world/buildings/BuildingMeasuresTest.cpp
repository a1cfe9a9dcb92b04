// The level measures the mission scoring reads from buildings and trees: hit safety, demolition
// safety and accuracy, whether all buildings are down, and the damages.

#include "tests/world/buildings/BuildingFixture.h"
#include "world/props/qwModelHandler.h"

namespace bftest {
namespace {

// One parameter set for the measures test: how many broken trees to add, the buildings to build,
// the hit limit, and the three scores the level must then report.
struct Site
{
    const char* name;
    int brokenTrees;
    // Per building: pieces (bricks of 2-brick walls, rounded up to whole walls), broken, in zone,
    // unsafe; a negative in-zone count means no zone.
    struct Building
    {
        int pieces;
        int broken;
        int inZone;
        int unsafe;
    };
    std::vector<Building> buildings;
    // Passed to SetMaxModelsHitAllowed before the scores are read.
    int limit;
    float hitSafety;
    float demolitionSafety;
    float demolitionAccuracy;
};

class Measures : public BuildingTest, public ::testing::WithParamInterface<Site>
{
protected:
    // Adds count trees in a row along x, one metre apart. Each tree is flagged broken directly
    // rather than knocked down.
    void BreakTrees(int count)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(trees->AddTree(*level, {float(i), 0, 0}, 1.0f, true, "tree.tga", nullptr, nullptr, 2.0f));
            trees->GetTrees().back()->broken = true;
        }
    }
};

TEST_P(Measures, FollowTheBrokenTreesAndPieces)
{
    const Site& site = GetParam();
    BreakTrees(site.brokenTrees);
    float x = 5.0f;
    for (const Site::Building& b : site.buildings) {
        // Each building starts 5 m further along x. Piece adds to the level's current building,
        // which the test takes to be this new one.
        qwBuilding* building = level->CreateNewBuilding(x, 10, 0);
        x += 5.0f;
        std::vector<qwSubPart*> pieces;
        std::string last;
        // Walls are stacked, each wall's bottom point going on the previous wall's top and the
        // first on the building itself. For example, 6 pieces gives walls w0, w1 and w2.
        for (int w = 0; w * 2 < b.pieces; ++w) {
            const std::string name = "w" + std::to_string(w);
            qwParts* wall = Piece(kWall2, name, last, "top", "bottom");
            ASSERT_NE(wall, nullptr);
            last = name;
            for (int i = 0; i < 2; ++i)
                pieces.push_back(wall->GetPiece(i));
        }
        // Broken and unsafe marks go on bricks from the first, in-zone marks from the last. With 8
        // bricks, 2 unsafe and 6 in zone, the two sets don't overlap. No count may exceed the
        // bricks built.
        for (int i = 0; i < b.broken; ++i)
            pieces[std::size_t(i)]->broken = true;
        for (int i = 0; i < b.unsafe; ++i)
            pieces[std::size_t(i)]->unsafe = true;
        for (int i = 0; i < b.inZone; ++i)
            pieces[pieces.size() - 1 - std::size_t(i)]->inZone = true;
        // A negative in-zone count skips both the marking loop and the zone, so the building has
        // none.
        if (b.inZone >= 0)
            building->SetBuildingZone(nullptr);
    }
    level->SetMaxModelsHitAllowed(site.limit);
    EXPECT_FLOAT_EQ(level->GetHitSafetyScore(), site.hitSafety);
    EXPECT_FLOAT_EQ(level->GetDemolitionSafetyScore(), site.demolitionSafety);
    EXPECT_FLOAT_EQ(level->GetDemolitionAccuracy(), site.demolitionAccuracy);
}

// The lambda names each instance after Site::name.
INSTANTIATE_TEST_SUITE_P(
    Buildings, Measures,
    ::testing::Values(Site{"TreesAndStrayPieces", 3, {{6, 6, -1, 0}}, 10, 50.0f, 0.0f, 0.0f},
                      Site{"EachBuildingTruncatedAlone", 0, {{2, 2, -1, 0}, {2, 2, -1, 0}}, 10, 100.0f, 0.0f, 0.0f},
                      Site{"NoLimitNoHits", 0, {}, 0, 100.0f, 0.0f, 0.0f},
                      Site{"NoLimitOneTree", 1, {}, 0, 0.0f, 0.0f, 0.0f},
                      Site{"OverTheLimit", 15, {}, 10, -50.0f, 0.0f, 0.0f},
                      Site{"ZoneBuilding", 0, {{8, 8, 6, 2}}, 10, 100.0f, 75.0f, 75.0f},
                      Site{"ZoneAndStray", 0, {{8, 8, 6, 2}, {6, 5, -1, 0}}, 10, 80.0f, 75.0f, 75.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Measures, DownAndDamages)
{
    // A level with no buildings counts as all down, both for the level and for the level manager.
    EXPECT_TRUE(level->AreAllBuildingsDown());
    EXPECT_TRUE(levels->IsBuildingDown());

    // Parts that all carry a value are down from the start.
    level->CreateNewBuilding(10, 10, 0);
    qwParts* valued = Piece(kWall2, "valued", "", "", "bottom", 0, 8.0f);
    ASSERT_NE(Piece(kWall2, "negative", "valued", "top", "bottom", 0, -4.0f), nullptr);
    EXPECT_TRUE(level->AreAllBuildingsDown());

    level->CreateNewBuilding(20, 10, 0);
    qwParts* target = Piece(kWall2, "target");
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(level->AreAllBuildingsDown());
    EXPECT_FALSE(levels->IsBuildingDown());
    // Breaking one brick of the 2-brick target is not enough. The building is down only once both
    // bricks are broken.
    target->BreakPiece(500, false);
    EXPECT_FALSE(level->AreAllBuildingsDown());
    target->BreakPiece(501, false);
    EXPECT_TRUE(level->AreAllBuildingsDown());
    EXPECT_TRUE(levels->IsBuildingDown());

    // Damages: props, the buildings' absolute damages and the broken trees.
    valued->BreakPiece(500, false);
    // Flipping the sign of the valued wall's damage checks that GetDamages adds the buildings'
    // damages as absolute values, together with the one broken tree.
    valued->damage = -valued->damage;
    BreakTrees(1);
    EXPECT_FLOAT_EQ(level->GetDamages(), 4.0f + 2.0f);
}

} // namespace
} // namespace bftest
