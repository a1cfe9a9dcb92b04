/*
 * Tests for texture pages. RectsIntersect treats edges as exclusive. The page side is the device's
 * maximum texture size capped at 1024. Placement fills rows left to right and opens a new row when
 * the width runs out. A new page is used for another format or an oversize request. Removing an
 * entry does not reopen its space. Odd-sized images on a power-of-two device end up on a page with
 * matching texture coordinates, and a page whose device texture cannot be created is dropped.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "render/textures/qwTexture.h"
#include "tests/render/textures/TextureTestFixture.h"

namespace {

class TexturePages : public bftest::TextureTest
{
};

TEST(TexturePageRects, EmptyAndTouchingNeverIntersect)
{
    // Rectangles are left, top, right, bottom, with an empty name.
    EXPECT_TRUE(RectsIntersect({0, 0, 10, 10, ""}, {5, 5, 15, 15, ""}));
    // Sharing only the edge x = 10 is not an overlap, because right is exclusive.
    EXPECT_FALSE(RectsIntersect({0, 0, 10, 10, ""}, {10, 0, 20, 10, ""}));
    // Left equals right (3), so the rectangle is empty.
    EXPECT_FALSE(RectsIntersect({0, 0, 10, 10, ""}, {3, 3, 3, 8, ""}));
}

TEST_F(TexturePages, PageSideFollowsTheMaximumTextureSize)
{
    // With 2048 the side is capped at 1024; with 512 it stays 512. Pages and manager are torn down
    // so the next pass starts clean.
    for (std::uint32_t maxSide : {2048u, 512u}) {
        ASSERT_TRUE(StartWithCaps(gfx::caps::TexPow2, maxSide));
        qwTexturePage* page = GetTexturePageManager()->NewPage(gfx::Format::A8R8G8B8, 0, gfx::Pool::Managed);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->width, std::min(maxSide, 1024u));
        EXPECT_EQ(page->height, std::min(maxSide, 1024u));
        DestroyTexturePages();
        manager.reset();
    }
}

TEST_F(TexturePages, RowsFillLeftToRightAndNeverReuseSpace)
{
    ASSERT_TRUE(StartWithCaps(gfx::caps::TexPow2, 2048));
    qwTexturePageManager* pages = GetTexturePageManager();
    qwTexture a, b, c, d, wide, other;
    const auto f = gfx::Format::A8R8G8B8;
    // On a 1024 page, a takes (0,0) and opens a row 100 high. b needs 800 but only 724 remain, so
    // it starts a new row at y = 100. c then fits after b at x = 800.
    ASSERT_TRUE(pages->Place(&a, 300, 100, f, 1, 0, gfx::Pool::Managed));
    ASSERT_TRUE(pages->Place(&b, 800, 50, f, 1, 0, gfx::Pool::Managed));
    ASSERT_TRUE(pages->Place(&c, 10, 10, f, 1, 0, gfx::Pool::Managed));
    EXPECT_EQ(a.GetPageX(), 0u);
    EXPECT_EQ(b.GetPageY(), 100u);
    EXPECT_EQ(c.GetPageX(), 800u);
    EXPECT_EQ(c.GetPageY(), 100u);
    EXPECT_TRUE(c.IsOnPage());

    // A width of 2000 exceeds the 1024 side. The second page opened for it is kept, but empty.
    EXPECT_FALSE(pages->Place(&wide, 2000, 10, f, 1, 0, gfx::Pool::Managed));
    ASSERT_EQ(pages->GetPages().size(), 2u);
    EXPECT_TRUE(pages->GetPages()[1]->entries.empty());

    // Another format cannot share the A8R8G8B8 page, so a third page appears.
    ASSERT_TRUE(pages->Place(&other, 10, 10, gfx::Format::R5G6B5, 1, 0, gfx::Pool::Managed));
    EXPECT_EQ(pages->GetPages().size(), 3u);

    // c ended at 810, and d is placed at 810, not at c's old spot.
    EXPECT_TRUE(pages->Remove(&c));
    ASSERT_TRUE(pages->Place(&d, 10, 10, f, 1, 0, gfx::Pool::Managed));
    EXPECT_EQ(d.GetPageX(), 810u);
}

TEST_F(TexturePages, AnImageOfAnOddSizeGetsAPageRectangle)
{
    // The page side on this profile is 512, which the coordinates below divide by.
    ASSERT_TRUE(Start(gfx::null::NamedProfile::Pow2SquareOnlyMax512));
    qwTexture* t = qwTextureCache::GetTexture(WriteBmp("odd.bmp", 100, 60), true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->IsOnPage());
    float u0, v0, u1, v1;
    // Coordinates are page pixels over the page side. Placed at x = 0, for example, u1 would be
    // 100 / 512.
    t->GetTexCoords(u0, v0, u1, v1);
    const float x = static_cast<float>(t->GetPageX()), y = static_cast<float>(t->GetPageY());
    EXPECT_FLOAT_EQ(u0, x / 512);
    EXPECT_FLOAT_EQ(v0, y / 512);
    EXPECT_FLOAT_EQ(u1, (x + 100) / 512);
    EXPECT_FLOAT_EQ(v1, (y + 60) / 512);
    // A read near the far corner stays inside the 100 x 60 rectangle and returns the file's 0x80.
    EXPECT_NEAR(t->GetPixel(0.99f, 0.99f).r, 0x80 / 255.0f, 0.01f);
    EXPECT_TRUE(qwTextureCache::ReleaseTexture(t));
    // Releasing the last reference clears the page's entries; the page itself remains.
    EXPECT_TRUE(GetTexturePageManager()->GetPages()[0]->entries.empty());
}

TEST_F(TexturePages, APageThatCannotBeMadeIsNotKept)
{
    ASSERT_TRUE(StartWithCaps(gfx::caps::TexPow2, 1024));
    // With texture creation failing, the new page is discarded. Creation is switched back on
    // before TearDown.
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::Texture);
    qwTexture t;
    EXPECT_FALSE(GetTexturePageManager()->Place(&t, 10, 10, gfx::Format::A8R8G8B8, 1, 0, gfx::Pool::Managed));
    EXPECT_TRUE(GetTexturePageManager()->GetPages().empty());
    Device()->GetTestControl()->FailCreate(gfx::ResourceKind::Texture, false);
}

} // namespace
