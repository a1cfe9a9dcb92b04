/*
 * Tests for qwTextureCache on the null device. Textures are shared by their exact path string and
 * counted by reference. Entries go when their last reference is dropped, whether through the cache
 * or directly. Failed loads use up no cache number. The manager's texture binding forgets
 * destroyed textures. ReleaseAll empties everything. Each test calls Start() itself, and the
 * fixture's TearDown releases the cache, the image list and the texture pages.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "render/textures/qwTexture.h"
#include "services/base/qwDiagnostics.h"
#include "tests/render/textures/TextureTestFixture.h"

namespace {

class TextureCache : public bftest::TextureTest
{
};

TEST_F(TextureCache, SameNameSharesCaseMattersAndImagesAreGone)
{
    ASSERT_TRUE(Start());
    const std::string path = WriteBmp("Tex.bmp", 4, 4);
    qwTexture* a = qwTextureCache::GetTexture(path, true);
    ASSERT_NE(a, nullptr);
    // The decoded image is not kept in the image list once the texture exists.
    EXPECT_EQ(qwImageList::Count(), 0u);
    qwTexture* b = qwTextureCache::GetTexture(path, true);
    EXPECT_EQ(a, b);
    // The second lookup of the same path returns the same object, one more reference.
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_GT(a->GetCacheNumber(), 0);

    // The path resolver finds the same file; the cache still keeps two textures.
    std::string lower = path;
    // "…/Tex.bmp" becomes "…/tex.bmp". The cache key is compared with case, so this is a new
    // entry.
    lower.replace(lower.size() - 7, 7, "tex.bmp");
    qwTexture* c = qwTextureCache::GetTexture(lower, true);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(qwTextureCache::Count(), 2u);

    EXPECT_TRUE(qwTextureCache::ReleaseTexture(a));
    EXPECT_TRUE(qwTextureCache::ReleaseTexture(b));
    // The shared entry goes only after both of its references are released.
    EXPECT_EQ(qwTextureCache::Count(), 1u);
    EXPECT_TRUE(qwTextureCache::ReleaseTexture(c));
    EXPECT_EQ(qwTextureCache::Count(), 0u);
}

TEST_F(TextureCache, FailedLoadsUseNoNumber)
{
    ASSERT_TRUE(Start());
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(qwTextureCache::GetTexture((dir.Path() / "missing.bmp").string(), true), nullptr);
    // The diagnostic names the missing file.
    EXPECT_NE(capture.output.find("missing.bmp not loaded"), std::string::npos);
    EXPECT_EQ(qwTextureCache::GetTexture("", true), nullptr);
    EXPECT_EQ(qwTextureCache::GetTexture((dir.Path() / "x.png").string(), true), nullptr);
    EXPECT_EQ(qwTextureCache::GetTexture("a", true), nullptr); // shorter than an ending
    // None of the four failures above advanced the counter, so the next success takes the number
    // right after it.
    const std::int32_t before = qwTextureCache::NextNumber();
    qwTexture* t = qwTextureCache::GetTexture(WriteBmp("t.bmp", 2, 2), false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCacheNumber(), before + 1);
    qwTextureCache::ReleaseTexture(t);
}

TEST_F(TextureCache, UncachedTextureIsReleasedOnce)
{
    ASSERT_TRUE(Start());
    auto* t = new qwTexture();
    t->Retain();
    t->Retain();
    // False means the cache has no entry for this texture; the count afterwards shows one
    // reference dropped.
    EXPECT_FALSE(qwTextureCache::ReleaseTexture(t));
    EXPECT_EQ(t->GetRefCount(), 1);
    t->Release();
}

TEST_F(TextureCache, APlainReleaseLeavesNoEntry)
{
    ASSERT_TRUE(Start());
    const std::string path = WriteBmp("m.bmp", 4, 4);
    qwTexture* t = qwTextureCache::GetTexture(path, true);
    ASSERT_NE(t, nullptr);
    const std::int32_t number = t->GetCacheNumber();
    // A direct Release also removes the cache entry. Reloading the path then gets a fresh, larger
    // number, so numbers are not reused.
    t->Release(); // as a material stage does
    EXPECT_EQ(qwTextureCache::Count(), 0u);
    qwTexture* again = qwTextureCache::GetTexture(path, true);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(again->GetCacheNumber(), number);
    qwTextureCache::ReleaseTexture(again);
}

TEST_F(TextureCache, ADestroyedTextureIsForgottenByTheBindingCache)
{
    ASSERT_TRUE(Start());
    qwTexture* t = qwTextureCache::CreateTexture(4, 4, 1);
    ASSERT_NE(t, nullptr);
    gfx::Texture* device = t->GetD3DTexture();
    // Binding on stage 1 leaves the manager remembering this device texture.
    ASSERT_TRUE(manager->SetTexture(1, device));
    qwTextureCache::ReleaseTexture(t);
    // A new texture may come at the same address; the manager must send it again.
    ClearLog();
    qwTexture* u = qwTextureCache::CreateTexture(4, 4, 1);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(manager->SetTexture(1, u->GetD3DTexture()));
    // Exactly one SetTexture reaches the device, so the binding cache did not match the new
    // texture against the destroyed one.
    EXPECT_EQ(Lines(gfx::Op::SetTexture).size(), 1u);
    manager->SetTexture(1, nullptr);
    qwTextureCache::ReleaseTexture(u);
}

TEST_F(TextureCache, BlankTexturesAreWhiteAndShutdownReleasesEverything)
{
    ASSERT_TRUE(Start());
    qwTexture* t = qwTextureCache::CreateTexture(8, 8, 1);
    ASSERT_NE(t, nullptr);
    // A fresh blank texture reads white, shown here through green.
    EXPECT_EQ(t->GetPixel(0.5f, 0.5f).g, 1.0f);
    // The returned pointer is dropped on purpose; ReleaseAll must free it.
    qwTextureCache::GetTexture(WriteBmp("s.bmp", 2, 2), true);
    EXPECT_EQ(qwTextureCache::Count(), 2u);
    qwTextureCache::ReleaseAll();
    EXPECT_EQ(qwTextureCache::Count(), 0u);
}

} // namespace
