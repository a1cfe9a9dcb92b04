// Assembling buildings from piece models: snapping FROM points onto TO points, the refusals, the
// alternate texture, which pieces become phantoms and get which handler, and the face groups that
// hide the faces neighbouring bricks share.

#include <regex>

#include "model/QM_File.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"
#include "render/mesh/qwModel.h"
#include "render/textures/qwTexture.h"
#include "tests/world/buildings/BuildingFixture.h"

namespace bftest {
namespace {

using Assembly = BuildingTest;

// Model path kept as a plain string so the Refusal rows below can hold it in their const char*
// fields; every refusal except the missing-model one loads this model and fails later.
constexpr const char* kWall2Path = "B/wall_2x1.qmf";

qwQuaternion Yaw(float degrees)
{
    qwQuaternion q;
    q.SetAxisAngle(degrees * 0.017453289f, {0, 1, 0});
    return q;
}

// q and -q give the same rotation, so the test takes the absolute value of the 4D dot product and
// expects it to be 1 rather than comparing the components.
void ExpectSameRotation(const qwQuaternion& a, const qwQuaternion& b)
{
    EXPECT_NEAR(std::fabs(a.w * b.w + Dot(a.v, b.v)), 1.0f, 1e-5f);
}

// Looks up the point's index in the piece's loaded model file; GetAttachPoint takes this index.
int PointIndex(const qwParts& part, const char* name)
{
    return part.GetModelFile()->FindAttachmentPoint(name);
}

// Each brick of the two-brick wall has six face groups of two triangles each, so 12 triangles or
// 36 indices. Assembly hides the one face each brick shares with its neighbour, so each brick
// draws 10. A break shows that face again on both bricks.
TEST_F(Assembly, ABrickWallHidesTheSharedFacesAndABreakShowsThemOnBothBricks)
{
    level->CreateNewBuilding(10, 10, 0);
    qw::DiagnosticsCapture capture;
    qwParts* wall = Piece(kWall2, "wall");
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->GetPieceCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(wall->GetPiece(i)->GetGroupCount(), 6);
        // 10 = 12 triangles minus the 2 of the one hidden face the brick shares with its partner.
        EXPECT_EQ(wall->GetPiece(i)->GetDrawnTriangles(), 10) << "brick " << i;
        // The index count stays at 36 while only 10 triangles are drawn: hiding shortens what is
        // drawn and leaves the index list's length alone.
        EXPECT_EQ(wall->GetPiece(i)->GetSubset()->GetIndexCount(), 36);
    }
    // The steps' lines, in order.
    std::size_t at = 0;
    // Each search starts where the last match ended, so the four lines must appear in this order.
    // Each must end in a number that may have a sign, a decimal point or an exponent.
    for (const char* step : {"AddBuildingPiece", "FindEdges", "FindAdjacencies", "HideEdges"}) {
        const std::regex line(std::string(R"(RotateLoading\(\) )") + step + R"(: [-+0-9.eE]+\n)");
        std::smatch match;
        // The copy is needed because the match positions are relative to the searched string; the
        // next line adds them to the running offset.
        const std::string rest = capture.output.substr(at);
        ASSERT_TRUE(std::regex_search(rest, match, line)) << step << "\n" << capture.output;
        at += std::size_t(match.position(0) + match.length(0));
    }

    qwVehicle* machine = AddMachine("Bulldozer");
    // Contact id 500 with the machine's body_sim primitive breaks the wall's first brick, as the
    // check after it shows.
    level->Buildings().Current()->OnPhantomContact(
        500, Touch(wall, wall->GetPiece(0)->primitive, machine, BodyPrimitive(machine, "body_sim")));
    EXPECT_TRUE(wall->GetPiece(0)->broken);
    // Both bricks are back to 12, so the break showed the shared face on the broken brick and on
    // its untouched partner.
    EXPECT_EQ(wall->GetPiece(0)->GetDrawnTriangles(), 12);
    EXPECT_EQ(wall->GetPiece(1)->GetDrawnTriangles(), 12);
    // The static breaking flag is clear again once the break has finished.
    EXPECT_FALSE(qwParts::IsBreaking());
}

// In a row of three, the end bricks each hide one shared face (10 drawn) and the middle hides two
// (8). Id 501 breaks the middle one, which shows every face on all three bricks.
TEST_F(Assembly, TheMiddleOfThreeBricksHasTwoPartnersAndItsBreakShowsThreeFaces)
{
    level->CreateNewBuilding(10, 10, 0);
    qwParts* wall = Piece(kWall3, "wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetPiece(0)->GetDrawnTriangles(), 10);
    EXPECT_EQ(wall->GetPiece(1)->GetDrawnTriangles(), 8);
    EXPECT_EQ(wall->GetPiece(2)->GetDrawnTriangles(), 10);
    ASSERT_TRUE(wall->BreakPiece(501, false));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wall->GetPiece(i)->GetDrawnTriangles(), 12) << "brick " << i;
}

TEST_F(Assembly, EachModelInstanceHidesItsOwnFaces)
{
    // Two walls of the same model share the mesh cache's meshes; the hidden faces of one must not
    // hide the other's.
    level->CreateNewBuilding(10, 10, 0);
    // Both walls load the same model, and the second is snapped onto the first, so both exist at
    // once.
    qwParts* first = Piece(kWall2, "first");
    qwParts* second = Piece(kWall2, "second", "first", "top", "bottom");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Breaking the first wall's brick 0 shows the shared face on its partner; the second wall's
    // bricks must still draw 10 each.
    first->BreakPiece(500, false);
    EXPECT_EQ(first->GetPiece(1)->GetDrawnTriangles(), 12);
    EXPECT_EQ(second->GetPiece(0)->GetDrawnTriangles(), 10);
    EXPECT_EQ(second->GetPiece(1)->GetDrawnTriangles(), 10);
}

// The building stands at (20, 12) turned 30 degrees. The first piece's own 15 degrees add to that,
// giving 45. Its bottom point lands at x and z on the terrain height there.
TEST_F(Assembly, TheFirstPieceStandsOnTheGroundTurnedAndTheNextSnapsOntoIt)
{
    const float x = 20.0f, z = 12.0f;
    level->CreateNewBuilding(x, z, 30);
    qwParts* first = Piece(kWall2, "first", "", "", "bottom", 15.0f);
    ASSERT_NE(first, nullptr);
    const qwVector3 bottom = first->GetAttachPoint(PointIndex(*first, "bottom"));
    EXPECT_NEAR(bottom.x, x, 1e-4f);
    EXPECT_NEAR(bottom.y, level->GetHeight(x, z), 1e-4f);
    EXPECT_NEAR(bottom.z, z, 1e-4f);
    ExpectSameRotation(Body(first)->GetRotation(), Yaw(45.0f));
    // The stored points are in the world: the top stands 0.25 m over the bottom.
    const qwVector3 top = first->GetAttachPoint(PointIndex(*first, "top"));
    // GetAttachPoint returns world positions, so this difference is the model's 0.25 m from bottom
    // to top.
    EXPECT_NEAR(top.y - bottom.y, 0.25f, 1e-4f);
    // The top stands straight above the bottom, so the yaw about y does not move it off x.
    EXPECT_NEAR(top.x, x, 1e-4f);

    // This piece has 90 degrees of its own and ends at 120 = 30 + 90. So a piece's rotation adds
    // to the building's rotation and ignores the 45 degrees of the piece it snaps to. Its bottom
    // point lands on the first piece's top point.
    qwParts* second = Piece(kWall2, "second", "first", "top", "bottom", 90.0f);
    ASSERT_NE(second, nullptr);
    const qwVector3 landed = second->GetAttachPoint(PointIndex(*second, "bottom"));
    EXPECT_NEAR(landed.x, top.x, 1e-4f);
    EXPECT_NEAR(landed.y, top.y, 1e-4f);
    EXPECT_NEAR(landed.z, top.z, 1e-4f);
    ExpectSameRotation(Body(second)->GetRotation(), Yaw(120.0f));

    // Without its FROM point a piece is placed by its first body's origin.
    qwParts* third = Piece(kWall2, "third", "second", "top", "no such point");
    ASSERT_NE(third, nullptr);
    const qwVector3 origin = Body(third)->GetPosition();
    const qwVector3 secondTop = second->GetAttachPoint(PointIndex(*second, "top"));
    EXPECT_NEAR(origin.x, secondTop.x, 1e-4f);
    EXPECT_NEAR(origin.y, secondTop.y, 1e-4f);
    EXPECT_NEAR(origin.z, secondTop.z, 1e-4f);
}

// One refused add: the model to load, the TO piece and point to snap to, and the text the debugger
// must print.
struct Refusal
{
    const char* name;
    const char* model;
    const char* toPiece;
    const char* toPoint;
    // The expected text after the "[qwBuilding::AddBuildingPiece] " prefix; it is matched as a
    // whole line, newline included.
    const char* message;
};

class Refusals : public BuildingTest, public ::testing::WithParamInterface<Refusal>
{
};

// A refused add must leave everything as it was: parts, supports, the level's object list, and the
// light-effects flag.
TEST_P(Refusals, TheDebuggerSaysWhyAndNoPieceIsAdded)
{
    const Refusal& r = GetParam();
    level->CreateNewBuilding(10, 10, 0);
    ASSERT_NE(Piece(kWall2, "wall"), nullptr);
    // The support added here gives the "post" row a name that exists in the building but is no
    // part that can be snapped onto.
    level->AddBuildingSupport(kSupport, "post", "wall", "top", "bottom", 0);
    qwBuilding* building = level->Buildings().Current();
    ASSERT_EQ(building->GetSupports().size(), 1u);
    const std::size_t objects = level->Objects().Objects().size();

    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Piece(r.model, "new", r.toPiece, r.toPoint), nullptr);
    EXPECT_NE(capture.output.find(std::string("[qwBuilding::AddBuildingPiece] ") + r.message + "\n"), std::string::npos)
        << capture.output;
    EXPECT_EQ(building->GetParts().size(), 1u);
    EXPECT_EQ(building->GetSupports().size(), 1u);
    EXPECT_EQ(level->Objects().Objects().size(), objects);
    EXPECT_FALSE(PhysicalObject::GetLightEffects());
}

// Each row fails at a different check: loading the model, finding the TO piece (an unknown name,
// or a support's name), and finding the TO point.
INSTANTIATE_TEST_SUITE_P(
    Buildings, Refusals,
    ::testing::Values(Refusal{"MissingModel", "B/none.qmf", "wall", "top", "Could not get QMF: B/none.qmf"},
                      Refusal{"UnknownPiece", kWall2Path, "nobody", "top", "Could not find piece: nobody"},
                      Refusal{"SupportIsNoTarget", kWall2Path, "post", "top", "Could not find piece: post"},
                      Refusal{"MissingPoint", kWall2Path, "wall", "roof",
                              "Could not find TO attach point roofin piece: wall"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every physical object that leaves the level passes the buildings; one that is no part of them
// leaves their parts, supports and supported pieces as they were (and is never taken for a part).
TEST_F(Assembly, AnObjectThatIsNoPartLeavesTheBuildingAsItWas)
{
    // Support detection must be on for AttachSupports to fill the support's supported list, which
    // the check below needs to be non-empty.
    level->EnableSupportDetection(true);
    level->CreateNewBuilding(10, 10, 0);
    ASSERT_NE(Piece(kWall2, "wall"), nullptr);
    level->AddBuildingSupport(kSupport, "post", "wall", "top", "bottom", 0);
    level->AttachSupports();
    qwBuilding* building = level->Buildings().Current();
    ASSERT_EQ(building->GetSupports().size(), 1u);
    const std::size_t supported = building->GetSupports()[0]->GetSupported().size();
    ASSERT_GT(supported, 0u);

    // The crate is built far from the wall, so it touches nothing of the building.
    PhysicalObject* crate = AddBox(*level, {30, 5, 30});
    ASSERT_NE(crate, nullptr);
    // Removing the crate succeeds, and the building's parts, supports and supported entries keep
    // their counts.
    EXPECT_TRUE(level->RemovePhysicalObject(crate));
    EXPECT_EQ(building->GetParts().size(), 1u);
    EXPECT_EQ(building->GetSupports().size(), 1u);
    EXPECT_EQ(building->GetSupports()[0]->GetSupported().size(), supported);
    EXPECT_NE(building->GetFirstPart(), nullptr);
}

// An 8x8 grey texture is written first, so that UseAltBuildingTexture names a file that exists.
TEST_F(Assembly, TheAlternateTextureReachesOnlyTheNextPiece)
{
    ASSERT_TRUE(content::Texture(At("B/stone.bmp"), 8, 8, [](int, int) { return content::Rgba{90, 90, 90, 255}; }));
    level->CreateNewBuilding(10, 10, 0);
    level->UseAltBuildingTexture("B/stone.bmp");
    qwParts* first = Piece(kWall2, "first");
    qwParts* second = Piece(kWall2, "second", "first", "top", "bottom");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first piece added takes the alternate texture and clears it, so the second piece loads
    // as plain.
    EXPECT_TRUE(level->Buildings().AltTexture().empty());
    // Finds the brick's body through its primitive, then the display model of the body's first
    // primitive, and reads subset 0's first texture slot.
    const auto texture = [](const qwParts* part, int piece) {
        PhysicsBody* body = part->FindBodyByPrimitive(part->GetPiece(piece)->primitive);
        auto* model = static_cast<qwModel*>(body->GetPrimitives().front()->GetDisplayObject());
        return model->GetSubset(0)->material.GetTexture(0);
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(texture(first, i), nullptr);
        EXPECT_EQ(texture(second, i), nullptr);
    }

    // Without a building the texture is still used up.
    auto other = MakeLevel();
    other->UseAltBuildingTexture("B/stone.bmp");
    other->AddBuildingPiece(kWall2, "x", "", "", "bottom", 0, 0);
    EXPECT_TRUE(other->Buildings().AltTexture().empty());
}

// One row: whether edge detection is on, the piece's name ("floor" is special), the value passed
// and the value stored, whether the bricks become phantoms, and the collision handlers registered
// per brick.
struct PieceKind
{
    const char* name;
    bool edgeDetection;
    const char* pieceName;
    float value;
    bool phantom;
    float storedValue;
    std::size_t registrations; // per brick
};

class PieceKinds : public BuildingTest, public ::testing::WithParamInterface<PieceKind>
{
};

TEST_P(PieceKinds, PhantomAndHandlerFollowTheFlagsTheNameAndTheValue)
{
    const PieceKind& k = GetParam();
    level->EnableBuildingEdgeDetection(k.edgeDetection);
    level->CreateNewBuilding(10, 10, 0);
    // Registrations are counted as a difference, because the fixture and the building may have
    // registered handlers already.
    const std::size_t before = level->Objects().RegistrationCount();
    qwParts* part = Piece(kWall2, k.pieceName, "", "", "bottom", 0, k.value);
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->value, k.storedValue);
    EXPECT_EQ(part->isFloor, std::string(k.pieceName) == "floor");
    // The wall has two bricks, so the expected count doubles the per-brick figure.
    EXPECT_EQ(level->Objects().RegistrationCount() - before, 2 * k.registrations);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PieceBody(part, i)->IsPhantomBody(), k.phantom) << i;
        // Bricks stay pinned in every row, phantom or not.
        EXPECT_TRUE(PieceBody(part, i)->IsPinned());
    }
}

// With edge detection, a wall becomes a phantom with one handler per brick, and a floor becomes a
// phantom with none. A negative value (-2) turns that off, and it is stored as its magnitude (2).
// Without edge detection, nothing becomes a phantom and a floor is handled like a wall, though
// isFloor is still set.
INSTANTIATE_TEST_SUITE_P(Buildings, PieceKinds,
                         ::testing::Values(PieceKind{"EdgeDetected", true, "wall", 0.0f, true, 0.0f, 1},
                                           PieceKind{"EdgeDetectedFloor", true, "floor", 0.0f, true, 0.0f, 0},
                                           PieceKind{"NegativeValue", true, "wall", -2.0f, false, 2.0f, 1},
                                           PieceKind{"PlainFloor", false, "floor", 0.0f, false, 0.0f, 1},
                                           PieceKind{"Plain", false, "wall", 3.0f, false, 3.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Assembly, ANonFiniteArgumentAddsNothing)
{
    // A NaN position or an infinite rotation is refused before any building is created, so the
    // list stays empty.
    EXPECT_EQ(level->CreateNewBuilding(std::nanf(""), 1, 0), nullptr);
    EXPECT_EQ(level->CreateNewBuilding(1, 1, INFINITY), nullptr);
    EXPECT_TRUE(level->Buildings().All().empty());
    level->CreateNewBuilding(10, 10, 0);
    // Non-finite input is refused for a piece as well, both in its rotation (NaN) and in its value
    // (infinity).
    EXPECT_EQ(Piece(kWall2, "a", "", "", "bottom", std::nanf("")), nullptr);
    EXPECT_EQ(Piece(kWall2, "b", "", "", "bottom", 0, INFINITY), nullptr);
    // An empty name is a name like any other.
    ASSERT_NE(Piece(kWall2, ""), nullptr);
    // A TO point given with no TO piece does not refuse the add.
    EXPECT_NE(Piece(kWall2, "c", "", "top", "bottom"), nullptr);
}

// ---- Face groups ----

// One brick alone: six groups, every face shown.
class Groups : public BuildingTest
{
protected:
    // Writes a one-brick wall model and adds it as a single piece, so each Groups case starts from
    // a brick with all six groups shown.
    void SetUp() override
    {
        BuildingTest::SetUp();
        content::ModelBuilder model;
        content::BrickWall(model, 1, 1);
        Save(model, "B/brick.qmf");
        level->CreateNewBuilding(10, 10, 0);
        part = Piece("B/brick.qmf", "brick");
        ASSERT_NE(part, nullptr);
        piece = part->GetPiece(0);
        ASSERT_EQ(piece->GetGroupCount(), 6);
    }

    // The triangles of every group, read from the index list where the group now starts.
    std::vector<std::vector<std::uint16_t>> Contents() const
    {
        auto& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
        const auto* indices =
            reinterpret_cast<const std::uint16_t*>(pools.LockIndices(piece->GetSubset()->privateIndexHandle));
        std::vector<std::vector<std::uint16_t>> out;
        for (const auto& g : piece->GetGroups())
            out.emplace_back(indices + g.start, indices + g.start + g.count * 3);
        // The buffer is unlocked before returning, so the next call can lock it again.
        pools.UnlockIndices(piece->GetSubset()->privateIndexHandle);
        return out;
    }

    qwParts* part = nullptr;
    qwSubPart* piece = nullptr;
};

TEST_F(Groups, ShowingAndHidingInAnyOrderKeepsEveryGroupWholeAndThePrefixExact)
{
    const auto original = Contents();
    struct Step
    {
        bool show;
        int group;
    };
    // The sequence repeats a hide (group 2) and a show (group 3), and shows group 5 while others
    // are hidden. This checks that a repeat changes nothing and that groups can change places in
    // any order.
    const std::vector<Step> steps = {{false, 0}, {false, 5}, {false, 2}, {false, 2}, {true, 5},  {false, 3},
                                     {true, 0},  {false, 1}, {false, 4}, {true, 2},  {false, 5}, {false, 0},
                                     {true, 3},  {true, 3},  {true, 1},  {true, 5},  {true, 0},  {true, 4}};
    std::vector<bool> shown(6, true);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        if (step.show)
            piece->ShowGroup(step.group);
        else
            piece->HideGroup(step.group);
        shown[std::size_t(step.group)] = step.show;
        int drawn = 0;
        for (int g = 0; g < 6; ++g) {
            EXPECT_EQ(piece->IsShown(g), shown[std::size_t(g)]) << "step " << s << " group " << g;
            // Each face group holds two triangles, so drawn is twice the number of shown groups.
            drawn += shown[std::size_t(g)] ? 2 : 0;
        }
        EXPECT_EQ(piece->GetDrawnTriangles(), drawn) << "step " << s;
        EXPECT_EQ(Contents(), original) << "step " << s;
        // The shown groups fill the prefix exactly, the hidden ones the rest.
        for (const auto& g : piece->GetGroups())
            EXPECT_EQ(g.start < drawn * 3, g.start + g.count * 3 <= drawn * 3) << "step " << s;
    }
    // The last six steps show every group again, so all 12 triangles are drawn.
    EXPECT_EQ(piece->GetDrawnTriangles(), 12);
}

TEST_F(Groups, AGroupOutOfRangeChangesNothing)
{
    // Indices below zero or at or past the group count are ignored.
    piece->HideGroup(-1);
    piece->HideGroup(6);
    piece->ShowGroup(1024);
    EXPECT_EQ(piece->GetDrawnTriangles(), 12);
    // Neither id next to 500 names the lone brick, so both break attempts fail and nothing is
    // broken.
    EXPECT_FALSE(part->BreakPiece(499, false));
    EXPECT_FALSE(part->BreakPiece(501, false));
    EXPECT_FALSE(piece->broken);
}

// The hostile model set is written under H before any of its pieces is loaded.
TEST_F(Assembly, HostilePieceMeshesLoadWithAllTheirFacesShown)
{
    ASSERT_TRUE(content::WriteHostileSet(At("H")));
    level->CreateNewBuilding(10, 10, 0);
    // More distinct normals than the grouping table holds: no groups, no partners, all drawn.
    qwParts* ball = Piece("H/piece_many_normals.qmf", "ball");
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->GetPieceCount(), 1);
    // Grouping gives up on this mesh: no groups, and every triangle in the index list is drawn.
    EXPECT_EQ(ball->GetPiece(0)->GetGroupCount(), 0);
    EXPECT_EQ(ball->GetPiece(0)->GetDrawnTriangles(), ball->GetPiece(0)->GetSubset()->GetIndexCount() / 3);
    // A brick with no groups can still be broken.
    EXPECT_TRUE(ball->BreakPiece(500, false));
    // Without normals every face falls into one group.
    qwParts* flat = Piece("H/piece_no_normals.qmf", "flat", "ball", "top", "bottom");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetPiece(0)->GetGroupCount(), 1);
    // The one group holds all 12 triangles, and with nothing partnered all of them are drawn.
    EXPECT_EQ(flat->GetPiece(0)->GetDrawnTriangles(), 12);
}

} // namespace
} // namespace bftest
