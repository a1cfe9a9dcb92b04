/*
 * Tests fonts through the process-wide qwFontRegistry on a null graphics device. It covers fonts
 * made from faces by pixel size, fonts loaded from files, lookups by name with a fallback to
 * "System", and the page texture's size, format and texels. The registry, the texture cache and
 * the fonts folder outlive each test, so the fixture empties and resets them before the device
 * goes. Several tests drive the manager through device loss and restore and check what is back at
 * each step. The tests that run the tool or read the shipped fonts need BF_MAKE_FONTS and
 * BF_GAME_DIR.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gfx/Device.h"
#include "render/fonts/qwFont.h"
#include "render/fonts/qwFontBuilder.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "services/base/qwArchive.h"
#include "services/base/qwDiagnostics.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/scene/SceneTestObjects.h"
#include "tests/support/TempDir.h"

namespace {

class Fonts : public bftest::NullGraphicsTest
{
protected:
    // Starts the device with every adapter's largest texture width and height capped at maxSide,
    // so page planning has to shrink the page.
    bool StartWithMaxWidth(std::uint32_t maxSide)
    {
        gfx::null::Profile p = gfx::null::MakeProfile(gfx::null::NamedProfile::Default);
        for (auto& a : p.adapters)
            a.caps.maxTextureWidth = a.caps.maxTextureHeight = maxSide;
        return Start(std::move(p));
    }
    // The registry outlives each test, so its fonts and cached textures are released and the fonts
    // folder cleared before the base teardown.
    void TearDown() override
    {
        ReleaseFontsAndTextures();
        SetFontsFolder("");
        NullGraphicsTest::TearDown();
    }
    // Reads the level-0 texels row by row, since the locked pitch may be wider than width times 2
    // bytes; returns an empty vector if the lock fails.
    std::vector<std::uint16_t> PageTexels(qwFont* font)
    {
        std::vector<std::uint16_t> out(std::size_t{font->GetPageWidth()} * font->GetPageHeight());
        gfx::LockedRect locked;
        if (gfx::Failed(font->GetPage()->LockRect(0, &locked, nullptr, gfx::lock::ReadOnly)))
            return {};
        for (std::uint32_t y = 0; y < font->GetPageHeight(); ++y)
            std::memcpy(&out[std::size_t{y} * font->GetPageWidth()],
                        static_cast<std::uint8_t*>(locked.bits) + static_cast<std::size_t>(locked.pitch) * y,
                        font->GetPageWidth() * 2);
        font->GetPage()->UnlockRect(0);
        return out;
    }
    bftest::TempDir dir;
};

TEST_F(Fonts, PageSizeFollowsPixelSizeAndDeviceWidth)
{
    ASSERT_TRUE(Start());
    // The sizes hit the same side thresholds as PlanFontPage: 20 gives 256, 21 gives 512 and 41
    // gives 1024, and the page texture takes that width.
    EXPECT_EQ(qwFontRegistry::MakeFont("DejaVu Sans", 20, "a", 0)->GetPageWidth(), 256u);
    EXPECT_EQ(qwFontRegistry::MakeFont("DejaVu Sans", 21, "b", 0)->GetPageWidth(), 512u);
    qwFont* big = qwFontRegistry::MakeFont("DejaVu Sans", 41, "c", 0);
    EXPECT_EQ(big->GetPageWidth(), 1024u);
    EXPECT_EQ(big->GetPage()->GetWidth(), 1024u);
    EXPECT_TRUE(big->HasVertexBuffer());
}

TEST_F(Fonts, ShrunkPageOnASmallDevice)
{
    ASSERT_TRUE(StartWithMaxWidth(512));
    qwFont* font = qwFontRegistry::MakeFont("DejaVu Sans", 41, "big", 0);
    EXPECT_EQ(font->GetPageWidth(), 512u);
    EXPECT_EQ(font->GetPageHeight(), 512u);
    EXPECT_FLOAT_EQ(font->GetGlyphScale(), 0.5f);
}

TEST_F(Fonts, GlyphsOfControlAndHighCodesAreRefused)
{
    ASSERT_TRUE(Start());
    qwFont* font = qwFontRegistry::MakeFont("Arial", 16, "System", 0);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->lineHeight, 0);
    float u0 = -1, v0, u1, v1, w, h;
    int adv, bx, by;
    EXPECT_TRUE(font->GetGlyph('A', u0, v0, u1, v1, w, h, adv, bx, by));
    EXPECT_GT(w, 0.0f);
    // Codes outside 32 to 126 are refused and leave the outputs untouched (u0 stays -7); -56 is
    // 200 as a signed char.
    for (int code : {10, 0, 31, 127, 128, 200, 255, -56}) {
        u0 = -7;
        EXPECT_FALSE(font->GetGlyph(code, u0, v0, u1, v1, w, h, adv, bx, by)) << code;
        EXPECT_EQ(u0, -7);
    }
    // Unknown names answer from "System".
    EXPECT_TRUE(qwFontRegistry::GetFontGlyph("nobody", 'A', u0, v0, u1, v1, w, h, adv, bx, by));
    EXPECT_EQ(qwFontRegistry::GetFontTexture("nobody"), font->GetPage());
}

TEST_F(Fonts, FontFileLoadsAsWrittenAndAgainByNameKeepsTheFirst)
{
    ASSERT_TRUE(Start());
    for (bool compress : {false, true}) {
        qwFontPage page;
        // The two files get different line heights, so the later check can tell which one a name
        // holds.
        page.data.lineHeight = compress ? 21 : 17;
        page.data.topOffset = -12;
        page.data.descent = 4;
        page.data.pageWidth = 64;
        page.data.pageHeight = 32;
        page.texels.resize(64 * 32);
        for (std::size_t i = 0; i < page.texels.size(); ++i)
            page.texels[i] = GlyphTexel(static_cast<std::uint8_t>(i * 13));
        for (int i = 0; i < qwFontData::GlyphCount; ++i)
            page.data.glyphs[i] = {0.25f, 0.5f, 0.5f, 0.75f, i, 1, 2};
        const std::string path = (dir.Path() / (compress ? "c.qwff" : "p.qwff")).string();
        ASSERT_TRUE(WriteFontPageFile(path, page, compress));
        qwFont* font = qwFontRegistry::LoadFont(path, compress ? "C" : "P");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->lineHeight, page.data.lineHeight);
        EXPECT_EQ(font->topOffset, -12);
        EXPECT_EQ(font->descent, 4);
        float u0, v0, u1, v1, w, h;
        int adv, bx, by;
        ASSERT_TRUE(font->GetGlyph('B', u0, v0, u1, v1, w, h, adv, bx, by));
        EXPECT_EQ(u0, 0.25f);
        EXPECT_EQ(v1, 0.75f);
        EXPECT_FLOAT_EQ(w, 16.0f);
        EXPECT_FLOAT_EQ(h, 8.0f);
        EXPECT_EQ(adv, 'B' - 32);
        EXPECT_EQ(font->GetPage()->GetFormat(), gfx::Format::A4R4G4B4);
        EXPECT_EQ(PageTexels(font), page.texels);
    }
    qwFont* first = qwFontRegistry::GetFont("P");
    // Loading under a name already taken returns the registered font and keeps its first file: the
    // line height stays 17, not 21.
    EXPECT_EQ(qwFontRegistry::LoadFont((dir.Path() / "c.qwff").string(), "P"), first);
    EXPECT_EQ(first->lineHeight, 17);
}

TEST_F(Fonts, ARefusedFileLeavesAnEmptyRegisteredFont)
{
    ASSERT_TRUE(Start());
    const std::string path = (dir.Path() / "bad.qwff").string();
    // Forty zero bytes put glyph scale 0 at offset 12, which the reader refuses.
    std::ofstream(path, std::ios::binary) << std::string(40, '\0'); // glyph scale 0
    qw::DiagnosticsCapture capture;
    // The font is still made and registered, with scale 1 and no glyphs, and the refusal is
    // reported through diagnostics.
    qwFont* font = qwFontRegistry::LoadFont(path, "bad");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(qwFontRegistry::GetFont("bad"), font);
    EXPECT_FLOAT_EQ(font->GetGlyphScale(), 1.0f);
    float u0, v0, u1, v1, w, h;
    int adv, bx, by;
    EXPECT_FALSE(font->GetGlyph('A', u0, v0, u1, v1, w, h, adv, bx, by));
    EXPECT_NE(capture.output.find("Font file"), std::string::npos);

    // A missing file likewise gives a registered font, here with its page texture not created.
    qwFont* missing = qwFontRegistry::LoadFont((dir.Path() / "none.qwff").string(), "none");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->GetPage()->IsCreated());
}

TEST_F(Fonts, FaceFoundAsPfbInTheFontsFolder)
{
    ASSERT_TRUE(Start());
    std::string sans;
    ASSERT_TRUE(MatchFontPattern("DejaVu Sans", sans));
    // The face is copied under a new name with the .pfb extension into the folder that
    // FindFontFile is then told to search.
    std::filesystem::copy_file(sans, dir.Path() / "Plainface.pfb");
    SetFontsFolder(dir.Path().string());
    std::string found;
    ASSERT_TRUE(FindFontFile("Plainface", found));
    EXPECT_EQ(std::filesystem::path(found).filename(), "Plainface.pfb");
    qwFont* font = qwFontRegistry::MakeFont("Plainface", 16, "pf", 0);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetPage()->IsCreated());
}

TEST_F(Fonts, GeneratedFileEqualsTheFontBuiltFromTheSameFace)
{
    ASSERT_TRUE(Start());
    const char* tool = std::getenv("BF_MAKE_FONTS");
    ASSERT_NE(tool, nullptr);
    const std::string out = (dir.Path() / "sans16.qwff").string();
    ASSERT_EQ(std::system(
                  (std::string("\"") + tool + "\" --pattern \"DejaVu Sans\" --size 16 --out \"" + out + "\"").c_str()),
              0);
    qwFont* file = qwFontRegistry::LoadFont(out, "file");
    qwFont* built = qwFontRegistry::MakeFont("DejaVu Sans", 16, "built", 0);
    EXPECT_EQ(file->lineHeight, built->lineHeight);
    EXPECT_EQ(file->topOffset, built->topOffset);
    EXPECT_EQ(file->descent, built->descent);
    // From 32 on, the space included, both fonts must agree on whether each glyph exists and on
    // every output value.
    for (int c = 32; c <= 126; ++c) {
        float a[6], b[6];
        int ai[3], bi[3];
        ASSERT_EQ(file->GetGlyph(c, a[0], a[1], a[2], a[3], a[4], a[5], ai[0], ai[1], ai[2]),
                  built->GetGlyph(c, b[0], b[1], b[2], b[3], b[4], b[5], bi[0], bi[1], bi[2]));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(a[i], b[i]) << char(c);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ai[i], bi[i]) << char(c);
    }
    EXPECT_EQ(PageTexels(file), PageTexels(built));
}

TEST_F(Fonts, StartUpFontsLoadThroughTheRegistry)
{
    ASSERT_TRUE(Start());
    const char* gameDir = std::getenv("BF_GAME_DIR");
    ASSERT_NE(gameDir, nullptr);
    for (const char* name :
         {"fg_mcn12", "fg_mcn14", "fg_mcn16", "fg_dcn14", "fg_dcn16", "fg_d18", "fg_d20", "fg_d24", "fg_d26"}) {
        // Each shipped font must load with a created A4R4G4B4 page and every printable glyph
        // except the space.
        qwFont* font = qwFontRegistry::LoadFont(std::string(gameDir) + "/" + name + ".qwff", name);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->GetPage()->IsCreated()) << name;
        EXPECT_EQ(font->GetPage()->GetFormat(), gfx::Format::A4R4G4B4);
        float u0, v0, u1, v1, w, h;
        int adv, bx, by;
        for (int c = 33; c <= 126; ++c)
            EXPECT_TRUE(font->GetGlyph(c, u0, v0, u1, v1, w, h, adv, bx, by)) << name << char(c);
    }
}

TEST_F(Fonts, TheManagerMakesItsDefaultFontThroughTheRegistry)
{
    // The manager is built by hand rather than through Start, so "System" comes from the manager's
    // own initialisation with default settings.
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    manager = std::make_unique<qwGraphicsManager>(); // the registry is its font host by default
    qwGraphicsManager::Settings settings;
    ASSERT_TRUE(manager->Initialize(&window, nullptr, &settings, false));
    qwFont* system = qwFontRegistry::GetFont("System");
    ASSERT_NE(system, nullptr);
    // A lost device takes the font's default-pool buffer; the restore makes it again.
    EXPECT_TRUE(system->HasVertexBuffer());
    // Invalidating drops the font's vertex buffer, and restoring makes it again.
    manager->InvalidateDeviceObjects();
    EXPECT_FALSE(system->HasVertexBuffer());
    manager->RestoreDeviceObjects();
    EXPECT_TRUE(system->HasVertexBuffer());
    EXPECT_GT(qwTextureCache::Count(), 0u);
    // Shutdown order: fonts, cached textures, images, pages; nothing may be left behind.
    ReleaseFontsAndTextures();
    EXPECT_EQ(qwFontRegistry::Count(), 0u);
    EXPECT_EQ(qwTextureCache::Count(), 0u);
}

// A font file whose page holds full coverage in its left half and none in its right half.
std::string WriteHalfCoveredFont(const std::filesystem::path& folder)
{
    // Every glyph spans u and v from 0 to 0.5. The left 32 columns get coverage 0xFF and the right
    // 32 get none.
    qwFontPage page;
    page.data.lineHeight = 16;
    page.data.pageWidth = 64;
    page.data.pageHeight = 32;
    page.texels.resize(64 * 32);
    for (std::size_t i = 0; i < page.texels.size(); ++i)
        page.texels[i] = GlyphTexel(i % 64 < 32 ? 0xFF : 0);
    for (int i = 0; i < qwFontData::GlyphCount; ++i)
        page.data.glyphs[i] = {0.0f, 0.0f, 0.5f, 0.5f, 8, 0, 12};
    const std::string path = (folder / "half.qwff").string();
    EXPECT_TRUE(WriteFontPageFile(path, page, false));
    return path;
}

// A device without A4R4G4B4 textures takes the page in another 16-bit format; the page is
// converted into it, so covered texels stay opaque and empty ones clear.
TEST_F(Fonts, GlyphCoverageSurvivesAPageFormatWithoutFourBitAlpha)
{
    std::vector<std::pair<float, float>> alphas;
    for (bool withA4 : {true, false}) {
        gfx::null::Profile p = gfx::null::MakeProfile(gfx::null::NamedProfile::Default);
        if (!withA4)
            p.deviceFormat = [](std::uint32_t, gfx::Format, std::uint32_t, gfx::ResourceType, gfx::Format candidate) {
                return candidate != gfx::Format::A4R4G4B4;
            };
        ASSERT_TRUE(Start(std::move(p)));
        qwFont* font = qwFontRegistry::LoadFont(WriteHalfCoveredFont(dir.Path()), "Half");
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->GetPage()->IsCreated());
        EXPECT_EQ(font->GetPage()->GetFormat() == gfx::Format::A4R4G4B4, withA4);
        // u 0.25 falls in the covered left half and u 0.75 in the empty right half.
        const qwColor covered = font->GetPage()->GetPixel(0.25f, 0.5f);
        const qwColor empty = font->GetPage()->GetPixel(0.75f, 0.5f);
        EXPECT_EQ(covered.r, 1.0f) << withA4;
        alphas.emplace_back(covered.a, empty.a);
        ReleaseFontsAndTextures();
        // With the manager gone, the next pass can Start a new device with its own profile.
        manager.reset();
    }
    // Both formats must give alpha 1 on covered texels and 0 on empty ones.
    EXPECT_EQ(alphas[0], (std::pair{1.0f, 0.0f}));
    EXPECT_EQ(alphas[1], alphas[0]);
}

// Records, as the device objects come back, how far the restore has got.
class RestoreProbe : public bftest::RecordingObject
{
public:
    using RecordingObject::RecordingObject;
    // Runs during the manager's restore and notes whether the font already has its vertex buffer
    // and whether the manager's render context exists yet.
    void OnRestore() override
    {
        RecordingObject::OnRestore();
        fontBack = font && font->HasVertexBuffer();
        managerBack = qwGraphicsManager::GetInstance()->GetRenderContext() != nullptr;
    }
    qwFont* font = nullptr;
    // managerBack starts true, so a false value can only come from OnRestore having run.
    bool fontBack = false, managerBack = true;
};

TEST_F(Fonts, RestoreBringsFontsBackBeforeTheTreesAndTheManagersObjectsAfter)
{
    ASSERT_TRUE(Start());
    bftest::CallLines log;
    auto* probe = new RestoreProbe(log, "probe");
    probe->font = qwFontRegistry::LoadFont(WriteHalfCoveredFont(dir.Path()), "Half");
    ASSERT_NE(probe->font, nullptr);
    manager->AddObject(probe);
    manager->InvalidateDeviceObjects();
    ASSERT_FALSE(probe->font->HasVertexBuffer());
    manager->RestoreDeviceObjects();
    // The probe is restored exactly once. At that moment the font was back but the render context
    // was not; the context exists once restore returns.
    EXPECT_EQ(std::count(log.begin(), log.end(), "restore probe"), 1);
    EXPECT_TRUE(probe->fontBack);
    EXPECT_FALSE(probe->managerBack);
    EXPECT_NE(manager->GetRenderContext(), nullptr);
    // Removing the probe while the log is alive lets it write its last line there.
    EXPECT_TRUE(manager->RemoveObject(probe)); // it logs its end while the log lives
}

TEST_F(Fonts, TheManagerAnswersFontQueriesFromTheRegistry)
{
    ASSERT_TRUE(Start());
    qwFont* half = qwFontRegistry::LoadFont(WriteHalfCoveredFont(dir.Path()), "Half");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(qwGraphicsManager::GetFont("Half"), half);
    EXPECT_EQ(qwGraphicsManager::GetFontTexture("Half"), half->GetPage());
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0, w = 0, h = 0;
    int adv = 0, bx = 0, by = 0;
    ASSERT_TRUE(qwGraphicsManager::GetFontGlyph("Half", 'A', u0, v0, u1, v1, w, h, adv, bx, by));
    // The glyph spans u 0 to 0.5, so w = 0.5 * 64 = 32 texels; the advance is 8, and the line-feed
    // code is refused.
    EXPECT_EQ(u1, 0.5f);
    EXPECT_FLOAT_EQ(w, 32.0f);
    EXPECT_EQ(adv, 8);
    EXPECT_FALSE(qwGraphicsManager::GetFontGlyph("Half", '\n', u0, v0, u1, v1, w, h, adv, bx, by));
}

} // namespace
