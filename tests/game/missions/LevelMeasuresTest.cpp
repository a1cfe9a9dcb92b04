// The measures a finished job is scored on, read from a jobsite that has something to show for
// each: a half-dug dig zone (recorded before the last digs), a filled dump zone and a prop with
// accuracy points partly inside its placement zone.

#include <gtest/gtest.h>

#include "game/missions/Scoring.h"
#include "tests/world/props/PropsFixture.h"
#include "tools/content/WorldContent.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"

using game::LevelMeasures;
using game::MeasureLevel;

namespace bftest {
namespace {

// The colour of the one pixel in the placement bitmap; AssignQMFToColor ties it to the skid model,
// so PlaceQMFs puts a skid wherever the bitmap holds it.
constexpr content::Rgb kProp{200, 10, 20};
const std::string kSkid = "Resources/Levels/Models/skid.qmf";

// The level is kept in the fixture so TearDown can let it go before the base fixture's own
// teardown, while the stage it was made on still exists.
class LevelMeasures : public PropsTest
{
protected:
    void TearDown() override
    {
        level.reset();
        PropsTest::TearDown();
    }
    std::shared_ptr<qwLevel> level;
};

TEST_F(LevelMeasures, EachMeasureComesFromItsOwnPartOfTheLevel)
{
    level = MakeLevel();
    qwTerrain* terrain = AddFlatTerrain(*level);
    ASSERT_NE(terrain, nullptr);
    levels->SetLevel(level.get(), false);
    // A level with no dig zone yet measures zero dig zone accuracy.
    EXPECT_EQ(MeasureLevel(*level).digZoneAccuracy, 0.0f);

    level->AddDigZone(10, 10, 30, 30, 1.0f);
    level->AddDumpZone(40, 40, 50, 50);
    ASSERT_TRUE(content::HeightMap(At("free.bmp"), 33, 33, content::Flat(0)));
    level->SetDigMap("free.bmp");
    // Rows 5 to 9, columns 5 to 14, are lowered by 1.5 before the depth is recorded, and rows 10
    // and 11 after it, so the recorded depth accuracy and the current dig zone accuracy come from
    // different terrain.
    for (int j = 5; j < 10; ++j)
        for (int i = 5; i < 15; ++i)
            terrain->MoveVertex(-1.5f, i, j);
    level->RecordDepthAccuracy();
    for (int j = 10; j < 12; ++j)
        for (int i = 5; i < 15; ++i)
            terrain->MoveVertex(-1.5f, i, j);
    // One vertex is raised so the terrain has something added as well as dug.
    terrain->MoveVertex(1.0f, 22, 22);

    content::ModelBuilder model;
    model.AddBox("body", {1, 1, 1});
    model.AddBody("body", 10.0f);
    // Three points lie within 0.4 of the body's origin and one lies 3 units out along x, so the
    // placement zone made below can hold some of the points but not all.
    const content::Vec3 points[] = {{0, 0, 0}, {0.2f, 0, 0}, {0.4f, 0, 0}, {3, 0, 0}};
    for (int n = 0; n < 4; ++n)
        model.AddAttachmentPoint("accuracypoint" + std::to_string(n + 1), points[n]);
    std::filesystem::create_directories((dir.Path() / kSkid).parent_path());
    ASSERT_TRUE(model.Save(At(kSkid)));
    level->AssignQMFToColor(kSkid, kProp.r, kProp.g, kProp.b, 0, 0, 0, 0, 0, 0, 3, 0);
    // A single pixel at (5, 5) gives exactly one placed skid, which the next check relies on
    // before it reads the body's position.
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{5, 5, kProp}}));
    ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
    level->PlaceQMFs();
    ASSERT_EQ(Named(*level, kSkid).size(), 1u);
    // A 2 by 2 by 2 placement zone centred on the placed body.
    level->AddPlacementZone(3, {2, 2, 2}, Body(Named(*level, kSkid)[0])->GetPosition());

    const ::LevelMeasures m = MeasureLevel(*level);
    // Every measure differs from the others, so one read from the wrong place shows.
    const std::vector<float> values = {m.digZoneAccuracy, m.dumpZoneAccuracy, m.recordedDepthAccuracy,
                                       m.placementAccuracy, m.placementPointScore};
    // Each measure must be positive and no two may be equal.
    for (std::size_t a = 0; a < values.size(); ++a) {
        EXPECT_GT(values[a], 0.0f) << "measure " << a;
        for (std::size_t b = a + 1; b < values.size(); ++b)
            EXPECT_NE(values[a], values[b]) << "measures " << a << " and " << b;
    }
    // These read the same values the level reports itself, so exact equality holds.
    EXPECT_EQ(m.digZoneAccuracy, level->GetDigZoneAccuracy());
    EXPECT_EQ(m.dumpZoneAccuracy, level->GetDumpZoneAccuracy());
    EXPECT_EQ(m.recordedDepthAccuracy, level->GetRecordedDepthAccuracy());
    // Three of the four accuracy points fall inside the zone: 3 of 4 is 75.
    EXPECT_FLOAT_EQ(m.placementAccuracy, 75.0f);
    EXPECT_FLOAT_EQ(m.placementPointScore, 3 * 0.033333335f * 100);
    EXPECT_EQ(m.damages, level->GetDamages());
    // The level has no buildings, so all of them count as down.
    EXPECT_TRUE(m.allBuildingsDown);
}

TEST_F(LevelMeasures, TheDemolitionMeasuresComeFromTheBuildings)
{
    level = MakeLevel();
    ASSERT_NE(AddFlatTerrain(*level), nullptr);
    levels->SetLevel(level.get(), false);
    content::ModelBuilder model;
    content::BrickWall(model, 4, 1);
    std::filesystem::create_directories(dir.Path() / "B");
    ASSERT_TRUE(model.Save(At("B/wall.qmf")));
    // A zone building with one unsafe break and two pieces in the zone, then a zone-less one with
    // three stray pieces (one hit).
    level->CreateNewBuilding(10, 10, 0);
    level->AddBuildingPiece("B/wall.qmf", "target", "", "", "bottom", 0, 0);
    level->AddBuildingZone(-1, {}, {});
    level->CreateNewBuilding(30, 10, 0);
    level->AddBuildingPiece("B/wall.qmf", "stray", "", "", "bottom", 0, 0);
    ASSERT_EQ(level->Buildings().All().size(), 2u);
    qwParts* target = level->Buildings().All()[0]->GetPart(0);
    qwParts* stray = level->Buildings().All()[1]->GetPart(0);
    ASSERT_TRUE(target && stray);
    // The true argument marks this as the target's one unsafe break.
    target->BreakPiece(500, true);
    target->GetPiece(1)->inZone = true;
    target->GetPiece(2)->inZone = true;
    for (int i = 0; i < 3; ++i)
        stray->BreakPiece(500 + i, false);

    const ::LevelMeasures m = MeasureLevel(*level);
    EXPECT_FLOAT_EQ(m.hitSafety, 90.0f);
    EXPECT_FLOAT_EQ(m.demolitionSafety, 75.0f);
    EXPECT_FLOAT_EQ(m.demolitionAccuracy, 50.0f);
    EXPECT_FALSE(m.allBuildingsDown);
    // The stray's fourth break and the target's last three breaks take new first arguments after
    // the earlier ones. After them, both four-piece walls are fully broken.
    stray->BreakPiece(503, false);
    for (int i = 1; i < 4; ++i)
        target->BreakPiece(500 + i, false);
    EXPECT_TRUE(MeasureLevel(*level).allBuildingsDown);
}

} // namespace
} // namespace bftest
