// Placement: the kinds the scripts assign to colours, the placement grid over the terrain, the
// props and trees it places with their tags, registrations and pinning, the images it accepts, the
// loading lines, and what placement does without its image or terrain.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "render/billboard/qwBillboard.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qw3DAlphaSorter.h"
#include "services/base/qwDiagnostics.h"
#include "tests/world/props/PropsFixture.h"

namespace bftest {
namespace {

using content::PlacementBits;
using content::PlacementDot;

// Dot colours for the placement images. Each test decides which of them gets a kind, so a colour
// left without one shows that its pixels place nothing.
constexpr content::Rgb kRed{200, 10, 20};
constexpr content::Rgb kGreen{0, 255, 0};
constexpr content::Rgb kBlue{5, 6, 250};

// ---- The grid ----

struct GridCase
{
    // Size in pixels of the placement image, chosen apart from the terrain's sample count.
    int width, height; // of the image
    // Height-map samples a side of the flat 64 m terrain, so one pixel step is 64 / map metres.
    int map;           // height-map samples a side
    // Pixel of the single red dot.
    int column, row;   // of the dot
    // Expected pixel shift between image and map on each axis: (image size - map samples) / 2,
    // truncated toward zero. For example, 520 - 513 = 7 gives 3, and 30 - 33 = -3 gives
    // trunc(-1.5) = -1.
    int offsetX, offsetZ;
};

// Each GridCase builds its own level and image, so the cases share nothing but the fixture.
class PlacementGrid : public PropsTest, public ::testing::WithParamInterface<GridCase>
{
};

TEST_P(PlacementGrid, PixelMapsToItsPointOfTheTerrain)
{
    const GridCase& c = GetParam();
    auto level = MakeLevel();
    // The assertion stops the case if no terrain was built, since placement does nothing without
    // one.
    ASSERT_NE(AddFlatTerrain(*level, c.map, 64.0f), nullptr);
    // Every pixel except the dot has a colour with no kind, so exactly one prop is expected.
    ASSERT_TRUE(Map("props.bmp", c.width, c.height, {{c.column, c.row, kRed}}));
    ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
    // Only the colour matters here: every numeric setting is zero and the zone is -1, so the
    // position comes from the grid alone.
    ASSERT_TRUE(level->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0));
    level->PlaceQMFs();
    const std::vector<PhysicalObject*> props = Named(*level, kBox);
    ASSERT_EQ(props.size(), 1u);
    // Expected world x is the shifted pixel times the sample spacing. The 129-pixel image's column
    // 0 gives (0 + 64) * 64 / 257 ≈ 15.94 m, a quarter of the way across.
    const float x = float(c.column - c.offsetX) * 64.0f / float(c.map);
    const float z = float(c.row - c.offsetZ) * 64.0f / float(c.map);
    const qwVector3 at = Body(props[0])->GetPosition();
    EXPECT_NEAR(at.x, x, 1e-3);
    EXPECT_NEAR(at.z, z, 1e-3);
    // The prop rests 0.1 above the terrain height at its own x, z, because this kind has no height
    // offset.
    EXPECT_NEAR(at.y, level->GetHeight(x, z) + 0.1f, 1e-3);
}

// Column 32 on a 33-sample map lands at 32 * 64 / 33 ≈ 62.06 m, the last sample short of the far
// edge.
INSTANTIATE_TEST_SUITE_P(Sizes, PlacementGrid,
                         ::testing::Values(GridCase{520, 520, 513, 0, 0, 3, 3}, // larger, odd difference
                                           GridCase{33, 33, 33, 5, 7, 0, 0},    // the map's own size
                                           GridCase{33, 33, 33, 32, 32, 0, 0},  // just short of the far edge
                                           GridCase{35, 35, 33, 0, 0, 1, 1},    // larger, even difference
                                           GridCase{30, 30, 33, 0, 0, -1, -1},  // smaller: trunc(-1.5)
                                           GridCase{31, 31, 33, 2, 3, -1, -1},  // smaller, even difference
                                           GridCase{40, 30, 33, 4, 1, 3, -1},   // each axis its own offset
                                           // The modding guide's case: a 129-pixel bitmap on a
                                           // 257-sample map covers only its middle half.
                                           GridCase{129, 129, 257, 0, 0, -64, -64}));

TEST_F(PropsTest, EveryKindOfAPixelsColourPlacesOneCopyInKindOrder)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    // A second model, so that the red pixel can carry two kinds.
    const std::string other = WriteBox("Resources/Levels/Models/other.qmf");
    // Row 1 holds red, green, red at columns 1 to 3. Blue is given a kind below but appears
    // nowhere, so it places nothing.
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{1, 1, kRed}, {2, 1, kGreen}, {3, 1, kRed}}));
    ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
    // Red gets kBox and then other, in that order, which fixes the per-pixel order checked below.
    level->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
    level->AssignQMFToColor(other, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
    level->AssignQMFToColor(kBox, kBlue.r, kBlue.g, kBlue.b, 0, 0, 0, 0, 0, 0, -1, 0);
    level->PlaceQMFs();
    std::vector<std::string> order;
    // Handled models are read in creation order, each labelled with its name and truncated x.
    // Column 1 gives 64 / 33 ≈ 1.94, read as 1, and column 3 gives ≈ 5.82, read as 5.
    for (const auto& model : level->Props().ModelHandler()->GetHandledModels())
        order.push_back(model->object->GetName() + " " + std::to_string(int(Body(model->object)->GetPosition().x)));
    // Rows outer, columns inner; per pixel the kinds in the order they were assigned; the green dot
    // has no kind.
    EXPECT_EQ(order, (std::vector<std::string>{kBox + std::string(" 1"), other + " 1", kBox + std::string(" 5"),
                                               other + " 5"}));
}

// ---- Kinds ----

TEST_F(PropsTest, PropKindsAlwaysAppendTreeKindsOnlyWhenNew)
{
    auto level = MakeLevel();
    // The same prop kind twice. Prop kinds are never merged, so both stay.
    EXPECT_TRUE(level->AssignQMFToColor(kBox, 1, 2, 3, 10, 20, 30, 4, 2, 0.5f, 7, 5));
    EXPECT_TRUE(level->AssignQMFToColor(kBox, 1, 2, 3, 10, 20, 30, 4, 2, 0.5f, 7, 5));
    ASSERT_EQ(level->Props().PropKinds().size(), 2u);
    const qwModelBatch& prop = *level->Props().PropKinds()[0];
    // The colour is stored blue first: r, g, b = 1, 2, 3 reads back as {3, 2, 1}.
    EXPECT_EQ((std::vector<int>{prop.colour[0], prop.colour[1], prop.colour[2]}), (std::vector<int>{3, 2, 1}));
    // From the read-back, the tenth argument is the height offset, the eleventh the zone and the
    // twelfth the loose damage.
    EXPECT_EQ(prop.zoneId, 7);
    EXPECT_EQ(prop.heightOffset, 0.5f);
    EXPECT_EQ(prop.looseDamage, 5.0f);

    // The second call matches the first in texture, colour and both sizes. It still returns true
    // but adds no kind, so the first kind's damage of 3 is kept.
    EXPECT_TRUE(level->AssignTreeToColor("tree.tga", 1, 2, 3, 100, 200, 1, 3));
    EXPECT_TRUE(level->AssignTreeToColor("tree.tga", 1, 2, 3, 100, 200, 0, 9)); // only breakable and damage differ
    EXPECT_EQ(level->Props().TreeKinds().size(), 1u);
    EXPECT_EQ(level->Props().TreeKinds()[0]->damage, 3.0f) << "the first kind stays as it was";
    // Each tuple changes one of texture, red, smallest size or largest size. Each adds a kind,
    // giving five in all.
    for (const auto& differs :
         {std::make_tuple("tree2.tga", 1, 100.0f, 200.0f), std::make_tuple("tree.tga", 9, 100.0f, 200.0f),
          std::make_tuple("tree.tga", 1, 101.0f, 200.0f), std::make_tuple("tree.tga", 1, 100.0f, 199.0f)})
        EXPECT_TRUE(level->AssignTreeToColor(std::get<0>(differs), std::get<1>(differs), 2, 3, std::get<2>(differs),
                                             std::get<3>(differs), 1, 3));
    EXPECT_EQ(level->Props().TreeKinds().size(), 5u);
}

TEST_F(PropsTest, KindsWithNumbersThatMakeNoSenseAreNotAdded)
{
    auto level = MakeLevel();
    // Not-a-number and infinity probes, placed one at a time into different numeric slots.
    const float nan = std::nanf(""), inf = INFINITY;
    // Every call with a non-finite number returns false.
    EXPECT_FALSE(level->AssignQMFToColor(kBox, 1, 2, 3, nan, 0, 0, 0, 0, 0, -1, 0));
    EXPECT_FALSE(level->AssignQMFToColor(kBox, 1, 2, 3, 0, 0, inf, 0, 0, 0, -1, 0));
    EXPECT_FALSE(level->AssignQMFToColor(kBox, 1, 2, 3, 0, 0, 0, nan, 0, 0, -1, 0));
    EXPECT_FALSE(level->AssignQMFToColor(kBox, 1, 2, 3, 0, 0, 0, 0, 0, -inf, -1, 0));
    // A refused call adds nothing, so the list stays empty.
    EXPECT_TRUE(level->Props().PropKinds().empty());
    // A negative smallest size is refused as well, not only non-finite values.
    EXPECT_FALSE(level->AssignTreeToColor("t.tga", 1, 2, 3, -1, 2, 1, 0));
    EXPECT_FALSE(level->AssignTreeToColor("t.tga", 1, 2, 3, 1, nan, 1, 0));
    EXPECT_FALSE(level->AssignTreeToColor("t.tga", 1, 2, 3, 1, inf, 1, 0));
    EXPECT_TRUE(level->Props().TreeKinds().empty());
}

// ---- Props ----

TEST_F(PropsTest, PropStandsOnTheGroundRaisedByItsOffsetAndTurnedByItsKind)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    // One dot at column 4, row 6.
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{4, 6, kRed}}));
    level->SetQMFPlacementBitmap("props.bmp");
    // Rotation of 90 in the first numeric slot and a height offset of 0.75. Everything else is
    // zero.
    level->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 90, 0, 0, 0, 0, 0.75f, -1, 0);
    // Scene count before placement, to show that exactly one drawn object is added.
    const std::size_t inScene = level->Scene().Root()->GetObjectCount();
    level->PlaceQMFs();
    ASSERT_EQ(Named(*level, kBox).size(), 1u);
    kit::RigidBody* body = Body(Named(*level, kBox)[0]);
    // Grid position with no offset: 4 * 64 / 33 ≈ 7.76 and 6 * 64 / 33 ≈ 11.64. The height adds
    // the 0.75 offset to the usual 0.1 lift.
    const float x = 4 * 64.0f / 33, z = 6 * 64.0f / 33;
    EXPECT_TRUE(Near(body->GetPosition(), {x, level->GetHeight(x, z) + 0.75f + 0.1f, z}));
    // A quarter turn about y.
    const qwQuaternion q = body->GetRotation();
    // A 90 degree turn about y is the quaternion (cos π/4, sin π/4 along y), and 0.7853982 is π/4.
    // fabs accepts either sign of the same rotation.
    EXPECT_NEAR(std::fabs(q.w), std::cos(0.7853982f), 1e-4);
    EXPECT_NEAR(std::fabs(q.v.y), std::sin(0.7853982f), 1e-4);
    // The kind's lastPlaced points at the object just created.
    EXPECT_EQ(level->Props().PropKinds()[0]->lastPlaced, Named(*level, kBox)[0]);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene + 1) << "the prop is drawn";
}

// Each parameter pairs a model path with the type tag that placement should give it.
class PropTypes : public PropsTest, public ::testing::WithParamInterface<std::pair<const char*, int>>
{
};

TEST_P(PropTypes, TagFollowsTheModelPath)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    // The file is written at the parameter's path, so only its name can drive the tag.
    const std::string model = WriteBox(GetParam().first);
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{3, 3, kRed}}));
    level->SetQMFPlacementBitmap("props.bmp");
    level->AssignQMFToColor(model, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
    level->PlaceQMFs();
    ASSERT_EQ(Named(*level, model).size(), 1u);
    // GetType returns the tag chosen from the model's path.
    EXPECT_EQ(Named(*level, model)[0]->GetType(), GetParam().second);
}

// Paths that match no name get 0. LOG1.qmf differs from log1.qmf only in case and still gets 0, so
// the match is case sensitive.
INSTANTIATE_TEST_SUITE_P(Models, PropTypes,
                         ::testing::Values(std::make_pair("Resources/Levels/Models/plywood_skid.qmf", 4),
                                           std::make_pair("Resources/Levels/Models/wood_crate.qmf", 4),
                                           std::make_pair("Resources/Levels/Models/ac_unit.qmf", 4),
                                           std::make_pair("Resources/Levels/Models/log1.qmf", 6),
                                           std::make_pair("Resources/Levels/Models/log2.qmf", 6),
                                           std::make_pair("Resources/Levels/Models/log3.qmf", 6),
                                           std::make_pair("Resources/Levels/Models/flatbed_trailer.qmf", 7),
                                           std::make_pair("Resources/Levels/Models/brick_skid_v2.qmf", 8),
                                           std::make_pair("Resources/Levels/Models/porta_potty.qmf", 0),
                                           std::make_pair("Resources/Levels/Models/LOG1.qmf", 0)));

TEST_F(PropsTest, EachKindGetsItsRegistrationsPinningIdsAndActivation)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    const std::string potty = WriteBox("Resources/Levels/Models/porta_potty.qmf");
    const std::string crate = WriteBox("Resources/Levels/Models/wood_crate.qmf");
    // Two bodies, so its impact registrations cover two primitives.
    const std::string pair = WriteTwoBodies("Resources/Levels/Models/pair.qmf");
    const std::string loose = WriteBox("Resources/Levels/Models/loose.qmf");
    const std::string still = WriteBox("Resources/Levels/Models/still.qmf");
    // Five dots in row 2, with red values 1 to 5, so each colour selects exactly one kind.
    ASSERT_TRUE(
        Map("props.bmp", 33, 33,
            {{2, 2, {1, 0, 0}}, {6, 2, {2, 0, 0}}, {10, 2, {3, 0, 0}}, {14, 2, {4, 0, 0}}, {18, 2, {5, 0, 0}}}));
    level->SetQMFPlacementBitmap("props.bmp");
    level->AssignQMFToColor(potty, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0);
    // Damage of 1.5 in the ninth slot.
    level->AssignQMFToColor(crate, 2, 0, 0, 0, 0, 0, 0, 1.5f, 0, -1, 0);
    // Break speed 4, damage 2 and loose damage 5.
    level->AssignQMFToColor(pair, 3, 0, 0, 0, 0, 0, 4, 2, 0, -1, 5);
    // Break speed -1.
    level->AssignQMFToColor(loose, 4, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0);
    level->AssignQMFToColor(still, 5, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0);
    // Registrations before placement, so only those that placement adds are counted.
    const std::size_t before = level->Objects().RegistrationCount();
    level->PlaceQMFs();

    const qwModelHandler& handler = *level->Props().ModelHandler();
    ASSERT_EQ(handler.GetHandledModels().size(), 5u);
    // Ids start at 400 and rise by one per placed model, so five models end at 404.
    EXPECT_EQ(handler.GetLastId(), 404);
    EXPECT_EQ(handler.GetHandledModel(400)->object, Named(*level, potty)[0]);
    EXPECT_EQ(handler.GetHandledModel(404)->object, Named(*level, still)[0]);
    // The sum of each prop's damage and loose damage: crate 1.5, pair 2 + 5, giving 8.5.
    EXPECT_FLOAT_EQ(handler.GetDamagePotential(), 1.5f + 2 + 5);

    // The potty's one primitive for its voice-overs, the two-body prop's two for its impacts; the
    // crate (light damage only), the loose prop and the still one get none.
    EXPECT_EQ(level->Objects().RegistrationCount() - before, 3u);
    // IsBuildingSafeProp answers per rigid body. It is true for the crate with its damage of 1.5
    // and false for the potty with none.
    EXPECT_TRUE(level->IsBuildingSafeProp(Body(Named(*level, crate)[0])));
    EXPECT_FALSE(level->IsBuildingSafeProp(Body(Named(*level, potty)[0])));
    // Every body of the pair, whose break speed is 4, is pinned. The still prop, with break speed
    // 0, is not.
    for (const auto& body : Named(*level, pair)[0]->GetBodies())
        EXPECT_TRUE(body->GetRigidBody()->IsPinned());
    EXPECT_FALSE(Body(Named(*level, still)[0])->IsPinned());
    EXPECT_TRUE(Body(Named(*level, loose)[0])->IsActive()) << "break speed -1 starts active";
    EXPECT_FALSE(Body(Named(*level, still)[0])->IsActive());
}

TEST_F(PropsTest, FreePlayPlacesNoBrickSkids)
{
    // Written once; the file stays for every mode's level.
    const std::string skid = WriteBox("Resources/Levels/Models/brick_skid_v2.qmf");
    // Only game mode 2 drops the brick skid. kBox on the same red pixel is placed in every mode.
    for (int mode : {1, 2, 3}) {
        // The mode is set before the level is made.
        levels->SetGameMode(mode);
        auto level = MakeLevel();
        AddFlatTerrain(*level);
        ASSERT_TRUE(Map("props.bmp", 33, 33, {{3, 3, kRed}}));
        level->SetQMFPlacementBitmap("props.bmp");
        level->AssignQMFToColor(skid, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
        level->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
        level->PlaceQMFs();
        EXPECT_EQ(Named(*level, skid).size(), mode == 2 ? 0u : 1u) << mode;
        EXPECT_EQ(Named(*level, kBox).size(), 1u) << mode;
    }
}

TEST_F(PropsTest, PropWithoutBodiesGetsNoPointsCallbacksOrPinning)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{3, 3, kRed}}));
    level->SetQMFPlacementBitmap("props.bmp");
    // No file exists at this path, yet the handler still records the kind's model, with no bodies.
    level->AssignQMFToColor("Resources/Levels/Models/missing.qmf", kRed.r, kRed.g, kRed.b, 0, 0, 0, 4, 2, 0, 1, 5);
    // A model with only an accuracy point and no box or body.
    content::ModelBuilder bare;
    bare.AddAttachmentPoint("accuracypoint1", {0, 0, 0});
    ASSERT_TRUE(bare.Save(At("bare.qmf")));
    // Both kinds have a zone, damage and loose damage, so only the missing bodies explain why
    // nothing is registered or counted.
    level->AssignQMFToColor("bare.qmf", kRed.r, kRed.g, kRed.b, 0, 0, 0, 4, 2, 0, 1, 5);
    const std::size_t before = level->Objects().RegistrationCount();
    level->PlaceQMFs();
    const qwModelHandler& handler = *level->Props().ModelHandler();
    ASSERT_EQ(handler.GetHandledModels().size(), 2u);
    for (const auto& model : handler.GetHandledModels())
        EXPECT_EQ(model->accuracyPointCount, 0);
    EXPECT_EQ(level->Objects().RegistrationCount(), before);
    EXPECT_EQ(handler.CountPointsInZones(), 0);
    // Placement accuracy stays 0 because no point lies in a zone.
    EXPECT_EQ(level->GetPlacementAccuracy(), 0.0f);
}

// ---- Images and terrain ----

TEST_F(PropsTest, PlacementNeedsItsImageAndABuiltTerrain)
{
    // The image is written once and read by every level below.
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{3, 3, kRed}}));
    {
        auto level = MakeLevel();
        AddFlatTerrain(*level);
        // Kinds are assigned but no image is set, so both placements stop early.
        level->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
        level->AssignTreeToColor("tree.tga", kRed.r, kRed.g, kRed.b, 100, 100, 1, 1);
        level->PlaceQMFs();
        level->PlaceTrees();
        EXPECT_TRUE(Named(*level, kBox).empty()) << "no image";
        // The alpha sorter holds the tree billboards, so 0 means no tree was placed.
        EXPECT_EQ(level->Scene().Sorter()->GetMemberCount(), 0u);
    }
    // false means no terrain was added at all. true means an AddTerrain that fails on a missing
    // height map, leaving the terrain unbuilt.
    for (bool unbuilt : {false, true}) {
        auto level = MakeLevel();
        if (unbuilt) {
            EXPECT_FALSE(level->AddTerrain("nothing.bmp", 64, 10, 64, "", "detail.bmp", 1, 3, ""));
        }
        // Images are accepted without terrain; it is placement that refuses.
        ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
        ASSERT_TRUE(level->SetTreePlacementBitmap("props.bmp"));
        level->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
        level->AssignTreeToColor("tree.tga", kRed.r, kRed.g, kRed.b, 100, 100, 1, 1);
        level->PlaceQMFs();
        level->PlaceTrees();
        EXPECT_TRUE(Named(*level, kBox).empty()) << unbuilt;
        EXPECT_EQ(level->Scene().Sorter()->GetMemberCount(), 0u) << unbuilt;
        EXPECT_TRUE(trees->GetTrees().empty()) << unbuilt;
    }
}

TEST_F(PropsTest, OnlyTwentyFourAndThirtyTwoBitImagesAreTaken)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    ASSERT_TRUE(Map("first.bmp", 33, 33, {{3, 3, kRed}}));
    // An 8-bit grey image, to be refused even though it has a red dot.
    ASSERT_TRUE(Map("grey.bmp", 33, 33, {{5, 5, kRed}}, PlacementBits::Grey8));
    // The same two dots as a 32-bit image and as the default 24-bit one, for the twin comparison
    // below.
    ASSERT_TRUE(Map("wide.bmp", 33, 33, {{7, 8, kRed}, {9, 8, kGreen}}, PlacementBits::Bgra32));
    ASSERT_TRUE(Map("narrow.bmp", 33, 33, {{7, 8, kRed}, {9, 8, kGreen}}));
    ASSERT_TRUE(level->SetQMFPlacementBitmap("first.bmp"));
    // Kept to show that a refused image leaves the previous one in place.
    const qwImage* first = level->Props().PropImage();
    EXPECT_FALSE(level->SetQMFPlacementBitmap("grey.bmp"));
    // A missing file is refused like a wrong depth.
    EXPECT_FALSE(level->SetQMFPlacementBitmap("missing.bmp"));
    ASSERT_TRUE(level->SetTreePlacementBitmap("first.bmp"));
    EXPECT_FALSE(level->SetTreePlacementBitmap("grey.bmp"));
    EXPECT_EQ(level->Props().PropImage(), first) << "the previous image stays";
    // Green has a kind too, but first.bmp holds only the red dot, so one prop is placed.
    level->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
    level->AssignQMFToColor(kBox, kGreen.r, kGreen.g, kGreen.b, 0, 0, 0, 0, 0, 0, -1, 0);
    level->PlaceQMFs();
    ASSERT_EQ(Named(*level, kBox).size(), 1u);
    // x of column 3 shows that first.bmp is in use, not grey.bmp with its dot at column 5.
    EXPECT_NEAR(Body(Named(*level, kBox)[0])->GetPosition().x, 3 * 64.0f / 33, 1e-3);

    // A 32-bit image places exactly what its 24-bit twin does.
    std::vector<qwVector3> placed[2];
    // n = 0 loads the 32-bit image and n = 1 the 24-bit one, each into a fresh level.
    for (int n = 0; n < 2; ++n) {
        auto twin = MakeLevel();
        AddFlatTerrain(*twin);
        ASSERT_TRUE(twin->SetQMFPlacementBitmap(n == 0 ? "wide.bmp" : "narrow.bmp"));
        twin->AssignQMFToColor(kBox, kRed.r, kRed.g, kRed.b, 0, 0, 0, 0, 0, 0, -1, 0);
        twin->AssignQMFToColor(kBox, kGreen.r, kGreen.g, kGreen.b, 0, 0, 0, 0, 0, 0, -1, 0);
        twin->PlaceQMFs();
        for (PhysicalObject* prop : Named(*twin, kBox))
            placed[n].push_back(Body(prop)->GetPosition());
    }
    ASSERT_EQ(placed[0].size(), 2u);
    ASSERT_EQ(placed[1].size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(Near(placed[0][i], placed[1][i], 0.0f)) << i;
}

TEST_F(PropsTest, LoadingStepsWriteTheirLinesAndSpinTheTire)
{
    auto level = MakeLevel();
    ASSERT_TRUE(Map("props.bmp", 33, 33, {{3, 3, kRed}}));
    {
        // Steps that stop early write nothing (they still spin first).
        qw::DiagnosticsCapture capture;
        // Spins recorded so far, since earlier steps of the fixture may have logged some.
        const std::size_t spins = recorder.Lines("spin").size();
        // Three steps stop early: a missing image, then placement with neither image nor terrain.
        // Each still spins once, adding three spins.
        EXPECT_FALSE(level->SetQMFPlacementBitmap("missing.bmp"));
        level->PlaceQMFs();
        level->PlaceTrees();
        EXPECT_EQ(capture.output.find("RotateLoading()"), std::string::npos) << capture.output;
        EXPECT_EQ(recorder.Lines("spin").size(), spins + 3);
    }
    // Terrain is now built, so the later steps run to their end.
    AddFlatTerrain(*level);
    qw::DiagnosticsCapture capture;
    std::vector<std::string> steps;
    // Collects spins only while the successful steps run.
    recorder.onLine = [&](const std::string& line) {
        if (line == "spin")
            steps.push_back("spin");
    };
    const auto lines = [&] {
        std::vector<std::string> out;
        // Matches "RotateLoading() <step>: <number>" lines and keeps the step's name.
        const std::regex line(R"(RotateLoading\(\) (\w+): [-+0-9.eE]+\n)");
        for (std::sregex_iterator it(capture.output.begin(), capture.output.end(), line), end; it != end; ++it)
            out.push_back((*it)[1]);
        return out;
    };
    ASSERT_TRUE(level->SetQMFPlacementBitmap("props.bmp"));
    ASSERT_TRUE(level->SetTreePlacementBitmap("props.bmp"));
    level->PlaceQMFs();
    level->PlaceTrees();
    // Cleared before steps, which the callback captures by reference, goes out of scope.
    recorder.onLine = nullptr;
    EXPECT_EQ(lines(), (std::vector<std::string>{"SetQMFPlacementBitmap", "PlaceQMFs", "PlaceTrees"}));
    EXPECT_EQ(steps.size(), 4u) << "one spin each, and one more after the trees' line";
}

// ---- Trees ----

TEST_F(PropsTest, TreesTakeTheirSizesFromTheRuntimeGeneratorAndStandInTheAlphaSorter)
{
    auto level = MakeLevel();
    AddFlatTerrain(*level);
    // Tree boxes are built from this model, so it must exist before PlaceTrees.
    WriteBox(qwLevel::kTreeBoxModel, {1, 4, 1}, 0.0f, "trunk");
    // Green, red, green along row 1.
    ASSERT_TRUE(Map("trees.bmp", 33, 33, {{1, 1, kGreen}, {2, 1, kRed}, {3, 1, kGreen}}));
    ASSERT_TRUE(level->SetTreePlacementBitmap("trees.bmp"));
    // Pine: sizes 100 to 300, breakable, damage 2.5.
    level->AssignTreeToColor("pine.tga", kGreen.r, kGreen.g, kGreen.b, 100, 300, 1, 2.5f);
    // Smallest above largest still interpolates.
    level->AssignTreeToColor("oak.tga", kRed.r, kRed.g, kRed.b, 500, 100, 0, 1);
    // Reset so that the three size draws below are the generator's first three.
    qw::ResetRuntimeRand();
    const std::size_t inScene = level->Scene().Root()->GetObjectCount();
    level->PlaceTrees();
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene) << "boxes are not drawn";

    // The generator's first three draws after the reset, divided by 32767 into fractions, one per
    // tree in pixel order.
    const float u[3] = {41 / 32767.0f, 18467 / 32767.0f, 6334 / 32767.0f};
    // Size is (smallest + u * (largest - smallest)) * 0.01. The first pine is (100 + 41 / 32767 *
    // 200) * 0.01 ≈ 1.0025, and the oak uses 500 - u * 400.
    const float size[3] = {(100 + u[0] * 200) * 0.01f, (500 - u[1] * 400) * 0.01f, (100 + u[2] * 200) * 0.01f};
    const qw3DAlphaSorter& sorter = *level->Scene().Sorter();
    ASSERT_EQ(sorter.GetMemberCount(), 3u);
    for (std::uint32_t n = 0; n < 3; ++n) {
        auto* billboard = dynamic_cast<qwBillboard*>(sorter.GetMember(n));
        ASSERT_NE(billboard, nullptr);
        // Columns 1 to 3 of row 1 on the 64 m, 33-sample grid.
        const float x = float(n + 1) * 64.0f / 33, z = 64.0f / 33;
        EXPECT_NEAR(billboard->GetScale(), size[n], 1e-4) << n;
        EXPECT_TRUE(Near(billboard->GetPosition(), {x, level->GetHeight(x, z) + 0.1f, z})) << n;
    }
    // The two breakable ones have a fixed-size box, not drawn, and a record; the other is a
    // billboard only.
    const std::vector<PhysicalObject*> boxes = Named(*level, qwLevel::kTreeBoxModel);
    // Only the two breakable pines get boxes. The oak, with breakable 0, has none.
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(trees->GetTrees().size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        const TreeManager::Tree& tree = *trees->GetTrees()[n];
        EXPECT_EQ(tree.box, boxes[n]);
        // Sorter members follow placement order, so the pines are members 0 and 2 and the oak is
        // member 1.
        EXPECT_EQ(tree.billboard, sorter.GetMember(std::uint32_t(n * 2)));
        EXPECT_EQ(tree.texture, "pine.tga");
        EXPECT_EQ(tree.damage, 2.5f);
        EXPECT_TRUE(tree.breakable);
        EXPECT_EQ(tree.level, level.get());
        EXPECT_TRUE(Near(Body(boxes[n])->GetPosition(), tree.position));
        // Tree boxes start inactive.
        EXPECT_FALSE(Body(boxes[n])->IsActive());
    }
    EXPECT_EQ(level->Objects().RegistrationCount(), 2u) << "one callback per box primitive";
}

TEST_F(PropsTest, TreesOutsideTheTerrainNeverBreakAndNeedSomeDetail)
{
    WriteBox(qwLevel::kTreeBoxModel, {1, 4, 1}, 0.0f, "trunk");
    // A 37-pixel image over a 33-sample map of 66 m (2 m a sample, offset 2): column 0 lies at
    // x = -4, column 35 exactly on the far edge (inside), column 36 beyond it.
    ASSERT_TRUE(Map("trees.bmp", 37, 37, {{0, 5, kGreen}, {35, 5, kGreen}, {36, 5, kGreen}}));
    // At detail 0 the two trees outside the terrain are not placed at all. At detail 1 they get
    // billboards, but in both cases only the tree inside gets a box.
    for (int detail : {0, 1}) {
        recorder.graphicDetail = detail;
        auto level = MakeLevel();
        // 33 samples over 66 m gives 2 m a sample. The 37-pixel image gives an offset of trunc((37
        // - 33) / 2) = 2.
        AddFlatTerrain(*level, 33, 66.0f);
        ASSERT_TRUE(level->SetTreePlacementBitmap("trees.bmp"));
        level->AssignTreeToColor("pine.tga", kGreen.r, kGreen.g, kGreen.b, 100, 100, 1, 1);
        level->PlaceTrees();
        EXPECT_EQ(level->Scene().Sorter()->GetMemberCount(), detail == 0 ? 1u : 3u) << detail;
        const std::vector<PhysicalObject*> boxes = Named(*level, qwLevel::kTreeBoxModel);
        ASSERT_EQ(boxes.size(), 1u) << detail;
        // Column 35 lies at (35 - 2) * 2 = 66, exactly on the far edge, which counts as inside.
        EXPECT_EQ(Body(boxes[0])->GetPosition().x, 66.0f);
        ASSERT_EQ(trees->GetTrees().size(), 1u);
        // trees is shared by both passes, so its records are cleared before the next level.
        trees->Clear();
    }
}

} // namespace
} // namespace bftest
