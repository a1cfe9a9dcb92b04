// The gallery on llvmpipe: every instance draws where it stands, the rectangle fills with its
// colour, the button's half-transparent grey blends over what is behind it, and the gallery
// program writes its screenshot. A failing frame is kept as a BMP in the build tree.

#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiTreeView.h"
#include "gui/manager/guiManager.h"
#include "render/images/qwBmpImage.h"
#include "render/images/qwBmpWriter.h"
#include "services/base/SafeFile.h"
#include "tests/gui/gallery/GalleryTestUtil.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace gallerytest;

using Pixels = std::vector<std::uint8_t>;

class GalleryGl : public bftest::GuiGlTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        bftest::GuiGlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        paths = std::make_unique<SearchPaths>();
        scene.Gui().Initialize();
        // The GUI cursor out of every cell's way.
        scene.Gui().SetCursorPos(799, 599);
        window = ReadGallery(GetParam());
        ASSERT_NE(window, nullptr);
        bftest::FillGallery(*window);
        scene.AddWindow(window);
        scene.RunFrames(3);
    }
    void TearDown() override
    {
        bftest::GuiGlTest::TearDown();
        paths.reset();
    }

    // Kept where a developer can look at it when a check on it failed.
    void KeepFrame(const Pixels& frame, const std::string& name) const
    {
        const std::vector<std::uint8_t> bmp = qw::EncodeBmp24(800, 600, frame);
        const std::string path =
            std::string(BF_GALLERY_FRAMES) + "/" + (GetParam() ? "binary-" : "text-") + name + ".bmp";
        if (qw::WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size())))
            ADD_FAILURE() << "frame kept in " << path;
    }
    guiGlyph* Instance(const qwTypeRecord& kind) const { return bftest::FindGalleryInstance(*window, kind); }

    std::unique_ptr<SearchPaths> paths;
    guiWindow* window = nullptr; // owned by its host
};

int Differing(const Pixels& a, const Pixels& b, const gui::Rect& rect)
{
    int n = 0;
    for (int y = std::max(0, rect.top); y < std::min(600, rect.bottom); ++y)
        for (int x = std::max(0, rect.left); x < std::min(800, rect.right); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 3;
            n += a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2];
        }
    return n;
}

bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

std::string Str(const std::array<int, 3>& c)
{
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

TEST_P(GalleryGl, EveryInstanceDrawsInsideItsOwnRectangle)
{
    const Pixels full = Frame();
    bool kept = false;
    for (const qwTypeRecord* kind : bftest::GalleryKinds()) {
        guiGlyph* instance = Instance(*kind);
        ASSERT_NE(instance, nullptr) << kind->GetName();
        const gui::Rect rect = ScreenRect(*instance);
        Show(*instance, false);
        const Pixels hidden = Frame();
        Show(*instance, true);
        const int differing = Differing(full, hidden, rect);
        EXPECT_GE(differing, 20) << bftest::GalleryName(*kind) << " in " << rect.left << "," << rect.top << " - "
                                 << rect.right << "," << rect.bottom;
        if (differing < 20 && !kept) {
            KeepFrame(full, "full");
            KeepFrame(hidden, "hidden");
            kept = true;
        }
    }
}

TEST_P(GalleryGl, FillsAndBlendsTakeTheirColours)
{
    const Pixels full = Frame();
    bool failed = false;

    const auto* rectangle = static_cast<const guiRectangle*>(Instance(gui::kinds::Rectangle()));
    const gui::Rect r = ScreenRect(*rectangle);
    const std::array<int, 3> centre = PixelRgb(full, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const std::array<int, 3> fill{51, 153, 230};
    EXPECT_TRUE(Near(centre, fill, 2)) << Str(centre);
    failed = failed || !Near(centre, fill, 2);

    // The button's Normal picture is grey 0.5 at half opacity over whatever is behind it.
    guiGlyph* button = Instance(gui::kinds::Button());
    const gui::Rect b = ScreenRect(*button);
    const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
    Show(*button, false);
    const Pixels behind = Frame();
    Show(*button, true);
    const std::array<int, 3> under = PixelRgb(behind, x, y);
    std::array<int, 3> expected{};
    for (int c = 0; c < 3; ++c)
        expected[c] = static_cast<int>(0.5 * 127.5 + 0.5 * under[c] + 0.5);
    const std::array<int, 3> seen = PixelRgb(full, x, y);
    EXPECT_TRUE(Near(seen, expected, 3)) << Str(seen) << " for " << Str(expected);
    failed = failed || !Near(seen, expected, 3);

    // Row 0 of the list is selected: the half-transparent red bar over what is behind it, at a
    // point of the row right of its text.
    auto* list = static_cast<guiListBox*>(Instance(gui::kinds::ListBox()));
    ASSERT_TRUE(list->GetSelectionBar() && list->HasSelection());
    const gui::Rect l = ScreenRect(*list);
    const int rx = l.right - 10, ry = l.top + list->GetRowHeight() / 2;
    // The grid shows its bar wherever its selection is: without one, the bar is hidden.
    list->ClearSelection(false);
    const Pixels unselected = Frame();
    list->SelectRow(0, false);
    const std::array<int, 3> row = PixelRgb(unselected, rx, ry);
    std::array<int, 3> red{};
    for (int c = 0; c < 3; ++c)
        red[c] = static_cast<int>(0.5 * (c == 0 ? 255 : 0) + 0.5 * row[c] + 0.5);
    const std::array<int, 3> bar = PixelRgb(full, rx, ry);
    EXPECT_TRUE(Near(bar, red, 3)) << Str(bar) << " for " << Str(red);
    failed = failed || !Near(bar, red, 3);
    if (failed)
        KeepFrame(full, "colours");
}

// The tree's items are added to a tree read from the file: each label draws in its own row.
TEST_P(GalleryGl, TreeLabelsDrawInTheirRows)
{
    auto* tree = static_cast<guiTreeView*>(Instance(gui::kinds::TreeView()));
    ASSERT_EQ(tree->GetItemCount(), 3);
    const Pixels full = Frame();
    const gui::Rect t = ScreenRect(*tree);
    std::int32_t top = t.top;
    for (const std::unique_ptr<guiTreeView::Item>& item : tree->GetItems()) {
        const std::int32_t height = tree->GetRows()[item->Row].Height;
        // Every character whole: none cut by the row's edges.
        const auto* label = static_cast<const guiText*>(
            gui::DynamicCast(item->RowGlyph->GetChild(item->RowGlyph->GetChildCount() - 1), guiText::TypeRecord()));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetFirstVisibleChar(), 0) << item->Text._Text;
        EXPECT_EQ(label->GetLastVisibleChar() + 1, static_cast<int>(item->Text._Text.size())) << item->Text._Text;
        item->RowGlyph->SetVisible(false);
        const Pixels hidden = Frame();
        item->RowGlyph->SetVisible(true);
        const int differing = Differing(full, hidden, {t.left, top, t.right, top + height});
        EXPECT_GE(differing, 20) << item->Text._Text;
        if (differing < 20)
            KeepFrame(full, "tree");
        top += height;
    }
}

guiGlyph* FirstText(guiGlyph* glyph)
{
    if (gui::DynamicCast(glyph, guiText::TypeRecord()))
        return glyph;
    for (std::size_t i = 0; i < glyph->GetChildCount(); ++i)
        if (guiGlyph* found = FirstText(glyph->GetChild(i)))
            return found;
    return nullptr;
}

// The loaded panel labels its filled rectangle: the label shows over the fill.
TEST_P(GalleryGl, TheProxysPanelShowsItsLabelOverItsFill)
{
    guiGlyph* proxy = Instance(gui::kinds::Proxy());
    ASSERT_NE(proxy, nullptr);
    guiGlyph* label = FirstText(proxy);
    ASSERT_NE(label, nullptr);
    const Pixels full = Frame();
    label->SetVisible(false);
    const Pixels hidden = Frame();
    label->SetVisible(true);
    const int differing = Differing(full, hidden, ScreenRect(*proxy));
    EXPECT_GE(differing, 20);
    if (differing < 20)
        KeepFrame(full, "proxy");
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, GalleryGl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Binary") : std::string("Text"); });

// The program draws the gallery headless and writes the frame.
TEST(GalleryProgram, HelpPrintsTheUsageAndSucceeds)
{
    const bftest::ToolRun run = bftest::RunTool("BF_GUI_GALLERY", {"--help"}, bftest::ToolErrors::Merge);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("usage: gui_gallery"), std::string::npos) << run.out;
}

TEST(GalleryProgram, WritesAnEightHundredBySixHundredScreenshot)
{
    if (bftest::SkipGl())
        GTEST_SKIP() << "BRICKFALL_SKIP_GL=1";
    bftest::TempDir dir;
    const std::string shot = (dir.Path() / "gallery.bmp").string();
    const bftest::ToolRun run = bftest::RunTool("BF_GUI_GALLERY", {"--screenshot", shot}, bftest::ToolErrors::Merge);
    ASSERT_EQ(run.status, 0) << run.out;
    qwBmpImage image;
    ASSERT_TRUE(image.ReadFile(shot));
    EXPECT_EQ(image.GetWidth(), 800u);
    EXPECT_EQ(image.GetHeight(), 600u);
    EXPECT_EQ(image.GetBitsPerPixel(), 24u);
}

} // namespace
