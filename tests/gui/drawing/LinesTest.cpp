// Lines and rectangles on the null device: segment quads, storage limits, blending, clipping,
// the rectangle's border bands; device loss; a steady frame's heap use.

#include "gui/core/guiCreator.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"
#include "tests/support/heap/HeapCounter.h"

#include <cmath>

namespace {

using bftest::GuiVertex;

// Fixture that reads vertices from any glyph's storage and parses a layout text, returning its
// root, which is null when reading fails.
class Shapes : public bftest::DrawingTest
{
protected:
    std::vector<GuiVertex> Corners(const guiVertexStorage& storage, std::uint32_t count)
    {
        return scene.Vertices(storage.GetVertexHandle(), count);
    }
    guiGlyph* Read(const std::string& text)
    {
        const gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "t");
        EXPECT_TRUE(result.ok) << result.context.Reason();
        return result.root;
    }
};

TEST_F(Shapes, ASegmentBecomesAQuadAcrossItsDirection)
{
    auto* lines = new guiLines(4, 4.0f);
    ASSERT_TRUE(lines->AddSegment(guiCoord(10, 20), guiCoord(110, 20)));
    window->AddChild(lines);
    scene.RunFrames(1);
    const auto v = Corners(*lines, 4);
    // A 4-pixel-wide horizontal segment is offset by half its width across its direction, to y =
    // 18 and y = 22; unlike the image quad, its corners are not moved by half a pixel.
    const float expected[4][2] = {{10, 18}, {110, 18}, {10, 22}, {110, 22}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 1.0f);
        EXPECT_EQ(v[i].argb, 0xFFFFFFFFu);
    }
    // The indices form the triangles start-top, end-top, start-bottom and start-bottom, end-top,
    // end-bottom.
    EXPECT_EQ(scene.Indices(lines->GetIndexHandle(), 6), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(lines->GetFormat(), 0x44u);
}

TEST_F(Shapes, StorageForFourSegmentsTakesFourAndIgnoresTheFifth)
{
    guiLines lines(4, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines.AddSegment(guiCoord(0, float(i)), guiCoord(10, float(i))));
    // Storage sized for four segments refuses a fifth, and keeps two points for each segment it
    // took: 8 in all.
    EXPECT_FALSE(lines.AddSegment(guiCoord(0, 9), guiCoord(10, 9)));
    EXPECT_EQ(lines.GetPoints().size(), 8u);
}

TEST_F(Shapes, ThreePointsFromAFileDrawOneSegmentWithBlendingOffUntilSetColor)
{
    bftest::LayoutText text;
    text.Section("[Lines]").Line("Color", "1 0 0 0.5").Line("Width", "2").Line("Points", "3");
    // Three points make a single segment; the odd third point is not drawn.
    text.Line("Point", "0 0 0 0").Line("Point", "50 0 50 0").Line("Point", "9 0 9 0");
    bftest::GlyphFields g;
    g.clipMode = 0;
    text.Glyph(g);
    auto* lines = static_cast<guiLines*>(Read(text.Str()));
    ASSERT_NE(lines, nullptr);
    // Although the file's colour has alpha 0.5, the glyph comes back from reading with blending
    // off.
    EXPECT_FALSE(lines->GetMaterial().blend);
    window->AddChild(lines);
    scene.Log().Clear();
    scene.RunFrames(1);
    bool lastPixel = false;
    // Any first-frame SetRenderState line that starts with this prefix sets lastPixel.
    for (const std::string& line : Lines(gfx::Op::SetRenderState))
        lastPixel = lastPixel || line.rfind("SetRenderState 16 0", 0) == 0;
    EXPECT_TRUE(lastPixel);
    scene.Log().Clear();
    scene.RunFrames(1);
    const auto draws = Lines(gfx::Op::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    // A single draw of four vertices whose last field, the primitive count, is 2: one quad.
    EXPECT_NE(draws[0].find(" 0 4 "), std::string::npos) << draws[0];
    EXPECT_EQ(draws[0].substr(draws[0].rfind(' ') + 1), "2") << draws[0];

    // Only SetColor switches blending on or off, following the alpha of the colour it is given.
    lines->SetColor(qwColor(1, 0, 0, 0.5f));
    EXPECT_TRUE(lines->GetMaterial().blend);
    lines->SetColor(qwColor(1, 0, 0, 1));
    EXPECT_FALSE(lines->GetMaterial().blend);
}

TEST_F(Shapes, CornersOutsideTheClipAreSquashedOntoItsEdgeAndZeroLengthStaysFinite)
{
    auto* lines = new guiLines(2, 4.0f);
    // The first segment starts 50 pixels left of the window; the second has zero length, so it has
    // no direction.
    lines->AddSegment(guiCoord(-50, 20), guiCoord(50, 20));
    lines->AddSegment(guiCoord(30, 30), guiCoord(30, 30));
    window->AddChild(lines);
    scene.RunFrames(1);
    const auto v = Corners(*lines, 8);
    // The start corners, 0 and 2, are squashed onto the clip's left edge at x = 0, while the end
    // corner stays at 50.
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 0.0f);
    EXPECT_FLOAT_EQ(v[1].x, 50.0f);
    // All four corners of the zero-length segment collapse onto its point, with no NaN from
    // normalising a zero vector.
    for (int i = 4; i < 8; ++i) {
        EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y));
        EXPECT_FLOAT_EQ(v[i].x, 30.0f);
        EXPECT_FLOAT_EQ(v[i].y, 30.0f);
    }
}

// Lines are placed by their points; the creator's default leaves the asked place and size aside,
// while a rectangle takes both.
TEST_F(Shapes, TheCreatorsDefaultLinesAreEmptyAtTheOriginAndARectangleTakesItsPlace)
{
    // Both glyphs get the same requested place (30, 40) and size (50, 60).
    qwRefPtr<guiGlyph> lines(gui::CreateDefault(guiLines::TypeRecord(), guiCoord(30, 40), guiCoord(50, 60)));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->GetPosition(), guiCoord());
    EXPECT_EQ(lines->GetSize(), guiCoord());
    EXPECT_TRUE(static_cast<guiLines*>(lines.Get())->GetPoints().empty());
    EXPECT_EQ(static_cast<guiLines*>(lines.Get())->GetWidth(), 1.0f);
    qwRefPtr<guiGlyph> rectangle(gui::CreateDefault(guiRectangle::TypeRecord(), guiCoord(30, 40), guiCoord(50, 60)));
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->GetPosition(), guiCoord(30, 40));
    EXPECT_EQ(rectangle->GetSize(), guiCoord(50, 60));
}

TEST_F(Shapes, ARectangleBorderLiesInsideOnAllFourSides)
{
    auto* rect = new guiRectangle(guiCoord(0, 0), guiCoord(100, 50));
    rect->SetBorderWidth(2);
    window->AddChild(rect);
    scene.RunFrames(1);
    ASSERT_NE(rect->GetBorder(), nullptr);
    // Sixteen vertices: four bands of four corners each, in the order top, right, bottom, left.
    const auto v = Corners(*rect->GetBorder(), 16);
    float minY[4], maxY[4], minX[4], maxX[4];
    for (int s = 0; s < 4; ++s) {
        minY[s] = minX[s] = 1e9f;
        maxY[s] = maxX[s] = -1e9f;
        for (int k = 0; k < 4; ++k) {
            minY[s] = std::min(minY[s], v[4 * s + k].y);
            maxY[s] = std::max(maxY[s], v[4 * s + k].y);
            minX[s] = std::min(minX[s], v[4 * s + k].x);
            maxX[s] = std::max(maxX[s], v[4 * s + k].x);
        }
    }
    // Each 2-pixel band lies inside the 100 by 50 rectangle, for example the right band at 98 to
    // 100 and the bottom band at 48 to 50.
    EXPECT_FLOAT_EQ(minY[0], 0);
    EXPECT_FLOAT_EQ(maxY[0], 2);
    EXPECT_FLOAT_EQ(minX[1], 98);
    EXPECT_FLOAT_EQ(maxX[1], 100);
    EXPECT_FLOAT_EQ(minY[2], 48);
    EXPECT_FLOAT_EQ(maxY[2], 50);
    EXPECT_FLOAT_EQ(minX[3], 0);
    EXPECT_FLOAT_EQ(maxX[3], 2);
}

// A rectangle laid out again (resized, or dirtied by its window) keeps its border glyph and its
// storage, redraws it along the new edges and allocates nothing for it.
TEST_F(Shapes, ARectangleLaidOutAgainKeepsItsBorderAlongTheNewEdges)
{
    auto* rect = new guiRectangle(guiCoord(0, 0), guiCoord(100, 50));
    rect->SetBorderWidth(2);
    window->AddChild(rect);
    // Logging is turned off for the whole test, so it cannot add allocations to the count taken at
    // the end.
    scene.Log().SetEnabled(false);
    scene.RunFrames(2);
    guiLines* border = rect->GetBorder();
    ASSERT_NE(border, nullptr);
    const std::size_t children = rect->GetChildCount();
    const std::uint32_t handle = border->GetVertexHandle();

    // After the resize to 60 by 30, the same border glyph, child count and vertex handle must
    // remain, with all four segments rewritten.
    rect->SetSize(guiCoord(60, 30));
    scene.RunFrames(1);
    ASSERT_EQ(rect->GetBorder(), border);
    EXPECT_EQ(rect->GetChildCount(), children);
    EXPECT_EQ(border->GetVertexHandle(), handle);
    EXPECT_EQ(border->GetSegmentsWritten(), 4);
    const auto v = Corners(*border, 16);
    // Returns the smallest and largest value of one axis over a segment's four corners, using a
    // pointer to a member.
    const auto span = [&v](int segment, float GuiVertex::*axis) {
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < 4; ++k) {
            lo = std::min(lo, v[4 * segment + k].*axis);
            hi = std::max(hi, v[4 * segment + k].*axis);
        }
        return std::pair{lo, hi};
    };
    // The right band moves to 60 - 2 = 58 up to 60, and the bottom band to 28 up to 30.
    EXPECT_EQ(span(1, &GuiVertex::x), (std::pair{58.0f, 60.0f}));
    EXPECT_EQ(span(2, &GuiVertex::y), (std::pair{28.0f, 30.0f}));

    // A dirty relayout that keeps the same border must not touch the heap.
    rect->SetDirty(true);
    bftest::HeapCounter::Start();
    scene.RunFrames(1);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
    EXPECT_EQ(rect->GetBorder(), border);
}

TEST_F(Shapes, AnUnfilledRectangleWithoutBorderDrawsNothing)
{
    auto* rect = new guiRectangle(guiCoord(0, 0), guiCoord(100, 50));
    rect->SetFilled(false);
    window->AddChild(rect);
    scene.RunFrames(1);
    scene.Log().Clear();
    scene.RunFrames(1);
    // Only the second frame is logged; neither a fill nor a border is drawn.
    EXPECT_TRUE(Lines(gfx::Op::DrawIndexedPrimitive).empty());
}

// Builds a 60 by 40 rectangle record with border width 3 and colour 0 0 1 1; fill and border are
// written as given, with -1 and no children, or 0 and one lines child.
std::string RectangleRecord(int fill, int border, int children)
{
    bftest::LayoutText text;
    text.Section("[Rectangle]").Line("Filled", "true").Line("FillColor", "1 1 1 1").Line("BorderWidth", "3");
    text.Line("BorderColor", "0 0 1 1").Line("Fill", std::to_string(fill)).Line("Border", std::to_string(border));
    bftest::GlyphFields g;
    g.size[0] = 60;
    g.size[2] = 40;
    g.clipMode = 0;
    g.numChildren = children;
    text.Glyph(g);
    return text.Str();
}

TEST_F(Shapes, ARectangleReadWithoutBorderBuildsItAtTheFirstUpdate)
{
    auto* rect = static_cast<guiRectangle*>(Read(RectangleRecord(-1, -1, 0)));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetBorder(), nullptr);
    window->AddChild(rect);
    scene.RunFrames(1);
    ASSERT_NE(rect->GetBorder(), nullptr);
    // The border that is built takes the record's width of 3 and its colour 0 0 1 1, which is ARGB
    // 0xFF0000FF.
    EXPECT_FLOAT_EQ(rect->GetBorder()->GetWidth(), 3.0f);
    EXPECT_EQ(rect->GetBorder()->GetColor().GetARGB(), 0xFF0000FFu);
}

TEST_F(Shapes, ARectangleRecordRefersOnlyToChildrenOfTheRightKind)
{
    std::string text = RectangleRecord(0, 0, 1);
    text += "[Lines]\nColor 1 1 1 1\nWidth 1\nPoints 0\n";
    bftest::GlyphFields g;
    bftest::LayoutText child("1.11");
    child.Glyph(g);
    // The first line of the child's text is cut off, so only its glyph fields follow the appended
    // lines record.
    text += child.Str().substr(child.Str().find('\n') + 1);
    auto* rect = static_cast<guiRectangle*>(Read(text));
    ASSERT_NE(rect, nullptr);
    rect->AddRef();
    // Child 0 is a lines glyph, so it cannot serve as the fill, but it is taken as the border.
    EXPECT_EQ(rect->GetFill(), nullptr); // child 0 is no image
    EXPECT_NE(rect->GetBorder(), nullptr);
    rect->Release();
}

TEST_F(Shapes, ALostDeviceRebuildsEveryQuadIdentically)
{
    guiImageParams ip;
    ip._Position = guiCoord(5, 6);
    ip._Size = guiCoord(20, 10);
    auto* image = new guiImage(ip);
    guiTextParams tp;
    tp._Text = "Reset";
    tp._Position = guiCoord(40, 40);
    auto* text = new guiText(tp);
    auto* lines = new guiLines(1, 3.0f);
    lines->AddSegment(guiCoord(0, 100), guiCoord(80, 140));
    window->AddChild(image);
    window->AddChild(text);
    window->AddChild(lines);
    scene.RunFrames(1);
    // The text's 20 vertices are four for each of the five characters of "Reset".
    const auto before = std::make_tuple(scene.Vertices(image->GetStorage().GetVertexHandle(), 4),
                                        scene.Vertices(text->GetStorage().GetVertexHandle(), 20),
                                        scene.Vertices(lines->GetVertexHandle(), 4));
    gfx::TestControl* control = scene.Device()->GetTestControl();
    // The device is lost, checked while reset is refused, then allowed to reset and checked again
    // before the next frame rebuilds the buffers.
    control->SimulateLoss();
    scene.Graphics().CheckDevice();
    control->AllowReset();
    scene.Graphics().CheckDevice();
    scene.RunFrames(1);
    const auto after = std::make_tuple(scene.Vertices(image->GetStorage().GetVertexHandle(), 4),
                                       scene.Vertices(text->GetStorage().GetVertexHandle(), 20),
                                       scene.Vertices(lines->GetVertexHandle(), 4));
    const auto same = [](const std::vector<GuiVertex>& a, const std::vector<GuiVertex>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i], &b[i], sizeof(GuiVertex)) != 0)
                return false;
        return true;
    };
    EXPECT_FALSE(std::get<0>(after).empty());
    EXPECT_TRUE(same(std::get<0>(before), std::get<0>(after)));
    EXPECT_TRUE(same(std::get<1>(before), std::get<1>(after)));
    EXPECT_TRUE(same(std::get<2>(before), std::get<2>(after)));
}

TEST_F(Shapes, ASteadyFrameAllocatesNothing)
{
    for (int i = 0; i < 200; ++i) {
        guiImageParams ip;
        // 200 images 40 pixels apart, 20 to a row over 10 rows.
        ip._Position = guiCoord(float(i % 20) * 40, float(i / 20) * 40);
        ip._Size = guiCoord(30, 30);
        window->AddChild(new guiImage(ip));
    }
    for (int i = 0; i < 50; ++i) {
        guiTextParams tp;
        tp._Text = "twenty characters...";
        tp._Position = guiCoord(float(i % 5) * 160, 450 + float(i / 5) * 14);
        window->AddChild(new guiText(tp));
    }
    for (int i = 0; i < 20; ++i) {
        auto* lines = new guiLines(1, 1.0f);
        lines->AddSegment(guiCoord(0, float(i)), guiCoord(800, float(i)));
        window->AddChild(lines);
    }
    // Three warm-up frames with logging off let every buffer reach its steady size, so the counted
    // fourth frame must make no allocation.
    scene.Log().SetEnabled(false);
    scene.RunFrames(3);
    bftest::HeapCounter::Start();
    scene.RunFrames(1);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

} // namespace
