// The load mound of a scoop: the grid and mound a fill generates, the grid's limits and bad
// outlines, resampling between grids, the morph between fills, and the lump a level hangs under a
// scoop's node.

#include <cmath>
#include <limits>
#include <string>

#include "render/frame/qwMaterial.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"
#include "tests/world/dirt/DirtFixture.h"
#include "world/dirt/DirtLump.h"

namespace bftest {
namespace {

using Layer = DirtLump::Layer;

// A load surface of side lengths |m| along x and |h| along z at y = 0, the same empty and full.
LoadOutline Rectangle(float m, float h)
{
    // Each corner appears twice in a row, so the empty and full outlines coincide. With m or h at
    // 0 the outline collapses to a line, which the bad-outline test relies on.
    const qwVector3 c0{0, 0, 0}, c1{m, 0, 0}, c2{m, 0, h}, c3{0, 0, h};
    return {c0, c0, c1, c1, c2, c2, c3, c3};
}

// The mound of the tests: the ellipse spans the whole surface and stands 0.5 m high.
ScooperSettings Settings(float spacing)
{
    // The empty and full values are equal, so every fill yields the same ellipse and height. An
    // extent of 1.0 gives half axes of half each side: 0.78 and 1.28 on the 1.56 by 2.56 surface.
    // A height of 0.5 gives H^2 = 0.25 in the lift formula below.
    ScooperSettings s;
    s.gridSpacing = spacing;
    s.firstExtentEmpty = s.firstExtentFull = 1.0f;
    s.secondExtentEmpty = s.secondExtentFull = 1.0f;
    s.moundHeightEmpty = s.moundHeightFull = 0.5f;
    return s;
}

// Checks every float of position, normal, colour and uv. Bad outlines and settings must still
// leave only finite numbers in a layer.
bool Finite(const DirtLump::Vertex& v)
{
    for (float f : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.colour.r,
                    v.colour.g, v.colour.b, v.colour.a, v.uv.x, v.uv.y})
        if (!std::isfinite(f))
            return false;
    return true;
}

// Compares component by component so a failure names the axis, with `what` naming the vertex.
void ExpectNear(const qwVector3& a, const qwVector3& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Holds at most one lump, with the single reference taken in Make. TearDown releases it before the
// base fixture's own teardown runs.
class DirtLumpTest : public DirtTest
{
protected:
    void TearDown() override
    {
        Drop();
        DirtTest::TearDown();
    }

    // Drops any earlier lump first, so a test that loops over cases never holds two. Retain takes
    // the reference that Drop later gives back. CreateTree and Initialise run in this order before
    // any fill is set.
    DirtLump& Make(const LoadOutline& outline, const ScooperSettings& settings)
    {
        Drop();
        lump = new DirtLump(outline, settings);
        lump->Retain();
        lump->CreateTree();
        lump->Initialise("");
        return *lump;
    }

    // Updates of dt until the time is spent.
    void Run(float seconds, float dt = 1.0f / 30.0f)
    {
        // The float accumulation gives about seconds / dt updates, for example about 60 for 2 s at
        // 1/30 s. Rounding can add or remove one, so callers check only states that a single extra
        // frame cannot change.
        for (float t = 0.0f; t < seconds; t += dt)
            lump->Update(dt);
    }

    void Drop()
    {
        // Does nothing when no lump is held, so TearDown and Make can call it in any state.
        if (lump)
            lump->Release();
        lump = nullptr;
    }

    DirtLump* lump = nullptr; // one reference
};

// The row count follows |h| along z and the column count follows |m| along x. Triangles are 2 x
// (rows - 1) x (columns - 1) = 2 x 19 x 11 = 418, and they all sit in one subset.
TEST_F(DirtLumpTest, AFillMakesTheGridAndTheMoundInsideTheEllipse)
{
    // |h| = 2.56, |m| = 1.56, spacing 0.125: 20 rows of 12.
    DirtLump& l = Make(Rectangle(1.56f, 2.56f), Settings(0.125f));
    l.SetFill(0.5f);
    const Layer& t = l.GetTarget();
    ASSERT_EQ(t.rows, 20);
    ASSERT_EQ(t.columns, 12);
    EXPECT_EQ(t.TriangleCount(), 418);
    EXPECT_FALSE(t.flat);
    ASSERT_EQ(l.GetSubsetCount(), 1);
    EXPECT_EQ(l.GetSubset(0)->GetTriangleCount(), 418);

    int lifted = 0;
    for (int r = 0; r < t.rows; ++r)
        for (int k = 0; k < t.columns; ++k) {
            // Vertices are stored row-major: index = row x columns + column.
            const DirtLump::Vertex& v = t.vertices[size_t(r * t.columns + k)];
            const std::string at = std::to_string(r) + "," + std::to_string(k);
            // Dividing by columns - 1 and rows - 1 puts the last vertex on the far edge. Positions
            // are spread evenly over the side rather than placed at the spacing: x = u x 1.56.
            const float u = float(k) / 11.0f, s = float(r) / 19.0f;
            // Moved only along the surface normal (up).
            EXPECT_NEAR(v.position.x, u * 1.56f, 1e-5f) << at;
            EXPECT_NEAR(v.position.z, s * 2.56f, 1e-5f) << at;
            // The uv is the grid index times the spacing, not the normalised position, so the
            // texture repeats at the grid spacing. uv.x follows the row and uv.y the column.
            EXPECT_FLOAT_EQ(v.uv.x, float(r) * 0.125f) << at;
            EXPECT_FLOAT_EQ(v.uv.y, float(k) * 0.125f) << at;
            EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f) << at;
            // Lit from the side the mound rises to, the side its triangles are shown from.
            EXPECT_GT(v.normal.y, 0.3f) << at;
            // Border vertices are pinned flat at y = 0, grey 0 and opaque, whatever the ellipse
            // covers.
            if (r == 0 || k == 0 || r == 19 || k == 11) {
                EXPECT_EQ(v.position.y, 0.0f) << at;
                EXPECT_EQ(v.colour.r, 0.0f) << at;
                EXPECT_EQ(v.colour.a, 1.0f) << at;
                continue;
            }
            // e is the squared ellipse distance with half axes 0.78 and 1.28. For r = 10, k = 6:
            // du = 0.0709 and dt = 0.0674, so e is about 0.011. The lift is then sqrt(0.989 x
            // 0.25), about 0.497 before jitter.
            const float du = (u - 0.5f) * 1.56f, dt = (s - 0.5f) * 2.56f;
            const float e = du * du / (0.78f * 0.78f) + dt * dt / (1.28f * 1.28f);
            if (e < 1.0f) {
                // Lifted by sqrt((1 - e) H^2) with a jitter s below 0.75 x spacing, coloured 1 + s.
                const float jitter = v.position.y - std::sqrt((1.0f - e) * 0.25f);
                EXPECT_LT(std::fabs(jitter), 0.75f * 0.125f + 1e-5f) << at;
                EXPECT_NEAR(v.colour.r, 1.0f + jitter, 1e-4f) << at;
                EXPECT_EQ(v.colour.a, 1.0f) << at;
                ++lifted;
            } else {
                EXPECT_EQ(v.position.y, 0.0f) << at;
                // Outside the ellipse the vertex stays flat and its grey falls as 2 - e, reaching
                // 0 at e >= 2. For example, e = 1.5 gives 0.5.
                EXPECT_NEAR(v.colour.r, std::max(2.0f - e, 0.0f), 1e-4f) << at;
            }
        }
    // More than 100 of the 18 x 10 = 180 interior vertices must rise. This keeps the ellipse
    // branch from passing with almost no vertices in it.
    EXPECT_GT(lifted, 100);
}

// A new lump is hidden. A fill of 0 makes every vertex colour zero in all four channels, and two
// seconds of updates do not show it.
TEST_F(DirtLumpTest, AnEmptyScoopIsTransparentAndHidden)
{
    DirtLump& l = Make(Rectangle(1.56f, 2.56f), Settings(0.125f));
    EXPECT_FALSE(l.IsShown());
    l.SetFill(0.0f);
    const Layer& t = l.GetTarget();
    for (int i = 0; i < t.rows * t.columns; ++i) {
        const qwColorRGBA& c = t.vertices[size_t(i)].colour;
        EXPECT_EQ(c.r + c.g + c.b + c.a, 0.0f) << i;
    }
    Run(2.0f);
    EXPECT_FALSE(l.IsShown());
}

// Half axes of 0.3 m on a 2 m square. Vertex (1,1) lies about 0.9 m from the centre on each axis,
// so e is near 18, well past the fade limit of 2.
TEST_F(DirtLumpTest, OutsideTheEllipseGreyFadesAndWithTheFadeFlagGoesTransparent)
{
    ScooperSettings s = Settings(0.1f);
    s.firstExtentEmpty = s.firstExtentFull = 0.3f;
    s.secondExtentEmpty = s.secondExtentFull = 0.3f;
    for (bool fade : {false, true}) {
        s.fade = fade;
        DirtLump& l = Make(Rectangle(2.0f, 2.0f), s);
        l.SetFill(1.0f);
        const Layer& t = l.GetTarget();
        // An interior corner vertex lies far outside the small ellipse: e > 2.
        const DirtLump::Vertex& v = t.vertices[size_t(1 * t.columns + 1)];
        EXPECT_EQ(v.colour.r, 0.0f);
        // The fade flag changes only alpha; grey is already 0 both times.
        EXPECT_EQ(v.colour.a, fade ? 0.0f : 1.0f) << fade;
    }
}

// When rows is 0, the case checks only the limits and not an exact size.
struct GridCase
{
    float m, h, spacing;
    int rows, columns;
    float border; // grey of the border vertices
};

class DirtLumpGridTest : public DirtLumpTest, public ::testing::WithParamInterface<GridCase>
{
};

// Whatever the sizes and spacing, the grid must fit kMaxVertices and kMaxTriangles and keep at
// least 2 x 2 vertices. All numbers must be finite, and corner vertex 0 must be opaque with the
// border grey.
TEST_P(DirtLumpGridTest, TheGridStaysWithinTheMeshesRoom)
{
    const GridCase& c = GetParam();
    DirtLump& l = Make(Rectangle(c.m, c.h), Settings(c.spacing));
    l.SetFill(1.0f);
    const Layer& t = l.GetTarget();
    if (c.rows > 0) {
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(t.columns, c.columns);
    }
    EXPECT_LE(t.rows * t.columns, DirtLump::kMaxVertices);
    EXPECT_LE(t.TriangleCount(), DirtLump::kMaxTriangles);
    EXPECT_GE(t.rows, 2);
    EXPECT_GE(t.columns, 2);
    for (int i = 0; i < t.rows * t.columns; ++i)
        ASSERT_TRUE(Finite(t.vertices[size_t(i)])) << i;
    EXPECT_EQ(t.vertices[0].colour.r, c.border);
    EXPECT_EQ(t.vertices[0].colour.a, 1.0f);
}

// In the 1e6 case, a spacing of 0.1 asks for about 1e7 vertices per side, so the grid must be
// coarsened to fit. Spacings of 0, -3 and NaN all give the 10 x 10 grid that 0.1 gives on a 1 m
// square.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirtLumpGridTest,
    ::testing::Values(GridCase{1.56f, 2.56f, 0.125f, 20, 12, 0.0f},
                      // Two rows: the border is mid grey.
                      GridCase{1.0f, 0.15f, 0.1f, 2, 10, 0.5f}, GridCase{0.15f, 1.0f, 0.1f, 10, 2, 0.0f},
                      // Too fine for the room: made coarser.
                      GridCase{10.0f, 10.0f, 0.1f, 0, 0, 0.0f}, GridCase{50.0f, 0.1f, 0.01f, 0, 0, 0.5f},
                      GridCase{1e6f, 1e6f, 0.1f, 0, 0, 0.0f},
                      // Spacing at or below 0 (or not a number) is 0.1.
                      GridCase{1.0f, 1.0f, 0.0f, 10, 10, 0.0f}, GridCase{1.0f, 1.0f, -3.0f, 10, 10, 0.0f},
                      GridCase{1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), 10, 10, 0.0f}));

// Each case is filled to 0, 0.5 and 1 with a second of updates after each fill, and the displayed
// layer must stay finite. Degenerate or non-finite outlines keep the lump hidden. Negative extents
// and height, and default settings, still show it.
TEST_F(DirtLumpTest, ABadOutlineOrMoundMakesNoNumbersThatAreNotAndStaysHidden)
{
    ScooperSettings negative = Settings(0.1f);
    negative.firstExtentFull = -2.0f;
    negative.moundHeightFull = -1.0f;
    struct Case
    {
        const char* name;
        LoadOutline outline;
        ScooperSettings settings;
        bool shown;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no edge points", LoadOutline{}, Settings(0.1f), false},
        {"a line", Rectangle(1.0f, 0.0f), Settings(0.1f), false},
        {"not a number", LoadOutline{qwVector3{nan, 0, 0}}, Settings(0.1f), false},
        {"negative extents and height", Rectangle(1.0f, 1.0f), negative, true},
        {"the default settings", Rectangle(1.0f, 1.0f), ScooperSettings{}, true},
    };
    for (const Case& c : cases) {
        DirtLump& l = Make(c.outline, c.settings);
        for (float fill : {0.0f, 0.5f, 1.0f}) {
            l.SetFill(fill);
            Run(1.0f);
            const Layer& d = l.GetDisplayed();
            for (int i = 0; i < d.rows * d.columns; ++i)
                ASSERT_TRUE(Finite(d.vertices[size_t(i)])) << c.name << " at " << i;
        }
        EXPECT_EQ(l.IsShown(), c.shown) << c.name;
        // Compared as std::string because c.name is a const char*, and == on it would compare
        // pointers.
        if (c.name == std::string("negative extents and height")) {
            // Taken as 0: a flat surface, no mound.
            const Layer& t = l.GetTarget();
            for (int i = 0; i < t.rows * t.columns; ++i)
                EXPECT_EQ(t.vertices[size_t(i)].position.y, 0.0f) << i;
        }
    }
}

// Marks each vertex of a layer with its own row and column.
Layer Marked(int rows, int columns)
{
    // The vertex array is sized to kMaxVertices like a real layer. Each position stores the
    // vertex's own row in x and column in y, so a resampled target shows which source vertex it
    // copied.
    Layer layer;
    layer.vertices.resize(DirtLump::kMaxVertices);
    layer.rows = rows;
    layer.columns = columns;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k)
            layer.vertices[size_t(r * columns + k)].position = {float(r), float(k), 0.0f};
    return layer;
}

TEST(DirtLumpResampleTest, TheSmallerGridIsCentredAndItsEdgesRepeat)
{
    struct Case
    {
        int fromRows, fromColumns, toRows, toColumns;
    };
    // The cases cover growing, shrinking, the same size, and the smallest 2 x 2 source spread over
    // 3 x 9.
    for (const Case& c : {Case{12, 7, 25, 15}, Case{25, 15, 12, 7}, Case{12, 7, 12, 7}, Case{2, 2, 3, 9}}) {
        const Layer from = Marked(c.fromRows, c.fromColumns);
        Layer to = Marked(c.toRows, c.toColumns);
        DirtLump::Resample(from, to);
        // Integer division halves the size difference, truncating toward zero. Going from 12 to 25
        // rows shifts by 6 and from 7 to 15 columns by 4. Going from 25 to 12 rows shifts by -6
        // and from 15 to 7 columns by -4.
        const int rowShift = (c.toRows - c.fromRows) / 2, columnShift = (c.toColumns - c.fromColumns) / 2;
        for (int r = 0; r < c.toRows; ++r)
            for (int k = 0; k < c.toColumns; ++k) {
                const qwVector3& p = to.vertices[size_t(r * c.toColumns + k)].position;
                const std::string at = std::to_string(c.fromRows) + "->" + std::to_string(c.toRows) + " at " +
                                       std::to_string(r) + "," + std::to_string(k);
                // The clamp repeats the first or last source row or column wherever the shifted
                // index falls outside the source.
                EXPECT_EQ(p.x, float(std::clamp(r - rowShift, 0, c.fromRows - 1))) << at;
                EXPECT_EQ(p.y, float(std::clamp(k - columnShift, 0, c.fromColumns - 1))) << at;
            }
    }
    // Spelled out for the larger target: rows 0..6 repeat the first source row, 6..17 are rows
    // 0..11, 17..24 repeat the last; a smaller target takes the middle of the source.
    const Layer small = Marked(12, 7);
    Layer large = Marked(25, 15);
    DirtLump::Resample(small, large);
    EXPECT_EQ(large.vertices[0].position.x, 0.0f);
    // Row 6, column 4 minus the shifts (6, 4) gives source (0,0). Row 7, column 5 gives (1,1). Row
    // 24 gives 18, which is clamped to the last source row, 11.
    EXPECT_EQ(large.vertices[size_t(6 * 15 + 4)].position.x, 0.0f);
    EXPECT_EQ(large.vertices[size_t(6 * 15 + 4)].position.y, 0.0f);
    EXPECT_EQ(large.vertices[size_t(7 * 15 + 5)].position.x, 1.0f);
    EXPECT_EQ(large.vertices[size_t(24 * 15 + 14)].position.x, 11.0f);
    Layer smaller = Marked(12, 7);
    DirtLump::Resample(Marked(25, 15), smaller);
    // Shrinking reads from the middle: target (0,0) minus shifts (-6, -4) gives source (6,4).
    EXPECT_EQ(smaller.vertices[0].position.x, 6.0f);
    EXPECT_EQ(smaller.vertices[0].position.y, 4.0f);
}

TEST_F(DirtLumpTest, TheShownMoundMorphsToTheNewFill)
{
    DirtLump& l = Make(Rectangle(1.56f, 2.56f), Settings(0.125f));
    l.SetFill(0.5f);
    // Both layers are copied so the expected Lerp uses them as they stood when the morph began.
    const Layer previous = l.GetPrevious();
    const Layer target = l.GetTarget();
    float T = 0.0f;
    for (int frame = 0; frame < 5; ++frame) {
        // After each 0.1 s frame the displayed layer is Lerp(previous, target, kMorphRate x T).
        // After five frames T is 0.5 s, and the morph is still running and shown.
        l.Update(0.1f);
        T += 0.1f;
        EXPECT_TRUE(l.IsShown());
        EXPECT_TRUE(l.IsMorphing());
        const Layer& d = l.GetDisplayed();
        for (int i = 0; i < d.rows * d.columns; ++i)
            ExpectNear(d.vertices[size_t(i)].position,
                       Lerp(previous.vertices[size_t(i)].position, target.vertices[size_t(i)].position,
                            DirtLump::kMorphRate * T),
                       1e-4f, std::to_string(i));
    }
    // The morph ends after 1 / 1.33 s on the target itself.
    l.Update(0.3f);
    // With the existing 1.33 rate, 0.8 s in total gives a factor above 1. Morph time stops at
    // exactly 1.0, and the displayed positions equal the target's bit for bit.
    EXPECT_FALSE(l.IsMorphing());
    EXPECT_EQ(l.GetMorphTime(), 1.0f);
    for (int i = 0; i < target.rows * target.columns; ++i)
        EXPECT_EQ(l.GetDisplayed().vertices[size_t(i)].position, target.vertices[size_t(i)].position) << i;

    // Emptied, the mound sinks and is hidden when the morph ends.
    l.SetFill(0.0f);
    // After 0.5 s the emptied mound is still morphing and so still shown. The further 0.3 s ends
    // the morph, and an empty target hides it.
    l.Update(0.5f);
    EXPECT_TRUE(l.IsShown());
    l.Update(0.3f);
    EXPECT_FALSE(l.IsShown());
}

TEST_F(DirtLumpTest, ANewFillMidMorphStartsFromTheShownMound)
{
    DirtLump& l = Make(Rectangle(1.56f, 2.56f), Settings(0.125f));
    l.SetFill(1.0f);
    // At 0.3 s the morph to fill 1 is still under way, so the displayed layer lies between
    // previous and target.
    Run(0.3f);
    // Copied because the displayed layer keeps changing after SetFill.
    const Layer shown = l.GetDisplayed();
    // Same outline, same grid: the new morph starts exactly where the old one stood.
    l.SetFill(0.3f);
    ASSERT_EQ(l.GetPrevious().rows, shown.rows);
    for (int i = 0; i < shown.rows * shown.columns; ++i)
        EXPECT_EQ(l.GetPrevious().vertices[size_t(i)].position, shown.vertices[size_t(i)].position) << i;
    // No vertex moves by more than one frame's step of the morph.
    const float dt = 1.0f / 30.0f;
    Layer before = l.GetDisplayed();
    // Each frame may move a vertex by at most its whole path times kMorphRate x dt. Any jump from
    // restarting elsewhere would break this bound.
    while (l.IsMorphing()) {
        l.Update(dt);
        const Layer& now = l.GetDisplayed();
        for (int i = 0; i < now.rows * now.columns; ++i) {
            const qwVector3 step =
                l.GetTarget().vertices[size_t(i)].position - l.GetPrevious().vertices[size_t(i)].position;
            EXPECT_LE((now.vertices[size_t(i)].position - before.vertices[size_t(i)].position).Length(),
                      step.Length() * DirtLump::kMorphRate * dt + 1e-5f)
                << i;
        }
        // Copied again so the next frame's step is measured from this frame's layer.
        before = now;
    }
}

TEST_F(DirtLumpTest, TheSceneUpdatePassMorphsIt)
{
    DirtLump& l = Make(Rectangle(1.0f, 1.0f), Settings(0.1f));
    l.SetFill(1.0f);
    qwUpdateContext ctx;
    // A one-second frame exceeds the morph duration at the 1.33 rate. The morph must therefore
    // finish in the single UpdateTree pass, which shows that the scene pass reaches the lump's own
    // update.
    ctx.frameTime = 1.0f;
    l.UpdateTree(ctx);
    EXPECT_FALSE(l.IsMorphing());
    EXPECT_TRUE(l.IsShown());
}

TEST_F(DirtLumpTest, ALevelHangsTheLumpUnderTheNodeWithTheGroundsDirt)
{
    // Writes a uniform-colour overlay bitmap, which the level's terrain takes as its overlay.
    dir.Write("overlay.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x604020u; }));
    ASSERT_TRUE(level->AddTerrain("height.bmp", 64, 10, 64, "", "detail.bmp", 1, 3, "overlay.bmp"));
    auto* node = new qw3DObject();
    node->Retain();
    // CreateDirtLump must make a DirtLump, hang it as the node's only child, and leave it hidden
    // until a fill is set.
    ScooperLoadMesh* mesh = CreateDirtLump(*level, node, Rectangle(1.0f, 1.0f), Settings(0.1f));
    ASSERT_NE(mesh, nullptr);
    auto* lump = dynamic_cast<DirtLump*>(mesh);
    ASSERT_NE(lump, nullptr);
    ASSERT_EQ(node->GetChildCount(), 1u);
    EXPECT_EQ(node->GetChild(0), lump);
    EXPECT_FALSE(mesh->IsShown());

    ASSERT_EQ(lump->GetSubsetCount(), 1);
    // The material is lit and alpha-blended with sorting, and has one stage. That stage modulates
    // with the terrain overlay texture and repeats it in both directions.
    qwMaterial& m = lump->GetSubset(0)->GetMaterial();
    EXPECT_TRUE(m.lighting);
    EXPECT_TRUE(m.blend);
    EXPECT_TRUE(m.sorted); // no alpha test
    EXPECT_EQ(m.blendMode, 0);
    ASSERT_EQ(m.GetStageCount(), 1u);
    const qwTextureStage& stage = *m.GetStage(0);
    ASSERT_NE(stage.texture, nullptr);
    EXPECT_NE(stage.texture->GetName().find("overlay"), std::string::npos);
    EXPECT_EQ(stage.filter, 1);
    EXPECT_EQ(stage.kind, qwTextureStage::Modulate);
    EXPECT_EQ(stage.texCoordSet, 0);
    EXPECT_FALSE(stage.clampU || stage.clampV);

    // Detach removes the lump from the node. The test then gives up the one reference it took on
    // the node.
    mesh->Detach();
    EXPECT_EQ(node->GetChildCount(), 0u);
    node->Release();
}

} // namespace
} // namespace bftest
