// Images on the null device: size from the texture, margins, blending switches, the written quad,
// clipping with the texture range, alpha hit tests, records.

#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "render/frame/qwMaterial.h"
#include "render/textures/qwTexture.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <cmath>
#include <sstream>

namespace {

using bftest::GuiVertex;

// Fixture whose Add hands each new image to the full-screen window as a child and returns the raw
// pointer so the test can inspect it.
class Image : public bftest::DrawingTest
{
protected:
    guiImage* Add(const guiImageParams& params)
    {
        auto* image = new guiImage(params);
        window->AddChild(image);
        return image;
    }
    std::vector<GuiVertex> Quad(const guiImage& image)
    {
        // Reads exactly four vertices at the image's vertex handle; the tests call it only after
        // RunFrames, once the quad has been written.
        return scene.Vertices(image.GetStorage().GetVertexHandle(), 4);
    }
};

TEST_F(Image, SizeComesFromTheTextureOnlyWhenNoneIsGiven)
{
    guiImageParams params;
    // With no size given, the image takes its size from the 64 by 32 texture.
    params._Filename = WriteTga("wide.tga", 64, 32);
    guiImage* natural = Add(params);
    EXPECT_EQ(natural->ToPixels(natural->GetSize()), (gui::Point{64, 32}));
    EXPECT_EQ(natural->GetTextureSize(), (gui::Point{64, 32}));

    params._Size = guiCoord(100, 50);
    guiImage* stretched = Add(params);
    EXPECT_EQ(stretched->ToPixels(stretched->GetSize()), (gui::Point{100, 50}));

    // A margin of 4 on each side makes the glyph 100 + 2 * 4 = 108 by 50 + 2 * 4 = 58, while the
    // record still reports the 100 by 50 it was given.
    params._BufferWidth = guiCoord(4, 4);
    params._Position = guiCoord(200, 100);
    guiImage* framed = Add(params);
    EXPECT_EQ(framed->ToPixels(framed->GetSize()), (gui::Point{108, 58}));
    EXPECT_EQ(framed->GetParams()._Size, guiCoord(100, 50));
    scene.RunFrames(1);
    // The quad starts inside the margin and half a pixel up: left 200 + 4 - 0.5 = 203.5, right
    // 203.5 + 100 = 303.5, top 100 + 4 - 0.5 = 103.5, bottom 153.5.
    const auto v = Quad(*framed);
    EXPECT_FLOAT_EQ(v[0].x, 203.5f);
    EXPECT_FLOAT_EQ(v[0].y, 103.5f);
    EXPECT_FLOAT_EQ(v[1].x, 303.5f);
    EXPECT_FLOAT_EQ(v[1].y, 153.5f);
}

// The record keeps what was given: a size without margin goes back as it came, relative parts
// included, and a margin that could not be taken off the size again (not finite, past the pixel
// limit, or relative to an owner) is dropped, so a saved layout reads back to the same record.
TEST_F(Image, TheRecordGivesBackTheSizeItWasGivenAndDropsAMarginItCannotTakeOff)
{
    guiImageParams params;
    // A size with non-zero relative parts; the record must hand it back unchanged.
    const guiCoord relative(0.5f, 1, 20.0f, 0);
    params._Size = relative;
    EXPECT_EQ(Add(params)->GetParams()._Size, relative);

    params._Size = guiCoord(100, 50);
    // The four margins are not finite, past the pixel limit in either direction, or carry a
    // relative part; each one is dropped to an empty coordinate and leaves the 100 by 50 size
    // untouched.
    for (const guiCoord margin :
         {guiCoord(std::nanf(""), 0), guiCoord(0, 1e9f), guiCoord(-1e9f, 0), guiCoord(0.1f, 64, 0, 64)}) {
        params._BufferWidth = margin;
        guiImage* image = Add(params);
        EXPECT_EQ(image->GetParams()._BufferWidth, guiCoord());
        EXPECT_EQ(image->GetParams()._Size, guiCoord(100, 50));
        EXPECT_EQ(image->ToPixels(image->GetSize()), (gui::Point{100, 50}));
    }
}

TEST_F(Image, AMissingFileLeavesAnUntexturedQuadOfItsSize)
{
    guiImageParams params;
    params._Filename = (dir.Path() / "nowhere.tga").string();
    params._Size = guiCoord(30, 20);
    guiImage* image = Add(params);
    // A file that cannot be loaded leaves no texture, and the given size still holds.
    EXPECT_EQ(image->GetMaterial().GetTexture(0), nullptr);
    EXPECT_EQ(image->ToPixels(image->GetSize()), (gui::Point{30, 20}));
    scene.RunFrames(1);
    // The right edge is 0 + 30 - 0.5 = 29.5.
    EXPECT_EQ(Quad(*image)[1].x, 29.5f);
}

TEST_F(Image, ATranslucentColourSwitchesBlendingOnAndSetAlphaOff)
{
    guiImage* image = Add(guiImageParams{});
    // A default image starts with alpha off; an alpha of 0.5 in the colour turns on both the alpha
    // flag and the material's blend.
    EXPECT_FALSE(image->GetAlpha());
    image->SetColor(qwColor(1, 1, 1, 0.5f));
    EXPECT_TRUE(image->GetAlpha());
    EXPECT_TRUE(image->GetMaterial().blend);
    // SetAlpha(false) turns both off again, even though the colour is still translucent.
    image->SetAlpha(false);
    EXPECT_FALSE(image->GetAlpha());
    EXPECT_FALSE(image->GetMaterial().blend);
}

TEST_F(Image, TheQuadRunsTopLeftBottomRightBottomLeftTopRightHalfAPixelUp)
{
    guiImageParams params;
    params._Filename = WriteTga("icon.tga", 64, 32);
    params._Position = guiCoord(10, 10);
    params._ForeColor = qwColor(1, 0, 0, 1);
    guiImage* image = Add(params);
    scene.RunFrames(1);
    float l = 0, t = 0, r = 1, b = 1;
    // The texture reports its own range; when it is not on a page, the quad is expected to use the
    // full 0 to 1 range instead.
    image->GetMaterial().GetTexture(0)->GetTexCoords(l, t, r, b);
    if (!image->GetMaterial().GetTexture(0)->IsOnPage()) {
        l = t = 0;
        r = b = 1;
    }
    const auto v = Quad(*image);
    // Corners in the order top-left, bottom-right, bottom-left, top-right; the 64 by 32 texture at
    // (10, 10) gives 9.5 to 73.5 across and 9.5 to 41.5 down.
    const float expected[4][4] = {{9.5f, 9.5f, l, t}, {73.5f, 41.5f, r, b}, {9.5f, 41.5f, l, b}, {73.5f, 9.5f, r, t}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].z, 1.0f);
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
        EXPECT_EQ(v[i].argb, 0xFFFF0000u);
    }
    // Two triangles: top-left, bottom-right, bottom-left, then top-left, top-right, bottom-right.
    EXPECT_EQ(scene.Indices(image->GetStorage().GetIndexHandle(), 6), (std::vector<std::uint16_t>{0, 1, 2, 0, 3, 1}));
}

TEST_F(Image, HalfOutsideTheClipDrawsTheVisibleHalfWithHalfTheTextureRange)
{
    guiImageParams params;
    params._Size = guiCoord(64, 32);
    // Of the 64 pixels across, 32 lie left of the window at x = 0.
    params._Position = guiCoord(-32, 100);
    guiImage* image = Add(params);
    image->SetTexCoords(1, 1);
    scene.RunFrames(1);
    const auto v = Quad(*image);
    // The visible half runs from 0 - 0.5 to 32 - 0.5, and its u range shrinks to the same half,
    // 0.5 to 1; v stays whole.
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[1].x, 31.5f);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[1].v, 1.0f);
    EXPECT_FALSE(image->IsCulled());
}

// A width or height of zero or less.
struct EmptyCase
{
    float width, height;
};

class ImageEmpty : public Image, public ::testing::WithParamInterface<EmptyCase>
{
};

TEST_P(ImageEmpty, AnImageOfNoAreaIsCulledAndNotDrawn)
{
    guiImageParams params;
    params._Size = guiCoord(GetParam().width, GetParam().height);
    params._Position = guiCoord(10, 10);
    guiImage* image = Add(params);
    // The log is cleared after the first frame, so only the second frame's draws are counted.
    scene.RunFrames(1);
    scene.Log().Clear();
    scene.RunFrames(1);
    EXPECT_TRUE(image->IsCulled());
    EXPECT_TRUE(Lines(gfx::Op::DrawIndexedPrimitive).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageEmpty,
                         ::testing::Values(EmptyCase{0, 10}, EmptyCase{10, 0}, EmptyCase{-5, 10}, EmptyCase{10, -1}));

TEST_F(Image, OffTheScreenAnImageIsCulled)
{
    guiImageParams params;
    params._Size = guiCoord(10, 10);
    // x = 900 is past the 800-pixel window.
    params._Position = guiCoord(900, 10);
    guiImage* image = Add(params);
    scene.RunFrames(1);
    EXPECT_TRUE(image->IsCulled());
}

TEST_F(Image, AlphaHitTestingMissesTransparentTexels)
{
    guiImageParams params;
    // A 16 by 16 texture whose left eight columns have alpha 0, placed at (100, 100).
    params._Filename = WriteTga("half.tga", 16, 16, true);
    params._Position = guiCoord(100, 100);
    params._AlphaHitTesting = true;
    guiImage* image = Add(params);
    scene.RunFrames(1);
    guiWidget* out = nullptr;
    // x = 102 is texel column 2, which is transparent, so it misses; x = 112 is column 12, which
    // is opaque, so it hits; x = 130 lies past the 16 pixels and misses either way.
    EXPECT_FALSE(image->HitTest({102, 108}, out));
    EXPECT_TRUE(image->HitTest({112, 108}, out));
    EXPECT_FALSE(image->HitTest({130, 108}, out));
    image->SetAlphaHitTesting(false);
    EXPECT_TRUE(image->HitTest({102, 108}, out));
}

TEST_F(Image, SameTexCoordsLeaveTheImageClean)
{
    guiImage* image = Add(guiImageParams{});
    scene.RunFrames(1);
    ASSERT_FALSE(image->IsDirty());
    // (1, 1) matches the current coordinates, so the image stays clean; 0.5 differs and marks it
    // dirty.
    image->SetTexCoords(1, 1);
    EXPECT_FALSE(image->IsDirty());
    image->SetTexCoords(0.5f, 1);
    EXPECT_TRUE(image->IsDirty());
}

TEST_F(Image, AnOlderRecordHasNoTextureRectangleLine)
{
    // Version 1.11 adds the alpha-hit-testing line and a four-number texture rectangle line;
    // version 1.05 has neither.
    for (const char* version : {"1.05", "1.11"}) {
        SCOPED_TRACE(version);
        bftest::LayoutText text(version);
        text.Section("[Image]");
        text.Raw("_Tiling false\n_Filename \n_BufferWidth 0 0 0 0\n_Size 5 0 6 0\n_Alpha false\n");
        if (std::string(version) == "1.11")
            text.Raw("_AlphaHitTesting false\n");
        text.Raw("_Filtering 0\n_ForeColor 1 1 1 1\n_Name \n_Position 0 0 0 0\n");
        if (std::string(version) == "1.11")
            text.Raw("0 0 0.5 0.5\n");
        bftest::GlyphFields g;
        g.name = "pic";
        g.size[0] = 5;
        g.size[2] = 6;
        text.Glyph(g);
        const gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.Str().data()), text.Str().size()}, "t");
        EXPECT_TRUE(result.ok) << result.context.Reason();
        ASSERT_NE(result.root, nullptr);
        EXPECT_EQ(result.root->GetName(), "pic");
        // The reference taken here is handed back by Release at the end of each pass of the loop.
        result.root->AddRef();
        // No texture: the stored rectangle is kept as read, so the record writes back unchanged;
        // an older record has none and keeps the default.
        EXPECT_FLOAT_EQ(static_cast<guiImage*>(result.root)->GetTexRect()[2],
                        std::string(version) == "1.11" ? 0.5f : 1.0f);
        result.root->Release();
    }
}

} // namespace

namespace {

// The start index each image draws from identifies its draw in the log.
std::string StartIndexOf(bftest::GuiScene& scene, const guiImage& image)
{
    // The start index is turned into text so it can be compared with the start field of the logged
    // draw lines.
    return std::to_string(scene.Graphics().GetStartIndex(image.GetStorage().GetIndexHandle()));
}

TEST_F(Image, GlyphsDrawInAscendingLayerThenChildOrderAfterTheTransparentPass)
{
    guiImageParams params;
    params._Size = guiCoord(10, 10);
    // The expected order is by layer and then by child order: first (layer 1), later, then top
    // (layer 9).
    guiImage* top = Add(params);   // ChildOrder 0
    guiImage* later = Add(params); // ChildOrder 1
    guiImage* first = Add(params); // ChildOrder 2
    top->SetLayer(9);
    first->SetLayer(1);
    scene.RunFrames(1);

    qwMaterial glass;
    glass.blend = true;
    glass.sorted = true;
    glass.lighting = false;
    qwGraphicsManager& g = scene.Graphics();
    const std::uint32_t vertices = top->GetStorage().GetVertexHandle();
    const std::uint32_t indices = top->GetStorage().GetIndexHandle();
    // Queues a blended, sorted subset that reuses top's buffers, so the frame holds a transparent
    // pass before the GUI glyphs.
    g.QueueTransparentSubset(qwGraphicsManager::GetIdentityMatrix(), g.GetVertexBuffer(vertices),
                             g.GetIndexBuffer(indices), 2, 4, 0, g.GetStartIndex(indices), g.GetStartVertex(vertices),
                             &glass, 0, false, 0);
    scene.Log().Clear();
    scene.RunFrames(1);
    std::vector<std::string> order;
    std::vector<std::string> indexBuffers;
    // In each SetIndices line the buffer follows the op; in each DrawIndexedPrimitive line the
    // start index is the fourth field after the op.
    for (const std::string& line : scene.Log().Lines()) {
        std::istringstream in(line);
        std::string op, type, a, b, start;
        in >> op;
        if (op == "SetIndices") {
            in >> a;
            indexBuffers.push_back(a);
        } else if (op == "DrawIndexedPrimitive") {
            in >> type >> a >> b >> start;
            order.push_back(start);
        }
    }
    // Four draws: the transparent subset plus the three images.
    ASSERT_EQ(order.size(), 4u);
    ASSERT_EQ(indexBuffers.size(), 4u);
    // The world's blended triangles come first, from the pass's own index buffer.
    EXPECT_NE(indexBuffers[0], indexBuffers[1]);
    EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.end()),
              (std::vector<std::string>{StartIndexOf(scene, *first), StartIndexOf(scene, *later),
                                        StartIndexOf(scene, *top)}));
}

} // namespace
